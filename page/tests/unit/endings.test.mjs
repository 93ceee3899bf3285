// SPDX-FileCopyrightText: 2026 The linkwalk developers
// SPDX-License-Identifier: MIT
// Each ending of a run as the native program has it. The native end-to-end cases
// (tests/e2e/cases) that the page can make, with the golden output and the reports they are
// judged by (tests/e2e/reports.sh), are run here as the page records them: the same output, the
// same report, the same status; a full standard output takes the run's one write, which fails; a
// failing allocation is a step of its own. And every variant makes its nodes where the others do.
import assert from "node:assert/strict";
import { readFileSync } from "node:fs";
import { test } from "node:test";
import { fileURLToPath } from "node:url";
import { describe, statementAt } from "../../words.js";
import { recordings, run, sources } from "./fixture.mjs";

const e2e = (name) =>
    readFileSync(fileURLToPath(new URL(`../../../tests/e2e/${name}`, import.meta.url)), "utf8");
const golden = e2e("linkwalk.out");
const reports = e2e("reports.sh");
const firstLines = (count) =>
    golden
        .split("\n")
        .slice(0, count)
        .map((line) => `${line}\n`)
        .join("");
// A report as reports.sh writes it, with the line feed that ends it.
const messages = Object.fromEntries(
    [...reports.matchAll(/\[(\w+)\]='([^']*)'/g)].map((m) => m.slice(1)),
);
const format = (name) =>
    new RegExp(`^${name}\\(\\) \\{ printf '([^']*)'`, "m").exec(reports)[1].replaceAll("\\n", "\n");
const reportOf = (report) =>
    report === "-"
        ? ""
        : report === "heap"
          ? `${format("heap_report").replace("%s", "\n")}\n`
          : `${format("write_report").replace("%s", messages[report])}\n`;

// The cases the page's recordings can make: linkwalk itself or its N-th allocation failing, with
// standard output a file (the page's terminal writes the same text) or a full device.
const cases = e2e("cases")
    .split("\n")
    .filter((line) => line.trim() !== "" && !line.startsWith("#"))
    .map((line) => line.trim().split(/\s+/))
    .map(([name, program, stdin, stdout, stderr, status, output, report]) => ({
        name,
        variant: {
            full: stdout === "full",
            fail: Number(/^failing@(\d+)$/.exec(program)?.[1] ?? 0),
        },
        ours:
            /^(linkwalk|failing@\d+)$/.test(program) &&
            stdin === "-" &&
            ["file", "full"].includes(stdout) &&
            stderr === "file",
        stdout: stdout === "full" ? "" : output === "all" ? golden : firstLines(Number(output)),
        stderr: reportOf(report),
        status: Number(status),
        full: stdout === "full",
    }))
    .filter(({ ours }) => ours);

test("each native case the page can make ends as the native run does", () => {
    const names = cases.map(({ name }) => name);
    for (const wanted of [
        "complete",
        "stdout-full",
        "heap-exhausted-at-4",
        "heap-exhausted-with-stdout-full",
    ]) {
        assert.ok(names.includes(wanted), `${wanted} is not among ${names}`);
    }
    for (const { name, variant, stdout, stderr, status } of cases) {
        const recorded = run(variant);
        assert.equal(recorded.stdout, stdout, `${name}: standard output`);
        assert.equal(recorded.stderr, stderr, `${name}: standard error`);
        assert.deepEqual(recorded.ended, { status }, `${name}: how it ends`);
    }
});

test("a full standard output takes the run's one write, of what a file would take, and fails it", () => {
    for (const { name, variant } of cases.filter(({ full }) => full)) {
        const { steps } = run(variant);
        const writes = steps.filter((step) => step.kind === "write-failed");
        const file = run({ ...variant, full: false }).stdout;
        assert.deepEqual(
            writes.map(({ size }) => size),
            [Buffer.byteLength(file)],
            `${name}: the writes`,
        );
        assert.ok(!steps.some((step) => step.kind === "line"), `${name}: a line reached it`);
        const at = steps.indexOf(writes[0]);
        assert.equal(steps[at + 1].kind, "report", name);
        assert.match(
            describe(recordings.program, steps, at + 1),
            new RegExp(
                `: standard output's buffer, ${Buffer.byteLength(file)} bytes, goes to the device in one write, which fails: no space left on the device$`,
            ),
        );
    }
    // linkwalk >/dev/full builds its whole list and prints it twice before its one write, at the
    // close: 388 bytes, as the system-call tests see it.
    const { steps } = run({ full: true });
    const write = steps.find((step) => step.kind === "write-failed");
    assert.equal(write.size, Buffer.byteLength(golden));
    assert.equal(recordings.program.functions[write.site.fn].name, "close_output");
    const before = steps.slice(0, steps.indexOf(write));
    assert.equal(before.filter((step) => step.made).length, 6);
    assert.equal(before.filter((step) => step.kind === "field").length, 4 + 6);
});

test("a failing allocation is a step of its own, at make_node's new, before anything it brings", () => {
    for (const { name, variant } of cases.filter(({ variant: { fail } }) => fail > 0)) {
        const { steps } = run(variant);
        const failed = steps.findIndex((step) => step.kind === "allocation-failed");
        // The seventh allocation never comes: that run completes.
        if (variant.fail > 6) {
            assert.equal(failed, -1, name);
            continue;
        }
        const step = steps[failed];
        assert.equal(step.count, variant.fail, name);
        assert.equal(steps.slice(0, failed).filter(({ made }) => made).length, variant.fail - 1);
        assert.equal(recordings.program.functions[step.site.fn].name, "make_node", name);
        assert.match(statementAt(recordings.program, sources, step.site).text, /\bnew Node\b/);
        assert.deepEqual(
            steps.slice(failed + 1).map(({ kind }) => kind),
            [...(variant.full ? ["write-failed"] : []), "report", "end"],
            name,
        );
        assert.match(
            describe(recordings.program, steps, failed + 1),
            new RegExp(
                `^in make_node, node_list\\.cpp line \\d+: new asks for the memory of a node, allocation ${variant.fail}, and the allocation fails: the heap is exhausted, and no node is made`,
            ),
        );
    }
});

test("every variant makes each node where the run that fails nothing makes it", () => {
    const addresses = (variant) =>
        run(variant)
            .steps.filter(({ made }) => made)
            .map(({ node }) => node);
    const all = addresses({});
    for (const variant of [
        ...[1, 2, 3, 4, 5, 6].map((fail) => ({ fail })),
        { full: true },
        { full: true, fail: 5 },
        { order: "wrong" },
        { order: "wrong", fail: 3 },
    ]) {
        const made = addresses(variant);
        assert.deepEqual(made, all.slice(0, made.length), JSON.stringify(variant));
    }
});
