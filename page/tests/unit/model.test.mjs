// SPDX-FileCopyrightText: 2026 The linkwalk developers
// SPDX-License-Identifier: MIT
// The model of a step, over the recorded runs: the list the head reaches, the nodes lost (that no
// variable that lives reaches), the cycle, and the links each call's frame shows.
import assert from "node:assert/strict";
import { test } from "node:test";
import { changedField, isCutOff, isLost, lostBy, replay } from "../../model.js";
import { run } from "./fixture.mjs";

const values = (state) => [...state.reached].map((base) => state.nodes.get(base).value);
// The first step after which the head reaches these values, in order.
const reaching = (steps, wanted) =>
    steps.findIndex((_, index) => values(replay(steps, index + 1)).join() === wanted.join()) + 1;

test("in the program's order the list grows as the run says, and nothing is ever lost", () => {
    const { steps } = run();
    let last = 0;
    for (const wanted of [
        [10],
        [10, 20],
        [10, 20, 30],
        [10, 20, 30, 40],
        [10, 15, 20, 30, 40],
        [10, 15, 20, 25, 30, 40],
    ]) {
        const at = reaching(steps, wanted);
        assert.ok(at > last, `${wanted} is reached after ${last}, at ${at}`);
        last = at;
    }
    for (let n = 1; n <= steps.length; n += 1) {
        assert.deepEqual(lostBy(replay(steps, n - 1), replay(steps, n)), [], `step ${n}`);
    }
    const end = replay(steps, steps.length);
    assert.equal(end.cycle, null);
    assert.equal(end.everReached.size, 6);
});

test("in the other order, 10.next set first loses 20 and 30, cuts 40 off, and 15 goes back to itself", () => {
    const { steps } = run({ order: "wrong" });
    const n =
        steps.findIndex(
            (step) =>
                step.kind === "store" &&
                step.field === "next" &&
                step.before !== null &&
                step.before !== 0,
        ) + 1;
    const [before, after] = [replay(steps, n - 1), replay(steps, n)];
    const named = (bases) => bases.map((base) => after.nodes.get(base).value);
    // 40 is off the list, but main's tail still points at it: it is not lost.
    assert.deepEqual(named(lostBy(before, after)), [20, 30]);
    const forty = [...after.nodes].find(([, node]) => node.value === 40)[0];
    assert.ok(isCutOff(after, forty) && !isLost(after, forty));
    assert.ok(after.live.has(forty) && !after.reached.has(forty));
    const cycled = replay(steps, n + 1);
    assert.equal(cycled.nodes.get(cycled.cycle).value, 15);
    assert.deepEqual(values(cycled), [10, 15]);
});

test("a store that leaves a field as it was changes nothing", () => {
    const store = { kind: "store", node: 8, field: "next", before: 16, after: 16 };
    assert.equal(changedField(store, 8), "");
    assert.equal(changedField({ ...store, after: 0 }, 8), "next");
    assert.equal(changedField({ ...store, after: 0 }, 16), "");
    assert.equal(changedField({ kind: "variable", node: 8, before: 1, after: 2 }, 8), "");
});

test("the links the frames show point the model's variables at their nodes", () => {
    const { steps } = run();
    // Where the first insert_after has both its links: at and node.
    const n =
        steps.findIndex(
            (step) =>
                step.frames?.at(-1)?.name === "insert_after" &&
                step.frames.at(-1).vars.every(({ value }) => value),
        ) + 1;
    const state = replay(steps, n);
    const pointing = Object.fromEntries(
        [...state.pointers].flatMap(([base, links]) =>
            links.map(({ name, fn, reference }) => [
                `${fn}'s ${name}`,
                [state.nodes.get(base).value, reference],
            ]),
        ),
    );
    assert.deepEqual(pointing["insert_after's at"], [10, true]);
    assert.deepEqual(pointing["insert_after's node"], [15, true]);
    assert.equal(pointing["main's tail"][1], false);
});
