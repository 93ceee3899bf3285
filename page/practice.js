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
import { PARTS, WHOLE_RUN } from "./course.js";
import { isCutOff, isLost, lostBy, reach, replay } from "./model.js";
import { statementAt } from "./words.js";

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

// The parts of a run, in order, as the address names them: building the list, from the start to
// the first print; each call of print_list ("print-1", "print-2"); each insertion with the call
// of make_node that makes its node ("insert-15", named by the node's value). Each is { name,
// title, first, last }, its first and last steps, and the title the course package lists it
// under; a run that stops early has fewer parts.
export function partsOf(steps) {
    const end = replay(steps, steps.length);
    const parts = callsOf(steps, "print_list").map(([first, last], index) => ({
        name: `print-${index + 1}`,
        first,
        last,
    }));
    const makes = callsOf(steps, "make_node");
    let after = 0;
    for (const [first, last] of callsOf(steps, "insert_after")) {
        // Its node is the one made by the last call of make_node since the part before.
        const make = makes.filter(([, made]) => made < first && made > after).at(-1);
        const made = make && steps.slice(make[0] - 1, make[1]).find((step) => step.made);
        const name = `insert-${made ? end.nodes.get(made.node).value : parts.length + 1}`;
        parts.push({ name, first: make ? make[0] : first, last });
        after = last;
    }
    parts.sort((one, two) => one.first - two.first);
    const start = parts.length > 0 ? parts[0].first - 1 : steps.length;
    if (start > 0) parts.unshift({ name: "build", first: 1, last: start });
    for (const part of parts) {
        part.title = PARTS.find(({ name }) => name === part.name)?.title ?? part.name;
    }
    return parts;
}

// The whole run as a part of its own, as ?practice names it.
export const wholeRun = (steps) => ({ ...WHOLE_RUN, first: 1, last: steps.length });

// Whether the learner makes this step: a store to a link that changes it (a node's next, or a
// link variable; a new node's fields, made with it by make_node, play); a call that binds a
// link, for which the learner says where its first link points or refers; or a field the print
// writes, for which the learner says which node the walk reads.
export function isAsked(step) {
    if (step.kind === "field") return true;
    if (step.kind === "call") return step.params.length > 0;
    if (step.before === step.after) return false;
    if (step.kind === "store") return step.field === "next" && step.before !== null;
    return step.kind === "variable";
}

// The steps of a part the learner makes, by number.
export const askedIn = (steps, { first, last }) =>
    steps.flatMap((step, index) =>
        index + 1 >= first && index + 1 <= last && isAsked(step) ? [index + 1] : [],
    );

// The names of nodes as the run ends: by value, or by address where a value is not set.
const nodeNames = (steps) =>
    new Map(
        [...replay(steps, steps.length).nodes].map(([base, { value }]) => [
            base,
            value === null ? `0x${base.toString(16)}` : String(value),
        ]),
    );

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
    if (step.kind === "call") return { link: step.params[0].name, target: step.params[0].value };
    return { link: step.kind === "store" ? step.node : step.name, target: step.after };
}

const isRight = (steps, n, { link, target }) => {
    const step = steps[n - 1];
    if (step.kind !== "store" && step.kind !== "variable") {
        return target === rightMove(step).target;
    }
    if (target !== step.after) return false;
    if (step.kind === "store") return link === step.node;
    const found = linkAt(steps, n, link);
    return found !== null && found.name === step.name && found.fn === step.fn;
};

// The step's call or static storage, with the variable's value given: a copy.
function withValue(step, { fn, name, depth }, value) {
    const set = (vars) => vars.map((one) => (one.name === name ? { ...one, value } : one));
    if (fn === null) return { ...step, statics: set(step.statics) };
    depth ??= step.frames.findLastIndex((one) => one.fn === fn);
    return {
        ...step,
        frames: step.frames.map((frame, k) =>
            k === depth ? { ...frame, vars: set(frame.vars) } : frame,
        ),
    };
}

const valueOf = (step, { fn, name, depth }) =>
    (fn === null ? step.statics : step.frames[depth].vars).find((one) => one.name === name)
        ?.value ?? null;

