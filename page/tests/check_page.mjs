// SPDX-FileCopyrightText: 2026 The linkwalk developers
// SPDX-License-Identifier: MIT
// Opens linkwalk.html from disk in a real browser, headless, and checks what a reader sees in each
// case below: standard output byte for byte, standard error, the exit status, the drawings of the
// list, or the reason a run failed; then, in each order of insert_after's stores, the step-through
// (steps.js); then each ending the address asks for, in the run section and the step-through
// alike; then the step each address opens, a step saved and the handout printed (read with
// pdftotext), and every width and colour scheme. In every case the page may make no request but
// for itself, may write no error on the console, and axe-core must find no accessibility
// violation.
//
// Usage: node page/tests/check_page.mjs NODE-MODULES BROWSER EXECUTABLE PAGE GOLDEN [SCREENSHOT]
//   NODE-MODULES  the folder npm ci installed page/tests/package-lock.json's packages into
//   BROWSER       chrome or firefox (Firefox is driven through WebDriver BiDi)
//   EXECUTABLE    the browser to run, such as /usr/bin/chromium or /usr/bin/firefox-esr
//   PAGE          linkwalk.html
//   GOLDEN        tests/e2e/linkwalk.out, beside tests/e2e/cases, whose heap cases ?fail=N follows
//   SCREENSHOT    where to save a picture of the page after a complete run; beside it, -steps
//                 before .png, one of the step-through in the middle of inserting 15
// Puppeteer never downloads a browser here: it runs the one it is given.
import { execFile } from "node:child_process";
import { openSync } from "node:fs";
import { mkdtemp, readFile, rm, writeFile } from "node:fs/promises";
import { createRequire } from "node:module";
import { tmpdir } from "node:os";
import { dirname, join, resolve } from "node:path";
import { fileURLToPath, pathToFileURL } from "node:url";
import { promisify } from "node:util";
import { checkRecording } from "../recording.js";

const [nodeModules, browserName, executable, page, golden, screenshot] = process.argv.slice(2);
if (!golden || !["chrome", "firefox"].includes(browserName)) {
    console.error(
        "usage: node check_page.mjs NODE-MODULES chrome|firefox EXECUTABLE PAGE GOLDEN " +
            "[SCREENSHOT]",
    );
    process.exit(2);
}
const require = createRequire(join(resolve(nodeModules), "/"));
const puppeteer = require("puppeteer-core");
const axeSource = await readFile(require.resolve("axe-core/axe.min.js"), "utf8");
const complete = await readFile(golden, "utf8");
const run = promisify(execFile);

// Modules that fail, put in the page in place of linkwalk's: each is a whole WebAssembly module,
// its bytes written out. One that traps: (memory (export "memory") 1) (func (export "_start")
// unreachable). One that cannot be linked, as it imports a WASI function that the page's WASI
// layer does not have: (import "wasi_snapshot_preview1" "missing" (func)).
const header = [0x00, 0x61, 0x73, 0x6d, 0x01, 0x00, 0x00, 0x00, 0x01, 0x04, 0x01, 0x60, 0x00, 0x00];
const modules = {
    trap: Uint8Array.from([
        ...header,
        0x03,
        0x02,
        0x01,
        0x00,
        0x05,
        0x03,
        0x01,
        0x00,
        0x01,
        0x07,
        0x13,
        0x02,
        0x06,
        ...Buffer.from("memory"),
        0x02,
        0x00,
        0x06,
        ...Buffer.from("_start"),
        0x00,
        0x00,
        0x0a,
        0x05,
        0x01,
        0x03,
        0x00,
        0x00,
        0x0b,
    ]),
    unlinked: Uint8Array.from([
        ...header,
        0x02,
        0x22,
        0x01,
        0x16,
        ...Buffer.from("wasi_snapshot_preview1"),
        0x07,
        ...Buffer.from("missing"),
        0x00,
        0x00,
    ]),
    garbage: Buffer.from("this is not a WebAssembly module"),
};

