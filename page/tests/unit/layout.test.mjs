// SPDX-FileCopyrightText: 2026 The linkwalk developers
// SPDX-License-Identifier: MIT
// The drawing's geometry: where nodes stand, where each arrow goes and ends, and that no arrow
// crosses a text, in small lists made for one shape each and at every step of every run.
import assert from "node:assert/strict";
import { test } from "node:test";
import { ORDERS } from "../../address.js";
import { BOX, PITCH, frameOf, layout } from "../../layout.js";
import { replay } from "../../model.js";
import { allocations } from "../../recorder.js";
import { listFor } from "../../words.js";
import { run } from "./fixture.mjs";

const node = (id, value, next, notes = []) => ({ id, value, next, label: `0x${id}`, notes });
const byId = (drawn) => new Map(drawn.nodes.map((placed) => [placed.id, placed]));

// The points of an SVG path of absolute M, L, Q and C commands, fifty along each segment.
function pointsOf(d) {
    const bezier = (points, t) =>
        points.length === 1
            ? points[0]
            : bezier(
                  points
                      .slice(1)
                      .map((point, i) => [0, 1].map((c) => points[i][c] * (1 - t) + point[c] * t)),
                  t,
              );
    const points = [];
    let at;
    for (const [, command, numbers] of d.matchAll(/([MLQC])([^MLQC]*)/g)) {
        const given = numbers
            .trim()
            .split(/[\s,]+/)
            .map(Number);
        const ends = Array.from({ length: given.length / 2 }, (_, i) =>
            given.slice(2 * i, 2 * i + 2),
        );
        assert.equal(ends.length, { M: 1, L: 1, Q: 2, C: 3 }[command], `a path of its own: ${d}`);
        if (command !== "M") {
            for (let step = 1; step <= 50; step += 1) points.push(bezier([at, ...ends], step / 50));
        } else points.push(ends[0]);
        at = ends.at(-1);
    }
    return points;
}

// The box of a text as the drawing sets it: a monospace face, a character at most 0.62 of the
// size wide, rising 0.8 of it above the baseline and falling 0.25 below.
const SIZE = { name: 13, note: 12, value: 15 };
function textBox(text, x, y, kind, centred = false) {
    const width = text.length * SIZE[kind] * 0.62;
    const left = centred ? x - width / 2 : x;
    return {
        text,
        x1: left,
        y1: y - 0.8 * SIZE[kind],
        x2: left + width,
        y2: y + 0.25 * SIZE[kind],
    };
}

// Every text of a drawing, and every arrow as the points along it, where it ends and the node
// it must end on.
function partsOf(drawn, list) {
    const labels = drawn.loose.flatMap(({ texts }) =>
        texts.map(({ text, x, y }) => textBox(text, x, y, "name")),
    );
    const arrows = [];
    const given = new Map(list.nodes.map((one) => [one.id, one]));
    for (const placed of drawn.nodes) {
        const { x, y } = placed;
        const at = (points) => points.map(([px, py]) => [x + px, y + py]);
        labels.push(
            textBox(placed.value.text, x + placed.value.x, y + placed.value.y, "value", true),
        );
        for (const name of placed.names)
            labels.push(textBox(name.text, x + name.x, y + name.y, "name"));
        for (const word of placed.words)
            labels.push(textBox(word.text, x + word.x, y + word.y, "note"));
        if (placed.link.kind === "unset") {
            labels.push(textBox("?", x + placed.link.x, y + placed.link.y, "value", true));
        }
        if (placed.pointer) {
            arrows.push({
                what: `the arrow from ${placed.names.map(({ text }) => text)} into ${placed.value.text}`,
                points: at(pointsOf(placed.pointer.d)),
                head: at(placed.pointer.head),
                target: placed,
            });
        }
        if (placed.link.kind === "arrow") {
            const target = drawn.nodes.find(({ id }) => id === given.get(placed.id).next);
            arrows.push({
                what: `the link from ${placed.value.text} to ${target?.value.text}`,
                points: at(pointsOf(placed.link.d)),
                head: at(placed.link.head),
                target,
            });
        }
    }
    return { labels, arrows };
}

