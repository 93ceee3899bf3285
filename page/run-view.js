// SPDX-FileCopyrightText: 2026 The linkwalk developers
// SPDX-License-Identifier: MIT
// The run section: runs linkwalk.wasm in the page through the WASI layer, shows its standard
// output, standard error and exit status as written, and draws the list after each line that
// prints one. A run the module cannot make (the other order, a failing allocation) is the
// recorded build's, as the step-through shows it, and the section says so.
//
// Standard output is a terminal (a character device), so linkwalk writes each line as soon as it
// is complete; or, when the state asks for a full device, every write to it fails with WASI's
// ENOSPC.
import { $, draw } from "./draw.js";
import { devicesOf, fromBase64, lineWriter } from "./devices.js";
import { FIELD_WIDTH } from "./recorder.js";
import { endingOf } from "./words.js";

// The values of a line that prints the list: one or more number fields, each a number
// right-aligned; or null for any other line.
export function listValues(line) {
    if (line.length === 0 || line.length % FIELD_WIDTH !== 0) return null;
    const values = [];
    for (let at = 0; at < line.length; at += FIELD_WIDTH) {
        const field = line.slice(at, at + FIELD_WIDTH);
        if (!/^ *-?[0-9]+$/.test(field)) return null;
        values.push(field.trim());
    }
    return values;
}

// The list, drawn, and its caption, which says the same in words and names the figure.
function drawList(values, lineNumber) {
    const figure = document.createElement("figure");
    // At its own size, it may scroll sideways on a narrow screen: the keyboard can reach it.
    figure.tabIndex = 0;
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
                if (values) this.drawings.append(drawList(values, this.lines));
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

// The module itself, run with standard output full or not.
async function runModule(layer, full) {
    const screen = new Screen();
    if (typeof WebAssembly !== "object") {
        screen.failed("this browser has no WebAssembly, which linkwalk needs: it cannot run here.");
        return;
    }
    const { WASI } = layer;
    const { ConsoleStdout, EmptyInput, FullDevice } = devicesOf(layer);
    let instance;
    const onOutput = (bytes) => screen.output(bytes);
    const stdout = full ? new FullDevice(onOutput) : new ConsoleStdout(onOutput);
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

// The recorded build's run, as the step-through shows it.
function showRecorded(run, chosen) {
    const screen = new Screen();
    const encoder = new TextEncoder();
    screen.output(encoder.encode(run.stdout));
    screen.error(encoder.encode(run.stderr));
    screen.status.textContent = String(run.ended.status ?? "none");
    const build =
        chosen.order === "wrong"
            ? "with insert_after's stores the other way round"
            : `its allocation number ${chosen.fail} fails`;
    screen.message.textContent =
        `${endingOf(run)} This is the run of the build the step-through records ` +
        `(${build}), not of the module.`;
}

// Runs the run the state names: the module where it can make it, else the recorded build's.
export function runChosen({ layer, chosen, runOf }) {
    if (chosen.order === "wrong" || chosen.fail > 0) showRecorded(runOf(chosen), chosen);
    else return runModule(layer, chosen.full);
}
