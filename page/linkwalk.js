// SPDX-FileCopyrightText: 2026 The linkwalk developers
// SPDX-License-Identifier: MIT
// Runs linkwalk.wasm in the page through browser_wasi_shim, shows its standard output, standard
// error and exit status as written, and draws the list after each line that prints one.
//
// The module is in the page itself, base64 in the data block #module, so the page fetches
// nothing. Standard output is a terminal (a character device), so linkwalk writes each line as
// soon as it is complete; or, when the page is asked for a full device, every write to it fails
// with WASI's ENOSPC, as a write to /dev/full fails on Linux.
import { ConsoleStdout, WASI } from "@bjorn3/browser_wasi_shim";
import { EmptyInput, FullDevice, decode, endingOf, recorded, startSteps } from "./steps.js";

const $ = (id) => document.getElementById(id);

// The values of a line that prints the list: one or more fields of 11 columns, each a number
// right-aligned; or null for any other line.
function listValues(line) {
    if (line.length === 0 || line.length % 11 !== 0) {
        return null;
    }
    const values = [];
    for (let at = 0; at < line.length; at += 11) {
        const field = line.slice(at, at + 11);
        if (!/^ *-?[0-9]+$/.test(field)) {
            return null;
        }
        values.push(field.trim());
    }
    return values;
}

const SVG = "http://www.w3.org/2000/svg";
function svg(name, attributes, text) {
    const element = document.createElementNS(SVG, name);
    for (const [key, value] of Object.entries(attributes)) {
        element.setAttribute(key, String(value));
    }
    if (text !== undefined) {
        element.textContent = text;
    }
    return element;
}

// An arrow from (x1, y1) to (x2, y2), its head at the end: a line and a triangle.
function arrow(x1, y1, x2, y2) {
    const group = svg("g", { class: "arrow" });
    const length = Math.hypot(x2 - x1, y2 - y1);
    const [dx, dy] = [(x2 - x1) / length, (y2 - y1) / length];
    const [bx, by] = [x2 - 8 * dx, y2 - 8 * dy];
    group.append(svg("line", { x1, y1, x2: bx, y2: by }));
    const points = `${x2},${y2} ${bx - 4 * dy},${by + 4 * dx} ${bx + 4 * dy},${by - 4 * dx}`;
    group.append(svg("polygon", { points }));
    return group;
}

// The list as nodes and arrows: each node a box of its value and its link, the link an arrow to
// the next node, the last link empty (a slash), and the head's arrow into the first. The caption
// says the same in words, and names the drawing for a screen reader.
function drawList(values, lineNumber) {
    const box = { value: 56, link: 20, height: 36, gap: 34 };
    const step = box.value + box.link + box.gap;
    const top = 34;
    const width = values.length * step - box.gap + 20;
    const height = top + box.height + 10;

    const figure = document.createElement("figure");
    const caption = document.createElement("figcaption");
    caption.id = `drawing-${lineNumber}`;
    caption.textContent =
        `The list printed by line ${lineNumber}, ${values.length} nodes: ` +
        `head, then ${values.join(", then ")}, then the end of the list.`;
    const picture = svg("svg", {
        viewBox: `0 0 ${width} ${height}`,
        width,
        height,
        role: "img",
        "aria-labelledby": caption.id,
        class: "list",
    });
    picture.append(svg("text", { x: 10, y: 12, class: "head" }, "head"));
    picture.append(arrow(24, 16, 24, top));
    values.forEach((value, index) => {
        const x = 10 + index * step;
        const y = top + box.height / 2;
        const node = svg("g", { class: "node" });
        node.append(svg("rect", { x, y: top, width: box.value, height: box.height }));
        node.append(svg("rect", { x: x + box.value, y: top, width: box.link, height: box.height }));
        node.append(svg("text", { x: x + box.value / 2, y: y + 5, class: "value" }, value));
        const middle = x + box.value + box.link / 2;
        if (index + 1 < values.length) {
            node.append(svg("circle", { cx: middle, cy: y, r: 3 }));
            node.append(arrow(middle, y, x + step, y));
        } else {
            node.append(
                svg("line", {
                    x1: x + box.value + 3,
                    y1: top + box.height - 3,
                    x2: x + box.value + box.link - 3,
                    y2: top + 3,
                    class: "end",
                }),
            );
        }
        picture.append(node);
    });
    figure.append(picture, caption);
    return figure;
}

