// SPDX-FileCopyrightText: 2026 The linkwalk developers
// SPDX-License-Identifier: MIT
// "Your turn" judged over the recorded runs: the parts found from the calls, the one right move
// at each asked step being the recorded one, each mistake explained from the recordings, a
// changed program changing the right moves, and a session's score, progress and resume.
import assert from "node:assert/strict";
import { test } from "node:test";
import { replay } from "../../model.js";
import {
    answerOf,
    askedIn,
    choicesOf,
    hiddenStep,
    judge,
    partsOf,
    practise,
    rightMove,
    wholeRun,
} from "../../practice.js";
import { recordings, run, sources } from "./fixture.mjs";

const other = { program: "wrong", wrong: "program" };
// A practice context of an order, with the other order's run beside it; steps, to plant a change.
const contextOf = (order, steps = run({ order }).steps) => ({
    recording: recordings[order],
    sources,
    steps,
    other: {
        order: other[order],
        recording: recordings[other[order]],
        steps: run({ order: other[order] }).steps,
    },
});
const partOf = (context, name) => partsOf(context.steps).find((part) => part.name === name);
// A choice's id by its label, as the page offers it: "15.next", "node 20", "empty".
const idOf = (context, label) => {
    const { links, targets } = choicesOf(context.steps);
    const found = [...links, ...targets].find((choice) => choice.label === label);
    assert.ok(found, `no choice ${label}`);
    return found.id;
};
const moveOf = (context, link, target) => ({
    link: link && idOf(context, link),
    target: idOf(context, target),
});
// The asked step of a part whose right move reads so, or the field-th field of its walk.
const stepOf = (context, part, answer) =>
    askedIn(context.steps, part).find((n) => answerOf(context, n) === answer);
const valuesOf = (context, steps) =>
    steps.map((step) => replay(context.steps, context.steps.length).nodes.get(step.node).value);

test("the parts are found from the calls the run makes, each with its own steps", () => {
    for (const [order, name, check] of [
        ["program", "build", (steps) => steps.at(-1).frames.every((f) => f.name !== "print_list")],
        ["program", "print-1", (steps, c) => valuesOf(c, steps).join() === "10,20,30,40"],
        ["program", "print-2", (steps, c) => valuesOf(c, steps).join() === "10,15,20,25,30,40"],
        [
            "wrong",
            "print-2",
            (steps, c) => valuesOf(c, steps).join() === "10,15,25,25,25,25,25,25,25,25,25,25",
        ],
        ["program", "insert-15", (steps, c) => valuesOf(c, [steps[0]]).join() === "15"],
        ["program", "insert-25", (steps, c) => valuesOf(c, [steps[0]]).join() === "25"],
        ["wrong", "insert-25", (steps, c) => valuesOf(c, [steps[0]]).join() === "25"],
    ]) {
        const context = contextOf(order);
        const part = partOf(context, name);
        assert.ok(part, `${order}: no part ${name}`);
        const steps = context.steps.slice(part.first - 1, part.last);
        const asked = askedIn(context.steps, part).map((n) => context.steps[n - 1]);
        const what = `${order} ${name}`;
        if (name.startsWith("print")) {
            // The call, where its head points, then each field the walk reads.
            assert.ok(steps.every((step) => step.frames.some((f) => f.name === "print_list")));
            assert.equal(asked[0].kind, "call", what);
            assert.deepEqual(
                asked.slice(1),
                steps.filter((step) => step.kind === "field"),
                what,
            );
            assert.ok(check(asked.slice(1), context), what);
        } else if (name.startsWith("insert")) {
            // From the new node's making to insert_after's last store: where its at refers as
            // the call starts, then its two stores; the new node's own fields play.
            assert.ok(steps[0].made && steps.at(-1).frames.at(-1).name === "insert_after", what);
            assert.deepEqual(
                asked.map((step) => step.kind),
                ["call", "store", "store"],
                what,
            );
            assert.ok(check(steps, context), what);
        } else {
            assert.equal(part.first, 1);
            assert.ok(check(steps), what);
            assert.ok(
                context.steps[part.last].frames.some((f) => f.name === "print_list"),
                "building ends where the first print begins",
            );
            // Four nodes made, each linked in, head and tail set: every link store is asked.
            assert.equal(asked.filter((step) => step.kind === "store").length, 3, what);
            assert.ok(
                asked.some((step) => step.name === "head" && step.fn === null),
                what,
            );
        }
    }
    assert.deepEqual(
        partsOf(run().steps).map(({ name }) => name),
        ["build", "print-1", "insert-15", "insert-25", "print-2"],
    );
    // A run that stops early has only the parts it reaches: the 25's allocation fails.
    assert.deepEqual(
        partsOf(run({ fail: 6 }).steps).map(({ name }) => name),
        ["build", "print-1", "insert-15"],
    );
});

