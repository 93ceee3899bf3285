// SPDX-FileCopyrightText: 2026 The linkwalk developers
// SPDX-License-Identifier: MIT
// Runs the course package in a real SCORM 1.2 run-time, scorm-again, as an LMS runs it: the zip
// unpacked and served over HTTP from 127.0.0.1 with a host page that sets window.API to
// scorm-again's API, with Moodle's habits (the manifest's mastery score given to the page, the
// status judged again from the raw score when the session ends), and opens an item of the
// manifest in a frame, or in a window of its own. Each case reads back from scorm-again what the
// page recorded, and the calls it made, in order. A page opened outside an LMS must make no
// request but for itself and write no error.
//
// The cases that play a part need the page's practice mode (#practice-link, #practice-target,
// #practice-check); while the page has none, they are listed as to do, with the reason. The page's
// own script is to call lms.js; while it does not (it holds no "LMSInitialize"), the test puts in
// lms-entry.mjs, bundled with esbuild, as the page's wiring would call it, with its hash in the
// page's security policy.
//
// Usage: node page/tests/scorm.test.mjs PAGE-TESTS-MODULES LMS-MODULES PAGE-MODULES BROWSER
//            EXECUTABLE PACKAGE CMAKE
//   PAGE-TESTS-MODULES  where npm ci installed page/tests/package-lock.json's (puppeteer-core)
//   LMS-MODULES         where npm ci installed page/tests/lms/package-lock.json's (scorm-again)
//   PAGE-MODULES        where npm ci installed page/package-lock.json's (esbuild)
//   BROWSER             chrome or firefox; EXECUTABLE, the browser to run
//   PACKAGE             linkwalk-scorm12.zip; CMAKE, the cmake that unpacks it
import assert from "node:assert/strict";
import { spawnSync } from "node:child_process";
import { createHash } from "node:crypto";
import { mkdtempSync, readFileSync, rmSync } from "node:fs";
import { createServer } from "node:http";
import { createRequire } from "node:module";
import { tmpdir } from "node:os";
import { dirname, join, resolve } from "node:path";
import { after, before, describe, it } from "node:test";
import { fileURLToPath } from "node:url";

const [pageTestsModules, lmsModules, pageModules, browserName, executable, packageFile, cmake] =
    process.argv.slice(2);
if (!cmake || !["chrome", "firefox"].includes(browserName)) {
    console.error(
        "usage: node scorm.test.mjs PAGE-TESTS-MODULES LMS-MODULES PAGE-MODULES chrome|firefox " +
            "EXECUTABLE PACKAGE CMAKE",
    );
    process.exit(2);
}
const here = dirname(fileURLToPath(import.meta.url));
const puppeteer = createRequire(join(resolve(pageTestsModules), "/"))("puppeteer-core");
const esbuild = createRequire(join(resolve(pageModules), "/"))("esbuild");
const runtime = readFileSync(join(lmsModules, "scorm-again/dist/scorm12.js"), "utf8");

// The package, unpacked as an LMS unpacks it.
const scratch = mkdtempSync(join(tmpdir(), "linkwalk-lms-"));
const unpacked = join(scratch, "package");
spawnSync(cmake, ["-E", "make_directory", unpacked]);
const untar = spawnSync(cmake, ["-E", "tar", "xf", resolve(packageFile)], { cwd: unpacked });
assert.equal(untar.status, 0, `${packageFile} cannot be unpacked`);
const manifest = readFileSync(join(unpacked, "imsmanifest.xml"), "utf8");
// Each item of the manifest: its identifier, the query it adds to the page, its mastery score.
const items = new Map(
    [
        ...manifest.matchAll(
            /<item identifier="([^"]+)"[^>]*parameters="([^"]*)">[^]*?:masteryscore>([^<]*)</g,
        ),
    ].map(([, id, query, mastery]) => [id, { query, mastery }]),
);
const launch = /<resource [^>]*href="([^"]+)"/.exec(manifest)[1];

