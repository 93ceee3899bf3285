// SPDX-FileCopyrightText: 2026 The linkwalk developers
// SPDX-License-Identifier: MIT
// Tests the page's SCORM 1.2 adapter (page/lms.js) without a browser: a fake LMS's API in a tree
// of fake windows. Where the API is found and where not, the calls a session makes in order, the
// status and score at a part's end, the session time, the saved place and what a malformed one
// does, and the words for an LMS that fails.
//
// Usage: node page/tests/lms.test.mjs (node:test; --test-name-pattern picks cases)
import assert from "node:assert/strict";
import { describe, it } from "node:test";
import { MASTERY_SCORE } from "../course.js";
import {
    SUSPEND_LIMIT,
    connectLms,
    decodePlace,
    encodePlace,
    findApi,
    sessionTime,
} from "../lms.js";

// A fake LMS: its API logs every call, keeps what is set, and fails a call where told. values: the
// data model's starting values; fail: the call that fails (returning "false" with error 101),
// or throws where throws is set; errorString: the description it gives of an error.
function fakeLms({ values = {}, fail, throws, errorString = "General Exception" } = {}) {
    const calls = [];
    const data = {
        "cmi.core.lesson_status": "not attempted",
        "cmi.student_data.mastery_score": "",
        "cmi.suspend_data": "",
        ...values,
    };
    let lastError = "0";
    // answer NAME RESULT: the call's result, or its failure where it is the one that fails.
    const answer = (name, result) => {
        if (name !== fail) {
            lastError = "0";
            return result;
        }
        lastError = "101";
        if (throws) throw new Error(throws);
        return name === "LMSGetValue" ? "" : "false";
    };
    const api = {
        LMSInitialize: (arg) => (
            calls.push(["LMSInitialize", arg]),
            answer("LMSInitialize", "true")
        ),
        LMSGetValue: (element) => (
            calls.push(["LMSGetValue", element]),
            answer("LMSGetValue", data[element] ?? "")
        ),
        LMSSetValue: (element, value) => {
            calls.push(["LMSSetValue", element, value]);
            const result = answer("LMSSetValue", "true");
            if (result === "true") data[element] = value;
            return result;
        },
        LMSCommit: (arg) => (calls.push(["LMSCommit", arg]), answer("LMSCommit", "true")),
        LMSFinish: (arg) => (calls.push(["LMSFinish", arg]), answer("LMSFinish", "true")),
        LMSGetLastError: () => lastError,
        LMSGetErrorString: (code) => (code === "101" ? errorString : ""),
        LMSGetDiagnostic: () => "",
    };
    return { api, calls, data };
}

// A fake window: its API (if any), its parent (itself at the top), its opener, and the page's
// events, which fire() sends.
function fakeWindow({ api, parent, opener = null } = {}) {
    const listeners = new Map();
    const win = {
        opener,
        Date,
        addEventListener: (type, listener) =>
            listeners.set(type, [...(listeners.get(type) ?? []), listener]),
        removeEventListener: (type, listener) =>
            listeners.set(
                type,
                (listeners.get(type) ?? []).filter((other) => other !== listener),
            ),
        fire: (type) => (listeners.get(type) ?? []).forEach((listener) => listener()),
    };
    if (api) win.API = api;
    win.parent = parent ?? win;
    return win;
}

// A window `depth` frames below one that holds api; its ancestors are fakes without one.
function framesBelow(api, depth) {
    let win = fakeWindow({ api });
    for (let level = 0; level < depth; level += 1) win = fakeWindow({ parent: win });
    return win;
}

// A clock that moves only when told.
function fakeClock(start = 1000) {
    let time = start;
    const now = () => time;
    now.advance = (ms) => (time += ms);
    return now;
}

// The call log in short: "NAME" or "NAME ELEMENT=VALUE".
const short = (calls) =>
    calls.map(([name, element, value]) =>
        name === "LMSSetValue"
            ? `${name} ${element}=${value}`
            : name === "LMSGetValue"
              ? `${name} ${element}`
              : name,
    );

