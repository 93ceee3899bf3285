// SPDX-FileCopyrightText: 2026 The linkwalk developers
// SPDX-License-Identifier: MIT
// "Your turn" without a DOM: the parts of a recorded run, the steps a learner makes by hand, the
// choices offered, and the judging of each move against the recorded step. A wrong move is
// explained by comparing it with the recording, and with the recording of the other order of
// insert_after's stores, never by a sentence written for one step: change the program and the
// right moves, and what a wrong one would do, change with its recording.
//
// A practice context is { recording, sources, steps, other }: the run's recording, the sources
// by file name, its steps (recorder.js), and other, { order, recording, steps }, the run of the
// other order of insert_after's stores with the same options, where there is one. A move is
// { link, target }: link, a link variable's name or a node's address (its next); target, a
// node's address or 0 for empty. A field of the walk asks only for its target.
import { isLost, lostBy, reach, replay } from "./model.js";
import { lineOf } from "./words.js";

// The steps, by number (1 to the count), during which a call of the function named is active:
// [first, last] for each call, in order.
export function callsOf(steps, name) {
    const calls = [];
    steps.forEach((step, index) => {
        if (!(step.frames ?? []).some((frame) => frame.name === name)) return;
        const last = calls.at(-1);
        if (last && last[1] === index) last[1] = index + 1;
        else calls.push([index + 1, index + 1]);
    });
    return calls;
}

const ordinals = ["first", "second", "third", "fourth", "fifth", "sixth"];

// The parts of a run, in order, as the address names them: building the list, from the start to
// the first print; each call of print_list ("print-1", "print-2"); each insertion with the call
// of make_node that makes its node ("insert-15", named by the node's value). Each is { name,
// title, first, last }, its first and last steps; a run that stops early has fewer parts.
export function partsOf(steps) {
    const end = replay(steps, steps.length);
    const parts = callsOf(steps, "print_list").map(([first, last], index) => ({
        name: `print-${index + 1}`,
        title: `The ${ordinals[index] ?? `${index + 1}th`} print`,
        first,
        last,
    }));
    const makes = callsOf(steps, "make_node");
    let after = 0;
    for (const [first, last] of callsOf(steps, "insert_after")) {
        // Its node is the one made by the last call of make_node since the part before.
        const make = makes.filter(([, made]) => made < first && made > after).at(-1);
        const made = make && steps.slice(make[0] - 1, make[1]).find((step) => step.made);
        const value = made && end.nodes.get(made.node).value;
        const name = `insert-${value ?? parts.length + 1}`;
        parts.push({
            name: parts.some((part) => part.name === name) ? `${name}-${first}` : name,
            title: `The insertion of ${value ?? "a node"}`,
            first: make ? make[0] : first,
            last,
        });
        after = last;
    }
    parts.sort((one, two) => one.first - two.first);
    const start = parts.length > 0 ? parts[0].first - 1 : steps.length;
    if (start > 0)
        parts.unshift({ name: "build", title: "Building the list", first: 1, last: start });
    return parts;
}

// The whole run as a part of its own, as ?practice names it.
export const wholeRun = (steps) => ({
    name: "all",
    title: "The whole run",
    first: 1,
    last: steps.length,
});

// Whether the learner makes this step: a store to a link that changes it (a node's next, or a
// link variable; a new node's fields, made with it by make_node, play), or a field the print
// writes, for which the learner says which node the walk reads.
export function isAsked(step) {
    if (step.kind === "field") return true;
    if (step.before === step.after) return false;
    if (step.kind === "store") return step.field === "next" && step.before !== null;
    return step.kind === "variable";
}

// The steps of a part the learner makes, by number.
export const askedIn = (steps, { first, last }) =>
    steps.flatMap((step, index) =>
        index + 1 >= first && index + 1 <= last && isAsked(step) ? [index + 1] : [],
    );

// The names of nodes as the run ends: by value, or by address where a value is not set or two
// nodes share one.
function nodeNames(steps) {
    const { nodes } = replay(steps, steps.length);
    const values = [...nodes.values()].map(({ value }) => value);
    return new Map(
        [...nodes].map(([base, { value }]) => [
            base,
            value === null || values.indexOf(value) !== values.lastIndexOf(value)
                ? `0x${base.toString(16)}`
                : String(value),
        ]),
    );
}

