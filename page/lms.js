// SPDX-FileCopyrightText: 2026 The linkwalk developers
// SPDX-License-Identifier: MIT
// Records a learner's practice in the learning management system (LMS) that launched the page, by
// SCORM 1.2's run-time API, and gives practice back the place a learner left.
//
// The interface, which the page's wiring calls once:
//
//   const lms = connectLms(window, part, { resume, show, steps, now });
//
//   window   the page's window; the API is looked for as the standard says: in this window, then
//            up its parents (at most 7 levels), then in its opener and the opener's parents
//   part     the part practised: a name of course.js's PARTS, or "all" for the whole run
//   resume   resume({ step, moves }): called at most once, before connectLms returns, with the
//            place saved by an earlier session of this part; returns false if practice cannot
//            take it, and the practice then starts afresh
//   show     show(words): the page shows the words, as text (they may hold what the LMS said)
//   steps    the number of steps of the run, which bounds a saved step (optional)
//   now      the clock, in milliseconds (optional; the window's Date.now, which tests replace)
//
// connectLms returns null, having made no call and no request, where no API is found or no part
// is practised: the page then works as it does outside an LMS. Otherwise it returns
//
//   { report(progress), finish() }
//
//   report   practice's onProgress: report({ part, asked, right, step, moves, done }) records
//            the progress and commits it; it returns null, or the words it showed
//   finish   ends the session (LMSFinish), once; the page's pagehide or unload calls it itself
//
// What is recorded: cmi.core.lesson_status is "incomplete" while the part is practised, and at
// its end "passed" or "failed" against the mastery score (the LMS's cmi.student_data.mastery_score,
// else course.js's, which the manifest names); a part passed or failed is not put back to
// incomplete when it is practised again. cmi.core.score.raw is the share of the moves asked that
// were right at the first try, in percent with two decimals (min 0, max 100), written at the
// part's end: SCORM 1.2 judges raw against the mastery score, a percentage, and Moodle does so
// itself when the session ends, so a raw score written before the end would pass or fail a part
// not yet done. cmi.core.lesson_location is the step reached, cmi.suspend_data the place to
// resume (below), cmi.core.session_time the time since LMSInitialize (HHHH:MM:SS.SS), and
// cmi.core.exit "suspend" while the part is not done. Every call's result is checked; an error the
// LMS reports is shown in words, with its code and its own description.
//
// cmi.suspend_data is JSON of one object, {"v":1,"part":PART,"step":N,"moves":MOVES}, where MOVES
// is practice's own record, and at most 4,096 characters, SCORM 1.2's bound. Read back, every
// field is checked; a value that fails starts the part afresh, and the learner is told.
import { MASTERY_SCORE, PARTS, WHOLE_RUN } from "./course.js";

// How far up the parents the API is looked for, as ADL's own API wrapper looks.
const MAX_PARENTS = 7;
// SCORM 1.2's bound on cmi.suspend_data.
export const SUSPEND_LIMIT = 4096;
const FORMAT = 1;
const CALLS = [
    "LMSInitialize",
    "LMSFinish",
    "LMSGetValue",
    "LMSSetValue",
    "LMSCommit",
    "LMSGetLastError",
    "LMSGetErrorString",
];

// The window's SCORM 1.2 API, or null. A window of another origin hides its API from this page,
// which then looks further up.
function apiOf(win) {
    try {
        const api = win.API;
        return api && CALLS.every((name) => typeof api[name] === "function") ? api : null;
    } catch {
        return null;
    }
}

// The API in win or its parents, at most MAX_PARENTS up, or null.
function apiAbove(win) {
    for (let level = 0; win && level <= MAX_PARENTS; level += 1) {
        const api = apiOf(win);
        if (api) return api;
        const parent = win.parent;
        if (!parent || parent === win) return null;
        win = parent;
    }
    return null;
}

// The API as SCORM 1.2 finds it: above the window, then above its opener.
export function findApi(win) {
    return apiAbove(win) ?? (win.opener ? apiAbove(win.opener) : null);
}

