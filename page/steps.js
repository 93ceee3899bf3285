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

const $ = (id) => document.getElementById(id);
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
    let line = "";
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
                    const byte =
                        at >= address && at < address + size
                            ? Number((bits >> BigInt(8 * (at - address))) & 0xffn)
                            : bytes()[at];
                    after = after * 256 + byte;
                }
                after = field === "value" ? after | 0 : after;
                steps.push({
                    kind: "store",
                    node: base,
                    field,
                    address: start,
                    before: node[field],
                    after,
                    site: site ? `${site[0]}:${site[1]}` : "",
                    made: made && { ...made },
                });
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
    const decoder = new TextDecoder();
    const stdout = new ConsoleStdout((chunk) => {
        line += decoder.decode(chunk, { stream: true });
        let end;
        while ((end = line.indexOf("\n")) >= 0) {
            lines += 1;
            steps.push({ kind: "line", number: lines, text: line.slice(0, end) });
            line = line.slice(end + 1);
            read = [];
        }
    });
    const shim = new WASI(["linkwalk"], [], [stdin, stdout, new ConsoleStdout(() => {})]);
    const binary = Uint8Array.from(atob(module), (c) => c.charCodeAt(0));
    const instance = new WebAssembly.Instance(new WebAssembly.Module(binary), {
        wasi_snapshot_preview1: shim.wasiImport,
        env,
    });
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
const linkText = (state, next) =>
    next === 0
        ? "empty"
        : `${hex(next)}${state.nodes.has(next) ? ` (node ${nameOf(state, next)})` : ""}`;

// A step in words.
function describe(steps, n) {
    if (n === 0) return "before the run: no node is made yet";
    const step = steps[n - 1];
    if (step.kind === "line") return `standard output, line ${step.number}: “${step.text}”`;
    if (step.kind === "stopped") {
        return (
            `the print goes round the cycle: it read ${step.fields.join(", ")}. The recording ` +
            `stopped after ${step.fields.length} fields; the program would print forever`
        );
    }
    const before = replay(steps, n - 1);
    const after = replay(steps, n);
    const shown = (value) => (step.field === "next" ? linkText(after, value) : String(value));
    const owner = before.nodes.get(step.node)?.named
        ? `${nameOf(before, step.node)}.${step.field}`
        : `its ${step.field}`;
    let text =
        `${
            step.made
                ? `make_node makes a node at ${hex(step.node)}; `
                : owner.startsWith("its")
                  ? `the new node at ${hex(step.node)}: `
                  : ""
        }` +
        `${owner}, at ${hex(step.address)}: ` +
        `${step.field === "next" ? linkText(before, step.before) : step.before} → ` +
        `${shown(step.after)}`;
    if (step.field === "next" && step.after === step.node) {
        text += `. ${nameOf(after, step.node)}.next points at ${nameOf(after, step.node)} itself`;
    }
    const lost = [...after.nodes.keys()].filter(
        (base) => before.reached.has(base) && !after.reached.has(base),
    );
    if (lost.length > 0) {
        text += `. Lost, as nothing reaches them now: ${lost
            .map((base) => nameOf(after, base))
            .join(", ")}`;
    }
    return text;
}

const SVG = "http://www.w3.org/2000/svg";
function svg(name, attributes, text) {
    const element = document.createElementNS(SVG, name);
    for (const [key, value] of Object.entries(attributes)) element.setAttribute(key, String(value));
    if (text !== undefined) element.textContent = text;
    return element;
}

