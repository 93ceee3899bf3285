// SPDX-FileCopyrightText: 2026 The linkwalk developers
// SPDX-License-Identifier: MIT
// Takes the docs' pictures of the page, 900 px wide: docs/linkwalk-page.png, the whole page after
// a complete run; docs/linkwalk-steps.png, the step-through from its controls to its table at
// the step that stores 15's next as 15 is linked in; and docs/linkwalk-practice.png, Your turn's
// feedback on the wrong order as 15 is linked in, from its question to the other order's run.
// They are pictures, not checks: the browser tests (check_page.mjs) check the page, and CI does
// not run this.
//
// Usage: node page/tests/screenshots.mjs [FOLDER]
//   FOLDER  where the pictures go (default: docs/ in the source tree)
// Run it from the source tree once `cmake --workflow --preset wasi` has built the page, whenever
// what the pictures show changes, and commit them. The build and the browser are those
// browsers.mjs reads from the environment: build/wasi and Chromium unless it says otherwise.
import { mkdtemp, rm } from "node:fs/promises";
import { tmpdir } from "node:os";
import { join, resolve } from "node:path";
import { pathToFileURL } from "node:url";
import { launch, page, source } from "./browsers.mjs";

const args = process.argv.slice(2);
if (args.length > 1 || args[0]?.startsWith("-")) {
    console.error("usage: node page/tests/screenshots.mjs [FOLDER]");
    process.exit(2);
}
const folder = resolve(args[0] ?? join(source, "docs"));
const profile = await mkdtemp(join(tmpdir(), "linkwalk-screenshots-"));
const browser = await launch(profile);
try {
    const tab = await browser.newPage();
    await tab.setViewport({ width: 900, height: 600 });
    await tab.goto(pathToFileURL(page).href, { waitUntil: "load" });
    await tab.waitForFunction(() => document.getElementById("status").textContent !== "", {
        timeout: 30000,
    });
    await tab.waitForFunction(() => Number(document.getElementById("step-slider").max) > 0);
    await tab.screenshot({ path: join(folder, "linkwalk-page.png"), fullPage: true });

    // The first step at which the table marks 15's next changed, to node 20.
    const step = await tab.evaluate(() => {
        const slider = document.getElementById("step-slider");
        for (let n = 1; n <= Number(slider.max); n += 1) {
            slider.value = String(n);
            slider.dispatchEvent(new Event("input", { bubbles: true }));
            const storing = [...document.querySelectorAll("#node-table tbody tr")].some(
                (row) =>
                    row.cells[1].textContent === "15" &&
                    row.cells[2].classList.contains("changed") &&
                    row.cells[2].textContent.endsWith("(node 20)"),
            );
            if (storing) return n;
        }
        return 0;
    });
    if (step === 0) throw new Error("no step stores 15's next as 15 is linked in");
    await tab.$eval(
        "#step-slider",
        (slider, value) => {
            slider.value = String(value);
            slider.dispatchEvent(new Event("input", { bubbles: true }));
        },
        step,
    );
    // The picture is of where the nodes stand, not of their way there.
    await tab.evaluate(() =>
        Promise.all(document.getAnimations().map((motion) => motion.finished)),
    );
    const clip = await tab.evaluate(() => {
        const top = document.querySelector(".step-controls").getBoundingClientRect();
        const end = document.getElementById("node-table").getBoundingClientRect();
        return {
            x: 0,
            y: top.top + window.scrollY - 8,
            width: 900,
            height: end.bottom - top.top + 16,
        };
    });
    await tab.screenshot({
        path: join(folder, "linkwalk-steps.png"),
        clip,
        captureBeyondViewport: true,
    });

    // Your turn at the insertion of 15: at bound as the call starts, then 10.next pointed at the
    // new node first, the other order's mistake.
    const practising = await browser.newPage();
    await practising.setViewport({ width: 900, height: 600 });
    await practising.goto(`${pathToFileURL(page).href}?practice=insert-15`, { waitUntil: "load" });
    await practising.waitForFunction(
        () => document.getElementById("practice-question").textContent !== "",
    );
    for (const [link, target] of [
        [null, "node 10"],
        ["10.next", "node 15"],
    ]) {
        await practising.evaluate(
            (choices) => {
                for (const [id, label] of choices) {
                    const select = document.getElementById(id);
                    select.value = [...select.options].find((o) => o.textContent === label).value;
                }
                document.getElementById("practice-check").click();
            },
            [["practice-target", target], ...(link ? [["practice-link", link]] : [])],
        );
    }
    const feedback = await practising.evaluate(
        () => document.getElementById("practice-feedback").textContent,
    );
    if (!feedback.includes("other order"))
        throw new Error(`no other order's feedback: ${feedback}`);
    await practising.evaluate(() =>
        Promise.all(document.getAnimations().map((motion) => motion.finished)),
    );
    const told = await practising.evaluate(() => {
        const top = document.getElementById("practice-question").getBoundingClientRect();
        const end = document.getElementById("practice-would").getBoundingClientRect();
        return {
            x: 0,
            y: top.top + window.scrollY - 8,
            width: 900,
            height: end.bottom - top.top + 16,
        };
    });
    await practising.screenshot({
        path: join(folder, "linkwalk-practice.png"),
        clip: told,
        captureBeyondViewport: true,
    });
    console.log(
        `step ${step}: ${join(folder, "linkwalk-page.png")}, linkwalk-steps.png, ` +
            "linkwalk-practice.png",
    );
} finally {
    await browser.close();
    await rm(profile, { recursive: true, force: true });
}
