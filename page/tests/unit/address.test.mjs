// SPDX-FileCopyrightText: 2026 The linkwalk developers
// SPDX-License-Identifier: MIT
// The address and the page's state: what each address opens, what a bad value is told, and the
// address each state is written back as.
import assert from "node:assert/strict";
import { test } from "node:test";
import { ORDERS, addressOf, createState, readAddress, variantOf } from "../../address.js";
import { recordings } from "./fixture.mjs";

const parts = ["build", "print-1", "insert-15", "insert-25", "print-2"];
const limits = { allocations: 6, parts };
const normal = { order: "program", full: false, fail: 0 };

test("each address opens the run and the step it names", () => {
    for (const [search, hash, state] of [
        ["", "", { ...normal, step: undefined }],
        ["?order=wrong", "#step=20", { ...normal, order: "wrong", step: 20 }],
        ["?stdout=full", "#step=3", { ...normal, full: true, step: 3 }],
        ["?fail=6&order=wrong", "", { ...normal, order: "wrong", fail: 6, step: undefined }],
        ["?fail=1", "#step-19", { ...normal, fail: 1, step: undefined }],
        ["?practice", "", { ...normal, practice: "all", step: undefined }],
        ["?practice=all", "", { ...normal, practice: "all", step: undefined }],
        ["?practice=insert-15", "#step=34", { ...normal, practice: "insert-15", step: 34 }],
        [
            "?order=wrong&practice=print-2&fail=6",
            "",
            { ...normal, order: "wrong", fail: 6, practice: "print-2", step: undefined },
        ],
        // A fragment names a step only as a whole.
        ["", "#step=3x", { ...normal, step: undefined }],
        ["", "#top#step=3", { ...normal, step: undefined }],
    ]) {
        assert.deepEqual(readAddress({ search, hash }, limits), { state, problems: [] }, search);
    }
});

test("a value the page does not know is named, and the normal run is shown for it", () => {
    for (const [search, named] of [
        ["?fail=7", /fail=7.*a number from 1 to 6/],
        ["?fail=0", /fail=0/],
        ["?fail=abc", /fail=abc/],
        ["?fail=04", /fail=04/],
        ["?fail=2e0", /fail=2e0/],
        ["?order=WRONG", /order=WRONG.*order takes wrong/],
        ["?stdout=empty", /stdout=empty.*full/],
    ]) {
        const { state, problems } = readAddress({ search, hash: "" }, limits);
        assert.deepEqual({ ...state, step: undefined }, { ...normal, step: undefined }, search);
        assert.equal(problems.length, 1, search);
        assert.match(problems[0], named);
        assert.match(problems[0], /the normal run is shown/);
    }
});

test("a part the page does not know is named with its parts, and the whole run practised", () => {
    const { state, problems } = readAddress({ search: "?practice=insert-16", hash: "" }, limits);
    assert.equal(state.practice, "all");
    assert.deepEqual(problems, [
        "The address gives practice=insert-16, which this page does not know (practice takes " +
            "nothing, or one of build, print-1, insert-15, insert-25, print-2): the whole run is " +
            "practised.",
    ]);
});

test("the range of ?fail follows the number of nodes the run makes", () => {
    for (const [fail, allocations, read] of [
        ["9", 9, 9],
        ["10", 9, 0],
        ["10", 10, 10],
        ["12", 12, 12],
    ]) {
        const { state } = readAddress({ search: `?fail=${fail}`, hash: "" }, { allocations });
        assert.equal(state.fail, read, `fail=${fail} of ${allocations}`);
    }
});

test("a state's address keeps the rest of the query and sets only what chooses the run", () => {
    const place = { pathname: "/linkwalk.html", search: "?lang=en&order=wrong&fail=2" };
    for (const [state, address] of [
        [{ ...normal, step: 0 }, "/linkwalk.html?lang=en#step=0"],
        [{ ...normal, order: "wrong", step: 5 }, "/linkwalk.html?lang=en&order=wrong#step=5"],
        [
            { ...normal, full: true, fail: 3, step: 1 },
            "/linkwalk.html?lang=en&fail=3&stdout=full#step=1",
        ],
        [{ ...normal, step: undefined }, "/linkwalk.html?lang=en"],
        [{ ...normal, practice: "all", step: 3 }, "/linkwalk.html?lang=en&practice#step=3"],
        [
            { ...normal, practice: "insert-25", step: 40 },
            "/linkwalk.html?lang=en&practice=insert-25#step=40",
        ],
    ]) {
        assert.equal(addressOf(place, state), address);
    }
});

test("an address read back gives the state it was written from", () => {
    for (const practice of [undefined, "all", "print-1"]) {
        const state = {
            order: "wrong",
            full: true,
            fail: 4,
            step: 12,
            ...(practice && { practice }),
        };
        const written = new URL(addressOf({ pathname: "/p", search: "" }, state), "file:///");
        assert.deepEqual(readAddress(written, limits), { state, problems: [] });
    }
    // The normal run's address has no query at all, not an empty one; the whole run's practice
    // is ?practice alone, first or not.
    assert.equal(addressOf({ pathname: "/p", search: "" }, { ...normal, step: 2 }), "/p#step=2");
    assert.equal(
        addressOf({ pathname: "/p", search: "" }, { ...normal, practice: "all" }),
        "/p?practice",
    );
});

test("each order the address can name is one the page has a recording of, and reads back", () => {
    assert.deepEqual(ORDERS, Object.keys(recordings));
    for (const order of ORDERS) {
        const written = new URL(
            addressOf({ pathname: "/p", search: "" }, { ...normal, order }),
            "file:///",
        );
        assert.equal(readAddress(written, limits).state.order, order);
    }
});

test("a saved file's variant names every choice of the run", () => {
    assert.equal(variantOf(normal), "normal");
    assert.equal(
        variantOf({ order: "wrong", full: true, fail: 4 }),
        "order-wrong-stdout-full-fail-4",
    );
    assert.notEqual(variantOf({ ...normal, fail: 4 }), variantOf(normal));
});

test("the state tells its listeners what changed, and nothing when nothing did", () => {
    const state = createState({ ...normal, step: 0 });
    assert.deepEqual(state.get(), { ...normal, step: 0 });
    const heard = [];
    state.listen((now, changed) => heard.push([now.step, changed]));
    state.set({ order: "program", fail: 0 });
    state.set({ step: 3 });
    state.set({ step: 3 });
    state.set({ order: "wrong", step: 3 });
    assert.deepEqual(heard, [
        [3, ["step"]],
        [3, ["order"]],
    ]);
    assert.equal(state.get().order, "wrong");
});
