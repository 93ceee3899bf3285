// SPDX-FileCopyrightText: 2026 The linkwalk developers
// SPDX-License-Identifier: MIT
// Opens linkwalk.html from disk in a real browser, headless, and checks what a reader sees in each
// case below: standard output byte for byte, standard error, the exit status, the drawings of the
// list, or the reason a run failed. In every case the page may make no request but for itself,
// may write no error on the console, and axe-core must find no accessibility violation.
//
// Usage: node page/tests/check_page.mjs NODE-MODULES BROWSER EXECUTABLE PAGE GOLDEN [SCREENSHOT]
//   NODE-MODULES  the folder npm ci installed page/tests/package-lock.json's packages into
//   BROWSER       chrome or firefox (Firefox is driven through WebDriver BiDi)
//   EXECUTABLE    the browser to run, such as /usr/bin/chromium or /usr/bin/firefox-esr
//   PAGE          linkwalk.html
//   GOLDEN        tests/e2e/linkwalk.out
//   SCREENSHOT    where to save a picture of the page after a complete run
// Puppeteer never downloads a browser here: it runs the one it is given.
import { mkdtemp, readFile, rm, writeFile } from "node:fs/promises";
import { createRequire } from "node:module";
import { tmpdir } from "node:os";
import { join, resolve } from "node:path";
import { pathToFileURL } from "node:url";

const [nodeModules, browserName, executable, page, golden, screenshot] = process.argv.slice(2);
if (!golden || !["chrome", "firefox"].includes(browserName)) {
    console.error("usage: node check_page.mjs NODE-MODULES chrome|firefox EXECUTABLE PAGE GOLDEN "
        + "[SCREENSHOT]");
    process.exit(2);
}
const require = createRequire(join(resolve(nodeModules), "/"));
const puppeteer = require("puppeteer-core");
const axeSource = await readFile(require.resolve("axe-core/axe.min.js"), "utf8");
const complete = await readFile(golden, "utf8");

// Modules that fail, put in the page in place of linkwalk's: each is a whole WebAssembly module,
// its bytes written out. One that traps: (memory (export "memory") 1) (func (export "_start")
// unreachable). One that cannot be linked, as it imports a WASI function that the page's WASI
// layer does not have: (import "wasi_snapshot_preview1" "missing" (func)).
const header = [0x00, 0x61, 0x73, 0x6d, 0x01, 0x00, 0x00, 0x00, 0x01, 0x04, 0x01, 0x60, 0x00, 0x00];
const modules = {
    trap: Uint8Array.from([...header, 0x03, 0x02, 0x01, 0x00, 0x05, 0x03, 0x01, 0x00, 0x01,
        0x07, 0x13, 0x02, 0x06, ...Buffer.from("memory"), 0x02, 0x00,
        0x06, ...Buffer.from("_start"), 0x00, 0x00,
        0x0a, 0x05, 0x01, 0x03, 0x00, 0x00, 0x0b]),
    unlinked: Uint8Array.from([...header, 0x02, 0x22, 0x01,
        0x16, ...Buffer.from("wasi_snapshot_preview1"), 0x07, ...Buffer.from("missing"),
        0x00, 0x00]),
    garbage: Buffer.from("this is not a WebAssembly module"),
};

