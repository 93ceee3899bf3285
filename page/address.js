// SPDX-FileCopyrightText: 2026 The linkwalk developers
// SPDX-License-Identifier: MIT
// The page's state and its address, owned here alone: which run is shown (the order of
// insert_after's stores, standard output full, the allocation that fails) and which step. Every
// other module reads the state here and changes it here, and the address follows it, so the run
// section, the step-through and the address always name the same run.
//
// The address: ?order=wrong, the other order of insert_after's two stores; ?stdout=full, standard
// output a full device; ?fail=N, the N-th node's allocation failing (N from 1 to the number of
// nodes the run makes); ?practice, the learner makes the whole run's steps, and ?practice=PART one
// part of it (a name practice.js gives); #step=N, the step shown, or in practice the step asked.
// A value the page does not know is named, and the normal run is shown for it (for practice, the
// whole run is practised). Other parts of the query are kept as they are.

// The order of insert_after's stores: the program's, or the other way round ("wrong", as the
// address has it).
export const ORDERS = ["program", "wrong"];

const known = {
    order: (value) => (value === "wrong" ? { order: "wrong" } : null),
    stdout: (value) => (value === "full" ? { full: true } : null),
    fail: (value, { allocations }) =>
        /^[1-9][0-9]*$/.test(value) && Number(value) <= allocations
            ? { fail: Number(value) }
            : null,
    practice: (value, { parts }) =>
        value === "" || value === "all" || parts.includes(value)
            ? { practice: value || "all" }
            : null,
};

const expected = {
    order: () => "wrong",
    stdout: () => "full",
    fail: ({ allocations }) => `a number from 1 to ${allocations}`,
    practice: ({ parts }) => `nothing, or one of ${parts.join(", ")}`,
};

// What is shown for a value the page does not know, where it is not the normal run.
const instead = { practice: [{ practice: "all" }, "the whole run is practised"] };

// The state an address asks for, and a sentence for each value in it that the page does not
// know. allocations: the number of nodes the run makes; parts: the names of its parts.
export function readAddress({ search, hash }, { allocations, parts = [] }) {
    const query = new URLSearchParams(search);
    const state = { order: "program", full: false, fail: 0, step: undefined };
    const problems = [];
    for (const [name, read] of Object.entries(known)) {
        const value = query.get(name);
        if (value === null) continue;
        const found = read(value, { allocations, parts });
        if (found) Object.assign(state, found);
        else {
            const [shown, words] = instead[name] ?? [{}, "the normal run is shown"];
            Object.assign(state, shown);
            problems.push(
                `The address gives ${name}=${value}, which this page does not know ` +
                    `(${name} takes ${expected[name]({ allocations, parts })}): ${words}.`,
            );
        }
    }
    state.step = stepOf(hash);
    return { state, problems };
}

// The step an address's fragment names, or undefined where it names none.
export function stepOf(hash) {
    const step = /^#step=(\d+)$/.exec(hash);
    return step ? Number(step[1]) : undefined;
}

// The address of a state: the page's own, its query kept but for what the state sets.
export function addressOf({ pathname, search }, state) {
    const query = new URLSearchParams(search);
    const set = (name, value) => (value ? query.set(name, value) : query.delete(name));
    set("order", state.order === "wrong" ? "wrong" : "");
    set("stdout", state.full ? "full" : "");
    set("fail", state.fail > 0 ? String(state.fail) : "");
    set("practice", state.practice);
    // The whole run's practice is ?practice alone, with no value.
    const text = query.toString().replace(/(^|&)practice=all(?=&|$)/, "$1practice");
    return `${pathname}${text ? `?${text}` : ""}${
        state.step === undefined ? "" : `#step=${state.step}`
    }`;
}

// A variant's name for a file: the parts of the address that choose the run.
export function variantOf(state) {
    return (
        [
            state.order === "wrong" && "order-wrong",
            state.full && "stdout-full",
            state.fail > 0 && `fail-${state.fail}`,
        ]
            .filter(Boolean)
            .join("-") || "normal"
    );
}

// The page's state, with its listeners: set() changes it and tells each listener what changed.
export function createState(initial) {
    const state = { ...initial };
    const listeners = [];
    return {
        get: () => ({ ...state }),
        set(changes) {
            const changed = Object.keys(changes).filter((key) => state[key] !== changes[key]);
            if (changed.length === 0) return;
            Object.assign(state, changes);
            for (const listener of listeners) listener({ ...state }, changed);
        },
        listen(listener) {
            listeners.push(listener);
        },
    };
}
