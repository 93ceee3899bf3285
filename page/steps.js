// SPDX-FileCopyrightText: 2026 The linkwalk developers
// SPDX-License-Identifier: MIT
// The page's step-through: records a run of a recording copy of a module (page/record.mjs made
// it with binaryen's wasm-opt, so that it calls the page before every load and store of the
// project's code, and where each call sets its frame base), keeps each store that touches a node
// or a variable that holds a link, each field the print writes and each line of output as a
// step, and shows any step, replayed from the first, as the code, the frames, a drawing, a table
// and a sentence.
//
// Nodes are found as the program makes them: a store made by make_node, but into its frame,
// starts a node at the address it writes to, its fields unset until they are stored. From then
// on every store into that node's 8 bytes (value at 0, next at 4, as node_list.hpp lays a Node
// out on wasm32) is a step, whatever code made it. A call's variables are read from its frame,
// at the places the debug information gives, from the moment the call sets its frame base; each
// is unset until stored.
import { ConsoleStdout, Fd, WASI, wasi } from "@bjorn3/browser_wasi_shim";
import { $, draw, follow, fromBase64, lineWriter } from "./draw.js";
import { handout, saveDrawing, stepAddress, stepFromAddress } from "./share.js";
const FIELDS = { value: 0, next: 4 };
// A print reads each node's value once: one that has written this many fields in a line goes
// round a cycle, and the recording stops it.
const FIELD_LIMIT = 12;

const hex = (address) => `0x${address.toString(16)}`;
const field = (value) => String(value).padStart(11);

class Stopped extends Error {}

// A device with no space left: every write fails with ENOSPC and writes nothing.
export class FullDevice extends ConsoleStdout {
    constructor(write, failed = () => {}) {
        super(write);
        this.failed = failed;
    }

    fd_write() {
        this.failed();
        return { ret: wasi.ERRNO_NOSPC, nwritten: 0 };
    }
}

// Standard input: at its end from the start (linkwalk reads none).
export class EmptyInput extends Fd {
    fd_fdstat_get() {
        return { ret: 0, fdstat: new wasi.Fdstat(wasi.FILETYPE_CHARACTER_DEVICE, 0) };
    }

    fd_read() {
        return { ret: 0, data: new Uint8Array(0) };
    }
}

// Whether a variable is in scope where its function's code is at pc: one declared in a block is
// only within the block's ranges of code; one without a scope, in the whole function.
const inScope = (scope, pc) => !scope || scope.some(([low, high]) => pc >= low && pc < high);

