// SPDX-FileCopyrightText: 2026 The linkwalk developers
// SPDX-License-Identifier: MIT
// The step-through in words: each step's sentence, the caption that says in words what the
// drawing shows, the table's cells and the drawing's notes, made from the model (model.js) and
// the recording, never from other sentences. No DOM: the views put these texts in place.
//
// A variable is named as the code names it; where another variable of the program has the same
// name, with its function ("print_list's head"), and a static one as static ("head (static)").
import { statementOf, shownLines } from "./code.js";
import { changedField, isCutOff, isLost, lostBy, replay } from "./model.js";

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

// A variable's name as the sentences say it: fn, its function's name, or null for a static.
export const variableName = ({ name, fn, shared }) =>
    fn === null || fn === undefined ? `${name} (static)` : shared ? `${fn}'s ${name}` : name;

// The output's text as a sentence quotes it: its spaces kept as they are, so that a number
// field keeps its 11 columns where the text is laid out. Where spaces stand together they are
// written as no-break spaces, which no layout runs together; a space alone stays a space, where
// a long line may wrap.
export const quoted = (text) =>
    `“${text.replace(/ {2,}/g, (spaces) => "\u00a0".repeat(spaces.length))}”`;

// Where a step is: its function and line, or before main.
export function whereOf(recording, site) {
    if (!site) return "before main";
    const { name } = recording.functions[site.fn];
    return `in ${name}, ${recording.files[site.file]} line ${site.line}`;
}

// The function's name of a step's variable, or null for a static.
const ownerOf = (recording, fn) => (fn === null ? null : recording.functions[fn].name);

// What a reference refers to: the node, by its value, and where it is.
const referent = (state, value) => {
    const node = state.nodes.get(value);
    if (!node) return linkValue(value);
    return `${node.value === null ? "the new node" : `node ${node.value}`} at ${hex(value)}`;
};

// A link bound as a call starts or as its declaration runs.
const bound = (state, link, name) =>
    link.reference
        ? `${name} refers to ${referent(state, link.value)}`
        : `${name} = ${linkText(state, link.value)}`;

// The words for each kind of step, after where it is. A kind without words is an error: a step
// must never be described as another kind.
const sentences = {
    line: (step) => `standard output, line ${step.number}: ${quoted(step.text)}`,
    "write-failed": (step) =>
        `standard output's buffer, ${step.size} bytes, goes to the device in one write, which ` +
        "fails: no space left on the device",
    report: (step) => `standard error: “${step.text.trim()}”`,
    "allocation-failed": (step) =>
        `new asks for the memory of a node, allocation ${step.count}, and the allocation ` +
        "fails: the heap is exhausted, and no node is made",
    field: (step, { recording }) => {
        const link = step.link
            ? `${variableName({ ...step.link, fn: ownerOf(recording, step.link.fn) })} points`
            : "the print is";
        return (
            `${link} at ${hex(step.node)}: node ${step.value}. ` +
            `Its value is field ${step.count} of the line being written: ${quoted(step.text)}`
        );
    },
    end: (step) =>
        step.stopped !== undefined
            ? `the print goes round the cycle: it wrote ${step.fields.join(", ")}. The ` +
              `recording stops it after ${step.fields.length} fields, as the program would ` +
              "print forever"
            : `the program ends with exit status ${step.status}`,
    call: (step, { after }) =>
        `${step.name} is called: ${step.params
            .map((link) => bound(after, link, variableName({ ...link, fn: step.name })))
            .join(", ")}`,
    variable: (step, { recording, after }) => {
        const name = variableName({ ...step, fn: ownerOf(recording, step.fn) });
        if (step.declared && step.reference) {
            return `${name} is made: it refers to ${referent(after, step.after)}`;
        }
        if (step.declared) {
            return step.constant
                ? `${name} is made, const: ${linkText(after, step.after)}, which it keeps ` +
                      "until its block ends"
                : `${name} is made: ${linkText(after, step.after)}`;
        }
        return (
            `${name}: ${linkText(after, step.before)} → ${linkText(after, step.after)}` +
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
            const name = nameOf(after, step.node);
            text += `. ${name}.next points at ${name} itself`;
        }
        const lost = lostBy(before, after);
        if (lost.length > 0) {
            text += `. Lost, as no variable reaches them now: ${lost
                .map((base) => nameOf(after, base))
                .join(", ")}`;
        }
        return text;
    },
};

