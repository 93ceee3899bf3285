// SPDX-FileCopyrightText: 2026 The linkwalk developers
// SPDX-License-Identifier: MIT
// The page's step-through: records a run of a recording copy of the module (page/record.mjs made
// it with binaryen's wasm-opt --instrument-memory, so that it calls the page before every load
// and store), keeps each store that touches a node and each line of output as a step, and shows
// any step, replayed from the first, as a drawing, a table and a sentence.
//
// Nodes are found as the program makes them: a store made by make_node (its source line says so)
// starts a node at the address it writes to. From then on every store into that node's 8 bytes
// (value at 0, next at 4, as node_list.hpp lays a Node out on wasm32) is a step, whatever code
// made it. main keeps the head in a local, out of memory: it is the first node made.
import { ConsoleStdout, WASI } from "@bjorn3/browser_wasi_shim";
import { $, draw, follow, fromBase64, lineWriter } from "./draw.js";
import { stepAddress, stepFromAddress, handout, saveDrawing } from "./share.js";
const FIELDS = { value: 0, next: 4 };
// A print reads each node's value once: one that has read this many in a line goes round a cycle.
const FIELD_LIMIT = 30;

const hex = (address) => `0x${address.toString(16)}`;

class Stopped extends Error {}

// Runs a recording copy and returns its steps and how it ended.
function record({ module, sites }, stdin) {
    const steps = [];
    const nodes = new Map();
    const pending = new Map();
    let memory;
    let lines = 0;
    let read = [];
    const bytes = () => new Uint8Array(memory.buffer);
    const word = (address) => new DataView(memory.buffer).getUint32(address, true);

    function stored(id, bits) {
        const { address, ptr, size } = pending.get(id);
        pending.delete(id);
        const site = sites[id];
        let made;
        if (site?.[2] === "make_node" && !nodes.has(ptr)) {
            made = { value: word(ptr) | 0, next: word(ptr + FIELDS.next) };
            nodes.set(ptr, { ...made });
        }
        for (const [base, node] of nodes) {
            for (const [field, offset] of Object.entries(FIELDS)) {
                const start = base + offset;
                if (start >= address + size || address >= start + 4) continue;
                // The field's four bytes once the store is made: the store's over memory's.
                let after = 0;
                for (let k = 3; k >= 0; k -= 1) {
                    const at = start + k;
                    const byte = at >= address && at < address + size
                        ? Number((bits >> BigInt(8 * (at - address))) & 0xffn) : bytes()[at];
                    after = after * 256 + byte;
                }
                after = field === "value" ? after | 0 : after;
                steps.push({ kind: "store", node: base, field, address: start,
                    before: node[field], after, site: site ? `${site[0]}:${site[1]}` : "",
                    made: made && { ...made } });
                made = undefined;
                node[field] = after;
            }
        }
    }
    const bitsOf = (type, value) => {
        const view = new DataView(new ArrayBuffer(8));
        view[`set${type}`](0, value, true);
        return view.getBigUint64(0, true);
    };
    const env = {
        store_ptr(id, size, offset, ptr) {
            pending.set(id, { address: (ptr + offset) >>> 0, ptr: ptr >>> 0, size });
            return ptr;
        },
        store_val_i32(id, value) {
            stored(id, BigInt.asUintN(32, BigInt(value)));
            return value;
        },
        store_val_i64(id, value) {
            stored(id, BigInt.asUintN(64, value));
            return value;
        },
        store_val_f32(id, value) {
            stored(id, bitsOf("Float32", value));
            return value;
        },
        store_val_f64(id, value) {
            stored(id, bitsOf("Float64", value));
            return value;
        },
        load_ptr(id, size, offset, ptr) {
            // A node's value read: the print takes one for each field it writes.
            const address = (ptr + offset) >>> 0;
            if (size === 4 && nodes.has(address)) {
                read.push(word(address) | 0);
                if (read.length >= FIELD_LIMIT) throw new Stopped();
            }
            return ptr;
        },
        load_val_i32: (id, value) => value,
        load_val_i64: (id, value) => value,
        load_val_f32: (id, value) => value,
        load_val_f64: (id, value) => value,
    };
    const stdout = new ConsoleStdout(lineWriter((text) => {
        lines += 1;
        steps.push({ kind: "line", number: lines, text });
        read = [];
    }));
    const shim = new WASI(["linkwalk"], [], [stdin, stdout, new ConsoleStdout(() => {})]);
    const instance = new WebAssembly.Instance(new WebAssembly.Module(fromBase64(module)),
        { wasi_snapshot_preview1: shim.wasiImport, env });
    memory = instance.exports.memory;
    let ended;
    try {
        ended = { status: shim.start(instance) };
    } catch (error) {
        if (!(error instanceof Stopped)) throw error;
        steps.push({ kind: "stopped", fields: read });
        ended = { stopped: read.length };
    }
    return { steps, ended };
}

