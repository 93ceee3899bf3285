// SPDX-FileCopyrightText: 2026 The linkwalk developers
// SPDX-License-Identifier: MIT
// "Your turn" in a real browser, headless, as node:test cases: each part opened by its address,
// and the mistakes played with the keyboard alone (a select's Home and arrows, Enter on a
// button), the feedback, the other order's step linked, the score and the summary read as the
// learner reads them; a move made with the pointer on the drawing; #step=N inside practice; the
// worksheet printed (read with pdftotext); and every screen and colour scheme clean for axe-core.
// The page may make no request but for itself and write no error on the console.
//
// ctest runs it in each browser as page.practice.chromium and page.practice.firefox; browsers.mjs
// says what the environment chooses. One case alone, from the source tree once the wasi workflow
// has built:
//   LINKWALK_PAGE_BROWSER=firefox node --test --test-name-pattern='insert-25' \
//       page/tests/practice.browser.mjs
import assert from "node:assert/strict";
import { mkdtemp, readFile, rm, writeFile } from "node:fs/promises";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { after, test } from "node:test";
import { pathToFileURL } from "node:url";
import { isFirefox, launch, page, require, tool } from "./browsers.mjs";

const axeSource = await readFile(require.resolve("axe-core/axe.min.js"), "utf8");
const url = pathToFileURL(page).href;

// Each colour scheme: Chromium emulates it in each tab; Firefox takes it from the preferences of
// a browser of its own.
const schemes = {
    light: {},
    dark: { "prefers-color-scheme": "dark", firefox: { "ui.systemUsesDarkTheme": 1 } },
    forced: { "forced-colors": "active", firefox: { "browser.display.document_color_use": 2 } },
    reduced: { "prefers-reduced-motion": "reduce", firefox: { "ui.prefersReducedMotion": 1 } },
};
const profile = await mkdtemp(join(tmpdir(), "linkwalk-practice-"));
const browsers = {};
const browserFor = (scheme) =>
    (browsers[scheme] ??= launch(join(profile, scheme), isFirefox ? schemes[scheme].firefox : {}));
after(async () => {
    await Promise.all(Object.values(browsers).map(async (open) => (await open).close()));
    await rm(profile, { recursive: true, force: true });
});

// The page at an address, in a scheme and width, with its problems gathered: a request that
// leaves it, an error on the console, an uncaught error.
async function open(address, { scheme = "light", width = 1100 } = {}) {
    const tab = await (await browserFor(scheme)).newPage();
    const problems = [];
    tab.on("request", (request) => {
        if (!request.url().startsWith(url)) problems.push(`a request: ${request.url()}`);
    });
    tab.on("console", (message) => {
        if (message.type() === "error") problems.push(`console: ${message.text()}`);
    });
    tab.on("pageerror", (error) => problems.push(`uncaught: ${error.message ?? error}`));
    if (scheme !== "light" && !isFirefox) {
        await (
            await tab.createCDPSession()
        ).send("Emulation.setEmulatedMedia", {
            features: Object.entries(schemes[scheme])
                .filter(([name]) => name !== "firefox")
                .map(([name, value]) => ({ name, value })),
        });
    }
    await tab.setViewport({ width, height: 900 });
    await tab.goto(url + address, { waitUntil: "load" });
    await tab.waitForFunction(() => document.getElementById("status").textContent !== "", {
        timeout: 30000,
    });
    tab.problems = problems;
    return tab;
}

// What the learner reads now.
const seen = (tab) =>
    tab.evaluate(() => {
        const text = (id) => document.getElementById(id).textContent;
        const other = document.querySelector("#practice-would a");
        return {
            question: text("practice-question"),
            feedback: text("practice-feedback"),
            score: text("practice-score"),
            where: text("practice-where"),
            problem: text("address-problem"),
            title: text("practice-title"),
            hash: location.hash,
            search: location.search,
            focused: document.activeElement?.id,
            would: !document.getElementById("practice-would").hidden,
            asking: document.getElementById("practice-move").getClientRects().length > 0,
            other: other?.href,
            summary: document.getElementById("practice-summary").hidden
                ? ""
                : text("practice-summary"),
        };
    });

// A choice by its label, with the keyboard: the select focused, Home, then the arrows down.
async function choose(tab, id, label) {
    const index = await tab.$eval(
        `#${id}`,
        (select, wanted) => [...select.options].findIndex((one) => one.textContent === wanted),
        label,
    );
    assert.ok(index > 0, `no choice ${label} in #${id}`);
    await tab.focus(`#${id}`);
    await tab.keyboard.press("Home");
    for (let k = 0; k < index; k += 1) await tab.keyboard.press("ArrowDown");
}

