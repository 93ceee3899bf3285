// SPDX-FileCopyrightText: 2026 The linkwalk developers
// SPDX-License-Identifier: MIT
// The model over small runs made by hand, in the recorder's format of steps: what the recorded
// runs never show, such as a link to memory that holds no node, a static besides the head, and
// two calls whose variables have one name.
import assert from "node:assert/strict";
import { test } from "node:test";
import { changedField, reach, replay } from "../../model.js";

const [a, b, c] = [0x100, 0x110, 0x120];
const nodes = (links) => new Map(links.map(([base, next]) => [base, { value: base, next }]));

test("a link is followed node by node, to the end, back round, or off the nodes", () => {
    for (const [name, links, first, reached, cycle] of [
        ["no node", [], 0, [], null],
        ["an unset head", [[a, 0]], null, [], null],
        [
            "a list",
            [
                [a, b],
                [b, c],
                [c, 0],
            ],
            a,
            [a, b, c],
            null,
        ],
        [
            "from the middle",
            [
                [a, b],
                [b, c],
                [c, 0],
            ],
            b,
            [b, c],
            null,
        ],
        [
            "a cycle",
            [
                [a, b],
                [b, c],
                [c, b],
            ],
            a,
            [a, b, c],
            b,
        ],
        ["a node that points at itself", [[a, a]], a, [a], a],
        [
            "a link to memory that holds no node",
            [
                [a, b],
                [b, 0x999],
            ],
            a,
            [a, b],
            null,
        ],
    ]) {
        const found = reach(nodes(links), first);
        assert.deepEqual([[...found.reached], found.cycle], [reached, cycle], name);
    }
});

// A store of a run, with what the debugger shows after it.
const store = (node, field, after, { statics, frames = [], made } = {}) => ({
    kind: "store",
    node,
    field,
    before: null,
    after,
    made,
    statics,
    frames,
});
const made = { value: null, next: null };

test("the head is the static named head, whatever other statics there are", () => {
    const others = [{ name: "count", value: 7 }];
    const steps = [
        store(a, "value", 1, { made, statics: [...others, { name: "head", value: 0 }] }),
        store(a, "next", 0, { statics: [...others, { name: "head", value: a }] }),
    ];
    assert.equal(replay(steps, 1).head, undefined);
    assert.deepEqual([...replay(steps, 1).reached], []);
    assert.equal(replay(steps, 2).head, a);
    assert.deepEqual([...replay(steps, 2).reached], [a]);
    // A run whose statics have no head reaches nothing, and so loses nothing.
    const headless = steps.map((step) => ({ ...step, statics: others }));
    const state = replay(headless, 2);
    assert.equal(state.head, undefined);
    assert.deepEqual([[...state.reached], [...state.everReached]], [[], []]);
});

test("a variable two calls have is named with its call's function; one alone, by itself", () => {
    const frames = [
        {
            name: "main",
            vars: [
                { name: "node", value: a },
                { name: "tail", value: a },
            ],
        },
        {
            name: "insert_after",
            vars: [
                { name: "node", value: b },
                { name: "at", value: 0 },
            ],
        },
    ];
    const steps = [
        store(a, "value", 1, { made, statics: [{ name: "head", value: 0 }] }),
        store(b, "value", 2, { made, statics: [{ name: "head", value: 0 }], frames }),
    ];
    assert.deepEqual(
        [...replay(steps, 2).pointers],
        [
            [a, ["main's node", "tail"]],
            [b, ["insert_after's node"]],
        ],
    );
});

test("before the first step nothing is made, reached or changed", () => {
    const steps = [store(a, "value", 1, { made, statics: [{ name: "head", value: a }] })];
    const state = replay(steps, 0);
    assert.deepEqual(
        [state.nodes.size, state.reached.size, state.head, state.pointers.size],
        [0, 0, undefined, 0],
    );
    assert.equal(changedField(undefined, a), "");
});