// The list after the first n steps: each node's value and next, which nodes the head reaches,
// and which were reached once and are no more (lost).
function replay(steps, n) {
    const nodes = new Map();
    const everReached = new Set();
    let reached = new Set();
    let cycle = null;
    for (const step of steps.slice(0, n)) {
        if (step.kind !== "store") continue;
        if (step.made) nodes.set(step.node, { ...step.made, named: false });
        const node = nodes.get(step.node);
        node[step.field] = step.after;
        node.named ||= step.field === "value";
        ({ reached, cycle } = reach(nodes));
        reached.forEach((base) => everReached.add(base));
    }
    return { nodes, reached, everReached, cycle, head: nodes.keys().next().value };
}

// The nodes the head reaches in order, and the node a link goes back to, if one does.
function reach(nodes) {
    const reached = new Set();
    let at = nodes.keys().next().value;
    while (at !== undefined && nodes.has(at)) {
        if (reached.has(at)) return { reached, cycle: at };
        reached.add(at);
        at = nodes.get(at).next;
    }
    return { reached, cycle: null };
}

const nameOf = (state, base) => {
    const node = state.nodes.get(base);
    return node?.named ? String(node.value) : `the new node at ${hex(base)}`;
};
const linkText = (state, next) => (next === 0 ? "empty"
    : `${hex(next)}${!state.nodes.has(next) ? "" : state.nodes.get(next).named
        ? ` (node ${nameOf(state, next)})` : " (the new node)"}`);

// A step in words.
function describe(steps, n) {
    if (n === 0) return "before the run: no node is made yet";
    const step = steps[n - 1];
    if (step.kind === "line") return `standard output, line ${step.number}: “${step.text}”`;
    if (step.kind === "stopped") {
        return `the print goes round the cycle: it read ${step.fields.join(", ")}. The recording `
            + `stopped after ${step.fields.length} fields; the program would print forever`;
    }
    const before = replay(steps, n - 1);
    const after = replay(steps, n);
    const shown = (value) => (step.field === "next" ? linkText(after, value) : String(value));
    const owner = before.nodes.get(step.node)?.named ? `${nameOf(before, step.node)}.${step.field}`
        : `its ${step.field}`;
    let text = `${step.made ? `make_node makes a node at ${hex(step.node)}; `
        : owner.startsWith("its") ? `the new node at ${hex(step.node)}: ` : ""}`
        + `${owner}, at ${hex(step.address)}: `
        + `${step.field === "next" ? linkText(before, step.before) : step.before} → `
        + `${shown(step.after)}`;
    if (step.field === "next" && step.after === step.node) {
        text += `. ${nameOf(after, step.node)}.next points at ${nameOf(after, step.node)} itself`;
    }
    const lost = [...after.nodes.keys()].filter((base) =>
        before.reached.has(base) && !after.reached.has(base));
    if (lost.length > 0) {
        text += `. Lost, as nothing reaches them now: ${lost.map((base) =>
            nameOf(after, base)).join(", ")}`;
    }
    return text;
}

// The state as draw() takes it: the nodes the head reaches in a row, in order; the others apart,
// marked "not linked yet" or "lost"; the changed field marked "changed"; the head a variable.
function list(state, step) {
    const changed = step?.kind === "store" ? { id: step.node, field: step.field } : null;
    const nodes = [...state.nodes].map(([base, node]) => {
        const notes = changed?.id === base ? [`${changed.field} changed`] : [];
        if (!state.reached.has(base)) {
            notes.push(state.everReached.has(base) ? "lost" : "not linked yet");
        }
        return { id: base, value: node.value, next: node.next === 0 ? null : node.next,
            label: hex(base), notes };
    });
    return { nodes, row: [...state.reached], pointers: [{ name: "head", to: state.head ?? null }],
        changed };
}

// Everything the drawing shows, in words: the head, each row, the change.
function caption(state, step) {
    const names = (bases) => bases.map((base) => nameOf(state, base)).join(", ");
    const reached = [...state.reached];
    const apart = [...state.nodes.keys()].filter((base) => !state.reached.has(base));
    let text = state.head === undefined ? "No node is made yet."
        : `The head (main keeps it in a local, not in memory) is ${linkText(state, state.head)}. `
            + `From it: ${names(reached)}, then ${state.cycle !== null
                ? `back to ${nameOf(state, state.cycle)}, a cycle` : "the end of the list"}.`;
    const lost = apart.filter((base) => state.everReached.has(base));
    const unlinked = apart.filter((base) => !state.everReached.has(base));
    if (unlinked.length > 0) text += ` Not linked yet: ${names(unlinked)}.`;
    if (lost.length > 0) text += ` Lost: ${names(lost)}.`;
    if (step?.kind === "store") text += ` Changed at this step: ${nameOf(state, step.node)}.${
        step.field}.`;
    return text;
}

