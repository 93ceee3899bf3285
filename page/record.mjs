// SPDX-FileCopyrightText: 2026 The linkwalk developers
// SPDX-License-Identifier: MIT
// Makes the recording copy of a module for the page's step-through. binaryen's wasm-opt
// --instrument-memory adds a call to the page before every load and store; the calls are kept in
// the program's own functions and taken out of the C library's. Where a function keeps its
// variables in memory (a build with -O0), a call is added where it sets its frame base, so that
// the page knows each call's frame and reads its variables there. The copy is checked to be the
// module itself but for those calls. From the debug information of the same build with -g the
// recording takes each access's file, line and function, each function's variables that hold a
// link (a Node * or a Node &) with their place in its frame, the static ones with their address,
// and the program's source files that its line table names, read as they are. What it writes is
// described, and checked before it is written, in page/recording.js.
//
// Usage: node page/record.mjs WASM-OPT OBJDUMP SYMBOLIZER DWARFDUMP SOURCE-DIR BINARY-DIR MODULE
//                             LINES OUTPUT
//   WASM-OPT    binaryen's wasm-opt
//   OBJDUMP     LLVM's llvm-objdump, which lists each instruction of the module with its offset
//   SYMBOLIZER  LLVM's llvm-symbolizer, which reads a code offset's file and line from DWARF
//   DWARFDUMP   LLVM's llvm-dwarfdump, which lists the functions, their variables and the files
//   SOURCE-DIR  the project's folder: the program's files are under it, named by file alone
//   BINARY-DIR  the build's folder, whose files (WASI's headers among them) are not the program's
//   MODULE      the stripped module to record, as the page holds it
//   LINES       the same build with -g: every section but the custom ones must be MODULE's
//   OUTPUT      a JSON file: the recording (page/recording.js)
//
// The instrumentation numbers loads and stores together, 1, 2, 3 ..., in the order binaryen
// walks the code, which is the order they stand in the module. That order is checked: the n-th
// load or store that binaryen instrumented is the n-th the objdump lists, of the same kind and
// offset, so the n-th's code offset, and through the line table its source line, are its own.
//
// The work is done in phases, each a function below that takes what it needs and returns what it
// found, in the order main at the end calls them. A phase that finds its input is not what it
// expects throws a Refusal, which main reports.
import { execFileSync } from "node:child_process";
import { mkdtempSync, readFileSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { basename, isAbsolute, join, resolve, sep } from "node:path";
import { FORMAT, checkRecording } from "./recording.js";

// What this program refuses to record, and why: main reports it as the module's error.
class Refusal extends Error {}
const refuse = (message) => {
    throw new Refusal(message);
};

// A tool's output; where it fails, its own message, and the command that failed. input: what the
// tool reads on its standard input.
function run(program, args, input) {
    try {
        return execFileSync(program, args, {
            encoding: "utf8",
            maxBuffer: 1 << 28,
            input,
            stdio: [input ? "pipe" : "ignore", "pipe", "pipe"],
        });
    } catch (error) {
        const said = `${error.stderr ?? ""}`.trim() || error.message;
        return refuse(`${[program, ...args].join(" ")} failed:\n${said}`);
    }
}
function read(file) {
    try {
        return readFileSync(file);
    } catch (error) {
        return refuse(error.message);
    }
}
// A folder made for fn's files, removed once fn returns or throws.
function inScratch(fn) {
    const scratch = mkdtempSync(join(tmpdir(), "linkwalk-record-"));
    try {
        return fn((name) => join(scratch, name));
    } finally {
        rmSync(scratch, { recursive: true, force: true });
    }
}

// Which files hold the program's code: those under the project's folder, but not the build's
// (where WASI's headers are) and not the test allocator. The allocator that ?fail=N needs is
// linked into the recorded builds so that the page can make an allocation fail, but it is test
// code, not the program's: the page must neither show it as the program's nor step into it.
// fault/ is the folder of what makes the program fail on purpose, which none of its files is in;
// the allocator, failing_malloc.cpp, is known by its name too, as tests/e2e/ held it before.
function programFiles(sourceDir, binaryDir) {
    const project = resolve(sourceDir) + sep;
    const build = resolve(binaryDir) + sep;
    const notTheProgram = (path) =>
        path.startsWith(`${project}fault${sep}`) || basename(path) === "failing_malloc.cpp";
    return (path) => path.startsWith(project) && !path.startsWith(build) && !notTheProgram(path);
}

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
// The build with -g must be the module's code and data, or its lines would be another's.
function checkSameCode(module, lines) {
    if (sections(read(module)) !== sections(read(lines))) {
        refuse(`${lines} is not the same code and data: its lines would not be the module's`);
    }
}

// llvm-dwarfdump --debug-info's entries, each with its tag, its depth in the tree, its attributes
// by name, and the ranges listed under its DW_AT_ranges.
function dwarfEntries(text) {
    const entries = [];
    for (const line of text.split("\n")) {
        const tag = /^0x[0-9a-f]+:( *)(DW_TAG_\w+|NULL)/.exec(line);
        const attribute = /^\s+(DW_AT_\w+)\s+\((.*)\)$/.exec(line);
        // A block's ranges, one a line under its DW_AT_ranges: "[0x2a3, 0x2f8)".
        const range = /^\s+\[(0x[0-9a-f]+), (0x[0-9a-f]+)\)/.exec(line);
        if (tag) entries.push({ tag: tag[2], depth: tag[1].length, at: {}, ranges: [] });
        else if (attribute && entries.length > 0) entries.at(-1).at[attribute[1]] = attribute[2];
        else if (range && entries.length > 0) entries.at(-1).ranges.push([+range[1], +range[2]]);
    }
    return entries;
}

// The program's functions as the debug information has them: where each starts in the code, the
// local that holds its frame base, and its variables that hold a link, by their place in the
// frame; and the static variables that hold a link, by address. Files are paths here.
function readDebugInfo(entries, isProgram, lines) {
    const text = (value) => /"(.*)"/.exec(value ?? "")?.[1];
    const functions = [];
    const statics = [];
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
        const line = Number(entry.at.DW_AT_decl_line);
        // A link's type as the dump names it: "Node *", "const Node *", "Node *const", "Node &".
        const type = / "([^"]*)"$/.exec(entry.at.DW_AT_type ?? "")?.[1] ?? "";
        const link = /^(const )?Node (\*|&)( ?const)?$/.exec(type);
        if (entry.tag === "DW_TAG_subprogram" && entry.at.DW_AT_low_pc && isProgram(file)) {
            const base = /DW_OP_WASM_location 0x0 (0x[0-9a-f]+)/.exec(entry.at.DW_AT_frame_base);
            current = {
                depth: entry.depth,
                name: text(entry.at.DW_AT_name),
                file,
                start: line,
                low: Number(entry.at.DW_AT_low_pc),
                base: base ? Number(base[1]) : -1,
                vars: [],
            };
            functions.push(current);
        } else if (/^DW_TAG_(variable|formal_parameter)$/.test(entry.tag) && link) {
            const slot = /^DW_OP_fbreg ([+-]\d+)$/.exec(entry.at.DW_AT_location ?? "");
            const address = /^DW_OP_addr (0x[0-9a-f]+)$/.exec(entry.at.DW_AT_location ?? "");
            if (current && slot) {
                current.vars.push({
                    name: text(entry.at.DW_AT_name),
                    offset: Number(slot[1]),
                    line,
                    parameter: entry.tag === "DW_TAG_formal_parameter",
                    reference: link[2] === "&",
                    constant: link[3] !== undefined,
                    scope: blocks.at(-1)?.ranges ?? null,
                });
            }
            if (!current && address && isProgram(file)) {
                statics.push({
                    name: text(entry.at.DW_AT_name),
                    address: Number(address[1]),
                    file,
                    line,
                });
            }
        }
    }
    if (functions.length === 0) refuse(`${lines} names no function of the program's code`);
    return { functions, statics };
}

