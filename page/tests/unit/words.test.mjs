// SPDX-FileCopyrightText: 2026 The linkwalk developers
// SPDX-License-Identifier: MIT
// What a learner reads at the steps that teach most: the step's sentence, the caption of its
// drawing, the table's rows and the frames panel, in each variant.
import assert from "node:assert/strict";
import { test } from "node:test";
import { replay } from "../../model.js";
import { field } from "../../recorder.js";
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
} from "../../words.js";
import { recordings, run, sources } from "./fixture.mjs";

// The first step of a run that matches, and its number.
function find(variant, matches) {
    const { steps } = run(variant);
    const n = steps.findIndex(matches) + 1;
    assert.ok(n > 0, `no step of ${JSON.stringify(variant)} matches ${matches}`);
    return { steps, n, recording: recordings[variant.order ?? "program"] };
}
const storeOf = (field, before, after) => (step) =>
    step.kind === "store" && step.field === field && before(step.before) && after(step.after);
const any = () => true;
const link = (value) => value !== null && value !== 0;

test("each step's sentence, and the caption of its drawing, say what the step did", () => {
    for (const { name, variant = {}, matches, sentence, said } of [
        {
            name: "the first node made, not yet linked",
            matches: storeOf(
                "value",
                (v) => v === null,
                (v) => v === 10,
            ),
            sentence:
                /make_node makes a node at 0x[0-9a-f]+; its value, at 0x[0-9a-f]+: unset → 10$/,
            said: /^head \(static\) is empty: no node is linked to it yet\. Not linked yet: 10\./,
        },
        {
            name: "15 linked in: 10.next moves from 20 to 15",
            matches: storeOf("next", link, link),
            sentence:
                /10\.next, at 0x[0-9a-f]+: 0x[0-9a-f]+ \(node 20\) → 0x[0-9a-f]+ \(node 15\)$/,
            said: /From it: 10, 15, 20, 30, 40, then the end of the list\. .*Changed at this step: 10\.next\.$/,
        },
        {
            name: "the other order: 10.next set first, 20 and 30 lost, 40 still tail's",
            variant: { order: "wrong" },
            matches: storeOf("next", link, link),
            sentence: /Lost, as no variable reaches them now: 20, 30$/,
            said: /From it: 10, 15, then the end of the list\. Cut off from the list: 40\. Lost: 20, 30\. .*tail points at 40\./,
        },
        {
            name: "the other order: 15.next pointed at 15 itself",
            variant: { order: "wrong" },
            matches: (step) =>
                step.kind === "store" && step.field === "next" && step.after === step.node,
            sentence: /15\.next points at 15 itself$/,
            said: /From it: 10, 15, then back to 15, a cycle\./,
        },
        {
            name: "the walk at its second node, named with its function",
            matches: (step) => step.kind === "field" && step.count === 2,
            sentence:
                /: print_list's node points at 0x[0-9a-f]+: node 20\. Its value is field 2 of the line being written: “\u00a0{9}10\u00a0{9}20”$/,
            said: /print_list's node points at 20\./,
        },
        {
            name: "a line written",
            matches: (step) => step.kind === "line" && step.number === 3,
            sentence:
                /^in write_line, linkwalk\.cpp line \d+: standard output, line 3: “The list is printing out\.”\. Before this step, main's node ended: the code left its block$/,
            said: /tail points at 40\.$/,
        },
        {
            name: "tail moved on, two links at one node",
            matches: (step) =>
                step.kind === "variable" && step.name === "tail" && link(step.before),
            sentence: /tail: 0x[0-9a-f]+ \(node 10\) → 0x[0-9a-f]+ \(node 20\)$/,
            said: /tail and main's node point at 20\.$/,
        },
        {
            name: "a failing allocation's report",
            variant: { fail: 4 },
            matches: (step) => step.kind === "report",
            sentence: /standard error: “raised STORAGE_ERROR : heap exhausted”$/,
            said: /From it: 10, 20, 30, then the end of the list\./,
        },
    ]) {
        const { steps, n, recording } = find(variant, matches);
        assert.match(describe(recording, steps, n), sentence, name);
        assert.match(caption(replay(steps, n), steps[n - 1]), said, name);
    }
});

