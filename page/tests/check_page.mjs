// SPDX-FileCopyrightText: 2026 The linkwalk developers
// SPDX-License-Identifier: MIT
// linkwalk.html opened from disk in a real browser, headless, as node:test cases of what only a
// browser shows: the run section (standard output byte for byte, standard error, the exit status,
// the drawings, or why a run failed); the step-through in each order of insert_after's stores,
// its views agreeing at every step, and the keyboard driving it; each ending the address asks
// for; the step each address opens and the address each step writes; a step saved and the
// handout printed (read with pdftotext); every width and colour scheme; and what moves, and that
// nothing does under reduced motion. In every case the page may make no request but for itself,
// may write no error on the console, and axe-core must find no accessibility violation.
//
// ctest runs it in each browser as page.chromium and page.firefox; browsers.mjs says what the
// environment chooses. One case alone, from the source tree once the wasi workflow has built:
//   LINKWALK_PAGE_BROWSER=firefox node --test --test-name-pattern='the address #step=20' \
//       page/tests/check_page.mjs
// A check marked "Unit layer" tests pure logic (a sentence's words, the memory at the end) as the
// page shows it; tests/unit/ tests that logic without a browser, where such a check may move.
import assert from "node:assert/strict";
import { openSync } from "node:fs";
import { mkdtemp, readFile, rm, writeFile } from "node:fs/promises";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { after, describe, it } from "node:test";
import { pathToFileURL } from "node:url";
import { checkRecording } from "../recording.js";
import { browserName, isFirefox, launch, page, require, source, tool } from "./browsers.mjs";

const axeSource = await readFile(require.resolve("axe-core/axe.min.js"), "utf8");
const golden = await readFile(join(source, "tests", "e2e", "linkwalk.out"), "utf8");
const firstLines = (count) =>
    golden
        .split("\n")
        .slice(0, count)
        .map((line) => `${line}\n`)
        .join("");
// A pattern written in pieces, each within a line.
const said = (...pieces) => new RegExp(pieces.join(""));
const folder = await mkdtemp(join(tmpdir(), "linkwalk-page-"));

// The heap's cases, as the native end-to-end tests run them (tests/e2e/cases): each
// heap-exhausted-at-N, whose program is the test build that fails its N-th allocation, with the
// status and the number of lines of the golden file it writes before its report. A line of the
// kind that does not read so is an error, not a case left out.
const heapCases = (await readFile(join(source, "tests", "e2e", "cases"), "utf8"))
    .split("\n")
    .filter((line) => line.startsWith("heap-exhausted-at-"))
    .map((line) => {
        const [name, program, , , , status, output] = line.trim().split(/\s+/);
        const n = /^failing@(\d+)$/.exec(program)?.[1];
        assert.ok(n && name === `heap-exhausted-at-${n}` && /^\d+$/.test(output), line);
        return { n: Number(n), status, lines: Number(output) };
    });
assert.ok(heapCases.length > 0, "tests/e2e/cases has no heap-exhausted-at-N case");
const heapReport = "\nraised STORAGE_ERROR : heap exhausted\n";

// Modules that fail, put in the page in place of linkwalk's: two written as text beside this
// file and built with wabt's wat2wasm, and bytes that are no module at all.
async function moduleBytes(name) {
    if (name === "garbage") return Buffer.from("this is not a WebAssembly module");
    const wasm = join(folder, `${name}.wasm`);
    await tool("wat2wasm", "wabt", [join(source, "page", "tests", `${name}.wat`), "-o", wasm]);
    return readFile(wasm);
}

// The page with another module in its data block. The script, and so its hash in the page's
// security policy, stays as built.
async function withModule(name) {
    const html = await readFile(page, "utf8");
    const block = /(<script type="application\/wasm" id="module">)[^<]*(<\/script>)/;
    assert.match(html, block, `${page} has no module data block`);
    const base64 = (await moduleBytes(name)).toString("base64");
    const file = join(folder, `${name}.html`);
    await writeFile(
        file,
        html.replace(block, (_, open, close) => `${open}${base64}${close}`),
    );
    return file;
}

// The colour schemes and motion a case may ask for: Chromium emulates them in each tab through
// its protocol (puppeteer's own call knows no forced colours), Firefox takes them from the
// preferences of a browser started for the scheme.
const schemes = {
    light: {},
    dark: { "prefers-color-scheme": "dark", firefox: { "ui.systemUsesDarkTheme": 1 } },
    forced: { "forced-colors": "active", firefox: { "browser.display.document_color_use": 2 } },
    reduced: { "prefers-reduced-motion": "reduce", firefox: { "ui.prefersReducedMotion": 1 } },
};
const browsers = new Map();
function browserFor(scheme = "light") {
    const name = isFirefox ? scheme : "light";
    if (!browsers.has(name)) {
        browsers.set(name, launch(join(folder, `profile-${name}`), schemes[name].firefox));
    }
    return browsers.get(name);
}

const ended = () => document.getElementById("status").textContent !== "";

// Opens the page (or the page with another module) at address, in the scheme asked for, and
// waits for its run to end. What it requests and writes on the console is kept in seen.
async function open(address = "", { module, noWebAssembly = false, scheme } = {}) {
    const file = module ? await withModule(module) : page;
    const url = pathToFileURL(file).href + address;
    const tab = await (await browserFor(scheme)).newPage();
    const seen = { requests: [], errors: [] };
    const withoutHash = (text) => text.split("#")[0];
    tab.on("request", (request) => {
        if (withoutHash(request.url()) !== withoutHash(url)) seen.requests.push(request.url());
    });
    tab.on("console", (message) => {
        if (message.type() === "error") seen.errors.push(`console: ${message.text()}`);
    });
    tab.on("pageerror", (error) => seen.errors.push(`uncaught: ${error.message ?? error}`));
    if (scheme && !isFirefox) {
        await (
            await tab.createCDPSession()
        ).send("Emulation.setEmulatedMedia", {
            features: Object.entries(schemes[scheme])
                .filter(([name]) => name !== "firefox")
                .map(([name, value]) => ({ name, value })),
        });
    }
    if (noWebAssembly) {
        await tab.evaluateOnNewDocument(() => {
            delete globalThis.WebAssembly;
        });
    }
    await tab.goto(url, { waitUntil: "load" });
    await tab.waitForFunction(ended, { timeout: 30000 });
    return { tab, seen };
}

// What every case asks of the page it leaves: no request left it, nothing was written on the
// console as an error, and axe-core finds no violation.
async function assertClean({ tab, seen }) {
    await tab.evaluate(axeSource);
    const axe = await tab.evaluate(async () =>
        (await globalThis.axe.run(document)).violations.map(
            (v) =>
                `${v.id} (${v.impact}): ${v.help}, at ` +
                v.nodes.map((node) => node.target.join(" ")).join("; "),
        ),
    );
    assert.deepStrictEqual({ ...seen, axe }, { requests: [], errors: [], axe: [] });
}