test("at each asked step, of all links and targets, only the recorded move is right", () => {
    for (const order of ["program", "wrong"]) {
        const context = contextOf(order);
        const { links, targets } = choicesOf(context.steps);
        const whole = wholeRun(context.steps);
        for (const n of askedIn(context.steps, whole)) {
            const step = context.steps[n - 1];
            // At a field of the walk and at a call the link is given: only the target is asked.
            const given = step.kind === "field" || step.kind === "call";
            const right = [];
            for (const link of given ? [{ id: null }] : links) {
                for (const target of targets) {
                    const judged = judge(context, n, { link: link.id, target: target.id }, whole);
                    assert.ok(judged.words, `${order} step ${n}: a move without words`);
                    if (judged.right) right.push({ link: link.id, target: target.id });
                }
            }
            const expected = rightMove(step);
            assert.deepEqual(
                right,
                [given ? { ...expected, link: null } : expected],
                `${order} step ${n}`,
            );
        }
    }
});

// Each mistake, made at the step whose right move is given: what kind the judge finds, and what
// it says, from the recordings.
const mistakes = [
    {
        name: "at the insertion of 15, at.next pointed at the new node first",
        order: "program",
        part: "insert-15",
        at: "15.next → node 20",
        move: ["10.next", "node 15"],
        kind: "order",
        other: "wrong",
        says: new RegExp(
            String.raw`at\.next = &node; first\. Its recording shows, at step (\d+): 10\.next ` +
                String.raw`→ node 15, and 20 and 30 are lost: nothing reaches them any more; 40 ` +
                String.raw`is cut off from the list\..*15 points at itself, a cycle`,
        ),
    },
    {
        name: "at the insertion of 25, at.next pointed at the new node first",
        order: "program",
        part: "insert-25",
        at: "25.next → node 30",
        move: ["20.next", "node 25"],
        kind: "order",
        other: "wrong",
        says: new RegExp(
            String.raw`at\.next = &node; first\. Its recording shows, at step (\d+): 15\.next ` +
                String.raw`→ node 25 \(by then its list is 10, 15, ` +
                String.raw`then back to 15, a cycle\).*25 ` +
                String.raw`points at itself, a cycle`,
        ),
    },
    {
        name: "in the other order's run, the program's order is the other order",
        order: "wrong",
        part: "insert-15",
        at: "10.next → node 15",
        move: ["15.next", "node 20"],
        kind: "order",
        other: "program",
        says: new RegExp(
            String.raw`node\.next = at\.next; first\. Its recording shows, at step (\d+): ` +
                String.raw`15\.next → node 20\. Then at\.next = &node; makes 10\.next → node ` +
                String.raw`15\.$`,
        ),
    },
    {
        name: "25's place counted in the list as it was: where at refers",
        order: "program",
        part: "insert-25",
        at: "at → node 20",
        move: ["at", "node 30"],
        kind: "old-list",
        says: new RegExp(
            String.raw`Node 30 is 2 links on from the head in the list as it was \(10, 20, ` +
                String.raw`30, 40\)\. Along the links as they are now \(10, 15, 20, 30, 40\), 2 ` +
                String.raw`links on is node 20\.`,
        ),
    },
    {
        name: "25's place counted in the list as it was: 25.next",
        order: "program",
        part: "insert-25",
        at: "25.next → node 30",
        move: ["25.next", "node 40"],
        kind: "old-list",
        says: /Node 40 is 3 links on .* \(10, 20, 30, 40\)\. .* node 30\./,
    },
    {
        name: "the new node pointed back at its predecessor",
        order: "program",
        part: "insert-15",
        at: "15.next → node 20",
        move: ["15.next", "node 10"],
        kind: "cycle",
        says: new RegExp(
            String.raw`points 15 back at 10, the node before it, once step \d+ is made, and ` +
                String.raw`the links go round 15 → 10 → 15 → …`,
        ),
    },
    {
        // The other order's second statement, node.next = at.next, is not one this call runs
        // later: 15 pointed at itself here is a cycle, not the other order.
        name: "at the second store, the new node pointed at itself",
        order: "program",
        part: "insert-15",
        at: "10.next → node 15",
        move: ["15.next", "node 15"],
        kind: "cycle",
        says: /^That makes a cycle: 15\.next → node 15 points 15 at itself/,
    },
    {
        name: "a variable out of scope",
        order: "program",
        part: "build",
        at: "tail → node 10",
        move: ["at", "node 10"],
        kind: "absent",
        says: /^There is no at at this step: insert_after's at is in scope from step \d+\.$/,
    },
    {
        name: "a node not yet made",
        order: "program",
        part: "build",
        at: "10.next → node 20",
        move: ["10.next", "node 30"],
        kind: "absent",
        says: /^Node 30 is not made yet at this step: make_node makes it at step \d+\.$/,
    },
    {
        name: "in the walk, a node skipped",
        order: "program",
        part: "print-2",
        at: "the walk reads node 15",
        move: [null, "node 20"],
        kind: "skipped",
        says: new RegExp(
            String.raw`^Node 20 comes later: that skips a node, as the walk reads the node ` +
                String.raw`10\.next points at\.$`,
        ),
    },
    {
        name: "in the walk, a node read out of order",
        order: "program",
        part: "print-2",
        at: "the walk reads node 20",
        move: [null, "node 10"],
        kind: "out-of-order",
        says: new RegExp(
            String.raw`Node 10 was read already, as field 1, and the walk reads the node ` +
                String.raw`15\.next points at`,
        ),
    },
    {
        name: "in the walk, the walk ended early",
        order: "program",
        part: "print-1",
        at: "the walk reads node 40",
        move: [null, "empty"],
        kind: "walk-ends",
        says: /does not end yet: the walk reads the node 30\.next points at/,
    },
    {
        name: "in the other order's walk, a node lost",
        order: "wrong",
        part: "print-2",
        at: "the walk reads node 25",
        move: [null, "node 30"],
        kind: "off-walk",
        says: /Node 30 is not on the walk's way \(it is lost/,
    },
];

