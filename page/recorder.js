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
// out on wasm32) is a step, whatever code made it.
//
// A call's variables are read from its frame, at the places the debug information gives, and
// each lives as C++ has it, as the debug information says: a parameter from the call's start;
// any other from its declaration, that is from the lowest code offset of its function's sites in
// its block on its declaration's line or after, to the end of its block. Code that leaves the
// block and comes back to the declaration, as a loop's next pass does, makes a new variable,
// unset until its declaration sets it. A reference is bound once, as the call starts or as its
// declaration runs, and never changes.
//
// A step is { kind, site, statics, frames, ended, ... }: site, the access's { file, line, fn, pc },
// or null before main; statics, [{ name, value, shared }]; frames, the active calls, innermost
// last, each { fn, name, file, line, vars: [{ name, value, parameter, reference, constant,
// shared }] }, a value null while unset; shared, true where another variable of the program has
// the same name; ended, where variables have ended since the last step as their blocks did, those
// [{ name, fn, shared }]; begun, where variables have begun since the last step that are not set
// yet, those [{ name, fn, shared, line }], line their declaration's. By kind:
//   store     { node, field ("value" or "next"), address, before, after, made }: made, the new
//             node's fields before this first store, where make_node has just made it
//   call      { fn, name, params }: a call has started, and binds its parameters that hold a
//             link, each { name, value, reference, constant, shared }
//   variable  { name, fn (null for a static), declared, before, after, reference, constant,
//             shared }: declared, the store is the declaration's, which makes the variable
//   field     { node, value, count, text, link }: the print reads node's value, the count-th
//             field of the line it writes, the line so far being text; link, the print's
//             variable that points at the node, { name, fn, shared }
//   line      { number, text }, write-failed { size }, report { text }
//   allocation-failed { count }: make_node's new asks for the count-th allocation, which fails
//   end       { status } or { stopped }: the run's end, or the number of fields after which a
//             print that goes round a cycle was stopped; and fields, the values of its last line
import { devicesOf, fromBase64, lineWriter } from "./devices.js";

export const FIELDS = { value: 0, next: 4 };
// A print reads each node's value once: one that has written this many fields in a line goes
// round a cycle, and the recording stops it.
export const FIELD_LIMIT = 12;
export const FIELD_WIDTH = 11;

export const field = (value) => String(value).padStart(FIELD_WIDTH);

// The two functions of the program that the recorder knows by name: the one that makes each
// node, and the print, whose loads of a node's value are the fields it writes.
const MAKER = "make_node";
const WALK = "print_list";

class Stopped extends Error {}

// Whether a variable is in scope where its function's code is at pc: one declared in a block is
// only within the block's ranges of code; one without a scope, in the whole function.
const inScope = (scope, pc) => !scope || scope.some(([low, high]) => pc >= low && pc < high);

// Where each function's variables begin, by function and variable: a parameter as the call
// starts (-Infinity); any other at the lowest code offset of its function's sites, in its own
// file and block, on its declaration's line or after (Infinity where there is none).
function declarations({ functions, sites }) {
    const begins = functions.map(({ vars }) =>
        vars.map(({ parameter }) => (parameter ? -Infinity : Infinity)),
    );
    for (const { file, line, fn, pc } of Object.values(sites)) {
        functions[fn]?.vars.forEach((variable, index) => {
            if (variable.parameter || file !== functions[fn].file || line < variable.line) return;
            if (inScope(variable.scope, pc)) begins[fn][index] = Math.min(begins[fn][index], pc);
        });
    }
    return begins;
}

