// SPDX-FileCopyrightText: 2026 The linkwalk developers
// SPDX-License-Identifier: MIT
// The step-through in words: each step's sentence, the caption that says in words what the
// drawing shows, the table's cells and the drawing's notes, made from the model (model.js) and
// the recording, never from other sentences. No DOM: the views put these texts in place.
import { changedField, isLost, lostBy, replay } from "./model.js";

export const hex = (address) => `0x${address.toString(16)}`;

// A link as the frames panel shows it: unset, empty, or its address.
export const linkValue = (value) => (value === null ? "unset" : value === 0 ? "empty" : hex(value));

// A node by its value, or, while its value is unset, by its address.
export const nameOf = (state, base) => {
    const node = state.nodes.get(base);
    return node && node.value !== null ? String(node.value) : `the new node at ${hex(base)}`;
};

// A link in a sentence: as the frames panel shows it, and the node it points at.
export const linkText = (state, value) => {
    const node = value ? state.nodes.get(value) : undefined;
    if (!node) return linkValue(value);
    return `${hex(value)} ${node.value === null ? "(the new node)" : `(node ${node.value})`}`;
};

// Where a step is: its function and line, or before main.
export function whereOf(recording, site) {
    if (!site) return "before main";
    return `in ${recording.functions[site.fn].name}, ${recording.files[site.file]} line ${site.line}`;
}

// The words for each kind of step, after where it is. A kind without words is an error: a step
// must never be described as another kind.
const sentences = {
    line: (step) => `standard output, line ${step.number}: “${step.text}”`,
    "write-failed": () => "the write to standard output fails: no space left on the device",
    report: (step) => `standard error: “${step.text.trim()}”`,
    field: (step) =>
        `the walk's link, node, is at ${hex(step.node)}: node ${step.value}. ` +
        `Its value is field ${step.count} of the line being written: “${step.text}”`,
    end: (step) =>
        step.stopped !== undefined
            ? `the print goes round the cycle: it wrote ${step.fields.join(", ")}. The ` +
              `recording stops it after ${step.fields.length} fields, as the program would ` +
              "print forever"
            : `the program ends with exit status ${step.status}`,
    variable: (step, { recording, after }) => {
        // A store on a function's first line is of a parameter, as the call passes it in.
        const passed = step.site && recording.functions[step.site.fn].start === step.site.line;
        const owner =
            step.fn === null
                ? `${step.name} (static)`
                : passed
                  ? `the call passes in ${step.name}`
                  : step.name;
        return (
            `${owner}: ${linkText(after, step.before)} → ${linkText(after, step.after)}` +
            `${step.before === step.after ? ", a store that changes nothing" : ""}`
        );
    },
    store: (step, { before, after }) => {
        const shown = (state, value) =>
            step.field === "next"
                ? linkText(state, value)
                : value === null
                  ? "unset"
                  : String(value);
        const node = before.nodes.get(step.node);
        const known = node !== undefined && node.value !== null;
        const owner = known ? `${nameOf(before, step.node)}.${step.field}` : `its ${step.field}`;
        const opening = step.made
            ? `make_node makes a node at ${hex(step.node)}; `
            : known
              ? ""
              : `the new node at ${hex(step.node)}: `;
        let text =
            `${opening}${owner}, at ${hex(step.address)}: ` +
            `${shown(before, step.before)} → ${shown(after, step.after)}`;
        if (step.before === step.after) text += ", a store that changes nothing";
        if (step.field === "next" && step.after === step.node) {
            text += `. ${nameOf(after, step.node)}.next points at ${nameOf(after, step.node)} itself`;
        }
        const lost = lostBy(before, after);
        if (lost.length > 0) {
            text += `. Lost, as nothing reaches them now: ${lost
                .map((base) => nameOf(after, base))
                .join(", ")}`;
        }
        return text;
    },
};

// Step n (1 to the count of steps) in words, after where it is; step 0, the run before it starts.
export function describe(recording, steps, n) {
    if (n === 0) return "before the run: no node is made yet";
    const step = steps[n - 1];
    const words = sentences[step.kind];
    if (!words) throw new Error(`a step of an unknown kind: ${step.kind}`);
    const context = { recording, before: replay(steps, n - 1), after: replay(steps, n) };
    return `${whereOf(recording, step.site)}: ${words(step, context)}`;
}

// How many point: "points" for one name, "point" for more.
const verb = (names) => (names.length > 1 ? "point" : "points");

// The notes of a node that is not in the head's row: lost, or not linked yet.
const apartNote = (state, base) => (isLost(state, base) ? "lost" : "not linked yet");

