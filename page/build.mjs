// SPDX-FileCopyrightText: 2026 The linkwalk developers
// SPDX-License-Identifier: MIT
// Builds linkwalk.html: page/linkwalk.html with the style, the script (bundled with its WASI layer
// by esbuild), the module (base64), the step-through's two recordings (page/record.mjs's JSON)
// and the source files they name put in, and the hashes of the style and the script in its
// security policy. One file, fetching nothing, the same bytes from the same inputs wherever and
// whenever it is built: no time, no path and nothing of the build's machine goes in.
//
// The recordings are of builds other than the module (-O0 -g, with the test build's malloc): the
// build runs the one of the program and the module's own recording, as the page runs them, and
// stops unless the two make the same stores to their nodes, in the same order, and write the
// same lines.
//
// Usage: node page/build.mjs NODE-MODULES MODULE RELEASED IN-ORDER WRONG-ORDER OUTPUT
//   NODE-MODULES  the folder npm ci installed page/package-lock.json's packages into
//   MODULE        linkwalk.wasm
//   RELEASED      the recording of linkwalk.wasm itself: checked against, not put in the page
//   IN-ORDER      the recording of the program as recorded
//   WRONG-ORDER   the recording of the variant whose insert_after stores the other way round
//   OUTPUT        the page to write; beside it, OUTPUT.d, the files it was made from
import { createHash } from "node:crypto";
import { createRequire } from "node:module";
import { readFile, writeFile } from "node:fs/promises";
import { dirname, join, resolve } from "node:path";
import { fileURLToPath, pathToFileURL } from "node:url";
import { checkRecording } from "./recording.js";
import { record } from "./recorder.js";

const [nodeModules, module, released, inOrder, wrongOrder, output] = process.argv.slice(2);
if (!output) {
    console.error("usage: node build.mjs NODE-MODULES MODULE RELEASED IN-ORDER WRONG-ORDER OUTPUT");
    process.exit(2);
}
const source = dirname(fileURLToPath(import.meta.url));
const esbuild = createRequire(join(resolve(nodeModules), "/"))("esbuild");

// The script and its WASI layer, as one module. Minified, it keeps no comment and names no path.
// The files it was made from are what the page depends on, with the page's own and this
// script's: they are written to OUTPUT.d, as make reads dependencies, for the build to follow.
const bundled = await esbuild.build({
    entryPoints: [join(source, "linkwalk.js")],
    absWorkingDir: source,
    nodePaths: [resolve(nodeModules)],
    bundle: true,
    format: "esm",
    write: false,
    logLevel: "warning",
    metafile: true,
    minify: true,
    legalComments: "none",
    charset: "utf8",
    target: ["es2020"],
});
const script = bundled.outputFiles[0].text.trim();
const inputs = [
    ...Object.keys(bundled.metafile.inputs)
        .map((file) => resolve(source, file))
        .filter((file) => !file.startsWith(resolve(nodeModules))),
    ...["build.mjs", "recorder.js", "recording.js", "linkwalk.html", "linkwalk.css"].map((file) =>
        join(source, file),
    ),
];
const style = (
    await esbuild.transform(await readFile(join(source, "linkwalk.css"), "utf8"), {
        loader: "css",
        minify: true,
        legalComments: "none",
        charset: "utf8",
    })
).code.trim();
// A recording is JSON in a data block: "<" written as an escape, so that no tag can begin in it.
const block = (value) => JSON.stringify(value).replaceAll("<", "\\u003c");
// Each recording is checked to be in the format page/recording.js describes.
const read = async (file) => {
    const recording = JSON.parse(await readFile(file, "utf8"));
    try {
        return checkRecording(recording);
    } catch (error) {
        throw new Error(`${file}: ${error.message}`);
    }
};
const runs = {
    released: await read(released),
    "in-order": await read(inOrder),
    "wrong-order": await read(wrongOrder),
};
// The source files, once each: a file two recordings name must be the same text in both.
const sources = {};
for (const [order, { files, sources: texts }] of Object.entries(runs)) {
    files.forEach((name, index) => {
        if ((sources[name] ?? texts[index]) !== texts[index]) {
            throw new Error(`the recording ${order} holds another ${name} than the others`);
        }
        sources[name] = texts[index];
    });
    delete runs[order].sources;
}

