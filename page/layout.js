// SPDX-FileCopyrightText: 2026 The linkwalk developers
// SPDX-License-Identifier: MIT
// The geometry of the page's one drawing of a list: where each node, name, note and arrow goes.
// No DOM: draw.js makes the SVG from what this computes, and node:test checks it as numbers.
//
// layout(list, frame) takes list = { nodes, row, pointers, changed }:
//   nodes     [{ id, value, next, label, notes }]: next is another node's id, null for an
//             empty link, or undefined for one not set yet; label (such as the address) and
//             notes (words) go under the node
//   row       the ids of the nodes in the list's order, drawn in a row; the others go below it
//   pointers  [{ name, to }]: variables, each an arrow from its name to a node, or to nothing
//   changed   { id, field } of the field just stored ("value" or "next"), if one was
// and, optionally, the frame that frameOf(lists) gives for every list of one run: drawn in it,
// each list has the same size, rows and spacing, so that a node stays where it stood from one
// step to the next unless a link moves it. It gives { width, height, loose, nodes }: loose, the
// variables that point at no node, each { name, texts, end }, its name's lines and the slash of
// its empty link; nodes, each { id, x, y, value, changed, names, pointer, words, link }, its
// parts placed from the node's own origin (x, y), the top left corner of its value's box. A
// name too wide for the room over its node is broken at its spaces, onto lines of its own.
//
// An arrow never crosses a text, and it ends on the outline of the node it points at, on the
// box of its value: a link to the next node in its row goes straight into its left side; any
// other goes along free lanes (above a row's names, below its notes) and up or down the free
// channel left of its node, found by trying routes from the shortest until one is clear.

export const BOX = { value: 56, link: 22, height: 34, gap: 42 };
export const PITCH = BOX.value + BOX.link + BOX.gap;
// Text as linkwalk.css sets it in the drawing: a monospace face, each character 0.6 of the
// size wide (DejaVu Sans Mono's 0.602); a little more is allowed for, as a browser may use
// another face.
export const FONT = { value: 15, name: 13, note: 12 };
export const ADVANCE = 0.62;
const LEFT = 12;
const LINE = 15;
// The free channel left of each node, for an arrow that goes up or down into its left side at
// INTO from the channel's middle; a free lane is LANE below a row's notes.
const CHANNEL = 28;
const INTO = 20;
const LANE = 10;
const WIDE = BOX.value + BOX.link;
const CORNER = 8;
// Where an arrow enters a node's left side: one from its row in the middle, one from below
// low, one from above high, so that two arrows into one node do not meet.
const SIDE = { level: BOX.height / 2, below: 28, above: 8 };

export const round = (n) => Math.round(n * 10) / 10;

export const textWidth = (text, size) => [...String(text)].length * size * ADVANCE;

// A text's box, from where it is set: (x, y) its baseline's start, or its middle if centred.
function textBox(text, x, y, size, centred = false) {
    const width = textWidth(text, size);
    const left = centred ? x - width / 2 : x;
    return { x1: left, y1: y - 0.8 * size, x2: left + width, y2: y + 0.25 * size };
}

// An arrow's head in the direction it ends in, from (cx, cy).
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

const wordsOf = (node) => [node.label, ...(node.notes ?? [])].filter(Boolean);

// The room a name has on one line over its node, which the widest note sets.
const roomFor = (wordsWidth) => Math.max(PITCH, wordsWidth + CHANNEL, WIDE + CHANNEL) - 16;

// A name on as few lines as fit in the room, broken at its spaces: "insert_after's node" as
// "insert_after's" over "node".
export function nameLines(name, room) {
    const lines = [];
    for (const word of String(name).split(" ")) {
        const joined = lines.length > 0 ? `${lines.at(-1)} ${word}` : word;
        if (lines.length > 0 && textWidth(joined, FONT.name) <= room) {
            lines[lines.length - 1] = joined;
        } else {
            lines.push(word);
        }
    }
    return lines;
}

// What a list needs room for: its widest note, the most notes under a node of each row,
// whether a second row is needed, whether a link goes into the row's first node, and the names
// over each node and of the variables that point at no node.
function measure({ nodes, row, pointers = [] }) {
    const ids = new Set(nodes.map(({ id }) => id));
    const inRow = new Set(row);
    const named = [new Map(), new Map()];
    for (const { name, to } of pointers) {
        if (!ids.has(to)) continue;
        const level = named[inRow.has(to) ? 0 : 1];
        level.set(to, [...(level.get(to) ?? []), name]);
    }
    const lines = [0, 0];
    let wordsWidth = 0;
    for (const node of nodes) {
        const words = wordsOf(node);
        const level = inRow.has(node.id) ? 0 : 1;
        lines[level] = Math.max(lines[level], words.length);
        for (const text of words) wordsWidth = Math.max(wordsWidth, textWidth(text, FONT.note));
    }
    return {
        wordsWidth,
        lines,
        levels: nodes.some(({ id }) => !inRow.has(id)) ? 2 : 1,
        intoFirst:
            row.length > 0 && nodes.some(({ id, next }) => next === row[0] && id !== row[0])
                ? 1
                : 0,
        named: named.map((level) => [...level.values()]),
        loose: pointers.filter(({ to }) => !ids.has(to)).map(({ name }) => name),
    };
}