// Runs a recording copy and returns its steps, what it wrote and how it ended. full: standard
// output is a full device; fail: the allocation that fails first, as the test build's malloc
// counts them (LINKWALK_FAIL_ALLOCATION).
export function record(recording, { full = false, fail = 0 } = {}) {
    const { module, sites, functions = [], statics = [] } = recording;
    const steps = [];
    const nodes = new Map();
    const pending = new Map();
    const frames = [];
    let memory;
    let at = null;
    let lines = 0;
    let read = [];
    let stdout = "";
    let stderr = "";
    let open = null;
    const bytes = () => new Uint8Array(memory.buffer);
    const word = (address) => new DataView(memory.buffer).getUint32(address, true);
    const functionName = (fn) => functions[fn]?.name;

    // What a debugger shows now: the static links, and each call innermost last, its line and
    // its links, read from memory; a variable not yet stored is unset (null).
    const shown = () => ({
        statics: statics.map(({ name, address }) => [name, word(address)]),
        frames: frames.map((frame) => ({
            fn: frame.fn,
            name: functionName(frame.fn),
            file: frame.file,
            line: frame.line,
            vars: (functions[frame.fn].vars ?? [])
                .filter(({ scope }) => inScope(scope, frame.pc))
                .map(({ name, offset }) => [
                    name,
                    frame.set.has(offset) ? word(frame.base + offset) : null,
                ]),
        })),
    });
    // A step takes what a debugger shows once the store that makes it is made: at the next call.
    const settle = () => {
        if (open) Object.assign(open, shown());
        open = null;
    };
    const step = (what) => {
        settle();
        open = { ...what, site: at && { ...at } };
        steps.push(open);
    };
    // The access with this number is made: its function's call is the innermost, at its line.
    function visit(id) {
        settle();
        const site = sites[id];
        if (!site) return;
        at = site;
        const { file, line: number, fn, pc } = site;
        let index = frames.findLastIndex((frame) => frame.fn === fn);
        if (index < 0) index = frames.push({ fn, base: null, set: new Set() }) - 1;
        frames.length = index + 1;
        Object.assign(frames[index], { file, line: number, pc });
    }

    function stored(id, bits) {
        const { address, ptr, size } = pending.get(id);
        pending.delete(id);
        const fn = functionName(sites[id]?.fn);
        const covers = (start) => start < address + size && address < start + 4;
        // The four bytes at start once the store is made: the store's over memory's.
        const after = (start) => {
            let value = 0;
            for (let k = 3; k >= 0; k -= 1) {
                const byte =
                    start + k >= address && start + k < address + size
                        ? Number((bits >> BigInt(8 * (start + k - address))) & 0xffn)
                        : bytes()[start + k];
                value = value * 256 + byte;
            }
            return value;
        };
        let made;
        // make_node's own variables are in its frame, where no node is.
        if (fn === "make_node" && !nodes.has(ptr) && !frames.some(({ base }) => base === ptr)) {
            made = { value: null, next: null };
            nodes.set(ptr, { ...made });
        }
        for (const [base, node] of nodes) {
            for (const [name, offset] of Object.entries(FIELDS)) {
                if (!covers(base + offset)) continue;
                const value = name === "value" ? after(base + offset) | 0 : after(base + offset);
                step({
                    kind: "store",
                    node: base,
                    field: name,
                    address: base + offset,
                    before: node[name],
                    after: value,
                    made: made && { ...made },
                });
                made = undefined;
                node[name] = value;
            }
        }
        for (const frame of frames) {
            for (const { name, offset } of functions[frame.fn].vars ?? []) {
                if (frame.base === null || !covers(frame.base + offset)) continue;
                const before = frame.set.has(offset) ? word(frame.base + offset) : null;
                frame.set.add(offset);
                // The walk's own link moves with each field, which is its step.
                if (fn !== "print_list") {
                    step({
                        kind: "variable",
                        name,
                        fn: frame.fn,
                        before,
                        after: after(frame.base + offset),
                    });
                }
            }
        }
        for (const { name, address } of statics) {
            if (covers(address)) {
                step({
                    kind: "variable",
                    name,
                    fn: null,
                    before: word(address),
                    after: after(address),
                });
            }
        }
    }
    const bitsOf = (type, value) => {
        const view = new DataView(new ArrayBuffer(8));
        view[`set${type}`](0, value, true);
        return view.getBigUint64(0, true);
    };
    const env = {
        // A call starts: the stack pointer is the top of its frame; a frame below it has ended,
        // and so has a call that keeps no frame, as none calls the project's code.
        enter(fn, top) {
            settle();
            while (frames.length > 0 && (frames.at(-1).base ?? 0) < top >>> 0) {
                frames.pop();
            }
            return top;
        },
        // A call is made: the caller is at its line.
        at(id) {
            visit(id);
        },
        frame(fn, base) {
            frames.push({
                fn,
                base: base >>> 0,
                file: functions[fn].file,
                line: functions[fn].start,
                set: new Set(),
            });
            return base;
        },
        store_ptr(id, size, offset, ptr) {
            visit(id);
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
            visit(id);
            // A node's value read by the print: the field it writes next.
            const address = (ptr + offset) >>> 0;
            const walk = functionName(sites[id]?.fn) === "print_list";
            if (size === 4 && nodes.has(address) && walk) {
                if (read.length >= FIELD_LIMIT) throw new Stopped();
                read.push(word(address) | 0);
                step({
                    kind: "field",
                    node: address,
                    value: read.at(-1),
                    count: read.length,
                    text: read.map(field).join(""),
                });
            }
            return ptr;
        },
        load_val_i32: (id, value) => value,
        load_val_i64: (id, value) => value,
        load_val_f32: (id, value) => value,
        load_val_f64: (id, value) => value,
    };
    const write = lineWriter(
        (text) => {
            lines += 1;
            step({ kind: "line", number: lines, text });
            read = [];
        },
        (text) => {
            stdout += text;
        },
    );
    const output = full
        ? new FullDevice(write, () => step({ kind: "write-failed" }))
        : new ConsoleStdout(write);
    // The report on standard error is one step, taken where its first write is made.
    const errors = new ConsoleStdout((chunk) => {
        stderr += new TextDecoder().decode(chunk);
        if (steps.at(-1)?.kind !== "report") step({ kind: "report" });
        steps.at(-1).text = stderr;
    });
    const environment = fail > 0 ? [`LINKWALK_FAIL_ALLOCATION=${fail}`] : [];
    // Its debug log stays off: given no options, the layer turns it on.
    const shim = new WASI(["linkwalk"], environment, [new EmptyInput(), output, errors], {
        debug: false,
    });
    const instance = new WebAssembly.Instance(new WebAssembly.Module(fromBase64(module)), {
        wasi_snapshot_preview1: shim.wasiImport,
        env,
    });
    memory = instance.exports.memory;
    let ended;
    try {
        ended = { status: shim.start(instance) };
    } catch (error) {
        if (!(error instanceof Stopped)) throw error;
        ended = { stopped: read.length };
    }
    step({ kind: "end", ...ended, fields: read });
    settle();
    return { steps, ended, stdout, stderr };
}

