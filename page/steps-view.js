// SPDX-FileCopyrightText: 2026 The linkwalk developers
// SPDX-License-Identifier: MIT
// The step-through's view: its controls, the code that runs, the calls and their links, the
// drawing, the table and the sentence of the step the page's state names, for the run it names.
// It reads the state (address.js) and changes it; what it shows comes from the model and the
// words.
import { $, draw, follow } from "./draw.js";
import { frameOf } from "./layout.js";
import { replay } from "./model.js";
import {
    caption,
    describe,
    endingOf,
    framesOf,
    listFor,
    listing,
    runName,
    statementAt,
    tableRows,
} from "./words.js";
import { handout, saveDrawing } from "./share.js";
import { stepOf, variantOf } from "./address.js";

const element = (name, text, attributes = {}) => {
    const made = Object.assign(document.createElement(name), attributes);
    if (text !== undefined) made.textContent = text;
    return made;
};

// The code panel: the function's lines, numbered, each line of the statement that runs marked
// (for assistive technology by aria-current, for the eye by a frame, and its first line by an
// arrow); the comments for the build's tools folded into one line that names them.
export function codeView(code) {
    if (!code) return [element("p", "The program has not started yet.")];
    const { lines } = code;
    // It may scroll sideways: the keyboard can reach it.
    const list = element("ol", undefined, {
        start: lines[0].number,
        className: "code",
        tabIndex: 0,
    });
    let marked = false;
    for (const { number, last, folded, text, current } of lines) {
        const item = element("li", undefined, { value: number });
        if (folded) {
            item.className = "folded";
            item.append(
                element(
                    "span",
                    `lines ${number}–${last}: a note for the build's tools, left out here`,
                ),
            );
            list.append(item);
            continue;
        }
        if (current) {
            item.setAttribute("aria-current", "step");
            if (!marked) item.append(element("span", "→ ", { className: "now" }));
            marked = true;
        }
        item.append(element("code", text));
        list.append(item);
    }
    return [element("p", code.title), list];
}

// The frames panel: the static links, then each call at its line, the line's code beside it,
// as a debugger's call stack shows it.
export function framesView(frames) {
    if (!frames) return [element("p", "No call has started yet.")];
    const links = (shown) => {
        const inner = element("ul");
        for (const { code, words } of shown) {
            const item = element("li");
            item.append(element("code", code), words);
            inner.append(item);
        }
        if (shown.length === 0) inner.append(element("li", "no variable that holds a link"));
        return inner;
    };
    const list = element("ol", undefined, { className: "frames" });
    const statics = element("li", "Static storage");
    statics.append(links(frames.statics));
    list.append(statics);
    for (const call of frames.calls) {
        const item = element("li", call.title);
        item.append(element("code", call.code), links(call.links));
        list.append(item);
    }
    return [list];
}

function tableView(rows) {
    return rows.map(({ cells, changed }) => {
        const row = document.createElement("tr");
        cells.forEach((text, index) => {
            const cell = document.createElement(index === 0 ? "th" : "td");
            if (index === 0) cell.scope = "row";
            cell.textContent = text;
            if ((index === 1 && changed === "value") || (index === 2 && changed === "next")) {
                cell.className = "changed";
            }
            row.append(cell);
        });
        return row;
    });
}

// The node a step is about, kept in view where the drawing is wider than the screen: the one it
// stores to or prints, or the one a variable comes to point at.
const focusOf = (step) => (step?.kind === "variable" ? step.after : step?.node);

function keepInView(drawing, id) {
    const group = drawing.querySelector(`g.node[data-id="${id}"]`);
    const at = group?.transform.baseVal.consolidate()?.matrix.e;
    if (at === undefined) return;
    const [left, right] = [drawing.scrollLeft, drawing.scrollLeft + drawing.clientWidth];
    if (at - 8 < left || at + 112 > right) drawing.scrollLeft = at + 52 - drawing.clientWidth / 2;
}

