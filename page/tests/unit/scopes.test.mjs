// SPDX-FileCopyrightText: 2026 The linkwalk developers
// SPDX-License-Identifier: MIT
// What a learner reads of each variable, as C++ has it: where it begins and ends, a loop body's
// new variable on each pass, a reference bound as its call starts, two variables of one name told
// apart, const kept. Then copies of the recording, each changed as other debug information would
// say: the steps follow the recording, not the variables' names.
import assert from "node:assert/strict";
import { test } from "node:test";
import { replay } from "../../model.js";
import { record } from "../../recorder.js";
import { caption, describe, framesOf, listFor } from "../../words.js";
import { layer, recordings, run, sources } from "./fixture.mjs";

const link = "0x[0-9a-f]+";
const sentences = (recording, steps) =>
    steps.map((_, index) => describe(recording, steps, index + 1));
// Each step's sentence and its drawing's caption.
const readings = (recording, steps) =>
    steps.map(
        (step, index) =>
            `${describe(recording, steps, index + 1)} | ${caption(replay(steps, index + 1), step)}`,
    );
const frameOf = (step, name) => step.frames?.find((frame) => frame.name === name);
const namesIn = (frame) => (frame?.vars ?? []).map(({ name }) => name);
const isVariable = (name, fn) => (step) =>
    step.kind === "variable" && step.name === name && step.fn === fn;
const functionIndex = (recording, name) => recording.functions.findIndex((fn) => fn.name === name);

test("tail is not there before line 136 declares it, and its declaration makes it", () => {
    const { steps } = run();
    const recording = recordings.program;
    for (const step of steps) {
        const main = frameOf(step, "main");
        if (main && main.line < 136) assert.ok(!namesIn(main).includes("tail"), main.line);
    }
    const first = steps.findIndex((step) => namesIn(frameOf(step, "main")).includes("tail"));
    assert.ok(isVariable("tail", functionIndex(recording, "main"))(steps[first]));
    assert.match(
        describe(recording, steps, first + 1),
        new RegExp(`^in main, linkwalk\\.cpp line 136: tail is made: ${link} \\(node 10\\)$`),
    );
});

