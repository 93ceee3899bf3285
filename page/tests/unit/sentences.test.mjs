// SPDX-FileCopyrightText: 2026 The linkwalk developers
// SPDX-License-Identifier: MIT
// The words of a step as a learner reads them, whole: each kind of step's sentence, the caption,
// the table's cells, the drawing's list and the frames panel, over the recorded runs; and, over
// a small run made by hand, what the recorded runs never show (a node whose value is unset, a
// step before main, code in a header).
import assert from "node:assert/strict";
import { test } from "node:test";
import { replay } from "../../model.js";
import {
    caption,
    describe,
    framesOf,
    lineOf,
    linkValue,
    listFor,
    listing,
    runName,
    statementAt,
    tableRows,
} from "../../words.js";
import { recordings, run, sources } from "./fixture.mjs";

// A text with each address as 0x…: the heap's addresses are the build's, not the words'.
const shape = (value) => JSON.parse(JSON.stringify(value).replace(/0x[0-9a-f]+/g, "0x…"));
// The first step of a run that matches, its number, the state after it and its recording.
function at(variant, matches) {
    const { steps } = run(variant);
    const n = steps.findIndex(matches) + 1;
    assert.ok(n > 0, `no step of ${JSON.stringify(variant)} matches ${matches}`);
    return {
        steps,
        n,
        step: steps[n - 1],
        state: replay(steps, n),
        recording: recordings[variant.order ?? "program"],
    };
}
const last = (step, index, steps) => index === steps.length - 1;
const selfLink = (step) =>
    step.kind === "store" && step.field === "next" && step.after === step.node;

test("each kind of step is told in its own words", () => {
    for (const [variant, matches, sentence] of [
        [
            { full: true },
            (step) => step.kind === "write-failed",
            "in close_output, linkwalk.cpp line 102: standard output's buffer, 388 bytes, goes " +
                "to the device in one write, which fails: no space left on the device",
        ],
        [
            { full: true },
            (step) => step.kind === "report",
            "in write_failed, linkwalk.cpp line 72: standard error: “raised " +
                "WRITE_ERROR : standard output: No space left on device”",
        ],
        [
            { full: true },
            last,
            "in end_failed_run, linkwalk.cpp line 55: the program ends with exit status 1",
        ],
        [{}, last, "in close_output, linkwalk.cpp line 102: the program ends with exit status 0"],
        [
            { order: "wrong" },
            last,
            "in print_list, node_list.cpp line 108: the print goes round " +
                "the cycle: it wrote 10, 15, 25, 25, 25, 25, 25, 25, 25, 25, " +
                "25, 25. The recording stops it after 12 fields, as the program " +
                "would print forever",
        ],
        [
            {},
            (step) => step.kind === "variable" && step.fn === null,
            "in main, linkwalk.cpp line 135: head (static): empty → 0x… (node 10)",
        ],
        [
            {},
            (step) => step.kind === "variable" && step.name === "tail",
            "in main, linkwalk.cpp line 136: tail is made: 0x… (node 10)",
        ],
        [
            {},
            (step) => step.kind === "variable" && step.name === "tail" && !step.declared,
            "in main, linkwalk.cpp line 140: tail: 0x… (node 10) → 0x… (node 20)",
        ],
        [
            {},
            (step) => step.kind === "call" && step.name === "insert_after",
            "in insert_after, node_list.cpp line 87: insert_after is called: at refers to node " +
                "10 at 0x…, insert_after's node refers to node 15 at 0x…",
        ],
        [
            {},
            (step) =>
                step.kind === "store" &&
                step.field === "next" &&
                step.after !== 0 &&
                step.after !== null,
            "in main, linkwalk.cpp line 139: 10.next, at 0x…: empty → 0x… (node 20)",
        ],
        [
            { order: "wrong" },
            selfLink,
            "in insert_after, insert_after_wrong_order.cpp line 16: " +
                "15.next, at 0x…: empty → 0x… (node 15). 15.next points at 15 " +
                "itself",
        ],
    ]) {
        const { steps, n, recording } = at(variant, matches);
        assert.equal(shape(describe(recording, steps, n)), sentence);
    }
    assert.equal(
        describe(recordings.program, run().steps, 0),
        "before the run: no node is made yet",
    );
});