// The page as served: the package's own, or with lms-entry.mjs put in while its script does not
// call lms.js itself.
let page = readFileSync(join(unpacked, launch), "utf8");
const wired = page.includes("LMSInitialize");
if (!wired) {
    const entry = (
        await esbuild.build({
            entryPoints: [join(here, "lms-entry.mjs")],
            bundle: true,
            format: "esm",
            write: false,
            logLevel: "warning",
        })
    ).outputFiles[0].text;
    const hash = createHash("sha256").update(entry, "utf8").digest("base64");
    page = page
        .replace("script-src '", `script-src 'sha256-${hash}' '`)
        .replace("</body>", () => `<script type="module">${entry}</script>\n</body>`);
}

// The LMS: a host page with scorm-again's SCORM 1.2 API as window.API, which logs every call the
// page makes (name, arguments, result) in window.calls. launch(CONFIG) starts a session of an
// item: CONFIG.cmi, the data model as an earlier session left it (scorm-again's JSON), the
// manifest's mastery score, the page's query, how it opens (a frame, or a window), and
// CONFIG.failSet, an API whose LMSSetValue fails with error 101, described as CONFIG.errorString.
const host = `<!DOCTYPE html>
<html lang="en"><head><meta charset="utf-8"><title>LMS</title>
<script src="/scorm-again.js"></script>
<script>
window.calls = [];
window.launch = (config) => {
    const lms = new Scorm12API({ autocommit: false, lmsCommitUrl: false, mastery_override: true,
        logLevel: 5 });
    lms.loadFromJSON({ ...config.cmi,
        student_data: { mastery_score: config.mastery } }, "");
    let failed = false;
    const api = {};
    for (const name of ["LMSInitialize", "LMSFinish", "LMSGetValue", "LMSSetValue", "LMSCommit",
        "LMSGetLastError", "LMSGetErrorString", "LMSGetDiagnostic"]) {
        api[name] = (...args) => {
            let result;
            if (config.failSet && name === "LMSSetValue") {
                failed = true;
                result = "false";
            } else if (failed && name === "LMSGetLastError") {
                failed = false;
                result = "101";
            } else if (config.errorString && name === "LMSGetErrorString") {
                result = config.errorString;
            } else {
                result = lms[name](...args);
            }
            window.calls.push([name, ...args.map(String), String(result)]);
            return result;
        };
    }
    window.API = api;
    window.lms = lms;
    const address = "/package/${launch}" + config.query;
    if (config.window) {
        window.open(address, "sco");
    } else {
        const frame = document.createElement("iframe");
        frame.id = "sco";
        frame.title = "The course";
        frame.src = address;
        document.body.append(frame);
    }
};
// The data model as scorm-again would send it, with the write-only session time.
window.record = () => JSON.parse(JSON.stringify(window.lms.cmi));
</script></head><body><h1>The LMS</h1></body></html>`;

const requests = [];
const server = createServer((request, response) => {
    const path = decodeURIComponent(new URL(request.url, "http://127.0.0.1").pathname);
    requests.push(path);
    const send = (type, body) => {
        response.writeHead(200, { "content-type": type });
        response.end(body);
    };
    if (path === "/lms.html") return send("text/html; charset=utf-8", host);
    if (path === "/scorm-again.js") return send("text/javascript; charset=utf-8", runtime);
    if (path === `/package/${launch}`) return send("text/html; charset=utf-8", page);
    // A browser asks a site for its icon of its own accord: this one has none, and says so
    // without an error.
    if (path === "/favicon.ico") return response.writeHead(204).end();
    response.writeHead(404).end();
});
await new Promise((done) => server.listen(0, "127.0.0.1", done));
const origin = `http://127.0.0.1:${server.address().port}`;

// Chromium as root needs no sandbox; neither browser may reach out for itself.
const browser = await puppeteer.launch({
    browser: browserName,
    executablePath: executable,
    headless: true,
    timeout: 60000,
    userDataDir: join(scratch, "profile"),
    ...(browserName === "chrome"
        ? {
              args: [
                  "--no-sandbox",
                  "--headless",
                  "--disable-gpu",
                  "--no-first-run",
                  "--disable-background-networking",
                  "--disable-component-update",
                  "--disable-sync",
              ],
          }
        : { extraPrefsFirefox: { "network.captive-portal-service.enabled": false } }),
});
after(async () => {
    await browser.close();
    server.close();
    rmSync(scratch, { recursive: true, force: true });
});