// The table: one row per node, the same as the drawing.
function table(state, step) {
    return [...state.nodes.entries()].map(([base, node]) => {
        const row = document.createElement("tr");
        const changed = step?.kind === "store" && step.node === base ? step.field : "";
        const notes = [];
        if (base === state.head) notes.push("the head");
        if (changed) notes.push(`${changed} changed at this step`);
        if (!state.reached.has(base)) {
            notes.push(state.everReached.has(base) ? "lost" : "not linked yet");
        }
        if (base === state.cycle) notes.push("a link goes back to it: a cycle");
        const cells = [hex(base), String(node.value), linkText(state, node.next),
            state.reached.has(base) ? "yes" : "no", notes.join("; ")];
        cells.forEach((text, index) => {
            const cell = document.createElement(index === 0 ? "th" : "td");
            if (index === 0) cell.scope = "row";
            cell.textContent = text;
            if ((index === 1 && changed === "value") || (index === 2 && changed === "next")) {
                cell.className = "changed";
            }
            row.append(cell);
        });
        return row;
    });
}

// The controls, the status, the drawing and the table, for the order chosen; the step and the
// order in the page's address; the step saved, and every step in the handout that is printed.
export function startSteps(recordings, stdin) {
    const slider = $("step-slider");
    const made = {};
    let steps = [];
    let ended = {};
    let order = "";
    let shown = 0;
    const words = (n) => `Step ${n} of ${steps.length}: ${describe(steps, n)}.`;
    function show(n) {
        shown = Math.max(0, Math.min(steps.length, n));
        const step = steps[shown - 1];
        const state = replay(steps, shown);
        slider.value = String(shown);
        slider.setAttribute("aria-valuetext", words(shown));
        $("step-text").textContent = words(shown);
        $("step-source").textContent = step?.site || "none";
        const figure = $("step-figure");
        const text = document.createElement("figcaption");
        text.id = "step-caption";
        text.textContent = caption(state, step);
        const before = figure.querySelector("svg");
        figure.replaceChildren(draw(list(state, step)), text);
        follow(before, figure.querySelector("svg"));
        $("node-table").tBodies[0].replaceChildren(...table(state, step));
        for (const [id, disabled] of [["step-first", shown === 0], ["step-back", shown === 0],
            ["step-next", shown === steps.length], ["step-last", shown === steps.length]]) {
            $(id).setAttribute("aria-disabled", String(disabled));
        }
        history.replaceState(history.state, "", stepAddress(order === "wrong-order", shown));
    }
    function choose(chosen, n) {
        order = chosen;
        try {
            made[order] ??= record(recordings[order], stdin());
        } catch (error) {
            // A trap, or a call the page cannot serve: nothing to step through.
            made[order] = { steps: [], ended: { failed: `${error.name}: ${error.message}` } };
        }
        ({ steps, ended } = made[order]);
        slider.max = String(steps.length);
        $("step-ending").textContent = ended.failed
            ? `This run could not be recorded (${ended.failed}).`
            : ended.stopped
                ? `This run never ends: the recording stopped after ${ended.stopped} fields of the `
                    + "print that goes round the cycle."
                : `This run ends with exit status ${ended.status}.`;
        handout($("handout"), order === "wrong-order", steps.length + 1, (k) => ({
            list: list(replay(steps, k), steps[k - 1]), words: words(k),
            source: steps[k - 1]?.site,
        }));
        show(n);
    }
    $("step-first").addEventListener("click", () => show(0));
    $("step-back").addEventListener("click", () => show(shown - 1));
    $("step-next").addEventListener("click", () => show(shown + 1));
    $("step-last").addEventListener("click", () => show(steps.length));
    slider.addEventListener("input", () => show(Number(slider.value)));
    $("step-save").addEventListener("click", () => saveDrawing($("step-figure")
        .querySelector("svg"), `linkwalk-${order}-step-${shown}.svg`,
    `linkwalk, ${order === "wrong-order" ? "the other order" : "the program's order"}: step ${
        shown} of ${steps.length}`, `${words(shown)} ${$("step-caption").textContent}`));
    $("step-print").addEventListener("click", () => print());
    addEventListener("hashchange", () => show(stepFromAddress() ?? shown));
    const wrong = $("order-wrong");
    wrong.checked = new URLSearchParams(location.search).get("order") === "wrong";
    $("order-in").checked = !wrong.checked;
    for (const radio of document.getElementsByName("order")) {
        radio.addEventListener("change", () => choose(radio.value, shown));
    }
    choose(wrong.checked ? "wrong-order" : "in-order", stepFromAddress() ?? 0);
}
