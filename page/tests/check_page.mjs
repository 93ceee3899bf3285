// SPDX-FileCopyrightText: 2026 The linkwalk developers
// SPDX-License-Identifier: MIT
// Opens linkwalk.html from disk in a real browser, headless, and checks what a reader sees in each
// case below: standard output byte for byte, standard error, the exit status, the drawings of the
// list, or the reason a run failed; then, in each order of insert_after's stores, the step-through
// (steps.js). In every case the page may make no request but for itself, may write no error on
// the console, and axe-core must find no accessibility violation.
//
// Usage: node page/tests/check_page.mjs NODE-MODULES BROWSER EXECUTABLE PAGE GOLDEN [SCREENSHOT]
//   NODE-MODULES  the folder npm ci installed page/tests/package-lock.json's packages into
//   BROWSER       chrome or firefox (Firefox is driven through WebDriver BiDi)
//   EXECUTABLE    the browser to run, such as /usr/bin/chromium or /usr/bin/firefox-esr
//   PAGE          linkwalk.html
//   GOLDEN        tests/e2e/linkwalk.out
//   SCREENSHOT    where to save a picture of the page after a complete run; beside it, -steps
//                 before .png, one of the step-through in the middle of inserting 15
// Puppeteer never downloads a browser here: it runs the one it is given.
import { openSync } from "node:fs";
import { mkdtemp, readFile, rm, writeFile } from "node:fs/promises";
import { createRequire } from "node:module";
import { tmpdir } from "node:os";
import { join, resolve } from "node:path";
import { fileURLToPath, pathToFileURL } from "node:url";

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

// The step-through, in each order of insert_after's two stores, chosen by the page's address or
// by its control. Every step shown by the slider must be the one that as many presses of Next
// show, and the keyboard alone must reach the first and the last.
const stepCases = [
    { name: "the step-through in the program's order", order: "in-order" },
    { name: "the step-through in the other order, by ?order=wrong", query: "?order=wrong",
        order: "wrong-order" },
    { name: "the step-through in the other order, by its control", choose: "#order-wrong",
        order: "wrong-order" },
];
// The source lines of insert_after's two stores, as the file has them now.
const lineOf = (text, statement) => text.split("\n").findIndex((line) =>
    line.trim() === statement) + 1;
const insertion = await readFile(fileURLToPath(new URL("../../src/node_list.cpp", import.meta.url)),
    "utf8");
const stores = { next: `node_list.cpp:${lineOf(insertion, "node.next = at.next;")}`,
    at: `node_list.cpp:${lineOf(insertion, "at.next = &node;")}` };
const variant = "insert_after_wrong_order.cpp";
const wrong = await readFile(fileURLToPath(new URL(`../${variant}`, import.meta.url)), "utf8");
const wrongStores = [`${variant}:${lineOf(wrong, "at.next = &node;")}`,
    `${variant}:${lineOf(wrong, "node.next = at.next;")}`];

// The nodes of linkwalk's own module (the page's data block) in its memory once it has run under
// Node's WASI, read at the addresses given: value and next, as the step-through's table shows.
async function memoryAtEnd(addresses, problems) {
    process.removeAllListeners("warning");
    const { WASI } = await import("node:wasi");
    const html = await readFile(page, "utf8");
    const block = /<script type="application\/wasm" id="module">([^<]*)<\/script>/.exec(html);
    // linkwalk closes its standard output, and with it this descriptor.
    const nothing = openSync("/dev/null", "w");
    const shim = new WASI({ version: "preview1", args: ["linkwalk"], env: {}, stdout: nothing,
        returnOnExit: true });
    const { instance } = await WebAssembly.instantiate(Buffer.from(block[1], "base64"),
        { wasi_snapshot_preview1: shim.wasiImport });
    compare(problems, "linkwalk's exit status under Node's WASI", shim.start(instance), 0);
    const memory = new DataView(instance.exports.memory.buffer);
    const hex = (address) => `0x${address.toString(16)}`;
    return addresses.map((address) => {
        const next = memory.getUint32(Number(address) + 4, true);
        return [address, String(memory.getInt32(Number(address), true)),
            next === 0 ? "empty" : hex(next)];
    });
}

