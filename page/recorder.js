// SPDX-FileCopyrightText: 2026 The linkwalk developers
// SPDX-License-Identifier: MIT
// Records a run of a recording copy of a module (page/record.mjs made it with binaryen's
// wasm-opt, so that it calls the page before every load and store of the project's code, where
// each call sets its frame base, and before each call it makes): keeps each store that touches a
// node or a variable that holds a link, each field the print writes and each line of output as a
// step, with what a debugger shows once the step is made. It needs no DOM: the page, its build
// and its tests run it alike, each passing in the WASI layer (browser_wasi_shim).
//
// Nodes are found as the program makes them: a store made by make_node, but into its frame,
// starts a node at the address it writes to, its fields unset until they are stored. From then
// on every store into that node's 8 bytes (value at 0, next at 4, as node_list.hpp lays a Node
// out on wasm32) is a step, whatever code made it. A call's variables are read from its frame,
// at the places the debug information gives, from the moment the call sets its frame base; each
// is unset until stored.
//
// A step is { kind, site, statics, frames, ... }: site, the access's { file, line, fn, pc }, or
// null before main; statics, [{ name, value }]; frames, the active calls, innermost last, each
// { fn, name, file, line, vars: [{ name, value }] }, a value null while unset. By kind:
//   store     { node, field ("value" or "next"), address, before, after, made }: made, the new
//             node's fields before this first store, where make_node has just made it
//   variable  { name, fn (null for a static), before, after }
//   field     { node, value, count, text }: the print reads node's value, the count-th field of
//             its line, the line so far being text
//   line      { number, text }, write-failed {}, report { text }
//   end       { status } or { stopped }: the run's end, or the number of fields after which a
//             print that goes round a cycle was stopped; and fields, the values of its last line
import { devicesOf, fromBase64, lineWriter } from "./devices.js";

export const FIELDS = { value: 0, next: 4 };
// A print reads each node's value once: one that has written this many fields in a line goes
// round a cycle, and the recording stops it.
export const FIELD_LIMIT = 12;
export const FIELD_WIDTH = 11;

export const field = (value) => String(value).padStart(FIELD_WIDTH);

class Stopped extends Error {}

// Whether a variable is in scope where its function's code is at pc: one declared in a block is
// only within the block's ranges of code; one without a scope, in the whole function.
const inScope = (scope, pc) => !scope || scope.some(([low, high]) => pc >= low && pc < high);

// Runs a recording copy with the WASI layer given and returns its steps, what it wrote and how
// it ended. full: standard output is a full device; fail: the allocation that fails first, as
// the test allocator counts them (LINKWALK_FAIL_ALLOCATION).
export function record(recording, { full = false, fail = 0 } = {}, layer) {
    const { module, sites, functions, statics } = recording;
    const { WASI } = layer;
    const { ConsoleStdout, EmptyInput, FullDevice } = devicesOf(layer);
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
        statics: statics.map(({ name, address }) => ({ name, value: word(address) })),
        frames: frames.map((frame) => ({
            fn: frame.fn,
            name: functionName(frame.fn),
            file: frame.file,
            line: frame.line,
            vars: functions[frame.fn].vars
                .filter(({ scope }) => inScope(scope, frame.pc))
                .map(({ name, offset }) => ({
                    name,
                    value: frame.set.has(offset) ? word(frame.base + offset) : null,
                })),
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
        const { file, line, fn, pc } = site;
        let index = frames.findLastIndex((frame) => frame.fn === fn);
        if (index < 0) index = frames.push({ fn, base: null, set: new Set() }) - 1;
        frames.length = index + 1;
        Object.assign(frames[index], { file, line, pc });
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
            for (const { name, offset } of functions[frame.fn].vars) {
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

// A run that cannot be recorded (a trap, or a call the layer cannot serve): nothing to step
// through, and why.
export function recordOrFail(recording, options, layer) {
    try {
        return record(recording, options, layer);
    } catch (error) {
        return {
            steps: [],
            ended: { failed: `${error.name}: ${error.message}` },
            stdout: "",
            stderr: "",
        };
    }
}

// The number of nodes a run makes: the allocations that an address's ?fail=N may name.
export const allocations = (run) => run.steps.filter((step) => step.made).length;