// The functions as llvm-objdump -d lists them, in the module's order, binaryen's $0, $1, ...:
// where each starts, the loads and stores of all of them in order, and the calls each makes.
function listCode(text) {
    const accesses = [];
    const starts = [];
    const calls = [];
    for (const line of text.split("\n")) {
        // "  4ee: 36 02 04  \ti32.store\t4": the offset, the bytes, the instruction, its memory
        // offset.
        const access = /^\s*([0-9a-f]+):[ 0-9a-f]+\t([fi](?:32|64)\.(?:load|store)\S*)\t(\d+)/.exec(
            line,
        );
        const call = /^\s*([0-9a-f]+):[ 0-9a-f]+\tcall\t(\d+)/.exec(line);
        const start = /^([0-9a-f]+) <(.*)>:$/.exec(line);
        if (access) {
            accesses.push({
                at: Number.parseInt(access[1], 16),
                kind: access[2],
                offset: +access[3],
            });
        } else if (call) {
            (calls[starts.length - 1] ??= []).push({
                at: Number.parseInt(call[1], 16),
                target: Number(call[2]),
            });
        } else if (start && start[2] !== "CODE") {
            starts.push(Number.parseInt(start[1], 16));
        }
    }
    return { accesses, starts, calls };
}

// Each of the program's functions with its number in the module: that of the last function that
// starts at or before its code.
const numbered = (functions, starts) =>
    functions.map((fn) => ({ ...fn, index: starts.findLastIndex((start) => start <= fn.low) }));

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