// A tab with its console errors and uncaught errors collected in problems.
async function openTab(problems) {
    const tab = await browser.newPage();
    tab.on("console", (message) => {
        if (message.type() === "error") problems.push(`an error on the console: ${message.text()}`);
    });
    tab.on("pageerror", (error) => problems.push(`an uncaught error: ${error.message ?? error}`));
    return tab;
}

// The calls the page has made so far.
const callsOf = (tab) => tab.evaluate(() => window.calls);
const names = (calls) => calls.map(([name]) => name);
// waitFor TAB TEST ARG...: waits until TEST(ARG...) holds in the LMS's tab, at most 20 s.
const waitFor = (tab, test, ...args) =>
    tab.waitForFunction(test, { timeout: 20000, polling: 50 }, ...args);

// A session of an item: the host page, the item launched in a frame or a window. Returns the host
// tab and the page's frame (or its tab, in a window), once the page has begun the session.
async function session(problems, { item = "part-insert-15", cmi = {}, window: own, ...rest }) {
    const { query, mastery } = items.get(item);
    const tab = await openTab(problems);
    await tab.goto(`${origin}/lms.html`);
    const opened = own
        ? new Promise((found) =>
              browser.once("targetcreated", async (target) => found(await target.page())),
          )
        : null;
    await tab.evaluate((config) => window.launch(config), {
        cmi,
        mastery,
        query,
        window: own,
        ...rest,
    });
    await waitFor(tab, () => window.calls.some(([name]) => name === "LMSInitialize"));
    const sco = own ? await opened : await (await tab.$("#sco")).contentFrame();
    return { tab, sco };
}

// The words the page shows for the LMS, once it shows any; "" if it shows none.
async function lmsMessage(sco, wait) {
    if (wait) await sco.waitForSelector("#lms-message", { timeout: 20000 });
    return sco.evaluate(() => document.getElementById("lms-message")?.textContent ?? "");
}

// leave: the learner leaves the page, to another address; the LMS must hear LMSFinish.
async function leave(tab, sco, own) {
    if (own) await sco.goto("about:blank");
    else await tab.evaluate(() => (document.getElementById("sco").src = "about:blank"));
    await waitFor(tab, () => window.calls.some(([name]) => name === "LMSFinish"));
}

const practised = page.includes('id="practice-link"');
const controls = "#practice-link, #practice-target, #practice-check";
const practice = practised ? {} : { todo: `the page has no practice mode yet (${controls})` };