describe("finding the API", () => {
    const { api } = fakeLms();
    // Another origin's window hides its properties: reading them throws.
    const foreign = (parent) => {
        const win = fakeWindow({ parent });
        Object.defineProperty(win, "API", {
            get() {
                throw new Error("SecurityError: Blocked a frame with origin");
            },
        });
        return win;
    };
    const cases = [
        { name: "in the window itself", win: () => fakeWindow({ api }), found: true },
        { name: "in the parent", win: () => framesBelow(api, 1), found: true },
        { name: "seven parents up, the bound", win: () => framesBelow(api, 7), found: true },
        { name: "eight parents up: too deep", win: () => framesBelow(api, 8), found: false },
        {
            name: "in the opener",
            win: () => fakeWindow({ opener: fakeWindow({ api }) }),
            found: true,
        },
        {
            name: "in the opener's parent",
            win: () => fakeWindow({ opener: framesBelow(api, 1) }),
            found: true,
        },
        {
            name: "above a parent of another origin",
            win: () => fakeWindow({ parent: foreign(fakeWindow({ api })) }),
            found: true,
        },
        { name: "nowhere: a page of its own", win: () => fakeWindow(), found: false },
        {
            name: "an object that lacks LMSCommit is no API",
            win: () => framesBelow({ ...api, LMSCommit: undefined }, 1),
            found: false,
        },
    ];
    for (const { name, win, found } of cases) {
        it(name, () => assert.equal(findApi(win()), found ? api : null));
    }
});

describe("no API, or no part", () => {
    // A window that logs every property read of it, and every call it is asked to make.
    const watched = (target, log) =>
        new Proxy(target, {
            get(object, key) {
                log.push(String(key));
                const value = object[key];
                return typeof value === "function"
                    ? (...args) => (log.push(`${String(key)}()`), value(...args))
                    : value;
            },
        });

    it("without an API, connectLms reads only where the API could be, and calls nothing", () => {
        const log = [];
        const opener = watched(fakeWindow(), log);
        const win = watched(fakeWindow({ parent: watched(fakeWindow(), log), opener }), log);
        assert.equal(connectLms(win, "insert-15", { show: () => log.push("show") }), null);
        const reads = new Set(log);
        assert.deepEqual([...reads].sort(), ["API", "opener", "parent"]);
    });

    for (const part of [null, undefined, "", "insert-16", "toString"]) {
        it(`with an API but the part ${JSON.stringify(part)}, nothing is called`, () => {
            const { api, calls } = fakeLms();
            assert.equal(connectLms(framesBelow(api, 1), part), null);
            assert.deepEqual(calls, []);
        });
    }
});