// The frame that fits what lists need: the room for names set by the widest note of them all,
// then the most lines of names over one node, the widest of those lines, and the same for the
// variables that point at no node.
function fit(needs) {
    const most = (values) => Math.max(0, ...values);
    const wordsWidth = most(needs.map((need) => need.wordsWidth));
    const room = roomFor(wordsWidth);
    const broken = (names) => names.flatMap((name) => nameLines(name, room));
    const widest = (names) => most(broken(names).map((line) => textWidth(line, FONT.name)));
    return {
        wordsWidth,
        room,
        lines: [0, 1].map((level) => most(needs.map(({ lines }) => lines[level]))),
        levels: Math.max(1, ...needs.map((need) => need.levels)),
        intoFirst: most(needs.map((need) => need.intoFirst)),
        // The row has room for one line of names at least, where the head's name goes.
        names: [0, 1].map((level) =>
            Math.max(
                1 - level,
                ...needs.flatMap(({ named }) => named[level].map((names) => broken(names).length)),
            ),
        ),
        namesWidth: [0, 1].map((level) =>
            most(needs.flatMap(({ named }) => named[level].map(widest))),
        ),
        loose: most(needs.map(({ loose }) => broken(loose).length + loose.length)),
        looseWidth: most(needs.map(({ loose }) => widest(loose))),
    };
}

// What the lists of one run need room for, and the size of the largest of them: every list of
// the run is drawn in this frame.
export function frameOf(lists) {
    const frame = fit(lists.map(measure));
    const drawn = lists.map((list) => arrange(list, frame));
    return {
        ...frame,
        width: Math.max(0, ...drawn.map(({ width }) => width)),
        height: Math.max(0, ...drawn.map(({ height }) => height)),
    };
}

export function layout(list, frame = fit([measure(list)])) {
    return arrange(list, frame);
}

// The points of a path of straight lines with rounded corners, every two units or so, and the
// path itself, as SVG's d.
function rounded(points) {
    const corners = points.filter(
        (point, index) =>
            index === 0 || point[0] !== points[index - 1][0] || point[1] !== points[index - 1][1],
    );
    // Drop the points where a path goes straight on.
    const turns = corners.filter((point, index) => {
        if (index === 0 || index === corners.length - 1) return true;
        const [a, b] = [corners[index - 1], corners[index + 1]];
        return (point[0] - a[0]) * (b[1] - point[1]) !== (point[1] - a[1]) * (b[0] - point[0]);
    });
    const segments = [];
    let from = turns[0];
    for (let index = 1; index < turns.length; index += 1) {
        const at = turns[index];
        if (index === turns.length - 1) {
            segments.push({ from, to: at });
            break;
        }
        const next = turns[index + 1];
        const toward = (a, b, length) => {
            const distance = Math.hypot(b[0] - a[0], b[1] - a[1]) || 1;
            return [
                a[0] + ((b[0] - a[0]) * length) / distance,
                a[1] + ((b[1] - a[1]) * length) / distance,
            ];
        };
        const radius = Math.min(
            CORNER,
            Math.hypot(at[0] - from[0], at[1] - from[1]) / 2,
            Math.hypot(next[0] - at[0], next[1] - at[1]) / 2,
        );
        const [enter, leave] = [toward(at, from, radius), toward(at, next, radius)];
        segments.push({ from, to: enter }, { from: enter, control: at, to: leave });
        from = leave;
    }
    return segments;
}

const pointText = (point) => point.map(round).join(",");
const pathOf = (segments) =>
    segments
        .map(({ from, control, controls, to }, index) => {
            const move = index === 0 ? `M${pointText(from)} ` : "";
            if (controls) return `${move}C${controls.map(pointText).join(" ")} ${pointText(to)}`;
            return control
                ? `${move}Q${pointText(control)} ${pointText(to)}`
                : `${move}L${pointText(to)}`;
        })
        .join(" ");

// Segments moved by (dx, dy).
const moved = (segments, dx, dy) =>
    segments.map((segment) =>
        Object.fromEntries(
            Object.entries(segment).map(([key, value]) => [
                key,
                key === "controls"
                    ? value.map(([x, y]) => [x + dx, y + dy])
                    : [value[0] + dx, value[1] + dy],
            ]),
        ),
    );