describe(`the course package in scorm-again, in ${browserName}`, () => {
    before(() =>
        console.log(
            `${browserName}, ${page.length} bytes of page${wired ? "" : ", lms-entry.mjs put in"}`,
        ),
    );

    // Cases that need no practice: the session's start, what it reads, and its end. status: what
    // scorm-again holds once the session has begun; commits: how many the session makes (one
    // where the status was set to incomplete at the start).
    const cases = [
        {
            name: "in a frame: LMSInitialize once, the status incomplete, LMSFinish on leaving",
            config: {},
            commits: 1,
        },
        {
            name: "in a window the LMS opened: found through its opener",
            config: { window: true },
            commits: 1,
        },
        {
            name: "a malformed suspend_data: the part starts afresh, and the page says so",
            config: {
                cmi: {
                    core: { lesson_status: "incomplete", lesson_location: "40" },
                    suspend_data: "{'v':1,'step':40",
                },
            },
            message:
                /^Your saved place in this part could not be used \(.+\): the part starts afresh/,
            status: "incomplete",
            commits: 0,
        },
        {
            name: "an API whose LMSSetValue fails: the LMS's error, in words, as text",
            config: { failSet: true, errorString: "<b>refused</b> by this LMS" },
            message:
                "The course did not record your practice: the LMS refused to set " +
                "cmi.core.lesson_status, saying “<b>refused</b> by this LMS” (error 101).",
            status: "not attempted",
            commits: 1,
        },
    ];
    for (const { name, config, message, status = "incomplete", commits } of cases) {
        it(name, async () => {
            const problems = [];
            const { tab, sco } = await session(problems, config);
            const shown = await lmsMessage(sco, Boolean(message));
            if (message instanceof RegExp) assert.match(shown, message);
            else assert.equal(shown, message ?? "", "the LMS's words, or none");
            assert.equal(
                await sco.evaluate(() => document.querySelector("#lms-message b")),
                null,
                "nothing the LMS said is markup",
            );
            assert.equal((await tab.evaluate(() => window.record())).core.lesson_status, status);
            await leave(tab, sco, config.window);
            const calls = await callsOf(tab);
            const sequence = names(calls);
            assert.equal(sequence[0], "LMSInitialize");
            assert.equal(sequence.filter((call) => call === "LMSInitialize").length, 1);
            assert.equal(sequence.filter((call) => call === "LMSFinish").length, 1);
            assert.equal(sequence.at(-1), "LMSFinish", "nothing after LMSFinish");
            for (const [call, arg] of calls) {
                if (/^LMS(Initialize|Commit|Finish)$/.test(call)) assert.equal(arg, "", call);
            }
            assert.equal(sequence.filter((call) => call === "LMSCommit").length, commits);
            if (!config.failSet) {
                const cmi = await tab.evaluate(() => window.record());
                assert.match(cmi.core.session_time, /^\d{4}:\d{2}:\d{2}\.\d{2}$/);
                assert.equal(cmi.core.exit, "suspend", "not done: the LMS keeps the session");
            }
            assert.deepEqual(problems, []);
            await (config.window ? sco.close() : Promise.resolve());
            await tab.close();
        });
    }

    it("outside an LMS: no request but for the page, no words, no error", async () => {
        const problems = [];
        const tab = await openTab(problems);
        const asked = [];
        tab.on("request", (request) => asked.push(request.url()));
        const address = `${origin}/package/${launch}${items.get("part-insert-15").query}`;
        await tab.goto(address);
        await tab.waitForFunction(() => document.getElementById("status").textContent === "0", {
            timeout: 20000,
        });
        // A browser asks for a site's icon of its own accord, which Firefox reports as refused by
        // the page's security policy; the page itself asks for nothing.
        const own = (text) => text.includes("/favicon.ico");
        assert.deepEqual(
            asked.filter((url) => !own(url)),
            [address],
        );
        problems.splice(0, problems.length, ...problems.filter((problem) => !own(problem)));
        assert.equal(await lmsMessage(tab, false), "");
        assert.deepEqual(problems, []);
        await tab.close();
    });

    // Cases that play a part with the page's practice mode: one wrong move at the first move
    // asked, every other move right, found first by trying every choice in a session of its own.
    it(
        "insert-15 played with one wrong move: status, score, session time and commits",
        practice,
        async () => {
            const problems = [];
            const answers = await scout(problems, "part-insert-15");
            const { tab, sco } = await session(problems, {});
            await play(tab, sco, answers, { wrong: true });
            await leave(tab, sco);
            const cmi = await tab.evaluate(() => window.record());
            const asked = answers.length;
            const raw = Math.floor((10000 * (asked - 1)) / asked) / 100;
            assert.equal(cmi.core.score.raw, String(raw));
            assert.equal(cmi.core.score.min, "0");
            assert.equal(cmi.core.score.max, "100");
            assert.equal(
                cmi.core.lesson_status,
                raw >= Number(items.get("part-insert-15").mastery) ? "passed" : "failed",
            );
            assert.match(cmi.core.session_time, /^\d{4}:\d{2}:\d{2}\.\d{2}$/);
            assert.equal(cmi.core.exit, "");
            const sequence = names(await callsOf(tab));
            assert.ok(
                sequence.filter((call) => call === "LMSCommit").length >= asked + 2,
                "a commit at the start and after each move",
            );
            assert.deepEqual(problems, []);
            await tab.close();
        },
    );

    it(
        "a second launch with the saved suspend_data resumes at the step reached",
        practice,
        async () => {
            const problems = [];
            const answers = await scout(problems, "part-insert-15");
            assert.ok(answers.length >= 2, "insert-15 asks two moves or more");
            const first = await session(problems, {});
            await play(first.tab, first.sco, answers.slice(0, 1), { wrong: true });
            const reached = await askedStep(first.sco);
            const score = await first.sco.evaluate(
                () => document.getElementById("practice-score").textContent,
            );
            await leave(first.tab, first.sco);
            const saved = await first.tab.evaluate(() => window.record());
            assert.equal(saved.core.lesson_status, "incomplete");
            assert.equal(saved.core.exit, "suspend");
            await first.tab.close();

            const { tab, sco } = await session(problems, {
                cmi: {
                    core: {
                        lesson_status: saved.core.lesson_status,
                        lesson_location: saved.core.lesson_location,
                        entry: "resume",
                    },
                    suspend_data: saved.suspend_data,
                },
            });
            assert.match(await lmsMessage(sco, true), /^You are back where you left this part/);
            assert.equal(await askedStep(sco), reached, "at the step reached");
            assert.equal(
                await sco.evaluate(() => document.getElementById("practice-score").textContent),
                score,
                "the earlier moves counted",
            );
            await play(tab, sco, answers.slice(1), { wrong: false });
            await leave(tab, sco);
            const cmi = await tab.evaluate(() => window.record());
            const raw = Math.floor((10000 * (answers.length - 1)) / answers.length) / 100;
            assert.equal(
                cmi.core.score.raw,
                String(raw),
                "the wrong move of the first session counted",
            );
            assert.deepEqual(problems, []);
            await tab.close();
        },
    );
});

