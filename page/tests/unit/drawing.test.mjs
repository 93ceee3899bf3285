// SPDX-FileCopyrightText: 2026 The linkwalk developers
// SPDX-License-Identifier: MIT
// The drawing's geometry at every step of the recorded runs, by what a learner would see wrong:
// a node, name or note outside the picture or over another node, the row out of the list's
// order, an arrow that starts or ends anywhere but at its link and its node's edge, or whose
// head points elsewhere than its path goes; and, over small lists made by hand, each way an
// arrow goes round.
import assert from "node:assert/strict";
import { test } from "node:test";
import { BOX, PITCH, arrowHead, layout } from "../../layout.js";
import { replay } from "../../model.js";
import { listFor } from "../../words.js";
import { run } from "./fixture.mjs";

const WIDE = BOX.value + BOX.link;
const near = (a, b) => Math.abs(a - b) < 0.051;
const nearPoint = ([x, y], [u, v]) => near(x, u) && near(y, v);
// The points of a path as the layout writes it (M, then one L, Q or C): its start, its control
// points and its end.
function pointsOf(d) {
    const numbers = d.match(/-?\d+(\.\d+)?/g).map(Number);
    const points = [];
    for (let k = 0; k < numbers.length; k += 2) points.push([numbers[k], numbers[k + 1]]);
    return points;
}
// A path's start, the point it leaves its last curve or line towards, and its end.
function pathEnd(d) {
    const points = pointsOf(d);
    return { start: points[0], toward: points.at(-2), end: points.at(-1), all: points };
}

// Points along a path, from just after its start to just before its end.
function along(d) {
    const points = pointsOf(d);
    const at = (t) =>
        [0, 1].map((axis) => {
            // de Casteljau: the curve's point at t, whatever its degree.
            let values = points.map((point) => point[axis]);
            while (values.length > 1) {
                values = values.slice(1).map((value, k) => values[k] + t * (value - values[k]));
            }
            return values[0];
        });
    return Array.from({ length: 19 }, (_, k) => at((k + 1) / 20));
}

// The head's tip is at the path's end, its two barbs 9 back along the path's last direction and
// 4.5 either side of it.
function checkHead(head, toward, end, what) {
    const [tip, left, right] = head;
    assert.ok(nearPoint(tip, end), `${what}: the head's tip ${tip} is not at the end ${end}`);
    const length = Math.hypot(end[0] - toward[0], end[1] - toward[1]);
    const [dx, dy] = [(end[0] - toward[0]) / length, (end[1] - toward[1]) / length];
    for (const [barb, side] of [
        [left, -1],
        [right, 1],
    ]) {
        const expected = [end[0] - 9 * dx + side * 4.5 * dy, end[1] - 9 * dy - side * 4.5 * dx];
        assert.ok(nearPoint(barb, expected), `${what}: a barb at ${barb}, not ${expected}`);
    }
}