test("a store that leaves its field as it was is said to change nothing", () => {
    const { steps, n, recording } = find({}, storeOf("next", link, link));
    const same = steps.slice(0, n);
    same[n - 1] = { ...same[n - 1], after: same[n - 1].before };
    assert.match(describe(recording, same, n), /, a store that changes nothing$/);
    assert.doesNotMatch(caption(replay(same, n), same[n - 1]), /Changed at this step/);
    assert.doesNotMatch(describe(recording, steps, n), /changes nothing/);
});

test("a step of a kind without words is refused, not told as another", () => {
    const { steps, recording } = find({}, any);
    const odd = [{ ...steps[0], kind: "unknown" }];
    assert.throws(() => describe(recording, odd, 1), /unknown kind: unknown/);
});

test("the table marks the head, the changed field, and what is lost or not linked yet", () => {
    const { steps, n } = find({ order: "wrong" }, storeOf("next", link, link));
    const rows = tableRows(replay(steps, n), steps[n - 1]);
    const byValue = Object.fromEntries(rows.map((row) => [row.cells[1], row]));
    assert.deepEqual(byValue["10"].cells.slice(3), [
        "yes",
        // The variant's build has insert_after_in_order too, with an at of its own.
        "head (static) points at it; next changed at this step; insert_after's at refers to it",
    ]);
    assert.equal(byValue["10"].changed, "next");
    assert.equal(byValue["15"].changed, "");
    assert.deepEqual(byValue["20"].cells.slice(3), ["no", "lost"]);
    assert.deepEqual(byValue["40"].cells.slice(3), ["yes", "cut off; tail points at it"]);
    const made = find(
        {},
        storeOf(
            "value",
            (v) => v === null,
            (v) => v === 15,
        ),
    );
    const fresh = tableRows(replay(made.steps, made.n), made.steps[made.n - 1]);
    assert.deepEqual(fresh.at(-1).cells.slice(1), [
        "15",
        "unset",
        "no",
        "value changed at this step; not linked yet",
    ]);
    assert.equal(fresh.at(-1).changed, "value");
});

test("the frames panel shows an empty link as empty and one not set yet as such", () => {
    const { steps, n, recording } = find({}, (step) => step.kind === "store");
    const frames = framesOf(recording, sources, steps[n - 1], replay(steps, n));
    assert.deepEqual(frames.statics, [{ code: "head = empty", words: "" }]);
    // main's node, while make_node makes the node it will point at.
    const making = find({}, (step) => step.begun?.some(({ name }) => name === "node"));
    const main = framesOf(recording, sources, making.steps[making.n - 1]).calls[0];
    assert.deepEqual(main.links.at(-1), {
        code: "node",
        words: ": not set yet, its declaration runs",
    });
    assert.equal(framesOf(recording, sources, undefined), null);
});

