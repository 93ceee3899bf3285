// SPDX-FileCopyrightText: 2026 The linkwalk developers
// SPDX-License-Identifier: MIT
// Checks every JavaScript file of the project (*.js, *.mjs) against its style: the layout Prettier
// writes (js/prettier.config.mjs), then ESLint's rules (js/eslint.config.mjs). Prints what each
// finds and fails if either does. With --fix, Prettier rewrites the files and ESLint fixes what it
// can, then both check again. ESLint and Prettier are installed first, exactly as
// js/package-lock.json pins them (tools/npm_ci.mjs), into PREFIX, where they are not yet.
//
// Usage: node tests/source/check_js.mjs [--fix] [PREFIX]
//   PREFIX  where the two are installed (default: build/js-check in the source tree)
import { spawnSync } from "node:child_process";
import { copyFileSync, existsSync, readdirSync, statSync } from "node:fs";
import { dirname, join, relative } from "node:path";
import { fileURLToPath } from "node:url";

const pins = join(dirname(fileURLToPath(import.meta.url)), "js");
const source = join(pins, "..", "..", "..");
const args = process.argv.slice(2);
const fix = args[0] === "--fix";
if (fix) {
    args.shift();
}
if (args.length > 1 || args[0]?.startsWith("-")) {
    console.error("usage: node tests/source/check_js.mjs [--fix] [PREFIX]");
    process.exit(2);
}
const prefix = args[0] ?? join(source, "build", "js-check");

// run COMMAND ARG...: runs a command in the source tree, its output shown; true if it succeeded.
function run(command, ...commandArgs) {
    const result = spawnSync(command, commandArgs, { cwd: source, stdio: "inherit" });
    if (result.error) {
        console.error(`${command}: ${result.error.message}`);
    }
    return result.status === 0;
}

// The packages, installed again when the pins are newer than what npm ci last installed.
const installed = join(prefix, "node_modules", ".package-lock.json");
const pinned = join(pins, "package-lock.json");
if (!existsSync(installed) || statSync(installed).mtimeMs < statSync(pinned).mtimeMs) {
    if (!run(process.execPath, join(source, "tools", "npm_ci.mjs"), pins, prefix)) {
        console.error(`FAIL: ESLint and Prettier could not be installed into ${prefix}`);
        process.exit(1);
    }
}
// Beside the packages, whose names its imports are.
const eslintConfig = join(prefix, "eslint.config.mjs");
copyFileSync(join(pins, "eslint.config.mjs"), eslintConfig);

// The files: every *.js and *.mjs of the tree, less git's, npm's and what builds made there
// (build folders, Debian's package build, and any folder CMake built in, which its CMakeCache.txt
// marks).
function scripts(folder) {
    const entries = readdirSync(folder, { withFileTypes: true });
    if (folder !== source && entries.some((entry) => entry.name === "CMakeCache.txt")) {
        return [];
    }
    return entries.flatMap((entry) => {
        const path = join(folder, entry.name);
        if (entry.isDirectory()) {
            const skipped = /^(\.git|node_modules|build.*|obj-.*)$/.test(entry.name);
            return skipped || relative(source, path) === "debian" ? [] : scripts(path);
        }
        return /\.m?js$/.test(entry.name) ? [relative(source, path)] : [];
    });
}
const files = scripts(source).sort();
if (files.length === 0) {
    console.error(`FAIL: no JavaScript file found in ${source}`);
    process.exit(1);
}

const modules = join(prefix, "node_modules");
const prettier = [
    join(modules, "prettier", "bin", "prettier.cjs"),
    "--config",
    join(pins, "prettier.config.mjs"),
    "--no-editorconfig",
    "--ignore-path=",
];
const eslint = [
    join(modules, "eslint", "bin", "eslint.js"),
    "--config",
    eslintConfig,
    "--max-warnings",
    "0",
    "--no-warn-ignored",
];
if (fix) {
    run(process.execPath, ...prettier, "--log-level", "warn", "--write", ...files);
    run(process.execPath, ...eslint, "--fix", ...files);
}
const laidOut = run(process.execPath, ...prettier, "--check", ...files);
const linted = run(process.execPath, ...eslint, ...files);
if (!laidOut || !linted) {
    console.error(
        "FAIL: the JavaScript above is not in the house style; " +
            "node tests/source/check_js.mjs --fix mends the layout and what ESLint can",
    );
    process.exit(1);
}
console.log(`${files.length} JavaScript files in the house style (Prettier and ESLint)`);