// Points along segments of lines and quadratic curves (control) or cubic ones (controls).
function sample(segments) {
    const points = [];
    for (const { from, control, controls, to } of segments) {
        const steps = Math.max(2, Math.ceil(Math.hypot(to[0] - from[0], to[1] - from[1]) / 2));
        for (let step = 0; step <= steps; step += 1) {
            const t = step / steps;
            const u = 1 - t;
            if (controls) {
                const [c, d] = controls;
                points.push(
                    [0, 1].map(
                        (i) =>
                            u * u * u * from[i] +
                            3 * u * u * t * c[i] +
                            3 * u * t * t * d[i] +
                            t * t * t * to[i],
                    ),
                );
            } else if (control) {
                points.push(
                    [0, 1].map((i) => u * u * from[i] + 2 * u * t * control[i] + t * t * to[i]),
                );
            } else {
                points.push([0, 1].map((i) => u * from[i] + t * to[i]));
            }
        }
    }
    return points;
}

// How many of the points fall inside a box, each box grown by pad.
function collisions(points, boxes, pad) {
    let count = 0;
    for (const [x, y] of points) {
        for (const box of boxes) {
            if (x > box.x1 - pad && x < box.x2 + pad && y > box.y1 - pad && y < box.y2 + pad) {
                count += 1;
                break;
            }
        }
    }
    return count;
}

