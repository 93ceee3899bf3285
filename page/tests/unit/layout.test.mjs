// SPDX-FileCopyrightText: 2026 The linkwalk developers
// SPDX-License-Identifier: MIT
// The drawing's geometry: where nodes stand, and where each link's arrow goes and ends.
import assert from "node:assert/strict";
import { test } from "node:test";
import { BOX, PITCH, layout } from "../../layout.js";

const node = (id, value, next, notes = []) => ({ id, value, next, label: `0x${id}`, notes });
const byId = (drawn) => new Map(drawn.nodes.map((placed) => [placed.id, placed]));

test("the row stands in the list's order, a node apart below the gap where it will go", () => {
    const drawn = byId(
        layout({ nodes: [node(1, 10, 2), node(2, 20, null), node(3, 15, 2)], row: [1, 2] }),
    );
    assert.equal(drawn.get(2).x - drawn.get(1).x, PITCH);
    assert.equal(drawn.get(1).y, drawn.get(2).y);
    assert.ok(drawn.get(3).y > drawn.get(1).y + BOX.height);
    assert.equal(drawn.get(3).x, (drawn.get(1).x + drawn.get(2).x) / 2);
});

test("each kind of link is drawn as what it is", () => {
    const drawn = byId(
        layout({
            nodes: [node(1, 10, 2), node(2, 20, 2), node(3, "?", undefined), node(4, 40, null)],
            row: [1, 2],
        }),
    );
    // To the next in the row: straight, into the next node's left side.
    const straight = drawn.get(1).link;
    assert.equal(straight.kind, "arrow");
    assert.match(straight.d, /^M[\d.]+,[\d.]+ L120,17$/);
    assert.deepEqual(straight.head[0], [PITCH, BOX.height / 2]);
    // Back into itself: out and round, into its own top.
    const self = drawn.get(2).link;
    assert.match(self.d, / C/);
    assert.deepEqual(self.head[0], [BOX.value / 2 + 10, 0]);
    assert.equal(drawn.get(3).link.kind, "unset");
    assert.equal(drawn.get(4).link.kind, "empty");
});

test("a variable's name stands above its node, one pointing at nothing at the left", () => {
    const drawn = layout({
        nodes: [node(1, 10, null)],
        row: [1],
        pointers: [
            { name: "head", to: 1 },
            { name: "tail", to: 1 },
            { name: "first", to: null },
        ],
    });
    const [placed] = drawn.nodes;
    assert.deepEqual(
        placed.names.map(({ text }) => text),
        ["head", "tail"],
    );
    assert.ok(placed.names.every(({ y }) => y < 0));
    assert.ok(placed.pointer);
    assert.deepEqual(
        drawn.loose.map(({ name }) => name),
        ["first"],
    );
    assert.ok(drawn.loose[0].x < placed.x);
});

test("the changed field and its note are marked, and the notes stand under the node", () => {
    const drawn = layout({
        nodes: [node(1, 10, null, ["next changed", "lost"])],
        row: [1],
        changed: { id: 1, field: "next" },
    });
    const [placed] = drawn.nodes;
    assert.equal(placed.changed, "next");
    assert.deepEqual(
        placed.words.map(({ text, changed }) => [text, changed]),
        [
            ["0x1", false],
            ["next changed", true],
            ["lost", false],
        ],
    );
    assert.ok(placed.words.every(({ y }) => y > BOX.height));
    assert.ok(drawn.height >= placed.y + placed.words.at(-1).y);
});