// Checks one drawing of a list (listFor's form) against what it must show.
function checkDrawing(list, what) {
    const drawn = layout(list);
    const byId = new Map(drawn.nodes.map((node) => [node.id, node]));
    const given = new Map(list.nodes.map((node) => [node.id, node]));
    const inside = (x, y, part) =>
        assert.ok(
            x >= 0 && x <= drawn.width && y >= 0 && y <= drawn.height,
            `${what}: ${part} at ${x},${y} is outside ${drawn.width} by ${drawn.height}`,
        );
    for (const node of drawn.nodes) {
        const { x, y } = node;
        const name = `${what}, node ${given.get(node.id).label}`;
        inside(x, y, `${name}'s box`);
        inside(x + WIDE, y + BOX.height, `${name}'s box`);
        // The value in its box; the address and notes under it, a line each; the names above.
        assert.deepEqual([node.value.text, node.value.x], [String(given.get(node.id).value), 28]);
        assert.ok(node.value.y > 0 && node.value.y < BOX.height, name);
        const { label, notes = [] } = given.get(node.id);
        assert.deepEqual(
            node.words.map(({ text, changed }) => [text, changed]),
            [label, ...notes].filter(Boolean).map((text) => [text, text.endsWith("changed")]),
            name,
        );
        node.words.forEach((word, index) => {
            assert.equal(word.y, BOX.height + 15 * (index + 1), `${name}: ${word.text}`);
            inside(x + word.x, y + word.y, `${name}'s "${word.text}"`);
        });
        const names = list.pointers.filter(({ to }) => to === node.id).map(({ name: n }) => n);
        assert.deepEqual(
            node.names.map(({ text }) => text),
            names,
            name,
        );
        node.names.forEach((shown, index) => {
            assert.equal(shown.y, -22 - 15 * (names.length - 1 - index), `${name}: ${shown.text}`);
            inside(x + shown.x, y + shown.y - 12, `${name}'s name ${shown.text}`);
        });
        if (names.length > 0) {
            const { start, toward, end } = pathEnd(node.pointer.d);
            assert.deepEqual(
                [start, end],
                [
                    [14, -18],
                    [14, 0],
                ],
                `${name}: the names' arrow`,
            );
            checkHead(node.pointer.head, toward, end, `${name}: the names' arrow`);
        } else {
            assert.equal(node.pointer, null, name);
        }
        assert.equal(node.changed, list.changed?.id === node.id ? list.changed.field : "", name);
        // The link: a slash across its box if empty, a question mark in it if unset, else an
        // arrow from its middle to the edge of the node it links to.
        const { next } = given.get(node.id);
        const { link } = node;
        const inLink = (px, py) => px > BOX.value && px < WIDE && py > 0 && py < BOX.height;
        if (next === null) {
            assert.equal(link.kind, "empty", name);
            const { x1, y1, x2, y2 } = link.line;
            assert.ok(inLink(x1, y1) && inLink(x2, y2) && x1 < x2 && y1 > y2, name);
        } else if (next === undefined) {
            assert.equal(link.kind, "unset", name);
            assert.ok(inLink(link.x, link.y), name);
        } else if (byId.has(next)) {
            assert.equal(link.kind, "arrow", name);
            const { start, toward, end } = pathEnd(link.d);
            assert.deepEqual(start, [BOX.value + BOX.link / 2, BOX.height / 2], name);
            assert.deepEqual(link.start, start, name);
            checkHead(link.head, toward, end, name);
            const target = byId.get(next);
            const [ex, ey] = [x + end[0] - target.x, y + end[1] - target.y];
            const across = ex >= 0 && ex <= WIDE;
            const onEdge =
                (near(ex, 0) && ey >= 0 && ey <= BOX.height) ||
                ((near(ey, 0) || near(ey, BOX.height)) && across);
            assert.ok(onEdge, `${name}: its arrow ends at ${ex},${ey} from its node's corner`);
            // On its way it crosses no node's box, its own but for the link it leaves.
            for (const [px, py] of along(link.d)) {
                for (const other of drawn.nodes) {
                    const [ox, oy] = [x + px - other.x, y + py - other.y];
                    const own = other === node && ox > BOX.value;
                    const within = ox > 1 && ox < WIDE - 1 && oy > 1 && oy < BOX.height - 1;
                    assert.ok(own || !within, `${name}: its arrow crosses a node at ${px},${py}`);
                }
            }
        } else {
            assert.equal(link.kind, "none", `${name}: a link to no node of the list`);
        }
    }
    // The row in the list's order, a node apart; the others below it; no two boxes overlap.
    const row = list.row.map((id) => byId.get(id));
    row.forEach((node, index) => {
        assert.equal(node.y, row[0].y, what);
        if (index > 0) assert.equal(node.x - row[index - 1].x, PITCH, what);
    });
    for (const node of drawn.nodes) {
        if (!list.row.includes(node.id) && row.length > 0) {
            assert.ok(node.y >= row[0].y + BOX.height, `${what}: a node apart is not below`);
        }
        for (const other of drawn.nodes) {
            if (other === node) continue;
            const apart =
                node.x + WIDE <= other.x ||
                other.x + WIDE <= node.x ||
                node.y + BOX.height <= other.y ||
                other.y + BOX.height <= node.y;
            assert.ok(apart, `${what}: two nodes overlap`);
        }
    }
    // A variable that points at no node stands at the left of every node, its slash beside it.
    const loose = list.pointers.filter(({ to }) => !byId.has(to));
    assert.deepEqual(
        drawn.loose.map(({ name }) => name),
        loose.map(({ name }) => name),
        what,
    );
    drawn.loose.forEach((shown, index) => {
        inside(shown.x, shown.y, `${what}: ${shown.name}`);
        if (index > 0) assert.equal(shown.y - drawn.loose[index - 1].y, 28, what);
        const { x1, y1, x2, y2 } = shown.end;
        assert.ok(x1 < x2 && y1 > y2 && near((y1 + y2) / 2, shown.y - 5), `${what}: slash`);
        // After the name's text, at 6 units a letter at the least.
        assert.ok(x1 >= shown.x + 6 * shown.name.length, `${what}: ${shown.name}'s slash`);
        inside(x1, y1, `${what}: ${shown.name}'s slash`);
        assert.ok(
            drawn.nodes.every((node) => node.x >= x2),
            `${what}: ${shown.name}`,
        );
    });
    assert.ok(drawn.width >= 120, what);
    // The picture ends less than a line under its lowest words, and less than a node's width
    // right of its last node; one row's words stand clear of the other row's names and boxes.
    const bottoms = drawn.nodes.flatMap((placed) => placed.words.map(({ y }) => placed.y + y));
    const lowest = Math.max(...bottoms, ...drawn.nodes.map((placed) => placed.y + BOX.height));
    if (drawn.nodes.length > 0) {
        assert.ok(drawn.height - lowest > 0 && drawn.height - lowest < 15, `${what}: bottom`);
        const right = Math.max(...drawn.nodes.map((placed) => placed.x + WIDE));
        assert.ok(drawn.width - right < WIDE || drawn.width === 120, `${what}: right`);
    }
    const rows = [...new Set(drawn.nodes.map((placed) => placed.y))].sort((p, q) => p - q);
    if (rows.length === 2) {
        const upper = drawn.nodes.filter((placed) => placed.y === rows[0]);
        const lower = drawn.nodes.filter((placed) => placed.y === rows[1]);
        const wordsEnd = Math.max(...upper.flatMap((placed) => placed.words.map(({ y }) => y)));
        const namesTop = Math.min(0, ...lower.flatMap((placed) => placed.names.map(({ y }) => y)));
        assert.ok(rows[0] + wordsEnd < rows[1] + namesTop - 12, `${what}: the rows overlap`);
    }
    return drawn;
}