// A move with the keyboard: the link (none for the walk), the target, Enter on Check.
async function move(tab, link, target) {
    if (link) await choose(tab, "practice-link", link);
    await choose(tab, "practice-target", target);
    await tab.keyboard.press("Tab");
    assert.equal((await seen(tab)).focused, "practice-check", "Tab from the target goes to Check");
    await tab.keyboard.press("Enter");
    return seen(tab);
}
// Right moves: each made, and the next question asked with the focus on its first choice, or at
// the part's end on the words that say so.
const playRight = async (tab, moves) => {
    for (const [link, target] of moves) {
        const now = await move(tab, link, target);
        assert.match(now.feedback, /^Right: /, `${link} → ${target}: ${now.feedback}`);
        assert.ok(
            ["practice-link", "practice-target", "practice-question"].includes(now.focused),
            `the focus after a right move: ${now.focused}`,
        );
    }
};

// Each part opened by its address and each mistake played: the right moves around it, the
// wrong one, what the page says of it; where the other order's run shows it, the link to that
// step of it.
const cases = [
    {
        part: "insert-15",
        before: [[null, "node 10"]],
        wrong: ["10.next", "node 15"],
        says: new RegExp(
            String.raw`^Not right\. That is the other order: at\.next = &node; first\..* 20 ` +
                String.raw`and 30 are lost.* 40 is cut off from the list\..*15 points at itself, ` +
                String.raw`a cycle`,
        ),
        other: "wrong",
        after: [
            ["15.next", "node 20"],
            ["10.next", "node 15"],
        ],
        score: "Right at the first try: 2 of 3 moves asked.",
    },
    {
        part: "insert-25",
        before: [[null, "node 20"]],
        wrong: ["20.next", "node 25"],
        says: /That is the other order: at\.next = &node; first\..*25 points at itself, a cycle/,
        other: "wrong",
        after: [["25.next", "node 30"]],
    },
    {
        part: "insert-25",
        before: [],
        wrong: [null, "node 30"],
        says: new RegExp(
            String.raw`Node 30 is 2 links on from the head in the list as it was \(10, 20, ` +
                String.raw`30, 40\)\..*is node 20\.`,
        ),
        after: [[null, "node 20"]],
    },
    {
        part: "insert-15",
        before: [[null, "node 10"]],
        wrong: ["15.next", "node 10"],
        says: /That makes a cycle: 15\.next → node 10 points 15 back at 10, the node before it/,
        after: [["15.next", "node 20"]],
    },
    {
        part: "build",
        before: [],
        wrong: ["at", "node 10"],
        says: /There is no at at this step: insert_after's at is in scope from step \d+\./,
        after: [["head", "node 10"]],
    },
    {
        part: "build",
        before: [["head", "node 10"]],
        wrong: ["tail", "node 20"],
        says: /Node 20 is not made yet at this step: make_node makes it at step \d+\./,
        after: [["tail", "node 10"]],
    },
    {
        part: "print-2",
        before: [
            [null, "node 10"],
            [null, "node 10"],
        ],
        wrong: [null, "node 20"],
        says: new RegExp(
            String.raw`Node 20 comes later: that skips a node, as the walk reads the node ` +
                String.raw`10\.next points at`,
        ),
        after: [[null, "node 15"]],
    },
    {
        part: "print-2",
        before: [
            [null, "node 10"],
            [null, "node 10"],
            [null, "node 15"],
        ],
        wrong: [null, "node 10"],
        says: /Node 10 was read already, as field 1, and the walk reads the node 15\.next/,
        after: [[null, "node 20"]],
    },
    {
        query: "?order=wrong",
        part: "insert-15",
        before: [[null, "node 10"]],
        wrong: ["15.next", "node 20"],
        says: /That is the other order: node\.next = at\.next; first\./,
        other: "program",
        after: [
            ["10.next", "node 15"],
            ["15.next", "node 15"],
        ],
        score: "Right at the first try: 2 of 3 moves asked.",
    },
    {
        query: "?order=wrong",
        part: "print-2",
        before: [
            [null, "node 10"],
            [null, "node 10"],
            [null, "node 15"],
            [null, "node 25"],
        ],
        wrong: [null, "node 30"],
        says: /Node 30 is not on the walk's way \(it is lost/,
        after: [[null, "node 25"]],
    },
];