const drawn = [
    { line: 4, values: ["10", "20", "30", "40"] },
    { line: 8, values: ["10", "15", "20", "25", "30", "40"] },
];
const full = {
    stdout: "",
    stderr: "\nraised WRITE_ERROR : standard output: No space left on device\n",
    status: "1",
    drawn: [],
};
const failed = (reason) => ({ stdout: "", stderr: "", status: "none", message: reason, drawn: [] });
const cases = [
    { name: "a complete run", expect: { stdout: complete, stderr: "", status: "0", drawn } },
    { name: "?stdout=full", query: "?stdout=full", expect: full },
    { name: "the full-device control, then Run", control: true, expect: full },
    {
        name: "a browser without WebAssembly",
        noWebAssembly: true,
        expect: failed(/^The run failed: this browser has no WebAssembly/),
    },
    {
        name: "a module that traps",
        module: "trap",
        expect: failed(
            new RegExp(
                "^The run failed: the module stopped without an exit status " +
                    "\\(RuntimeError: unreachable",
            ),
        ),
    },
    {
        name: "a module that cannot be linked",
        module: "unlinked",
        expect: failed(/^The run failed: the module could not be loaded \(LinkError: /),
    },
    {
        name: "bytes that are no module",
        module: "garbage",
        expect: failed(/^The run failed: the module could not be loaded \(CompileError: /),
    },
];

// The step-through, in each order of insert_after's two stores, chosen by the page's address or
// by its control. Every step shown by the slider must be the one that as many presses of Next
// show, and the keyboard alone must reach the first and the last.
const stepCases = [
    { name: "the step-through in the program's order", order: "program" },
    {
        name: "the step-through in the other order, by ?order=wrong",
        query: "?order=wrong",
        order: "wrong",
    },
    {
        name: "the step-through in the other order, by its control",
        choose: "#order-wrong",
        order: "wrong",
    },
];
// The source lines of insert_after's two stores, as the file has them now.
const lineOf = (text, statement) =>
    text.split("\n").findIndex((line) => line.trim() === statement) + 1;
const insertion = await readFile(
    fileURLToPath(new URL("../../src/node_list.cpp", import.meta.url)),
    "utf8",
);
const stores = {
    next: `node_list.cpp:${lineOf(insertion, "node.next = at.next;")}`,
    at: `node_list.cpp:${lineOf(insertion, "at.next = &node;")}`,
};
const variant = "insert_after_wrong_order.cpp";
const wrong = await readFile(fileURLToPath(new URL(`../${variant}`, import.meta.url)), "utf8");
const wrongStores = [
    `${variant}:${lineOf(wrong, "at.next = &node;")}`,
    `${variant}:${lineOf(wrong, "node.next = at.next;")}`,
];

// The recorded build (the page's recording of the program) run under Node's WASI, with calls
// that pass their values through and keep each call's last frame base: what its memory holds at
// the end, at the addresses given (value and next, as the step-through's table shows them), and
// each static link and each link of main's frame, as its frames panel shows them.
async function memoryAtEnd(addresses, problems) {
    process.removeAllListeners("warning");
    const { WASI } = await import("node:wasi");
    const html = await readFile(page, "utf8");
    const recording = checkRecording(
        JSON.parse(
            /<script type="application\/json" id="recording-in-order">([^<]*)</.exec(html)[1],
        ),
        { sources: false },
    );
    // linkwalk closes its standard output, and with it this descriptor.
    const nothing = openSync("/dev/null", "w");
    const shim = new WASI({
        version: "preview1",
        args: ["linkwalk"],
        // The environment the page gives every run: the test allocator's setting, none failing.
        env: { LINKWALK_FAIL_ALLOCATION: "000" },
        stdout: nothing,
        returnOnExit: true,
    });
    const bases = {};
    const env = new Proxy(
        {},
        {
            get:
                (_, name) =>
                (...values) => {
                    if (name === "frame") bases[recording.functions[values[0]].name] = values[1];
                    return values.at(-1);
                },
        },
    );
    const { instance } = await WebAssembly.instantiate(Buffer.from(recording.module, "base64"), {
        wasi_snapshot_preview1: shim.wasiImport,
        env,
    });
    compare(
        problems,
        "the recorded build's exit status under Node's WASI",
        shim.start(instance),
        0,
    );
    const memory = new DataView(instance.exports.memory.buffer);
    const hex = (address) => `0x${address.toString(16)}`;
    const link = (address) =>
        memory.getUint32(address, true) === 0 ? "empty" : hex(memory.getUint32(address, true));
    const main = recording.functions.find(({ name }) => name === "main");
    return {
        nodes: addresses.map((address) => [
            address,
            String(memory.getInt32(Number(address), true)),
            link(Number(address) + 4),
        ]),
        links: [
            ...recording.statics.map(({ name, address }) => `${name} = ${link(address)}`),
            // At the end main is past its loop: only its links declared outside a block remain.
            ...main.vars
                .filter(({ scope }) => !scope)
                .map(({ name, offset }) => `${name} = ${link(bases.main + offset)}`),
        ],
    };
}

// Moves the step slider to step n, as a user dragging it does.
const slideTo = (tab, n) =>
    tab.$eval(
        "#step-slider",
        (slider, value) => {
            slider.value = String(value);
            slider.dispatchEvent(new Event("input", { bubbles: true }));
        },
        n,
    );

// What the step-through shows now.
const stepShown = () => {
    const text = (id) => document.getElementById(id).textContent;
    const slider = document.getElementById("step-slider");
    return {
        step: Number(slider.value),
        last: Number(slider.max),
        text: text("step-text"),
        valueText: slider.getAttribute("aria-valuetext"),
        source: (/^Step \d+ of \d+: in \S+, (\S+) line (\d+):/.exec(text("step-text")) ?? [])
            .slice(1)
            .join(":"),
        current: [...document.querySelectorAll("#step-code [aria-current=step]")].map(
            (line) => `${line.value}: ${line.querySelector("code").textContent}`,
        ),
        links: [...document.querySelectorAll("#step-frames li li code")].map(
            (code) => code.textContent,
        ),
        caption: text("step-caption"),
        ending: text("step-ending"),
        drawing: document.querySelector("#step-figure svg").outerHTML,
        rows: [...document.querySelectorAll("#node-table tbody tr")].map((row) =>
            [...row.cells].map((cell) => cell.textContent),
        ),
    };
};

async function checkSteps(tab, test, problems) {
    if (test.choose) {
        await tab.click(test.choose);
    }
    await tab.waitForFunction(
        () => /^Step 0 of [1-9]/.test(document.getElementById("step-text").textContent),
        { timeout: 30000 },
    );
    const byNext = [await tab.evaluate(stepShown)];
    while (byNext.at(-1).step < byNext[0].last && byNext.length <= byNext[0].last) {
        await tab.click("#step-next");
        byNext.push(await tab.evaluate(stepShown));
    }
    const last = byNext.at(-1);
    compare(
        problems,
        "the steps Next goes through",
        byNext.map((view) => view.step).join(),
        [...byNext.keys()].join(),
    );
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
        compare(
            problems,
            `step ${n} by the slider`,
            JSON.stringify(bySlider[n]),
            JSON.stringify(view),
        );
        if (!view.valueText.startsWith(`Step ${n} of ${last.step}: `)) {
            problems.push(`the slider's value text at step ${n} names no step: ${view.valueText}`);
        }
    }
    for (const [what, focus, key, step] of [
        ["Home on the slider", "#step-slider", "Home", 0],
        ["End on the slider", "#step-slider", "End", last.step],
        ["Enter on Back", "#step-back", "Enter", last.step - 1],
        ["Space on First", "#step-first", " ", 0],
        ["Enter on Last", "#step-last", "Enter", last.step],
        ["Space on Next, back at the first step", "#step-next", " ", 1],
    ]) {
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
                    walk(
                        rule.cssRules,
                        asked || /prefers-reduced-motion: *no-preference/.test(rule.conditionText),
                    );
                } else if (!asked && /(^|[;{ ])(transition|animation)[a-z-]*:/.test(rule.cssText)) {
                    found.push(rule.cssText);
                }
            }
        };
        for (const sheet of document.styleSheets) walk(sheet.cssRules, false);
        return found;
    });
    problems.push(...moving.map((rule) => `moves under prefers-reduced-motion: ${rule}`));

    const rows = (view) =>
        new Map(
            view.rows.map(([address, value, next, reachable]) => [
                value,
                { address, next, reachable },
            ]),
        );
    const links = byNext.filter(
        (view) => view.source.startsWith(variant) && /\.next, at 0x/.test(view.text),
    );
    // Every step that runs code names its line, and the code marks the lines of its statement,
    // that line among them.
    for (const view of byNext.filter(({ source }) => source)) {
        const line = Number(view.source.split(":")[1]);
        const marked = view.current.map((shown) => Number.parseInt(shown, 10));
        if (
            !marked.includes(line) ||
            marked.some((number, index) => index > 0 && number !== marked[index - 1] + 1)
        ) {
            problems.push(`step ${view.step} is at line ${line}, the code marks ${view.current}`);
        }
    }
    if (test.order === "program") {
        // Each insertion: node.next = at.next, then at.next = &node, as two steps in a row.
        const insertions = byNext.flatMap((view, n) =>
            view.source === stores.next ? [[view, byNext[n + 1]]] : [],
        );
        compare(problems, "insertions", insertions.length, 2);
        insertions.forEach(([first, second = {}], index) => {
            const [value, after, at] = [
                ["15", "20", "10"],
                ["25", "30", "20"],
            ][index];
            const what = `inserting ${value}`;
            const where = "in insert_after, node_list\\.cpp line \\d+: ";
            compare(problems, `${what}, its second store's line`, second.source, stores.at);
            if (
                !new RegExp(
                    `^Step \\d+ of \\d+: ${where}${value}\\.next, at 0x[0-9a-f]+: empty → ` +
                        `0x[0-9a-f]+ \\(node ${after}\\)\\.$`,
                ).test(first.text)
            ) {
                problems.push(`${what}, its first store: ${first.text}`);
            }
            if (
                !new RegExp(
                    `^Step \\d+ of \\d+: ${where}${at}\\.next, at 0x[0-9a-f]+: 0x[0-9a-f]+ ` +
                        `\\(node ${after}\\) → 0x[0-9a-f]+ \\(node ${value}\\)\\.$`,
                ).test(second.text)
            ) {
                problems.push(`${what}, its second store: ${second.text}`);
            }
            compare(
                problems,
                `${what}: the steps between the two stores`,
                second.step - first.step,
                1,
            );
        });
        // The replay's last state is the recorded build's memory at the end of its own run.
        const replayed = last.rows.map(([address, value, next]) => [
            address,
            value,
            next.split(" ")[0],
        ]);
        const memory = await memoryAtEnd(
            last.rows.map(([address]) => address),
            problems,
        );
        compare(
            problems,
            "the nodes after the last step against the recorded build's memory",
            JSON.stringify(replayed),
            JSON.stringify(memory.nodes),
        );
        compare(
            problems,
            "the links after the last step against the recorded build's memory",
            last.links.slice(0, memory.links.length).join(),
            memory.links.join(),
        );
        compare(
            problems,
            "the nodes after the last step, each reachable",
            last.rows.map((row) => row[3]).join(),
            "yes,yes,yes,yes,yes,yes",
        );
        compare(problems, "how the run ends", last.ending, "This run ends with exit status 0.");
        if (screenshot && insertions.length > 0) {
            await tab.setViewport({ width: 900, height: 600 });
            await slideTo(tab, insertions[0][0].step);
            // The picture is of where the nodes stand, not of their way there.
            await tab.evaluate(() =>
                Promise.all(document.getAnimations().map((motion) => motion.finished)),
            );
            const box = await tab.evaluate(() => {
                const top = document.querySelector(".step-controls").getBoundingClientRect();
                const end = document.getElementById("node-table").getBoundingClientRect();
                return {
                    x: 0,
                    y: top.top + window.scrollY - 8,
                    width: 900,
                    height: end.bottom - top.top + 16,
                };
            });
            await tab.screenshot({
                path: screenshot.replace(/\.png$/, "-steps.png"),
                clip: box,
                captureBeyondViewport: true,
            });
        }
    } else {
        // 15 is linked in and points at itself; 20 and 30 are lost, 40 is reached by tail alone;
        // the print never ends.
        const cycle = byNext.find((view) => {
            const nodes = rows(view);
            return (
                nodes.get("15")?.next === `${nodes.get("15")?.address} (node 15)` &&
                ["20", "30"].every((value) => nodes.get(value)?.reachable === "no") &&
                nodes.get("40")?.reachable === "yes"
            );
        });
        if (!cycle) problems.push("no step shows 15.next pointing at 15 and 20, 30 lost");
        if (cycle && !/Cut off from the list: 40\. Lost: 20, 30\./.test(cycle.caption)) {
            problems.push(`the drawing's name does not say which are lost: ${cycle.caption}`);
        }
        compare(
            problems,
            "the sources of insert_after's stores",
            links.map((view) => view.source).join(),
            [...wrongStores, ...wrongStores].join(),
        );
        if (
            !/: the print goes round the cycle: it wrote 10, 15, 25, 25, .*recording stops it/.test(
                last.text,
            )
        ) {
            problems.push(
                `the last step does not say the print went round and stopped: ${last.text}`,
            );
        }
        if (
            !/^This run never ends: .*the recording stopped it after \d+ fields/.test(last.ending)
        ) {
            problems.push(`the page does not say the recording stopped: ${last.ending}`);
        }
    }
}

