// SPDX-FileCopyrightText: 2026 The linkwalk developers
// SPDX-License-Identifier: MIT
// Builds linkwalk.html: page/linkwalk.html with the style, the script (bundled with its WASI layer
// by esbuild), the module (base64) and the step-through's two recordings (page/record.mjs's JSON)
// put in, and the hashes of the style and the script in its security policy. One file,
// fetching nothing, the same bytes from the same inputs wherever and whenever it is built: no
// time, no path and nothing of the build's machine goes in.
//
// Usage: node page/build.mjs NODE-MODULES MODULE IN-ORDER WRONG-ORDER OUTPUT
//   NODE-MODULES  the folder npm ci installed page/package-lock.json's packages into
//   MODULE        linkwalk.wasm
//   IN-ORDER      the recording of linkwalk.wasm
//   WRONG-ORDER   the recording of the variant whose insert_after stores the other way round
//   OUTPUT        the page to write
import { createHash } from "node:crypto";
import { createRequire } from "node:module";
import { readFile, writeFile } from "node:fs/promises";
import { dirname, join, resolve } from "node:path";
import { fileURLToPath } from "node:url";

const [nodeModules, module, inOrder, wrongOrder, output] = process.argv.slice(2);
if (!output) {
    console.error("usage: node build.mjs NODE-MODULES MODULE IN-ORDER WRONG-ORDER OUTPUT");
    process.exit(2);
}
const source = dirname(fileURLToPath(import.meta.url));
const esbuild = createRequire(join(resolve(nodeModules), "/"))("esbuild");

// The script and its WASI layer, as one module. Minified, it keeps no comment and names no path.
const script = (
    await esbuild.build({
        entryPoints: [join(source, "linkwalk.js")],
        absWorkingDir: source,
        nodePaths: [resolve(nodeModules)],
        bundle: true,
        format: "esm",
        minify: true,
        legalComments: "none",
        charset: "utf8",
        target: ["es2020"],
        write: false,
        logLevel: "warning",
    })
).outputFiles[0].text.trim();
const style = (
    await esbuild.transform(await readFile(join(source, "linkwalk.css"), "utf8"), {
        loader: "css",
        minify: true,
        legalComments: "none",
        charset: "utf8",
    })
).code.trim();
// A recording is JSON in a data block: "<" written as an escape, so that no tag can begin in it.
const recording = async (file) =>
    JSON.stringify(JSON.parse(await readFile(file, "utf8"))).replaceAll("<", "\\u003c");
const recordings = {
    "recording-in-order": await recording(inOrder),
    "recording-wrong-order": await recording(wrongOrder),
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
console.log(`${output}: ${Buffer.byteLength(page)} bytes`);