function arrange({ nodes, row, pointers = [], changed = null }, frame) {
    const byId = new Map(nodes.map((node) => [node.id, node]));
    const named = new Map();
    for (const { name, to } of pointers) {
        if (byId.has(to)) named.set(to, [...(named.get(to) ?? []), name]);
    }
    // A node of the second row stands left of the channel into the node it will be linked in
    // before, by its box or its names, whichever is wider. The nodes of a row stand apart by
    // their widest note or names, with room between them, by the channel left of each, and by
    // what a node of the second row needs under the gap.
    const offset = CHANNEL + Math.max(WIDE, Math.ceil(4 + frame.namesWidth[1]));
    const pitch = Math.ceil(
        Math.max(PITCH, frame.wordsWidth + CHANNEL, 4 + Math.max(...frame.namesWidth) + 12, offset),
    );
    const margin = frame.loose > 0 ? Math.ceil(frame.looseWidth) + 40 : 0;
    const above = frame.names.map((lines) => 26 + LINE * lines);
    const band = (lines) => BOX.height + LINE * lines + 2 * LANE;
    const rows = [above[0], above[0] + band(frame.lines[0]) + above[1]];
    const start = LEFT + margin + (frame.intoFirst ? CHANNEL : 0);

    // The row in order; each other node on the second row, its link box left of the channel
    // into the node that it links to where that is in the row (where it will be linked in),
    // else after the one before it.
    const place = new Map();
    row.forEach((id, column) => place.set(id, { x: start + column * pitch, y: rows[0] }));
    let free = start;
    for (const node of nodes) {
        if (place.has(node.id)) continue;
        const target = row.includes(node.next) ? place.get(node.next) : null;
        const x = Math.max(free, target ? target.x - offset : free);
        place.set(node.id, { x, y: rows[1] });
        free = x + pitch;
    }

    // What no arrow may cross: every text, every node's boxes, the arrows from the names.
    const labels = [];
    const boxes = [];
    // The variables that point at no node, one under another at the left, each name's last
    // line beside the slash of its empty link.
    let below = rows[0] + 5;
    const loose = pointers
        .filter((pointer) => !byId.has(pointer.to))
        .map(({ name }) => {
            const texts = nameLines(name, frame.room).map((text, index) => ({
                text,
                x: LEFT,
                y: below + LINE * index,
            }));
            const y = texts.at(-1).y - 5;
            below = y + 5 + 28;
            for (const text of texts) labels.push(textBox(text.text, text.x, text.y, FONT.name));
            return { name, texts, end: { x1: margin - 14, y1: y + 9, x2: margin - 2, y2: y - 9 } };
        });
    const drawn = nodes.map((node) => {
        const { x, y } = place.get(node.id);
        const lines = (named.get(node.id) ?? []).flatMap((name) => nameLines(name, frame.room));
        const names = lines.map((text, index) => ({
            text,
            x: 4,
            y: -22 - LINE * (lines.length - 1 - index),
        }));
        const words = wordsOf(node).map((text, index) => ({
            text,
            x: 0,
            y: BOX.height + LINE + LINE * index,
            changed: text.endsWith("changed"),
        }));
        const value = { text: String(node.value), x: BOX.value / 2, y: 22 };
        for (const name of names)
            labels.push(textBox(name.text, x + name.x, y + name.y, FONT.name));
        for (const word of words)
            labels.push(textBox(word.text, x + word.x, y + word.y, FONT.note));
        boxes.push({ x1: x, y1: y, x2: x + WIDE, y2: y + BOX.height, id: node.id });
        if (names.length > 0) boxes.push({ x1: x + 13, y1: y - 16, x2: x + 15, y2: y });
        return {
            id: node.id,
            x,
            y,
            value,
            changed: changed?.id === node.id ? changed.field : "",
            names,
            pointer:
                names.length > 0
                    ? { d: "M14,-16 L14,0", head: arrowHead([14, -16], [14, 0]) }
                    : null,
            words,
        };
    });
    const obstacles = [...labels, ...boxes];

    // Lanes a row leaves free: above its names, and below its notes.
    const lanes = [];
    for (const [level, y] of rows.entries()) {
        if (level >= frame.levels) break;
        lanes.push(y - above[level] + 4, y + BOX.height + LINE * frame.lines[level] + LANE);
    }
    const channels = [...place.values()].map(({ x }) => x - INTO);
    // The channel after the last node, and how far right the arrows reach.
    const beyond = Math.max(start, ...[...place.values()].map(({ x }) => x + pitch)) - INTO;
    let right = 0;

    // The shortest clear route from a node's link to another's left side, or, where none is
    // clear, the one that crosses least; a link into its own node first tries a loop into its
    // top. The route is drawn from the node's own origin.
    function route(node, target) {
        const from = place.get(node.id);
        const to = place.get(target.id);
        const begin = [from.x + BOX.value + BOX.link / 2, from.y + BOX.height / 2];
        const clear = obstacles.filter(({ id }) => id !== node.id && id !== target.id);
        const candidates = [];
        if (node.id === target.id) {
            // Out to the right, back over the link's box, and down into the value's box.
            const loop = [
                {
                    from: [67, 17],
                    controls: [
                        [100, 17],
                        [100, -13],
                    ],
                    to: [76, -13],
                },
                {
                    from: [76, -13],
                    controls: [
                        [58, -13],
                        [46, -11],
                    ],
                    to: [46, 0],
                },
            ];
            candidates.push({ length: 0, segments: moved(loop, from.x, from.y) });
        }
        const side = to.y === from.y ? "level" : to.y > from.y ? "above" : "below";
        const firsts = [...new Set([...channels, from.x + WIDE + INTO, beyond])]
            .filter((x) => x > begin[0] + 12)
            .sort((a, b) => a - b)
            .slice(0, 4);
        for (const [name, dy] of Object.entries(SIDE)) {
            const end = [to.x, to.y + dy];
            const before = [end[0] - INTO, end[1]];
            // Straight across to the channel first: of routes as long, the one with fewest turns.
            const routes =
                before[0] > begin[0] + 12 ? [[begin, [before[0], begin[1]], before, end]] : [];
            for (const x of firsts) {
                for (const y of lanes)
                    routes.push([begin, [x, begin[1]], [x, y], [before[0], y], before, end]);
            }
            for (const points of routes) {
                const length = points
                    .slice(1)
                    .reduce(
                        (sum, [x, y], index) =>
                            sum + Math.abs(x - points[index][0]) + Math.abs(y - points[index][1]),
                        name === side ? 0 : 40,
                    );
                candidates.push({ length, points });
            }
        }
        candidates.sort((a, b) => a.length - b.length);
        let best = null;
        for (const candidate of candidates) {
            const segments = candidate.segments ?? rounded(candidate.points);
            const crossed = collisions(sample(segments), clear, 2);
            if (!best || crossed < best.crossed) best = { segments, crossed };
            if (crossed === 0) break;
        }
        for (const [x] of sample(best.segments)) right = Math.max(right, x);
        const segments = moved(best.segments, -from.x, -from.y);
        const last = segments.at(-1);
        return {
            kind: "arrow",
            to: target.id,
            start: segments[0].from,
            d: pathOf(segments),
            head: arrowHead(last.controls?.[1] ?? last.control ?? last.from, last.to),
        };
    }

    for (const [index, node] of nodes.entries()) {
        const target = byId.get(node.next);
        if (target) drawn[index].link = route(node, target);
        else if (node.next === null) {
            drawn[index].link = {
                kind: "empty",
                line: { x1: BOX.value + 3, y1: BOX.height - 3, x2: WIDE - 3, y2: 3 },
            };
        } else {
            drawn[index].link =
                node.next === undefined
                    ? { kind: "unset", x: BOX.value + BOX.link / 2, y: 22 }
                    : { kind: "none" };
        }
    }

    const extent = Math.max(right, ...labels.map(({ x2 }) => x2), ...boxes.map(({ x2 }) => x2));
    const bottom = rows[frame.levels - 1] + band(frame.lines[frame.levels - 1]);
    return {
        width: Math.max(Math.ceil(extent) + LEFT, 120, frame.width ?? 0),
        height: Math.max(bottom, below - 14, frame.height ?? 0),
        loose,
        nodes: drawn,
    };
}