// The module as binaryen writes it (which may put a function's locals in another order), and
// with binaryen's calls before every load and store, each as binaryen's text read into lists.
function instrument(wasmOpt, module) {
    return inScratch((file) => {
        run(wasmOpt, [module, "-o", file("module.wasm")]);
        run(wasmOpt, [module, "--instrument-memory", "-o", file("memory.wasm")]);
        return {
            original: parse(run(wasmOpt, [file("module.wasm"), "--print"])),
            instrumented: parse(run(wasmOpt, [file("memory.wasm"), "--print"])),
        };
    });
}

// The calls the page serves, by the name the module's text calls them: each imported from "env",
// named as the page's import object names it, and each passes its last operand through.
const hooksOf = (forms) =>
    new Map(
        forms
            .filter((form) => form[0] === "import" && form[1] === '"env"')
            .map((form) => [form[3][1], form[2].slice(1, -1)]),
    );

// A function, or any form, with the page's calls taken out, and its loads and stores in the order
// binaryen walks them (operands first): kind, offset and the number the instrumentation gave
// each. mode "instrumented": every load and store must pass its address through binaryen's call,
// as wasm-opt's output has it; mode "copy": the copy's, where the C library's stand without.
function strip(form, hooks, mode) {
    const accesses = [];
    const walk = (node) => {
        if (!Array.isArray(node)) return node;
        if (node[0] === "call" && hooks.has(node[1])) return walk(node.at(-1));
        // A call made known to the page: the call itself is the block's last.
        if (node[0] === "block" && node.some((child) => hooks.get(child?.[1]) === "at")) {
            return walk(node.at(-1));
        }
        // An access's first operand: for a load or a store, the call that passes its address on.
        const first = node.find(Array.isArray);
        const hook = first?.[0] === "call" ? (hooks.get(first[1]) ?? "") : "";
        const id = hook && Number(first[2][1]);
        const stripped = node.map(walk);
        const access = /^[fi](32|64)\.(load|store)/.exec(node[0]);
        if (access) {
            if (!hook.endsWith("_ptr") && mode === "instrumented") {
                refuse(`a ${node[0]} was not instrumented`);
            }
            const offset = /^offset=(\d+)$/.exec(node.find((atom) => /^offset=/.test(atom)) ?? "");
            accesses.push({ id, kind: node[0], offset: offset ? Number(offset[1]) : 0 });
        }
        return stripped;
    };
    return { form: walk(form), accesses };
}
// A module's forms without the page's calls, their imports and the types: as the module was.
function withoutHooks(forms, mode) {
    const hooks = hooksOf(forms);
    const kept = forms.filter(
        (form) => form[0] !== "type" && !(form[0] === "import" && form[1] === '"env"'),
    );
    const stripped = kept.map((form) => strip(form, hooks, mode));
    return {
        forms: stripped.map(({ form }) => form),
        accesses: stripped.flatMap(({ accesses }) => accesses),
    };
}

