// SPDX-FileCopyrightText: 2026 The linkwalk developers
// SPDX-License-Identifier: MIT
// Makes the recording copy of a module for the page's step-through. binaryen's wasm-opt
// --instrument-memory adds a call to the page before every load and store; the calls are kept in
// the project's own functions and taken out of the C library's. Where a function keeps its
// variables in memory (a build with -O0), a call is added where it sets its frame base, so that
// the page knows each call's frame and reads its variables there. The copy is checked to be the
// module itself but for those calls. From the debug information of the same build with -g the
// recording takes each access's file, line and function, each function's variables that hold a
// link (a Node * or a Node &) with their place in its frame, the static ones with their address,
// and the project's source files that its line table names, read as they are.
//
// Usage: node page/record.mjs WASM-OPT OBJDUMP SYMBOLIZER DWARFDUMP SOURCE-DIR BINARY-DIR MODULE
//                             LINES OUTPUT
//   WASM-OPT    binaryen's wasm-opt
//   OBJDUMP     LLVM's llvm-objdump, which lists each instruction of the module with its offset
//   SYMBOLIZER  LLVM's llvm-symbolizer, which reads a code offset's file and line from DWARF
//   DWARFDUMP   LLVM's llvm-dwarfdump, which lists the functions, their variables and the files
//   SOURCE-DIR  the project's folder: files under it are the project's, named by file alone
//   BINARY-DIR  the build's folder, whose files (WASI's headers among them) are not the project's
//   MODULE      the stripped module to record, as the page holds it
//   LINES       the same build with -g: every section but the custom ones must be MODULE's
//   OUTPUT      a JSON file: the recording copy (base64), the sites, functions and sources
//
// The instrumentation numbers loads and stores together, 1, 2, 3 ..., in the order binaryen
// walks the code, which is the order they stand in the module. That order is checked: the n-th
// load or store that binaryen instrumented is the n-th the objdump lists, of the same kind and
// offset, so the n-th's code offset, and through the line table its source line, are its own.
import { execFileSync } from "node:child_process";
import { mkdtempSync, readFileSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { basename, isAbsolute, join, resolve, sep } from "node:path";

const [wasmOpt, objdump, symbolizer, dwarfdump, sourceDir, binaryDir, module, lines, output] =
    process.argv.slice(2);
if (!output) {
    console.error(
        "usage: node record.mjs WASM-OPT OBJDUMP SYMBOLIZER DWARFDUMP SOURCE-DIR " +
            "BINARY-DIR MODULE LINES OUTPUT",
    );
    process.exit(2);
}
const fail = (message) => {
    console.error(`record.mjs: ${module}: ${message}`);
    process.exit(1);
};
// A tool's output; where it fails, its own message, and the command that failed. A last argument
// that is an object gives what the tool reads on its standard input.
const run = (program, ...args) => {
    const input = typeof args.at(-1) === "object" ? args.pop().input : undefined;
    try {
        return execFileSync(program, args, {
            encoding: "utf8",
            maxBuffer: 1 << 28,
            input,
            stdio: [input ? "pipe" : "ignore", "pipe", "pipe"],
        });
    } catch (error) {
        const said = `${error.stderr ?? ""}`.trim() || error.message;
        return fail(`${[program, ...args].join(" ")} failed:\n${said}`);
    }
};

// A module's sections but its custom ones (id 0): what runs, as the bytes that hold it.
function sections(bytes) {
    const found = [];
    let at = 8;
    const leb = () => {
        let value = 0;
        for (let shift = 0; ; shift += 7) {
            const byte = bytes[at++];
            value += (byte & 0x7f) * 2 ** shift;
            if (byte < 0x80) return value;
        }
    };
    while (at < bytes.length) {
        const id = bytes[at++];
        const size = leb();
        if (id !== 0) found.push(Buffer.from(bytes.subarray(at, at + size)).toString("hex"));
        at += size;
    }
    return found.join(" ");
}
const read = (file) => {
    try {
        return readFileSync(file);
    } catch (error) {
        return fail(error.message);
    }
};
if (sections(read(module)) !== sections(read(lines))) {
    fail(`${lines} is not the same code and data: its lines would not be the module's`);
}

// Binaryen's text of a module, read as nested lists; strings stay whole, as one atom, and a
// comment (";;" to the line's end) is left out.
function parse(text) {
    const root = [];
    const stack = [root];
    const token = /\s*(?:(\()|(\))|("(?:[^"\\]|\\.)*")|;;[^\n]*|([^\s()";]+))/gy;
    let match;
    while ((match = token.exec(text)) && match[0].trim() !== "") {
        if (match[1]) {
            const list = [];
            stack.at(-1).push(list);
            stack.push(list);
        } else if (match[2]) {
            stack.pop();
        } else if (match[3] ?? match[4]) {
            stack.at(-1).push(match[3] ?? match[4]);
        }
    }
    return root[0];
}
const print = (node) => (Array.isArray(node) ? `(${node.map(print).join(" ")})` : node);
const project = resolve(sourceDir) + sep;
const build = resolve(binaryDir) + sep;
const ours = (file) => file.startsWith(project) && !file.startsWith(build);