for (const one of cases) {
    const address = `${one.query ?? "?"}${one.query ? "&" : ""}practice=${one.part}`;
    test(`${address}: ${one.wrong.join(" → ")}, played with the keyboard`, async () => {
        const tab = await open(address);
        await playRight(tab, one.before);
        const asked = await seen(tab);
        const wrong = await move(tab, ...one.wrong);
        assert.match(wrong.feedback, one.says);
        assert.equal(wrong.hash, asked.hash, "a wrong move is not made: the step stays");
        assert.equal(wrong.question, asked.question);
        assert.equal(wrong.focused, "practice-check", "the focus stays for another try");
        if (one.other) {
            // The link goes to this very step of the other order's run, in watching.
            assert.ok(wrong.would && wrong.other, "the other order's drawing and link");
            const other = new URL(wrong.other);
            assert.equal(other.searchParams.get("order"), one.other === "wrong" ? "wrong" : null);
            assert.equal(other.searchParams.has("practice"), false);
            assert.equal(other.hash, asked.hash);
        }
        await playRight(tab, one.after);
        const now = await seen(tab);
        if (one.score) {
            // The part's end: no more moves, the score, and the move not right at first, linked
            // to watching.
            assert.equal(now.asking, false);
            assert.equal(now.score, one.score);
            assert.match(now.summary, /Not right at the first try:Step \d+: /);
            await tab.focus("#practice-summary a");
            await tab.keyboard.press("Enter");
            const watching = await tab.evaluate(() => ({
                practising: !document.getElementById("practice-area").hidden,
                step: document.getElementById("step-slider").value,
                address: location.search + location.hash,
            }));
            assert.equal(watching.practising, false);
            assert.equal(watching.step, asked.hash.replace("#step=", ""));
            assert.equal(watching.address, `${one.query ?? ""}${asked.hash}`);
        }
        assert.deepEqual(tab.problems, []);
        await tab.close();
    });
}

test("show me counts as missed; back, restart and watching at the same step", async () => {
    const tab = await open("?practice=insert-15");
    await playRight(tab, [[null, "node 10"]]);
    await tab.focus("#practice-show");
    await tab.keyboard.press("Enter");
    const shown = await seen(tab);
    assert.match(shown.feedback, /^Shown: 15\.next → node 20\. /);
    assert.equal(shown.score, "Right at the first try: 1 of 2 moves asked; 1 shown, so missed.");
    assert.match(shown.where, /^Move 3 of 3: /);
    await tab.click("#practice-back");
    assert.match((await seen(tab)).where, /^Move 2 of 3: /);
    await tab.click("#practice-watch");
    const watching = await tab.evaluate(() => [
        document.getElementById("watching").hidden,
        document.getElementById("step-slider").value,
        location.search,
    ]);
    assert.deepEqual(watching, [false, (await seen(tab)).hash.slice(6), ""]);
    // Back to practice: the session is kept.
    await tab.click("#practice-open");
    await tab.click("#practice-restart");
    const again = await seen(tab);
    assert.match(again.where, /^Move 1 of \d+: /);
    assert.equal(again.score, "Right at the first try: 0 of 0 moves asked.");
    assert.deepEqual(tab.problems, []);
    await tab.close();
});

test("a move made with the pointer on the drawing: a link's box, then its node", async () => {
    const tab = await open("?practice=insert-15");
    await playRight(tab, [[null, "node 10"]]);
    const box = async (value, which) => {
        const node = await tab.evaluateHandle(
            (text, k) =>
                [...document.querySelectorAll("#practice-figure g.node")]
                    .find((group) => group.querySelector("text.value").textContent === text)
                    .querySelectorAll(":scope > rect")[k],
            value,
            which,
        );
        await node.click();
    };
    await box("15", 1);
    await box("20", 0);
    assert.match((await seen(tab)).feedback, /^Right: 15\.next → node 20\./);
    assert.deepEqual(tab.problems, []);
    await tab.close();
});