// wasm-opt's instrumented module must be the module with calls before its loads and stores, the
// calls numbered in the code's order, and its loads and stores those the objdump listed: then the
// n-th call's number is the n-th listed access's.
function compare(original, instrumented, listed) {
    if (hooksOf(instrumented).size === 0) {
        refuse("wasm-opt added no calls: no load or store was instrumented");
    }
    const { forms, accesses } = withoutHooks(instrumented, "instrumented");
    if (print(forms) !== print(original.filter((form) => form[0] !== "type"))) {
        refuse("the recording copy is not the module with calls added before its loads and stores");
    }
    accesses.forEach(({ id }, index) => {
        if (id !== index + 1) refuse(`the instrumentation's numbers are not in the code's order`);
    });
    if (
        listed.length !== accesses.length ||
        listed.some(
            (access, index) =>
                access.kind !== accesses[index].kind || access.offset !== accesses[index].offset,
        )
    ) {
        refuse(`its ${listed.length} loads and stores are not the ${accesses.length} instrumented`);
    }
}

// The names the copy's added calls have in its text.
const [enter, frame, at] = ["$linkwalk_enter", "$linkwalk_frame", "$linkwalk_at"];

// Each call a function of the program makes, made known to the page first by a call of "at"
// with a number after the loads' and stores', whose line is the call's: so a caller's line is
// known while its callee runs. The n-th call binaryen walks in a function is the n-th the objdump
// lists in it (listedCalls), to the same function (numbered after the module's imports, of
// which there are imported); results: each function's result type, by name; next: the number
// the first call takes. Returns the function so marked and its calls, as the objdump lists them.
function markCalls(form, fn, listedCalls, { hooks, results, imported, next }) {
    const pending = [...listedCalls];
    const marked = [];
    const walk = (node) => {
        if (!Array.isArray(node)) return node;
        const inner = node.map(walk);
        if (node[0] !== "call" || hooks.has(node[1]) || [enter, frame].includes(node[1])) {
            return inner;
        }
        const call = pending.shift();
        const target =
            /^\$fimport\$(\d+)$/.exec(node[1])?.[1] ?? imported + Number(node[1].slice(1));
        if (Number(target) !== call?.target) {
            refuse(`${fn.name}'s calls are not those the objdump lists`);
        }
        marked.push(call);
        const result = results.get(node[1]);
        return [
            "block",
            ...(result ? [["result", result]] : []),
            ["call", at, ["i32.const", String(next + marked.length - 1)]],
            inner,
        ];
    };
    const done = walk(form);
    if (pending.length > 0) refuse(`${fn.name} makes calls binaryen does not show`);
    return { form: done, calls: marked };
}

// A function of the program with a call that passes on the stack pointer where it first reads
// it, on entry, and one that passes on the frame base where it sets it (its first set of that
// local), both with the function's number (index). Its first read of a global must be of the
// stack pointer, the top of the frame it makes below: the global that the first function read
// first (stack, undefined for the first). Returns the function so marked, or null where it never
// sets a frame base (an optimised build keeps its variables in locals, and its calls are known
// without frames), and the global it read first.
function markFrame(form, fn, index, stack) {
    let [entered, found] = [false, false];
    let global = stack;
    const mark = (node) => {
        if (!Array.isArray(node) || found) return node;
        const call = (hook, value = node) => ["call", hook, ["i32.const", String(index)], value];
        if (node[0] === "global.get" && !entered) {
            entered = true;
            global ??= node[1];
            if (node[1] !== global) refuse(`${fn.name} reads no stack pointer first`);
            return call(enter);
        }
        if (/^local\.(set|tee)$/.test(node[0]) && node[1] === `$${fn.base}`) {
            found = true;
            return [node[0], node[1], call(frame, node[2])];
        }
        return node.map(mark);
    };
    const marked = form.map(mark);
    if (found && entered) return { form: marked, stack: global };
    if (fn.vars.length > 0) refuse(`${fn.name} never sets its frame base, local ${fn.base}`);
    return { form: null, stack: global };
}