// One case in one tab: body(tab), then assertClean. A failure says what the page wrote as
// errors, which often says why.
async function inPage(address, options, body) {
    const visit = await open(address, options);
    try {
        await body(visit.tab);
        await assertClean(visit);
    } catch (error) {
        if (visit.seen.errors.length > 0) {
            error.message += `\nThe page wrote meanwhile:\n${visit.seen.errors.join("\n")}`;
        }
        throw error;
    } finally {
        await visit.tab.close();
    }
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
const sliderAt = (tab) =>
    tab.$eval("#step-slider", (slider) => ({
        step: Number(slider.value),
        last: Number(slider.max),
    }));
// Waits for the step-through to have its steps, at the first.
const stepsReady = (tab) =>
    tab.waitForFunction(
        () => {
            const slider = document.getElementById("step-slider");
            return Number(slider.max) > 0 && slider.getAttribute("aria-valuetext") !== null;
        },
        { timeout: 30000 },
    );

// What the page's run section shows once its run has ended.
const runShown = () => {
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

// The run section in each case: a complete run, the full device by the address and by the
// control, the recorded build's run by the address and then by Run, and each way a run fails.
const drawn = [
    { line: 4, values: ["10", "20", "30", "40"] },
    { line: 8, values: ["10", "15", "20", "25", "30", "40"] },
];
const full = {
    stdout: "",
    stderr: "\nraised WRITE_ERROR : standard output: No space left on device\n",
    status: "1",
    message: /^The run stopped on a failure, reported on standard error\.$/,
    drawn: [],
};
const failed = (reason) => ({ stdout: "", stderr: "", status: "none", message: reason, drawn: [] });
const recordedRun = (why) => new RegExp(`records \\(${why}\\), not of the module\\.$`);
const [heap] = heapCases;
const runs = [
    {
        name: "a complete run",
        expect: {
            stdout: golden,
            stderr: "",
            status: "0",
            message: /^The run completed\.$/,
            drawn,
        },
    },
    { name: "?stdout=full", address: "?stdout=full", expect: full },
    { name: "the full-device control, then Run", runAgain: { full: true }, expect: full },
    {
        name: `?fail=${heap.n}, then Run`,
        address: `?fail=${heap.n}`,
        runAgain: {},
        expect: {
            stdout: firstLines(heap.lines),
            stderr: heapReport,
            status: heap.status,
            message: recordedRun(`its allocation number ${heap.n} fails`),
            drawn: drawn.filter(({ line }) => line <= heap.lines),
        },
    },
    {
        name: "?order=wrong, then Run",
        address: "?order=wrong",
        runAgain: {},
        expect: {
            stdout: firstLines(7),
            stderr: "",
            status: "none",
            message: recordedRun("with insert_after's stores the other way round"),
            drawn: drawn.slice(0, 1),
        },
    },
    {
        name: "a browser without WebAssembly",
        noWebAssembly: true,
        expect: failed(/^The run failed: this browser has no WebAssembly/),
    },
    {
        name: "a module that traps",
        module: "trap",
        expect: failed(
            said(
                "^The run failed: the module stopped without an exit status ",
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

// What the step-through shows now: its words, the slider, the code marked, the links the frames
// panel lists, the drawing as a reader sees it (each node's value, where its link's arrow ends,
// which of its boxes is marked changed, the names above it), the table, the handout's code for
// this step and, to compare whole, the drawing itself.
const stepShown = () => {
    const text = (id) => document.getElementById(id).textContent;
    const slider = document.getElementById("step-slider");
    const step = Number(slider.value);
    const picture = document.querySelector("#step-figure svg");
    const hex = (id) => `0x${Number(id).toString(16)}`;
    // The names as a reader reads them: a name too wide for its room goes on under itself,
    // broken at a space ("print_list's" over "head", "head" over "(static)").
    const readNames = (texts) =>
        texts
            .map((text) => text.textContent)
            .reduce((names, line) => {
                const joined = names.length > 0 && (/'s$/.test(names.at(-1)) || /^\(/.test(line));
                return joined
                    ? [...names.slice(0, -1), `${names.at(-1)} ${line}`]
                    : [...names, line];
            }, []);
    const placed = [...picture.querySelectorAll("g.node")].map((group) => {
        const { e, f } = group.transform.baseVal.consolidate().matrix;
        const boxes = [...group.querySelectorAll(":scope > rect")];
        const size = (box, side) => box[side].baseVal.value;
        return {
            group,
            boxes,
            x: e,
            y: f,
            width: size(boxes[0], "width") + size(boxes[1], "width"),
            height: size(boxes[0], "height"),
        };
    });
    // The node an arrow's head touches: the one whose boxes its tip is in or on.
    const under = (x, y) =>
        placed.find(
            (node) =>
                x >= node.x - 1 &&
                x <= node.x + node.width + 1 &&
                y >= node.y - 1 &&
                y <= node.y + node.height + 1,
        );
    const nodes = placed.map(({ group, boxes, x, y }) => {
        const arrow = group.querySelector(":scope > g.arrow polygon");
        let next = group.querySelector(":scope > g > line.end")
            ? "empty"
            : group.querySelector(":scope > g > text.value")
              ? "unset"
              : "not drawn";
        if (arrow) {
            const [tx, ty] = arrow.getAttribute("points").split(" ")[0].split(",").map(Number);
            const target = under(x + tx, y + ty);
            next = target ? hex(target.group.dataset.id) : "no node";
        }
        return {
            address: hex(group.dataset.id),
            value: group.querySelector(":scope > text.value").textContent,
            next,
            changed: ["value", "next"].filter((_, k) => boxes[k].classList.contains("changed")),
            apart: [...group.querySelectorAll(":scope > text.note")]
                .map((note) => note.textContent)
                // The notes of a node set apart, as apartNotes lists them (this runs in the page).
                .filter((note) => ["lost", "cut off", "not linked yet"].includes(note)),
            // As drawn: "head (static)", "print_list's head" where two scopes have the name.
            names: readNames([...group.querySelectorAll(":scope > text.name")]),
        };
    });
    const handoutItem = document.querySelectorAll("#handout ol > li")[step];
    return {
        step,
        last: Number(slider.max),
        text: text("step-text"),
        valueText: slider.getAttribute("aria-valuetext"),
        current: [...document.querySelectorAll("#step-code [aria-current=step] code")].map((code) =>
            code.textContent.trim(),
        ),
        marked: [...document.querySelectorAll("#step-code li[aria-current=step]")].map(
            (line) => line.value,
        ),
        // A line of code as [number, code]; lines folded as [first, "lines first–last: ..."].
        listing: [...document.querySelectorAll("#step-code li")].map((item) => [
            item.value,
            (item.querySelector("code") ?? item).textContent,
        ]),
        handoutCode: [...(handoutItem?.querySelectorAll(":scope > p > code") ?? [])].map(
            (code) => code.textContent,
        ),
        links: [...document.querySelectorAll("#step-frames li li code")].map(
            (code) => code.textContent,
        ),
        // Each link the frames panel lists: its scope (static, or the function of its call), its
        // name, and its value: a pointer's as the code gives it, a reference's object's address.
        frames: [...document.querySelectorAll("#step-frames > ol > li")].flatMap((scope, k) =>
            [...scope.querySelectorAll(":scope > ul > li")].flatMap((item) => {
                const code = item.querySelector("code");
                if (!code) return [];
                const [name, value] = code.textContent.split(" = ");
                const referent = / refers to node \S+ at (0x[0-9a-f]+)/.exec(item.textContent);
                return [
                    {
                        scope: k === 0 ? "static" : scope.firstChild.textContent.split(",")[0],
                        name,
                        value: value ?? referent?.[1] ?? "",
                    },
                ];
            }),
        ),
        nodes,
        apart: readNames([...picture.querySelectorAll(":scope > text.name")]),
        rows: [...document.querySelectorAll("#node-table tbody tr")].map((row) => ({
            cells: [...row.cells].map((cell) => cell.textContent),
            changed: [...row.cells].flatMap((cell, k) =>
                cell.classList.contains("changed") ? [k] : [],
            ),
        })),
        caption: text("step-caption"),
        ending: text("step-ending"),
        drawing: picture.outerHTML,
    };
};

// The notes of a node the head does not reach, as the drawing and the table both give them.
const apartNotes = ["lost", "cut off", "not linked yet"];
// The static head as the drawing names it and the table's note for the node it points at.
const headName = "head (static)";
// A step's nodes as its table gives them, as the drawing must show them: an unset value is a
// "?"; a link is unset, empty or the address of the node it points at; a node the head does not
// reach is lost, cut off or not linked yet; the one the static head points at has that name
// above it.
const tableNodes = ({ rows }) =>
    rows.map(({ cells, changed }) => ({
        address: cells[0],
        value: cells[1] === "unset" ? "?" : cells[1],
        next: /^(unset|empty|0x[0-9a-f]+)/.exec(cells[2])?.[0] ?? cells[2],
        changed: ["value", "next"].filter((_, k) => changed.includes(k + 1)),
        apart: cells[4].split("; ").filter((note) => apartNotes.includes(note)),
        head: cells[4].split("; ").includes(`${headName} points at it`),
    }));
const byAddress = (one, two) => one.address.localeCompare(two.address);

// The step-through in each order of insert_after's two stores, chosen by the page's address or by
// its control. Each is walked once by Next and once by the slider; the cases then read the walk.
const lineOf = (text, statement) =>
    text.split("\n").findIndex((line) => line.trim() === statement) + 1;
const insertion = await readFile(join(source, "src", "node_list.cpp"), "utf8");
const stores = {
    next: `node_list.cpp:${lineOf(insertion, "node.next = at.next;")}`,
    at: `node_list.cpp:${lineOf(insertion, "at.next = &node;")}`,
};
const variant = "insert_after_wrong_order.cpp";
const wrong = await readFile(join(source, "page", variant), "utf8");
const wrongStores = [
    `${variant}:${lineOf(wrong, "at.next = &node;")}`,
    `${variant}:${lineOf(wrong, "node.next = at.next;")}`,
];
// Unit layer: where a step's words say it is, its file and line.
const sourceOf = ({ text }) =>
    (/^Step \d+ of \d+: in \S+, (\S+) line (\d+):/.exec(text) ?? []).slice(1).join(":");

const stepCases = [
    { name: "in the program's order", order: "program" },
    { name: "in the other order, by ?order=wrong", address: "?order=wrong", order: "wrong" },
    { name: "in the other order, by its control", choose: "#order-wrong", order: "wrong" },
];

// The recorded build (the page's recording of the program) run under Node's WASI, with calls
// that pass their values through and keep each call's last frame base: what its memory holds at
// the end, at the addresses given (value and next, as the step-through's table shows them), and
// each static link and each link of main's frame, as its frames panel shows them.
async function memoryAtEnd(addresses) {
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
    const status = shim.start(instance);
    const memory = new DataView(instance.exports.memory.buffer);
    const hex = (address) => `0x${address.toString(16)}`;
    const link = (address) =>
        memory.getUint32(address, true) === 0 ? "empty" : hex(memory.getUint32(address, true));
    const main = recording.functions.find(({ name }) => name === "main");
    return {
        status,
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

// Each ending the address asks for: what the run section shows (standard output, standard error,
// exit status) and the step-through's last steps, in order, with the nodes made by then. The
// heap's come from the native end-to-end cases: the N-th allocation fails, and the run writes the
// lines and the report that the native program does.
const endings = [
    {
        name: "?order=wrong: the print never ends",
        address: "?order=wrong",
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
        address: "?stdout=full",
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
    ...heapCases.map(({ n, status, lines }) => ({
        name: `?fail=${n}: allocation ${n} fails`,
        address: `?fail=${n}`,
        stdout: firstLines(lines),
        stderr: heapReport,
        status,
        nodes: n - 1,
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

// The addresses of steps: the step and the order each opens, then the address after Next and
// after the other order is chosen (search and hash; last: the last step's number), each kept
// in place of the address before, with no entry added to the history.
const addressCases = [
    {
        address: "#step=20",
        order: "program",
        step: 20,
        next: "#step=21",
        other: "?order=wrong#step=21",
    },
    {
        address: "?order=wrong#step=20",
        order: "wrong",
        step: 20,
        next: "?order=wrong#step=21",
        other: "#step=21",
    },
    {
        address: "?stdout=full#step=3",
        order: "program",
        step: 3,
        next: "?stdout=full#step=4",
        other: "?stdout=full&order=wrong#step=4",
    },
    {
        address: "?fail=3&order=wrong#step=5",
        order: "wrong",
        step: 5,
        next: "?fail=3&order=wrong#step=6",
        other: "?fail=3#step=6",
    },
    { address: "#step=99999", order: "program", step: "last", next: "#step=last" },
    {
        address: "#step-19",
        order: "program",
        step: 0,
        next: "#step=1",
        other: "?order=wrong#step=1",
    },
    {
        address: "?order=wrong",
        order: "wrong",
        step: 0,
        next: "?order=wrong#step=1",
        other: "#step=1",
    },
];
const addressShown = () => ({
    step: Number(document.getElementById("step-slider").value),
    last: Number(document.getElementById("step-slider").max),
    order: document.querySelector("input[name=order]:checked").value,
    address: location.search + location.hash,
    history: history.length,
    text: document.getElementById("step-text").textContent,
});

// Where the step-through stands on the screen: its controls' and its drawing's tops, and the
// screen's height. A step's address opens the page at the step-through, its controls at the top
// and its drawing on the screen, and a step typed into the address does the same.
const standing = () => ({
    controls: document.getElementById("step-next").parentElement.getBoundingClientRect().top,
    drawing: document.querySelector("#step-figure svg").getBoundingClientRect().top,
    screen: innerHeight,
    scrolled: scrollY,
});
async function assertInView(tab, what) {
    const seen = await tab.evaluate(standing);
    assert.ok(
        Math.abs(seen.controls) <= 1 && seen.drawing > 0 && seen.drawing < seen.screen / 2,
        `${what}: the step-through is not in view: ${JSON.stringify(seen)}`,
    );
}

// The keys that drive the step-through, each from a step (last: the last one) to the step it
// must show.
const keys = [
    { name: "Home on the slider", focus: "#step-slider", key: "Home", from: 10, to: 0 },
    { name: "End on the slider", focus: "#step-slider", key: "End", from: 10, to: "last" },
    {
        name: "the right arrow on the slider",
        focus: "#step-slider",
        key: "ArrowRight",
        from: 10,
        to: 11,
    },
    {
        name: "the left arrow on the slider",
        focus: "#step-slider",
        key: "ArrowLeft",
        from: 10,
        to: 9,
    },
    { name: "Enter on Back", focus: "#step-back", key: "Enter", from: 10, to: 9 },
    { name: "Space on Next", focus: "#step-next", key: " ", from: 10, to: 11 },
    {
        name: "Enter on Next at the last step",
        focus: "#step-next",
        key: "Enter",
        from: "last",
        to: "last",
    },
    { name: "Space on First", focus: "#step-first", key: " ", from: 10, to: 0 },
    { name: "Enter on Last", focus: "#step-last", key: "Enter", from: 10, to: "last" },
];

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

// What the page hands the browser to save or print, kept in the page instead.
const keepTaken = () => {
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

// Every screen: at each width, in each colour scheme, the page never scrolls sideways and
// axe-core finds nothing; 320 px is 1280 px at 400 % zoom.
const screens = ["light", "dark", "forced"].flatMap((scheme) =>
    [320, 375, 1100].map((width) => ({
        name: `${width} px wide, ${scheme} colours`,
        scheme,
        width,
    })),
);

// Next at the step that links 15 in after 10: the nodes seen moving to their new places (those
// the step moves), unless reduced motion is asked for.
const motions = [
    { name: "with no preference", scheme: "light", moved: ["15", "20", "30", "40"] },
    { name: "under reduced motion", scheme: "reduced", moved: [] },
];
const moving = () =>
    document
        .getAnimations()
        .filter((motion) => motion.effect.getKeyframes().some((frame) => frame.transform))
        .map((motion) => motion.effect.target.querySelector("text.value").textContent)
        .sort();
const settled = () => Promise.all(document.getAnimations().map((motion) => motion.finished));

// Every step of a run, in the page at once, each as measure() finds it on the screen.
const eachStep = (measure) => `[...Array(Number(document.getElementById("step-slider").max) + 1)
    .keys()].map((n) => {
        const slider = document.getElementById("step-slider");
        slider.value = String(n);
        slider.dispatchEvent(new Event("input", { bubbles: true }));
        document.getAnimations().forEach((motion) => motion.finish());
        return (${measure})();
    })`;

// At 1100 x 900, at a step: the drawing's top, whether the drawing and the code panel are seen
// whole, and the texts an arrow crosses as the browser sets them.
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
    const scroller = picture.parentElement;
    return {
        top: picture.getBoundingClientRect().top + scrollY,
        clipped: code ? code.scrollWidth > code.clientWidth : false,
        scrolls: scroller.scrollWidth > scroller.clientWidth,
        crossings,
    };
}

// At 375 px, at a step: the smallest text of the drawing (and of the run's own drawings) in CSS
// px, and how far the drawing's top is below Next.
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

// The drawing at every step: at 1100 x 900 its top stays where it is, the drawing and the code
// panel are seen whole, and no arrow crosses a text, in each order.
const steadyCases = [
    { name: "in the program's order", address: "" },
    { name: "in the other order", address: "?order=wrong" },
];

// Cases that read one tab: shared(address, setUp) gives a function that the first of them to run
// calls to open the page at address and set it up (setUp(tab) gives what the cases read, with
// visit, the tab and what it has seen); the others get the same. With a name pattern that leaves
// them all out, no tab is opened. The tab is closed once the suite has run.
function shared(address, setUp) {
    let made;
    after(async () => {
        const done = await made?.catch(() => undefined);
        await done?.visit.tab.close();
    });
    return () => {
        made ??= open(address).then(async (visit) => ({ ...(await setUp(visit.tab)), visit }));
        return made;
    };
}
// A case that may open and set up the page that its suite's cases share.
const slow = { timeout: 120000 };

describe(`linkwalk.html in ${browserName}`, { timeout: 600000 }, () => {
    after(async () => {
        await Promise.all([...browsers.values()].map(async (started) => (await started).close()));
        await rm(folder, { recursive: true, force: true });
    });

    describe("the run section", () => {
        for (const test of runs) {
            it(test.name, { timeout: 90000 }, () =>
                inPage(test.address, test, async (tab) => {
                    if (test.runAgain) {
                        await tab.evaluate(() => {
                            document.getElementById("status").textContent = "";
                        });
                        if (test.runAgain.full) await tab.click("#full");
                        await tab.click("#controls button");
                        await tab.waitForFunction(ended, { timeout: 30000 });
                    }
                    const { message, drawn: pictures, ...run } = await tab.evaluate(runShown);
                    const { message: reason, drawn: expected, ...expect } = test.expect;
                    assert.deepStrictEqual(run, expect);
                    assert.match(message, reason);
                    assert.deepStrictEqual(
                        pictures,
                        expected.map(({ line, values }) => ({
                            values,
                            nodes: values.length,
                            arrows: values.length - 1,
                            label:
                                `The list printed by line ${line}, ${values.length} nodes: ` +
                                `head, then ${values.join(", then ")}, then the end of the list.`,
                        })),
                    );
                }),
            );
        }
    });

    for (const test of stepCases) {
        describe(`the step-through ${test.name}`, () => {
            // Walked once by Next and once by the slider, by the first of its cases that runs.
            const walked = shared(test.address, async (tab) => {
                if (test.choose) await tab.click(test.choose);
                await stepsReady(tab);
                const walk = [await tab.evaluate(stepShown)];
                while (walk.at(-1).step < walk[0].last && walk.length <= walk[0].last) {
                    await tab.click("#step-next");
                    walk.push(await tab.evaluate(stepShown));
                }
                await tab.click("#step-next");
                const afterLast = await tab.evaluate(stepShown);
                // The slider moved to each step, from the last down to the first, at once.
                const bySlider = await tab.evaluate(`[...Array(${walk.length}).keys()].reverse()
                    .map((n) => {
                        const slider = document.getElementById("step-slider");
                        slider.value = String(n);
                        slider.dispatchEvent(new Event("input", { bubbles: true }));
                        return (${stepShown})();
                    }).reverse()`);
                return { walk, afterLast, bySlider };
            });

            it(
                `Next goes through every step once and stays at the last, ${test.name}`,
                slow,
                async () => {
                    const { walk, afterLast } = await walked();
                    assert.deepStrictEqual(
                        walk.map(({ step }) => step),
                        [...walk.keys()],
                    );
                    assert.equal(afterLast.step, walk.at(-1).step);
                },
            );

            it(`the slider shows each step as Next does, ${test.name}`, slow, async () => {
                const { walk, bySlider } = await walked();
                for (const [n, view] of walk.entries()) assert.deepStrictEqual(bySlider[n], view);
            });

            it(`the slider's value text is each step's words, ${test.name}`, slow, async () => {
                const { walk } = await walked();
                for (const { step, text, valueText } of walk) {
                    assert.match(text, new RegExp(`^Step ${step} of ${walk[0].last}: `));
                    assert.deepStrictEqual({ step, valueText }, { step, valueText: text });
                }
            });

            it(
                `the code marks at each step the statement the handout gives it, ${test.name}`,
                slow,
                async () => {
                    const { walk } = await walked();
                    // The handout gives the statement as one line: the marked lines, joined.
                    for (const { step, current, handoutCode } of walk) {
                        assert.deepStrictEqual(
                            { step, current: current.length > 0 ? [current.join(" ")] : [] },
                            { step, current: handoutCode },
                        );
                    }
                    assert.ok(walk.some(({ current }) => current.length === 1));
                    assert.ok(walk.some(({ current }) => current.length > 1));
                },
            );

            it(
                `the code marks each step's whole statement, its line among them, ${test.name}`,
                slow,
                async () => {
                    const { walk } = await walked();
                    for (const view of walk.filter((shown) => sourceOf(shown))) {
                        const line = Number(sourceOf(view).split(":")[1]);
                        const { step, marked } = view;
                        assert.ok(
                            marked.includes(line) &&
                                marked.every(
                                    (number, k) => k === 0 || number === marked[k - 1] + 1,
                                ),
                            `step ${step} is at line ${line}, the code marks ${marked}`,
                        );
                    }
                },
            );

            it(`the drawing shows each node as the table does, ${test.name}`, slow, async () => {
                const { walk } = await walked();
                for (const view of walk) {
                    const nodes = view.nodes
                        .map(({ address, value, next, changed, apart, names }) => ({
                            address,
                            value,
                            next,
                            apart,
                            head: names.includes(headName),
                            changed,
                        }))
                        .sort(byAddress);
                    assert.deepStrictEqual(
                        { step: view.step, nodes },
                        { step: view.step, nodes: tableNodes(view).sort(byAddress) },
                    );
                }
            });

            // Each name drawn over a node is a link of the frames panel at that node; a name drawn
            // with its scope ("head (static)", "print_list's head") is that scope's link there.
            it(
                `the drawing names the links the frames panel holds, ${test.name}`,
                slow,
                async () => {
                    const { walk } = await walked();
                    const scoped = (drawn) => {
                        const [, static_, fn, name] =
                            /^(?:(\S+) \(static\)|(\S+)'s (\S+))$/.exec(drawn) ?? [];
                        return static_
                            ? { scope: "static", name: static_ }
                            : fn
                              ? { scope: fn, name }
                              : { scope: null, name: drawn };
                    };
                    for (const view of walk.filter(({ frames }) => frames.length > 0)) {
                        const addresses = new Set(view.rows.map(({ cells }) => cells[0]));
                        const drawn = view.nodes.flatMap(({ address, names }) =>
                            names.map((name) => ({ ...scoped(name), address })),
                        );
                        const named = (pairs) =>
                            pairs.map(({ name, address }) => `${name} at ${address}`).sort();
                        const atNodes = view.frames
                            .filter(({ value }) => addresses.has(value))
                            .map(({ scope, name, value }) => ({ scope, name, address: value }));
                        assert.deepStrictEqual(
                            {
                                step: view.step,
                                named: named(drawn),
                                outOfScope: drawn
                                    .filter(
                                        (link) =>
                                            link.scope !== null &&
                                            !atNodes.some(
                                                (held) =>
                                                    held.scope === link.scope &&
                                                    held.name === link.name &&
                                                    held.address === link.address,
                                            ),
                                    )
                                    .map((link) => `${link.scope}'s ${link.name}`),
                                // A link apart from the nodes is drawn with a slash: empty.
                                apart: view.apart.map((name) => `${name} = empty`),
                            },
                            {
                                step: view.step,
                                named: named(atNodes),
                                outOfScope: [],
                                apart: view.frames
                                    .filter(
                                        ({ scope, value }) =>
                                            scope === "static" && !addresses.has(value),
                                    )
                                    .map(({ name, value }) => `${name} (static) = ${value}`),
                            },
                        );
                    }
                },
            );

            if (test.order === "program") {
                // Unit layer: the insertion's sentences, and where they say it is.
                it(
                    "each insertion is node.next = at.next, then at.next = &node, in a row",
                    slow,
                    async () => {
                        const { walk } = await walked();
                        const insertions = walk.flatMap((view, n) =>
                            sourceOf(view) === stores.next ? [[view, walk[n + 1]]] : [],
                        );
                        assert.equal(insertions.length, 2);
                        const where = "in insert_after, node_list\\.cpp line \\d+: ";
                        for (const [k, [value, next, at]] of [
                            ["15", "20", "10"],
                            ["25", "30", "20"],
                        ].entries()) {
                            const [first, second] = insertions[k];
                            assert.equal(second.step - first.step, 1);
                            assert.equal(sourceOf(second), stores.at);
                            assert.match(
                                first.text,
                                said(
                                    `^Step \\d+ of \\d+: ${where}${value}\\.next, at 0x[0-9a-f]+: `,
                                    `empty → 0x[0-9a-f]+ \\(node ${next}\\)\\.$`,
                                ),
                            );
                            assert.match(
                                second.text,
                                said(
                                    `^Step \\d+ of \\d+: ${where}${at}\\.next, at 0x[0-9a-f]+: `,
                                    `0x[0-9a-f]+ \\(node ${next}\\) → `,
                                    `0x[0-9a-f]+ \\(node ${value}\\)\\.$`,
                                ),
                            );
                        }
                    },
                );

                it(
                    "the code lists insert_after whole, to its closing brace, as it stores",
                    slow,
                    async () => {
                        const { walk } = await walked();
                        const lines = insertion.split("\n");
                        const start = lines.findIndex((line) =>
                            line.startsWith("void insert_after("),
                        );
                        const end = lines.indexOf("}", start);
                        // Lines that are only a note for the build's tools may be folded into one,
                        // its numbers kept; every other line is listed as the file has it.
                        const note = /^lines (\d+)–(\d+): a note for the build's tools/;
                        const storing = walk.filter((view) => sourceOf(view) === stores.next);
                        assert.ok(storing.length > 0);
                        for (const { step, listing } of storing) {
                            const unfolded = listing.flatMap(([number, text]) => {
                                const folded = note.exec(text);
                                if (!folded) return [[number, text]];
                                const [first, last] = folded.slice(1).map(Number);
                                assert.equal(first, number);
                                const hidden = lines.slice(first - 1, last);
                                assert.ok(
                                    hidden.every((line) => line.trim().startsWith("//")),
                                    `step ${step} folds code: ${hidden.join(" / ")}`,
                                );
                                return hidden.map((line, k) => [first + k, line]);
                            });
                            assert.deepStrictEqual(
                                { step, listing: unfolded },
                                {
                                    step,
                                    listing: lines
                                        .slice(start, end + 1)
                                        .map((line, k) => [start + 1 + k, line]),
                                },
                            );
                        }
                    },
                );

                // Unit layer: the replay against the recorded build's memory.
                it(
                    "the last step's nodes and links are the recorded build's memory",
                    slow,
                    async () => {
                        const { walk } = await walked();
                        const last = walk.at(-1);
                        const memory = await memoryAtEnd(last.rows.map(({ cells }) => cells[0]));
                        assert.equal(memory.status, 0);
                        assert.deepStrictEqual(
                            last.rows.map(({ cells: [address, value, next] }) => [
                                address,
                                value,
                                next.split(" ")[0],
                            ]),
                            memory.nodes,
                        );
                        assert.deepStrictEqual(
                            last.links.slice(0, memory.links.length),
                            memory.links,
                        );
                    },
                );

                it(
                    "at the end every node is reachable and the run ends with status 0",
                    slow,
                    async () => {
                        const { walk } = await walked();
                        const last = walk.at(-1);
                        assert.deepStrictEqual(
                            last.rows.map(({ cells }) => cells[3]),
                            Array(6).fill("yes"),
                        );
                        assert.equal(last.ending, "This run ends with exit status 0.");
                    },
                );
            } else {
                it(
                    `a step shows 15 pointing at itself, 20 and 30 lost, 40 cut off, ${test.name}`,
                    slow,
                    async () => {
                        const { walk } = await walked();
                        const cycle = walk.find(({ rows }) => {
                            const nodes = new Map(
                                rows.map(({ cells: [address, value, next, reachable] }) => [
                                    value,
                                    { address, next, reachable },
                                ]),
                            );
                            return (
                                nodes.get("15")?.next === `${nodes.get("15")?.address} (node 15)` &&
                                ["20", "30"].every(
                                    (value) => nodes.get(value)?.reachable === "no",
                                ) &&
                                nodes.get("40")?.reachable === "yes"
                            );
                        });
                        // 40 is reached by tail alone: cut off from the list, but not lost.
                        assert.ok(cycle, "no step shows 15.next at 15, 20 and 30 unreachable");
                        // Unit layer: the words of the two stores, and the caption's.
                        assert.match(
                            walk[cycle.step - 1].text,
                            said(
                                ": 10\\.next, at 0x[0-9a-f]+: .* ",
                                "Lost, as no variable reaches them now: 20, 30\\.$",
                            ),
                        );
                        assert.match(
                            cycle.text,
                            said(
                                ": 15\\.next, at 0x[0-9a-f]+: empty → ",
                                "0x[0-9a-f]+ \\(node 15\\)\\. ",
                                "15\\.next points at 15 itself\\.$",
                            ),
                        );
                        assert.match(
                            cycle.caption,
                            said(
                                "From it: 10, 15, then back to 15, a cycle\\. ",
                                "Cut off from the list: 40\\. ",
                                "Lost: 20, 30\\. ",
                                "tail points at 40\\. insert_after's at refers to 10\\. ",
                                "insert_after's node refers to 15\\.",
                            ),
                        );
                    },
                );

                // Unit layer: where the sentences say the stores are, and how the run ends.
                it(
                    `insert_after stores at.next first, then node.next, ${test.name}`,
                    slow,
                    async () => {
                        const { walk } = await walked();
                        assert.deepStrictEqual(
                            walk
                                .filter(
                                    (view) =>
                                        sourceOf(view).startsWith(variant) &&
                                        /\.next, at 0x/.test(view.text),
                                )
                                .map(sourceOf),
                            [...wrongStores, ...wrongStores],
                        );
                    },
                );

                it(
                    `the last step says the recording stopped the print, ${test.name}`,
                    slow,
                    async () => {
                        const { walk } = await walked();
                        const last = walk.at(-1);
                        assert.match(
                            last.text,
                            said(
                                ": the print goes round the cycle: it wrote 10, 15, 25, 25, ",
                                ".*recording stops it",
                            ),
                        );
                        assert.match(
                            last.ending,
                            /^This run never ends: .*the recording stopped it after \d+ fields/,
                        );
                        assert.match(
                            last.caption,
                            said(
                                "first and print_list's head point at 10\\. ",
                                "print_list's node points at 25\\.$",
                            ),
                        );
                    },
                );
            }

            it(
                `makes no request, no console error and no axe-core violation, ${test.name}`,
                slow,
                async () => assertClean((await walked()).visit),
            );
        });
    }

    describe("the keyboard", () => {
        const keyed = shared("", (tab) => stepsReady(tab));
        for (const row of keys) {
            it(`${row.name} shows step ${row.to}`, slow, async () => {
                const { tab } = (await keyed()).visit;
                const { last } = await sliderAt(tab);
                const step = (n) => (n === "last" ? last : n);
                await slideTo(tab, step(row.from));
                await tab.focus(row.focus);
                await tab.keyboard.press(row.key);
                assert.equal((await sliderAt(tab)).step, step(row.to));
            });
        }
        it("makes no request, no console error and no axe-core violation, keyed", slow, async () =>
            assertClean((await keyed()).visit),
        );
    });

    describe("the endings the address asks for", () => {
        for (const test of endings) {
            it(test.name, { timeout: 90000 }, () =>
                inPage(test.address, {}, async (tab) => {
                    const run = await tab.evaluate(runShown);
                    assert.deepStrictEqual(
                        { stdout: run.stdout, stderr: run.stderr, status: run.status },
                        { stdout: test.stdout, stderr: test.stderr, status: test.status },
                    );
                    await stepsReady(tab);
                    await tab.click("#step-last");
                    const views = [await tab.evaluate(stepShown)];
                    while (views.length < test.last.length) {
                        await tab.click("#step-back");
                        views.unshift(await tab.evaluate(stepShown));
                    }
                    // Unit layer: the last steps' words.
                    test.last.forEach((pattern, k) =>
                        assert.match(views[k].text.replace(/\.$/, ""), pattern),
                    );
                    const last = views.at(-1);
                    assert.equal(last.rows.length, test.nodes);
                    assert.match(last.ending, test.ending);
                    // The run section says of the run what the step-through does.
                    if (test.address !== "?stdout=full") {
                        assert.equal(run.message.slice(0, last.ending.length), last.ending);
                    }
                }),
            );
        }
    });

    describe("the addresses of steps", () => {
        for (const test of addressCases) {
            it(`the address ${test.address}`, { timeout: 90000 }, () =>
                inPage(test.address, {}, async (tab) => {
                    if (test.address.includes("#step=")) await assertInView(tab, "opened");
                    const first = await tab.evaluate(addressShown);
                    const step = test.step === "last" ? first.last : test.step;
                    const last = (address) => address.replace("last", String(first.last));
                    assert.deepStrictEqual(
                        { step: first.step, order: first.order },
                        { step, order: test.order },
                    );
                    assert.match(first.text, new RegExp(`^Step ${step} of ${first.last}: `));
                    await tab.click("#step-next");
                    const next = await tab.evaluate(addressShown);
                    assert.deepStrictEqual(
                        { address: next.address, history: next.history },
                        { address: last(test.next), history: first.history },
                    );
                    if (test.other) {
                        await tab.click(test.order === "program" ? "#order-wrong" : "#order-in");
                        const other = await tab.evaluate(addressShown);
                        assert.deepStrictEqual(
                            { address: other.address, history: other.history },
                            { address: test.other, history: first.history },
                        );
                    }
                    // The address the page wrote, opened anew, shows what the page shows now.
                    const now = await tab.evaluate(addressShown);
                    const again = await open(now.address);
                    try {
                        const shown = await again.tab.evaluate(addressShown);
                        assert.deepStrictEqual(
                            [shown.address, shown.step, shown.order, shown.text],
                            [now.address, now.step, now.order, now.text],
                        );
                    } finally {
                        await again.tab.close();
                    }
                }),
            );
        }

        it("a step typed into the address of the open page is the step shown", () =>
            inPage("#step=20", {}, async (tab) => {
                await tab.evaluate(
                    () =>
                        new Promise((done) => {
                            addEventListener("hashchange", done, { once: true });
                            scrollTo(0, 0);
                            location.hash = "#step=7";
                        }),
                );
                await assertInView(tab, "#step=7 typed");
                assert.equal((await sliderAt(tab)).step, 7);
            }));
    });

    describe("step 20 saved as SVG", () => {
        // Saved once, then opened alone in a tab of its own, by the first of its cases that runs.
        const saving = shared("#step=20", async (tab) => {
            await tab.setViewport({ width: 1100, height: 800 });
            await tab.evaluate(keepTaken);
            await tab.click("#step-save");
            const saved = await tab.evaluate(async () => ({
                files: globalThis.taken.files,
                text: (await globalThis.taken.blobs[0]?.text()) ?? "",
                words: document.getElementById("step-text").textContent,
                caption: document.getElementById("step-caption").textContent,
                values: [...document.querySelectorAll("#step-figure svg text.value")].map(
                    (value) => value.textContent,
                ),
            }));
            const file = join(folder, "step.svg");
            await writeFile(file, saved.text);
            const picture = await tab.$("#step-figure svg");
            // As the page draws it, but at the screen's top left corner, on the page's paper:
            // clear of the controls that stay at the top, and on whole pixels, as the file alone
            // stands (a drawing half a pixel off is drawn blurred).
            await picture.evaluate((svg) => {
                scrollTo(0, 0);
                Object.assign(svg.style, { position: "fixed", left: 0, top: 0, zIndex: 2 });
                svg.style.background = "var(--paper)";
            });
            // A drawing wider than the screen is taken whole on a screen wider than it, room left
            // for a scroll bar, as Firefox takes no picture beyond what it shows.
            const wide = Math.ceil((await picture.boundingBox()).width) + 32;
            if (wide > 1100) await tab.setViewport({ width: wide, height: 800 });
            const box = await picture.boundingBox();
            const onPage = await tab.screenshot({ encoding: "base64", clip: box });
            const { width, height } = box;
            const other = await (await browserFor()).newPage();
            try {
                // Wide enough for the drawing: a file alone in a narrower window is shrunk to fit.
                await other.setViewport({ width: Math.max(1100, Math.ceil(width)), height: 800 });
                await other.goto(pathToFileURL(file).href, { waitUntil: "load" });
                const shot = await other.screenshot({
                    encoding: "base64",
                    clip: { x: 0, y: 0, width, height },
                });
                // The file as the browser reads it alone: its title, description, style and values.
                const alone = await other.evaluate(() => {
                    const of = (selector) => document.querySelector(selector)?.textContent;
                    return {
                        title: of("svg > title"),
                        description: of("svg > desc"),
                        style: of("svg > style"),
                        values: [...document.querySelectorAll("text.value")].map(
                            (value) => value.textContent,
                        ),
                    };
                });
                await other.goto("about:blank");
                return { saved, alone, different: await differing(other, onPage, shot) };
            } finally {
                await other.close();
            }
        });

        it("is named after its variant and its step", slow, async () => {
            const { saved } = await saving();
            assert.deepStrictEqual(saved.files, ["linkwalk-normal-step-20.svg"]);
        });
        it(
            "carries its title, its description, its own style and the values as text",
            slow,
            async () => {
                const { saved, alone } = await saving();
                assert.match(alone.title, /^linkwalk \(the program's order\): step 20 of \d+$/);
                assert.equal(alone.description, `${saved.words} ${saved.caption}`);
                assert.match(alone.style, /^svg\.list\{--ink:#[0-9a-f]+;[^]*svg\.list rect/);
                assert.ok(saved.values.length > 0);
                assert.deepStrictEqual(alone.values, saved.values);
            },
        );
        it("looks alone as the page's drawing does", slow, async () => {
            const { different } = await saving();
            assert.equal(different, 0, "pixels that differ, or -1 where the sizes do");
        });
        it("makes no request, no console error and no axe-core violation, saved", slow, async () =>
            assertClean((await saving()).visit),
        );
    });

    describe("every step printed", () => {
        // Printed once, to PDF, and read with pdftotext, by the first of its cases that runs.
        const printing = shared("#step=20", async (tab) => {
            await tab.evaluate(keepTaken);
            await tab.click("#step-print");
            const pdf = join(folder, "handout.pdf");
            await writeFile(
                pdf,
                await tab.pdf({
                    format: "A4",
                    margin: { top: "1cm", bottom: "1cm", left: "1cm", right: "1cm" },
                }),
            );
            return {
                last: (await sliderAt(tab)).last,
                asked: await tab.evaluate(() => globalThis.taken.printed),
                text: await tool("pdftotext", "poppler-utils", ["-layout", pdf, "-"]),
            };
        });

        it("is asked for once by Print every step", slow, async () => {
            assert.equal((await printing()).asked, 1);
        });
        it("has every step in order", slow, async () => {
            const { text, last } = await printing();
            assert.deepStrictEqual(
                [...text.matchAll(/Step (\d+) of (\d+):/g)].map((m) => `${m[1]}/${m[2]}`),
                Array.from({ length: last + 1 }, (_, k) => `${k}/${last}`),
            );
        });
        it("has at least three steps to a page", slow, async () => {
            const { text, last } = await printing();
            const pages = text.split("\f").filter((sheet) => sheet.trim() !== "");
            assert.ok(pages.length * 3 <= last + 1, `${pages.length} pages for ${last + 1} steps`);
        });
        it("shows none of the controls", slow, async () => {
            const { text } = await printing();
            assert.deepStrictEqual(
                ["Save this step", "Standard output", "Run", "Next"].filter((control) =>
                    text.includes(control),
                ),
                [],
            );
        });
        it(
            "makes no request, no console error and no axe-core violation, printed",
            slow,
            async () => assertClean((await printing()).visit),
        );
    });

    describe("every screen", () => {
        for (const test of screens) {
            it(test.name, { timeout: 90000 }, () =>
                inPage("?order=wrong#step=20", { scheme: test.scheme }, async (tab) => {
                    await tab.setViewport({ width: test.width, height: 800 });
                    const shown = await tab.evaluate(() => ({
                        dark: matchMedia("(prefers-color-scheme: dark)").matches,
                        forced: matchMedia("(forced-colors: active)").matches,
                        width: document.documentElement.scrollWidth,
                    }));
                    assert.deepStrictEqual(shown, {
                        dark: test.scheme === "dark",
                        forced: test.scheme === "forced",
                        width: Math.min(shown.width, test.width),
                    });
                }),
            );
        }
    });

    describe("the drawing at every step", () => {
        for (const test of steadyCases) {
            it(`stays put at 1100 x 900, ${test.name}`, { timeout: 90000 }, () =>
                inPage(test.address, {}, async (tab) => {
                    await stepsReady(tab);
                    await tab.setViewport({ width: 1100, height: 900 });
                    const steps = await tab.evaluate(eachStep(steadily));
                    const where = (found) => steps.flatMap((step, n) => (found(step) ? [n] : []));
                    assert.deepStrictEqual(
                        {
                            moved: where(({ top }) => top !== steps[0].top),
                            clipped: where(({ clipped }) => clipped),
                            scrolls: where(({ scrolls }) => scrolls),
                            crossed: steps.flatMap(({ crossings }, n) =>
                                crossings.map((text) => `step ${n}: ${text}`),
                            ),
                        },
                        { moved: [], clipped: [], scrolls: [], crossed: [] },
                    );
                }),
            );
        }

        // At 375 px, over every step: every text of the drawing at 12 CSS px or more, and Next on
        // the screen just above the drawing, and still on it as the reader scrolls down to the
        // table; the run's own drawings as readable.
        it("is readable at 375 px, Next in reach", { timeout: 90000 }, () =>
            inPage("", {}, async (tab) => {
                await stepsReady(tab);
                await tab.setViewport({ width: 375, height: 700 });
                const steps = await tab.evaluate(eachStep(reachably));
                assert.deepStrictEqual(
                    {
                        small: steps.flatMap(({ smallest }, n) =>
                            smallest < 12 ? [`${n}: ${smallest}`] : [],
                        ),
                        far: steps.flatMap(({ above }, n) =>
                            above < 0 || above > 80 ? [`${n}: ${above}`] : [],
                        ),
                    },
                    { small: [], far: [] },
                );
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
                assert.deepStrictEqual(kept, [true, true, true], "Next leaves the screen");
            }),
        );

        // A step saved while the page is shown dark: in the light scheme unless the reader ticks
        // the dark file, then in the dark one, its name saying so; either way, what the file shows
        // alone. The handout printed from the dark page is light too: white paper, dark ink.
        it("saved from the dark page, light and dark, and printed light", { timeout: 90000 }, () =>
            inPage("?fail=4#step=17", { scheme: "dark" }, async (tab) => {
                await tab.evaluate(keepTaken);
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
                    try {
                        await alone.goto(pathToFileURL(path).href, { waitUntil: "load" });
                        const paper = await alone.evaluate(
                            () => getComputedStyle(document.querySelector("rect.paper")).fill,
                        );
                        return { file, paper };
                    } finally {
                        await alone.close();
                    }
                };
                assert.equal(
                    await tab.evaluate(() => matchMedia("(prefers-color-scheme: dark)").matches),
                    true,
                );
                assert.deepStrictEqual(await save(false), {
                    file: "linkwalk-fail-4-step-17.svg",
                    paper: "rgb(255, 255, 255)",
                });
                assert.deepStrictEqual(await save(true), {
                    file: "linkwalk-fail-4-step-17-dark.svg",
                    paper: "rgb(22, 22, 22)",
                });
                const pdf = join(folder, "dark-handout.pdf");
                await writeFile(pdf, await tab.pdf({ format: "A4" }));
                const sheet = join(folder, "sheet");
                await tool("pdftoppm", "poppler-utils", [
                    ...["-r", "30", "-f", "1", "-l", "1", "-singlefile"],
                    pdf,
                    sheet,
                ]);
                const bytes = await readFile(`${sheet}.ppm`);
                const [, width, height] = /^P6\s+(\d+)\s+(\d+)\s+255\s/.exec(
                    bytes.toString("latin1", 0, 20),
                );
                const pixels = bytes.subarray(bytes.length - width * height * 3);
                let [white, ink] = [0, 0];
                for (let i = 0; i < pixels.length; i += 3) {
                    const channels = [pixels[i], pixels[i + 1], pixels[i + 2]];
                    white += Math.min(...channels) >= 250 ? 1 : 0;
                    ink += Math.max(...channels) < 80 ? 1 : 0;
                }
                assert.ok(
                    white >= (pixels.length / 3) * 0.8 && ink > 0,
                    `the handout printed from the dark page is not light: ${white} white, ` +
                        `${ink} ink`,
                );
            }),
        );
    });

    describe("what moves", () => {
        for (const test of motions) {
            it(`Next as 15 is linked in, ${test.name}`, { timeout: 90000 }, () =>
                inPage("", { scheme: test.scheme }, async (tab) => {
                    await stepsReady(tab);
                    // The step after which the table first has 15 in the head's row: with no
                    // note that sets it apart (a variable reaches it from the moment it is made).
                    const linking = await tab.evaluate((apart) => {
                        const slider = document.getElementById("step-slider");
                        for (let n = 1; n <= Number(slider.max); n += 1) {
                            slider.value = String(n);
                            slider.dispatchEvent(new Event("input", { bubbles: true }));
                            const reached = [...document.querySelectorAll("#node-table tbody tr")]
                                .map((row) => [...row.cells].map((cell) => cell.textContent))
                                .some(
                                    ([, value, , , notes]) =>
                                        value === "15" &&
                                        !notes.split("; ").some((note) => apart.includes(note)),
                                );
                            if (reached) return n;
                        }
                        return 0;
                    }, apartNotes);
                    assert.ok(linking > 0, "no step links 15 into the head's row");
                    await slideTo(tab, linking - 1);
                    await tab.evaluate(settled);
                    await tab.click("#step-next");
                    assert.deepStrictEqual(await tab.evaluate(moving), test.moved);
                }),
            );
        }

        it("under reduced motion, no step animates anything", { timeout: 90000 }, () =>
            inPage("", { scheme: "reduced" }, async (tab) => {
                await stepsReady(tab);
                const animated = await tab.evaluate(() => {
                    const slider = document.getElementById("step-slider");
                    const found = [];
                    for (let n = 0; n <= Number(slider.max); n += 1) {
                        slider.value = String(n);
                        slider.dispatchEvent(new Event("input", { bubbles: true }));
                        const count = document.getAnimations().length;
                        if (count > 0) found.push(`step ${n}: ${count}`);
                    }
                    return found;
                });
                assert.deepStrictEqual(animated, []);
            }),
        );
    });
});