// Every link and every target of the run, in an order that gives nothing away: the link
// variables as the run first shows them, then each node's next in the order the nodes are made;
// each node, then empty. The labels are the frames panel's names: head, tail, 15.next; node 20,
// empty. Links that do not exist at a step are among them, so that choosing one is a mistake
// the page can explain.
export function choicesOf(steps) {
    const names = [];
    for (const step of steps) {
        const vars = [...(step.statics ?? []), ...(step.frames ?? []).flatMap(({ vars }) => vars)];
        for (const { name } of vars) if (!names.includes(name)) names.push(name);
    }
    const nodes = nodeNames(steps);
    return {
        links: [
            ...names.map((name) => ({ id: name, label: name })),
            ...[...nodes].map(([base, name]) => ({ id: base, label: `${name}.next` })),
        ],
        targets: [
            ...[...nodes].map(([base, name]) => ({ id: base, label: `node ${name}` })),
            { id: 0, label: "empty" },
        ],
    };
}

// The link a choice names at step n, or null where there is none: a node's next once the node
// is made; a variable by its name, as the code at that step would find it, innermost call first,
// then static storage.
export function linkAt(steps, n, id) {
    if (typeof id === "number") return replay(steps, n - 1).nodes.has(id) ? { node: id } : null;
    const step = steps[n - 1];
    const frames = step.frames ?? [];
    for (let depth = frames.length - 1; depth >= 0; depth -= 1) {
        if (frames[depth].vars.some(({ name }) => name === id)) {
            return { fn: frames[depth].fn, name: id, depth };
        }
    }
    return (step.statics ?? []).some(({ name }) => name === id) ? { fn: null, name: id } : null;
}

// The recorded step's move: the right one.
export function rightMove(step) {
    if (step.kind === "field") return { link: null, target: step.node };
    return { link: step.kind === "store" ? step.node : step.name, target: step.after };
}

const isRight = (steps, n, { link, target }) => {
    const step = steps[n - 1];
    if (step.kind === "field") return target === step.node;
    if (target !== step.after) return false;
    if (step.kind === "store") return link === step.node;
    const found = linkAt(steps, n, link);
    return found !== null && found.name === step.name && found.fn === step.fn;
};

// The step's call or static storage, with the variable's value given: a copy.
function withValue(step, { fn, name, depth }, value) {
    const set = (vars) => vars.map((one) => (one.name === name ? { ...one, value } : one));
    if (fn === null) return { ...step, statics: set(step.statics) };
    const frames = step.frames.map((frame, index) =>
        index === (depth ?? step.frames.findLastIndex((one) => one.fn === fn))
            ? { ...frame, vars: set(frame.vars) }
            : frame,
    );
    return { ...step, frames };
}

// Step n as the learner sees it before moving: its line and its calls, the change hidden. A
// stored variable shows its value before the store; at a field of the walk, the walk's own link
// (the variable declared in the loop that points at the node read) shows where it was at the
// field before, or unset.
export function hiddenStep(recording, steps, n) {
    const step = steps[n - 1];
    if (step.kind === "variable") {
        const found = linkAt(steps, n, step.name);
        const place = found && found.fn === step.fn ? found : { fn: step.fn, name: step.name };
        return withValue(step, place, step.before);
    }
    if (step.kind !== "field") return step;
    const depth = step.frames.length - 1;
    const frame = step.frames[depth];
    const before = steps[n - 2]?.frames?.[depth];
    let hidden = step;
    for (const { name, value } of frame.vars) {
        const declared = recording.functions[frame.fn].vars.find((one) => one.name === name);
        const walking = declared?.parameter === false || (declared?.scope ?? null) !== null;
        if (value !== step.node || !walking) continue;
        const was = before?.fn === frame.fn ? before.vars.find((one) => one.name === name) : null;
        hidden = withValue(hidden, { fn: frame.fn, name, depth }, was ? was.value : null);
    }
    return hidden;
}

