// SPDX-FileCopyrightText: 2026 The linkwalk developers
// SPDX-License-Identifier: MIT
// What the recorder makes of the program's runs: its lines, report, ending and the print's fields
// as steps, the links as the program stores them, each call shown at the line that made it, and a
// run that cannot be recorded; and, over a small run in the form of a recording copy
// (small-run.wat), the accesses linkwalk itself never makes.
import assert from "node:assert/strict";
import { spawnSync } from "node:child_process";
import { mkdtempSync, readFileSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { test } from "node:test";
import { fileURLToPath } from "node:url";
import { replay } from "../../model.js";
import { FIELDS, allocations, field, record, recordOrFail } from "../../recorder.js";
import { layer, recordings, run, sources } from "./fixture.mjs";

const e2e = new URL("../../../tests/e2e/", import.meta.url);
const golden = readFileSync(new URL("linkwalk.out", e2e), "utf8");
const lines = golden.split("\n").slice(0, -1);
test("each line written is a numbered step, as are a failed write, a report and the end", () => {
    for (const variant of [{}, { order: "wrong" }, { fail: 5 }, { full: true }]) {
        const { steps, stdout, stderr, ended } = run(variant);
        const written = steps.filter((step) => step.kind === "line");
        assert.deepEqual(
            written.map(({ number, text }) => `${number}: ${text}\n`),
            stdout
                .split("\n")
                .slice(0, -1)
                .map((text, index) => `${index + 1}: ${text}\n`),
            JSON.stringify(variant),
        );
        assert.equal(
            steps.some((step) => step.kind === "write-failed"),
            variant.full === true,
            JSON.stringify(variant),
        );
        // The report is one step, however many writes make it; the end is the last.
        const told = steps.filter((step) => step.kind === "report").map(({ text }) => text);
        assert.deepEqual(told, stderr ? [stderr] : [], JSON.stringify(variant));
        const { kind, status, stopped } = steps.at(-1);
        assert.deepEqual(
            [kind, status, stopped],
            ["end", ended.status, ended.stopped],
            JSON.stringify(variant),
        );
    }
    assert.deepEqual([run().steps[0].kind, run().steps[0].text], ["line", lines[0]]);
});

test("the print's fields are the values of the nodes its walk reaches, counted by line", () => {
    for (const [variant, printed] of [
        [{}, [lines[3], lines[7]]],
        [{ order: "wrong" }, [lines[3], [10, 15, ...Array(10).fill(25)].map(field).join("")]],
    ]) {
        const { steps, ended } = run(variant);
        const texts = [];
        let count = 0;
        steps.forEach((step, index) => {
            if (step.kind === "line") count = 0;
            if (step.kind !== "field") return;
            count += 1;
            const state = replay(steps, index + 1);
            assert.equal(step.value, state.nodes.get(step.node).value, `step ${index + 1}`);
            assert.equal(step.count, count, `step ${index + 1}`);
            assert.equal(step.link?.name, "node", `step ${index + 1}: the walk's link`);
            if (count === 1) texts.push("");
            texts[texts.length - 1] += field(step.value);
            assert.equal(step.text, texts.at(-1), `step ${index + 1}`);
        });
        assert.deepEqual(texts, printed, JSON.stringify(variant));
        // The end holds the fields of the last print's line, where a cycle stopped it or not.
        const end = steps.at(-1);
        assert.deepEqual(
            [end.kind, end.stopped, end.fields.map(field).join("")],
            ["end", ended.stopped, printed.at(-1)],
        );
    }
});

test("each store into a node is at its field's place, and each link stored is a step", () => {
    const { steps } = run();
    const recording = recordings.program;
    for (const step of steps.filter(({ kind }) => kind === "store")) {
        assert.equal(step.address, step.node + FIELDS[step.field], JSON.stringify(step));
    }
    const named = (step) =>
        step.fn === null
            ? `${step.name} (static)`
            : `${recording.functions[step.fn].name}'s ${step.name}`;
    // A store of a link is a step, a parameter's in its call's step; the print's walking link,
    // node, moves with each field, which is its step: it has none.
    const stored = steps.flatMap((step) =>
        step.kind === "variable"
            ? [named(step)]
            : step.kind === "call"
              ? step.params.map(({ name }) => named({ name, fn: step.fn }))
              : [],
    );
    assert.deepEqual(
        [...new Set(stored)],
        [
            "head (static)",
            "main's tail",
            "main's node",
            "write_list's first",
            "print_list's head",
            "insert_after's at",
            "insert_after's node",
        ],
    );
    const head = steps.filter((step) => step.kind === "variable" && step.fn === null);
    const first = replay(steps, steps.indexOf(head[0]) + 1);
    assert.deepEqual(
        head.map(({ before, after }) => [before, first.nodes.get(after)?.value]),
        [[0, 10]],
    );
    // What each variable step stores is what its call's frame shows once it is made.
    for (const step of steps.filter(({ kind, fn }) => kind === "variable" && fn !== null)) {
        const frame = step.frames.findLast(({ fn }) => fn === step.fn);
        const shown = frame.vars.find(({ name }) => name === step.name);
        assert.equal(shown.value, step.after, named(step));
    }
});

// The text of a source line, as its file has it.
const lineText = (recording, file, line) =>
    sources[recording.files[file]].split("\n")[line - 1] ?? "";

test("a call is shown at the line that made it", () => {
    for (const order of ["program", "wrong"]) {
        const recording = recordings[order];
        const { steps } = run({ order });
        for (const [index, { frames }] of steps.entries()) {
            for (const { name, file, line } of frames) {
                assert.ok(recording.files[file] && line > 0, `step ${index + 1}: ${name}`);
            }
            for (let depth = 1; depth < frames.length; depth += 1) {
                const [caller, callee] = [frames[depth - 1], frames[depth]];
                const called = callee.name.split(" ").at(-1);
                assert.match(
                    lineText(recording, caller.file, caller.line),
                    new RegExp(`\\b${called}\\b`),
                    `step ${index + 1}: ${caller.name} calls ${callee.name}`,
                );
            }
        }
    }
});

test("the allocations ?fail may name are those the run makes, and each fails the run", () => {
    const count = allocations(run());
    assert.equal(count, replay(run().steps, run().steps.length).nodes.size);
    for (let fail = 1; fail <= count + 1; fail += 1) {
        const { ended, steps } = run({ fail });
        assert.equal(ended.status, fail <= count ? 1 : 0, `fail=${fail}`);
        // The failing allocation's step is make_node's, within it no call it makes.
        const failed = steps.filter((step) => step.kind === "allocation-failed");
        assert.deepEqual(
            failed.map((step) => [step.count, step.frames.at(-1).name]),
            fail <= count ? [[fail, "make_node"]] : [],
            `fail=${fail}`,
        );
    }
});

test("a run the layer cannot serve, or of no module, is told as not recorded", () => {
    class Unserved extends layer.WASI {
        constructor(...args) {
            super(...args);
            this.wasiImport.fd_write = () => {
                throw new Error("fd_write is not served");
            };
        }
    }
    for (const [recording, served, failed] of [
        [recordings.program, { ...layer, WASI: Unserved }, "Error: fd_write is not served"],
        [{ ...recordings.program, module: "AAAA" }, layer, /^CompileError: /],
    ]) {
        const made = recordOrFail(recording, {}, served);
        assert.deepEqual([made.steps, made.stdout, made.stderr], [[], "", ""]);
        assert.match(
            made.ended.failed,
            failed instanceof RegExp ? failed : new RegExp(`^${failed}$`),
        );
    }
});

test("a run recorded as the build does writes the nine lines, and nothing on the console", () => {
    const logged = [];
    const saved = console.log;
    console.log = (...args) => logged.push(args.join(" "));
    let made;
    try {
        made = record(recordings.program, {}, layer);
    } finally {
        console.log = saved;
    }
    assert.equal(made.stdout, golden);
    assert.deepEqual(logged, []);
});

// small-run.wat, assembled by wabt's wat2wasm, as a recording: its sites by number (site n of
// function fn at line n and the pc given), its functions and its static head.
function smallRun() {
    const folder = mkdtempSync(join(tmpdir(), "linkwalk-small-run-"));
    try {
        const out = join(folder, "small-run.wasm");
        const made = spawnSync(
            "wat2wasm",
            [fileURLToPath(new URL("small-run.wat", import.meta.url)), "-o", out],
            { encoding: "utf8" },
        );
        assert.equal(made.error?.message ?? made.stderr, "", "wat2wasm (Debian: wabt)");
        const module = readFileSync(out).toString("base64");
        const [makeNode, main, printList] = [0, 1, 2];
        const at = (fn, pc) => ({ file: 0, fn, pc });
        const sites = {
            ...Object.fromEntries([1, 2, 3, 4, 5].map((n) => [n, at(makeNode, 100 + n)])),
            ...Object.fromEntries([10, 20, 25, 30, 40].map((pc, k) => [6 + k, at(main, pc)])),
            11: at(main, 50),
            12: at(main, 51),
            13: at(printList, 200),
            14: at(printList, 201),
            ...Object.fromEntries([15, 16, 17, 18, 19, 20].map((n) => [n, at(main, 45 + n)])),
            ...Object.fromEntries([21, 22, 23].map((n) => [n, at(main, 50 + n)])),
            24: at(printList, 202),
            25: at(printList, 203),
            26: at(printList, 204),
            27: at(printList, 205),
        };
        for (const [n, site] of Object.entries(sites)) site.line = Number(n);
        const pointer = { line: 6, parameter: false, reference: false, constant: false };
        const functions = [
            { name: "make_node", file: 0, start: 1, end: 5, vars: [] },
            {
                name: "main",
                file: 0,
                start: 6,
                end: 20,
                vars: [
                    { ...pointer, name: "link", offset: 0, scope: null },
                    {
                        ...pointer,
                        name: "inner",
                        offset: 4,
                        scope: [
                            [10, 20],
                            [30, 40],
                        ],
                    },
                ],
            },
            {
                name: "print_list",
                file: 0,
                start: 13,
                end: 27,
                // Listed out of their declarations' order: the print's link is the one
                // declared last of those set that point at the node, walk.
                vars: [
                    { ...pointer, name: "walk", offset: 4, line: 22, scope: null },
                    { ...pointer, name: "head", offset: 0, line: 21, scope: null, parameter: true },
                    { ...pointer, name: "other", offset: 8, line: 23, scope: null },
                    { ...pointer, name: "stale", offset: 12, line: 24, scope: null },
                ],
            },
        ];
        return { module, sites, functions, statics: [{ name: "head", address: 0x200 }] };
    } finally {
        rmSync(folder, { recursive: true, force: true });
    }
}

test("a store is read as it changes memory, whatever its width and type, by whatever code", () => {
    const { steps, ended, stderr } = record(smallRun(), {}, layer);
    const a = 0x100;
    const told = steps.map((step) => {
        const where = step.site ? `line ${step.site.line}` : "no site";
        if (step.kind === "store") {
            return [where, `${step.field} of ${step.node}`, step.before, step.after, !!step.made];
        }
        if (step.kind === "variable") return [where, step.name, step.before, step.after];
        if (step.kind === "field") return [where, `field ${step.count}`, step.value, step.text];
        if (step.kind === "report") return [where, step.kind, step.text];
        return [where, step.kind];
    });
    assert.deepEqual(told, [
        // A report before anything else is the first step.
        ["no site", "report", "a report\n"],
        // Before main, code without a site sets the static head.
        ["no site", "head", 0, a],
        // make_node makes A with a store of its value, then changes one byte of it.
        ["line 1", `value of ${a}`, null, 0x01020304, true],
        ["line 2", `value of ${a}`, 0x01020304, 0x0102ff04, false],
        // One i64 store is a step for each field it covers: value, signed, and next.
        ["line 3", `value of ${a}`, 0x0102ff04, -5, false],
        ["line 3", `next of ${a}`, null, 0x110, false],
        // A single's bits over value (1.5), a double's (-2) over both, next unsigned.
        ["line 4", `value of ${a}`, -5, 0x3fc00000, false],
        ["line 5", `value of ${a}`, 0x3fc00000, 0, false],
        ["line 5", `next of ${a}`, 0x110, 0xc0000000, false],
        // main's link, stored at five places of its code.
        ["line 6", "link", null, a],
        ["line 7", "link", a, a],
        ["line 8", "link", a, a],
        ["line 9", "link", a, a],
        ["line 10", "link", a, a],
        // The print's one whole read of a node's value, through a pointer 4 bytes before it.
        ["line 14", "field 1", 0, field(0)],
        // What a double, an i64 and a single read of A gave, changed and stored back: -2 + 1,
        // next's bits then 0xbff00000; that plus 1; value's bits, 1, as a single, plus 1.5. Each
        // store is at the site of the last access before it: the read of the value it stores.
        ["line 16", `value of ${a}`, 0, 0, false],
        ["line 16", `next of ${a}`, 0xc0000000, 0xbff00000, false],
        ["line 18", `value of ${a}`, 0, 1, false],
        ["line 18", `next of ${a}`, 0xbff00000, 0xbff00000, false],
        ["line 20", `value of ${a}`, 1, 0x3fc00000, false],
        // Code without a site stores into A: a step, at the last site known.
        ["line 20", `value of ${a}`, 0x3fc00000, 7, false],
        // The program is run as linkwalk, with no argument, and its environment is the test
        // allocator's setting alone, the same size whichever allocation fails, or none.
        ["line 21", "link", a, 1],
        ["line 22", "link", 1, "linkwalk".length + 1],
        ["line 23", "link", "linkwalk".length + 1, "LINKWALK_FAIL_ALLOCATION=000".length + 1],
        // After main has returned, a call that code not of the project makes is the only one:
        // its parameter bound in its step, its print's fields counted from its start.
        ["line 25", "call"],
        ["line 24", "field 1", 7, field(7)],
        ["line 24", "end"],
    ]);
    assert.deepEqual(steps.at(-2).link, { name: "walk", fn: 2, shared: false });
    assert.deepEqual([ended, stderr], [{ status: 0 }, "a report\n"]);
    assert.deepEqual(
        steps.at(-2).frames.map(({ name }) => name),
        ["print_list"],
    );
    const failing = record(smallRun(), { fail: 3 }, layer).steps;
    assert.equal(failing.find((step) => step.site?.line === 23).after, 29);
    // A variable declared in a block is shown where main's code is in one of its ranges, from
    // the first address of each to the last before its end.
    const shown = steps
        .filter(({ name, site }) => name === "link" && site.line <= 10)
        .map((step) => step.frames.at(-1).vars.map(({ name, value }) => `${name} = ${value}`));
    assert.deepEqual(shown, [
        [`link = ${a}`, "inner = null"],
        [`link = ${a}`],
        [`link = ${a}`],
        [`link = ${a}`, "inner = null"],
        [`link = ${a}`],
    ]);
    // During the print, main is at the line that called it.
    const print = steps.find((step) => step.kind === "field");
    assert.deepEqual(
        print.frames.map(({ name, line }) => `${name} at line ${line}`),
        ["main at line 12", "print_list at line 14"],
    );
});

test("a variable lives from its declaration, in its own file and block, to its block's end", () => {
    // The small run again, with main's link declared on line 8 in a block of main's code from
    // 10 to 40, and its first five stores at sites that the declaration's search must pass over:
    // in another file, outside the block, on an earlier line; then on the declaration's line,
    // and after it. main's code goes on at 50, outside the block, before the print's field.
    const recording = smallRun();
    const main = recording.functions[1];
    main.vars = [{ ...main.vars[0], line: 8, scope: [[10, 40]] }];
    Object.assign(recording.sites, {
        6: { file: 1, line: 9, fn: 1, pc: 10 },
        7: { file: 0, line: 9, fn: 1, pc: 5 },
        8: { file: 0, line: 7, fn: 1, pc: 15 },
        9: { file: 0, line: 8, fn: 1, pc: 25 },
        10: { file: 0, line: 9, fn: 1, pc: 30 },
    });
    const { steps } = record(recording, {}, layer);
    assert.deepEqual(
        steps
            .filter(({ kind, name }) => kind === "variable" && name === "link")
            .map(({ site, declared, before, after }) => [site.line, declared, before, after]),
        [
            [8, true, null, 0x100],
            [9, false, 0x100, 0x100],
        ],
    );
    // Made by its own declaration's store, it is never noted as begun and unset: only the
    // print's variables are, as its call starts, where no store has set them yet.
    assert.deepEqual(
        steps
            .filter((step) => step.begun)
            .map(({ kind, begun }) => [kind, begun.map(({ name }) => name)]),
        [["call", ["walk", "other", "stale"]]],
    );
    const ended = steps.filter((step) => step.ended);
    assert.deepEqual(
        ended.map((step) => [step.site.line, step.ended]),
        [[14, [{ name: "link", fn: 1, shared: false }]]],
    );
});
