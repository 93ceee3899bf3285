// SPDX-FileCopyrightText: 2026 The linkwalk developers
// SPDX-License-Identifier: MIT
// The page's script: reads the recordings and the sources from the page's data blocks, reads the
// address into the page's state, and starts the run section and the step-through on it. Every
// control changes the state, and the run section, the step-through and the address follow it.
//
// The module and the recordings are in the page itself, so the page fetches nothing.
import * as layer from "@bjorn3/browser_wasi_shim";
import { $ } from "./draw.js";
import { addressOf, createState, readAddress, stepOf } from "./address.js";
import { checkRecording } from "./recording.js";
import { allocations, recordOrFail } from "./recorder.js";
import { partsOf } from "./practice.js";
import { startPractice } from "./practice-view.js";
import { connectLms } from "./lms.js";
import { runChosen } from "./run-view.js";
import { startSteps } from "./steps-view.js";

const data = (id) => JSON.parse($(id).textContent);
const recordings = {
    program: checkRecording(data("recording-in-order"), { sources: false }),
    wrong: checkRecording(data("recording-wrong-order"), { sources: false }),
};

// Each run is recorded once: the run section and the step-through show the same one.
const made = new Map();
const runOf = ({ order, full, fail }) => {
    const key = JSON.stringify([order, full, fail]);
    if (!made.has(key)) made.set(key, recordOrFail(recordings[order], { full, fail }, layer));
    return made.get(key);
};

if (typeof WebAssembly !== "object") {
    runChosen({ layer, chosen: { order: "program", full: false, fail: 0 }, runOf });
    $("step-text").textContent = "The step-through needs WebAssembly, which this browser lacks.";
} else {
    const normal = runOf({ order: "program", full: false, fail: 0 });
    const count = allocations(normal);
    $("allocations").textContent = String(count);
    const { state: initial, problems } = readAddress(location, {
        allocations: count,
        parts: partsOf(normal.steps).map(({ name }) => name),
    });
    $("address-problem").textContent = problems.join(" ");
    const state = createState({ ...initial, step: initial.step ?? 0 });
    const full = $("full");
    full.checked = initial.full;
    full.addEventListener("change", () => state.set({ full: full.checked }));
    $("controls").addEventListener("submit", (event) => {
        event.preventDefault();
        runChosen({ layer, chosen: state.get(), runOf });
    });
    addEventListener("hashchange", () => {
        const step = stepOf(location.hash);
        if (step !== undefined) state.set({ step });
    });
    state.listen((now, changed) => {
        history.replaceState(history.state, "", addressOf(location, now));
        if (changed.some((key) => ["order", "full", "fail"].includes(key))) {
            full.checked = now.full;
            runChosen({ layer, chosen: now, runOf });
        }
    });
    runChosen({ layer, chosen: state.get(), runOf });
    const sources = data("sources");
    startSteps({ recordings, sources, state, runOf });
    const practice = startPractice({ recordings, sources, state, runOf });
    // In a course, the LMS that launched the page (SCORM 1.2) hears of each move of the part
    // practised and gives back the place the learner left; outside one, nothing is called.
    const lms = connectLms(window, state.get().practice ?? null, {
        resume: practice.resume,
        show: (words) => {
            $("lms-message").textContent = words;
        },
        steps: runOf(state.get()).steps.length + 1,
    });
    if (lms) practice.onProgress(lms.report);
    history.replaceState(history.state, "", addressOf(location, state.get()));
}
