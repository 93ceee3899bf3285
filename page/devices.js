// SPDX-FileCopyrightText: 2026 The linkwalk developers
// SPDX-License-Identifier: MIT
// The devices linkwalk's standard streams are given in the page, made from the WASI layer that
// the caller passes in (browser_wasi_shim), so that this module imports nothing and runs as it
// is in the browser, in the page's build and under node:test.
//
// Standard output is a terminal (a character device), as a browser's console is, or a full
// device, which is no terminal; standard input is at its end from the start.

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

    // A device with no space left, as Linux's /dev/full is: every write fails with ENOSPC and
    // writes nothing, and failed is told how many bytes it was given. Like /dev/full it is a
    // character device that can seek, and so no terminal: WASI's C library takes a character
    // device for a terminal only where it can neither seek nor tell, so the program buffers the
    // whole run, as it does on /dev/full, and the one write at the close is the one that fails.
    class FullDevice extends ConsoleStdout {
        constructor(write, failed = () => {}) {
            super(write);
            this.failed = failed;
        }

        fd_fdstat_get() {
            const fdstat = new wasi.Fdstat(wasi.FILETYPE_CHARACTER_DEVICE, 0);
            fdstat.fs_rights_base = BigInt(
                wasi.RIGHTS_FD_WRITE | wasi.RIGHTS_FD_SEEK | wasi.RIGHTS_FD_TELL,
            );
            return { ret: 0, fdstat };
        }

        // Seeking /dev/full succeeds and leaves it at 0.
        fd_seek() {
            return { ret: 0, offset: 0n };
        }

        fd_tell() {
            return { ret: 0, offset: 0n };
        }

        fd_write(data) {
            this.failed(data.byteLength);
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