test("the caption, the table and the drawing's list show one state, the same way", () => {
    for (const [variant, matches, said, rows, list] of [
        [
            {},
            () => false,
            "No node is made yet.",
            [],
            { nodes: [], row: [], pointers: ["head (static) → nothing"], changed: null },
        ],
        [
            {},
            (step) => step.kind === "store",
            "head (static) is empty: no node is linked to it yet. Not linked yet: 10. Changed " +
                "at this step: 10.value.",
            [[["0x…", "10", "unset", "no", "value changed at this step; not linked yet"], "value"]],
            {
                nodes: [["10", "unset", "value changed, next unset, not linked yet"]],
                row: [],
                pointers: ["head (static) → nothing"],
                changed: ["10", "value"],
            },
        ],
        [
            {},
            (step) =>
                step.kind === "store" &&
                step.field === "next" &&
                step.after !== 0 &&
                step.after !== null,
            "head (static) is 0x… (node 10). From it: 10, 20, then the end of the list. tail " +
                "points at 10. main's node points at 20. Changed at this step: 10.next.",
            [
                [
                    [
                        "0x…",
                        "10",
                        "0x… (node 20)",
                        "yes",
                        "head (static) points at it; next changed at this step; tail points at it",
                    ],
                    "next",
                ],
                [["0x…", "20", "empty", "yes", "main's node points at it"], ""],
            ],
            {
                nodes: [
                    ["10", "20", "next changed"],
                    ["20", "empty", ""],
                ],
                row: ["10", "20"],
                pointers: ["head (static) → 10", "tail → 10", "main's node → 20"],
                changed: ["10", "next"],
            },
        ],
        [
            {},
            (step) => step.kind === "variable" && step.name === "tail" && step.before !== null,
            "head (static) is 0x… (node 10). From it: 10, 20, then the end of the list. tail " +
                "and main's node point at 20.",
            [
                [["0x…", "10", "0x… (node 20)", "yes", "head (static) points at it"], ""],
                [["0x…", "20", "empty", "yes", "tail and main's node point at it"], ""],
            ],
            {
                nodes: [
                    ["10", "20", ""],
                    ["20", "empty", ""],
                ],
                row: ["10", "20"],
                pointers: ["head (static) → 10", "tail → 20", "main's node → 20"],
                changed: null,
            },
        ],
        [
            { order: "wrong" },
            selfLink,
            "head (static) is 0x… (node 10). From it: 10, 15, then back to 15, a cycle. Cut off " +
                "from the list: 40. Lost: 20, 30. tail points at 40. insert_after's at refers to " +
                "10. insert_after's node refers to 15. Changed at this step: 15.next.",
            [
                [
                    [
                        "0x…",
                        "10",
                        "0x… (node 15)",
                        "yes",
                        "head (static) points at it; insert_after's at refers to it",
                    ],
                    "",
                ],
                [["0x…", "20", "0x… (node 30)", "no", "lost"], ""],
                [["0x…", "30", "0x… (node 40)", "no", "lost"], ""],
                [["0x…", "40", "empty", "yes", "cut off; tail points at it"], ""],
                [
                    [
                        "0x…",
                        "15",
                        "0x… (node 15)",
                        "yes",
                        "next changed at this step; a link goes back to it: a cycle; " +
                            "insert_after's node refers to it",
                    ],
                    "next",
                ],
            ],
            {
                nodes: [
                    ["10", "15", ""],
                    ["20", "30", "lost"],
                    ["30", "40", "lost"],
                    ["40", "empty", "cut off"],
                    ["15", "15", "next changed"],
                ],
                row: ["10", "15"],
                pointers: [
                    "head (static) → 10",
                    "tail → 40",
                    "insert_after's at → 10",
                    "insert_after's node → 15",
                ],
                changed: ["15", "next"],
            },
        ],
    ]) {
        const { steps } = run(variant);
        const n = steps.findIndex(matches) + 1;
        const [state, step] = [replay(steps, n), steps[n - 1]];
        const name = (id) => (id === null ? "nothing" : String(state.nodes.get(id).value));
        const drawn = listFor(state, step);
        assert.equal(shape(caption(state, step)), said);
        assert.deepEqual(
            shape(tableRows(state, step).map(({ cells, changed }) => [cells, changed])),
            rows,
        );
        assert.deepEqual(
            {
                nodes: drawn.nodes.map(({ id, value, next, label, notes }) => {
                    assert.equal(label, `0x${id.toString(16)}`);
                    assert.equal(value, state.nodes.get(id).value ?? "?");
                    const link =
                        next === undefined ? "unset" : next === null ? "empty" : name(next);
                    return [name(id), link, notes.join(", ")];
                }),
                row: drawn.row.map(name),
                pointers: drawn.pointers.map(({ name: who, to }) => `${who} → ${name(to)}`),
                changed: drawn.changed && [name(drawn.changed.id), drawn.changed.field],
            },
            list,
        );
    }
});