// The project's functions as the debug information has them: where each starts in the code, the
// local that holds its frame base, and its variables that hold a link, by their place in the
// frame; and the static variables that hold a link, by address.
const functions = [];
const statics = [];
{
    const entries = [];
    for (const line of run(dwarfdump, "--debug-info", lines).split("\n")) {
        const tag = /^0x[0-9a-f]+:( *)(DW_TAG_\w+|NULL)/.exec(line);
        const attribute = /^\s+(DW_AT_\w+)\s+\((.*)\)$/.exec(line);
        // A block's ranges, one a line under its DW_AT_ranges: "[0x2a3, 0x2f8)".
        const range = /^\s+\[(0x[0-9a-f]+), (0x[0-9a-f]+)\)/.exec(line);
        if (tag) entries.push({ tag: tag[2], depth: tag[1].length, at: {}, ranges: [] });
        else if (attribute && entries.length > 0) entries.at(-1).at[attribute[1]] = attribute[2];
        else if (range && entries.length > 0) entries.at(-1).ranges.push([+range[1], +range[2]]);
    }
    const text = (value) => /"(.*)"/.exec(value ?? "")?.[1];
    const type = (entry) => / ("[^"]*")$/.exec(entry.at.DW_AT_type ?? "")?.[1] ?? "";
    const link = (entry) => /^"(const )?Node (\*|&)( ?const)?"$/.test(type(entry));
    let current = null;
    // The blocks the entry stands in, innermost last: a variable declared in one is in scope only
    // while its function's code is in the block's ranges, as a debugger shows it.
    const blocks = [];
    for (const entry of entries) {
        if (current && entry.depth <= current.depth) current = null;
        while (blocks.length > 0 && entry.depth <= blocks.at(-1).depth) blocks.pop();
        if (current && entry.tag === "DW_TAG_lexical_block") {
            const { DW_AT_low_pc: low, DW_AT_high_pc: high } = entry.at;
            const ranges = low && high ? [[Number(low), Number(high)]] : entry.ranges;
            blocks.push({ depth: entry.depth, ranges });
        }
        const file = text(entry.at.DW_AT_decl_file) ?? "";
        if (entry.tag === "DW_TAG_subprogram" && entry.at.DW_AT_low_pc && ours(file)) {
            const base = /DW_OP_WASM_location 0x0 (0x[0-9a-f]+)/.exec(entry.at.DW_AT_frame_base);
            current = {
                depth: entry.depth,
                name: text(entry.at.DW_AT_name),
                file,
                start: Number(entry.at.DW_AT_decl_line),
                low: Number(entry.at.DW_AT_low_pc),
                base: base ? Number(base[1]) : -1,
                vars: [],
            };
            functions.push(current);
        } else if (/^DW_TAG_(variable|formal_parameter)$/.test(entry.tag) && link(entry)) {
            const slot = /^DW_OP_fbreg ([+-]\d+)$/.exec(entry.at.DW_AT_location ?? "");
            const address = /^DW_OP_addr (0x[0-9a-f]+)$/.exec(entry.at.DW_AT_location ?? "");
            if (current && slot) {
                const scope = blocks.at(-1)?.ranges;
                current.vars.push([
                    text(entry.at.DW_AT_name),
                    Number(slot[1]),
                    ...(scope ? [scope] : []),
                ]);
            }
            if (!current && address && ours(file)) {
                statics.push([text(entry.at.DW_AT_name), Number(address[1])]);
            }
        }
    }
}
if (functions.length === 0) fail(`${lines} names no function of the project's code`);