// Each ending the address asks for, in a table: what the run section shows (standard output,
// standard error, exit status) and the step-through's last steps, in order, with the nodes made
// by then. The heap's come from the native end-to-end cases (tests/e2e/cases): the N-th
// allocation fails, and the run writes the lines and the report that the native program does.
// A pattern of pieces.
const said = (...pieces) => new RegExp(pieces.join(""));
const firstLines = (count) =>
    complete
        .split("\n")
        .slice(0, count)
        .map((line) => `${line}\n`)
        .join("");
const heapCases = (await readFile(join(dirname(golden), "cases"), "utf8"))
    .split("\n")
    .map((line) =>
        said(
            "^heap-exhausted-at-(\\d)\\s+failing@\\1\\s+-\\s+file",
            "\\s+file\\s+(\\d+)\\s+(\\d+)\\s+heap$",
        ).exec(line),
    )
    .filter(Boolean);
const endings = [
    {
        name: "?order=wrong: the print never ends",
        query: "?order=wrong",
        stdout: firstLines(7),
        stderr: "",
        status: "none",
        nodes: 6,
        ending: /^This run never ends: .* after 12 fields/,
        last: [
            said(
                "in print_list, node_list\\.cpp line \\d+: print_list's node points at ",
                "0x[0-9a-f]+: node 25\\. Its value is field 12 ",
            ),
            said(
                ": the print goes round the cycle: it wrote 10, 15(, 25){10}\\. ",
                "The recording stops it after 12 fields",
            ),
        ],
    },
    {
        // No terminal: the run is buffered whole, and its one write fails at the close.
        name: "?stdout=full: the one write fails at the close",
        query: "?stdout=full",
        stdout: "",
        stderr: full.stderr,
        status: "1",
        nodes: 6,
        ending: /exit status 1, after a report/,
        last: [
            said(
                "^Step \\d+ of \\d+: in close_output, linkwalk\\.cpp line \\d+: ",
                "standard output's buffer, 388 bytes, goes to the device in one write, which fails",
            ),
            /: standard error: “raised WRITE_ERROR : standard output: No space left on device”/,
            /: the program ends with exit status 1$/,
        ],
    },
    ...heapCases.map(([, n, status, lines]) => ({
        name: `?fail=${n}: allocation ${n} fails`,
        query: `?fail=${n}`,
        stdout: firstLines(Number(lines)),
        stderr: "\nraised STORAGE_ERROR : heap exhausted\n",
        status,
        nodes: Number(n) - 1,
        ending: /exit status 1, after a report/,
        last: [
            said(
                "in heap_exhausted, linkwalk\\.cpp line \\d+: ",
                "standard error: “raised STORAGE_ERROR : heap exhausted”",
            ),
            said(`: the program ends with exit status ${status}$`),
        ],
    })),
];