describe("a session", () => {
    it("initialises once, commits after each report, finishes once when the page is left", () => {
        const { api, calls } = fakeLms();
        const win = framesBelow(api, 1);
        const now = fakeClock();
        const shown = [];
        const lms = connectLms(win, "insert-15", { now, show: (words) => shown.push(words) });
        now.advance(61_250);
        const progress = { part: "insert-15", asked: 1, right: 0, step: 40, moves: ["a"] };
        assert.equal(lms.report({ ...progress, done: false }), null);
        now.advance(1_000);
        const last = { ...progress, asked: 5, right: 4, step: 52, moves: ["a", "b"], done: true };
        assert.equal(lms.report(last), null);
        // A report of another part is not this session's: it is not recorded.
        assert.equal(lms.report({ ...last, part: "insert-25" }), null);
        win.fire("pagehide");
        win.fire("unload");
        assert.equal(lms.finish(), null);
        assert.deepEqual(shown, []);
        assert.deepEqual(short(calls), [
            "LMSInitialize",
            "LMSGetValue cmi.core.lesson_status",
            "LMSGetValue cmi.student_data.mastery_score",
            "LMSGetValue cmi.suspend_data",
            "LMSSetValue cmi.core.lesson_status=incomplete",
            "LMSCommit",
            "LMSSetValue cmi.core.lesson_status=incomplete",
            "LMSSetValue cmi.core.lesson_location=40",
            `LMSSetValue cmi.suspend_data={"v":1,"part":"insert-15","step":40,"moves":["a"]}`,
            "LMSSetValue cmi.core.session_time=0000:01:01.25",
            "LMSCommit",
            "LMSSetValue cmi.core.score.min=0",
            "LMSSetValue cmi.core.score.max=100",
            "LMSSetValue cmi.core.score.raw=80",
            "LMSSetValue cmi.core.lesson_status=passed",
            "LMSSetValue cmi.core.lesson_location=52",
            `LMSSetValue cmi.suspend_data={"v":1,"part":"insert-15","step":52,"moves":["a","b"]}`,
            "LMSSetValue cmi.core.session_time=0000:01:02.25",
            "LMSCommit",
            "LMSSetValue cmi.core.session_time=0000:01:02.25",
            "LMSSetValue cmi.core.exit=",
            "LMSFinish",
        ]);
        assert.ok(
            calls.every(
                ([name, arg]) => !/^LMS(Initialize|Commit|Finish)$/.test(name) || arg === "",
            ),
        );
    });

    it("leaving before the part's end asks the LMS to keep the session to resume", () => {
        const { api, data } = fakeLms();
        const win = framesBelow(api, 1);
        const lms = connectLms(win, "all", {});
        lms.report({ part: "all", asked: 2, right: 2, step: 9, moves: [], done: false });
        win.fire("pagehide");
        assert.equal(data["cmi.core.exit"], "suspend");
        assert.equal(data["cmi.core.lesson_status"], "incomplete");
        assert.equal(data["cmi.core.score.raw"], undefined, "no raw score before the part's end");
    });
});

describe("status and score at the part's end", () => {
    const cases = [
        { name: "four in five, against the manifest's 80", right: 4, asked: 5, status: "passed" },
        { name: "two in three: 66.66, rounded down", right: 2, asked: 3, raw: "66.66" },
        { name: "79.99 is below 80", right: 7999, asked: 10000, raw: "79.99" },
        {
            name: "the LMS's mastery score, 60",
            right: 2,
            asked: 3,
            mastery: "60",
            status: "passed",
        },
        { name: "the LMS's 100", right: 4, asked: 5, mastery: "100", status: "failed" },
        { name: "a mastery score that is no number", right: 3, asked: 4, mastery: "high" },
        { name: "a mastery score above 100", right: 3, asked: 4, mastery: "150" },
        { name: "all right", right: 6, asked: 6, status: "passed" },
        { name: "none right", right: 0, asked: 6, status: "failed" },
    ];
    for (const { name, right, asked, mastery = "", status, raw } of cases) {
        it(name, () => {
            const { api, data } = fakeLms({
                values: { "cmi.student_data.mastery_score": mastery },
            });
            const lms = connectLms(framesBelow(api, 1), "build", {});
            lms.report({ part: "build", asked, right, step: 3, moves: [], done: true });
            const share = (100 * right) / asked;
            const expected = raw ?? String(Math.floor(share * 100) / 100);
            assert.equal(data["cmi.core.score.raw"], expected);
            assert.equal(data["cmi.core.score.min"], "0");
            assert.equal(data["cmi.core.score.max"], "100");
            const pass = Number(/^\d+$/.test(mastery) && mastery <= 100 ? mastery : MASTERY_SCORE);
            const judged = share >= pass ? "passed" : "failed";
            if (status) assert.equal(judged, status, "the case's own expectation");
            assert.equal(data["cmi.core.lesson_status"], judged);
        });
    }

    it("a part passed before is not put back to incomplete when practised again", () => {
        const { api, calls } = fakeLms({ values: { "cmi.core.lesson_status": "passed" } });
        const lms = connectLms(framesBelow(api, 1), "print-2", {});
        lms.report({ part: "print-2", asked: 1, right: 0, step: 70, moves: [], done: false });
        assert.ok(!short(calls).some((call) => call.endsWith("lesson_status=incomplete")));
    });
});