test("every step's drawing shows each node, name, note and link where it belongs", () => {
    for (const variant of [{}, { order: "wrong" }, { fail: 5 }]) {
        const { steps } = run(variant);
        for (let n = 0; n <= steps.length; n += 1) {
            checkDrawing(
                listFor(replay(steps, n), steps[n - 1]),
                `${JSON.stringify(variant)} ${n}`,
            );
        }
    }
});

// A small list made by hand: node id i has value 10 * i and label "0x" + i.
const node = (id, next, notes = []) => ({ id, value: 10 * id, next, label: `0x${id}`, notes });

test("an arrow goes straight to the next node, round the row, up, down or into its node", () => {
    // Each list, the node whose arrow is looked at, the edge of its node that the arrow ends
    // at, and whether it rises above the nodes' tops on its way.
    for (const [name, list, from, into, rises] of [
        ["to the next", { nodes: [node(1, 2), node(2, null)], row: [1, 2] }, 1, "left", false],
        [
            "over the row to a later node",
            { nodes: [node(1, 3), node(2, 3), node(3, null)], row: [1, 2, 3] },
            1,
            "top",
            true,
        ],
        [
            "back to an earlier node",
            { nodes: [node(1, 2), node(2, 1)], row: [1, 2] },
            2,
            "top",
            true,
        ],
        ["into itself", { nodes: [node(1, 1)], row: [1] }, 1, "top", true],
        [
            "up from a node apart",
            { nodes: [node(1, 2), node(2, null), node(3, 2)], row: [1, 2] },
            3,
            "bottom",
            false,
        ],
        [
            "down from the row",
            { nodes: [node(1, 3), node(3, 2), node(2, null)], row: [1] },
            1,
            "top",
            false,
        ],
    ]) {
        const drawn = checkDrawing({ pointers: [], changed: null, ...list }, name);
        const byId = new Map(drawn.nodes.map((placed) => [placed.id, placed]));
        const placed = byId.get(from);
        const target = byId.get(list.nodes.find(({ id }) => id === from).next);
        const { toward, end } = pathEnd(placed.link.d);
        const [ex, ey] = [placed.x + end[0] - target.x, placed.y + end[1] - target.y];
        const edge = near(ex, 0) ? "left" : near(ey, 0) ? "top" : "bottom";
        assert.equal(edge, into, name);
        const turn = placed.y + toward[1];
        assert.equal(turn < Math.min(placed.y, target.y), rises, `${name}: it turns at ${turn}`);
        // One into a node above comes up beside its address, under its link; one into itself
        // comes down into its value; one round the row, into the left half of its node's top.
        if (into === "bottom") assert.ok(ex > BOX.value && ex < WIDE, name);
        if (into === "top") assert.ok(ex > 0 && ex < BOX.value, name);
    }
});