// SCORM 1.2's time span, HHHH:MM:SS.SS, of ms milliseconds, at most 9999 hours.
export function sessionTime(ms) {
    const limit = 10000 * 360000 - 1;
    const centi = Math.min(Math.max(0, Math.round(ms / 10)), limit);
    const pad = (value, width) => String(value).padStart(width, "0");
    return (
        `${pad(Math.floor(centi / 360000), 4)}:${pad(Math.floor(centi / 6000) % 60, 2)}:` +
        `${pad(Math.floor(centi / 100) % 60, 2)}.${pad(centi % 100, 2)}`
    );
}

// The share right of asked, in percent, rounded down to two decimals: a raw score never passes a
// learner whose share is below the mastery score.
export function scoreOf(right, asked) {
    return asked > 0 ? Math.floor((10000 * right) / asked) / 100 : 100;
}

// cmi.suspend_data for a place in a part, or null where it would be longer than SCORM allows.
export function encodePlace(part, step, moves) {
    const text = JSON.stringify({ v: FORMAT, part, step, moves });
    return text.length <= SUSPEND_LIMIT ? text : null;
}

// The place cmi.suspend_data holds for this part, as { place: { step, moves } }, or { reason }
// where it holds none that fits: why, in words.
export function decodePlace(text, part, steps) {
    if (typeof text !== "string") return { reason: "it is not text" };
    if (text.length > SUSPEND_LIMIT) return { reason: "it is longer than SCORM allows" };
    let value;
    try {
        value = JSON.parse(text);
    } catch {
        return { reason: "it is not in the page's format" };
    }
    if (!value || typeof value !== "object" || Array.isArray(value)) {
        return { reason: "it is not in the page's format" };
    }
    const keys = Object.keys(value).sort().join();
    if (value.v !== FORMAT || keys !== "moves,part,step,v") {
        return { reason: "it was saved by another version of the page" };
    }
    if (value.part !== part) return { reason: "it is of another part" };
    const { step, moves } = value;
    if (!Number.isSafeInteger(step) || step < 0 || (steps !== undefined && step >= steps)) {
        return { reason: "its step is not one of this run" };
    }
    return { place: { step, moves } };
}

const known = new Set([...PARTS.map(({ name }) => name), WHOLE_RUN.name]);
const ended = new Set(["passed", "failed", "completed"]);

