// SPDX-FileCopyrightText: 2026 The linkwalk developers
// SPDX-License-Identifier: MIT
// What the browser tests (check_page.mjs) and the docs' pictures (screenshots.mjs) share: where
// the built page and the browser tests' npm packages are, which browser to drive, how to start it
// headless with nothing of its own reaching out, and the command-line tools they run.
//
// Both read the environment, as ctest sets it for page.chromium and page.firefox:
//   LINKWALK_PAGE_BUILD         the build folder that holds linkwalk.html and page-tests-npm/
//                               (default: build/wasi in the source tree, as the wasi preset makes)
//   LINKWALK_PAGE_BROWSER       chromium or firefox (default: chromium)
//   LINKWALK_PAGE_BROWSER_PATH  the browser's program (default: chromium, or firefox-esr or
//                               firefox, found on PATH)
// Puppeteer never downloads a browser here: it runs the one it is given.
import { execFile } from "node:child_process";
import { existsSync } from "node:fs";
import { createRequire } from "node:module";
import { delimiter, join, resolve } from "node:path";
import { fileURLToPath } from "node:url";
import { promisify } from "node:util";

export const source = fileURLToPath(new URL("../..", import.meta.url));
const build = resolve(process.env.LINKWALK_PAGE_BUILD ?? join(source, "build", "wasi"));
export const page = join(build, "linkwalk.html");
const modules = join(build, "page-tests-npm", "node_modules");
for (const [path, what] of [
    [page, "the page"],
    [modules, "the browser tests' npm packages"],
]) {
    if (!existsSync(path)) {
        throw new Error(
            `${path}, ${what}, is not there: \`cmake --workflow --preset wasi\` builds it, or ` +
                "LINKWALK_PAGE_BUILD names the build folder that holds it",
        );
    }
}
export const require = createRequire(join(modules, "/"));
const puppeteer = require("puppeteer-core");

// The browser: its name as ctest's tests have it, puppeteer's name for its kind, and its program.
const browsers = {
    chromium: ["chrome", "chromium"],
    firefox: ["firefox", "firefox-esr", "firefox"],
};
export const browserName = process.env.LINKWALK_PAGE_BROWSER ?? "chromium";
if (!(browserName in browsers)) {
    throw new Error(`LINKWALK_PAGE_BROWSER is ${browserName}: it must be chromium or firefox`);
}
const [kind, ...programs] = browsers[browserName];
const onPath = (name) =>
    (process.env.PATH ?? "")
        .split(delimiter)
        .map((folder) => join(folder, name))
        .find((path) => existsSync(path));
const executable =
    process.env.LINKWALK_PAGE_BROWSER_PATH ?? programs.map(onPath).find(Boolean) ?? programs[0];

// Chromium as root needs no sandbox; with a network that refuses every connection, nothing of its
// own may reach out: no component updates, no sync, no background requests.
const options =
    kind === "chrome"
        ? {
              args: [
                  "--no-sandbox",
                  "--headless",
                  "--disable-gpu",
                  "--no-first-run",
                  "--disable-background-networking",
                  "--disable-component-update",
                  "--disable-sync",
              ],
          }
        : { extraPrefsFirefox: { "network.captive-portal-service.enabled": false } };

// Starts the browser headless with a profile of its own in profile; prefs are Firefox's
// preferences (Firefox takes a colour scheme from them, Chromium from each tab). A loaded machine
// may start a browser slowly; a run itself takes milliseconds.
export function launch(profile, prefs = {}) {
    return puppeteer.launch({
        browser: kind,
        executablePath: executable,
        headless: true,
        timeout: 60000,
        userDataDir: profile,
        ...options,
        ...(kind === "firefox"
            ? { extraPrefsFirefox: { ...options.extraPrefsFirefox, ...prefs } }
            : {}),
    });
}
export const isFirefox = kind === "firefox";

const run = promisify(execFile);
// Runs a tool found on PATH, as the project's tests run every tool, and gives its standard output;
// a tool that is not installed is an error that names the Debian package bringing it.
export async function tool(name, debian, args) {
    try {
        return (await run(name, args, { maxBuffer: 1 << 26 })).stdout;
    } catch (error) {
        if (error.code === "ENOENT") {
            throw new Error(`${name} is not installed (Debian: ${debian}), and the tests need it`);
        }
        throw error;
    }
}