// The functions as the objdump lists them, in the module's order, binaryen's $0, $1, ...; their
// loads and stores, and the calls each makes.
const listed = [];
const starts = [];
const calls = [];
for (const line of run(objdump, "-d", module).split("\n")) {
    // "  4ee: 36 02 04  \ti32.store\t4": the offset, the bytes, the instruction, its memory offset.
    const match = /^\s*([0-9a-f]+):[ 0-9a-f]+\t([fi](?:32|64)\.(?:load|store)\S*)\t(\d+)/.exec(
        line,
    );
    const call = /^\s*([0-9a-f]+):[ 0-9a-f]+\tcall\t(\d+)/.exec(line);
    const start = /^([0-9a-f]+) <(.*)>:$/.exec(line);
    if (match) {
        listed.push({ at: Number.parseInt(match[1], 16), kind: match[2], offset: +match[3] });
    } else if (call) {
        (calls[starts.length - 1] ??= []).push({
            at: Number.parseInt(call[1], 16),
            target: Number(call[2]),
        });
    } else if (start && start[2] !== "CODE") {
        starts.push(Number.parseInt(start[1], 16));
    }
}
// Each project function's number in the module: the last that starts at or before its code.
for (const fn of functions) fn.index = starts.findLastIndex((start) => start <= fn.low);
const byIndex = new Map(functions.map((fn, index) => [`$${fn.index}`, index]));

const scratch = mkdtempSync(join(tmpdir(), "linkwalk-record-"));
const file = (name) => join(scratch, name);
let copy;
let original;
let instrumented;
try {
    // The module as binaryen writes it, which may put a function's locals in another order.
    run(wasmOpt, module, "-o", file("module.wasm"));
    run(wasmOpt, module, "--instrument-memory", "-o", file("memory.wasm"));
    original = parse(run(wasmOpt, file("module.wasm"), "--print"));
    instrumented = parse(run(wasmOpt, file("memory.wasm"), "--print"));
} finally {
    rmSync(scratch, { recursive: true, force: true });
}

// The calls the instrumentation added, by name: each passes its last operand through.
let hooks = new Map();
const hooksOf = (forms) =>
    new Map(
        forms
            .filter((form) => form[0] === "import" && form[1] === '"env"')
            .map((form) => [form[3][1], form[2].slice(1, -1)]),
    );
hooks = hooksOf(instrumented);
if (hooks.size === 0) fail("wasm-opt added no calls: no load or store was instrumented");

// Takes the added calls out of a function, and lists its loads and stores in the order binaryen
// walks them (operands first): kind, offset and the number the instrumentation gave each.
const accesses = [];
let copied = false;
function strip(node) {
    if (!Array.isArray(node)) return node;
    if (node[0] === "call" && hooks.has(node[1])) {
        return strip(node.at(-1));
    }
    // A call made known to the page: the call itself is the block's last.
    if (node[0] === "block" && node.some((child) => hooks.get(child?.[1]) === "at")) {
        return strip(node.at(-1));
    }
    // An access's first operand: for a load or a store, the call that passes its address on.
    const first = node.find(Array.isArray);
    const hook = first?.[0] === "call" ? (hooks.get(first[1]) ?? "") : "";
    const id = hook && Number(first[2][1]);
    const stripped = node.map(strip);
    const access = /^[fi](32|64)\.(load|store)/.exec(node[0]);
    if (access) {
        if (!hook.endsWith("_ptr") && !copied) fail(`a ${node[0]} was not instrumented`);
        const offset = Number(
            /^offset=(\d+)$/.exec(node.find((atom) => /^offset=/.test(atom)) ?? "offset=0")[1],
        );
        accesses.push({ id, kind: node[0], offset });
    }
    return stripped;
}
const isHook = (form) => form[0] === "type" || (form[0] === "import" && form[1] === '"env"');
const withoutHooks = (forms) => forms.filter((form) => !isHook(form)).map(strip);
const originalForms = original.filter((form) => form[0] !== "type");
if (print(withoutHooks(instrumented)) !== print(originalForms)) {
    fail("the recording copy is not the module with calls added before its loads and stores");
}
accesses.forEach(({ id }, index) => {
    if (id !== index + 1) fail(`the instrumentation's numbers are not in the code's order`);
});
if (
    listed.length !== accesses.length ||
    listed.some(
        (access, index) =>
            access.kind !== accesses[index].kind || access.offset !== accesses[index].offset,
    )
) {
    fail(`its ${listed.length} loads and stores are not the ${accesses.length} instrumented`);
}