// The run's steps with step n made as the move makes it, not as recorded: what the move would
// do, for the model to replay.
function hypothetical({ recording, steps }, n, move, link) {
    const step = steps[n - 1];
    const state = replay(steps, n - 1);
    const seen = hiddenStep(recording, steps, n);
    const made =
        link.node !== undefined
            ? {
                  ...seen,
                  kind: "store",
                  node: link.node,
                  field: "next",
                  address: link.node + 4,
                  before: state.nodes.get(link.node).next,
                  after: move.target,
                  made: undefined,
              }
            : {
                  ...withValue(step.kind === "variable" ? seen : step, link, move.target),
                  kind: "variable",
                  name: link.name,
                  fn: link.fn,
                  before: valueOf(seen, link),
                  after: move.target,
              };
    return [...steps.slice(0, n - 1), made, ...steps.slice(n)];
}

function valueOf(step, { fn, name, depth }) {
    if (fn === null) return step.statics.find((one) => one.name === name)?.value ?? null;
    return step.frames[depth].vars.find((one) => one.name === name)?.value ?? null;
}

// The names a node has at a step: the calls' variables that point at it, in its innermost call.
function rolesOf(step, base) {
    const frame = step.frames?.at(-1);
    return new Set(
        (frame?.vars ?? []).filter(({ value }) => value === base && base).map(({ name }) => name),
    );
}
const shareRole = (one, two) => [...one].some((name) => two.has(name));

// The call of step n: the span of its innermost call, its function's name, and how many calls
// of that function came before it.
function callOf(steps, n) {
    const name = steps[n - 1].frames?.at(-1)?.name;
    const calls = name ? callsOf(steps, name) : [];
    const index = calls.findIndex(([first, last]) => n >= first && n <= last);
    return { name, index, span: calls[index] };
}

const nodeStores = (steps, [first, last]) =>
    steps
        .slice(first - 1, last)
        .map((step, index) => ({ step, n: first + index }))
        .filter(({ step }) => step.kind === "store" && step.field === "next" && isAsked(step));

// The other order's store that matches the move, if any: in the same call of the same function
// in the other recording, the store at this store's place among the call's stores to nodes'
// links, where it runs a statement that this run's call runs later; and the move changes the
// same link (the same node, or one the call's variables name alike) to the same target.
function otherOrder(context, n, move) {
    const { steps, other, recording, sources } = context;
    if (!other || typeof move.link !== "number") return null;
    const here = callOf(steps, n);
    if (!here.span) return null;
    const stores = nodeStores(steps, here.span);
    const place = stores.findIndex((store) => store.n === n);
    const there = callsOf(other.steps, here.name)[here.index];
    const match = there && nodeStores(other.steps, there)[place];
    if (!match) return null;
    const statement = lineOf(other.recording, sources, match.step.site);
    const later = stores
        .slice(place + 1)
        .map((store) => lineOf(recording, sources, store.step.site));
    if (!later.includes(statement)) return null;
    const step = steps[n - 1];
    const same = (mine, theirs) =>
        mine === theirs || shareRole(rolesOf(step, mine), rolesOf(match.step, theirs));
    if (!same(move.link, match.step.node) || !same(move.target, match.step.after)) return null;
    return { ...match, span: there };
}

// The positions along the links from the head: node k is reached by following k links; a list
// that goes round a cycle goes on round it, up to a bound.
function along(state, bound = 12) {
    const nodes = [];
    for (let at = state.head; at && state.nodes.has(at) && nodes.length < bound;) {
        nodes.push(at);
        at = state.nodes.get(at).next;
    }
    return nodes;
}

// The list as it was, if the learner's node would be found there where the right one is found
// now: the latest list the head reached before the part began that differs from the list now,
// with the node at the place along it that the right one has now.
function asItWas(context, n, chosen, right) {
    const { steps } = context;
    const now = replay(steps, n - 1);
    const places = along(now);
    if (chosen === right || !places.includes(right)) return null;
    const seen = new Set([places.join()]);
    for (let k = n - 2; k >= 0; k -= 1) {
        const list = along(replay(steps, k));
        if (seen.has(list.join())) continue;
        seen.add(list.join());
        const at = list.indexOf(chosen);
        if (at >= 0 && places[at] === right && places.indexOf(chosen) !== at) {
            return { then: list, now: places, at };
        }
    }
    return null;
}