test("the frames panel lists each call at its line, with its statement and its links", () => {
    const { step, state, recording } = at(
        {},
        (step) => step.kind === "call" && step.name === "insert_after",
    );
    const link = ({ code, words }) => code + words;
    const shown = framesOf(recording, sources, step, state);
    assert.deepEqual(
        shape({
            statics: shown.statics.map(link),
            calls: shown.calls.map(({ title, code, links }) => [title + code, links.map(link)]),
        }),
        {
            statics: ["head = 0x… (node 10)"],
            calls: [
                [
                    "main, linkwalk.cpp line 148: insert_after(*head, *make_node(15));",
                    ["tail = 0x… (node 40)"],
                ],
                [
                    "insert_after, node_list.cpp line 87: " +
                        "void insert_after(Node& at, Node& node) {",
                    [
                        "at, a reference: it refers to node 10 at 0x…",
                        "node, a reference: it refers to node 15 at 0x…",
                    ],
                ],
            ],
        },
    );
});

// A small run made by hand, as the recorder would give it: make_node (in list.cpp, though its
// store of next is the default of a member in list.hpp) and main.
const a = 0x100;
const recording = {
    files: ["list.cpp", "list.hpp"],
    functions: [
        { name: "make_node", file: 0, start: 2, end: 4, vars: [] },
        {
            name: "main",
            file: 0,
            start: 5,
            end: 8,
            vars: [{ name: "link", offset: 0, scope: null }],
        },
    ],
};
const texts = {
    "list.cpp": [
        "// list.cpp",
        "Node* make_node() {",
        "    return new Node;",
        "}",
        "int main() {",
        "    Node* link = make_node();",
        "    link->value = 256;",
        "}",
        "void show(Node& r, Node* p, Node& q) {}",
    ].join("\n"),
    "list.hpp": [
        "// list.hpp: the node.",
        "#pragma once",
        "struct Node {",
        "    int value;",
        "    Node* next = nullptr;",
        "};",
        "Node* make_node();",
        "// The end.",
    ].join("\n"),
};
const kind = { parameter: false, reference: false, constant: false, shared: false };
const statics = [{ name: "head", value: 0, shared: false }];
const frames = (link) => [
    { fn: 1, name: "main", file: 0, line: 7, vars: [{ ...kind, name: "link", value: link }] },
];
const steps = [
    {
        kind: "variable",
        ...kind,
        name: "head",
        fn: null,
        declared: false,
        before: 0,
        after: 0,
        site: null,
        statics,
        frames: [],
    },
    {
        kind: "store",
        node: a,
        field: "next",
        address: a + 4,
        before: null,
        after: 0,
        made: { value: null, next: null },
        site: { file: 1, line: 5, fn: 0, pc: 1 },
        statics,
        frames: frames(null),
    },
    {
        kind: "variable",
        ...kind,
        name: "link",
        fn: 1,
        declared: true,
        before: null,
        after: a,
        site: { file: 0, line: 6, fn: 1, pc: 2 },
        statics,
        frames: frames(a),
    },
    {
        kind: "store",
        node: a,
        field: "next",
        address: a + 4,
        before: 0,
        after: 0,
        site: { file: 0, line: 7, fn: 1, pc: 3 },
        statics,
        frames: frames(a),
    },
    {
        kind: "store",
        node: a,
        field: "value",
        address: a,
        before: null,
        after: a,
        site: { file: 0, line: 7, fn: 1, pc: 4 },
        statics,
        frames: frames(a),
    },
];