// What is wrong with a drawing: an arrow that crosses a text or leaves the drawing, or that ends
// anywhere but on the outline of its node's value box, its head elsewhere than its end.
function faults(drawn, list) {
    const { labels, arrows } = partsOf(drawn, list);
    const found = [];
    for (const { what, points, head, target } of arrows) {
        const crossed = labels.find((box) =>
            points.some(
                ([x, y]) =>
                    x > box.x1 - 1.5 && x < box.x2 + 1.5 && y > box.y1 - 1.5 && y < box.y2 + 1.5,
            ),
        );
        if (crossed) found.push(`${what} crosses “${crossed.text}”`);
        const outside = points.find(
            ([x, y]) => x < 0 || y < 0 || x > drawn.width || y > drawn.height,
        );
        if (outside) found.push(`${what} leaves the drawing at ${outside}`);
        const [ex, ey] = points.at(-1);
        const near = (a, b) => Math.abs(a - b) <= 0.5;
        const within = (v, low, high) => v >= low - 0.5 && v <= high + 0.5;
        const onOutline =
            target &&
            ((near(ex, target.x) && within(ey, target.y, target.y + BOX.height)) ||
                ((near(ey, target.y) || near(ey, target.y + BOX.height)) &&
                    within(ex, target.x, target.x + BOX.value)));
        if (!onOutline) found.push(`${what} ends at ${ex},${ey}, not on its node's value box`);
        if (!near(head[0][0], ex) || !near(head[0][1], ey))
            found.push(`${what}: its head is not at its end`);
    }
    return found;
}

test("the row stands in the list's order; a node apart stands below, left of the node it links to", () => {
    const list = { nodes: [node(1, 10, 2), node(2, 20, null), node(3, 15, 2)], row: [1, 2] };
    const drawn = byId(layout(list));
    assert.equal(drawn.get(2).x - drawn.get(1).x, PITCH);
    assert.equal(drawn.get(1).y, drawn.get(2).y);
    assert.ok(drawn.get(3).y > drawn.get(1).y + BOX.height);
    assert.ok(drawn.get(3).x + BOX.value + BOX.link < drawn.get(2).x);
    assert.ok(drawn.get(3).x >= drawn.get(1).x);
});

test("each kind of link is drawn as what it is, and into the node it points at", () => {
    for (const { name, list, at, checks } of [
        {
            name: "to the next in its row: straight, into the next node's left side",
            list: { nodes: [node(1, 10, 2), node(2, 20, null)], row: [1, 2] },
            checks: ({ link }) => {
                assert.match(link.d, /^M67,17 L120,17$/);
                assert.deepEqual(link.head[0], [PITCH, BOX.height / 2]);
            },
        },
        {
            name: "back into itself, its names above: round, into its own top",
            list: {
                nodes: [node(1, 10, 1)],
                row: [1],
                pointers: [
                    { name: "head", to: 1 },
                    { name: "print_list's node", to: 1 },
                ],
            },
            checks: ({ link }) => assert.equal(link.head[0][1], 0),
        },
        {
            name: "from a node apart, its long name over it, the short way into the left side low",
            list: {
                nodes: [
                    node(1, 10, 2, ["not linked yet", "next changed"]),
                    node(2, 20, null, ["not linked yet"]),
                    node(3, 15, 2, ["not linked yet", "next changed"]),
                ],
                row: [1, 2],
                pointers: [{ name: "insert_after's node", to: 3 }],
            },
            at: 3,
            checks: ({ link }, drawn) => {
                const [x, y] = link.head[0];
                const target = byId(drawn).get(2);
                const source = byId(drawn).get(3);
                assert.deepEqual(
                    [source.x + x, source.y + y > target.y + BOX.height / 2],
                    [target.x, true],
                );
                // Across, up the channel and in: two turns.
                assert.equal(link.d.match(/Q/g).length, 2, link.d);
            },
        },
        {
            name: "back to the first node, round the others' names and notes",
            list: {
                nodes: [node(1, 10, 2, ["lost"]), node(2, 20, 3), node(3, 30, 1, ["a cycle"])],
                row: [1, 2, 3],
                pointers: [
                    { name: "head", to: 1 },
                    { name: "tail", to: 3 },
                    { name: "node", to: 2 },
                ],
            },
            at: 3,
            checks: ({ link }) => assert.ok(link.d.split(" ").length > 3, link.d),
        },
        {
            name: "from the second of two nodes apart into one node, round its own long name",
            list: {
                nodes: [node(1, 10, 2), node(2, 20, null), node(3, 15, 2), node(4, 25, 2)],
                row: [1, 2],
                pointers: [{ name: "print_list's node", to: 4 }],
            },
            at: 4,
            checks: () => {},
        },
        {
            name: "from a node apart into the first node of the row",
            list: {
                nodes: [node(1, 10, null), node(2, 5, 1, ["not linked yet"])],
                row: [1],
                pointers: [{ name: "first", to: 1 }],
            },
            at: 2,
            checks: () => {},
        },
    ]) {
        const drawn = layout(list);
        const placed = byId(drawn).get(at ?? 1);
        assert.equal(placed.link.kind, "arrow", name);
        checks(placed, drawn);
        assert.deepEqual(faults(drawn, list), [], name);
    }
    const drawn = byId(layout({ nodes: [node(3, "?", undefined), node(4, 40, null)], row: [4] }));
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
    assert.ok(drawn.loose[0].texts[0].x < placed.x);
});