// The names that more than one of the program's variables have, as its debug information
// lists them: a static's, and each function's (a template's instances are one function).
function sharedNames({ functions, statics }) {
    const owners = new Map();
    const own = (name, owner) => owners.set(name, new Set(owners.get(name)).add(owner));
    for (const { name, vars } of functions) for (const variable of vars) own(variable.name, name);
    for (const { name } of statics) own(name, null);
    return new Set([...owners].filter(([, of]) => of.size > 1).map(([name]) => name));
}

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
    const begins = declarations(recording);
    const shared = sharedNames(recording);
    // A variable as the steps name it: its name, and whether another has the same.
    const named = ({ name, parameter, reference, constant }) => ({
        name,
        parameter,
        reference,
        constant,
        shared: shared.has(name),
    });
    // The variables that have ended since the last step, as their blocks did, and those that
    // have begun, as the code came to their declarations.
    let endedSince = [];
    let begunSince = [];

    // A call, as the stack holds it: its function, its frame base (null for a call that keeps
    // its variables out of memory), and for each of its variables whether it lives now and
    // whether it has been set since it began.
    const call = (fn, base, place) => ({
        fn,
        base,
        ...place,
        live: functions[fn].vars.map(({ parameter }) => parameter),
        set: functions[fn].vars.map(() => false),
    });
    // The call's variables once its code is at pc: one whose block the code has left has ended;
    // one whose declaration the code has reached from outside it is a new one, not yet set.
    function moved(frame, pc) {
        frame.pc = pc;
        functions[frame.fn].vars.forEach((variable, index) => {
            const live =
                variable.parameter ||
                (inScope(variable.scope, pc) && pc >= begins[frame.fn][index]);
            const link = { frame, index, name: variable.name, fn: frame.fn };
            if (frame.live[index] && !live) endedSince.push(link);
            if (live && !frame.live[index]) {
                frame.set[index] = false;
                if (!variable.parameter) begunSince.push({ ...link, line: variable.line });
            }
            frame.live[index] = live;
        });
    }

    // What a debugger shows now: the static links, and each call innermost last, its line and
    // its links that live, read from memory; a variable not yet set is unset (null).
    const shown = () => ({
        statics: statics.map(({ name, address }) => ({
            name,
            value: word(address),
            shared: shared.has(name),
        })),
        frames: frames.map((frame) => ({
            fn: frame.fn,
            name: functionName(frame.fn),
            file: frame.file,
            line: frame.line,
            vars: functions[frame.fn].vars.flatMap((variable, index) =>
                frame.live[index]
                    ? [
                          {
                              ...named(variable),
                              value: frame.set[index] ? word(frame.base + variable.offset) : null,
                          },
                      ]
                    : [],
            ),
        })),
    });
    // A step takes what a debugger shows once the store that makes it is made: at the next call.
    const settle = () => {
        if (open) Object.assign(open, shown());
        open = null;
    };
    // The allocation that make_node's new asks for has failed where anything but its node
    // comes first in a call of make_node: a step of its own, before it, shown at make_node's line.
    function allocationFailed(what) {
        const index = frames.findLastIndex(
            (frame) => functionName(frame.fn) === MAKER && !frame.made,
        );
        if (index < 0 || what.made) return;
        const frame = frames[index];
        frame.made = true;
        settle();
        const now = shown();
        push({
            kind: "allocation-failed",
            count: nodes.size + 1,
            site: { file: frame.file, line: frame.line, fn: frame.fn, pc: frame.pc },
            ...now,
            frames: now.frames.slice(0, index + 1),
        });
    }
    // A step is added with the variables that ended or began before it: those of calls that go
    // on; of those that began, the ones that no store has set yet.
    function push(made) {
        const told = ({ name, fn, line }) => ({
            name,
            fn,
            ...(line && { line }),
            shared: shared.has(name),
        });
        const ended = endedSince.filter(({ frame }) => frames.includes(frame)).map(told);
        const begun = begunSince
            .filter(({ frame, index }) => frames.includes(frame) && !frame.set[index])
            .map(told);
        if (ended.length > 0) made.ended = ended;
        if (begun.length > 0) made.begun = begun;
        [endedSince, begunSince] = [[], []];
        steps.push(made);
    }
    const step = (what) => {
        allocationFailed(what);
        settle();
        open = { ...what, site: at && { ...at } };
        push(open);
    };
    // The access with this number is made: its function's call is the innermost, at its line.
    function visit(id) {
        settle();
        const site = sites[id];
        if (!site) return;
        at = site;
        const { file, line, fn, pc } = site;
        let index = frames.findLastIndex((frame) => frame.fn === fn);
        if (index < 0) index = frames.push(call(fn, null, {})) - 1;
        frames.length = index + 1;
        Object.assign(frames[index], { file, line });
        moved(frames[index], pc);
    }
    // A parameter bound as its call starts: the call's step, which binds all of them.
    function bind(frame, parameter) {
        if (steps.at(-1) === frame.started) {
            settle();
            frame.started.params.push(parameter);
            open = frame.started;
        } else {
            step({ kind: "call", fn: frame.fn, name: functionName(frame.fn), params: [parameter] });
            frame.started = open;
        }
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
        if (fn === MAKER && !nodes.has(ptr) && !frames.some(({ base }) => base === ptr)) {
            made = { value: null, next: null };
            nodes.set(ptr, { ...made });
            const maker = frames.findLast((frame) => frame.fn === sites[id].fn);
            if (maker) maker.made = true;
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
            functions[frame.fn].vars.forEach((variable, index) => {
                const place = frame.base + variable.offset;
                if (frame.base === null || !frame.live[index] || !covers(place)) return;
                const declared = !frame.set[index];
                const before = declared ? null : word(place);
                frame.set[index] = true;
                const link = named(variable);
                if (variable.parameter && declared) bind(frame, { ...link, value: after(place) });
                // The walk's own link moves with each field, which is its step.
                else if (fn !== WALK) {
                    step({
                        kind: "variable",
                        ...link,
                        fn: frame.fn,
                        declared,
                        before,
                        after: after(place),
                    });
                }
            });
        }
        for (const { name, address } of statics) {
            if (covers(address)) {
                step({
                    kind: "variable",
                    name,
                    fn: null,
                    declared: false,
                    before: word(address),
                    after: after(address),
                    parameter: false,
                    reference: false,
                    constant: false,
                    shared: shared.has(name),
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
            frames.push(
                call(fn, base >>> 0, { file: functions[fn].file, line: functions[fn].start }),
            );
            // Each print writes one line: its fields are counted from its start.
            if (functionName(fn) === WALK) read = [];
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
            const walk = functionName(sites[id]?.fn) === WALK;
            if (size === 4 && nodes.has(address) && walk) {
                if (read.length >= FIELD_LIMIT) throw new Stopped();
                read.push(word(address) | 0);
                step({
                    kind: "field",
                    node: address,
                    value: read.at(-1),
                    count: read.length,
                    text: read.map(field).join(""),
                    link: pointing(frames.at(-1), address),
                });
            }
            return ptr;
        },
        load_val_i32: (id, value) => value,
        load_val_i64: (id, value) => value,
        load_val_f32: (id, value) => value,
        load_val_f64: (id, value) => value,
    };
    // The print's variable that points at a node: of those that do, the one declared last.
    function pointing(frame, address) {
        const vars = functions[frame.fn].vars;
        const found = vars
            .map((variable, index) => ({ variable, index }))
            .filter(
                ({ variable, index }) =>
                    frame.live[index] &&
                    frame.set[index] &&
                    word(frame.base + variable.offset) === address,
            )
            .sort((one, other) => one.variable.line - other.variable.line)
            .at(-1);
        return found
            ? { name: found.variable.name, fn: frame.fn, shared: shared.has(found.variable.name) }
            : null;
    }
    const write = lineWriter(
        (text) => {
            lines += 1;
            step({ kind: "line", number: lines, text });
        },
        (text) => {
            stdout += text;
        },
    );
    const output = full
        ? new FullDevice(write, (size) => step({ kind: "write-failed", size }))
        : new ConsoleStdout(write);
    // The report on standard error is one step, taken where its first write is made.
    const errors = new ConsoleStdout((chunk) => {
        stderr += new TextDecoder().decode(chunk);
        if (steps.at(-1)?.kind !== "report") step({ kind: "report" });
        steps.at(-1).text = stderr;
    });
    // The test allocator reads its setting from the environment, and the C library copies the
    // environment onto the heap as it reads it. Every run is given the setting, 0 where none
    // fails, its number in three digits: so the copy takes the same room in every run, and each
    // node is made at the same address whichever allocation fails, or none.
    const environment = [`LINKWALK_FAIL_ALLOCATION=${String(fail).padStart(3, "0")}`];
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
