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

test("before the first step nothing is made, reached, shown or changed", () => {
    const steps = [store(a, "value", 1, { made, statics: [{ name: "head", value: a }] })];
    const state = replay(steps, 0);
    assert.deepEqual(
        [state.nodes.size, state.reached.size, state.head, state.pointers.size, state.statics],
        [0, 0, undefined, 0, []],
    );
    assert.equal(changedField(undefined, a), "");
});

test("a run with no static link has no list, and what its variables reach is what lives", () => {
    const frames = [{ name: "main", vars: [{ name: "link", value: a }] }];
    const steps = [
        store(a, "value", 1, { made, statics: [], frames }),
        { kind: "line", number: 1, text: "1", statics: [] },
    ];
    const kept = replay(steps, 1);
    assert.deepEqual(
        [
            kept.head,
            [...kept.reached],
            [...kept.live],
            kept.pointers.get(a).map(({ name }) => name),
        ],
        [undefined, [], [a], ["link"]],
    );
    // A step that shows no calls leaves no variable to reach the node: it is lost.
    const after = replay(steps, 2);
    assert.deepEqual([[...after.live], [...after.everLive]], [[], [a]]);
});