// A list in words, as the head reaches it: its nodes, then the end or the node it goes back to.
function listText(context, state) {
    const say = wordsOf(context);
    const reached = say.list([...state.reached]);
    return state.cycle === null
        ? reached
        : `${reached}, then back to ${say.node(state.cycle)}, a cycle`;
}

const ofCount = (k) => (k === 1 ? "1 link" : `${k} links`);
const joined = (names) =>
    names.length < 2 ? names.join("") : `${names.slice(0, -1).join(", ")} and ${names.at(-1)}`;

// A practice context's words: the labels of its links and targets, and the nodes by name.
function wordsOf(context) {
    const names = nodeNames(context.steps);
    const node = (base) => names.get(base) ?? `0x${base.toString(16)}`;
    return {
        node,
        link: (id) => (typeof id === "number" ? `${node(id)}.next` : id),
        target: (id) => (id ? `node ${node(id)}` : "empty"),
        list: (bases) => bases.map(node).join(", "),
    };
}

// Where a link or a node exists in the run, for a choice that does not exist at step n: the
// nearest steps before and after n where it does, and whose it is there.
function whereItIs(context, n, id, isNode, it) {
    const { recording, steps } = context;
    const say = wordsOf(context);
    if (isNode) {
        const made = steps.findIndex((step) => step.made && step.node === id);
        const by = recording.functions[steps[made]?.site?.fn]?.name ?? "the program";
        return `${by} makes ${it ?? `node ${say.node(id)}`} at step ${made + 1}`;
    }
    const owner = (k) => {
        const found = linkAt(steps, k, id);
        return found.fn === null
            ? `the static ${id}`
            : `${recording.functions[found.fn].name}'s ${id}`;
    };
    let [earlier, later] = [0, 0];
    for (let k = n - 1; k >= 1 && !earlier; k -= 1) if (linkAt(steps, k, id)) earlier = k;
    for (let k = n + 1; k <= steps.length && !later; k += 1) if (linkAt(steps, k, id)) later = k;
    const parts = [
        earlier && `${owner(earlier)} ended after step ${earlier}`,
        later && `${owner(later)} begins at step ${later}`,
    ].filter(Boolean);
    return parts.join(", and ");
}

// What the move would do, in words, from the model of the move made.
function consequence(context, n, move, link, would) {
    const say = wordsOf(context);
    const before = replay(context.steps, n - 1);
    const after = replay(would, n);
    const named = say.link(move.link);
    if (would[n - 1].before === move.target) {
        return `${named} already points at ${say.target(move.target)}: that move changes nothing`;
    }
    const lost = lostBy(before, after);
    if (lost.length > 0) {
        return (
            `${named} → ${say.target(move.target)} would lose ${joined(lost.map(say.node))}: ` +
            "nothing would reach them"
        );
    }
    return `${named} → ${say.target(move.target)} would point ${
        link.node === undefined ? named : `node ${say.node(link.node)}`
    } at ${move.target ? `node ${say.node(move.target)}` : "nothing"}`;
}

// A wrong move at a field of the walk: a node skipped, one read already, one off the walk's
// way, or the walk ended early; each against the print's recorded walk.
function walkMistake(context, n, move) {
    const { steps } = context;
    const say = wordsOf(context);
    const step = steps[n - 1];
    const call = callOf(steps, n).span ?? [n, n];
    const walk = steps
        .slice(call[0] - 1, call[1])
        .filter((one) => one.kind === "field")
        .map((one) => one.node);
    const here = step.count - 1;
    const state = replay(steps, n - 1);
    const from = here > 0 ? walk[here - 1] : null;
    const follow = from
        ? `from ${say.node(from)}, it reads the node ${say.node(from)}.next points at`
        : "it starts at the node the call is given";
    if (move.target === 0) {
        return {
            kind: "walk-ends",
            words: `The walk does not end yet: it ends at an empty link, and ${follow}.`,
        };
    }
    const later = walk.indexOf(move.target, here + 1);
    const earlier = here > 0 ? walk.lastIndexOf(move.target, here - 1) : -1;
    const old = asItWas(context, n, move.target, step.node);
    const was = old ? ` In the list as it was (${say.list(old.then)}), it came next.` : "";
    if (earlier >= 0) {
        return {
            kind: "out-of-order",
            words:
                `Node ${say.node(move.target)} was read already, as field ${earlier + 1} of ` +
                `this line. The walk goes on along the links: ${follow}.`,
        };
    }
    if (later > here) {
        return {
            kind: "skipped",
            words: `Node ${say.node(move.target)} comes later: that skips ${
                later - here === 1 ? "a node" : `${later - here} nodes`
            }. The walk follows one link at a time: ${follow}.${was}`,
        };
    }
    const apart = isLost(state, move.target)
        ? "it is lost: nothing reaches it any more"
        : state.reached.has(move.target)
          ? "the walk never reaches it from here"
          : "it is not linked in yet";
    return {
        kind: "off-walk",
        words: `Node ${say.node(move.target)} is not on the walk's way: ${apart}. ${follow
            .charAt(0)
            .toUpperCase()}${follow.slice(1)}.`,
    };
}

