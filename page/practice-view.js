// SPDX-FileCopyrightText: 2026 The linkwalk developers
// SPDX-License-Identifier: MIT
// "Your turn", the view: the learner makes the run's steps by hand, in the whole run or in one
// part, while the run plays by itself up to each step asked. It shows the code and the calls as
// the step-through does, with the change hidden until the learner has moved; takes the move from
// the drawing (a link's box, then its target) or from #practice-link and #practice-target; and
// says what practice.js judged. It reads and changes the page's state (address.js): practice, the
// part practised ("all" for the whole run), and step, the step asked.
//
// startPractice({ recordings, sources, state, runOf, onProgress, resume }) starts it and gives
// back { onProgress(callback), resume({ step, moves }) }: the callback is called after each move
// and each step, with { part, asked, right, step, moves, done } (practice.js's progress), and
// resume goes on from what a callback was given, in the part the address names.
import { $, draw, follow } from "./draw.js";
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

// A drawing of step k of a run, with its words: before the step (its change not made) or after.
function figureOf(steps, k, made, words) {
    const model = replay(steps, made ? k : k - 1);
    const step = made ? steps[k - 1] : undefined;
    const figure = [
        draw(listFor(model, step)),
        element("figcaption", words ?? caption(model, step)),
    ];
    return figure;
}

// A step's sentence as a sentence of its own.
const sentence = (text) => `${text.charAt(0).toUpperCase()}${text.slice(1)}.`;

const idOf = (value) => (/^\d+$/.test(value) ? Number(value) : value || undefined);

