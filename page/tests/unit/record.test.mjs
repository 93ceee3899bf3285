// SPDX-FileCopyrightText: 2026 The linkwalk developers
// SPDX-License-Identifier: MIT
// What page/record.mjs wrote for the built recordings, read against the sources they hold: each
// link variable's fields say what its declaration says, the links a learner sees in each call
// are those the program declares, and nothing of the test allocator is shown as the program's.
import assert from "node:assert/strict";
import { test } from "node:test";
import { readRecording } from "./fixture.mjs";

const recordings = ["released", "in-order", "wrong-order"].map((name) => [
    name,
    readRecording(name),
]);
const lineOf = (recording, file, line) => recording.sources[file].split("\n")[line - 1];

test("each link variable's fields say what its declaration says", () => {
    for (const [name, recording] of recordings) {
        for (const fn of recording.functions) {
            for (const variable of fn.vars) {
                const text = lineOf(recording, fn.file, variable.line);
                const where = `${name}: ${fn.name}'s ${variable.name}, "${text.trim()}"`;
                // A link declared as C++ writes it: "Node& at", "const Node* node", "Node* const".
                const declared = new RegExp(
                    `(?:const )?Node ?([*&]) ?(const )?${variable.name}\\b`,
                ).exec(text);
                assert.ok(declared, `${where}: the line does not declare it`);
                assert.equal(variable.reference, declared[1] === "&", `${where}: reference`);
                assert.equal(variable.constant, declared[2] !== undefined, `${where}: constant`);
                // The program's functions take their parameters on the line that names them.
                assert.equal(variable.parameter, variable.line === fn.start, `${where}: parameter`);
                assert.ok(variable.line >= fn.start && variable.line <= fn.end, where);
            }
        }
        for (const link of recording.statics) {
            const text = lineOf(recording, link.file, link.line);
            assert.match(text, new RegExp(`Node ?\\* ?${link.name}\\b`), `${name}: ${link.name}`);
        }
    }
});

// The links of the -O0 builds, which keep every variable in memory, by function; a block's
// variable only while its block runs. The released build keeps its variables in locals. The
// variant of the other order has its own insert_after, and the program's under another name.
const links = {
    write_list: ["first"],
    main: ["tail", "node in a block"],
    insert_after: ["at", "node"],
    print_list: ["head", "node in a block"],
};
test("each call shows the links its function declares, a block's with its block", () => {
    for (const [name, recording] of recordings) {
        const variant = recording.files.includes("insert_after_wrong_order.cpp");
        const expected = name.includes("released")
            ? {}
            : { ...links, ...(variant && { insert_after_in_order: ["at", "node"] }) };
        const found = {};
        for (const fn of recording.functions) {
            if (fn.vars.length === 0) continue;
            found[fn.name] = fn.vars.map((v) => `${v.name}${v.scope ? " in a block" : ""}`);
        }
        assert.deepEqual(found, expected, name);
    }
});

test("no file, function or site of the test allocator is the program's", () => {
    for (const [name, recording] of recordings) {
        assert.ok(!recording.files.includes("failing_malloc.cpp"), `${name}: its files`);
        const own = recording.functions.filter((fn) => /malloc/.test(fn.name));
        assert.deepEqual(own, [], `${name}: its functions`);
    }
});
