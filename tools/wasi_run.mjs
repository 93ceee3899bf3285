// SPDX-FileCopyrightText: 2026 The linkwalk developers
// SPDX-License-Identifier: MIT
// Runs a WASI program (a WebAssembly module, WASI preview 1) under Node.js's own WASI, as a
// program of this system would run: its arguments, standard input, output and error are the
// command's, and its exit status is the command's. The WASI build's tests run every program
// under it, as the cross builds' tests run theirs under qemu or Wine.
//
// Usage: node wasi_run.mjs MODULE [ARGUMENT...]
//
// The module sees the environment and the current folder (as "."), as a program of this system
// would; linkwalk itself opens no file, but its unit tests write one there. Node warns on standard
// error that its WASI is experimental; the warning is silenced before the module is loaded, so
// that standard error is the module's alone.
import { readFile } from "node:fs/promises";
import process from "node:process";

process.removeAllListeners("warning");
const { WASI } = await import("node:wasi");

const [module, ...args] = process.argv.slice(2);
if (!module) {
    console.error("usage: node wasi_run.mjs MODULE [ARGUMENT...]");
    process.exit(2);
}
// The module's own name is its first argument, as a shell would give it.
const wasi = new WASI({
    version: "preview1",
    args: [module, ...args],
    env: process.env,
    preopens: { ".": process.cwd() },
    returnOnExit: true,
});
// A module that cannot be run ends as a shell ends a program it cannot run: 127 when there is
// none, 126 when it is not one.
let instance;
try {
    const compiled = await WebAssembly.compile(await readFile(module));
    instance = await WebAssembly.instantiate(compiled, { wasi_snapshot_preview1: wasi.wasiImport });
} catch (error) {
    console.error(`wasi_run.mjs: ${module}: ${error.message}`);
    process.exit(error.code === "ENOENT" ? 127 : 126);
}
try {
    // A module whose main returns 0 ends without calling proc_exit: start then returns nothing.
    process.exitCode = wasi.start(instance) ?? 0;
} catch (error) {
    // A trap, or a stack that ran out, ends the module as abort ends a program (wasi-libc's abort
    // is a trap): with 134, 128 and SIGABRT's number, as the shell gives it.
    console.error(`wasi_run.mjs: ${module}: ${error.message}`);
    process.exitCode = 134;
}