describe("session time", () => {
    const cases = [
        [0, "0000:00:00.00"],
        [1234, "0000:00:01.23"],
        [3_723_456, "0001:02:03.46"],
        [59_999, "0000:01:00.00"],
        [10_000 * 3_600_000, "9999:59:59.99"],
        [-5, "0000:00:00.00"],
    ];
    for (const [ms, expected] of cases) {
        it(`${ms} ms is ${expected}`, () => assert.equal(sessionTime(ms), expected));
    }
});

describe("the saved place", () => {
    it("comes back as it was saved", () => {
        const moves = [
            { step: 41, link: "15.next", to: "node 20" },
            { step: 44, shown: true },
        ];
        const text = encodePlace("insert-15", 44, moves);
        assert.deepEqual(decodePlace(text, "insert-15", 90), { place: { step: 44, moves } });
    });

    it("is at most SCORM's 4,096 characters, and none is saved beyond", () => {
        const empty = encodePlace("all", 1, "").length;
        assert.equal(
            encodePlace("all", 1, "x".repeat(SUSPEND_LIMIT - empty)).length,
            SUSPEND_LIMIT,
        );
        assert.equal(encodePlace("all", 1, "x".repeat(SUSPEND_LIMIT - empty + 1)), null);

        const { api, calls } = fakeLms();
        const shown = [];
        const lms = connectLms(framesBelow(api, 1), "all", { show: (words) => shown.push(words) });
        const moves = "x".repeat(SUSPEND_LIMIT);
        lms.report({ part: "all", asked: 1, right: 1, step: 2, moves, done: false });
        lms.report({ part: "all", asked: 2, right: 2, step: 3, moves, done: false });
        assert.ok(!short(calls).some((call) => call.includes("suspend_data=")));
        assert.equal(shown.length, 1, "said once");
        assert.match(shown[0], /more than the course can keep/);
        assert.equal(short(calls).at(-1), "LMSCommit", "the rest is still committed");
    });

    const good = (fields) =>
        JSON.stringify({ v: 1, part: "insert-15", step: 5, moves: [], ...fields });
    const malformed = [
        { name: "not JSON", text: "{v:1,part:insert-15" },
        { name: "JSON, but a number", text: "42" },
        { name: "JSON, but null", text: "null" },
        { name: "an array", text: '[1,"insert-15",5,[]]' },
        { name: "another version", text: good({ v: 2 }) },
        { name: "an unknown field", text: good({ score: 100 }) },
        { name: "no moves", text: JSON.stringify({ v: 1, part: "insert-15", step: 5 }) },
        { name: "another part", text: good({ part: "insert-25" }) },
        { name: "a step out of range", text: good({ step: 90 }) },
        { name: "a negative step", text: good({ step: -1 }) },
        { name: "a step that is not a whole number", text: good({ step: 2.5 }) },
        { name: "a step given as text", text: good({ step: "5" }) },
        { name: "huge", text: good({ moves: "x".repeat(SUSPEND_LIMIT) }) },
    ];
    for (const { name, text } of malformed) {
        it(`${name}: the part starts afresh, and the learner is told`, () => {
            const { api, calls } = fakeLms({ values: { "cmi.suspend_data": text } });
            const resumed = [];
            const shown = [];
            const lms = connectLms(framesBelow(api, 1), "insert-15", {
                steps: 90,
                resume: (place) => resumed.push(place),
                show: (words) => shown.push(words),
            });
            assert.notEqual(lms, null);
            assert.deepEqual(resumed, []);
            assert.equal(shown.length, 1);
            assert.match(
                shown[0],
                /^Your saved place in this part could not be used \(.+\): the part starts afresh/,
            );
            assert.ok(
                !short(calls).some((call) => call.includes("suspend_data=")),
                "kept as it was",
            );
        });
    }

    it("a good one is given to practice, which may refuse it", () => {
        for (const accepts of [true, false]) {
            const { api } = fakeLms({ values: { "cmi.suspend_data": good({ step: 89 }) } });
            const resumed = [];
            const shown = [];
            connectLms(framesBelow(api, 1), "insert-15", {
                steps: 90,
                resume: (place) => (resumed.push(place), accepts),
                show: (words) => shown.push(words),
            });
            assert.deepEqual(resumed, [{ step: 89, moves: [] }]);
            assert.match(shown[0], accepts ? /back where you left/ : /starts afresh/);
        }
    });
});