test("main's node is a new variable on each pass, made at its declaration and ended with its block", () => {
    for (const variant of [{}, { fail: 4 }]) {
        const { steps } = run(variant);
        const recording = recordings.program;
        const said = sentences(recording, steps);
        const made = steps.flatMap((step, index) =>
            isVariable("node", functionIndex(recording, "main"))(step) ? [index] : [],
        );
        const passes = variant.fail ? [20, 30] : [20, 30, 40];
        assert.deepEqual(
            made.map((index) => said[index].replace(/^.*?: /, "")),
            passes.map(
                (value) =>
                    `main's node is made, const: ${hex(steps, value)} (node ${value}), which ` +
                    "it keeps until its block ends",
            ),
        );
        assert.ok(made.every((index) => steps[index].declared && steps[index].before === null));
        assert.ok(!said.some((text) => /main's node: .* → /.test(text)));
        // The next pass's node, while make_node makes the node it will point at: not yet set.
        for (const index of made.slice(1)) {
            const making = steps.findIndex(
                (step, at) => at < index && at > made[made.indexOf(index) - 1] && step.made,
            );
            assert.match(
                said[making],
                /\. Before this step, main's node ended: the code left its block; a new main's node began at its declaration, line 138, not set yet$/,
            );
            const main = frameOf(steps[making], "main");
            assert.equal(main.vars.find(({ name }) => name === "node").value, null);
        }
        // ?fail=4: the fourth pass's node is never set, as its allocation fails.
        const failing = steps.find((step) => step.kind === "allocation-failed");
        if (failing) {
            const node = frameOf(failing, "main").vars.find(({ name }) => name === "node");
            assert.equal(node.value, null);
        }
    }
    // Past the loop, main has no node.
    const { steps } = run();
    const after = steps.filter((step) => frameOf(step, "main")?.line >= 143);
    assert.ok(
        after.length > 0 && after.every((step) => !namesIn(frameOf(step, "main")).includes("node")),
    );
});

// The address of the node that holds value, as the run made it.
const hex = (steps, value) =>
    `0x${steps.find((step) => step.made && step.after === value).node.toString(16)}`;

test("insert_after's references are bound as the call starts, never unset and never set again", () => {
    const { steps } = run();
    const recording = recordings.program;
    const said = sentences(recording, steps);
    const calls = steps.flatMap((step, index) =>
        step.kind === "call" && step.name === "insert_after" ? [said[index]] : [],
    );
    assert.deepEqual(
        calls.map((text) => text.replace(/^.*?: /, "")),
        [
            [10, 15],
            [20, 25],
        ].map(
            ([at, node]) =>
                `insert_after is called: at refers to node ${at} at ${hex(steps, at)}, ` +
                `insert_after's node refers to node ${node} at ${hex(steps, node)}`,
        ),
    );
    const insertAfter = functionIndex(recording, "insert_after");
    for (const step of steps) {
        const frame = frameOf(step, "insert_after");
        if (frame)
            assert.ok(
                frame.vars.every(({ value }) => value !== null),
                step.kind,
            );
        assert.ok(step.kind !== "variable" || step.fn !== insertAfter, step.name);
    }
    const n = steps.findIndex((step) => step.kind === "call" && step.name === "insert_after") + 1;
    const panel = framesOf(recording, sources, steps[n - 1], replay(steps, n)).calls.at(-1);
    assert.deepEqual(panel.links[0], {
        code: "at",
        words: `, a reference: it refers to node 10 at ${hex(steps, 10)}`,
    });
    assert.doesNotMatch(said.join("\n"), /passes in|at: unset/);
});

test("the static head and print_list's head are named apart wherever a learner reads them", () => {
    const { steps } = run();
    const recording = recordings.program;
    const n = steps.findIndex((step) => step.kind === "field") + 1;
    const state = replay(steps, n);
    assert.match(
        describe(recording, steps, n - 1),
        new RegExp(`: print_list is called: print_list's head = ${link} \\(node 10\\)$`),
    );
    assert.match(describe(recording, steps, n), /: print_list's node points at 0x/);
    assert.match(caption(state, steps[n - 1]), /^head \(static\) is 0x[0-9a-f]+ \(node 10\)\. /);
    assert.match(
        caption(state, steps[n - 1]),
        / first and print_list's head and print_list's node point at 10\.$/,
    );
    // In every drawing, no two arrows carry one name, and none is named head alone.
    for (let k = 1; k <= steps.length; k += 1) {
        const names = listFor(replay(steps, k), steps[k - 1]).pointers.map(({ name }) => name);
        assert.equal(new Set(names).size, names.length, `step ${k}: ${names}`);
        assert.ok(!names.includes("head") && !names.includes("node"), `step ${k}: ${names}`);
    }
    assert.ok(
        listFor(state, steps[n - 1])
            .pointers.map(({ name }) => name)
            .includes("print_list's head"),
    );
});

// A copy of the in-order recording, one variable's debug information changed.
function changed(fn, name, change) {
    const copy = structuredClone(recordings.program);
    const variable = copy.functions
        .find((candidate) => candidate.name === fn)
        .vars.find((candidate) => candidate.name === name);
    Object.assign(variable, change);
    return copy;
}

test("what each variable is comes from the debug information, not from its name", () => {
    const { functions, sites } = recordings.program;
    const main = functionIndex(recordings.program, "main");
    const [blockOfNode] = functions[main].vars.find(({ name }) => name === "node").scope;
    // The first code of a line of main's.
    const lineStart = (line) =>
        Math.min(
            ...Object.values(sites)
                .filter((site) => site.fn === main && site.line === line)
                .map(({ pc }) => pc),
        );
    const asRecorded = readings(recordings.program, run().steps);
    for (const { name, recording, says } of [
        {
            name: "insert_after's at, recorded as a pointer",
            recording: changed("insert_after", "at", { reference: false }),
            says: new RegExp(
                `: insert_after is called: at = ${link} \\(node 10\\), insert_after's`,
            ),
        },
        {
            name: "main's node, recorded as a link that is not const",
            recording: changed("main", "node", { constant: false }),
            says: new RegExp(`: main's node is made: ${link} \\(node 20\\) \\|`),
        },
        {
            name: "main's node, recorded as fresh, a name no other variable has",
            recording: changed("main", "node", { name: "fresh" }),
            says: new RegExp(`line 138: fresh is made, const: ${link} \\(node 20\\)`),
        },
        {
            name: "main's node, recorded with a block that ends before line 139",
            recording: changed("main", "node", { scope: [[blockOfNode[0], lineStart(139)]] }),
            says: /line 139: 10\.next, .*\. Before this step, main's node ended: the code left its block \|/,
        },
        {
            name: "tail, recorded as declared at line 140",
            recording: changed("main", "tail", { line: 140 }),
            says: new RegExp(
                `^in main, linkwalk\\.cpp line 140: tail is made: ${link} \\(node 20\\) \\|`,
            ),
        },
    ]) {
        const said = readings(recording, record(recording, {}, layer).steps);
        assert.ok(
            said.some((text) => says.test(text)),
            `${name}: no step says ${says}`,
        );
        assert.ok(
            !asRecorded.some((text) => says.test(text)),
            `${name}: the recording says so too`,
        );
    }
});
