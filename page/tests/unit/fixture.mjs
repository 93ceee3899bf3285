// SPDX-FileCopyrightText: 2026 The linkwalk developers
// SPDX-License-Identifier: MIT
// What the page's unit tests run on: the recordings the build made, read and checked as the
// page reads them, the WASI layer the page is bundled with, and the sources the recordings hold.
// The build's folder is given by LINKWALK_PAGE_BUILD (ctest sets it; by hand, build/wasi), the
// WASI layer's by LINKWALK_PAGE_NODE_MODULES (default: the build's page-npm/node_modules).
import { readFileSync } from "node:fs";
import { createRequire } from "node:module";
import { join, resolve } from "node:path";
import { pathToFileURL } from "node:url";
import { checkRecording } from "../../recording.js";
import { record } from "../../recorder.js";

const build = resolve(process.env.LINKWALK_PAGE_BUILD ?? "build/wasi");
const modules = resolve(
    process.env.LINKWALK_PAGE_NODE_MODULES ?? join(build, "page-npm", "node_modules"),
);

export const layer = await import(
    pathToFileURL(createRequire(join(modules, "/")).resolve("@bjorn3/browser_wasi_shim"))
);

// A recording the build made (released, in-order or wrong-order), read and checked.
export const readRecording = (name) =>
    checkRecording(JSON.parse(readFileSync(join(build, `recording-${name}.json`), "utf8")));

// The recordings by order, as the page names them.
export const recordings = {
    program: readRecording("in-order"),
    wrong: readRecording("wrong-order"),
};

// The source files' texts by name, as the page's sources block holds them.
export const sources = Object.fromEntries(
    Object.values(recordings).flatMap(({ files, sources: texts }) =>
        files.map((name, index) => [name, texts[index]]),
    ),
);

// A run of the order given, recorded once for all tests.
const runs = new Map();
export function run({ order = "program", full = false, fail = 0 } = {}) {
    const key = JSON.stringify([order, full, fail]);
    if (!runs.has(key)) runs.set(key, record(recordings[order], { full, fail }, layer));
    return runs.get(key);
}
