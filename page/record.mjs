// SPDX-FileCopyrightText: 2026 The linkwalk developers
// SPDX-License-Identifier: MIT
// Makes the recording copy of a module for the page's step-through: binaryen's wasm-opt
// --instrument-memory adds a call to the page before every load and store, and nothing else. The
// copy is checked to be the module itself but for those calls, and each store of the project's
// own code is given the source file, line and function that made it, read from the debug
// information of the same build with -g added.
//
// Usage: node page/record.mjs WASM-OPT OBJDUMP SYMBOLIZER SOURCE-DIR BINARY-DIR MODULE LINES OUTPUT
//   WASM-OPT    binaryen's wasm-opt
//   OBJDUMP     LLVM's llvm-objdump, which lists each instruction of the module with its offset
//   SYMBOLIZER  LLVM's llvm-symbolizer, which reads a code offset's file and line from DWARF
//   SOURCE-DIR  the project's folder: stores of files under it are kept, named by file alone
//   BINARY-DIR  the build's folder, whose files (WASI's headers among them) are not the project's
//   MODULE      the stripped module to record, as the page holds it
//   LINES       the same build with -g: every section but the custom ones must be MODULE's
//   OUTPUT      a JSON file: the recording copy (base64) and the store sites
//
// The instrumentation numbers loads and stores together, 1, 2, 3 ..., in the order binaryen
// walks the code, which is the order they stand in the module. That order is checked: the n-th
// load or store that binaryen instrumented is the n-th the objdump lists, of the same kind and
// offset, so the n-th's code offset, and through the line table its source line, are its own.
import { execFileSync } from "node:child_process";
import { mkdtempSync, readFileSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { basename, join, resolve, sep } from "node:path";

const [wasmOpt, objdump, symbolizer, sourceDir, binaryDir, module, lines, output] =
    process.argv.slice(2);
if (!output) {
    console.error(
        "usage: node record.mjs WASM-OPT OBJDUMP SYMBOLIZER SOURCE-DIR BINARY-DIR MODULE " +
            "LINES OUTPUT",
    );
    process.exit(2);
}
const run = (program, ...args) =>
    execFileSync(program, args, {
        encoding: "utf8",
        maxBuffer: 1 << 28,
        stdio: ["ignore", "pipe", "ignore"],
    });
const fail = (message) => {
    console.error(`record.mjs: ${module}: ${message}`);
    process.exit(1);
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
if (sections(readFileSync(module)) !== sections(readFileSync(lines))) {
    fail(`${lines} is not the same code and data: its lines would not be the module's`);
}

// Binaryen's text of a module, read as nested lists; strings stay whole, as one atom.
function parse(text) {
    const root = [];
    const stack = [root];
    const token = /\s*(?:(\()|(\))|("(?:[^"\\]|\\.)*")|([^\s()"]+))/gy;
    let match;
    while ((match = token.exec(text)) && match[0].trim() !== "") {
        if (match[1]) {
            const list = [];
            stack.at(-1).push(list);
            stack.push(list);
        } else if (match[2]) {
            stack.pop();
        } else {
            stack.at(-1).push(match[3] ?? match[4]);
        }
    }
    return root[0];
}
const print = (node) => (Array.isArray(node) ? `(${node.map(print).join(" ")})` : node);

const scratch = mkdtempSync(join(tmpdir(), "linkwalk-record-"));
let copy;
let original;
let instrumented;
try {
    const file = join(scratch, "recording.wasm");
    run(wasmOpt, module, "--instrument-memory", "-o", file);
    copy = readFileSync(file);
    original = parse(run(wasmOpt, module, "--print"));
    instrumented = parse(run(wasmOpt, file, "--print"));
} finally {
    rmSync(scratch, { recursive: true, force: true });
}

// The calls the instrumentation added, by name: each passes its last operand through.
const hooks = new Map();
for (const form of instrumented) {
    if (form[0] === "import" && form[1] === '"env"') {
        hooks.set(form[3][1], form[2].slice(1, -1));
    }
}
if (hooks.size === 0) fail("wasm-opt added no calls: no load or store was instrumented");

// Takes the added calls out of a function, and lists its loads and stores in the order binaryen
// walks them (operands first): kind, offset and the number the instrumentation gave each.
const accesses = [];
function strip(node) {
    if (!Array.isArray(node)) return node;
    if (node[0] === "call" && hooks.has(node[1])) {
        return strip(node.at(-1));
    }
    // An access's first operand: for a load or a store, the call that passes its address on.
    const first = node.find(Array.isArray);
    const hook = first?.[0] === "call" ? (hooks.get(first[1]) ?? "") : "";
    const id = hook && Number(first[2][1]);
    const stripped = node.map(strip);
    const access = /^[fi](32|64)\.(load|store)/.exec(node[0]);
    if (access) {
        if (!hook.endsWith("_ptr")) fail(`a ${node[0]} was not instrumented`);
        const offset = Number(
            /^offset=(\d+)$/.exec(node.find((atom) => /^offset=/.test(atom)) ?? "offset=0")[1],
        );
        accesses.push({ id, kind: node[0], offset });
    }
    return stripped;
}
const withoutHooks = instrumented
    .filter((form) => !(form[0] === "type" || (form[0] === "import" && form[1] === '"env"')))
    .map(strip);
const originalForms = original.filter((form) => form[0] !== "type");
if (print(withoutHooks) !== print(originalForms)) {
    fail("the recording copy is not the module with calls added before its loads and stores");
}
accesses.forEach(({ id }, index) => {
    if (id !== index + 1) fail(`the instrumentation's numbers are not in the code's order`);
});

// The same loads and stores as the objdump lists them, each with its offset in the code.
const listed = [];
for (const line of run(objdump, "-d", module).split("\n")) {
    // "  4ee: 36 02 04  \ti32.store\t4": the offset, the bytes, the instruction, its memory offset.
    const match = /^\s*([0-9a-f]+):[ 0-9a-f]+\t([fi](?:32|64)\.(?:load|store)\S*)\t(\d+)/.exec(
        line,
    );
    if (match) {
        listed.push({ at: Number.parseInt(match[1], 16), kind: match[2], offset: +match[3] });
    }
}
if (
    listed.length !== accesses.length ||
    listed.some(
        (access, index) =>
            access.kind !== accesses[index].kind || access.offset !== accesses[index].offset,
    )
) {
    fail(`its ${listed.length} loads and stores are not the ${accesses.length} instrumented`);
}

// Each store's file, line and function, where the innermost of them is the project's own code.
const stores = listed
    .map((access, index) => ({ ...access, id: index + 1 }))
    .filter((access) => access.kind.includes("store"));
const found = JSON.parse(
    run(
        symbolizer,
        `--obj=${lines}`,
        "--output-style=JSON",
        "--functions=short",
        ...stores.map((store) => `0x${store.at.toString(16)}`),
    ),
);
const project = resolve(sourceDir) + sep;
const build = resolve(binaryDir) + sep;
const sites = {};
stores.forEach((store, index) => {
    const frame = found[index]?.Symbol?.[0];
    const file = frame?.FileName ?? "";
    if (file.startsWith(project) && !file.startsWith(build) && frame.Line > 0) {
        sites[store.id] = [basename(frame.FileName), frame.Line, frame.FunctionName];
    }
});
if (Object.keys(sites).length === 0) fail(`${lines} gives no line of the project's code`);
writeFileSync(output, `${JSON.stringify({ module: copy.toString("base64"), sites })}\n`);
