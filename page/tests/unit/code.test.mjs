// SPDX-FileCopyrightText: 2026 The linkwalk developers
// SPDX-License-Identifier: MIT
// The source as the code panel reads it, on small pieces of C++: the lines of the statement a
// line is in, and the comments for the build's tools, folded.
import assert from "node:assert/strict";
import { test } from "node:test";
import { shownLines, statementOf } from "../../code.js";

const source = (...lines) => lines.join("\n");

test("a line's statement runs from the line that begins it to the line that ends it", () => {
    for (const { name, text, line, lines } of [
        {
            name: "a condition on two lines, up to the brace that opens its block",
            text: source("f();", "if (a ||", "    b) {", "    g();", "}"),
            line: 3,
            lines: [2, 3],
        },
        {
            name: "the statement in the block, not the condition above it",
            text: source("if (a ||", "    b) {", "    g();", "}"),
            line: 3,
            lines: [3, 3],
        },
        {
            name: "a call whose arguments go on for two more lines",
            text: source("x = 1;", "call(", '    "one; {",', '    "two");', "y = 2;"),
            line: 2,
            lines: [2, 4],
        },
        {
            name: "an initialiser's braces, which open no block",
            text: source("return new Node{value};", "std::array<int, 2> pair{", "    1, 2};"),
            line: 3,
            lines: [2, 3],
        },
        {
            name: "a list's braces after =, which open no block either",
            text: source("f();", "int pair[] = {", "    1, 2};"),
            line: 3,
            lines: [2, 3],
        },
        {
            name: "a for's header, whose semicolons end no statement",
            text: source("int a = 0;", "for (int i = 0;", "     i < n;", "     ++i) {", "}"),
            line: 3,
            lines: [2, 4],
        },
        {
            name: "past a comment and an empty line above it",
            text: source("a();", "", "// a note; with { and (", "b(1,", "  2);"),
            line: 5,
            lines: [4, 5],
        },
        {
            name: "a member's default in a struct's body",
            text: source("struct Node {", "    int value;", "    Node* next = nullptr;", "};"),
            line: 3,
            lines: [3, 3],
        },
        {
            name: "a template's line and the header it stands over",
            text: source("template <int n>", "void f() {  // NOLINT(x): y", "}"),
            line: 2,
            lines: [1, 2],
        },
    ]) {
        assert.deepEqual(statementOf(text, line), lines, name);
    }
});

test("a comment for the tools is folded with the note above it; its lines keep their numbers", () => {
    const text = source(
        "void f() {",
        "    // Why the buffer is left as it is:",
        "    // it costs less.",
        "    // NOLINTNEXTLINE(*-init): see above",
        "    char buffer[8];",
        "    // A comment for the reader stays.",
        "    g();  // NOLINT(x): a reason",
        "}",
    );
    assert.deepEqual(shownLines(text, 1, 8), [
        { number: 1, text: "void f() {" },
        { number: 2, last: 4, folded: true },
        { number: 5, text: "    char buffer[8];" },
        { number: 6, text: "    // A comment for the reader stays." },
        { number: 7, text: "    g();" },
        { number: 8, text: "}" },
    ]);
});