test("each mistake is told from the recordings, the other order's from its own run", () => {
    for (const mistake of mistakes) {
        const context = contextOf(mistake.order);
        const part = partOf(context, mistake.part);
        const n = stepOf(context, part, mistake.at);
        assert.ok(n, `${mistake.name}: no step ${mistake.at}`);
        const judged = judge(context, n, moveOf(context, ...mistake.move), part);
        assert.equal(judged.right, false, mistake.name);
        assert.equal(judged.kind, mistake.kind, `${mistake.name}: ${judged.words}`);
        assert.match(judged.words, mistake.says, mistake.name);
        if (mistake.other) {
            // The step linked to is the other recording's own store, made at this very step.
            const shown = context.other.steps[judged.other.step - 1];
            assert.equal(judged.other.order, mistake.other, mistake.name);
            assert.equal(judged.other.step, Number(mistake.says.exec(judged.words)[1]));
            assert.equal(judged.other.step, n, mistake.name);
            assert.equal(shown.kind, "store", mistake.name);
            assert.equal(judged.would.steps, context.other.steps, mistake.name);
        }
    }
});

test("a changed program changes the right moves: the judge follows the recording", () => {
    // The other order's recording is the program changed: the insertion of 15 is judged there by
    // its own stores, and the program's right moves are wrong in it at the same steps.
    const [program, changed] = [contextOf("program"), contextOf("wrong")];
    const answers = (context) =>
        askedIn(context.steps, partOf(context, "insert-15")).map((n) => [n, answerOf(context, n)]);
    assert.deepEqual(
        answers(program).map(([, answer]) => answer),
        ["at → node 10", "15.next → node 20", "10.next → node 15"],
    );
    assert.deepEqual(
        answers(changed).map(([, answer]) => answer),
        ["at → node 10", "10.next → node 15", "15.next → node 15"],
    );
    for (const [n] of answers(program).slice(1)) {
        const move = rightMove(program.steps[n - 1]);
        assert.equal(judge(program, n, move).right, true);
        assert.equal(judge(changed, n, move).right, false);
        assert.equal(judge(changed, n, rightMove(changed.steps[n - 1])).right, true);
    }
    // A planted change to a copy of the steps: node.next taken from at.next->next, so 15 goes
    // in with 30 behind it. The judge takes that move and turns down the program's.
    const n = stepOf(program, partOf(program, "insert-15"), "15.next → node 20");
    const steps = program.steps.map((step) => ({ ...step }));
    steps[n - 1].after = idOf(program, "node 30");
    const planted = { ...program, steps };
    assert.equal(judge(planted, n, moveOf(program, "15.next", "node 30")).right, true);
    assert.equal(judge(planted, n, moveOf(program, "15.next", "node 20")).right, false);
    assert.equal(answerOf(planted, n), "15.next → node 30");
});