// The variables that ended before a step, as their blocks did, and those that began, not yet
// set, in words.
function changesOf(recording, step) {
    const names = (links = []) =>
        links.map((link) => variableName({ ...link, fn: ownerOf(recording, link.fn) }));
    const [ended, begun] = [names(step.ended), names(step.begun)];
    const said = [];
    if (ended.length > 0) {
        said.push(
            `${ended.join(" and ")} ended: the code left ${
                ended.length > 1 ? "their blocks" : "its block"
            }`,
        );
    }
    begun.forEach((name, index) => {
        const again = ended.includes(name) ? "a new " : "";
        said.push(
            `${again}${name} began at its declaration, line ${step.begun[index].line}, ` +
                "not set yet",
        );
    });
    return said.length > 0 ? `. Before this step, ${said.join("; ")}` : "";
}

// Step n (1 to the count of steps) in words, after where it is; step 0, the run before it starts.
export function describe(recording, steps, n) {
    if (n === 0) return "before the run: no node is made yet";
    const step = steps[n - 1];
    const words = sentences[step.kind];
    if (!words) throw new Error(`a step of an unknown kind: ${step.kind}`);
    const context = { recording, before: replay(steps, n - 1), after: replay(steps, n) };
    return `${whereOf(recording, step.site)}: ${words(step, context)}${changesOf(recording, step)}`;
}

// A frame's variable, or a static (fn null), as the sentences name it.
const linkName = (link) => variableName(link);

// How the names given point: "points" for one name, "point" for more; a reference refers.
const pointing = (links) => {
    const names = links.map(linkName).join(" and ");
    if (links.every(({ reference }) => reference)) return `${names} ${verb(links, "refer")} to`;
    return `${names} ${verb(links, "point")} at`;
};
const verb = (links, word) => (links.length > 1 ? word : `${word}s`);
// The links at a node, pointers and references apart: "tail points at 40", "at refers to 10".
const byKind = (links) =>
    [links.filter(({ reference }) => !reference), links.filter(({ reference }) => reference)]
        .filter((group) => group.length > 0)
        .map(pointing);

// The notes of a node that is not in the head's row: lost, cut off, or not linked yet.
const apartNote = (state, base) =>
    isLost(state, base) ? "lost" : isCutOff(state, base) ? "cut off" : "not linked yet";

// The static link that holds the list, as the sentences name it.
const headName = (state) => variableName({ name: state.statics[0]?.name ?? "head", fn: null });

// Everything the drawing shows, in words: the head, each row, the variables, the change.
export function caption(state, step) {
    const names = (bases) => bases.map((base) => nameOf(state, base)).join(", ");
    const reached = [...state.reached];
    const apart = [...state.nodes.keys()].filter((base) => !state.reached.has(base));
    let text = state.nodes.size === 0 ? "No node is made yet." : "";
    if (state.head !== undefined) {
        text +=
            `${headName(state)} is ${linkText(state, state.head)}. From it: ` +
            `${names(reached)}, then ${
                state.cycle !== null
                    ? `back to ${nameOf(state, state.cycle)}, a cycle`
                    : "the end of the list"
            }.`;
    } else if (state.nodes.size > 0) {
        text += `${headName(state)} is empty: no node is linked to it yet.`;
    }
    for (const [note, which] of [
        ["Not linked yet", (base) => apartNote(state, base) === "not linked yet"],
        ["Cut off from the list", (base) => isCutOff(state, base)],
        ["Lost", (base) => isLost(state, base)],
    ]) {
        const found = apart.filter(which);
        if (found.length > 0) text += ` ${note}: ${names(found)}.`;
    }
    for (const [base, links] of state.pointers) {
        for (const said of byKind(links)) text += ` ${said} ${nameOf(state, base)}.`;
    }
    const changed = changedField(step, step?.node);
    if (changed) text += ` Changed at this step: ${nameOf(state, step.node)}.${changed}.`;
    return text;
}

