// SPDX-FileCopyrightText: 2026 The linkwalk developers
// SPDX-License-Identifier: MIT
// The devices linkwalk's standard streams are given in the page, made from the WASI layer that
// the caller passes in (browser_wasi_shim), so that this module imports nothing and runs as it
// is in the browser, in the page's build and under node:test.
//
// Standard output is a terminal (a character device), as a browser's console is, or a full
// device; standard input is at its end from the start.

// A writer of output: gives onText each piece as decoded and onLine each complete line.
export function lineWriter(onLine, onText = () => {}) {
    const decoder = new TextDecoder();
    let pending = "";
    return (bytes) => {
        const text = decoder.decode(bytes, { stream: true });
        onText(text);
        pending += text;
        let end;
        while ((end = pending.indexOf("\n")) >= 0) {
            onLine(pending.slice(0, end));
            pending = pending.slice(end + 1);
        }
    };
}

// Base64 text (a data block of the page) as bytes.
export const fromBase64 = (text) => Uint8Array.from(atob(text.trim()), (c) => c.charCodeAt(0));

const made = new WeakMap();

// The devices, made once for each WASI layer.
export function devicesOf(layer) {
    if (made.has(layer)) return made.get(layer);
    const { ConsoleStdout, Fd, wasi } = layer;

    // A character device with no space left: every write fails with ENOSPC and writes nothing.
    class FullDevice extends ConsoleStdout {
        constructor(write, failed = () => {}) {
            super(write);
            this.failed = failed;
        }

        fd_write() {
            this.failed();
            return { ret: wasi.ERRNO_NOSPC, nwritten: 0 };
        }
    }

    // Standard input: at its end from the start (linkwalk reads none).
    class EmptyInput extends Fd {
        fd_fdstat_get() {
            return { ret: 0, fdstat: new wasi.Fdstat(wasi.FILETYPE_CHARACTER_DEVICE, 0) };
        }

        fd_read() {
            return { ret: 0, data: new Uint8Array(0) };
        }
    }

    const devices = { FullDevice, EmptyInput, ConsoleStdout };
    made.set(layer, devices);
    return devices;
}