// The step practice asks, as the address names it (#step=N).
const askedStep = (sco) => sco.evaluate(() => /^#step=(\d+)$/.exec(location.hash)?.[1] ?? null);

// The choices of a control, a select or a radio group, by value.
const choices = (sco, id) =>
    sco.evaluate((id) => {
        const control = document.getElementById(id);
        const options =
            control instanceof HTMLSelectElement
                ? [...control.options]
                : [...control.querySelectorAll('input[type="radio"]')];
        return options
            .filter((option) => option.value && !option.disabled)
            .map(({ value }) => value);
    }, id);

// One move: the link, its target, then Check; waits for the commit the move must bring, and says
// whether the part then asks another step or ends.
async function move(tab, sco, link, target) {
    const before = (await callsOf(tab)).filter(([name]) => name === "LMSCommit").length;
    const step = await askedStep(sco);
    for (const [id, value] of [
        ["practice-link", link],
        ["practice-target", target],
    ]) {
        await sco.evaluate(
            (id, value) => {
                const control = document.getElementById(id);
                if (control instanceof HTMLSelectElement) {
                    control.value = value;
                    control.dispatchEvent(new Event("input", { bubbles: true }));
                    control.dispatchEvent(new Event("change", { bubbles: true }));
                } else {
                    control
                        .querySelector(`input[type="radio"][value="${CSS.escape(value)}"]`)
                        .click();
                }
            },
            id,
            value,
        );
    }
    await sco.click("#practice-check");
    await waitFor(
        tab,
        (count) => window.calls.filter(([name]) => name === "LMSCommit").length > count,
        before,
    );
    const status = (await tab.evaluate(() => window.record())).core.lesson_status;
    return {
        right: (await askedStep(sco)) !== step || status === "passed" || status === "failed",
        ended: status === "passed" || status === "failed",
    };
}

// The right move at each step asked, in order, found by trying every choice in a session of the
// item's own: [{ link, target, wrong }], where wrong is a move judged wrong there.
async function scout(problems, item) {
    const { tab, sco } = await session(problems, { item });
    const answers = [];
    for (let ended = false; !ended;) {
        let found = null;
        let wrong = null;
        for (const link of await choices(sco, "practice-link")) {
            const targets = await choices(sco, "practice-target");
            for (const target of targets) {
                const judged = await move(tab, sco, link, target);
                if (!judged.right) {
                    wrong ??= { link, target };
                    continue;
                }
                // Where the first choice was right, another target for the same link is wrong.
                const other = targets.find((choice) => choice !== target);
                found = { link, target, wrong: wrong ?? (other && { link, target: other }) };
                ended = judged.ended;
                break;
            }
            if (found) break;
        }
        assert.ok(found, `a right move at step ${await askedStep(sco)}`);
        answers.push(found);
    }
    await tab.close();
    return answers;
}

// Plays the moves found: at the first, a wrong move first where told.
async function play(tab, sco, answers, { wrong }) {
    for (const [n, answer] of answers.entries()) {
        if (wrong && n === 0) {
            assert.ok(answer.wrong, "a wrong move was found at the first step asked");
            assert.equal(
                (await move(tab, sco, answer.wrong.link, answer.wrong.target)).right,
                false,
            );
        }
        assert.equal((await move(tab, sco, answer.link, answer.target)).right, true);
    }
}