// The table's rows, one a node, as the drawing has them: each row's cells (address, value,
// next, reachable from a variable that lives, notes) and which of its fields the step changed.
export function tableRows(state, step) {
    return [...state.nodes.entries()].map(([base, node]) => {
        const changed = changedField(step, base);
        const notes = [];
        if (base === state.head) notes.push(`${headName(state)} points at it`);
        if (changed) notes.push(`${changed} changed at this step`);
        if (!state.reached.has(base)) notes.push(apartNote(state, base));
        if (base === state.cycle) notes.push("a link goes back to it: a cycle");
        for (const said of byKind(state.pointers.get(base) ?? [])) notes.push(`${said} it`);
        return {
            cells: [
                hex(base),
                node.value === null ? "unset" : String(node.value),
                linkText(state, node.next),
                state.live.has(base) ? "yes" : "no",
                notes.join("; "),
            ],
            changed,
        };
    });
}

// The state as the drawing takes it (draw.js): the nodes the head reaches in a row, in order;
// the others apart, marked "not linked yet", "cut off" (from the list) or "lost"; the changed field
// marked "changed", an unset one "unset"; the head and the variables that point at nodes as
// arrows from their names.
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
        { name: headName(state), to: state.head ?? null },
        ...[...state.pointers].flatMap(([base, links]) =>
            links.map((link) => ({ name: linkName(link), to: base })),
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

// The code that runs at a step: its function's lines, numbered, the comments for the build's
// tools folded (folded: true, with the last line folded), and each line of the statement that
// runs marked current; a site in another file (a member's default, in a header) gives the lines
// about it.
export function listing(recording, sources, site) {
    if (!site) return null;
    const { name, file: home, start, end } = recording.functions[site.fn];
    const source = sources[recording.files[site.file]];
    const [first, last] =
        home === site.file ? [start, end] : [Math.max(1, site.line - 3), site.line + 2];
    const [from, to] = statementOf(source, site.line);
    const lines = shownLines(source, first, last).map((line) => ({
        ...line,
        current: !line.folded && line.number >= from && line.number <= to,
    }));
    return { title: `${name}, ${recording.files[site.file]} lines ${first} to ${last}:`, lines };
}

// The line of code at a site, as its file has it.
export function lineOf(recording, sources, site) {
    if (!site) return undefined;
    return sources[recording.files[site.file]]?.split("\n")[site.line - 1]?.trim();
}

// The statement that runs at a site, every line of it, as one line of text, and its lines.
export function statementAt(recording, sources, site) {
    if (!site) return undefined;
    const source = sources[recording.files[site.file]];
    const [first, last] = statementOf(source, site.line);
    const text = source
        .split("\n")
        .slice(first - 1, last)
        .map((line) => line.trim())
        .join(" ");
    return { first, last, text };
}

// A frame's link as the frames panel lists it: code, the variable and its value, as a debugger
// shows it; words, what it is: a reference's object, a const link, one not set yet.
function frameLink(state, link) {
    const nodeOf = (value) => (state && value ? state.nodes.get(value) : undefined);
    if (link.reference) {
        const node = nodeOf(link.value);
        return {
            code: link.name,
            words: `, a reference: it refers to ${
                node ? `node ${node.value ?? "?"} at ${hex(link.value)}` : linkValue(link.value)
            }`,
        };
    }
    if (link.value === null)
        return { code: link.name, words: ": not set yet, its declaration runs" };
    const node = nodeOf(link.value);
    const words = [
        node && node.value !== null ? `node ${node.value}` : "",
        link.constant && "const",
    ]
        .filter(Boolean)
        .join(", ");
    return { code: `${link.name} = ${linkValue(link.value)}`, words: words ? ` (${words})` : "" };
}

// The static links and the calls active at a step, innermost last, each with its links, as
// the frames panel lists them: null before any call has started. state, the model at the step,
// names the nodes the links point at.
export function framesOf(recording, sources, step, state) {
    if (!step?.frames) return null;
    const links = (vars) => vars.map((link) => frameLink(state, link));
    return {
        statics: links(step.statics),
        calls: step.frames.map((frame) => ({
            title: `${recording.functions[frame.fn].name}, ${recording.files[frame.file]} line ${
                frame.line
            }: `,
            code: statementAt(recording, sources, { file: frame.file, line: frame.line }).text,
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
