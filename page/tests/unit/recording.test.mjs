// SPDX-FileCopyrightText: 2026 The linkwalk developers
// SPDX-License-Identifier: MIT
// checkRecording (page/recording.js) against a small recording of two files: it takes the
// recording as the format describes it, and refuses each way of breaking it by naming the field
// that is wrong. Run with node --test page/tests/recording.test.mjs.
import assert from "node:assert/strict";
import { test } from "node:test";
import { FORMAT, checkRecording } from "../../recording.js";

// Two files of five and three lines, one function with a pointer in a block and a reference, a
// static, and two sites, one on the file's last line.
const valid = () => ({
    format: FORMAT,
    module: "AGFzbQEAAAA=",
    files: ["list.cpp", "list.hpp"],
    sources: ["int main() {\n    Node* node;\n    Node& at = *node;\n    return 0;\n}", "a\nb\nc"],
    functions: [
        {
            name: "main",
            file: 0,
            start: 1,
            end: 5,
            vars: [
                {
                    name: "node",
                    offset: 12,
                    line: 2,
                    parameter: false,
                    reference: false,
                    constant: false,
                    scope: [
                        [10, 20],
                        [30, 31],
                    ],
                },
                {
                    name: "at",
                    offset: -8,
                    line: 3,
                    parameter: false,
                    reference: true,
                    constant: false,
                    scope: null,
                },
            ],
        },
    ],
    statics: [{ name: "head", address: 68380, file: 1, line: 3 }],
    sites: {
        1: { file: 0, line: 2, fn: 0, pc: 10 },
        2: { file: 1, line: 3, fn: 0, pc: 30 },
    },
});

test("a recording as the format describes it is taken, and returned as it is", () => {
    const recording = valid();
    assert.equal(checkRecording(recording), recording);
    assert.deepEqual(recording, valid());
});

test("the page's copy is taken without its sources, and refused with them", () => {
    const { sources, ...copy } = valid();
    assert.equal(checkRecording(copy, { sources: false }), copy);
    assert.throws(() => checkRecording({ ...copy, sources }, { sources: false }), {
        message: /^the recording's sources is no field of the format/,
    });
});

test("anything but an object is refused as a whole", () => {
    for (const value of [null, [valid()], JSON.stringify(valid())]) {
        assert.throws(() => checkRecording(value), { message: /^the recording must be an object/ });
    }
});

// Each case breaks the valid recording one way; the message must begin with the field it names.
const broken = [
    ["no format", "format", (r) => delete r.format],
    ["another format", "format", (r) => (r.format = FORMAT + 1)],
    ["a module that is not base64", "module", (r) => (r.module = "AGFzbQ-AAAA")],
    ["a file named by its path", "files[1]", (r) => (r.files[1] = "src/list.hpp")],
    ["a file named twice", "files[1]", (r) => (r.files[1] = "list.cpp")],
    ["no sources", "sources", (r) => delete r.sources],
    ["a source missing", "sources", (r) => r.sources.pop()],
    ["a function of no file", "functions[0].file", (r) => (r.functions[0].file = 2)],
    ["a function without a name", "functions[0].name", (r) => (r.functions[0].name = "")],
    ["an end before the start", "functions[0].end", (r) => (r.functions[0].start = 6)],
    ["an end past its file", "functions[0].end", (r) => (r.functions[0].end = 6)],
    ["a field of the old layout", "functions[0].low", (r) => (r.functions[0].low = 10)],
    ["a field that objects inherit", "constructor", (r) => (r.constructor = "Object")],
    [
        "a variable as a list, as before",
        "functions[0].vars[0]",
        (r) => (r.functions[0].vars[0] = ["node", 12]),
    ],
    [
        "a variable without parameter",
        "functions[0].vars[1].parameter",
        (r) => delete r.functions[0].vars[1].parameter,
    ],
    [
        "a reference that is not true or false",
        "functions[0].vars[1].reference",
        (r) => (r.functions[0].vars[1].reference = "Node &"),
    ],
    [
        "an offset that is no whole number",
        "functions[0].vars[0].offset",
        (r) => (r.functions[0].vars[0].offset = 1.5),
    ],
    [
        "a scope missing, where null is the whole function",
        "functions[0].vars[1].scope",
        (r) => delete r.functions[0].vars[1].scope,
    ],
    [
        "a scope of no range",
        "functions[0].vars[0].scope",
        (r) => (r.functions[0].vars[0].scope = []),
    ],
    [
        "a scope that is one range, not a list of them",
        "functions[0].vars[0].scope",
        (r) => (r.functions[0].vars[0].scope = [10, 20]),
    ],
    [
        "a scope with an empty range",
        "functions[0].vars[0].scope",
        (r) => (r.functions[0].vars[0].scope[1] = [31, 31]),
    ],
    [
        "a scope range with one end",
        "functions[0].vars[0].scope",
        (r) => (r.functions[0].vars[0].scope[0] = [10]),
    ],
    ["a static at no address", "statics[0].address", (r) => (r.statics[0].address = -4)],
    ["a static of no file", "statics[0].file", (r) => delete r.statics[0].file],
    ["a static past its file", "statics[0].line", (r) => (r.statics[0].line = 4)],
    ["sites as a list", "sites", (r) => (r.sites = [r.sites[1]])],
    ["a site numbered 0", 'sites["0"]', (r) => (r.sites[0] = r.sites[1])],
    ["a site as a list, as before", 'sites["2"]', (r) => (r.sites[2] = [1, 3, 0, 30])],
    ["a site of no function", 'sites["2"].fn', (r) => (r.sites[2].fn = 1)],
    ["a site of no file", 'sites["1"].file', (r) => (r.sites[1].file = -1)],
    ["a site on line 0", 'sites["1"].line', (r) => (r.sites[1].line = 0)],
    ["a site past its file", 'sites["2"].line', (r) => (r.sites[2].line = 4)],
    ["a site without its code offset", 'sites["2"].pc', (r) => delete r.sites[2].pc],
];
const escaped = (text) => text.replace(/[.*+?^${}()|[\]\\]/g, "\\$&");
for (const [name, field, breaks] of broken) {
    test(`refused, naming ${field}: ${name}`, () => {
        const recording = valid();
        breaks(recording);
        assert.throws(() => checkRecording(recording), {
            message: new RegExp(`^the recording's ${escaped(field)} `),
        });
    });
}
