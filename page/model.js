// SPDX-FileCopyrightText: 2026 The linkwalk developers
// SPDX-License-Identifier: MIT
// What a debugger shows after the first n steps of a recorded run (recorder.js): each node's
// value and next, where the static head points, which nodes it reaches and in what order, which
// nodes a variable that lives reaches, which were reached once and are reached by none now
// (lost), whether a link goes back round (a cycle), and which nodes each link variable points
// at. It reads steps and nothing else: no DOM, no words.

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

// The nodes that any of the links given reaches.
export function reachedFrom(nodes, links) {
    const reached = new Set();
    for (const link of links) reach(nodes, link).reached.forEach((base) => reached.add(base));
    return reached;
}

// The state after n steps. nodes: address -> { value, next }, null where unset; head, the value
// of the program's static link, which holds the list (undefined before it is shown); reached, the
// nodes it reaches in order; everReached, those it reached after any step so far; cycle, the node
// a link goes back to; live, the nodes that a variable that lives now reaches, static or of any
// call; everLive, those that one reached after any step so far; statics, the static links as
// shown; pointers: address -> the frames' variables that point at it or refer to it, each
// { name, fn (its function's name), shared, reference, constant }.
export function replay(steps, n) {
    const nodes = new Map();
    const everReached = new Set();
    const everLive = new Set();
    let reached = new Set();
    let live = new Set();
    let cycle = null;
    let statics = [];
    // Store by store, so that a node once reached and then not is known as lost.
    for (const step of steps.slice(0, n)) {
        if (step.kind === "store") {
            if (step.made) nodes.set(step.node, { ...step.made });
            nodes.get(step.node)[step.field] = step.after;
        }
        statics = step.statics ?? statics;
        ({ reached, cycle } = reach(nodes, statics[0]?.value));
        reached.forEach((base) => everReached.add(base));
        const links = [...statics, ...(step.frames ?? []).flatMap((frame) => frame.vars)];
        live = reachedFrom(
            nodes,
            links.map(({ value }) => value),
        );
        live.forEach((base) => everLive.add(base));
    }
    const shown = steps[n - 1] ?? {};
    const pointers = new Map();
    for (const frame of shown.frames ?? []) {
        for (const { value, name, shared, reference, constant } of frame.vars) {
            if (!nodes.has(value)) continue;
            const link = { name, fn: frame.name, shared, reference, constant };
            pointers.set(value, [...(pointers.get(value) ?? []), link]);
        }
    }
    const head = statics[0]?.value || undefined;
    return { nodes, reached, everReached, live, everLive, cycle, head, statics, pointers };
}

// The nodes that the step makes unreachable from every variable that lives: reached before it,
// not after.
export const lostBy = (before, after) =>
    [...after.nodes.keys()].filter((base) => before.live.has(base) && !after.live.has(base));

// The field a step changes in this node ("value" or "next"), or "" where it changes none: a
// store that leaves a field as it was does not change it.
export const changedField = (step, base) =>
    step?.kind === "store" && step.node === base && step.before !== step.after ? step.field : "";

// Whether a node is lost: once reached by a variable, now reached by none.
export const isLost = (state, base) => !state.live.has(base) && state.everLive.has(base);

// Whether a node was in the list and is cut off from it, though a variable still reaches it.
export const isCutOff = (state, base) =>
    !state.reached.has(base) && state.everReached.has(base) && state.live.has(base);
