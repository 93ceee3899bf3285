// SPDX-FileCopyrightText: 2026 The linkwalk developers
// SPDX-License-Identifier: MIT
// The page's one drawing of a list, for the run's drawings, the step-through, the saved step and
// the handout alike, and the helpers the page's scripts share.
//
// draw({ nodes, row, pointers, changed }) draws:
//   nodes     [{ id, value, next, label, notes }]: next is another node's id, null for an
//             empty link, or undefined for one not set yet; label (such as the address) and
//             notes (words) go under the node
//   row       the ids of the nodes in the list's order, drawn in a row; the others go below it
//   pointers  [{ name, to }]: variables, each an arrow from its name to a node, or to nothing
//   changed   { id, field } of the field just stored ("value" or "next"), if one was
// Each node is a g.node at its place (translate), with the value's box, the link's box and its
// link, a g.arrow whose head is a triangle of the link's own colour.

export const $ = (id) => document.getElementById(id);

const SVG = "http://www.w3.org/2000/svg";
export function svg(name, attributes, text) {
    const element = document.createElementNS(SVG, name);
    for (const [key, value] of Object.entries(attributes)) element.setAttribute(key, String(value));
    if (text !== undefined) element.textContent = text;
    return element;
}

// Base64 text (a data block of the page) as bytes.
export const fromBase64 = (text) => Uint8Array.from(atob(text.trim()), (c) => c.charCodeAt(0));

// A writer of output: gives onText each piece as decoded and onLine each complete line.
export function lineWriter(onLine, onText = () => {}) {
    const decoder = new TextDecoder();
    let pending = "";
    return (bytes) => {
        const text = decoder.decode(bytes, { stream: true });
        onText(text);
        pending += text;
        let end;
        while ((end = pending.indexOf("\n")) >= 0) {
            onLine(pending.slice(0, end));
            pending = pending.slice(end + 1);
        }
    };
}

const BOX = { value: 56, link: 22, height: 34, gap: 42 };
const PITCH = BOX.value + BOX.link + BOX.gap;
const LEFT = 12;
const RIGHT = 46;

// An arrow along a path: the line, then a head in the direction it ends in, from (cx, cy); a
// link's class is "arrow", a variable's "pointer".
function arrow(d, [cx, cy], [x, y], kind) {
    const group = svg("g", { class: kind });
    const length = Math.hypot(x - cx, y - cy) || 1;
    const [dx, dy] = [(x - cx) / length, (y - cy) / length];
    const [bx, by] = [x - 9 * dx, y - 9 * dy];
    group.append(svg("path", { d }));
    const head = [
        [x, y],
        [bx - 4.5 * dy, by + 4.5 * dx],
        [bx + 4.5 * dy, by - 4.5 * dx],
    ];
    group.append(svg("polygon", { points: head.map((p) => p.map(round).join(",")).join(" ") }));
    return group;
}
const round = (n) => Math.round(n * 10) / 10;