test("a node whose value is unset is named by its address; a step before main says so", () => {
    assert.deepEqual(
        steps.map((_, index) => describe(recording, steps, index + 1)),
        [
            "before main: head (static): empty → empty, a store that changes nothing",
            "in make_node, list.hpp line 5: make_node makes a node at " +
                "0x100; its next, at 0x104: unset → empty",
            "in main, list.cpp line 6: link is made: 0x100 (the new node)",
            "in main, list.cpp line 7: the new node at 0x100: its next, at " +
                "0x104: empty → empty, a store that changes nothing",
            // A value that is the node's own address is no link to itself.
            "in main, list.cpp line 7: the new node at 0x100: its value, at " +
                "0x100: unset → 256",
        ],
    );
    const state = replay(steps, 3);
    assert.equal(
        caption(state, steps[2]),
        "head (static) is empty: no node is linked to it yet. Not linked yet: the new node at " +
            "0x100. link points at the new node at 0x100.",
    );
    assert.deepEqual(tableRows(state, steps[2]), [
        {
            cells: ["0x100", "unset", "empty", "yes", "not linked yet; link points at it"],
            changed: "",
        },
    ]);
    assert.deepEqual(listFor(state, steps[2]).nodes, [
        { id: a, value: "?", next: null, label: "0x100", notes: ["value unset", "not linked yet"] },
    ]);
    assert.deepEqual(framesOf(recording, texts, steps[0]), {
        statics: [{ code: "head = empty", words: "" }],
        calls: [],
    });
});

test("the code panel shows a function's lines, or for a line in another file, those near", () => {
    const code = (site) =>
        listing(recording, texts, site).lines.map(
            ({ number, text, current }) => `${number}${current ? ">" : " "} ${text}`,
        );
    assert.equal(
        listing(recording, texts, steps[1].site).title,
        "make_node, list.hpp lines 2 to 7:",
    );
    assert.deepEqual(code(steps[1].site), [
        "2  #pragma once",
        "3  struct Node {",
        "4      int value;",
        "5>     Node* next = nullptr;",
        "6  };",
        "7  Node* make_node();",
    ]);
    assert.equal(listing(recording, texts, steps[4].site).title, "main, list.cpp lines 5 to 8:");
    assert.deepEqual(code(steps[4].site), [
        "5  int main() {",
        "6      Node* link = make_node();",
        "7>     link->value = 256;",
        "8  }",
    ]);
    assert.equal(listing(recording, texts, null), null);
    assert.equal(statementAt(recording, texts, undefined), undefined);
    for (const [site, code] of [
        [steps[4].site, "link->value = 256;"],
        [{ file: 1, line: 1 }, "// list.hpp: the node."],
        [{ file: 1, line: 9 }, undefined],
        [{ file: 2, line: 1 }, undefined],
        [null, undefined],
    ]) {
        assert.equal(lineOf(recording, texts, site), code, JSON.stringify(site));
    }
});

test("a link reads unset, empty or its address; a run is named by every choice it makes", () => {
    assert.deepEqual([null, 0, 0x12170].map(linkValue), ["unset", "empty", "0x12170"]);
    for (const [variant, name] of [
        [{ order: "program", full: false, fail: 0 }, "the program's order"],
        [{ order: "wrong", full: false, fail: 0 }, "insert_after's stores the other way round"],
        [{ order: "program", full: true, fail: 0 }, "the program's order, standard output full"],
        [{ order: "program", full: false, fail: 1 }, "the program's order, allocation 1 failing"],
    ]) {
        assert.equal(runName(variant), name);
    }
});