// The copy's text: the C library's functions as they were, the program's with their calls to the
// page, and the page's three calls imported after the module's own imports. Returns its forms, and
// the calls made known to the page as the objdump lists them, in the order of their numbers.
function addPageCalls(original, instrumented, functions, listed) {
    const hooks = hooksOf(instrumented);
    const byName = new Map(functions.map((fn, index) => [`$${fn.index}`, index]));
    const imported = original.filter((form) => form[0] === "import").length;
    const results = new Map(
        instrumented.flatMap((form) => {
            const header = form[0] === "func" ? form : form[0] === "import" ? form[3] : null;
            return header ? [[header[1], header.find((part) => part?.[0] === "result")?.[1]]] : [];
        }),
    );
    const known = { hooks, results, imported };
    const callSites = [];
    let stack;
    const forms = instrumented.map((form) => {
        if (form[0] !== "func") return form;
        const index = byName.get(form[1]);
        if (index === undefined) return strip(form, hooks, "instrumented").form;
        const fn = functions[index];
        let framed = null;
        if (fn.base >= 0) ({ form: framed, stack } = markFrame(form, fn, index, stack));
        const next = listed.accesses.length + callSites.length + 1;
        const listedCalls = listed.calls[fn.index] ?? [];
        const { form: marked, calls } = markCalls(framed ?? form, fn, listedCalls, {
            ...known,
            next,
        });
        callSites.push(...calls);
        return marked;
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
    return { forms, callSites };
}

// The copy assembled from its text, and checked again as made: the module itself, assembled from
// binaryen's text the same way (as the text form writes an empty function's body, which the
// binary has not, as a nop), but for calls that pass a value through.
function assemble(wasmOpt, forms, original) {
    return inScratch((file) => {
        const made = (text, name) => {
            writeFileSync(file(`${name}.wat`), print(text));
            run(wasmOpt, [file(`${name}.wat`), "-o", file(`${name}.wasm`)]);
            return readFileSync(file(`${name}.wasm`));
        };
        const copy = made(forms, "copy");
        const itself = parse(run(wasmOpt, ["--print", "-"], made(original, "module")));
        const again = parse(run(wasmOpt, ["--print", "-"], copy));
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
        const stripped = withoutHooks(again, "copy").forms;
        if (labels(stripped) !== labels(itself.filter((form) => form[0] !== "type"))) {
            refuse("the recording copy is not the module with calls added");
        }
        return copy;
    });
}

// The program's source files, as llvm-dwarfdump --debug-line's tables name them, sorted: each
// entry's name, then its folder's number in its table's folders.
function readSources(text, isProgram) {
    const paths = new Set();
    let directories = [];
    let name;
    for (const line of text.split("\n")) {
        const directory = /^include_directories\[\s*(\d+)\] = "(.*)"$/.exec(line);
        const named = /^\s+name: "(.*)"$/.exec(line);
        const index = /^\s+dir_index: (\d+)$/.exec(line);
        if (/^debug_line\[/.test(line)) directories = [];
        if (directory) directories[Number(directory[1])] = directory[2];
        if (named) name = named[1];
        if (index && name !== undefined) {
            const path = isAbsolute(name) ? name : join(directories[Number(index[1])] ?? "", name);
            if (isProgram(path)) paths.add(path);
            name = undefined;
        }
    }
    return [...paths].sort();
}

// A path's number among the files; one the line table does not name is refused.
function fileNumber(files, path) {
    const index = files.indexOf(path);
    if (index < 0) refuse(`${path} holds the program's code, but the line table does not name it`);
    return index;
}

// Each access's and call's file, line and function, where the innermost of them is the program's
// own code, from llvm-symbolizer's answers (found, in the order of places); each line must be
// one of its file's, and not an empty one. A function the compiler put inline has no code of its
// own: it is known by its name, and added to the functions where none has it. Returns the sites
// by number (from 1) and the functions.
function locateSites(found, places, { functions, files, sources, isProgram, lines }) {
    const all = [...functions];
    const sites = {};
    places.forEach((place, index) => {
        const where = found[index]?.Symbol?.[0];
        let fn = all.findIndex((candidate) => candidate.low === Number(where?.StartAddress));
        if (fn < 0 && where?.FunctionName && isProgram(where.FileName)) {
            fn = all.findIndex((candidate) => candidate.name === where.FunctionName);
            if (fn < 0) {
                fn =
                    all.push({
                        name: where.FunctionName,
                        start: where.StartLine,
                        low: -1,
                        file: where.StartFileName || where.FileName,
                        vars: [],
                    }) - 1;
            }
        }
        if (fn >= 0 && isProgram(where.FileName) && where.Line > 0) {
            const file = fileNumber(files, where.FileName);
            const text = sources[file].split("\n")[where.Line - 1] ?? "";
            if (text.trim() === "") refuse(`${where.FileName}:${where.Line} is no line of code`);
            sites[index + 1] = { file, line: where.Line, fn, pc: place.at };
        }
    });
    if (Object.keys(sites).length === 0) refuse(`${lines} gives no line of the program's code`);
    return { sites, functions: all };
}

// Each function's lines: from its first, which must name it (or the name a macro of the sources
// gives it), as the file the build was compiled from does, to the closing brace that ends it,
// alone on its line. Returns the functions as the recording has them.
function functionLines(functions, files, sources) {
    return functions.map((fn) => {
        const file = fileNumber(files, fn.file);
        const text = sources[file].split("\n");
        const name = fn.name.replace(/<.*>$/, "");
        const macro = new RegExp(`^#define (\\w+) ${name}$`, "m").exec(sources.join("\n"))?.[1];
        if (![name, macro].some((known) => known && text[fn.start - 1]?.includes(known))) {
            refuse(`${fn.file}:${fn.start} does not begin ${fn.name}: it is not the file compiled`);
        }
        const end = text.findIndex((line, index) => index >= fn.start && line === "}") + 1;
        if (end === 0) refuse(`${fn.name} has no end in ${fn.file}`);
        return { name, file, start: fn.start, end, vars: fn.vars };
    });
}

// Each code offset's place in the sources, as llvm-symbolizer reads it from the build with -g:
// its answers, in the order of the offsets.
function symbolize(symbolizer, lines, places) {
    const offsets = places.map((place) => `0x${place.at.toString(16)}`);
    return JSON.parse(
        run(symbolizer, [`--obj=${lines}`, "--output-style=JSON", "--functions=short", ...offsets]),
    );
}

// The recording, checked to be in its format before it is written. Files are numbered by their
// place among paths, and named by their basenames.
function write(output, { copy, paths, sources, functions, statics, sites }) {
    const recording = checkRecording({
        format: FORMAT,
        module: copy.toString("base64"),
        files: paths.map((path) => basename(path)),
        sources,
        functions: functionLines(functions, paths, sources),
        statics: statics.map(({ name, address, file, line }) => ({
            name,
            address,
            file: fileNumber(paths, file),
            line,
        })),
        sites,
    });
    writeFileSync(output, `${JSON.stringify(recording)}\n`);
}

function main(args) {
    const [wasmOpt, objdump, symbolizer, dwarfdump, sourceDir, binaryDir, module, lines, output] =
        args;
    const isProgram = programFiles(sourceDir, binaryDir);
    checkSameCode(module, lines);
    const entries = dwarfEntries(run(dwarfdump, ["--debug-info", lines]));
    const { functions, statics } = readDebugInfo(entries, isProgram, lines);
    const listed = listCode(run(objdump, ["-d", module]));
    const { original, instrumented } = instrument(wasmOpt, module);
    compare(original, instrumented, listed.accesses);
    const numberedFunctions = numbered(functions, listed.starts);
    const { forms, callSites } = addPageCalls(original, instrumented, numberedFunctions, listed);
    const copy = assemble(wasmOpt, forms, original);
    const paths = readSources(run(dwarfdump, ["--debug-line", lines]), isProgram);
    const sources = paths.map((path) => read(path).toString("utf8"));
    const places = [...listed.accesses, ...callSites];
    const located = locateSites(symbolize(symbolizer, lines, places), places, {
        functions: numberedFunctions,
        files: paths,
        sources,
        isProgram,
        lines,
    });
    write(output, { copy, paths, sources, statics, ...located });
}

const args = process.argv.slice(2);
if (args.length !== 9) {
    console.error(
        "usage: node record.mjs WASM-OPT OBJDUMP SYMBOLIZER DWARFDUMP SOURCE-DIR " +
            "BINARY-DIR MODULE LINES OUTPUT",
    );
    process.exit(2);
}
try {
    main(args);
} catch (error) {
    if (!(error instanceof Refusal)) throw error;
    console.error(`record.mjs: ${args[6]}: ${error.message}`);
    process.exit(1);
}
