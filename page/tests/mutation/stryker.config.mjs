// SPDX-FileCopyrightText: 2026 The linkwalk developers
// SPDX-License-Identifier: MIT
// StrykerJS's settings for the page's mutation testing, read in the source tree's top folder
// (run.sh runs it there): which scripts it mutates, and the node:test suites each mutant must fail.
// LINKWALK_MUTATION_WORK names the folder of its sandboxes and reports, in the build.
const work = process.env.LINKWALK_MUTATION_WORK;
if (!work) throw new Error("LINKWALK_MUTATION_WORK is not set: run page/tests/mutation/run.sh");

export default {
    // The layers that hold what a learner reads and nothing of the DOM: the recorder, the model,
    // the words and the address. The drawing's layout, tested as geometry, is not mutated here:
    // its route search makes more mutants than CI's time allows, and more of them live.
    mutate: ["recorder", "model", "words", "address"].map((name) => `page/${name}.js`),
    // The unit suites, each file run by node as a test of its own: Stryker notes which files
    // reach which mutants, and runs only those against each.
    testRunner: "tap",
    tap: { testFiles: ["page/tests/unit/*.test.mjs"] },
    coverageAnalysis: "perTest",
    plugins: ["@stryker-mutator/tap-runner"],
    // Each worker's sandbox is a copy of what the suites read: the page's scripts, its unit tests
    // and the end-to-end tests' golden file; not the browser tests, nor the rest of the tree.
    ignorePatterns: [
        "/*",
        "!/page",
        "/page/*.{cpp,css,html}",
        "/page/tests/*",
        "!/page/tests/unit",
        "!/tests",
        "/tests/*",
        "!/tests/e2e",
    ],
    tempDirName: `${work}/sandboxes`,
    cleanTempDir: "always",
    concurrency: 2,
    reporters: ["clear-text", "progress", "html", "json"],
    htmlReporter: { fileName: `${work}/mutation.html` },
    jsonReporter: { fileName: `${work}/mutation.json` },
    clearTextReporter: { allowColor: false, logTests: false },
    allowConsoleColors: false,
    // The break is the first score measured, 68.15% with the unit suites as they stood before
    // their mutation tests, raised to 85%, the least the project allows: a score below it fails.
    // docs/performance.md gives the score now; high and low only colour the report.
    thresholds: { high: 95, low: 90, break: 85 },
};
