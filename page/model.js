// SPDX-FileCopyrightText: 2026 The linkwalk developers
// SPDX-License-Identifier: MIT
// What a debugger shows after the first n steps of a recorded run (recorder.js): each node's
// value and next, where the static head points, which nodes it reaches and in what order, which
// were reached once and are no more (lost), whether a link goes back round (a cycle), and which
// nodes each link variable points at. It reads steps and nothing else: no DOM, no words.

// The nodes a link reaches in order, and the node a link goes back to, if one does.
export function reach(nodes, first) {
    const reached = new Set();
    let at = first;
    while (at && nodes.has(at)) {
        if (reached.has(at)) return { reached, cycle: at };
        reached.add(at);
        at = nodes.get(at).next;
    }
    return { reached, cycle: null };
}

// The state after n steps. nodes: address -> { value, next }, null where unset; reached, the
// nodes the head reaches in order; everReached, those reached after any step so far; cycle, the
// node a link goes back to; head, the static head's value (undefined before it is shown);
// pointers: address -> the names of the frames' variables that point at it, a name two calls
// have being given with its function's (a "print_list's head" beside main's).
export function replay(steps, n) {
    const nodes = new Map();
    const everReached = new Set();
    let reached = new Set();
    let cycle = null;
    let head;
    // Store by store, so that a node once reached and then not is known as lost.
    for (const step of steps.slice(0, n)) {
        if (step.kind === "store") {
            if (step.made) nodes.set(step.node, { ...step.made });
            nodes.get(step.node)[step.field] = step.after;
        }
        head = (step.statics ?? []).find(({ name }) => name === "head")?.value ?? head;
        ({ reached, cycle } = reach(nodes, head));
        reached.forEach((base) => everReached.add(base));
    }
    const shown = steps[n - 1] ?? {};
    const pointers = new Map();
    const point = (name, value) => {
        if (nodes.has(value)) pointers.set(value, [...(pointers.get(value) ?? []), name]);
    };
    const frames = shown.frames ?? [];
    const names = frames.flatMap((frame) => frame.vars.map(({ name }) => name));
    for (const frame of frames) {
        for (const { name, value } of frame.vars) {
            point(
                names.indexOf(name) === names.lastIndexOf(name) ? name : `${frame.name}'s ${name}`,
                value,
            );
        }
    }
    return { nodes, reached, everReached, cycle, head: head || undefined, pointers };
}

// The nodes that the step makes unreachable: reached before it, not after.
export const lostBy = (before, after) =>
    [...after.nodes.keys()].filter((base) => before.reached.has(base) && !after.reached.has(base));

// The field a step changes in this node ("value" or "next"), or "" where it changes none: a
// store that leaves a field as it was does not change it.
export const changedField = (step, base) =>
    step?.kind === "store" && step.node === base && step.before !== step.after ? step.field : "";

// Whether a node is lost: made and once reached, reached no more.
export const isLost = (state, base) => !state.reached.has(base) && state.everReached.has(base);