// Step n as the learner sees it before moving: its line and its calls, the change hidden. A
// stored variable shows its value before the store; a call's first link is not bound yet; at a
// field of the walk, the print's own link shows where it was at the field before, or not set.
export function hiddenStep(steps, n) {
    const step = steps[n - 1];
    if (step.kind === "variable") {
        const found = linkAt(steps, n, step.name);
        return withValue(step, found?.fn === step.fn ? found : step, step.before);
    }
    const depth = step.frames?.length - 1;
    const frame = step.frames?.[depth];
    if (step.kind === "call") {
        const vars = frame.vars.filter(({ name }) => name !== step.params[0].name);
        return {
            ...step,
            frames: step.frames.map((one, k) => (k === depth ? { ...one, vars } : one)),
        };
    }
    if (step.kind !== "field" || !step.link) return step;
    const before = steps[n - 2]?.frames?.[depth];
    const was =
        before?.fn === frame.fn ? before.vars.find(({ name }) => name === step.link.name) : null;
    return withValue(step, { fn: frame.fn, name: step.link.name, depth }, was ? was.value : null);
}

// The call of step n: the span of its innermost call, its function's name, and how many calls
// of that function came before it.
function callOf(steps, n) {
    const name = steps[n - 1].frames?.at(-1)?.name;
    const calls = name ? callsOf(steps, name) : [];
    const index = calls.findIndex(([first, last]) => n >= first && n <= last);
    return { name, index, span: calls[index] ?? [n, n] };
}

// The stores to nodes' links that a call makes, asked: { step, n }.
const nodeStores = (steps, [first, last]) =>
    steps
        .slice(first - 1, last)
        .map((step, k) => ({ step, n: first + k }))
        .filter(({ step }) => step.kind === "store" && isAsked(step));

// The positions along the links from the head: node k is reached by following k links; a list
// that goes round a cycle goes on round it, up to a bound.
function along(state) {
    const nodes = [];
    for (let at = state.head; state.nodes.has(at) && nodes.length < 12;) {
        nodes.push(at);
        at = state.nodes.get(at).next;
    }
    return nodes;
}

const links = (k) => (k === 1 ? "1 link" : `${k} links`);
const joined = (names) =>
    names.length < 2 ? names.join("") : `${names.slice(0, -1).join(", ")} and ${names.at(-1)}`;

// A practice context's words: the nodes by name, its links and targets as labelled, a list.
function wordsOf(context) {
    const names = nodeNames(context.steps);
    const node = (base) => names.get(base) ?? `0x${base.toString(16)}`;
    const list = (bases) => bases.map(node).join(", ");
    return {
        node,
        list,
        link: (id) => (typeof id === "number" ? `${node(id)}.next` : id),
        target: (id) => (id ? `node ${node(id)}` : "empty"),
        // A list as the head reaches it: its nodes, then the node it goes back to, if one.
        reached: (state) =>
            list([...state.reached]) +
            (state.cycle === null ? "" : `, then back to ${node(state.cycle)}, a cycle`),
    };
}