// A second run made by hand, for the kinds of link that a call binds and a declaration makes:
// show(Node& r, Node* p, Node& q) called with a node whose value is unset, no node, and memory
// that holds none; then main's reference ref and its const keep made, and the print's field with
// no variable of its own at the node, after blocks have ended.
const b = 0x200;
const calls = {
    ...recording,
    functions: [...recording.functions, { name: "show", file: 0, start: 9, end: 9, vars: [] }],
};
const link = (name, value, more = {}) => ({ ...kind, name, value, ...more });
const mainFrame = (vars) => ({ fn: 1, name: "main", file: 0, line: 7, vars });
const madeSteps = [
    {
        kind: "store",
        node: a,
        field: "next",
        address: a + 4,
        before: null,
        after: 0,
        made: { value: null, next: null },
        site: { file: 1, line: 5, fn: 0, pc: 1 },
        statics,
        frames: [mainFrame([])],
    },
    {
        kind: "call",
        fn: 2,
        name: "show",
        params: [
            link("r", a, { reference: true }),
            link("p", 0),
            link("q", b, { reference: true }),
        ],
        site: { file: 0, line: 9, fn: 2, pc: 2 },
        statics,
        frames: [
            mainFrame([]),
            {
                fn: 2,
                name: "show",
                file: 0,
                line: 9,
                vars: [
                    link("r", a, { reference: true }),
                    link("p", 0),
                    link("q", b, { reference: true }),
                    link("s", a),
                ],
            },
        ],
    },
    {
        kind: "variable",
        ...kind,
        name: "ref",
        fn: 1,
        declared: true,
        reference: true,
        before: null,
        after: a,
        site: { file: 0, line: 7, fn: 1, pc: 3 },
        statics,
        frames: [mainFrame([link("ref", a, { reference: true })])],
    },
    {
        kind: "store",
        node: a,
        field: "value",
        address: a,
        before: null,
        after: 5,
        site: { file: 0, line: 7, fn: 1, pc: 4 },
        statics,
        frames: [mainFrame([link("ref", a, { reference: true })])],
    },
    {
        kind: "variable",
        ...kind,
        name: "keep",
        fn: 1,
        declared: true,
        constant: true,
        before: null,
        after: a,
        site: { file: 0, line: 7, fn: 1, pc: 5 },
        statics,
        frames: [
            mainFrame([
                link("ref", a, { reference: true }),
                link("keep", a, { constant: true }),
                link("none", 0, { constant: true }),
                link("link", null),
            ]),
        ],
    },
    {
        kind: "field",
        node: a,
        value: 5,
        count: 1,
        text: "          5",
        link: null,
        site: { file: 0, line: 7, fn: 1, pc: 6 },
        statics,
        frames: [mainFrame([])],
        ended: [
            { name: "keep", fn: 1, shared: false },
            { name: "link", fn: 1, shared: false },
        ],
        begun: [{ name: "link", fn: 1, shared: false, line: 6 }],
    },
    {
        kind: "line",
        number: 1,
        text: "          5",
        site: { file: 0, line: 8, fn: 1, pc: 7 },
        statics,
        frames: [mainFrame([])],
        ended: [{ name: "ref", fn: 1, shared: false }],
        begun: [{ name: "other", fn: 1, shared: false, line: 8 }],
    },
];

test("a call binds each link as what it is, a declaration makes one, and blocks end them", () => {
    const spaced = "“\u00a0".concat("\u00a0".repeat(9), "5”");
    assert.deepEqual(
        madeSteps.map((_, index) => describe(calls, madeSteps, index + 1)),
        [
            "in make_node, list.hpp line 5: make_node makes a node at 0x100; its next, at 0x104: " +
                "unset → empty",
            "in show, list.cpp line 9: show is called: r refers to the new node at 0x100, p = " +
                "empty, q refers to 0x200",
            "in main, list.cpp line 7: ref is made: it refers to the new node at 0x100",
            "in main, list.cpp line 7: the new node at 0x100: its value, at 0x100: unset → 5",
            "in main, list.cpp line 7: keep is made, const: 0x100 (node 5), which it keeps until " +
                "its block ends",
            "in main, list.cpp line 7: the print is at 0x100: node 5. Its value is field 1 of " +
                `the line being written: ${spaced}. Before this step, keep and link ended: the ` +
                "code left their blocks; a new link began at its declaration, line 6, not set yet",
            `in main, list.cpp line 8: standard output, line 1: ${spaced}. Before this step, ref ` +
                "ended: the code left its block; other began at its declaration, line 8, not set " +
                "yet",
        ],
    );
    // The frames panel: a reference by what it refers to, a pointer by its value and node.
    const panel = (n) =>
        framesOf(calls, texts, madeSteps[n - 1], replay(madeSteps, n)).calls.map(({ links }) =>
            links.map(({ code, words }) => code + words),
        );
    assert.deepEqual(panel(2), [
        [],
        [
            "r, a reference: it refers to node ? at 0x100",
            "p = empty",
            "q, a reference: it refers to 0x200",
            "s = 0x100",
        ],
    ]);
    assert.deepEqual(panel(5), [
        [
            "ref, a reference: it refers to node 5 at 0x100",
            "keep = 0x100 (node 5, const)",
            "none = empty (const)",
            "link: not set yet, its declaration runs",
        ],
    ]);
});
