// SPDX-FileCopyrightText: 2026 The linkwalk developers
// SPDX-License-Identifier: MIT
// Installs exactly what a folder's package-lock.json pins, the one way every build and check
// does: its package.json and package-lock.json copied into PREFIX, then npm ci there, from npm's
// cache where it holds the packages (CI fills it first), running no package's install scripts.
//
// Usage: node tools/npm_ci.mjs PINS PREFIX [NPM-OPTION...]
//   PINS    the folder of package.json and package-lock.json
//   PREFIX  where node_modules is made
// The environment's NPM names the npm to run (default: npm). The status is npm's.
import { spawnSync } from "node:child_process";
import { copyFileSync, mkdirSync } from "node:fs";
import { join } from "node:path";

const [pins, prefix, ...options] = process.argv.slice(2);
if (!pins || !prefix) {
    console.error("usage: node tools/npm_ci.mjs PINS PREFIX [NPM-OPTION...]");
    process.exit(2);
}
mkdirSync(prefix, { recursive: true });
for (const file of ["package.json", "package-lock.json"]) {
    copyFileSync(join(pins, file), join(prefix, file));
}
const npm = process.env.NPM || "npm";
const run = spawnSync(
    npm,
    [
        "ci",
        "--prefer-offline",
        "--ignore-scripts",
        "--no-audit",
        "--no-fund",
        "--loglevel=error",
        "--prefix",
        prefix,
        ...options,
    ],
    { stdio: "inherit" },
);
if (run.error) {
    console.error(`${npm}: ${run.error.message}`);
    process.exit(1);
}
process.exit(run.status ?? 1);