// The recorded build against the module: the step-through's own recorder, run here as the page
// runs it, must see the same node stores (each node by the order it was made in) and write the
// same lines.
const layer = await import(
    pathToFileURL(
        createRequire(join(resolve(nodeModules), "/")).resolve("@bjorn3/browser_wasi_shim"),
    )
);
const story = (recording) => {
    const { steps, stdout } = record(recording, {}, layer);
    const made = [];
    const nodeOf = (address) => (address === 0 ? "empty" : `node ${made.indexOf(address) + 1}`);
    // make_node's two stores, which fill the node it has just made, are one entry: the
    // optimiser may fill the two fields in either order.
    const entries = [];
    for (const step of steps) {
        if (step.kind === "line") entries.push(`line “${step.text}”`);
        if (step.kind !== "store") continue;
        if (step.made) made.push(step.node);
        const text = `${nodeOf(step.node)}.${step.field} = ${
            step.field === "next" ? nodeOf(step.after) : step.after
        }`;
        const last = entries.at(-1);
        if (step.made) entries.push({ node: step.node, made: [text] });
        else if (last?.node === step.node && last.made.length < 2) last.made.push(text);
        else entries.push(text);
    }
    return { entries: entries.map((entry) => entry.made?.sort().join(", ") ?? entry), stdout };
};
const [expected, actual] = [story(runs.released), story(runs["in-order"])];
if (JSON.stringify(actual) !== JSON.stringify(expected) || expected.stdout === "") {
    throw new Error(
        `the recorded build does not run as the module does: ${JSON.stringify(
            actual,
        )}, where the module's run is ${JSON.stringify(expected)}`,
    );
}
const recordings = {
    "recording-in-order": block(runs["in-order"]),
    "recording-wrong-order": block(runs["wrong-order"]),
    sources: block(sources),
};
if (/<\/(script|style)/i.test(script + style + Object.values(recordings).join(""))) {
    throw new Error(
        "the script, the style or a recording holds a closing tag, which would end it " + "early",
    );
}

// The WASI layer's licence asks for its notice in every copy: the page says whose it is.
const shim = join(resolve(nodeModules), "@bjorn3/browser_wasi_shim");
const { version, license } = JSON.parse(await readFile(join(shim, "package.json"), "utf8"));
const licence = (await readFile(join(shim, "LICENSE-MIT"), "utf8")).replaceAll("--", "- -").trim();
const notice =
    `<!-- The script holds @bjorn3/browser_wasi_shim ${version} (${license}), ` +
    `whose MIT licence reads:\n\n${licence}\n-->\n`;

const hash = (text) => `sha256-${createHash("sha256").update(text, "utf8").digest("base64")}`;
const pieces = {
    style: style,
    script: script,
    module: (await readFile(module)).toString("base64"),
    "style-hash": hash(style),
    "script-hash": hash(script),
    ...recordings,
};
let page = await readFile(join(source, "linkwalk.html"), "utf8");
for (const [name, text] of Object.entries(pieces)) {
    const mark = `{{${name}}}`;
    if (page.split(mark).length !== 2) {
        throw new Error(`linkwalk.html must hold ${mark} once`);
    }
    page = page.replace(mark, () => text);
}
page = page.replace("</body>", () => `${notice}</body>`);
await writeFile(output, page);
const escape = (file) => file.replaceAll(" ", "\\ ");
await writeFile(
    `${output}.d`,
    `${escape(resolve(output))}: ${[...new Set(inputs)].sort().map(escape).join(" \\\n  ")}\n`,
);
console.log(`${output}: ${Buffer.byteLength(page)} bytes`);