describe("an LMS that fails", () => {
    const cases = [
        {
            name: "LMSSetValue returns false",
            fail: "LMSSetValue",
            words: "refused to set cmi.core.lesson_status, saying “General Exception” (error 101)",
        },
        {
            name: "LMSCommit returns false",
            fail: "LMSCommit",
            words: "the LMS refused to save, saying “General Exception” (error 101)",
        },
        {
            name: "LMSGetValue reports an error",
            fail: "LMSGetValue",
            reads: true,
            words: "refused for cmi.core.lesson_status, saying “General Exception” (error 101)",
        },
        {
            name: "LMSSetValue throws",
            fail: "LMSSetValue",
            throws: "server unreachable",
            words: "refused to set cmi.core.lesson_status, stopping with “server unreachable”",
        },
        {
            name: "an error described with markup, given as it is",
            fail: "LMSSetValue",
            errorString: "<img src=x onerror=alert(1)>",
            words: "saying “<img src=x onerror=alert(1)>” (error 101)",
        },
    ];
    for (const { name, fail, throws, errorString, words, reads } of cases) {
        it(`${name}: the learner is told, in words`, () => {
            const { api } = fakeLms({ fail, throws, errorString });
            const shown = [];
            const lms = connectLms(framesBelow(api, 1), "build", {
                show: (said) => shown.push(said),
            });
            const reported = lms.report({ part: "build", asked: 1, right: 1, step: 2, moves: [] });
            // A failed read is the start's alone; a failed write or save fails each report too.
            assert.equal(shown.length, reads ? 1 : 2, "at the start, and at the report");
            assert.equal(reported, reads ? null : shown[1]);
            assert.ok(shown[0].startsWith("The course did not record your practice: "));
            assert.ok(shown[0].includes(words), shown[0]);
        });
    }

    it("a refused LMSSetValue stops neither the save nor the session's end", () => {
        const { api, calls } = fakeLms({ fail: "LMSSetValue" });
        const win = framesBelow(api, 1);
        const lms = connectLms(win, "build", {});
        lms.report({ part: "build", asked: 1, right: 1, step: 2, moves: [], done: false });
        win.fire("pagehide");
        assert.deepEqual(
            short(calls).filter((call) => !call.startsWith("LMSSetValue")),
            [
                "LMSInitialize",
                "LMSGetValue cmi.core.lesson_status",
                "LMSGetValue cmi.student_data.mastery_score",
                "LMSGetValue cmi.suspend_data",
                "LMSCommit",
                "LMSCommit",
                "LMSFinish",
            ],
        );
    });

    it("LMSInitialize fails: nothing more is called, and the learner is told", () => {
        const { api, calls } = fakeLms({ fail: "LMSInitialize" });
        const shown = [];
        const win = framesBelow(api, 1);
        const lms = connectLms(win, "build", { show: (said) => shown.push(said) });
        lms.report({ part: "build", asked: 1, right: 1, step: 2, moves: [], done: true });
        win.fire("pagehide");
        assert.deepEqual(short(calls), ["LMSInitialize"]);
        assert.deepEqual(shown, [
            "The course did not record your practice: the LMS refused to begin the session, " +
                "saying “General Exception” (error 101).",
        ]);
    });
});