// What is shown of one run: the output as it comes, a drawing after each line of the list.
class Screen {
    constructor() {
        this.stdout = $("stdout");
        this.stderr = $("stderr");
        this.status = $("status");
        this.message = $("message");
        this.drawings = $("drawings");
        this.decoder = new TextDecoder();
        this.pending = "";
        this.lines = 0;
        this.stdout.textContent = "";
        this.stderr.textContent = "";
        this.status.textContent = "";
        this.message.textContent = "";
        this.drawings.replaceChildren();
    }

    output(bytes) {
        const text = this.decoder.decode(bytes, { stream: true });
        this.stdout.textContent += text;
        this.pending += text;
        let end;
        while ((end = this.pending.indexOf("\n")) >= 0) {
            const line = this.pending.slice(0, end);
            this.pending = this.pending.slice(end + 1);
            this.lines += 1;
            const values = listValues(line);
            if (values) {
                this.drawings.append(drawList(values, this.lines));
            }
        }
    }

    error(bytes) {
        this.stderr.textContent += new TextDecoder().decode(bytes);
    }

    // The run's end: its exit status, or none and why.
    exited(code) {
        this.status.textContent = String(code);
        this.message.textContent =
            code === 0
                ? "The run completed."
                : "The run stopped on a failure, reported on standard error.";
    }

    failed(reason) {
        this.status.textContent = "none";
        this.message.textContent = `The run failed: ${reason}`;
    }
}

async function run(stdoutFull) {
    const screen = new Screen();
    if (typeof WebAssembly !== "object") {
        screen.failed("this browser has no WebAssembly, which linkwalk needs: it cannot run here.");
        return;
    }
    let instance;
    const onOutput = (bytes) => screen.output(bytes);
    const stdout = stdoutFull ? new FullDevice(onOutput) : new ConsoleStdout(onOutput);
    const stderr = new ConsoleStdout((bytes) => screen.error(bytes));
    const shim = new WASI(["linkwalk"], [], [new EmptyInput(), stdout, stderr], { debug: false });
    try {
        const module = await WebAssembly.compile(decode($("module").textContent.trim()));
        const imports = { wasi_snapshot_preview1: shim.wasiImport };
        instance = await WebAssembly.instantiate(module, imports);
    } catch (error) {
        screen.failed(`the module could not be loaded (${error.name}: ${error.message}).`);
        return;
    }
    try {
        screen.exited(shim.start(instance));
    } catch (error) {
        // A trap, or a call the module made that the page cannot serve.
        const reason = error instanceof Error ? `${error.name}: ${error.message}` : String(error);
        screen.failed(`the module stopped without an exit status (${reason}).`);
    }
}

// What the address asks for: standard output full, the other order of insert_after's stores,
// or the N-th allocation failing.
const query = new URLSearchParams(location.search);
const fail = /^[1-6]$/.test(query.get("fail") ?? "") ? Number(query.get("fail")) : 0;
const options = { full: query.get("stdout") === "full", fail };
const wrong = query.get("order") === "wrong";
const recordings = Object.fromEntries(
    ["in-order", "wrong-order"].map((order) => [
        order,
        JSON.parse($(`recording-${order}`).textContent),
    ]),
);

// A run that the module cannot make (the other order, a failing allocation) is the recorded
// build's, as the step-through shows it, and the run section says so.
function runRecorded(stdoutFull) {
    const screen = new Screen();
    const run = recorded(recordings, wrong ? "wrong-order" : "in-order", {
        ...options,
        full: stdoutFull,
    });
    const encoder = new TextEncoder();
    screen.output(encoder.encode(run.stdout));
    screen.error(encoder.encode(run.stderr));
    screen.status.textContent = String(run.ended.status ?? "none");
    screen.message.textContent =
        `${endingOf(run)} This is the run of the build the ` +
        `step-through records (${
            wrong
                ? "with insert_after's stores the other way round"
                : `its allocation number ${fail} fails`
        }), not of the module.`;
}

const full = $("full");
full.checked = options.full;
$("controls").addEventListener("submit", (event) => {
    event.preventDefault();
    (wrong || fail > 0 ? runRecorded : run)(full.checked);
});
if (typeof WebAssembly !== "object") {
    run(full.checked);
    $("step-text").textContent = "The step-through needs WebAssembly, which this browser lacks.";
} else {
    (wrong || fail > 0 ? runRecorded : run)(full.checked);
    startSteps(recordings, JSON.parse($("sources").textContent), { ...options, wrong });
}