const drawn = [
    { line: 4, values: ["10", "20", "30", "40"] },
    { line: 8, values: ["10", "15", "20", "25", "30", "40"] },
];
const full = {
    stdout: "", stderr: "\nraised WRITE_ERROR : standard output: No space left on device\n",
    status: "1", drawn: [],
};
const failed = (reason) => ({ stdout: "", stderr: "", status: "none", message: reason, drawn: [] });
const cases = [
    { name: "a complete run", expect: { stdout: complete, stderr: "", status: "0", drawn } },
    { name: "?stdout=full", query: "?stdout=full", expect: full },
    { name: "the full-device control, then Run", control: true, expect: full },
    { name: "a browser without WebAssembly", noWebAssembly: true,
        expect: failed(/^The run failed: this browser has no WebAssembly/) },
    { name: "a module that traps", module: "trap", expect: failed(
        /^The run failed: the module stopped without an exit status \(RuntimeError: unreachable/) },
    { name: "a module that cannot be linked", module: "unlinked",
        expect: failed(/^The run failed: the module could not be loaded \(LinkError: /) },
    { name: "bytes that are no module", module: "garbage",
        expect: failed(/^The run failed: the module could not be loaded \(CompileError: /) },
];

// The page with another module in its data block. The script, and so its hash in the page's
// security policy, stays as built.
async function withModule(folder, name) {
    const html = await readFile(page, "utf8");
    const block = /(<script type="application\/wasm" id="module">)[^<]*(<\/script>)/;
    if (!block.test(html)) {
        throw new Error(`${page} has no module data block`);
    }
    const file = join(folder, `${name}.html`);
    await writeFile(file, html.replace(block, (_, open, close) =>
        `${open}${Buffer.from(modules[name]).toString("base64")}${close}`));
    return file;
}

// What the page shows once its run has ended.
const shown = () => {
    const text = (id) => document.getElementById(id).textContent;
    return {
        stdout: text("stdout"), stderr: text("stderr"), status: text("status"),
        message: text("message"),
        drawn: [...document.querySelectorAll("#drawings figure")].map((figure) => {
            const picture = figure.querySelector("svg");
            return {
                values: [...picture.querySelectorAll("text.value")].map((text) => text.textContent),
                nodes: picture.querySelectorAll("g.node").length,
                arrows: picture.querySelectorAll("g.node g.arrow").length,
                label: document.getElementById(picture.getAttribute("aria-labelledby"))
                    ?.textContent,
            };
        }),
    };
};
const ended = () => document.getElementById("status").textContent !== "";

function compare(problems, what, actual, expected) {
    if (actual !== expected) {
        problems.push(`${what}: ${JSON.stringify(actual)}, expected ${JSON.stringify(expected)}`);
    }
}

async function check(browser, folder, test) {
    const file = test.module ? await withModule(folder, test.module) : resolve(page);
    const url = pathToFileURL(file).href + (test.query ?? "");
    const tab = await browser.newPage();
    const problems = [];
    tab.on("request", (request) => {
        if (request.url() !== url) {
            problems.push(`a request left the page: ${request.url()}`);
        }
    });
    tab.on("console", (message) => {
        if (message.type() === "error") {
            problems.push(`an error on the console: ${message.text()}`);
        }
    });
    tab.on("pageerror", (error) => problems.push(`an uncaught error: ${error.message ?? error}`));
    if (test.noWebAssembly) {
        await tab.evaluateOnNewDocument(() => { delete globalThis.WebAssembly; });
    }
    await tab.goto(url, { waitUntil: "load" });
    await tab.waitForFunction(ended, { timeout: 30000 });
    if (test.control) {
        await tab.evaluate(() => { document.getElementById("status").textContent = ""; });
        await tab.click("#full");
        await tab.click("#controls button");
        await tab.waitForFunction(ended, { timeout: 30000 });
    }
    const actual = await tab.evaluate(shown);
    const { expect } = test;
    compare(problems, "standard output", actual.stdout, expect.stdout);
    compare(problems, "standard error", actual.stderr, expect.stderr);
    compare(problems, "exit status", actual.status, expect.status);
    if (expect.message && !expect.message.test(actual.message)) {
        problems.push(`the page says ${JSON.stringify(actual.message)}, expected ${
            expect.message}`);
    }
    compare(problems, "drawings", actual.drawn.length, expect.drawn.length);
    expect.drawn.forEach(({ line, values }, index) => {
        const drawing = actual.drawn[index] ?? {};
        const what = `the drawing after line ${line}`;
        compare(problems, `${what}, its values`, JSON.stringify(drawing.values),
            JSON.stringify(values));
        compare(problems, `${what}, its nodes`, drawing.nodes, values.length);
        compare(problems, `${what}, its arrows`, drawing.arrows, values.length - 1);
        compare(problems, `${what}, its text alternative`, drawing.label,
            `The list printed by line ${line}, ${values.length} nodes: head, then `
            + `${values.join(", then ")}, then the end of the list.`);
    });

    await tab.evaluate(axeSource);
    const violations = await tab.evaluate(async () =>
        (await globalThis.axe.run(document)).violations.map((v) => `${v.id} (${v.impact}): ${
            v.help}, at ${v.nodes.map((node) => node.target.join(" ")).join("; ")}`));
    problems.push(...violations.map((violation) => `axe-core: ${violation}`));

    if (screenshot && !test.module && !test.query && !test.control && !test.noWebAssembly) {
        await tab.setViewport({ width: 900, height: 600 });
        await tab.screenshot({ path: screenshot, fullPage: true });
    }
    await tab.close();
    return problems;
}

// Chromium as root needs no sandbox; with a network that refuses every connection, nothing of its
// own may reach out: no component updates, no sync, no background requests.
const options = browserName === "chrome"
    ? { args: ["--no-sandbox", "--headless", "--disable-gpu", "--no-first-run",
        "--disable-background-networking", "--disable-component-update", "--disable-sync"] }
    : { extraPrefsFirefox: { "network.captive-portal-service.enabled": false } };
const profile = await mkdtemp(join(tmpdir(), "linkwalk-page-"));
// A loaded machine may start a browser slowly; a run itself takes milliseconds.
const browser = await puppeteer.launch({ browser: browserName, executablePath: executable,
    headless: true, timeout: 60000, userDataDir: join(profile, "profile"), ...options });
let failures = 0;
try {
    console.log(`${browserName}: ${await browser.version()}, ${page}`);
    for (const test of cases) {
        const started = performance.now();
        const problems = await check(browser, profile, test);
        const took = ((performance.now() - started) / 1000).toFixed(2);
        console.log(`${problems.length === 0 ? "ok  " : "FAIL"} ${test.name} (${took} s)`);
        for (const problem of problems) {
            console.log(`       ${problem}`);
        }
        failures += problems.length === 0 ? 0 : 1;
    }
} finally {
    await browser.close();
    await rm(profile, { recursive: true, force: true });
}
console.log(`${cases.length - failures} passed, ${failures} failed`);
process.exit(failures === 0 ? 0 : 1);
