// SPDX-FileCopyrightText: 2026 The linkwalk developers
// SPDX-License-Identifier: MIT
// The geometry of the page's one drawing of a list: where each node, name, note and arrow goes.
// No DOM: draw.js makes the SVG from what this computes, and node:test checks it as numbers.
//
// layout({ nodes, row, pointers, changed }) takes:
//   nodes     [{ id, value, next, label, notes }]: next is another node's id, null for an
//             empty link, or undefined for one not set yet; label (such as the address) and
//             notes (words) go under the node
//   row       the ids of the nodes in the list's order, drawn in a row; the others go below it
//   pointers  [{ name, to }]: variables, each an arrow from its name to a node, or to nothing
//   changed   { id, field } of the field just stored ("value" or "next"), if one was
// and gives { width, height, loose, nodes }: loose, the variables that point at no node, each
// { name, x, y, end } with the slash of its empty link; nodes, each { id, x, y, value, changed,
// names, pointer, words, link }, its parts placed from the node's own origin (x, y).

export const BOX = { value: 56, link: 22, height: 34, gap: 42 };
export const PITCH = BOX.value + BOX.link + BOX.gap;
const LEFT = 12;
const RIGHT = 46;
const LINE = 15;

export const round = (n) => Math.round(n * 10) / 10;

// An arrow along a path: the path, then a head in the direction it ends in, from (cx, cy).
export function arrowHead([cx, cy], [x, y]) {
    const length = Math.hypot(x - cx, y - cy) || 1;
    const [dx, dy] = [(x - cx) / length, (y - cy) / length];
    const [bx, by] = [x - 9 * dx, y - 9 * dy];
    return [
        [x, y],
        [bx - 4.5 * dy, by + 4.5 * dx],
        [bx + 4.5 * dy, by - 4.5 * dx],
    ].map((point) => point.map(round));
}

// Where each node goes: the row's in order; each other one below, under the gap before the node
// it links to where that is in the row (where it will be linked in), or else after the last.
export function places(nodes, row) {
    const place = new Map();
    row.forEach((id, column) => place.set(id, { column, level: 0 }));
    let free = 0;
    for (const node of nodes) {
        if (place.has(node.id)) continue;
        const target = place.get(node.next);
        const column = Math.max(free, target?.level === 0 ? target.column - 0.5 : free);
        place.set(node.id, { column, level: 1 });
        free = column + 1;
    }
    return place;
}

// A node's link, from its own origin to the node at `to` (relative), or none: an empty link
// is a slash across its box, an unset one a question mark, a link to a node an arrow.
export function linkOf(node, to, above) {
    const [sx, sy] = [BOX.value + BOX.link / 2, BOX.height / 2];
    if (!to) {
        if (node.next === null) {
            return {
                kind: "empty",
                line: {
                    x1: BOX.value + 3,
                    y1: BOX.height - 3,
                    x2: BOX.value + BOX.link - 3,
                    y2: 3,
                },
            };
        }
        return node.next === undefined
            ? { kind: "unset", x: BOX.value + BOX.link / 2, y: 22 }
            : { kind: "none" };
    }
    const [tx, ty] = [to.x, to.y];
    let d;
    let control;
    let end;
    if (node.next === node.id) {
        // Out to the right and back over the node into its top.
        end = [BOX.value / 2 + 10, 0];
        control = [BOX.value + 44, -30];
        d = `M${sx},${sy} C${BOX.value + 64},${sy} ${control.join(",")} ${end.join(",")}`;
    } else if (ty === 0 && tx === PITCH) {
        end = [tx, ty + sy];
        control = [sx, sy];
        d = `M${sx},${sy} L${end.join(",")}`;
    } else {
        // Round the other nodes of its row into the top of its node, or across to the other row:
        // into a node above by its bottom, clear of the address under its value.
        const up = ty === 0 ? -(above - 4) : ty > 0 ? (ty + BOX.height) / 2 : ty / 2;
        end = [tx + (ty < 0 ? BOX.value + 4 : 30), ty === 0 ? 0 : ty > 0 ? ty : ty + BOX.height];
        control = [(sx + end[0]) / 2, ty === 0 ? up * 2 : up];
        d = `M${sx},${sy} Q${control.map(round).join(",")} ${end.join(",")}`;
    }
    return { kind: "arrow", start: [sx, sy], d, head: arrowHead(control, end) };
}

export function layout({ nodes, row, pointers = [], changed = null }) {
    const byId = new Map(nodes.map((node) => [node.id, node]));
    // Each node's variables, one a line above it, with room for the most any node has.
    const named = new Map();
    for (const { name, to } of pointers) {
        if (byId.has(to)) named.set(to, [...(named.get(to) ?? []), name]);
    }
    const above = 26 + LINE * Math.max(1, ...[...named.values()].map((names) => names.length));
    const place = places(nodes, row);
    const levels = nodes.some((node) => place.get(node.id).level === 1) ? 2 : 1;
    const words = (node) => [node.label, ...(node.notes ?? [])].filter(Boolean);
    // Room under each row for the most words under one of its nodes.
    const below = [0, 1].map(
        (level) =>
            10 +
            LINE *
                Math.max(
                    0,
                    ...nodes
                        .filter((node) => place.get(node.id).level === level)
                        .map((node) => words(node).length),
                ),
    );
    const loose = pointers.filter((pointer) => !byId.has(pointer.to));
    // Variables that point at no node stand at the left, each with an empty link.
    const margin = loose.length > 0 ? 8 + Math.max(...loose.map((p) => p.name.length)) * 9 + 30 : 0;
    const at = (id) => {
        const { column, level } = place.get(id);
        return {
            x: LEFT + margin + column * PITCH,
            y: above + level * (above + BOX.height + below[0]),
        };
    };
    const columns = Math.max(0, ...[...place.values()].map(({ column }) => column + 1));
    // Room at the right for the last node's notes, or a link back into itself.
    const width = Math.max(LEFT + margin + columns * PITCH - BOX.gap + RIGHT, 120);
    const height = levels * (above + BOX.height) + below[0] + (levels > 1 ? below[1] : 0);
    return {
        width,
        height,
        loose: loose.map(({ name }, index) => {
            const y = above + index * 28;
            return {
                name,
                x: LEFT,
                y: y + 5,
                end: { x1: margin - 14, y1: y + 9, x2: margin - 2, y2: y - 9 },
            };
        }),
        nodes: nodes.map((node) => {
            const { x, y } = at(node.id);
            const names = named.get(node.id) ?? [];
            const target = byId.has(node.next) ? at(node.next) : null;
            return {
                id: node.id,
                x,
                y,
                value: { text: String(node.value), x: BOX.value / 2, y: 22 },
                changed: changed?.id === node.id ? changed.field : "",
                names: names.map((name, index) => ({
                    text: name,
                    x: 4,
                    y: -22 - LINE * (names.length - 1 - index),
                })),
                pointer:
                    names.length > 0
                        ? { d: "M14,-18 L14,0", head: arrowHead([14, -18], [14, 0]) }
                        : null,
                words: words(node).map((text, index) => ({
                    text,
                    x: 0,
                    y: BOX.height + LINE + LINE * index,
                    changed: text.endsWith("changed"),
                })),
                link: linkOf(node, target && { x: target.x - x, y: target.y - y }, above),
            };
        }),
    };
}