// What the step-through shows now.
const stepShown = () => {
    const text = (id) => document.getElementById(id).textContent;
    const slider = document.getElementById("step-slider");
    return {
        step: Number(slider.value), last: Number(slider.max), text: text("step-text"),
        valueText: slider.getAttribute("aria-valuetext"), source: text("step-source"),
        caption: text("step-caption"), ending: text("step-ending"),
        drawing: document.querySelector("#step-figure svg").outerHTML,
        rows: [...document.querySelectorAll("#node-table tbody tr")].map((row) =>
            [...row.cells].map((cell) => cell.textContent)),
    };
};

async function checkSteps(tab, test, problems) {
    if (test.choose) {
        await tab.click(test.choose);
    }
    await tab.waitForFunction(() => /^Step 0 of [1-9]/.test(
        document.getElementById("step-text").textContent), { timeout: 30000 });
    const byNext = [await tab.evaluate(stepShown)];
    while (byNext.at(-1).step < byNext[0].last && byNext.length <= byNext[0].last) {
        await tab.click("#step-next");
        byNext.push(await tab.evaluate(stepShown));
    }
    const last = byNext.at(-1);
    compare(problems, "the steps Next goes through", byNext.map((view) => view.step).join(),
        [...byNext.keys()].join());
    await tab.click("#step-next");
    compare(problems, "Next at the last step", (await tab.evaluate(stepShown)).step, last.step);
    // The slider moved to each step, from the last down to the first, in the page at once.
    const bySlider = await tab.evaluate(`[...Array(${last.step + 1}).keys()].reverse().map((n) => {
        const slider = document.getElementById("step-slider");
        slider.value = String(n);
        slider.dispatchEvent(new Event("input", { bubbles: true }));
        return (${stepShown})();
    }).reverse()`);
    for (const [n, view] of byNext.entries()) {
        compare(problems, `step ${n} by the slider`, JSON.stringify(bySlider[n]),
            JSON.stringify(view));
        if (!view.valueText.startsWith(`Step ${n} of ${last.step}: `)) {
            problems.push(`the slider's value text at step ${n} names no step: ${view.valueText}`);
        }
    }
    for (const [what, focus, key, step] of [["Home on the slider", "#step-slider", "Home", 0],
        ["End on the slider", "#step-slider", "End", last.step],
        ["Enter on Back", "#step-back", "Enter", last.step - 1],
        ["Space on First", "#step-first", " ", 0],
        ["Enter on Last", "#step-last", "Enter", last.step],
        ["Space on Next, back at the first step", "#step-next", " ", 1]]) {
        if (what.includes("back at the first")) {
            await tab.focus("#step-first");
            await tab.keyboard.press("Enter");
        }
        await tab.focus(focus);
        await tab.keyboard.press(key);
        compare(problems, what, (await tab.evaluate(stepShown)).step, step);
    }

    // Nothing moves unless the reader asks: no step went by itself (above), and whatever of the
    // style animates is for readers who have not asked for reduced motion.
    const moving = await tab.evaluate(() => {
        const found = [];
        const walk = (rules, asked) => {
            for (const rule of rules) {
                if (rule instanceof CSSMediaRule) {
                    walk(rule.cssRules, asked
                        || /prefers-reduced-motion: *no-preference/.test(rule.conditionText));
                } else if (!asked && /(^|[;{ ])(transition|animation)[a-z-]*:/.test(rule.cssText)) {
                    found.push(rule.cssText);
                }
            }
        };
        for (const sheet of document.styleSheets) walk(sheet.cssRules, false);
        return found;
    });
    problems.push(...moving.map((rule) => `moves under prefers-reduced-motion: ${rule}`));

    const rows = (view) => new Map(view.rows.map(([address, value, next, reachable]) =>
        [value, { address, next, reachable }]));
    const links = byNext.filter((view) => view.source.startsWith(variant));
    if (test.order === "in-order") {
        // Each insertion: node.next = at.next, then at.next = &node, as two steps in a row.
        const insertions = byNext.flatMap((view, n) => (view.source === stores.next
            ? [[view, byNext[n + 1]]] : []));
        compare(problems, "insertions", insertions.length, 2);
        insertions.forEach(([first, second = {}], index) => {
            const [value, after, at] = [["15", "20", "10"], ["25", "30", "20"]][index];
            const what = `inserting ${value}`;
            compare(problems, `${what}, its second store's line`, second.source, stores.at);
            if (!new RegExp(`^Step \\d+ of \\d+: ${value}\\.next, at 0x[0-9a-f]+: empty → `
                + `0x[0-9a-f]+ \\(node ${after}\\)\\.$`).test(first.text)) {
                problems.push(`${what}, its first store: ${first.text}`);
            }
            if (!new RegExp(`^Step \\d+ of \\d+: ${at}\\.next, at 0x[0-9a-f]+: 0x[0-9a-f]+ `
                + `\\(node ${after}\\) → 0x[0-9a-f]+ \\(node ${value}\\)\\.$`)
                .test(second.text)) {
                problems.push(`${what}, its second store: ${second.text}`);
            }
            compare(problems, `${what}: the steps between the two stores`, second.step - first.step,
                1);
        });
        // The replay's last state is the module's own memory at the end of its run.
        const replayed = last.rows.map(([address, value, next]) =>
            [address, value, next.split(" ")[0]]);
        compare(problems, "the nodes after the last step against the module's memory",
            JSON.stringify(replayed),
            JSON.stringify(await memoryAtEnd(last.rows.map(([address]) => address), problems)));
        compare(problems, "the nodes after the last step, each reachable",
            last.rows.map((row) => row[3]).join(), "yes,yes,yes,yes,yes,yes");
        compare(problems, "how the run ends", last.ending, "This run ends with exit status 0.");
        if (screenshot && insertions.length > 0) {
            await tab.setViewport({ width: 900, height: 600 });
            await tab.$eval("#step-slider", (slider, value) => {
                slider.value = String(value);
                slider.dispatchEvent(new Event("input", { bubbles: true }));
            }, insertions[0][0].step);
            const box = await tab.evaluate(() => {
                const top = document.querySelector(".step-controls").getBoundingClientRect();
                const end = document.getElementById("node-table").getBoundingClientRect();
                return { x: 0, y: top.top + window.scrollY - 8, width: 900,
                    height: end.bottom - top.top + 16 };
            });
            await tab.screenshot({ path: screenshot.replace(/\.png$/, "-steps.png"), clip: box,
                captureBeyondViewport: true });
        }
    } else {
        // 15 is linked in and points at itself; 20, 30 and 40 are lost; the print never ends.
        const cycle = byNext.find((view) => {
            const nodes = rows(view);
            return nodes.get("15")?.next === `${nodes.get("15")?.address} (node 15)`
                && ["20", "30", "40"].every((value) => nodes.get(value)?.reachable === "no");
        });
        if (!cycle) problems.push("no step shows 15.next pointing at 15 and 20, 30, 40 lost");
        if (cycle && !/Lost: 20, 30, 40\./.test(cycle.caption)) {
            problems.push(`the drawing's name does not say which are lost: ${cycle.caption}`);
        }
        compare(problems, "the sources of insert_after's stores", links.map((view) =>
            view.source).join(), [...wrongStores, ...wrongStores].join());
        if (!/: the print goes round the cycle: it read 10, 15, 25, 25, .*recording stopped after/
            .test(last.text)) {
            problems.push(`the last step does not say the print went round and stopped: ${
                last.text}`);
        }
        if (!/^This run never ends: the recording stopped after \d+ fields/.test(last.ending)) {
            problems.push(`the page does not say the recording stopped: ${last.ending}`);
        }
    }
}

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
                label: figure.querySelector("figcaption")?.textContent,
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

async function axeProblems(tab) {
    await tab.evaluate(axeSource);
    const violations = await tab.evaluate(async () =>
        (await globalThis.axe.run(document)).violations.map((v) => `${v.id} (${v.impact}): ${
            v.help}, at ${v.nodes.map((node) => node.target.join(" ")).join("; ")}`));
    return violations.map((violation) => `axe-core: ${violation}`);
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
    if (test.order) {
        await checkSteps(tab, test, problems);
        problems.push(...await axeProblems(tab));
        await tab.close();
        return problems;
    }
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

    problems.push(...await axeProblems(tab));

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
    for (const test of [...cases, ...stepCases]) {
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
console.log(`${cases.length + stepCases.length - failures} passed, ${failures} failed`);
process.exit(failures === 0 ? 0 : 1);
