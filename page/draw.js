// SPDX-FileCopyrightText: 2026 The linkwalk developers
// SPDX-License-Identifier: MIT
// The page's one drawing of a list, for the run's drawings, the step-through, the saved step and
// the handout alike: the SVG of what layout.js places (see there for what draw() takes). Each
// node is a g.node at its place (translate), with the value's box, the link's box and its link,
// a g.arrow whose head is a triangle of the link's own colour; a variable's arrow is a g.pointer.
import { BOX, layout } from "./layout.js";

export const $ = (id) => document.getElementById(id);

const SVG = "http://www.w3.org/2000/svg";
export function svg(name, attributes = {}, text) {
    const element = document.createElementNS(SVG, name);
    for (const [key, value] of Object.entries(attributes)) element.setAttribute(key, String(value));
    if (text !== undefined) element.textContent = text;
    return element;
}

const points = (head) => head.map((point) => point.join(",")).join(" ");

// An arrow's group: its path and its head, a triangle.
function arrowGroup(d, head, kind) {
    const group = svg("g", { class: kind });
    group.append(svg("path", { d }), svg("polygon", { points: points(head) }));
    return group;
}

// A node's link, drawn from within its group.
function linkElement(link, changed) {
    if (link.kind === "arrow") {
        const group = arrowGroup(link.d, link.head, changed ? "arrow changed" : "arrow");
        group.prepend(svg("circle", { cx: link.start[0], cy: link.start[1], r: 3 }));
        return group;
    }
    const end = svg("g", { class: changed ? "changed" : "" });
    if (link.kind === "empty") end.append(svg("line", { ...link.line, class: "end" }));
    if (link.kind === "unset")
        end.append(svg("text", { x: link.x, y: link.y, class: "value" }, "?"));
    return end;
}

// The drawing of a list, in the frame of its run if one is given (layout.js's frameOf).
export function draw(list, frame) {
    const { width, height, loose, nodes } = layout(list, frame);
    const picture = svg("svg", {
        viewBox: `0 0 ${width} ${height}`,
        width,
        height,
        class: "list",
        "aria-hidden": "true",
    });
    for (const { texts, end } of loose) {
        for (const { text, x, y } of texts)
            picture.append(svg("text", { x, y, class: "name" }, text));
        picture.append(svg("line", { ...end, class: "end" }));
    }
    for (const node of nodes) {
        const group = svg("g", { class: "node", transform: `translate(${node.x},${node.y})` });
        group.dataset.id = String(node.id);
        group.append(
            svg("rect", {
                x: 0,
                y: 0,
                width: BOX.value,
                height: BOX.height,
                class: node.changed === "value" ? "changed" : "",
            }),
            svg("rect", {
                x: BOX.value,
                y: 0,
                width: BOX.link,
                height: BOX.height,
                class: node.changed === "next" ? "changed" : "",
            }),
            svg("text", { x: node.value.x, y: node.value.y, class: "value" }, node.value.text),
        );
        for (const { text, x, y } of node.names) {
            group.append(svg("text", { x, y, class: "name" }, text));
        }
        if (node.pointer) group.append(arrowGroup(node.pointer.d, node.pointer.head, "pointer"));
        for (const { text, x, y, changed } of node.words) {
            group.append(svg("text", { x, y, class: changed ? "note changed" : "note" }, text));
        }
        group.append(linkElement(node.link, node.changed === "next"));
        picture.append(group);
    }
    return picture;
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