// Starts the step-through. recordings: by order; sources: the files' texts by name; state: the
// page's state (address.js); runOf(state): the recorded run the state names.
export function startSteps({ recordings, sources, state, runOf }) {
    const slider = $("step-slider");
    let steps = [];
    let recording = {};
    // Each step's list, and the frame that they are all drawn in, so that nothing moves but
    // what the step moves.
    let lists = [];
    let frame;
    const words = (n) => `Step ${n} of ${steps.length}: ${describe(recording, steps, n)}.`;
    function show() {
        const n = Math.min(steps.length, shown());
        const step = steps[n - 1];
        const model = replay(steps, n);
        slider.value = String(n);
        slider.setAttribute("aria-valuetext", words(n));
        $("step-text").textContent = words(n);
        $("step-code").replaceChildren(...codeView(listing(recording, sources, step?.site)));
        $("step-frames").replaceChildren(...framesView(framesOf(recording, sources, step, model)));
        const drawing = $("step-drawing");
        const before = drawing.querySelector("svg");
        drawing.replaceChildren(draw(lists[n], frame));
        follow(before, drawing.querySelector("svg"));
        keepInView(drawing, focusOf(step));
        $("step-caption").textContent = caption(model, step);
        $("node-table").tBodies[0].replaceChildren(...tableView(tableRows(model, step)));
        for (const [id, disabled] of [
            ["step-first", n === 0],
            ["step-back", n === 0],
            ["step-next", n === steps.length],
            ["step-last", n === steps.length],
        ]) {
            $(id).setAttribute("aria-disabled", String(disabled));
        }
        return n;
    }
    // The run the state names: recorded (once), its ending, its handout, then the step.
    function choose() {
        const chosen = state.get();
        recording = recordings[chosen.order];
        const run = runOf(chosen);
        steps = run.steps;
        lists = Array.from({ length: steps.length + 1 }, (_, k) =>
            listFor(replay(steps, k), steps[k - 1]),
        );
        frame = frameOf(lists);
        slider.max = String(steps.length);
        $("step-ending").textContent = endingOf(run);
        $(chosen.order === "wrong" ? "order-wrong" : "order-in").checked = true;
        handout($("handout"), runName(chosen), endingOf(run), steps.length + 1, (k) => ({
            list: lists[k],
            words: words(k),
            source: statementAt(recording, sources, steps[k - 1]?.site)?.text,
        }));
    }
    const go = (n) => state.set({ step: Math.max(0, Math.min(steps.length, n)) });
    const shown = () => state.get().step ?? 0;
    $("step-first").addEventListener("click", () => go(0));
    $("step-back").addEventListener("click", () => go(shown() - 1));
    $("step-next").addEventListener("click", () => go(shown() + 1));
    $("step-last").addEventListener("click", () => go(steps.length));
    slider.addEventListener("input", () => go(Number(slider.value)));
    $("step-save").addEventListener("click", () => {
        const chosen = state.get();
        const n = shown();
        const scheme = $("save-dark").checked ? "dark" : "light";
        saveDrawing(
            $("step-drawing").querySelector("svg"),
            `linkwalk-${variantOf(chosen)}-step-${n}${scheme === "dark" ? "-dark" : ""}.svg`,
            `linkwalk (${runName(chosen)}): step ${n} of ${steps.length}`,
            `${words(n)} ${$("step-caption").textContent}`,
            scheme,
        );
    });
    $("step-print").addEventListener("click", () => print());
    for (const radio of document.getElementsByName("order")) {
        radio.addEventListener("change", () => state.set({ order: radio.value }));
    }
    // A step past the run's last, as an address or another run may name, is its last.
    const clamp = () => {
        if (shown() > steps.length) state.set({ step: steps.length });
    };
    state.listen((now, changed) => {
        if (changed.some((key) => ["order", "full", "fail"].includes(key))) choose();
        clamp();
        show();
    });
    choose();
    clamp();
    show();
    // A step the address names is brought into view, the controls at the top, the drawing under
    // them, on opening and when another is typed.
    const bring = () => {
        if (stepOf(location.hash) === undefined) return;
        scrollTo(0, scrollY + $("stepping").getBoundingClientRect().top);
    };
    addEventListener("hashchange", bring);
    bring();
}