// Where each node goes: the row's in order; each other one below, under the gap before the node
// it links to where that is in the row (where it will be linked in), or else after the last.
function places(nodes, row) {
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

export function draw({ nodes, row, pointers = [], changed = null }) {
    const byId = new Map(nodes.map((node) => [node.id, node]));
    // Each node's variables, one a line above it, with room for the most any node has.
    const named = new Map();
    for (const { name, to } of pointers) {
        if (byId.has(to)) named.set(to, [...(named.get(to) ?? []), name]);
    }
    const above = 26 + 15 * Math.max(1, ...[...named.values()].map((names) => names.length));
    const place = places(nodes, row);
    const levels = nodes.some((node) => place.get(node.id).level === 1) ? 2 : 1;
    const words = (node) => [node.label, ...(node.notes ?? [])].filter(Boolean);
    // Room under each row for the most words under one of its nodes.
    const below = [0, 1].map(
        (level) =>
            10 +
            15 *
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
    const picture = svg("svg", {
        viewBox: `0 0 ${width} ${height}`,
        width,
        height,
        class: "list",
        "aria-hidden": "true",
    });
    loose.forEach(({ name }, index) => {
        const y = above + index * 28;
        picture.append(svg("text", { x: LEFT, y: y + 5, class: "name" }, name));
        picture.append(
            svg("line", { x1: margin - 14, y1: y + 9, x2: margin - 2, y2: y - 9, class: "end" }),
        );
    });
    for (const node of nodes) {
        const { x, y } = at(node.id);
        const field = changed?.id === node.id ? changed.field : "";
        const group = svg("g", { class: "node", transform: `translate(${x},${y})` });
        group.dataset.id = String(node.id);
        group.append(
            svg("rect", {
                x: 0,
                y: 0,
                width: BOX.value,
                height: BOX.height,
                class: field === "value" ? "changed" : "",
            }),
        );
        group.append(
            svg("rect", {
                x: BOX.value,
                y: 0,
                width: BOX.link,
                height: BOX.height,
                class: field === "next" ? "changed" : "",
            }),
        );
        group.append(svg("text", { x: BOX.value / 2, y: 22, class: "value" }, String(node.value)));
        const names = named.get(node.id);
        if (names) {
            names.forEach((name, index) =>
                group.append(
                    svg(
                        "text",
                        { x: 4, y: -22 - 15 * (names.length - 1 - index), class: "name" },
                        name,
                    ),
                ),
            );
            group.append(arrow("M14,-18 L14,0", [14, -18], [14, 0], "pointer"));
        }
        words(node).forEach((text, index) =>
            group.append(
                svg(
                    "text",
                    {
                        x: 0,
                        y: BOX.height + 15 + 15 * index,
                        class: text.endsWith("changed") ? "note changed" : "note",
                    },
                    text,
                ),
            ),
        );
        group.append(
            link(
                node,
                { x, y },
                byId.has(node.next) ? at(node.next) : null,
                field === "next",
                above,
            ),
        );
        picture.append(group);
    }
    return picture;
}

// A node's link, drawn from within its group (its place the origin): an empty link is a slash
// across its box; a link to a node, an arrow to it.
function link(node, from, to, changed, above) {
    const [sx, sy] = [BOX.value + BOX.link / 2, BOX.height / 2];
    if (!to) {
        const end = svg("g", { class: changed ? "changed" : "" });
        if (node.next === null) {
            end.append(
                svg("line", {
                    x1: BOX.value + 3,
                    y1: BOX.height - 3,
                    x2: BOX.value + BOX.link - 3,
                    y2: 3,
                    class: "end",
                }),
            );
        } else if (node.next === undefined) {
            end.append(svg("text", { x: BOX.value + BOX.link / 2, y: 22, class: "value" }, "?"));
        }
        return end;
    }
    const [tx, ty] = [to.x - from.x, to.y - from.y];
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
    const group = arrow(d, control, end, changed ? "arrow changed" : "arrow");
    group.prepend(svg("circle", { cx: sx, cy: sy, r: 3 }));
    return group;
}

// Moves each node of a new drawing from where it stood in the old one, briefly, unless the reader
// has asked for reduced motion; a node new to the drawing fades in.
export function follow(before, after) {
    if (!before || matchMedia("(prefers-reduced-motion: reduce)").matches) return;
    const stood = new Map(
        [...before.querySelectorAll("g.node")].map((group) => [
            group.dataset.id,
            group.transform.baseVal.consolidate()?.matrix,
        ]),
    );
    for (const group of after.querySelectorAll("g.node")) {
        const was = stood.get(group.dataset.id);
        const now = group.transform.baseVal.consolidate()?.matrix;
        if (!was) {
            group.animate([{ opacity: 0 }, { opacity: 1 }], { duration: 300 });
        } else if (now && (was.e !== now.e || was.f !== now.f)) {
            group.animate(
                [
                    { transform: `translate(${was.e}px,${was.f}px)` },
                    { transform: `translate(${now.e}px,${now.f}px)` },
                ],
                { duration: 400, easing: "ease-in-out" },
            );
        }
    }
}