// The cycle a move makes, with the rest of its part's stores to nodes' links made as recorded:
// the step at which the links first go round where the recording's do not, and the nodes round.
function cycleMade(context, n, move, would, part) {
    const { steps } = context;
    if (typeof move.link !== "number" || !move.target) return null;
    const round = (list, k) => {
        const state = replay(list, k);
        const { cycle } = reach(state.nodes, move.link);
        return cycle === null ? null : { state, cycle };
    };
    const last = Math.max(n, part.last);
    for (let k = n; k <= last; k += 1) {
        if (k > n && !(steps[k - 1].kind === "store")) continue;
        const made = round(would, k);
        if (made && !round(steps, k)) {
            const ring = [made.cycle];
            for (let at = made.state.nodes.get(made.cycle).next; at !== made.cycle;) {
                ring.push(at);
                at = made.state.nodes.get(at).next;
            }
            if (ring.includes(move.link)) return { at: k, ring };
        }
    }
    return null;
}

// The other order's words: what its recording shows at the matching step, its nodes lost, and
// what the call's next store of that order does, with a link to that step.
function otherWords(context, n, match) {
    const { other, sources } = context;
    const say = wordsOf(context);
    const [before, after] = [replay(other.steps, match.n - 1), replay(other.steps, match.n)];
    const code = lineOf(other.recording, sources, match.step.site);
    const sameList = along(before).join() === along(replay(context.steps, n - 1)).join();
    let words =
        `That is the other order: ${code} first. The recording of that order shows it at its ` +
        `step ${match.n}: ${say.link(match.step.node)} → ${say.target(match.step.after)}`;
    if (!sameList) {
        words +=
            ` (by then the list of that recording is ${listText(context, before)}, as its ` +
            "earlier stores went that way too)";
    }
    const lost = lostBy(before, after);
    words +=
        lost.length > 0
            ? `, and ${joined(lost.map(say.node))} are lost: nothing reaches them any more.`
            : ".";
    for (const { step, n: k } of nodeStores(other.steps, match.span).filter(
        ({ n: k }) => k > match.n,
    )) {
        const then = replay(other.steps, k);
        const line = lineOf(other.recording, sources, step.site);
        words += ` Then ${line} makes ${say.link(step.node)} → ${say.target(step.after)}`;
        words +=
            step.after === step.node
                ? `: ${say.node(step.node)} points at itself, a cycle.`
                : then.cycle !== null && replay(other.steps, k - 1).cycle === null
                  ? `: the links go round, a cycle.`
                  : ".";
    }
    return words;
}

