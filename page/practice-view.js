// SPDX-FileCopyrightText: 2026 The linkwalk developers
// SPDX-License-Identifier: MIT
// "Your turn", the view: the learner makes the run's steps by hand, in the whole run or in one
// part, while the run plays by itself up to each step asked. It shows the code and the calls as
// the step-through does, with the change hidden until the learner has moved; takes the move from
// the drawing (a link's box, then its target) or from #practice-link and #practice-target; and
// says what practice.js judged. It reads and changes the page's state (address.js): practice, the
// part practised ("all" for the whole run), and step, the step asked.
//
// startPractice({ recordings, sources, state, runOf }) starts it and gives back
// { onProgress(callback), resume({ step, moves }) }: the callback is called after each move and
// each step, with { part, asked, right, step, moves, done } (practice.js's progress); resume goes
// on from what a callback was given, in the part the address names, and says whether it could.
import { $, draw, follow } from "./draw.js";
import { frameOf } from "./layout.js";
import { addressOf } from "./address.js";
import { replay } from "./model.js";
import {
    answerOf,
    askedIn,
    hiddenStep,
    partsOf,
    practise,
    questionOf,
    scoreOf,
    wholeRun,
} from "./practice.js";
import { codeView, framesView } from "./steps-view.js";
import { caption, describe, framesOf, listFor, listing, runName } from "./words.js";

const element = (name, text, attributes = {}) => {
    const made = Object.assign(document.createElement(name), attributes);
    if (text !== undefined) made.textContent = text;
    return made;
};

// A drawing of a run after its first k steps, with its words; marked, the step whose change it
// marks.
const figureOf = (steps, k, marked, words) => {
    const model = replay(steps, k);
    return [
        draw(listFor(model, steps[marked - 1])),
        element("figcaption", words ?? caption(model)),
    ];
};

// A step's sentence as a sentence of its own.
const sentence = (text) => `${text.charAt(0).toUpperCase()}${text.slice(1)}.`;