// Everything the drawing shows, in words: the head, each row, the variables, the change.
export function caption(state, step) {
    const names = (bases) => bases.map((base) => nameOf(state, base)).join(", ");
    const reached = [...state.reached];
    const apart = [...state.nodes.keys()].filter((base) => !state.reached.has(base));
    let text = state.nodes.size === 0 ? "No node is made yet." : "";
    if (state.head !== undefined) {
        text +=
            `The head (head, in static storage) is ${linkText(state, state.head)}. From it: ` +
            `${names(reached)}, then ${
                state.cycle !== null
                    ? `back to ${nameOf(state, state.cycle)}, a cycle`
                    : "the end of the list"
            }.`;
    } else if (state.nodes.size > 0) {
        text += "head is empty: no node is linked to it yet.";
    }
    const lost = apart.filter((base) => isLost(state, base));
    const unlinked = apart.filter((base) => !isLost(state, base));
    if (unlinked.length > 0) text += ` Not linked yet: ${names(unlinked)}.`;
    if (lost.length > 0) text += ` Lost: ${names(lost)}.`;
    for (const [base, pointing] of state.pointers) {
        text += ` ${pointing.join(" and ")} ${verb(pointing)} at ${nameOf(state, base)}.`;
    }
    const changed = changedField(step, step?.node);
    if (changed) text += ` Changed at this step: ${nameOf(state, step.node)}.${changed}.`;
    return text;
}

// The table's rows, one a node, as the drawing has them: each row's cells (address, value,
// next, reachable, notes) and which of its fields the step changed.
export function tableRows(state, step) {
    return [...state.nodes.entries()].map(([base, node]) => {
        const changed = changedField(step, base);
        const notes = [];
        if (base === state.head) notes.push("the head");
        if (changed) notes.push(`${changed} changed at this step`);
        if (!state.reached.has(base)) notes.push(apartNote(state, base));
        if (base === state.cycle) notes.push("a link goes back to it: a cycle");
        const pointing = state.pointers.get(base);
        if (pointing) notes.push(`${pointing.join(", ")} ${verb(pointing)} at it`);
        return {
            cells: [
                hex(base),
                node.value === null ? "unset" : String(node.value),
                linkText(state, node.next),
                state.reached.has(base) ? "yes" : "no",
                notes.join("; "),
            ],
            changed,
        };
    });
}

// The state as the drawing takes it (draw.js): the nodes the head reaches in a row, in order;
// the others apart, marked "not linked yet" or "lost"; the changed field marked "changed", an
// unset one "unset"; head and the variables that point at nodes as arrows from their names.
export function listFor(state, step) {
    const nodes = [...state.nodes].map(([base, node]) => {
        const changed = changedField(step, base);
        const notes = changed ? [`${changed} changed`] : [];
        for (const name of ["value", "next"]) if (node[name] === null) notes.push(`${name} unset`);
        if (!state.reached.has(base)) notes.push(apartNote(state, base));
        return {
            id: base,
            value: node.value ?? "?",
            next: node.next === 0 ? null : (node.next ?? undefined),
            label: hex(base),
            notes,
        };
    });
    const pointers = [
        { name: "head", to: state.head ?? null },
        ...[...state.pointers].flatMap(([base, names]) =>
            names.map((name) => ({ name, to: base })),
        ),
    ];
    const changed = changedField(step, step?.node);
    return {
        nodes,
        row: [...state.reached],
        pointers,
        changed: changed ? { id: step.node, field: changed } : null,
    };
}

// The code that runs at a step: its function's lines, numbered, and the line that runs; a site
// in another file (a member's default, in a header) gives the lines about it.
export function listing(recording, sources, site) {
    if (!site) return null;
    const { name, file: home, start, end } = recording.functions[site.fn];
    const text = sources[recording.files[site.file]].split("\n");
    const [first, last] =
        home === site.file ? [start, end] : [Math.max(1, site.line - 3), site.line + 2];
    const lines = [];
    for (let number = first; number <= Math.min(last, text.length); number += 1) {
        lines.push({ number, text: text[number - 1], current: number === site.line });
    }
    return { title: `${name}, ${recording.files[site.file]} lines ${first} to ${last}:`, lines };
}

// The line of code at a site, as its file has it.
export function lineOf(recording, sources, site) {
    if (!site) return undefined;
    return sources[recording.files[site.file]]?.split("\n")[site.line - 1]?.trim();
}

// The static links and the calls active at a step, innermost last, each with its links, as
// the frames panel lists them: null before any call has started.
export function framesOf(recording, sources, step) {
    if (!step?.frames) return null;
    const links = (vars) => vars.map(({ name, value }) => `${name} = ${linkValue(value)}`);
    return {
        statics: links(step.statics),
        calls: step.frames.map((frame) => ({
            title: `${recording.functions[frame.fn].name}, ${recording.files[frame.file]} line ${
                frame.line
            }: `,
            code: lineOf(recording, sources, { file: frame.file, line: frame.line }),
            links: links(frame.vars),
        })),
    };
}

// How a run ended, in words, for the step-through and the run section alike.
export function endingOf({ ended, stderr }) {
    if (ended.failed) return `This run could not be recorded (${ended.failed}).`;
    if (ended.stopped !== undefined) {
        return (
            `This run never ends: its print goes round a cycle, and the recording stopped it ` +
            `after ${ended.stopped} fields of one line.`
        );
    }
    return `This run ends with exit status ${ended.status}${
        stderr ? ", after a report on standard error" : ""
    }.`;
}

// The run a variant makes, named as the handout and a saved step name it.
export function runName({ order, full, fail }) {
    return [
        order === "wrong" ? "insert_after's stores the other way round" : "the program's order",
        full && "standard output full",
        fail > 0 && `allocation ${fail} failing`,
    ]
        .filter(Boolean)
        .join(", ");
}