test("the code panel lists the whole function, its closing brace last, the line that runs marked", () => {
    const { steps, n, recording } = find({}, storeOf("next", link, link));
    const code = listing(recording, sources, steps[n - 1].site);
    assert.match(code.title, /^insert_after, node_list\.cpp lines \d+ to \d+:$/);
    assert.match(code.lines[0].text, /insert_after\(/);
    assert.equal(code.lines.at(-1).text, "}");
    assert.deepEqual(
        code.lines.filter((line) => line.current).map((line) => line.text.trim()),
        ["at.next = &node;"],
    );
});

test("each ending is told as it happened", () => {
    assert.equal(endingOf(run()), "This run ends with exit status 0.");
    assert.equal(
        endingOf(run({ fail: 2 })),
        "This run ends with exit status 1, after a report on standard error.",
    );
    assert.match(
        endingOf(run({ order: "wrong" })),
        /^This run never ends: .* after 12 fields of one line\.$/,
    );
    assert.match(
        endingOf({ ended: { failed: "RuntimeError: unreachable" }, stderr: "" }),
        /could not be recorded \(RuntimeError/,
    );
    assert.equal(
        runName({ order: "wrong", full: true, fail: 3 }),
        "insert_after's stores the other way round, standard output full, allocation 3 failing",
    );
});

test("a print's fields keep their 11 columns in the sentence, laid out as a page lays it out", () => {
    for (const variant of [{}, { full: true }]) {
        const { steps } = run(variant);
        const recording = recordings.program;
        // Each print counts its fields from 1; its last field's text is the line it writes.
        const lasts = steps.filter(
            (step, index) => step.kind === "field" && steps[index + 1]?.kind !== "field",
        );
        assert.deepEqual(
            lasts.map(({ count, text }) => [count, text]),
            [
                [4, [10, 20, 30, 40].map(field).join("")],
                [6, [10, 15, 20, 25, 30, 40].map(field).join("")],
            ],
        );
        for (const [n, step] of steps.entries()) {
            if (!["field", "line"].includes(step.kind)) continue;
            // HTML runs spaces together, and a no-break space with none.
            const shown = describe(recording, steps, n + 1).replace(/[ \t\n]+/g, " ");
            const quoted = /“([^”]*)”/.exec(shown)[1];
            assert.equal(quoted.replaceAll("\u00a0", " "), step.text, `step ${n + 1}`);
        }
    }
});

test("the code panel marks every line of the statement that runs, and folds the notes for tools", () => {
    const recording = recordings.program;
    const { steps } = run();
    const marked = (step) =>
        listing(recording, sources, step.site)
            .lines.filter(({ current }) => current)
            .map(({ number }) => number);
    const line = steps.find((step) => step.kind === "line");
    assert.equal(line.site.line, 86);
    assert.deepEqual(marked(line), [85, 86]);
    assert.match(
        statementAt(recording, sources, line.site).text,
        /^if \(std::fwrite\(.*\) \|\| \(line_at_a_time && std::fflush\(stdout\) != 0\)\) \{$/,
    );
    // The call that writes line 5 stands on three lines of main.
    const fifth = steps.find((step) => step.kind === "line" && step.number === 5);
    const main = framesOf(recording, sources, fifth).calls[0];
    assert.match(main.code, /^write_line\( "A node containing 15 .* and 30\."\);$/);
    const field = steps.find((step) => step.kind === "field");
    const print = listing(recording, sources, field.site).lines;
    const folded = print.find((item) => item.folded);
    assert.deepEqual([folded.number, folded.last], [93, 97]);
    assert.equal(print[print.indexOf(folded) + 1].number, 98);
    assert.ok(print.every(({ text = "" }) => !/NOLINT|-ftrivial-auto-var-init/.test(text)));
    assert.deepEqual(marked(field), [108]);
    const written = listing(recording, sources, line.site).lines;
    assert.equal(written[0].text, "void write_line(const char (&text)[size]) {");
});

test("lost, in the sentence, the caption, the drawing and the table, is what no variable reaches", () => {
    for (const variant of [{}, { order: "wrong" }, { fail: 5 }]) {
        const { steps } = run(variant);
        const recording = recordings[variant.order ?? "program"];
        let before = [];
        for (let n = 1; n <= steps.length; n += 1) {
            const state = replay(steps, n);
            const value = (base) => String(state.nodes.get(base).value);
            const drawn = listFor(state, steps[n - 1])
                .nodes.filter(({ notes }) => notes.includes("lost"))
                .map(({ value: shown }) => String(shown));
            const rows = tableRows(state, steps[n - 1]);
            const table = rows
                .filter(({ cells }) => cells[4].split("; ").includes("lost"))
                .map(({ cells }) => cells[1]);
            const captioned = /Lost: ([^.]*)\./.exec(caption(state, steps[n - 1]))?.[1] ?? "";
            // The nodes no variable that lives reaches, of those one reached before.
            const lost = [...state.everLive].filter((base) => !state.live.has(base)).map(value);
            const where = `${JSON.stringify(variant)} step ${n}`;
            assert.deepEqual(drawn, lost, where);
            assert.deepEqual(table, lost, where);
            assert.equal(captioned, lost.join(", "), where);
            // A node reached by no variable is lost, or not linked yet, and a lost one is reached
            // by none.
            for (const { cells } of rows) {
                const apart = lost.includes(cells[1]) || cells[4].includes("not linked yet");
                assert.ok(cells[3] === "yes" || apart, `${where}: ${cells}`);
                assert.ok(!lost.includes(cells[1]) || cells[3] === "no", `${where}: ${cells}`);
            }
            const now = lost.filter((shown) => !before.includes(shown));
            const told = /Lost, as no variable reaches them now: (.*)$/.exec(
                describe(recording, steps, n),
            );
            assert.equal(told?.[1] ?? "", now.join(", "), where);
            before = lost;
        }
    }
    const { steps } = run({ order: "wrong" });
    const end = replay(steps, steps.length);
    assert.deepEqual(
        [...end.everLive]
            .filter((base) => !end.live.has(base))
            .map((base) => end.nodes.get(base).value),
        [20, 30],
    );
});