test("a node apart stands under the gap before the node it links to, clear of the others", () => {
    const drawn = checkDrawing(
        {
            nodes: [node(1, 2), node(2, 3), node(3, null), node(4, 3), node(5, 3), node(6, null)],
            row: [1, 2, 3],
            pointers: [
                { name: "first", to: null },
                { name: "p", to: null },
            ],
            changed: null,
        },
        "three apart",
    );
    const x = new Map(drawn.nodes.map((placed) => [placed.id, placed.x]));
    assert.equal(x.get(4), (x.get(2) + x.get(3)) / 2);
    assert.deepEqual([x.get(5) - x.get(4), x.get(6) - x.get(5)], [PITCH, PITCH]);
    // The row below stands under the row's words, however many words the nodes apart have.
    const lower = (notes) =>
        layout({ nodes: [node(1, null), node(2, 1, notes)], row: [1] }).nodes[1].y;
    assert.equal(lower(["lost", "next changed", "value unset"]), lower(["lost"]));
    // Variables that point at nothing stand at the left, and take no room above the nodes.
    const top = (names) =>
        layout({ nodes: [node(1, null)], row: [1], pointers: names.map((n) => ({ name: n })) })
            .nodes[0].y;
    assert.equal(top(["first", "p", "q"]), top(["first"]));
});

test("a link back into its own node goes out right and over the node, down into its top", () => {
    const [placed] = checkDrawing({ nodes: [node(1, 1)], row: [1], pointers: [] }, "itself").nodes;
    const [, first, second, end] = pathEnd(placed.link.d).all;
    assert.ok(first[0] > WIDE && second[0] > WIDE, `it turns at ${first} and ${second}`);
    assert.ok(second[1] < 0 && end[1] === 0 && end[0] < BOX.value, `it ends at ${end}`);
});

test("a link to memory that is no node draws nothing, and a node needs no words", () => {
    const drawn = checkDrawing(
        { nodes: [{ id: 1, value: 10, next: 99 }], row: [1], pointers: [] },
        "no label, no notes, a link to no node",
    );
    assert.deepEqual([drawn.nodes[0].link, drawn.nodes[0].words], [{ kind: "none" }, []]);
});

test("an arrow's head points the way its path goes, whatever the way", () => {
    for (const [from, to] of [
        [
            [0, 0],
            [10, 0],
        ],
        [
            [0, 0],
            [0, -10],
        ],
        [
            [3, 4],
            [0, 0],
        ],
        [
            [5, 5],
            [5, 5],
        ],
    ]) {
        const head = arrowHead(from, to);
        if (from[0] === to[0] && from[1] === to[1]) {
            // No way at all: a head of no size at the end, not one of numbers that are none.
            assert.deepEqual(head, [to, to, to]);
            continue;
        }
        checkHead(head, from, to, `${from} to ${to}`);
    }
});