// The copy: the C library's functions as they were, the project's with their calls, a call that
// passes on the stack pointer where the function reads it first, on entry, and one that passes
// on the frame base where the function sets it (its first set of that local).
const [enter, frame, at] = ["$linkwalk_enter", "$linkwalk_frame", "$linkwalk_at"];
let stack;
// Each call of the project's code is made known to the page first, by a number after the loads'
// and stores', whose line is the call's: so a caller's line is known while its callee runs. The
// n-th call binaryen walks in a function is the n-th the objdump lists in it, to the same
// function (numbered after the imports).
const imported = original.filter((form) => form[0] === "import").length;
const results = new Map(
    instrumented.flatMap((form) => {
        const header = form[0] === "func" ? form : form[0] === "import" ? form[3] : null;
        return header ? [[header[1], header.find((part) => part?.[0] === "result")?.[1]]] : [];
    }),
);
const callSites = [];
const markCalls = (node, listedCalls, name) => {
    if (!Array.isArray(node)) return node;
    const inner = node.map((child) => markCalls(child, listedCalls, name));
    if (node[0] !== "call" || hooks.has(node[1]) || [enter, frame].includes(node[1])) return inner;
    const call = listedCalls.shift();
    const target = /^\$fimport\$(\d+)$/.exec(node[1])?.[1] ?? imported + Number(node[1].slice(1));
    if (Number(target) !== call?.target) fail(`${name}'s calls are not those the objdump lists`);
    callSites.push(call);
    const id = String(listed.length + callSites.length);
    const result = results.get(node[1]);
    return [
        "block",
        ...(result ? [["result", result]] : []),
        ["call", at, ["i32.const", id]],
        inner,
    ];
};
const forms = instrumented.map((form) => {
    if (form[0] !== "func") return form;
    const index = byIndex.get(form[1]);
    if (index === undefined) return strip(form);
    const fn = functions[index];
    const listedCalls = [...(calls[fn.index] ?? [])];
    const known = (marked) => {
        const done = markCalls(marked, listedCalls, fn.name);
        if (listedCalls.length > 0) fail(`${fn.name} makes calls binaryen does not show`);
        return done;
    };
    if (fn.base < 0) return known(form);
    // Its first read of a global is of the stack pointer, the top of the frame it makes below.
    let [entered, found] = [false, false];
    const mark = (node) => {
        if (!Array.isArray(node) || found) return node;
        const call = (hook, value = node) => ["call", hook, ["i32.const", String(index)], value];
        if (node[0] === "global.get" && !entered) {
            entered = true;
            if (node[1] !== (stack ??= node[1])) fail(`${fn.name} reads no stack pointer first`);
            return call(enter);
        }
        if (/^local\.(set|tee)$/.test(node[0]) && node[1] === `$${fn.base}`) {
            found = true;
            return [node[0], node[1], call(frame, node[2])];
        }
        return node.map(mark);
    };
    const marked = form.map(mark);
    if (found && entered) return known(marked);
    // An optimised build keeps its variables in locals: its calls are known without frames.
    if (fn.vars.length > 0) fail(`${fn.name} never sets its frame base, local ${fn.base}`);
    fn.base = -1;
    return known(form);
});
forms.splice(
    forms.findLastIndex((form) => form[0] === "import") + 1,
    0,
    ...[
        ["enter", enter],
        ["frame", frame],
    ].map(([name, hook]) => [
        "import",
        '"env"',
        `"${name}"`,
        ["func", hook, ["param", "i32", "i32"], ["result", "i32"]],
    ]),
    ["import", '"env"', '"at"', ["func", at, ["param", "i32"]]],
);
// The copy as binaryen's text gives it, assembled: the module itself goes the same way, as the
// text form writes an empty function's body, which the binary has not, as a nop.
const made = mkdtempSync(join(tmpdir(), "linkwalk-record-"));
const assemble = (text, name) => {
    writeFileSync(join(made, `${name}.wat`), print(text));
    run(wasmOpt, join(made, `${name}.wat`), "-o", join(made, `${name}.wasm`));
    return readFileSync(join(made, `${name}.wasm`));
};
try {
    copy = assemble(forms, "copy");
    const itself = parse(run(wasmOpt, "--print", "-", { input: assemble(original, "module") }));
    const again = parse(run(wasmOpt, "--print", "-", { input: copy }));
    // Checked again as made: the module itself, but for calls that pass a value through.
    hooks = hooksOf(again);
    copied = true;
    // Binaryen numbers the labels it reads in order, the added blocks' among them: each
    // function's are renumbered in the order they stand.
    const labels = (forms) =>
        forms
            .map((form) => {
                const names = new Map();
                return print(form).replace(/\$label\$\d+/g, (name) => {
                    if (!names.has(name)) names.set(name, `$label$${names.size}`);
                    return names.get(name);
                });
            })
            .join(" ");
    if (labels(withoutHooks(again)) !== labels(itself.filter((form) => form[0] !== "type"))) {
        fail("the recording copy is not the module with calls added");
    }
} finally {
    rmSync(made, { recursive: true, force: true });
}