// Judges a move at step n, in a part (its span), against the recorded step. Gives { right,
// kind, words }, and for a wrong move what it would do: would, { steps, n }, the run with the
// move made, or the other order's run at its matching step; other, { order, step }, where that
// is the other order's.
export function judge(context, n, move, part = { first: n, last: n }) {
    const { steps } = context;
    const say = wordsOf(context);
    const step = steps[n - 1];
    const walking = step.kind === "field";
    const link = walking ? null : linkAt(steps, n, move.link);
    if (!walking && link === null) {
        const isNode = typeof move.link === "number";
        const where = whereItIs(context, n, move.link, isNode);
        return {
            right: false,
            kind: "absent",
            words: isNode
                ? `${say.link(move.link)} is not a link yet: ${where}.`
                : `There is no ${move.link} at this step${where ? `: ${where}` : ""}.`,
        };
    }
    if (move.target && !replay(steps, n - 1).nodes.has(move.target)) {
        return {
            right: false,
            kind: "absent",
            words: `Node ${say.node(move.target)} is not made yet at this step: ${whereItIs(
                context,
                n,
                move.target,
                true,
                "it",
            )}.`,
        };
    }
    if (isRight(steps, n, move)) {
        return { right: true, kind: "right", words: `Right: ${answerOf(context, n)}.` };
    }
    if (walking) return { right: false, ...walkMistake(context, n, move) };

    const would = hypothetical(context, n, move, link);
    const wrong = { right: false, would: { steps: would, n } };
    const match = otherOrder(context, n, move);
    if (match) {
        return {
            ...wrong,
            kind: "order",
            words: otherWords(context, n, match),
            would: { steps: context.other.steps, n: match.n },
            other: { order: context.other.order, step: match.n },
        };
    }
    const right = rightMove(step);
    const chosen = link.node !== undefined && move.link !== right.link ? move.link : move.target;
    const aim = chosen === move.link ? right.link : right.target;
    const old = typeof aim === "number" && aim ? asItWas(context, n, chosen, aim) : null;
    const cycle = cycleMade(context, n, move, would, part);
    const round =
        cycle &&
        `the links go round ${[...cycle.ring, cycle.ring[0]].map(say.node).join(" → ")} → … for ever: the print would never end`;
    if (old) {
        return {
            ...wrong,
            kind: "old-list",
            words:
                `Node ${say.node(chosen)} is ${ofCount(old.at)} on from the head in the list as ` +
                `it was: ${say.list(old.then)}. The links are followed as they are now: ` +
                `${listText(context, replay(steps, n - 1))}, and ${ofCount(old.at)} on from the ` +
                `head is node ${say.node(old.now[old.at])}.${cycle ? ` That move would make a cycle too: ${round}.` : ""}`,
        };
    }
    if (cycle) {
        const end = replay(steps, part.last);
        const before = [...end.nodes].find(([, node]) => node.next === move.link)?.[0];
        const back =
            move.target === move.link
                ? `points ${say.node(move.link)} at itself`
                : move.target === before
                  ? `points ${say.node(move.link)} back at ${say.node(before)}, the node before it`
                  : `points ${say.node(move.link)} at ${say.node(move.target)}`;
        const when =
            cycle.at === n ? "" : `, once step ${cycle.at} is made as the program makes it`;
        return {
            ...wrong,
            kind: "cycle",
            words:
                `That makes a cycle: ${say.link(move.link)} → ${say.target(move.target)} ` +
                `${back}${when}, and ${round}.`,
        };
    }
    const sameLink =
        link.node !== undefined
            ? link.node === right.link
            : link.name === step.name && link.fn === step.fn;
    const what = consequence(context, n, move, link, would);
    if (sameLink) {
        return {
            ...wrong,
            kind: "target",
            words:
                `${say.link(move.link)} is the link that changes, but not to ` +
                `${say.target(move.target)}: ${what}. Read what the marked line stores.`,
        };
    }
    if (move.target === right.target) {
        return {
            ...wrong,
            kind: "link",
            words:
                `The changed link does point at ${say.target(move.target)}, but it is not ` +
                `${say.link(move.link)}: ${what}. Read which link the marked line stores to.`,
        };
    }
    return { ...wrong, kind: "other", words: `Not this: ${what}. Read the marked line again.` };
}

// The right move in words: "15.next → node 20", or the node the walk reads.
export function answerOf(context, n) {
    const say = wordsOf(context);
    const step = context.steps[n - 1];
    if (step.kind === "field") return `the walk reads node ${say.node(step.node)}`;
    const { link, target } = rightMove(step);
    return `${say.link(link)} → ${say.target(target)}`;
}