// The list after the first n steps: each node's value and next, where the head points, which
// nodes it reaches, which were reached once and are no more (lost), and which node each link
// variable points at; null where a value is unset.
function replay(steps, n) {
    const nodes = new Map();
    const everReached = new Set();
    let reached = new Set();
    let cycle = null;
    let head;
    // Store by store, so that a node once reached and then not is known as lost.
    for (const step of steps.slice(0, n)) {
        if (step.kind === "store") {
            if (step.made) nodes.set(step.node, { ...step.made });
            nodes.get(step.node)[step.field] = step.after;
        }
        head = (step.statics ?? []).find(([name]) => name === "head")?.[1] ?? head;
        ({ reached, cycle } = reach(nodes, head));
        reached.forEach((base) => everReached.add(base));
    }
    const shown = steps[n - 1] ?? {};
    const pointers = new Map();
    const point = (name, value) => {
        if (nodes.has(value)) pointers.set(value, [...(pointers.get(value) ?? []), name]);
    };
    // A name that two calls have is given with its function's.
    const frames = shown.frames ?? [];
    const names = frames.flatMap((frame) => frame.vars.map(([name]) => name));
    for (const frame of frames) {
        for (const [name, value] of frame.vars) {
            point(
                names.indexOf(name) === names.lastIndexOf(name) ? name : `${frame.name}'s ${name}`,
                value,
            );
        }
    }
    return { nodes, reached, everReached, cycle, head: head || undefined, pointers };
}

// The nodes a link reaches in order, and the node a link goes back to, if one does.
function reach(nodes, first) {
    const reached = new Set();
    let at = first;
    while (at && nodes.has(at)) {
        if (reached.has(at)) return { reached, cycle: at };
        reached.add(at);
        at = nodes.get(at).next;
    }
    return { reached, cycle: null };
}

const nameOf = (state, base) => {
    const node = state.nodes.get(base);
    return node && node.value !== null ? String(node.value) : `the new node at ${hex(base)}`;
};
const linkText = (state, next) =>
    next === null
        ? "unset"
        : next === 0
          ? "empty"
          : `${hex(next)}${
                !state.nodes.has(next)
                    ? ""
                    : state.nodes.get(next).value === null
                      ? " (the new node)"
                      : ` (node ${nameOf(state, next)})`
            }`;

// Where a step is: its function and line, or the static storage.
function whereOf(recording, site) {
    if (!site) return "before main";
    const { file, line, fn } = site;
    return `in ${recording.functions[fn].name}, ${recording.files[file]} line ${line}`;
}