test("#step=N in practice asks that step; a part unknown or not in the run is named", async () => {
    const first = await open("?practice=insert-25");
    await playRight(first, [[null, "node 20"]]);
    const asked = await seen(first);
    await first.close();
    const tab = await open(`?practice=insert-25${asked.hash}`);
    const opened = await seen(tab);
    assert.equal(opened.question, asked.question);
    assert.match(opened.where, /^Move 2 of 3: /);
    await tab.close();
    for (const [address, problem, title] of [
        [
            "?practice=insert-16",
            new RegExp(
                String.raw`practice=insert-16.*practice takes nothing, or one of build, ` +
                    String.raw`print-1, insert-15, insert-25, print-2\): the whole run is ` +
                    String.raw`practised\.`,
            ),
            /^The whole run/,
        ],
        [
            "?practice=insert-25&fail=6",
            /^This run has no part insert-25: it ends before it\. The whole run is practised\.$/,
            /^The whole run \(the program's order, allocation 6 failing\)/,
        ],
    ]) {
        const other = await open(address);
        const named = await seen(other);
        assert.match(named.problem, problem);
        assert.match(named.title, title);
        assert.deepEqual(other.problems, []);
        await other.close();
    }
});

test("the worksheet prints each asked step with room to draw, the answer key after", async () => {
    const tab = await open("?practice=insert-15");
    await tab.evaluate(() => {
        globalThis.printed = 0;
        globalThis.print = () => (globalThis.printed += 1);
    });
    await tab.click("#practice-worksheet");
    assert.equal(await tab.evaluate(() => globalThis.printed), 1);
    const folder = await mkdtemp(join(tmpdir(), "linkwalk-worksheet-"));
    const pdf = join(folder, "worksheet.pdf");
    await writeFile(pdf, await tab.pdf({ format: "A4", margin: { top: "1cm", bottom: "1cm" } }));
    const stdout = await tool("pdftotext", "poppler-utils", ["-layout", pdf, "-"]);
    await rm(folder, { recursive: true, force: true });
    const pages = stdout.split("\f").filter((sheet) => sheet.trim() !== "");
    const asked = [...stdout.matchAll(/^\s*Step (\d+), /gm)].map((found) => found[1]);
    const answers = [...stdout.matchAll(/^\s*Step (\d+): (.+?)\s*$/gm)].map((found) => found[1]);
    assert.equal(asked.length, 3, stdout);
    assert.deepEqual(answers, asked, "an answer for each step asked, in order");
    assert.match(stdout, /Step \d+: 15\.next → node 20/);
    assert.match(stdout, /Draw the change here\./);
    const key = pages.findIndex((sheet) => sheet.includes("Answer key"));
    assert.ok(key > 0 && pages.slice(0, key).every((sheet) => !/Step \d+: /.test(sheet)));
    for (const control of ["Check", "Show me", "Standard output", "Every step of the run"]) {
        assert.ok(!stdout.includes(control), `the worksheet shows ${control}`);
    }
    assert.deepEqual(tab.problems, []);
    await tab.close();
});

// Every screen and scheme, with a wrong move's feedback and the other order's drawing shown:
// axe-core finds nothing and the page never scrolls sideways.
for (const scheme of ["light", "dark", "forced"]) {
    for (const width of [320, 1100]) {
        test(`practice at ${width} px in ${scheme} colours`, async () => {
            const tab = await open("?practice=insert-15", { scheme, width });
            await playRight(tab, [[null, "node 10"]]);
            await move(tab, "10.next", "node 15");
            assert.ok((await seen(tab)).would);
            await tab.evaluate(axeSource);
            const violations = await tab.evaluate(async () =>
                (await globalThis.axe.run(document)).violations.map(
                    (v) => `${v.id}: ${v.nodes.map((node) => node.target.join(" ")).join("; ")}`,
                ),
            );
            assert.deepEqual(violations, []);
            const wide = await tab.evaluate(() => document.documentElement.scrollWidth);
            assert.ok(wide <= width, `${wide} px wide`);
            assert.deepEqual(tab.problems, []);
            await tab.close();
        });
    }
}

// A right move plays the step: the nodes move into place, unless reduced motion is asked for.
for (const [scheme, moves] of [
    ["light", true],
    ["reduced", false],
]) {
    test(`a right move as 15 is linked in, ${scheme} motion`, async () => {
        const tab = await open("?practice=insert-15", { scheme });
        await playRight(tab, [
            [null, "node 10"],
            ["15.next", "node 20"],
        ]);
        await tab.evaluate(() => Promise.all(document.getAnimations().map((one) => one.finished)));
        await move(tab, "10.next", "node 15");
        const moving = await tab.evaluate(
            () =>
                document
                    .getAnimations()
                    .filter((one) => one.effect.getKeyframes().some((frame) => frame.transform))
                    .length,
        );
        assert.equal(moving > 0, moves);
        await tab.close();
    });
}