// What the learner is asked at step n, with the line that runs.
export function questionOf(context, n) {
    const { recording, sources, steps } = context;
    const step = steps[n - 1];
    const code = lineOf(recording, sources, step.site);
    const { name } = recording.functions[step.site.fn];
    const where = `Step ${n}, ${name} at ${recording.files[step.site.file]} line ${step.site.line}`;
    if (step.kind === "field") {
        return (
            `${where}: ${code} The print writes field ${step.count} of its line: which node ` +
            "does the walk read?"
        );
    }
    return `${where}: ${code} Which link changes, and what does it then point at?`;
}

// A learner's moves, compact and JSON-able: [step, link, target] for a move ([step, null,
// target] at a field of the walk), [step] where the learner asked to be shown.
const isMove = (choices, asked) => (move) =>
    Array.isArray(move) &&
    asked.includes(move[0]) &&
    (move.length === 1 ||
        (move.length === 3 &&
            (move[1] === null || choices.links.some(({ id }) => id === move[1])) &&
            choices.targets.some(({ id }) => id === move[2])));

// The score of a part from the moves: the asked steps tried so far, those right at the first
// try, those shown (missed), and those made right after a wrong try.
export function scoreOf(context, asked, moves) {
    const first = new Map();
    const shown = new Set();
    for (const [n, link, target] of moves) {
        if (!asked.includes(n)) continue;
        if (target === undefined) shown.add(n);
        if (!first.has(n)) {
            first.set(n, target !== undefined && isRight(context.steps, n, { link, target }));
        }
    }
    const tried = asked.filter((n) => first.has(n));
    return {
        asked: tried.length,
        right: tried.filter((n) => first.get(n)).length,
        missed: tried.filter((n) => shown.has(n)),
        retried: tried.filter(
            (n) =>
                !first.get(n) &&
                !shown.has(n) &&
                moves.some(
                    ([k, link, target]) => k === n && isRight(context.steps, n, { link, target }),
                ),
        ),
    };
}

// A practice session of one part: where the learner is, what they have done, and each move
// judged. resume, { step, moves }, goes on from a saved session: the moves kept that fit this
// part and run, at the step given. Phases: "ask" (waiting for a move at step()), "made" (the
// step made, right or shown), "end" (the part's last asked step done).
export function practise(context, part, resume = {}) {
    const asked = askedIn(context.steps, part);
    const choices = choicesOf(context.steps);
    let moves = Array.isArray(resume.moves) ? resume.moves.filter(isMove(choices, asked)) : [];
    let at = 0;
    let phase = "ask";
    const goTo = (n) => {
        at = asked.findIndex((k) => k >= n);
        phase = at < 0 ? "end" : "ask";
        if (at < 0) at = asked.length;
    };
    goTo(Number.isInteger(resume.step) ? resume.step : part.first);
    const session = {
        part,
        asked,
        choices,
        phase: () => phase,
        // The step asked, made, or at the end the part's last.
        step: () => (phase === "end" ? part.last : asked[at]),
        // The steps that play by themselves before the step shown now.
        played() {
            const from = at > 0 ? asked[at - 1] + 1 : part.first;
            const to = phase === "end" ? part.last : asked[at] - 1;
            return Array.from({ length: Math.max(0, to - from + 1) }, (_, k) => from + k);
        },
        move(move) {
            if (phase !== "ask") return null;
            const n = asked[at];
            const judged = judge(context, n, move, part);
            moves.push([n, context.steps[n - 1].kind === "field" ? null : move.link, move.target]);
            if (judged.right) phase = "made";
            return judged;
        },
        show() {
            if (phase !== "ask") return null;
            moves.push([asked[at]]);
            phase = "made";
            return {
                right: false,
                kind: "shown",
                words: `Shown: ${answerOf(context, asked[at])}.`,
            };
        },
        next() {
            if (phase === "made") goTo(asked[at] + 1);
        },
        back() {
            if (at > 0) goTo(asked[at - 1]);
            else phase = "ask";
        },
        restart() {
            moves = [];
            goTo(part.first);
        },
        goTo,
        score: () => scoreOf(context, asked, moves),
        progress() {
            const { asked: done, right } = scoreOf(context, asked, moves);
            return {
                part: part.name,
                asked: done,
                right,
                step: session.step(),
                moves: moves.map((move) => [...move]),
                done: phase === "end",
            };
        },
    };
    return session;
}