test("a name too long for the room over its node is broken at its spaces; no texts ever meet", () => {
    const list = {
        nodes: [
            node(1, 10, 2, ["not linked yet"]),
            node(2, 20, null, ["not linked yet"]),
            node(3, 15, 2, ["not linked yet"]),
        ],
        row: [1, 2],
        pointers: [
            { name: "head (static)", to: 1 },
            { name: "print_list's head", to: 1 },
            { name: "insert_after's node", to: 2 },
            { name: "main's node", to: 3 },
            { name: "print_list's other node", to: null },
        ],
    };
    const drawn = layout(list);
    const places = byId(drawn);
    const pitch = places.get(2).x - places.get(1).x;
    assert.deepEqual(
        places.get(2).names.map(({ text }) => text),
        ["insert_after's", "node"],
    );
    assert.equal(
        places
            .get(1)
            .names.map(({ text }) => text)
            .join(" "),
        "head (static) print_list's head",
    );
    assert.equal(drawn.loose[0].texts.map(({ text }) => text).join(" "), "print_list's other node");
    const { labels } = partsOf(drawn, list);
    assert.ok(labels.every(({ x1, x2 }) => x2 - x1 < pitch - 12));
    for (const [i, one] of labels.entries()) {
        for (const other of labels.slice(i + 1)) {
            const apart =
                one.x2 <= other.x1 ||
                other.x2 <= one.x1 ||
                one.y2 <= other.y1 ||
                other.y2 <= one.y1;
            assert.ok(apart, `“${one.text}” meets “${other.text}”`);
        }
    }
    assert.deepEqual(faults(drawn, list), []);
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

// Every run the address can name: each order, as it is, with standard output full, and with
// each of its allocations failing.
const variants = ORDERS.flatMap((order) => [
    { order },
    { order, full: true },
    ...Array.from({ length: allocations(run({ order })) }, (_, i) => ({ order, fail: i + 1 })),
]);
// Each step's list of a run and its drawing in the run's frame, as the step-through draws them.
function drawings(variant) {
    const { steps } = run(variant);
    const lists = Array.from({ length: steps.length + 1 }, (_, k) =>
        listFor(replay(steps, k), steps[k - 1]),
    );
    const frame = frameOf(lists);
    return lists.map((list) => ({ list, drawn: layout(list, frame) }));
}

test("at every step of every run, no arrow crosses a text and each ends on its node", () => {
    for (const variant of variants) {
        for (const [k, { list, drawn }] of drawings(variant).entries()) {
            assert.deepEqual(faults(drawn, list), [], `${JSON.stringify(variant)}, step ${k}`);
        }
    }
});

test("in a run, every step is drawn at one size, and a node keeps its place while its row does", () => {
    for (const variant of variants) {
        const drawn = drawings(variant);
        const size = ({ drawn: { width, height } }) => `${width}x${height}`;
        assert.deepEqual(
            new Set(drawn.map(size)),
            new Set([size(drawn.at(-1))]),
            JSON.stringify(variant),
        );
        for (let k = 1; k < drawn.length; k += 1) {
            const [before, after] = [drawn[k - 1], drawn[k]];
            const places = byId(after.drawn);
            for (const placed of before.drawn.nodes) {
                const column = before.list.row.indexOf(placed.id);
                if (column < 0 || after.list.row.indexOf(placed.id) !== column) continue;
                const now = places.get(placed.id);
                assert.deepEqual(
                    [now.x, now.y],
                    [placed.x, placed.y],
                    `${JSON.stringify(variant)}: ${placed.value.text} at step ${k}`,
                );
            }
        }
    }
});