// A session with the LMS, for one part: see the interface above.
export function connectLms(win, part, { resume, show = () => {}, steps, now } = {}) {
    if (!known.has(part)) return null;
    const api = findApi(win);
    if (!api) return null;
    const clock = now ?? (() => win.Date.now());
    let start = clock();
    let active = false;
    let passedOrFailed = false;
    let lastDone = false;
    let mastery = MASTERY_SCORE;
    let tooLong = false;

    // What a call asks of the LMS, in words.
    const request = (name, element) =>
        ({
            LMSInitialize: "to begin the session",
            LMSGetValue: `for ${element}`,
            LMSSetValue: `to set ${element}`,
            LMSCommit: "to save",
            LMSFinish: "to end the session",
        })[name];
    // The words for a call that failed, with what the LMS says of it: its error's description and
    // code, or what it threw. The LMS's own calls for them may fail too.
    const failure = (name, element, thrown) => {
        let said = "giving no reason";
        try {
            if (thrown !== undefined) {
                said = `stopping with “${String(thrown?.message ?? thrown).slice(0, 200)}”`;
            } else {
                const code = String(api.LMSGetLastError());
                const text = String(api.LMSGetErrorString(code) ?? "").slice(0, 200);
                said = `saying “${text || "nothing"}” (error ${code})`;
            }
        } catch {
            // The reason stays the one above.
        }
        const refused = `the LMS refused ${request(name, element)}, ${said}`;
        return `The course did not record your practice: ${refused}.`;
    };
    // call NAME ARG...: the LMS call, its result checked; throws the words where it failed. A
    // value the LMS gives is good where its last error is 0 (or none, as some LMSs say).
    const call = (name, ...args) => {
        let result;
        let code = "0";
        try {
            result = api[name](...args);
            if (name === "LMSGetValue") code = String(api.LMSGetLastError());
        } catch (thrown) {
            throw new Error(failure(name, args[0], thrown));
        }
        if (
            name === "LMSGetValue"
                ? code !== "0" && code !== ""
                : result !== true && result !== "true"
        ) {
            throw new Error(failure(name, args[0]));
        }
        return name === "LMSGetValue" ? String(result ?? "") : result;
    };
    // run WORK: WORK(attempt), where attempt NAME ARG... makes a call, checked, and gives its
    // result, or null where it failed. Every call is made even after one has failed, so that what
    // was set is still saved and the session still ended; the first failure's words are shown,
    // and returned (null where none failed).
    const run = (work) => {
        let first = null;
        work((...request) => {
            try {
                return call(...request);
            } catch (error) {
                first ??= error.message;
                return null;
            }
        });
        if (first !== null) show(first);
        return first;
    };

    const onLeave = () => finish();
    function finish() {
        if (!active) return null;
        active = false;
        win.removeEventListener("pagehide", onLeave);
        win.removeEventListener("unload", onLeave);
        return run((attempt) => {
            attempt("LMSSetValue", "cmi.core.session_time", sessionTime(clock() - start));
            attempt("LMSSetValue", "cmi.core.exit", lastDone ? "" : "suspend");
            attempt("LMSFinish", "");
        });
    }

    function report({ part: reported, asked, right, step, moves, done }) {
        if (!active || reported !== part) return null;
        lastDone = Boolean(done);
        return run((attempt) => {
            if (done) {
                const raw = scoreOf(right, asked);
                attempt("LMSSetValue", "cmi.core.score.min", "0");
                attempt("LMSSetValue", "cmi.core.score.max", "100");
                attempt("LMSSetValue", "cmi.core.score.raw", String(raw));
                attempt(
                    "LMSSetValue",
                    "cmi.core.lesson_status",
                    raw >= mastery ? "passed" : "failed",
                );
                passedOrFailed = true;
            } else if (!passedOrFailed) {
                attempt("LMSSetValue", "cmi.core.lesson_status", "incomplete");
            }
            attempt("LMSSetValue", "cmi.core.lesson_location", String(step));
            const place = encodePlace(part, step, moves);
            if (place !== null) {
                attempt("LMSSetValue", "cmi.suspend_data", place);
            } else if (!tooLong) {
                tooLong = true;
                show(
                    "Your moves are more than the course can keep: if you leave this part before " +
                        "its end, it starts afresh when you come back.",
                );
            }
            attempt("LMSSetValue", "cmi.core.session_time", sessionTime(clock() - start));
            attempt("LMSCommit", "");
        });
    }

    const session = { report, finish };
    run((attempt) => {
        if (attempt("LMSInitialize", "") === null) return;
        active = true;
        start = clock();
        // A value the LMS cannot give is taken as none: a status not yet set, the manifest's
        // mastery score, no place saved.
        const status = attempt("LMSGetValue", "cmi.core.lesson_status") ?? "";
        passedOrFailed = ended.has(status);
        lastDone = passedOrFailed;
        const given = attempt("LMSGetValue", "cmi.student_data.mastery_score") ?? "";
        if (/^\d{1,3}(\.\d+)?$/.test(given) && Number(given) <= 100) mastery = Number(given);
        const saved = attempt("LMSGetValue", "cmi.suspend_data") ?? "";
        if (status === "not attempted" || status === "") {
            attempt("LMSSetValue", "cmi.core.lesson_status", "incomplete");
            attempt("LMSCommit", "");
        }
        if (saved === "") return;
        const { place, reason } = decodePlace(saved, part, steps);
        if (place && resume?.(place) !== false) {
            show("You are back where you left this part, with your earlier moves counted.");
        } else {
            const why = reason ?? "practice could not take it";
            show(
                `Your saved place in this part could not be used (${why}): the part starts afresh.`,
            );
        }
    });
    if (!active) return { report: () => null, finish: () => null };
    win.addEventListener("pagehide", onLeave);
    win.addEventListener("unload", onLeave);
    return session;
}