test("before the move, the step's change is hidden from the calls and the drawing", () => {
    for (const order of ["program", "wrong"]) {
        const { steps } = contextOf(order);
        for (const n of askedIn(steps, wholeRun(steps))) {
            const step = steps[n - 1];
            const hidden = hiddenStep(steps, n);
            const vars = hidden.frames.at(-1)?.vars ?? [];
            const what = `${order} step ${n}`;
            if (step.kind === "variable") {
                const place = step.fn === null ? hidden.statics : vars;
                assert.equal(place.find(({ name }) => name === step.name).value, step.before, what);
            } else if (step.kind === "call") {
                // The call's first link is not bound yet; its others are.
                assert.ok(!vars.some(({ name }) => name === step.params[0].name), what);
                assert.equal(vars.length, step.frames.at(-1).vars.length - 1, what);
            } else if (step.kind === "field") {
                // The print's link is where it was at the field before, not yet at the node read.
                const before = steps[n - 2].frames
                    .at(-1)
                    .vars.find(({ name }) => name === step.link.name);
                const shown = vars.find(({ name }) => name === step.link.name);
                assert.equal(shown.value, before?.value ?? null, what);
            } else {
                // The drawing before: the link stored does not point at its new target yet.
                assert.notEqual(replay(steps, n - 1).nodes.get(step.node).next, step.after, what);
            }
        }
    }
});

test("a session scores right at the first try, counts being shown as missed, and resumes", () => {
    const context = contextOf("program");
    const part = partOf(context, "insert-15");
    const session = practise(context, part);
    const [first, second, third] = session.asked;
    assert.equal(session.step(), first);
    assert.equal(session.played()[0], part.first, "the new node's making plays first");
    // Right at once; wrong then right; wrong then shown. A right move, or one shown, goes on to
    // the next step asked; a wrong one stays.
    assert.equal(session.move(rightMove(context.steps[first - 1])).right, true);
    assert.equal(session.step(), second);
    assert.equal(session.move(moveOf(context, "15.next", "node 10")).kind, "cycle");
    assert.equal(session.step(), second, "a wrong move is not made");
    assert.equal(session.move(rightMove(context.steps[second - 1])).right, true);
    assert.equal(session.move(moveOf(context, "10.next", "node 10")).kind, "cycle");
    const saved = JSON.parse(JSON.stringify(session.progress()));
    assert.deepEqual(
        { ...saved, moves: saved.moves.length },
        { part: "insert-15", asked: 3, right: 1, step: third, moves: 4, done: false },
    );
    assert.equal(session.show().kind, "shown");
    assert.equal(session.phase(), "end");
    assert.deepEqual(session.score(), {
        asked: 3,
        right: 1,
        missed: [third],
        wrong: [second, third],
    });
    assert.equal(session.progress().done, true);
    assert.equal(session.step(), part.last);

    // Resumed from what progress gave: the same score, at the same step; moves that do not fit
    // this part or this run are dropped.
    const resumed = practise(context, part, {
        step: saved.step,
        moves: [...saved.moves, [1, "head", 0], [third, "nowhere", 0], "garbage", [third, 5]],
    });
    assert.deepEqual(resumed.progress(), saved);
    resumed.restart();
    assert.deepEqual(resumed.progress().moves, []);
    assert.equal(resumed.step(), first);
});