// The drawing of a state: the nodes the head reaches in a row, in order; the others apart, below,
// marked "not linked yet" or "lost"; each next an arrow, the changed field marked "changed".
function draw(state, step, captionId) {
    const box = { value: 56, link: 22, height: 34, gap: 42 };
    const pitch = box.value + box.link + box.gap;
    const rows = [[...state.reached], [...state.nodes.keys()].filter((b) => !state.reached.has(b))];
    const top = [44, 150];
    const left = 56;
    const width = left + Math.max(1, ...rows.map((row) => row.length)) * pitch;
    const picture = svg("svg", {
        viewBox: `0 0 ${width} 236`,
        width,
        height: 236,
        role: "img",
        "aria-labelledby": captionId,
        class: "list steps",
    });
    const defs = svg("defs", {});
    const marker = svg("marker", {
        id: "arrowhead",
        viewBox: "0 0 8 8",
        refX: 8,
        refY: 4,
        markerWidth: 5,
        markerHeight: 5,
        orient: "auto-start-reverse",
    });
    marker.append(svg("path", { d: "M0,0 L8,4 L0,8 z" }));
    defs.append(marker);
    picture.append(defs);
    const place = new Map();
    rows.forEach((row, r) =>
        row.forEach((base, i) => place.set(base, { x: left + i * pitch, y: top[r] })),
    );
    if (state.head !== undefined) {
        const first = place.get(state.head);
        const middle = first.y + box.height / 2;
        picture.append(svg("text", { x: 4, y: middle + 5, class: "head" }, "head"));
        picture.append(
            svg("path", {
                d: `M44,${middle} L${first.x},${middle}`,
                class: "link",
                "marker-end": "url(#arrowhead)",
            }),
        );
    }
    for (const [base, { x, y }] of place) {
        const node = state.nodes.get(base);
        const changed = step?.kind === "store" && step.node === base ? step.field : "";
        const group = svg("g", { class: "node" });
        group.append(
            svg("rect", {
                x,
                y,
                width: box.value,
                height: box.height,
                class: changed === "value" ? "changed" : "",
            }),
        );
        group.append(
            svg("rect", {
                x: x + box.value,
                y,
                width: box.link,
                height: box.height,
                class: changed === "next" ? "changed" : "",
            }),
        );
        group.append(
            svg("text", { x: x + box.value / 2, y: y + 22, class: "value" }, String(node.value)),
        );
        // Under the node, in words: its address, what changed, and why it stands apart.
        group.append(svg("text", { x, y: y - 6, class: "note" }, hex(base)));
        const notes = [];
        if (changed) notes.push(`${changed} changed`);
        if (!state.reached.has(base)) {
            notes.push(state.everReached.has(base) ? "lost" : "not linked yet");
        }
        notes.forEach((note, index) =>
            group.append(
                svg(
                    "text",
                    {
                        x,
                        y: y + box.height + 14 + 14 * index,
                        class: note.endsWith("changed") ? "changed" : "note",
                    },
                    note,
                ),
            ),
        );
        const from = { x: x + box.value + box.link / 2, y: y + box.height / 2 };
        if (node.next === 0) {
            group.append(
                svg("line", {
                    x1: x + box.value + 3,
                    y1: y + box.height - 3,
                    x2: x + box.value + box.link - 3,
                    y2: y + 3,
                    class: "end",
                }),
            );
        } else if (place.has(node.next)) {
            const to = place.get(node.next);
            let d;
            if (node.next === base) {
                // Out to the right and back over the node, into its top, clear of its address.
                d = `M${from.x},${from.y} C${x + 120},${from.y} ${x + 100},${y - 34} ${x + 58},${
                    y - 1
                }`;
            } else if (to.y === y && to.x > x && to.x - x === pitch) {
                d = `M${from.x},${from.y} L${to.x},${to.y + box.height / 2}`;
            } else {
                const bend = to.y === y ? y - 40 : (y + to.y + box.height) / 2;
                d = `M${from.x},${from.y} Q${(from.x + to.x) / 2},${bend} ${to.x + 10},${
                    to.y + (to.y > y ? 0 : box.height)
                }`;
            }
            group.append(svg("circle", { cx: from.x, cy: from.y, r: 3 }));
            group.append(
                svg("path", {
                    d,
                    class: changed === "next" ? "link changed" : "link",
                    "marker-end": "url(#arrowhead)",
                }),
            );
        }
        picture.append(group);
    }
    return picture;
}

// Everything the drawing shows, in words: the head, each row, the change.
function caption(state, step) {
    const names = (bases) => bases.map((base) => nameOf(state, base)).join(", ");
    const reached = [...state.reached];
    const apart = [...state.nodes.keys()].filter((base) => !state.reached.has(base));
    let text =
        state.head === undefined
            ? "No node is made yet."
            : "The head (main keeps it in a local, not in memory) is " +
              `${linkText(state, state.head)}. From it: ${names(reached)}, then ${
                  state.cycle !== null
                      ? `back to ${nameOf(state, state.cycle)}, a cycle`
                      : "the end of the list"
              }.`;
    const lost = apart.filter((base) => state.everReached.has(base));
    const unlinked = apart.filter((base) => !state.everReached.has(base));
    if (unlinked.length > 0) text += ` Not linked yet: ${names(unlinked)}.`;
    if (lost.length > 0) text += ` Lost: ${names(lost)}.`;
    if (step?.kind === "store")
        text += ` Changed at this step: ${nameOf(state, step.node)}.${step.field}.`;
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
        const cells = [
            hex(base),
            String(node.value),
            linkText(state, node.next),
            state.reached.has(base) ? "yes" : "no",
            notes.join("; "),
        ];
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

// The controls, the status, the drawing and the table, for the order chosen.
export function startSteps(recordings, stdin) {
    const slider = $("step-slider");
    const made = {};
    let steps = [];
    let ended = {};
    let shown = 0;
    function show(n) {
        shown = Math.max(0, Math.min(steps.length, n));
        const step = steps[shown - 1];
        const state = replay(steps, shown);
        const words = `Step ${shown} of ${steps.length}: ${describe(steps, shown)}.`;
        slider.value = String(shown);
        slider.setAttribute("aria-valuetext", words);
        $("step-text").textContent = words;
        $("step-source").textContent = step?.site || "none";
        const figure = $("step-figure");
        const text = document.createElement("figcaption");
        text.id = "step-caption";
        text.textContent = caption(state, step);
        figure.replaceChildren(draw(state, step, text.id), text);
        $("node-table").tBodies[0].replaceChildren(...table(state, step));
        for (const [id, disabled] of [
            ["step-first", shown === 0],
            ["step-back", shown === 0],
            ["step-next", shown === steps.length],
            ["step-last", shown === steps.length],
        ]) {
            $(id).setAttribute("aria-disabled", String(disabled));
        }
    }
    function choose(order) {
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
              ? `This run never ends: the recording stopped after ${ended.stopped} fields of the ` +
                "print that goes round the cycle."
              : `This run ends with exit status ${ended.status}.`;
        show(0);
    }
    $("step-first").addEventListener("click", () => show(0));
    $("step-back").addEventListener("click", () => show(shown - 1));
    $("step-next").addEventListener("click", () => show(shown + 1));
    $("step-last").addEventListener("click", () => show(steps.length));
    slider.addEventListener("input", () => show(Number(slider.value)));
    const wrong = $("order-wrong");
    wrong.checked = new URLSearchParams(location.search).get("order") === "wrong";
    $("order-in").checked = !wrong.checked;
    for (const radio of document.getElementsByName("order")) {
        radio.addEventListener("change", () => choose(radio.value));
    }
    choose(wrong.checked ? "wrong-order" : "in-order");
}