// A step in words.
function describe(recording, steps, n) {
    if (n === 0) return "before the run: no node is made yet";
    const step = steps[n - 1];
    const where = `${whereOf(recording, step.site)}: `;
    const before = replay(steps, n - 1);
    const after = replay(steps, n);
    if (step.kind === "line") {
        return `${where}standard output, line ${step.number}: “${step.text}”`;
    }
    if (step.kind === "write-failed") {
        return `${where}the write to standard output fails: no space left on the device`;
    }
    if (step.kind === "report") return `${where}standard error: “${step.text.trim()}”`;
    if (step.kind === "field") {
        return (
            `${where}the walk's link, node, is at ${hex(step.node)}: node ${step.value}. ` +
            `Its value is field ${step.count} of the line being written: “${step.text}”`
        );
    }
    if (step.kind === "end") {
        return step.stopped !== undefined
            ? `the print goes round the cycle: it wrote ${step.fields.join(", ")}. The ` +
                  `recording stops it after ${step.fields.length} fields, as the program would ` +
                  "print forever"
            : `the program ends with exit status ${step.status}`;
    }
    if (step.kind === "variable") {
        // A store on a function's first line is of a parameter, as the call passes it in.
        const passed = step.site && recording.functions[step.site.fn].start === step.site.line;
        const owner =
            step.fn === null
                ? `${step.name} (static)`
                : passed
                  ? `the call passes in ${step.name}`
                  : step.name;
        return (
            `${where}${owner}: ${linkText(after, step.before)} → ${linkText(after, step.after)}` +
            `${step.before === step.after ? ", a store that changes nothing" : ""}`
        );
    }
    const shown = (value) =>
        step.field === "next" ? linkText(after, value) : value === null ? "unset" : String(value);
    const node = before.nodes.get(step.node);
    const owner =
        node && node.value !== null
            ? `${nameOf(before, step.node)}.${step.field}`
            : `its ${step.field}`;
    let text =
        `${where}${
            step.made
                ? `make_node makes a node at ${hex(step.node)}; `
                : owner.startsWith("its")
                  ? `the new node at ${hex(step.node)}: `
                  : ""
        }` +
        `${owner}, at ${hex(step.address)}: ` +
        `${step.field === "next" ? linkText(before, step.before) : shown(step.before)} → ` +
        `${shown(step.after)}`;
    if (step.before === step.after) text += ", a store that changes nothing";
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

// Whether a step changes this node's field: a store that leaves it as it was does not.
const changedField = (step, base) =>
    step?.kind === "store" && step.node === base && step.before !== step.after ? step.field : "";

// The state as draw() takes it: the nodes the head reaches in a row, in order; the others apart,
// marked "not linked yet" or "lost"; the changed field marked "changed", an unset one "unset";
// head and the variables that point at nodes as arrows from their names.
function list(state, step) {
    const nodes = [...state.nodes].map(([base, node]) => {
        const changed = changedField(step, base);
        const notes = changed ? [`${changed} changed`] : [];
        for (const name of ["value", "next"]) if (node[name] === null) notes.push(`${name} unset`);
        if (!state.reached.has(base)) {
            notes.push(state.everReached.has(base) ? "lost" : "not linked yet");
        }
        return {
            id: base,
            value: node.value ?? "?",
            next: node.next === 0 ? null : (node.next ?? undefined),
            label: hex(base),
            notes,
        };
    });
    const pointers = [
        { name: "head", to: state.head ?? null },
        ...[...state.pointers].flatMap(([base, names]) =>
            names.map((name) => ({ name, to: base })),
        ),
    ];
    const changed = changedField(step, step?.node);
    return {
        nodes,
        row: [...state.reached],
        pointers,
        changed: changed ? { id: step.node, field: changed } : null,
    };
}

// Everything the drawing shows, in words: the head, each row, the variables, the change.
function caption(state, step) {
    const names = (bases) => bases.map((base) => nameOf(state, base)).join(", ");
    const reached = [...state.reached];
    const apart = [...state.nodes.keys()].filter((base) => !state.reached.has(base));
    let text = state.nodes.size === 0 ? "No node is made yet." : "";
    if (state.head !== undefined) {
        text +=
            `The head (head, in static storage) is ${linkText(state, state.head)}. From it: ` +
            `${names(reached)}, then ${
                state.cycle !== null
                    ? `back to ${nameOf(state, state.cycle)}, a cycle`
                    : "the end of the list"
            }.`;
    } else if (state.nodes.size > 0) {
        text += "head is empty: no node is linked to it yet.";
    }
    const lost = apart.filter((base) => state.everReached.has(base));
    const unlinked = apart.filter((base) => !state.everReached.has(base));
    if (unlinked.length > 0) text += ` Not linked yet: ${names(unlinked)}.`;
    if (lost.length > 0) text += ` Lost: ${names(lost)}.`;
    for (const [base, pointing] of state.pointers) {
        text += ` ${pointing.join(" and ")} ${pointing.length > 1 ? "point" : "points"} at ${nameOf(
            state,
            base,
        )}.`;
    }
    const changed = step?.kind === "store" && changedField(step, step.node);
    if (changed) text += ` Changed at this step: ${nameOf(state, step.node)}.${changed}.`;
    return text;
}

// The table: one row per node, the same as the drawing.
function table(state, step) {
    return [...state.nodes.entries()].map(([base, node]) => {
        const row = document.createElement("tr");
        const changed = changedField(step, base);
        const notes = [];
        if (base === state.head) notes.push("the head");
        if (changed) notes.push(`${changed} changed at this step`);
        if (!state.reached.has(base)) {
            notes.push(state.everReached.has(base) ? "lost" : "not linked yet");
        }
        if (base === state.cycle) notes.push("a link goes back to it: a cycle");
        const pointing = state.pointers.get(base);
        if (pointing) {
            notes.push(`${pointing.join(", ")} ${pointing.length > 1 ? "point" : "points"} at it`);
        }
        const cells = [
            hex(base),
            node.value === null ? "unset" : String(node.value),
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

const element = (name, text, attributes = {}) => {
    const made = Object.assign(document.createElement(name), attributes);
    if (text !== undefined) made.textContent = text;
    return made;
};

// The code that runs at a step: its function's lines, numbered, the line that runs marked (for
// assistive technology by aria-current, for the eye by an arrow and a frame).
function code(recording, sources, step) {
    const site = step?.site;
    if (!site) return [element("p", "The program has not started yet.")];
    const { file, line, fn } = site;
    const { name, file: home, start, end } = recording.functions[fn];
    const text = sources[recording.files[file]].split("\n");
    // A line of another file (a member's default, in a header): the lines about it.
    const [first, last] = home === file ? [start, end] : [Math.max(1, line - 3), line + 2];
    // It may scroll sideways: the keyboard can reach it.
    const list = element("ol", undefined, { start: first, className: "code", tabIndex: 0 });
    for (let number = first; number <= Math.min(last, text.length); number += 1) {
        const item = element("li", undefined, { value: number });
        if (number === line) {
            item.setAttribute("aria-current", "step");
            item.append(element("span", "→ ", { className: "now" }));
        }
        item.append(element("code", text[number - 1]));
        list.append(item);
    }
    return [element("p", `${name}, ${recording.files[file]} lines ${first} to ${last}:`), list];
}

// The line of code at a site (its file's number, its line), as its file has it.
function lineOf(recording, sources, site) {
    if (!site) return undefined;
    const { file, line } = site;
    return sources[recording.files[file]]?.split("\n")[line - 1]?.trim();
}

// The static links and the calls active at a step, innermost last, each with its links.
function framesOf(recording, sources, step) {
    if (!step?.frames) return [element("p", "No call has started yet.")];
    const value = (address) =>
        address === null ? "unset" : address === 0 ? "empty" : hex(address);
    const list = element("ol", undefined, { className: "frames" });
    const links = (vars) => {
        const inner = element("ul");
        for (const [name, address] of vars) {
            const item = element("li");
            item.append(element("code", `${name} = ${value(address)}`));
            inner.append(item);
        }
        if (vars.length === 0) inner.append(element("li", "no variable that holds a link"));
        return inner;
    };
    const statics = element("li", "Static storage");
    statics.append(links(step.statics));
    list.append(statics);
    // Each call at its line, the line's code beside it, as a debugger's call stack shows it.
    for (const frame of step.frames) {
        const file = recording.files[frame.file];
        const call = element(
            "li",
            `${recording.functions[frame.fn].name}, ${file} line ${frame.line}: `,
        );
        call.append(element("code", lineOf(recording, sources, frame)), links(frame.vars));
        list.append(call);
    }
    return [list];
}

// How a run ended, in words, for the step-through and the run section alike.
export function endingOf({ ended, stderr }) {
    if (ended.failed) return `This run could not be recorded (${ended.failed}).`;
    if (ended.stopped !== undefined) {
        return (
            `This run never ends: its print goes round a cycle, and the recording stopped it ` +
            `after ${ended.stopped} fields of one line.`
        );
    }
    return `This run ends with exit status ${ended.status}${
        stderr ? ", after a report on standard error" : ""
    }.`;
}

// Records the order chosen with the options given (full, fail), once.
const made = new Map();
export function recorded(recordings, order, options) {
    const key = JSON.stringify([order, options]);
    if (!made.has(key)) {
        try {
            made.set(key, record(recordings[order], options));
        } catch (error) {
            // A trap, or a call the page cannot serve: nothing to step through.
            made.set(key, {
                steps: [],
                ended: { failed: `${error.name}: ${error.message}` },
                stdout: "",
                stderr: "",
            });
        }
    }
    return made.get(key);
}

// The controls, the status, the code, the frames, the drawing and the table, for the order
// chosen; options: the run's standard output full, or its allocation that fails. The step and
// the order are in the page's address; the step can be saved, and every step is in the handout
// that printing the page gives.
export function startSteps(recordings, sources, options) {
    const slider = $("step-slider");
    let steps = [];
    let recording = {};
    let order = "";
    let shown = 0;
    const words = (n) => `Step ${n} of ${steps.length}: ${describe(recording, steps, n)}.`;
    // The run, named as the handout and a saved step name it.
    const runName = () =>
        [
            order === "wrong-order"
                ? "insert_after's stores the other way round"
                : "the program's order",
            options.full && "standard output full",
            options.fail > 0 && `allocation ${options.fail} failing`,
        ]
            .filter(Boolean)
            .join(", ");
    function show(n) {
        shown = Math.max(0, Math.min(steps.length, n));
        const step = steps[shown - 1];
        const state = replay(steps, shown);
        slider.value = String(shown);
        slider.setAttribute("aria-valuetext", words(shown));
        $("step-text").textContent = words(shown);
        $("step-code").replaceChildren(...code(recording, sources, step));
        $("step-frames").replaceChildren(...framesOf(recording, sources, step));
        const figure = $("step-figure");
        const text = document.createElement("figcaption");
        text.id = "step-caption";
        text.textContent = caption(state, step);
        const before = figure.querySelector("svg");
        figure.replaceChildren(draw(list(state, step)), text);
        follow(before, figure.querySelector("svg"));
        $("node-table").tBodies[0].replaceChildren(...table(state, step));
        for (const [id, disabled] of [
            ["step-first", shown === 0],
            ["step-back", shown === 0],
            ["step-next", shown === steps.length],
            ["step-last", shown === steps.length],
        ]) {
            $(id).setAttribute("aria-disabled", String(disabled));
        }
        history.replaceState(history.state, "", stepAddress(order === "wrong-order", shown));
    }
    function choose(chosen, n) {
        order = chosen;
        recording = recordings[order];
        const run = recorded(recordings, order, options);
        steps = run.steps;
        slider.max = String(steps.length);
        $("step-ending").textContent = endingOf(run);
        handout($("handout"), runName(), endingOf(run), steps.length + 1, (k) => ({
            list: list(replay(steps, k), steps[k - 1]),
            words: words(k),
            source: lineOf(recording, sources, steps[k - 1]?.site),
        }));
        show(n);
    }
    $("step-first").addEventListener("click", () => show(0));
    $("step-back").addEventListener("click", () => show(shown - 1));
    $("step-next").addEventListener("click", () => show(shown + 1));
    $("step-last").addEventListener("click", () => show(steps.length));
    slider.addEventListener("input", () => show(Number(slider.value)));
    $("step-save").addEventListener("click", () =>
        saveDrawing(
            $("step-figure").querySelector("svg"),
            `linkwalk-${order}-step-${shown}.svg`,
            `linkwalk (${runName()}): step ${shown} of ${steps.length}`,
            `${words(shown)} ${$("step-caption").textContent}`,
        ),
    );
    $("step-print").addEventListener("click", () => print());
    addEventListener("hashchange", () => show(stepFromAddress() ?? shown));
    const wrong = $("order-wrong");
    wrong.checked = options.wrong;
    $("order-in").checked = !wrong.checked;
    for (const radio of document.getElementsByName("order")) {
        radio.addEventListener("change", () => choose(radio.value, shown));
    }
    choose(wrong.checked ? "wrong-order" : "in-order", stepFromAddress() ?? 0);
}