export function startPractice({ recordings, sources, state, runOf }) {
    const sessions = new Map();
    const link = $("practice-link");
    const target = $("practice-target");
    const form = $("practice-move");
    let progress;
    let session;
    let context;
    let key = "";
    let parts = [];
    // The frame that every step of the run is drawn in, so that nothing moves but what a step
    // moves.
    let frame;
    // The last wrong move judged, shown until the next move; the step the last move made,
    // marked in the drawing; the question the choices were made for; a link chosen on the
    // drawing.
    let judged = null;
    let made = 0;
    let asked = 0;
    let chosen;

    const address = (changes) => addressOf(location, { ...state.get(), ...changes });
    // A link to a step of this run in watching, followed in this page.
    const watchLink = (text, step) => {
        const made = element("a", text, { href: address({ practice: undefined, step }) });
        made.onclick = (event) => {
            event.preventDefault();
            state.set({ practice: undefined, step });
            $("step-slider").focus();
        };
        return made;
    };
    const report = () => progress?.(session.progress());
    const say = (words) => {
        $("practice-feedback").textContent = words;
    };

    // The session the state names, made once for each run and part, or from a saved place.
    function open(now, saved) {
        key = JSON.stringify([now.order, now.full, now.fail, now.practice]);
        const other = now.order === "wrong" ? "program" : "wrong";
        context = {
            recording: recordings[now.order],
            sources,
            steps: runOf(now).steps,
            other: {
                order: other,
                recording: recordings[other],
                steps: runOf({ ...now, order: other }).steps,
            },
        };
        parts = partsOf(context.steps);
        const { steps } = context;
        frame = frameOf(steps.map((_, k) => listFor(replay(steps, k + 1), steps[k])));
        const part = parts.find((one) => one.name === now.practice);
        const problem = $("address-problem");
        if (!part && now.practice !== "all") {
            const missing = `This run has no part ${now.practice}: it ends before it.`;
            problem.textContent =
                `${problem.textContent} ${missing} The whole run is practised.`.trim();
        }
        if (saved || !sessions.has(key)) {
            sessions.set(key, practise(context, part ?? wholeRun(context.steps), saved));
        }
        session = sessions.get(key);
        judged = null;
        made = 0;
    }

    // The choices of a select; the one chosen kept while the same step is asked.
    const fill = (select, choices, again) => {
        const was = select.value;
        select.replaceChildren(
            element("option", "Choose…", { value: "" }),
            ...choices.map(({ id, label }) => element("option", label, { value: id })),
        );
        select.value = again ? was : "";
    };

    // At the end: the score, and each move not right at the first try, linked to its step in
    // watching; in the whole run, each part's.
    function summary(ended) {
        const done = ended ? [...(session.part.name === "all" ? parts : []), session.part] : [];
        const list = element("ul");
        for (const part of done) {
            const score = scoreOf(context, askedIn(context.steps, part), session.progress().moves);
            const item = element(
                "li",
                `${part.title}: right at the first try ${score.right} of ${score.asked}.`,
            );
            if (score.wrong.length > 0) {
                const steps = element("ul");
                for (const k of score.wrong) {
                    const shown = score.missed.includes(k) ? " (shown)" : "";
                    steps.append(element("li"));
                    steps.lastChild.append(
                        watchLink(`Step ${k}: ${answerOf(context, k)}${shown}`, k),
                    );
                }
                item.append(" Not right at the first try:", steps);
            }
            list.append(item);
        }
        $("practice-summary").hidden = !ended;
        $("practice-summary").replaceChildren(element("h3", "Your moves"), list);
    }

    function render() {
        const n = session.step();
        const ended = session.phase() === "end";
        const { recording, steps } = context;
        const step = steps[n - 1];
        // At a field of the walk, or a call, the link is given: the learner says the target.
        const given = ["field", "call"].includes(step?.kind);
        const [param] = step?.params ?? [];
        $("practice-area").hidden = false;
        $("watching").hidden = true;
        $("practice-title").textContent = `${session.part.title} (${runName(state.get())})`;
        const { asked: tried, right, missed } = session.score();
        $("practice-where").textContent = ended
            ? `The end of the part, step ${n} of ${steps.length}.`
            : `Move ${session.asked.indexOf(n) + 1} of ${session.asked.length}: step ${n} of ` +
              `${steps.length}.`;
        $("practice-score").textContent =
            `Right at the first try: ${right} of ${tried} ${tried === 1 ? "move" : "moves"} ` +
            `asked${missed.length > 0 ? `; ${missed.length} shown, so missed` : ""}.`;
        const played = element("ol");
        for (const k of session.played()) {
            played.append(element("li", `Step ${k}: ${describe(recording, steps, k)}.`));
        }
        $("practice-played").hidden = !played.firstChild;
        $("practice-played").replaceChildren(element("h4", "Played since your last move"), played);
        $("practice-question").textContent = ended ? "The part has ended." : questionOf(context, n);
        const model = replay(steps, ended ? n : n - 1);
        $("practice-code").replaceChildren(...codeView(listing(recording, sources, step?.site)));
        $("practice-frames").replaceChildren(
            ...framesView(framesOf(recording, sources, ended ? step : hiddenStep(steps, n), model)),
        );
        const drawing = $("practice-drawing");
        const before = drawing.querySelector("svg");
        drawing.replaceChildren(draw(listFor(model, steps[made - 1]), frame));
        $("practice-caption").textContent = caption(model);
        follow(before, drawing.querySelector("svg"));
        chosen = undefined;

        form.hidden = ended;
        $("practice-pointer").hidden = ended;
        $("practice-link-choice").hidden = given;
        $("practice-target-label").textContent = param
            ? `${param.name} then ${param.reference ? "refers to" : "points at"}`
            : given
              ? "The node the walk reads"
              : "It then points at";
        fill(link, session.choices.links, asked === n);
        fill(target, session.choices.targets, asked === n);
        asked = n;
        $("practice-back").disabled = session.asked.indexOf(n) === 0;

        // The other order's own run at its step, where the move is that order's.
        const would = $("practice-would");
        would.hidden = !judged?.other;
        if (judged?.other) {
            const { order, step: at } = judged.other;
            would.replaceChildren(
                ...figureOf(
                    judged.would.steps,
                    at,
                    at,
                    `The other order's run after its step ${at}.`,
                ),
                element("p"),
            );
            would.lastChild.append(
                element("a", `Step ${at} of the other order, in a new tab`, {
                    href: address({ order, practice: undefined, step: at }),
                    target: "_blank",
                }),
            );
        }
        summary(ended);
    }

    // The state's step follows the session's; a step the address names moves the session.
    function sync() {
        if (state.get().step !== session.step()) state.set({ step: session.step() });
        else render();
    }
    // After a move, or another step chosen: what to say, then the page as it now is.
    const then = (words) => {
        say(words);
        report();
        sync();
    };

    form.onsubmit = (event) => {
        event.preventDefault();
        const given = link.closest("[hidden]") !== null;
        const move = {
            link: given ? null : /^\d+$/.test(link.value) ? Number(link.value) : link.value,
            target: Number(target.value),
        };
        if (move.link === "" || target.value === "") {
            say(given ? "Choose the node first." : "Choose a link and its target first.");
            return;
        }
        const result = session.move(move);
        if (!result) return;
        judged = result.right ? null : result;
        if (!result.right) return then(`Not right. ${result.words} Try again, or ask to be shown.`);
        advance(result);
    };
    // A step made, by a right move or shown: its sentence, then the next question, the focus on
    // its first choice (or, at the part's end, on what says so).
    function advance(result) {
        made = result.step;
        then(`${result.words} ${sentence(describe(context.recording, context.steps, made))}`);
        const first = link.closest("[hidden]") ? target : link;
        (session.phase() === "end" ? $("practice-question") : first).focus();
    }
    $("practice-show").onclick = () => {
        const shown = session.show();
        if (shown) advance(shown);
    };
    // Back to the step asked before, or the part afresh: nothing marked, nothing judged.
    const again = (go, words) => () => {
        go();
        judged = null;
        made = 0;
        then(words);
    };
    $("practice-back").onclick = again(
        () => session.back(),
        "Back one move: the score keeps your first try at each step.",
    );
    $("practice-restart").onclick = again(
        () => session.restart(),
        "The part starts again: no move made yet.",
    );
    $("practice-watch").onclick = () => {
        state.set({ practice: undefined });
        $("step-slider").focus();
    };
    $("practice-open").onclick = () => state.set({ practice: "all" });
    $("practice-empty").onclick = () => {
        target.value = "0";
        if (chosen !== undefined || link.closest("[hidden]")) form.requestSubmit();
    };

    // The pointer's move on the drawing: a node's link box (or a variable's name), then a node.
    $("practice-figure").onclick = (event) => {
        if (session?.phase() !== "ask") return;
        const name = event.target.closest("text.name");
        const node = event.target.closest("g.node");
        const given = link.closest("[hidden]") !== null;
        const box = node?.querySelectorAll(":scope > rect")[1];
        if (name && !given) {
            link.value = chosen = name.textContent.replace(/^.*'s /, "");
        } else if (
            node &&
            !given &&
            (event.target === box || node.lastChild.contains(event.target))
        ) {
            link.value = chosen = node.dataset.id;
            node.ownerSVGElement.querySelector(".chosen")?.classList.remove("chosen");
            box.classList.add("chosen");
        } else if (node) {
            target.value = node.dataset.id;
            if (chosen !== undefined || given) form.requestSubmit();
        }
    };

    $("practice-worksheet").onclick = () => {
        worksheet($("worksheet"), context, session.part, runName(state.get()));
        document.body.classList.add("worksheet");
        print();
    };
    addEventListener("afterprint", () => document.body.classList.remove("worksheet"));

    // The parts as links, whose addresses a teacher can copy: each opens here, in this page.
    function partLinks() {
        const named = partsOf(runOf({ ...state.get(), order: "program" }).steps);
        $("practice-parts").replaceChildren(
            ...[wholeRun([]), ...named].map((part) => {
                const item = element("li");
                item.append(
                    element("a", part.title, {
                        href: address({ practice: part.name, step: undefined }),
                    }),
                );
                item.firstChild.onclick = (event) => {
                    event.preventDefault();
                    state.set({ practice: part.name, step: undefined });
                    $("practice-question").focus();
                };
                return item;
            }),
        );
    }

    state.listen((now, changed) => {
        if (changed.some((name) => ["order", "full", "fail"].includes(name))) partLinks();
        $("practice-area").hidden = !now.practice;
        $("watching").hidden = Boolean(now.practice);
        if (!now.practice) return;
        if (JSON.stringify([now.order, now.full, now.fail, now.practice]) !== key) {
            open(now);
            then("");
        } else if (changed.includes("step") && now.step !== session.step()) {
            session.goTo(now.step ?? 0);
            again(() => {}, "")();
        } else render();
    });
    partLinks();
    const first = state.get();
    if (first.practice) {
        open(first, { step: first.step });
        then("");
    }
    return {
        onProgress(callback) {
            progress = callback;
        },
        resume(saved) {
            const now = state.get();
            if (!now.practice) return false;
            open(now, saved);
            then("");
            return true;
        },
    };
}

// The worksheet of a part, for paper: each asked step with its question and code, the drawing
// before it and room to draw the change; then the answer key, the drawings after, on pages of its
// own.
export function worksheet(section, context, part, run) {
    const { steps } = context;
    const sheet = element("ol");
    const key = element("ol");
    for (const n of askedIn(steps, part)) {
        sheet.append(element("li"));
        sheet.lastChild.append(
            element("h3", questionOf(context, n)),
            ...figureOf(steps, n - 1),
            element("div", "Draw the change here.", { className: "room" }),
        );
        key.append(element("li"));
        key.lastChild.append(
            element("h3", `Step ${n}: ${answerOf(context, n)}`),
            ...figureOf(steps, n, n),
        );
    }
    const title = part.title.toLowerCase();
    section.replaceChildren(
        element("h2", `Worksheet: ${title} (${run})`),
        element(
            "p",
            "Name: ____________. Draw the change each step makes: the link and where it points.",
        ),
        sheet,
        element("h2", `Answer key: ${title}`, { className: "key" }),
        key,
    );
}
