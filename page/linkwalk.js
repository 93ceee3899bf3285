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
import { $, draw, fromBase64, lineWriter } from "./draw.js";
import { EmptyInput, FullDevice, endingOf, recorded, startSteps } from "./steps.js";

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

// The list, drawn, and its caption, which says the same in words and names the figure.
function drawList(values, lineNumber) {
    const figure = document.createElement("figure");
    const caption = document.createElement("figcaption");
    caption.textContent =
        `The list printed by line ${lineNumber}, ${values.length} nodes: ` +
        `head, then ${values.join(", then ")}, then the end of the list.`;
    const nodes = values.map((value, id) => ({
        id,
        value,
        next: id + 1 < values.length ? id + 1 : null,
    }));
    figure.append(
        draw({ nodes, row: nodes.map(({ id }) => id), pointers: [{ name: "head", to: 0 }] }),
        caption,
    );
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
        this.lines = 0;
        this.output = lineWriter(
            (line) => {
                this.lines += 1;
                const values = listValues(line);
                if (values) {
                    this.drawings.append(drawList(values, this.lines));
                }
            },
            (text) => {
                this.stdout.textContent += text;
            },
        );
        this.stdout.textContent = "";
        this.stderr.textContent = "";
        this.status.textContent = "";
        this.message.textContent = "";
        this.drawings.replaceChildren();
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
        const module = await WebAssembly.compile(fromBase64($("module").textContent));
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