// The project's source files, as its line table names them: each is put in the recording.
const named = new Set();
let directories = [];
for (const line of run(dwarfdump, "--debug-line", lines).split("\n")) {
    const directory = /^include_directories\[\s*(\d+)\] = "(.*)"$/.exec(line);
    const name = /^\s+name: "(.*)"$/.exec(line);
    const index = /^\s+dir_index: (\d+)$/.exec(line);
    if (/^debug_line\[/.test(line)) directories = [];
    if (directory) directories[Number(directory[1])] = directory[2];
    if (name) named.last = name[1];
    if (index && named.last !== undefined) {
        const path = isAbsolute(named.last)
            ? named.last
            : join(directories[Number(index[1])] ?? "", named.last);
        if (ours(path)) named.add(path);
        named.last = undefined;
    }
}
const files = [...named].sort();
const sources = files.map((path) => readFileSync(path, "utf8"));
const fileIndex = (path) => {
    const index = files.indexOf(path);
    if (index < 0) fail(`${path} holds project code, but the line table does not name it`);
    return index;
};

// Each access's and call's file, line and function, where the innermost of them is the project's
// own code; each line must be one of its file's, and not an empty one.
const found = JSON.parse(
    run(
        symbolizer,
        `--obj=${lines}`,
        "--output-style=JSON",
        "--functions=short",
        ...[...listed, ...callSites].map(({ at }) => `0x${at.toString(16)}`),
    ),
);
const sites = {};
[...listed, ...callSites].forEach((access, index) => {
    const where = found[index]?.Symbol?.[0];
    let fn = functions.findIndex((candidate) => candidate.low === Number(where?.StartAddress));
    // A function the compiler put inline has no code of its own: it is known by its name.
    if (fn < 0 && where?.FunctionName && ours(where.FileName)) {
        fn = functions.findIndex((candidate) => candidate.name === where.FunctionName);
        if (fn < 0) {
            fn =
                functions.push({
                    name: where.FunctionName,
                    start: where.StartLine,
                    low: -1,
                    file: where.StartFileName || where.FileName,
                    vars: [],
                }) - 1;
        }
    }
    if (fn >= 0 && ours(where.FileName) && where.Line > 0) {
        const text = sources[fileIndex(where.FileName)].split("\n")[where.Line - 1] ?? "";
        if (text.trim() === "") fail(`${where.FileName}:${where.Line} is no line of code`);
        sites[index + 1] = [fileIndex(where.FileName), where.Line, fn, access.at];
    }
});
if (Object.keys(sites).length === 0) fail(`${lines} gives no line of the project's code`);

// Each function's lines: from its first, which must name it (or the name a macro of the sources
// gives it), as the file the build was compiled from does, to the closing brace that ends it,
// alone on its line.
const recorded = functions.map((fn) => {
    const text = sources[fileIndex(fn.file)].split("\n");
    const name = fn.name.replace(/<.*>$/, "");
    const macro = new RegExp(`^#define (\\w+) ${name}$`, "m").exec(sources.join("\n"))?.[1];
    if (![name, macro].some((known) => known && text[fn.start - 1]?.includes(known))) {
        fail(`${fn.file}:${fn.start} does not begin ${fn.name}: it is not the file compiled`);
    }
    const end = text.findIndex((line, index) => index >= fn.start && line === "}") + 1;
    if (end === 0) fail(`${fn.name} has no end in ${fn.file}`);
    return {
        name: fn.name.replace(/<.*>$/, ""),
        file: fileIndex(fn.file),
        start: fn.start,
        end,
        vars: fn.vars,
    };
});
writeFileSync(
    output,
    `${JSON.stringify({
        format: 1,
        module: copy.toString("base64"),
        files: files.map((path) => basename(path)),
        sources,
        functions: recorded.map((fn) => ({
            ...fn,
            vars: fn.vars.map(([name, offset, scope]) => ({ name, offset, scope: scope ?? null })),
        })),
        statics: statics.map(([name, address]) => ({ name, address })),
        sites: Object.fromEntries(
            Object.entries(sites).map(([id, [file, line, fn, pc]]) => [id, { file, line, fn, pc }]),
        ),
    })}\n`,
);