export function startPractice({ recordings, sources, state, runOf, onProgress, resume }) {
    const sessions = new Map();
    let progress = onProgress;
    let session = null;
    let context = null;
    let key = "";
    let parts = [];
    let judged = null;
    // The step the learner's last move made, marked in the drawing until the next move.
    let made = 0;
    let chosenLink;

    const link = $("practice-link");
    const target = $("practice-target");
    const contextOf = (chosen) => {
        const other = chosen.order === "wrong" ? "program" : "wrong";
        return {
            recording: recordings[chosen.order],
            sources,
            steps: runOf(chosen).steps,
            other: {
                order: other,
                recording: recordings[other],
                steps: runOf({ ...chosen, order: other }).steps,
            },
        };
    };
    const address = (changes) => addressOf(location, { ...state.get(), ...changes });
    // A link to a step in watching, kept in this page where it can be.
    const watchLink = (text, step) => {
        const made = element("a", text, { href: address({ practice: undefined, step }) });
        made.addEventListener("click", (event) => {
            event.preventDefault();
            state.set({ practice: undefined, step });
            $("step-slider").focus();
        });
        return made;
    };
    const report = () => progress?.(session.progress());

    // The session the state names, made once for each run and part; saved, a session given.
    function open(chosen, saved) {
        key = JSON.stringify([chosen.order, chosen.full, chosen.fail, chosen.practice]);
        context = contextOf(chosen);
        parts = partsOf(context.steps);
        let part =
            chosen.practice === "all" ? null : parts.find((one) => one.name === chosen.practice);
        $("practice-problem").textContent =
            part || chosen.practice === "all"
                ? ""
                : `This run has no part ${chosen.practice}: it ends before it. The whole run is ` +
                  "practised.";
        part ??= wholeRun(context.steps);
        if (saved || !sessions.has(key)) sessions.set(key, practise(context, part, saved));
        session = sessions.get(key);
        judged = null;
        made = 0;
    }

    // The choices, each a select's options, the one chosen kept where it is still offered.
    function fill(select, choices) {
        const was = select.value;
        select.replaceChildren(
            element("option", "Choose…", { value: "" }),
            ...choices.map(({ id, label }) => element("option", label, { value: String(id) })),
        );
        select.value = choices.some(({ id }) => String(id) === was) ? was : "";
    }

    function scoreText() {
        const { asked, right, missed } = session.score();
        return (
            `Right at the first try: ${right} of ${asked} ${asked === 1 ? "move" : "moves"}` +
            ` asked${missed.length > 0 ? `; ${missed.length} shown, so missed` : ""}.`
        );
    }

    // Each part ended so far, or the part practised once it has ended: its score and each move
    // that was not right at the first try, as links to its step in watching.
    function summary() {
        const n = session.step();
        const ended = session.phase() === "end";
        const whole = session.part.name === "all";
        const done = whole
            ? [...parts.filter((part) => part.last < n || ended), ...(ended ? [session.part] : [])]
            : ended
              ? [session.part]
              : [];
        const section = $("practice-summary");
        section.hidden = done.length === 0;
        const items = done.map((part) => {
            const { asked, right, missed, retried } = scoreOf(
                context,
                askedIn(context.steps, part),
                session.progress().moves,
            );
            const item = element("li");
            item.append(
                element(
                    "p",
                    `${part.title}: right at the first try ${right} of ${asked}` +
                        `${missed.length === 0 ? "" : `; missed ${missed.length}`}.`,
                ),
            );
            for (const [what, steps] of [
                ["Missed (shown)", missed],
                ["Right after another try", retried],
            ]) {
                if (steps.length === 0) continue;
                const list = element("ul");
                for (const k of steps) {
                    const entry = element("li");
                    entry.append(watchLink(`Step ${k}: ${answerOf(context, k)}`, k));
                    list.append(entry);
                }
                item.append(element("p", `${what}:`), list);
            }
            return item;
        });
        const list = element("ul");
        list.append(...items);
        section.replaceChildren(element("h3", "Your moves, part by part"), list);
    }

    function render() {
        const n = session.step();
        const phase = session.phase();
        const { recording, steps } = context;
        const step = steps[n - 1];
        const asking = phase === "ask";
        const walking = step?.kind === "field";
        $("practice-area").hidden = false;
        $("watching").hidden = true;
        $("practice-title").textContent = `${session.part.title} (${runName(state.get())})`;
        $("practice-where").textContent =
            phase === "end"
                ? `The end of the part, step ${n} of ${steps.length}.`
                : `Move ${session.asked.indexOf(n) + 1} of ${session.asked.length}: step ${n} ` +
                  `of ${steps.length}.`;
        const played = session.played();
        const log = $("practice-played");
        log.hidden = played.length === 0;
        const list = element("ol");
        for (const k of played) {
            list.append(element("li", `Step ${k}: ${describe(recording, steps, k)}.`));
        }
        log.replaceChildren(element("h4", "Played by itself since your last move"), list);
        $("practice-question").textContent =
            phase === "end"
                ? session.asked.length === 0
                    ? "Nothing in this part stores a link or reads a node: there is no move to make."
                    : "The part has ended: your moves are summed up below."
                : questionOf(context, n);
        const shown = asking ? hiddenStep(recording, steps, n) : step;
        $("practice-code").replaceChildren(...codeView(listing(recording, sources, step?.site)));
        $("practice-frames").replaceChildren(...framesView(framesOf(recording, sources, shown)));
        const figure = $("practice-figure");
        const before = figure.querySelector("svg");
        figure.replaceChildren(...figureOf(steps, n, !asking, undefined, made));
        follow(before, figure.querySelector("svg"));
        chosenLink = undefined;

        $("practice-move").hidden = phase === "end";
        $("practice-link-choice").hidden = walking;
        $("practice-target-label").textContent = walking
            ? "The node the walk reads"
            : "It then points at";
        fill(link, session.choices.links);
        fill(target, session.choices.targets);
        for (const control of [link, target, $("practice-check"), $("practice-show")]) {
            control.disabled = !asking;
        }
        $("practice-pointer").hidden = !asking;
        $("practice-back").disabled = session.asked.indexOf(n) === 0;
        $("practice-score").textContent = scoreText();

        const would = $("practice-would");
        would.hidden = !judged?.would;
        if (judged?.would) {
            const { steps: run, n: k } = judged.would;
            const words = judged.other
                ? `The other order's recording at its step ${k}, as that store leaves the list.`
                : "What your move would make of the list: it is not made.";
            would.replaceChildren(...figureOf(run, k, true, words));
            if (judged.other) {
                const { order, step: at } = judged.other;
                const away = element("a", `Step ${at} of the other order, in a new tab`, {
                    href: address({ order, practice: undefined, step: at }),
                    target: "_blank",
                });
                const line = element("p");
                line.append(away);
                would.append(line);
            }
        }
        summary();
    }

    // The state's step follows the session's; a step the address names moves the session.
    function sync() {
        if (state.get().step !== session.step()) state.set({ step: session.step() });
        else render();
    }
    const say = (words) => {
        $("practice-feedback").textContent = words;
    };

    // A step made, by a right move or shown: its sentence, then the next question, the focus
    // on its first choice (or, at the part's end, on what says so).
    function advance(result) {
        made = result.step;
        judged = null;
        say(`${result.words} ${sentence(describe(context.recording, context.steps, made))}`);
        report();
        sync();
        const first = [link, target].find((control) => !control.closest("[hidden]"));
        (session.phase() === "end" ? $("practice-question") : first).focus();
    }
    function check(move) {
        const result = session.move(move);
        if (result?.right) return advance(result);
        if (!result) return;
        judged = result;
        say(`Not right. ${judged.words} Try again, or ask to be shown.`);
        report();
        render();
    }
    $("practice-move").addEventListener("submit", (event) => {
        event.preventDefault();
        const move = { link: idOf(link.value), target: idOf(target.value) };
        const walking = context.steps[session.step() - 1]?.kind === "field";
        if ((!walking && move.link === undefined) || move.target === undefined) {
            say(walking ? "Choose the node the walk reads." : "Choose a link and its target.");
            return;
        }
        check(walking ? { link: null, target: move.target } : move);
    });
    $("practice-show").addEventListener("click", () => {
        const shown = session.show();
        if (shown) advance(shown);
    });
    // Back to the step asked before, or the part afresh: nothing marked, nothing judged.
    const again = (words) => {
        made = 0;
        judged = null;
        say(words);
        report();
        sync();
    };
    $("practice-back").addEventListener("click", () => {
        session.back();
        again("Back one move: the score keeps your first try at each step.");
    });
    $("practice-restart").addEventListener("click", () => {
        session.restart();
        again("The part starts again: no move made yet.");
    });
    $("practice-watch").addEventListener("click", () => {
        state.set({ practice: undefined });
        $("step-slider").focus();
    });
    $("practice-open").addEventListener("click", () => state.set({ practice: "all" }));
    $("practice-empty").addEventListener("click", () => {
        target.value = "0";
        if (chosenLink !== undefined || link.closest("[hidden]"))
            $("practice-move").requestSubmit();
    });

    // The pointer's move on the drawing: a node's link box (or a variable's name), then a node.
    $("practice-figure").addEventListener("click", (event) => {
        if (session?.phase() !== "ask") return;
        const name = event.target.closest("text.name");
        const node = event.target.closest("g.node");
        const walking = link.closest("[hidden]") !== null;
        if (name && !walking) {
            chosenLink = name.textContent.replace(/^.*'s /, "");
            link.value = chosenLink;
            return;
        }
        if (!node) return;
        const id = node.dataset.id;
        const [, box] = node.querySelectorAll(":scope > rect");
        const onLink = event.target === box || node.lastElementChild.contains(event.target);
        if (onLink && !walking) {
            chosenLink = Number(id);
            link.value = id;
            for (const chosen of node.ownerSVGElement.querySelectorAll(".chosen")) {
                chosen.classList.remove("chosen");
            }
            box.classList.add("chosen");
            return;
        }
        target.value = id;
        if (chosenLink !== undefined || walking) $("practice-move").requestSubmit();
    });

    $("practice-worksheet").addEventListener("click", () => {
        worksheet($("worksheet"), context, session.part, runName(state.get()));
        document.body.classList.add("worksheet");
        print();
    });
    addEventListener("afterprint", () => document.body.classList.remove("worksheet"));

    // The parts as links, whose addresses a teacher can copy: each opens here, in this page.
    function partLinks() {
        const list = $("practice-parts");
        list.replaceChildren();
        const named = partsOf(runOf({ ...state.get(), order: "program" }).steps);
        for (const part of [wholeRun([]), ...named]) {
            const item = element("li");
            const made = element("a", part.title, {
                href: address({ practice: part.name, step: undefined }),
            });
            made.addEventListener("click", (event) => {
                event.preventDefault();
                state.set({ practice: part.name, step: undefined });
                $("practice-question").focus();
            });
            item.append(made);
            list.append(item);
        }
    }

    state.listen((now, changed) => {
        if (changed.some((name) => ["order", "full", "fail"].includes(name))) partLinks();
        if (!now.practice) {
            $("practice-area").hidden = true;
            $("watching").hidden = false;
            return;
        }
        const was = key;
        const chosen = JSON.stringify([now.order, now.full, now.fail, now.practice]);
        if (chosen !== was) {
            open(now);
            say("");
            report();
        } else if (changed.includes("step") && now.step !== session.step()) {
            session.goTo(now.step ?? 0);
            judged = null;
            made = 0;
            report();
        }
        sync();
    });
    partLinks();
    const first = state.get();
    if (first.practice) {
        open(first, resume ?? { step: first.step });
        report();
        sync();
    }
    return {
        onProgress(callback) {
            progress = callback;
        },
        // Takes a saved place back: false where no part is practised.
        resume(saved) {
            const now = state.get();
            if (!now.practice) return false;
            open(now, saved);
            report();
            sync();
            return true;
        },
    };
}

// The worksheet of a part, for paper: each asked step with its code line, the drawing before it
// and room to draw the change; then the answer key, the drawings after, on pages of its own.
export function worksheet(section, context, part, run) {
    const { steps } = context;
    const asked = askedIn(steps, part);
    const sheet = element("ol", undefined, { className: "sheet" });
    const key = element("ol", undefined, { className: "sheet" });
    for (const n of asked) {
        const item = element("li");
        item.append(
            element("h3", questionOf(context, n)),
            ...figureOf(steps, n, false),
            element("div", "Draw the change here.", { className: "room" }),
        );
        sheet.append(item);
        const answer = element("li");
        answer.append(
            element("h3", `Step ${n}: ${answerOf(context, n)}`),
            ...figureOf(steps, n, true),
        );
        key.append(answer);
    }
    section.replaceChildren(
        element("h2", `Worksheet: ${part.title.toLowerCase()} (${run})`),
        element(
            "p",
            `Name: ____________________. For each step below, the marked line of code runs on the ` +
                "list as drawn: draw the change it makes, which link changes and what it then " +
                "points at, or for the print, which node the walk reads.",
        ),
        sheet,
        element("h2", `Answer key: ${part.title.toLowerCase()}`, { className: "key" }),
        key,
    );
}