async function checkEnding(tab, test, problems) {
    const run = await tab.evaluate(shown);
    for (const what of ["stdout", "stderr", "status"]) {
        compare(problems, `the run section's ${what}`, run[what], test[what]);
    }
    await tab.waitForFunction(
        () => /^Step 0 of [1-9]/.test(document.getElementById("step-text").textContent),
        { timeout: 30000 },
    );
    await tab.click("#step-last");
    const views = [await tab.evaluate(stepShown)];
    while (views.length < test.last.length) {
        await tab.click("#step-back");
        views.unshift(await tab.evaluate(stepShown));
    }
    test.last.forEach((expected, index) => {
        if (!expected.test(views[index].text.replace(/\.$/, ""))) {
            problems.push(`step ${views[index].step}: ${views[index].text}, expected ${expected}`);
        }
    });
    compare(problems, "the nodes made by the last step", views.at(-1).rows.length, test.nodes);
    if (
        !test.ending.test(views.at(-1).ending) ||
        (!run.message.startsWith(views.at(-1).ending) && test.query !== "?stdout=full")
    ) {
        problems.push(`the endings said: ${views.at(-1).ending}; the run section: ${run.message}`);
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
    await writeFile(
        file,
        html.replace(
            block,
            (_, open, close) => `${open}${Buffer.from(modules[name]).toString("base64")}${close}`,
        ),
    );
    return file;
}

// What the page shows once its run has ended.
const shown = () => {
    const text = (id) => document.getElementById(id).textContent;
    return {
        stdout: text("stdout"),
        stderr: text("stderr"),
        status: text("status"),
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
        (await globalThis.axe.run(document)).violations.map(
            (v) =>
                `${v.id} (${v.impact}): ${
                    v.help
                }, at ${v.nodes.map((node) => node.target.join(" ")).join("; ")}`,
        ),
    );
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
    if (test.scheme && browserName === "chrome") {
        // Through the protocol: puppeteer's own call knows no forced colours.
        await (
            await tab.createCDPSession()
        ).send("Emulation.setEmulatedMedia", {
            features: Object.entries(schemes[test.scheme])
                .filter(([name]) => name !== "firefox")
                .map(([name, value]) => ({ name, value })),
        });
    }
    if (test.noWebAssembly) {
        await tab.evaluateOnNewDocument(() => {
            delete globalThis.WebAssembly;
        });
    }
    await tab.goto(url, { waitUntil: "load" });
    await tab.waitForFunction(ended, { timeout: 30000 });
    if (test.check) {
        await test.check(tab, test, problems, folder);
    } else if (test.address || test.takeaway || test.scheme) {
        const checker = test.address
            ? checkAddress
            : test.takeaway
              ? checkTakeaway
              : "moves" in test
                ? checkMotion
                : checkScreen;
        await checker(tab, test, problems, folder);
    } else if (test.order || test.last) {
        await (test.order ? checkSteps : checkEnding)(tab, test, problems);
    }
    if (test.check || test.address || test.takeaway || test.scheme || test.order || test.last) {
        problems.push(...(await axeProblems(tab)));
        await tab.close();
        return problems;
    }
    if (test.control) {
        await tab.evaluate(() => {
            document.getElementById("status").textContent = "";
        });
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
        problems.push(
            `the page says ${JSON.stringify(actual.message)}, expected ${expect.message}`,
        );
    }
    compare(problems, "drawings", actual.drawn.length, expect.drawn.length);
    expect.drawn.forEach(({ line, values }, index) => {
        const drawing = actual.drawn[index] ?? {};
        const what = `the drawing after line ${line}`;
        compare(
            problems,
            `${what}, its values`,
            JSON.stringify(drawing.values),
            JSON.stringify(values),
        );
        compare(problems, `${what}, its nodes`, drawing.nodes, values.length);
        compare(problems, `${what}, its arrows`, drawing.arrows, values.length - 1);
        compare(
            problems,
            `${what}, its text alternative`,
            drawing.label,
            `The list printed by line ${line}, ${values.length} nodes: head, then ` +
                `${values.join(", then ")}, then the end of the list.`,
        );
    });

    problems.push(...(await axeProblems(tab)));

    if (screenshot && !test.module && !test.query && !test.control && !test.noWebAssembly) {
        await tab.setViewport({ width: 900, height: 600 });
        await tab.screenshot({ path: screenshot, fullPage: true });
    }
    await tab.close();
    return problems;
}

// The addresses of steps: the step and the order each opens, then where Next and the other order
// take it: one step on, the page's query kept, and no entry added to the history.
const addressCases = [
    { address: "#step=20", order: "program", step: 20 },
    { address: "?order=wrong#step=20", order: "wrong", step: 20 },
    { address: "?stdout=full#step=3", order: "program", step: 3 },
    { address: "?fail=3&order=wrong#step=5", order: "wrong", step: 5 },
    { address: "#step=99999", order: "program", step: "last" },
    { address: "#step-19", order: "program", step: 0 },
    { address: "?order=wrong", order: "wrong", step: 0 },
].map((test) => ({ name: `the address ${test.address}`, query: test.address, ...test }));
const opened = () => ({
    step: Number(document.getElementById("step-slider").value),
    last: Number(document.getElementById("step-slider").max),
    order: document.querySelector("input[name=order]:checked").value,
    search: location.search,
    hash: location.hash,
    history: history.length,
    text: document.getElementById("step-text").textContent,
});

// Where the step-through stands on the screen: its controls' and its drawing's tops, and the
// screen's height.
const standing = () => ({
    controls: document.getElementById("step-next").parentElement.getBoundingClientRect().top,
    drawing: document.querySelector("#step-figure svg").getBoundingClientRect().top,
    screen: innerHeight,
    scrolled: scrollY,
});

// A step's address opens the page at the step-through, its controls at the top and its drawing
// on the screen, and a step typed into the address does the same.
async function checkLinkedInView(tab, problems, what) {
    const seen = await tab.evaluate(standing);
    if (!(Math.abs(seen.controls) <= 1 && seen.drawing > 0 && seen.drawing < seen.screen / 2)) {
        problems.push(`${what}: the step-through is not in view: ${JSON.stringify(seen)}`);
    }
}

async function checkAddress(tab, test, problems) {
    if (test.address.includes("#step=")) await checkLinkedInView(tab, problems, "opened");
    const first = await tab.evaluate(opened);
    const step = test.step === "last" ? first.last : test.step;
    compare(problems, "the step opened", first.step, step);
    compare(problems, "the order opened", first.order, test.order);
    compare(problems, "the step's words", first.text.startsWith(`Step ${step} of `), true);
    await tab.click("#step-next");
    const next = await tab.evaluate(opened);
    const query = test.address.split("#")[0];
    compare(
        problems,
        "the address after Next",
        next.search + next.hash,
        `${query}#step=${Math.min(step + 1, first.last)}`,
    );
    compare(problems, "the history's length after Next", next.history, first.history);
    await tab.click(test.order === "program" ? "#order-wrong" : "#order-in");
    const other = await tab.evaluate(opened);
    compare(
        problems,
        "the step kept in the other order",
        other.step,
        Math.min(next.step, other.last),
    );
    const params = new URLSearchParams(query);
    if (test.order === "program") {
        params.set("order", "wrong");
    } else {
        params.delete("order");
    }
    compare(
        problems,
        "the address in the other order",
        other.search + other.hash,
        `${params.size > 0 ? "?" : ""}${params}#step=${other.step}`,
    );
    // A step typed into the address, on the page already open.
    await tab.evaluate(
        () =>
            new Promise((done) => {
                addEventListener("hashchange", done, { once: true });
                scrollTo(0, 0);
                location.hash = "#step=7";
            }),
    );
    await checkLinkedInView(tab, problems, "#step=7 typed");
    compare(
        problems,
        "the step after #step=7 is typed",
        (await tab.evaluate(opened)).step,
        Math.min(7, other.last),
    );
}

// Step 20 saved, which must look alone as it does on the page, and the handout printed: every
// step in order, several to a page, and nothing of the controls; #step-print asks to print.
const takeawayCases = [
    { name: "step 20 saved as SVG and every step printed", query: "#step=20", takeaway: true },
];
const hooks = () => {
    globalThis.taken = { blobs: [], files: [], printed: 0 };
    const create = URL.createObjectURL;
    URL.createObjectURL = (blob) => {
        globalThis.taken.blobs.push(blob);
        return create.call(URL, blob);
    };
    HTMLAnchorElement.prototype.click = function click() {
        globalThis.taken.files.push(this.download);
    };
    globalThis.print = () => {
        globalThis.taken.printed += 1;
    };
};

// How many pixels of one picture (PNG, base64) match none within a pixel of them in the other
// (a drawing may stand half a pixel off on a page), in a blank tab; -1 if their sizes differ.
async function differing(tab, one, two) {
    return tab.evaluate(
        async (pictures) => {
            const data = await Promise.all(
                pictures.map(async (base64) => {
                    const image = new Image();
                    image.src = `data:image/png;base64,${base64}`;
                    await image.decode();
                    const canvas = document.createElement("canvas");
                    [canvas.width, canvas.height] = [image.width, image.height];
                    const context = canvas.getContext("2d");
                    context.drawImage(image, 0, 0);
                    return context.getImageData(0, 0, image.width, image.height);
                }),
            );
            if (data[0].width !== data[1].width || data[0].height !== data[1].height) return -1;
            const [{ width, height, data: one }, { data: two }] = data;
            const near = (i, j) => [0, 1, 2].every((c) => Math.abs(one[i + c] - two[j + c]) <= 40);
            let count = 0;
            for (let y = 0; y < height; y += 1) {
                for (let x = 0; x < width; x += 1) {
                    const i = 4 * (y * width + x);
                    let found = false;
                    for (let dy = -1; dy <= 1 && !found; dy += 1) {
                        for (let dx = -1; dx <= 1 && !found; dx += 1) {
                            const [u, v] = [x + dx, y + dy];
                            found =
                                u >= 0 &&
                                v >= 0 &&
                                u < width &&
                                v < height &&
                                near(i, 4 * (v * width + u));
                        }
                    }
                    count += found ? 0 : 1;
                }
            }
            return count;
        },
        [one, two],
    );
}

async function checkTakeaway(tab, test, problems, folder) {
    const browser = tab.browser();
    await tab.setViewport({ width: 1100, height: 800 });
    await tab.evaluate(hooks);
    await tab.click("#step-save");
    const saved = await tab.evaluate(async () => ({
        files: globalThis.taken.files,
        text: (await globalThis.taken.blobs[0]?.text()) ?? "",
        words: document.getElementById("step-text").textContent,
        caption: document.getElementById("step-caption").textContent,
    }));
    compare(problems, "the saved file's name", saved.files.join(), "linkwalk-normal-step-20.svg");
    const file = join(folder, "step.svg");
    await writeFile(file, saved.text);
    const picture = await tab.$("#step-figure svg");
    // As the page draws it, but at the screen's top left corner, on the page's paper: clear of
    // the controls that stay at the top, and on whole pixels, as the file alone stands (a
    // drawing half a pixel off is drawn blurred).
    await picture.evaluate((svg) => {
        scrollTo(0, 0);
        Object.assign(svg.style, { position: "fixed", left: 0, top: 0, zIndex: 2 });
        svg.style.background = "var(--paper)";
    });
    const box = await picture.boundingBox();
    const onPage = await tab.screenshot({ encoding: "base64", clip: box });
    const { width, height } = box;
    const alone = await browser.newPage();
    await alone.setViewport({ width: 1100, height: 800 });
    await alone.goto(pathToFileURL(file).href, { waitUntil: "load" });
    const shot = await alone.screenshot({
        encoding: "base64",
        clip: { x: 0, y: 0, width, height },
    });
    // The file as the browser reads it alone: its title, description, style and values.
    const read = await alone.evaluate(() => {
        const of = (selector) => document.querySelector(selector)?.textContent;
        return {
            title: of("svg > title"),
            description: of("svg > desc"),
            style: of("svg > style"),
            values: [...document.querySelectorAll("text.value")].map((value) => value.textContent),
        };
    });
    compare(
        problems,
        "the saved SVG's title",
        /^linkwalk \(the program's order\): step 20 of \d+$/.test(read.title),
        true,
    );
    compare(
        problems,
        "the saved SVG's description",
        read.description,
        `${saved.words} ${saved.caption}`,
    );
    compare(
        problems,
        "the saved SVG's own style",
        /^svg\.list\{--ink:#[0-9a-f]+;[^]*svg\.list rect/.test(read.style),
        true,
    );
    compare(
        problems,
        "the saved SVG's values, as text",
        read.values.length > 0 && read.values.every((value) => /^(-?\d+|\?)$/.test(value)),
        true,
    );
    await alone.goto("about:blank");
    const different = await differing(alone, onPage, shot);
    await alone.close();
    if (different !== 0) {
        problems.push(`the saved SVG alone differs from the page's drawing in ${different} pixels`);
    }

    await tab.click("#step-print");
    compare(
        problems,
        "print dialogs asked for by #step-print",
        await tab.evaluate(() => globalThis.taken.printed),
        1,
    );
    const last = await tab.evaluate(() => Number(document.getElementById("step-slider").max));
    const pdf = join(folder, "handout.pdf");
    await writeFile(
        pdf,
        await tab.pdf({
            format: "A4",
            margin: { top: "1cm", bottom: "1cm", left: "1cm", right: "1cm" },
        }),
    );
    const { stdout: printed } = await run("pdftotext", ["-layout", pdf, "-"]);
    const pages = printed.split("\f").filter((sheet) => sheet.trim() !== "");
    const order = [...printed.matchAll(/Step (\d+) of (\d+):/g)].map((m) => `${m[1]}/${m[2]}`);
    compare(
        problems,
        "the handout's steps",
        order.join(),
        Array.from({ length: last + 1 }, (_, k) => `${k}/${last}`).join(),
    );
    if (pages.length * 3 > last + 1) {
        problems.push(`the handout takes ${pages.length} pages for ${last + 1} steps`);
    }
    for (const control of ["Save this step", "Standard output", "Run", "Next"]) {
        if (printed.includes(control)) problems.push(`the handout shows the controls: ${control}`);
    }
}

// Every screen: at each width, in each colour scheme, the page never scrolls sideways and
// axe-core finds nothing; 320 px is 1280 px at 400 % zoom.
const schemes = {
    light: {},
    dark: { "prefers-color-scheme": "dark", firefox: { "ui.systemUsesDarkTheme": 1 } },
    forced: { "forced-colors": "active", firefox: { "browser.display.document_color_use": 2 } },
    reduced: { "prefers-reduced-motion": "reduce", firefox: { "ui.prefersReducedMotion": 1 } },
};
const screenCases = ["light", "dark", "forced"].flatMap((scheme) =>
    [320, 375, 1100].map((width) => ({
        name: `${width} px wide, ${scheme} colours`,
        query: "?order=wrong#step=20",
        scheme,
        width,
    })),
);

// Next at the step that links 15 in after 10: 20, 30 and 40 move on, seen moving unless reduced
// motion is asked for.
const motionCases = [
    { scheme: "light", moves: true },
    { scheme: "reduced", moves: false },
].map((test) => ({ name: `Next as 15 is linked in, ${test.scheme} motion`, ...test }));

async function checkMotion(tab, test, problems) {
    const linking = await tab.evaluate(() => {
        const slider = document.getElementById("step-slider");
        for (let n = 1; n <= Number(slider.max); n += 1) {
            slider.value = String(n);
            slider.dispatchEvent(new Event("input", { bubbles: true }));
            const text = document.getElementById("step-text").textContent;
            if (/: 10\.next, at 0x[0-9a-f]+: .* → 0x[0-9a-f]+ \(node 15\)/.test(text)) return n;
        }
        return 0;
    });
    if (linking === 0) problems.push("no step links 15 in after 10");
    await slideTo(tab, linking - 1);
    await tab.evaluate(() =>
        Promise.all(document.getAnimations().map((motion) => motion.finished)),
    );
    await tab.click("#step-next");
    const moving = await tab.evaluate(
        () =>
            document
                .getAnimations()
                .filter((motion) => motion.effect.getKeyframes().some((frame) => frame.transform))
                .length,
    );
    compare(problems, "nodes seen moving", moving > 0, test.moves);
}

async function checkScreen(tab, test, problems) {
    await tab.setViewport({ width: test.width, height: 800 });
    const matches = await tab.evaluate(() => [
        matchMedia("(prefers-color-scheme: dark)").matches,
        matchMedia("(forced-colors: active)").matches,
    ]);
    compare(
        problems,
        "the colour scheme",
        JSON.stringify(matches),
        JSON.stringify([test.scheme === "dark", test.scheme === "forced"]),
    );
    const wide = await tab.evaluate(() => document.documentElement.scrollWidth);
    if (wide > test.width) problems.push(`the page is ${wide} px wide, wider than the screen`);
}

// Every step of a run, in the page at once, each as measure() finds it on the screen.
const eachStep = (measure) => `[...Array(Number(document.getElementById("step-slider").max) + 1)
    .keys()].map((n) => {
        const slider = document.getElementById("step-slider");
        slider.value = String(n);
        slider.dispatchEvent(new Event("input", { bubbles: true }));
        document.getAnimations().forEach((motion) => motion.finish());
        return (${measure})();
    })`;

// At 1100 x 900, over every step: the drawing's top stays where it is, the code panel shows its
// lines whole, and no arrow crosses a text as the browser sets it.
function steadily() {
    const picture = document.querySelector("#step-figure svg");
    const code = document.querySelector("#step-code ol.code");
    const crossings = [];
    const into = (element, x, y) => {
        const point = new DOMPoint(x, y).matrixTransform(element.getCTM());
        return [point.x, point.y];
    };
    const texts = [...picture.querySelectorAll("text")].map((text) => {
        const box = text.getBBox();
        const [x1, y1] = into(text, box.x, box.y);
        const [x2, y2] = into(text, box.x + box.width, box.y + box.height);
        return { text: text.textContent, x1, y1, x2, y2 };
    });
    for (const path of picture.querySelectorAll("path")) {
        const length = path.getTotalLength();
        for (let at = 0; at <= length; at += 1) {
            const point = path.getPointAtLength(at);
            const [x, y] = into(path, point.x, point.y);
            const crossed = texts.find(
                (box) => x > box.x1 && x < box.x2 && y > box.y1 && y < box.y2,
            );
            if (crossed) {
                crossings.push(crossed.text);
                break;
            }
        }
    }
    return {
        top: picture.getBoundingClientRect().top + scrollY,
        clipped: code ? code.scrollWidth > code.clientWidth : false,
        crossings,
    };
}

async function checkSteady(tab, test, problems) {
    await tab.setViewport({ width: 1100, height: 900 });
    const steps = await tab.evaluate(eachStep(steadily));
    const moved = steps.flatMap((step, n) => (step.top !== steps[0].top ? [n] : []));
    if (moved.length > 0) problems.push(`the drawing's top moves at steps ${moved}`);
    const clipped = steps.flatMap((step, n) => (step.clipped ? [n] : []));
    if (clipped.length > 0) problems.push(`the code panel is clipped at steps ${clipped}`);
    steps.forEach(({ crossings }, n) => {
        if (crossings.length > 0) problems.push(`at step ${n} an arrow crosses ${crossings}`);
    });
}

// At 375 px, over every step: every text of the drawing at 12 CSS px or more, and Next on the
// screen just above the drawing, and still on it as the reader scrolls down to the table; the
// run's own drawings as readable.
function reachably() {
    const sizes = [...document.querySelectorAll("#step-figure svg, #drawings svg")].flatMap(
        (picture) => {
            const scale = picture.getBoundingClientRect().width / picture.viewBox.baseVal.width;
            return [...picture.querySelectorAll("text")].map(
                (text) => parseFloat(getComputedStyle(text).fontSize) * scale,
            );
        },
    );
    const next = document.getElementById("step-next").getBoundingClientRect();
    return {
        smallest: Math.min(...sizes),
        above: document.querySelector("#step-figure svg").getBoundingClientRect().top - next.bottom,
    };
}

async function checkReach(tab, test, problems) {
    await tab.setViewport({ width: 375, height: 700 });
    const steps = await tab.evaluate(eachStep(reachably));
    const small = steps.flatMap(({ smallest }, n) => (smallest < 12 ? [`${n}: ${smallest}`] : []));
    if (small.length > 0) problems.push(`text under 12 px at steps ${small.join(", ")}`);
    const far = steps.flatMap(({ above }, n) =>
        above < 0 || above > 80 ? [`${n}: ${above}`] : [],
    );
    if (far.length > 0) problems.push(`Next is not just above the drawing at steps ${far}`);
    const kept = await tab.evaluate(async () => {
        const table = document.getElementById("node-table");
        const onScreen = [];
        for (const y of [0.25, 0.5, 1]) {
            table.scrollIntoView({ block: y === 1 ? "end" : "center" });
            const next = document.getElementById("step-next").getBoundingClientRect();
            onScreen.push(next.top >= 0 && next.bottom <= innerHeight);
        }
        return onScreen;
    });
    if (!kept.every(Boolean))
        problems.push(`Next leaves the screen as the reader scrolls: ${kept}`);
}

// A step saved while the page is shown dark: in the light scheme unless the reader ticks the dark
// file, then in the dark one, its name saying so; either way, what the file shows alone. The
// handout printed from the dark page is light too: white paper, dark ink.
async function checkSavedScheme(tab, test, problems, folder) {
    await tab.evaluate(hooks);
    const save = async (dark) => {
        await tab.$eval(
            "#save-dark",
            (box, on) => {
                box.checked = on;
            },
            dark,
        );
        await tab.click("#step-save");
        const [file, text] = await tab.evaluate(async () => [
            globalThis.taken.files.at(-1),
            await globalThis.taken.blobs.at(-1).text(),
        ]);
        const path = join(folder, `scheme-${dark}.svg`);
        await writeFile(path, text);
        const alone = await tab.browser().newPage();
        await alone.goto(pathToFileURL(path).href, { waitUntil: "load" });
        const paper = await alone.evaluate(
            () => getComputedStyle(document.querySelector("rect.paper")).fill,
        );
        await alone.close();
        return { file, paper };
    };
    compare(
        problems,
        "the page's scheme",
        await tab.evaluate(() => matchMedia("(prefers-color-scheme: dark)").matches),
        true,
    );
    const light = await save(false);
    compare(
        problems,
        "a step saved from the dark page",
        JSON.stringify(light),
        JSON.stringify({
            file: "linkwalk-fail-4-step-17.svg",
            paper: "rgb(255, 255, 255)",
        }),
    );
    const dark = await save(true);
    compare(
        problems,
        "a step saved dark",
        JSON.stringify(dark),
        JSON.stringify({
            file: "linkwalk-fail-4-step-17-dark.svg",
            paper: "rgb(22, 22, 22)",
        }),
    );
    const pdf = join(folder, "dark-handout.pdf");
    await writeFile(pdf, await tab.pdf({ format: "A4" }));
    await run("pdftoppm", [
        "-r",
        "30",
        "-f",
        "1",
        "-l",
        "1",
        "-singlefile",
        pdf,
        join(folder, "sheet"),
    ]);
    const sheet = await readFile(join(folder, "sheet.ppm"));
    const [, width, height] = /^P6\s+(\d+)\s+(\d+)\s+255\s/.exec(sheet.toString("latin1", 0, 20));
    const pixels = sheet.subarray(sheet.length - width * height * 3);
    let [white, ink] = [0, 0];
    for (let i = 0; i < pixels.length; i += 3) {
        const brightest = Math.max(pixels[i], pixels[i + 1], pixels[i + 2]);
        white += Math.min(pixels[i], pixels[i + 1], pixels[i + 2]) >= 250 ? 1 : 0;
        ink += brightest < 80 ? 1 : 0;
    }
    if (white < (pixels.length / 3) * 0.8 || ink === 0) {
        problems.push(
            `the handout printed from the dark page is not light: ${white} white, ${ink} ink`,
        );
    }
}

const viewCases = [
    { name: "every step at 1100 x 900 stays put", check: checkSteady },
    {
        name: "every step of the other order at 1100 x 900 stays put",
        query: "?order=wrong",
        check: checkSteady,
    },
    { name: "every step at 375 px: readable, Next in reach", check: checkReach },
    {
        name: "a step saved from the dark page, light and dark",
        query: "?fail=4#step=17",
        scheme: "dark",
        check: checkSavedScheme,
    },
];

// Chromium as root needs no sandbox; with a network that refuses every connection, nothing of its
// own may reach out: no component updates, no sync, no background requests.
const options =
    browserName === "chrome"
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
        : { extraPrefsFirefox: { "network.captive-portal-service.enabled": false } };
const profile = await mkdtemp(join(tmpdir(), "linkwalk-page-"));
// A loaded machine may start a browser slowly; a run itself takes milliseconds.
// Firefox takes a colour scheme from its preferences: a browser of its own for each.
const launch = (prefs = {}, name = "profile") =>
    puppeteer.launch({
        browser: browserName,
        executablePath: executable,
        headless: true,
        timeout: 60000,
        userDataDir: join(profile, name),
        ...options,
        ...(prefs && browserName === "firefox"
            ? { extraPrefsFirefox: { ...options.extraPrefsFirefox, ...prefs } }
            : {}),
    });
const browser = await launch();
const browsers = { light: browser };
const all = [
    ...cases,
    ...stepCases,
    ...endings,
    ...addressCases,
    ...takeawayCases,
    ...screenCases,
    ...motionCases,
    ...viewCases,
];
let failures = 0;
try {
    console.log(`${browserName}: ${await browser.version()}, ${page}`);
    for (const test of all) {
        const started = performance.now();
        if (test.scheme && browserName === "firefox") {
            browsers[test.scheme] ??= await launch(schemes[test.scheme].firefox, test.scheme);
        }
        const problems = await check(browsers[test.scheme] ?? browser, profile, test);
        const took = ((performance.now() - started) / 1000).toFixed(2);
        console.log(`${problems.length === 0 ? "ok  " : "FAIL"} ${test.name} (${took} s)`);
        for (const problem of problems) {
            console.log(`       ${problem}`);
        }
        failures += problems.length === 0 ? 0 : 1;
    }
} finally {
    await Promise.all(Object.values(browsers).map((open) => open.close()));
    await rm(profile, { recursive: true, force: true });
}
console.log(`${all.length - failures} passed, ${failures} failed`);
process.exit(failures === 0 ? 0 : 1);
