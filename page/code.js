// SPDX-FileCopyrightText: 2026 The linkwalk developers
// SPDX-License-Identifier: MIT
// The program's source as a learner reads it: the lines of the statement that a line belongs to,
// and the comments that only the build's tools need (a lint check's exceptions, with the note
// that gives their reason), which the code panel folds. It reads the source's text alone, as C++
// lays out its statements, and needs no DOM.

// Each line of a source with what ends it. A line ends a statement where, outside its strings,
// characters and comments, all its brackets are closed and its last character is a ";", a "{"
// that opens a block, or a "}"; a preprocessor line, an empty line and a line of comment alone
// stand apart. A "{" that follows "=", "(", ",", "return", or a name with no space between
// (Node{value}) begins an initialiser and is a bracket like the others.
function scan(text) {
    const lines = text.split("\n");
    let depth = 0;
    let comment = false;
    return lines.map((line) => {
        let code = "";
        for (let at = 0; at < line.length; at += 1) {
            const [here, next] = [line[at], line[at + 1]];
            if (comment) {
                if (here === "*" && next === "/") [comment, at] = [false, at + 1];
            } else if (here === "/" && next === "/") {
                break;
            } else if (here === "/" && next === "*") {
                [comment, at] = [true, at + 1];
            } else if (here === '"' || here === "'") {
                let end = at + 1;
                while (end < line.length && line[end] !== here) end += line[end] === "\\" ? 2 : 1;
                code += `${here}${here}`;
                at = end;
            } else {
                code += here;
            }
        }
        const kept = code.trimEnd();
        let last = "";
        for (let at = 0; at < kept.length; at += 1) {
            const here = kept[at];
            if (here === "(" || here === "[") depth += 1;
            else if (here === ")" || here === "]") depth -= 1;
            else if (here === "{") {
                const before = kept.slice(0, at);
                const initialiser =
                    depth > 0 ||
                    /(=|\(|,|\breturn)\s*$/.test(before) ||
                    /[\w>]$/.test(before.slice(-1));
                if (initialiser) depth += 1;
                last = initialiser ? "" : "{";
                continue;
            } else if (here === "}") {
                if (depth > 0) depth -= 1;
                else last = "}";
                continue;
            }
            if (here.trim() !== "") last = here;
        }
        const apart = kept.trim() === "" || /^\s*#/.test(kept);
        return { apart, ends: apart || (depth === 0 && /^[;{}]$/.test(last)) };
    });
}

const scanned = new Map();
const scanOf = (text) => {
    if (!scanned.has(text)) scanned.set(text, scan(text));
    return scanned.get(text);
};

// The first and last line (from 1) of the statement that holds line number of text: from the
// line after the last that ends a statement, past empty lines and comments, to the first line
// from number on that ends one.
export function statementOf(text, number) {
    const lines = scanOf(text);
    if (number < 1 || number > lines.length) return [number, number];
    let first = number;
    while (first > 1 && !lines[first - 2].ends) first -= 1;
    while (first < number && lines[first - 1].apart) first += 1;
    let last = number;
    while (last < lines.length && !lines[last - 1].ends) last += 1;
    return [first, last];
}

// A comment for the build's tools: one that turns a lint check off (NOLINT, NOLINTNEXTLINE,
// NOLINTBEGIN, NOLINTEND), with the comment that stands right above it and gives its reason.
const toolComment = /\/\/\s*NOLINT/;

// The lines from first to last as the code panel shows them: each { number, text }, where a
// comment that ends a line of code for the tools alone is taken off, and a run of whole-line
// comments that holds one is folded into one { number, last, folded } item, its numbers kept.
export function shownLines(text, first, last) {
    const lines = text.split("\n");
    const shown = [];
    const wholeComment = (number) => /^\s*\/\//.test(lines[number - 1] ?? "");
    for (let number = first; number <= Math.min(last, lines.length); number += 1) {
        const line = lines[number - 1];
        if (wholeComment(number)) {
            let end = number;
            while (end < last && wholeComment(end + 1)) end += 1;
            const run = lines.slice(number - 1, end);
            if (run.some((comment) => toolComment.test(comment))) {
                shown.push({ number, last: end, folded: true });
            } else {
                run.forEach((comment, index) =>
                    shown.push({ number: number + index, text: comment }),
                );
            }
            number = end;
        } else {
            const at = line.search(toolComment);
            shown.push({ number, text: at > 0 ? line.slice(0, at).trimEnd() : line });
        }
    }
    return shown;
}