// Judges a move at step n, in a part (its span), against the recorded step. Gives { right,
// kind, words }, and for a wrong move what it would do: would, { steps, n }, the run with the
// move made, or the other order's run at its matching step; other, { order, step }, where that
// is the other order's. Each kind of mistake is found by comparing the move with a recording.
export function judge(context, n, move, part = { first: n, last: n }) {
    const { recording, sources, steps, other } = context;
    const say = wordsOf(context);
    const step = steps[n - 1];
    const before = replay(steps, n - 1);
    const { target } = move;
    // A call's link is the one it binds first: the learner says only where it points.
    const id = step.kind === "call" ? step.params[0].name : move.link;
    const named = say.link(id);
    const aimed = say.target(target);
    const result = (kind, words, more) => ({ right: kind === "right", kind, words, ...more });
    const fnName = (fn) => recording.functions[fn]?.name;
    const madeAt = (base) => steps.findIndex((one) => one.made && one.node === base) + 1;
    const maker = (base) => fnName(steps[madeAt(base) - 1]?.site?.fn);

    // A choice that does not exist at this step: when it does, and whose it is.
    const link = step.kind === "field" ? {} : linkAt(steps, n, id);
    if (!link && typeof id === "number") {
        return result(
            "absent",
            `${named} is not a link yet: ${maker(id)} makes node ${say.node(id)} at step ` +
                `${madeAt(id)}.`,
        );
    }
    if (!link) {
        // The nearest step where a variable of that name is in scope, and whose it is there.
        const near = steps
            .map((_, k) => k + 1)
            .filter((k) => linkAt(steps, k, id))
            .sort((one, two) => Math.abs(one - n) - Math.abs(two - n))[0];
        const found = near && linkAt(steps, near, id);
        const whose = found?.fn === null ? `the static ${id}` : `${fnName(found?.fn)}'s ${id}`;
        return result(
            "absent",
            `There is no ${id} at this step` +
                (near
                    ? `: ${whose} is in scope ${near > n ? "from" : "until"} step ${near}.`
                    : "."),
        );
    }
    if (target && !before.nodes.has(target)) {
        return result(
            "absent",
            `Node ${say.node(target)} is not made yet at this step: ${maker(target)} makes it ` +
                `at step ${madeAt(target)}.`,
        );
    }
    if (isRight(steps, n, move)) return result("right", `Right: ${answerOf(context, n)}.`);

    // The list as it was, if the chosen node would be found there where the right one is now:
    // the latest list the head reached before this step that differs from the list now.
    const now = along(before);
    const asItWas = (chosen, right) => {
        if (!chosen || !now.includes(right)) return null;
        const seen = new Set([now.join()]);
        for (let k = n - 2; k >= 0; k -= 1) {
            const then = along(replay(steps, k));
            if (seen.has(then.join())) continue;
            seen.add(then.join());
            const at = then.indexOf(chosen);
            if (at >= 0 && now[at] === right && now.indexOf(chosen) !== at) return { then, at };
        }
        return null;
    };

    if (step.kind === "field") {
        // The walk against the print's recorded walk: a node skipped, one read already, one off
        // its way, or its end too soon.
        const [first, last] = callOf(steps, n).span;
        const walk = steps
            .slice(first - 1, last)
            .flatMap((one) => (one.kind === "field" ? [one.node] : []));
        const here = step.count - 1;
        const from = walk[here - 1];
        const follow = from
            ? `the walk reads the node ${say.node(from)}.next points at`
            : "the walk starts where the call's head points";
        const later = walk.indexOf(target, here + 1);
        const earlier = here > 0 ? walk.lastIndexOf(target, here - 1) : -1;
        if (!target) {
            return result("walk-ends", `The walk does not end yet: ${follow}.`);
        }
        if (earlier >= 0) {
            return result(
                "out-of-order",
                `Node ${say.node(target)} was read already, as field ${earlier + 1}, and ` +
                    `${follow}.`,
            );
        }
        if (later > here) {
            return result(
                "skipped",
                `Node ${say.node(target)} comes later: that skips ` +
                    `${later - here === 1 ? "a node" : `${later - here} nodes`}, as ${follow}.`,
            );
        }
        const apart = isLost(before, target)
            ? "it is lost: nothing reaches it any more"
            : before.reached.has(target)
              ? "the walk has passed it"
              : "it is not linked in yet";
        return result(
            "off-walk",
            `Node ${say.node(target)} is not on the walk's way (${apart}), and ${follow}.`,
        );
    }

    // The run with this step made as the move makes it, for the model to replay.
    const seen = hiddenStep(steps, n);
    const made =
        link.node !== undefined
            ? {
                  ...seen,
                  kind: "store",
                  node: id,
                  field: "next",
                  address: id + 4,
                  before: before.nodes.get(id).next,
                  after: target,
                  made: undefined,
              }
            : {
                  ...withValue(step.kind === "call" ? step : seen, link, target),
                  kind: "variable",
                  name: id,
                  fn: link.fn,
                  before: valueOf(seen, link),
                  after: target,
              };
    const would = [...steps.slice(0, n - 1), made, ...steps.slice(n)];
    const wrong = { would: { steps: would, n } };

    // The other order: in the same call of the other recording, the store at this one's place
    // among the call's stores runs a statement this call runs later, and the move changes the
    // same link to the same target (the same node, or one that the call's variables name alike).
    const call = callOf(steps, n);
    const stores = nodeStores(steps, call.span);
    const place = stores.findIndex((store) => store.n === n);
    const span = other && callsOf(other.steps, call.name)[call.index];
    const match = span && place >= 0 ? nodeStores(other.steps, span)[place] : null;
    const roles = (one, base) =>
        (one.frames.at(-1)?.vars ?? [])
            .filter(({ value }) => base && value === base)
            .map(({ name }) => name);
    const same = (mine, theirs) =>
        mine === theirs ||
        roles(step, mine).some((name) => roles(match.step, theirs).includes(name));
    const code = (run, one) => statementAt(run, sources, one.site).text;
    if (
        match &&
        stores
            .slice(place + 1)
            .some((store) => code(recording, store.step) === code(other.recording, match.step)) &&
        same(id, match.step.node) &&
        same(target, match.step.after)
    ) {
        const [was, then] = [replay(other.steps, match.n - 1), replay(other.steps, match.n)];
        const lost = lostBy(was, then);
        const cut = [...then.nodes.keys()].filter(
            (base) => was.reached.has(base) && isCutOff(then, base),
        );
        let words =
            `That is the other order: ${code(other.recording, match.step)} first. Its recording ` +
            `shows, at step ${match.n}: ${say.link(match.step.node)} → ` +
            `${say.target(match.step.after)}` +
            (along(was).join() === now.join() ? "" : ` (by then its list is ${say.reached(was)})`) +
            (lost.length > 0
                ? `, and ${joined(lost.map(say.node))} ${lost.length > 1 ? "are" : "is"} lost: ` +
                  `nothing reaches ${lost.length > 1 ? "them" : "it"} any more`
                : "") +
            (cut.length > 0
                ? `; ${joined(cut.map(say.node))} ${cut.length > 1 ? "are" : "is"} cut off from ` +
                  `the list`
                : "") +
            ".";
        for (const { step: next, n: k } of nodeStores(other.steps, span).slice(place + 1)) {
            words +=
                ` Then ${code(other.recording, next)} makes ${say.link(next.node)} → ` +
                `${say.target(next.after)}` +
                (next.after === next.node
                    ? `: ${say.node(next.node)} points at itself, a cycle.`
                    : replay(other.steps, k).cycle !== null &&
                        replay(other.steps, k - 1).cycle === null
                      ? ": the links go round, a cycle."
                      : ".");
        }
        return result("order", words, {
            would: { steps: other.steps, n: match.n },
            other: { order: other.order, step: match.n },
        });
    }

    // A cycle through the node whose link the move changes, with the rest of the part's stores
    // made as recorded, where the recording's links do not go round there.
    let cycle = null;
    for (
        let k = n;
        k <= Math.max(n, part.last) && link.node !== undefined && target && !cycle;
        k += 1
    ) {
        if (k > n && steps[k - 1].kind !== "store") continue;
        const state = replay(would, k);
        const ring = [reach(state.nodes, id).cycle];
        if (ring[0] === null || reach(replay(steps, k).nodes, id).cycle !== null) continue;
        while (state.nodes.get(ring.at(-1)).next !== ring[0])
            ring.push(state.nodes.get(ring.at(-1)).next);
        if (ring.includes(id)) cycle = { at: k, ring };
    }
    const round =
        cycle &&
        `the links go round ${[...cycle.ring, cycle.ring[0]].map(say.node).join(" → ")} ` +
            `→ …: the print would never end`;

    // The place counted in the list as it was: the node chosen where the right one differs.
    const right = rightMove(step);
    const chosen = link.node !== undefined && id !== right.link ? id : target;
    const aim = chosen === id ? right.link : right.target;
    const old = typeof aim === "number" ? asItWas(chosen, aim) : null;
    if (old) {
        return result(
            "old-list",
            `Node ${say.node(chosen)} is ${links(old.at)} on from the head in the list as it ` +
                `was (${say.list(old.then)}). Along the links as they are now ` +
                `(${say.reached(before)}), ${links(old.at)} on is node ` +
                `${say.node(now[old.at])}.` +
                (cycle ? ` That move would make a cycle too: ${round}.` : ""),
            wrong,
        );
    }
    if (cycle) {
        const behind = [...replay(steps, part.last).nodes].find(
            ([, node]) => node.next === id,
        )?.[0];
        const back =
            target === id
                ? `points ${say.node(id)} at itself`
                : `points ${say.node(id)} ${target === behind ? "back " : ""}at ` +
                  `${say.node(target)}${target === behind ? ", the node before it" : ""}`;
        const when = cycle.at === n ? "" : `, once step ${cycle.at} is made`;
        return result(
            "cycle",
            `That makes a cycle: ${named} → ${aimed} ${back}${when}, and ${round}.`,
            wrong,
        );
    }

    // Otherwise, what the move would do, and which half of it is right: the link, or where it
    // points.
    const lost = lostBy(before, replay(would, n));
    const what =
        made.before === target
            ? `${named} already points at ${aimed}: that changes nothing`
            : lost.length > 0
              ? `${named} → ${aimed} would lose ${joined(lost.map(say.node))}`
              : `${named} → ${aimed} is not what the code does`;
    const half =
        step.kind !== "call" &&
        (link.node === undefined
            ? link.name === step.name && link.fn === step.fn
            : id === right.link)
            ? "target"
            : target === right.target && step.kind !== "call"
              ? "link"
              : "other";
    const halfRight = {
        target: `${named} is the right link. `,
        link: `${aimed} is right, but not for ${named}. `,
    };
    return result(half, `${halfRight[half] ?? ""}${what}. Read the marked code again.`, wrong);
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
    // A call is asked at the caller's statement, which passes its links.
    const site = step.kind === "call" ? (step.frames.at(-2) ?? step.site) : step.site;
    const code = statementAt(recording, sources, site).text;
    const where =
        `Step ${n}, ${recording.functions[site.fn].name} at ` +
        `${recording.files[site.file]} line ${site.line}: ${code}`;
    if (step.kind === "call") {
        const [first] = step.params;
        return (
            `${where} calls ${step.name}: which node does ${first.name} ` +
            `${first.reference ? "refer to" : "point at"}?`
        );
    }
    if (step.kind === "field") {
        return (
            `${where} The print writes field ${step.count} of its line: which node does the ` +
            `walk read?`
        );
    }
    return `${where} Which link changes, and what does it then point at?`;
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

// The score of a part from the moves: the asked steps tried so far, how many were right at the
// first try, those shown (missed), and those not right at the first try (shown or not).
export function scoreOf(context, asked, moves) {
    const first = new Map();
    const missed = [];
    for (const [n, link, target] of moves) {
        if (!asked.includes(n)) continue;
        if (target === undefined && !missed.includes(n)) missed.push(n);
        if (!first.has(n)) {
            first.set(n, target !== undefined && isRight(context.steps, n, { link, target }));
        }
    }
    const tried = asked.filter((n) => first.has(n));
    const wrong = tried.filter((n) => !first.get(n));
    return { asked: tried.length, right: tried.length - wrong.length, missed, wrong };
}

// A practice session of one part: where the learner is, what they have done, and each move
// judged. resume, { step, moves }, goes on from a saved session: the moves kept that fit this
// part and run, at the step given. Phases: "ask" (waiting for a move at step()) and "end" (the
// part's last asked step made). A right move, or one shown, makes the step and goes on.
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
        // The step asked, or at the end the part's last.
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
            const given = ["field", "call"].includes(context.steps[n - 1].kind);
            moves.push([n, given ? null : move.link, move.target]);
            if (judged.right) goTo(n + 1);
            return { ...judged, step: n };
        },
        show() {
            if (phase !== "ask") return null;
            const n = asked[at];
            moves.push([n]);
            goTo(n + 1);
            return {
                right: false,
                kind: "shown",
                words: `Shown: ${answerOf(context, n)}.`,
                step: n,
            };
        },
        back() {
            if (at > 0) goTo(asked[at - 1]);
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
