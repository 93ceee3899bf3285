// SPDX-FileCopyrightText: 2026 The linkwalk developers
// SPDX-License-Identifier: MIT
// The recording's format, which page/record.mjs writes and the page's build, the page and its
// tests read, described once here and checked by checkRecording wherever one is loaded. It uses
// neither the DOM nor Node's API, so that each of them imports it as it is.
//
// A recording is one JSON object, a run's record of one build of the program:
//   format     FORMAT: a reader refuses any other, and any change below changes the number.
//   module     the recording copy of the module, base64: the program's code with calls added
//              before its loads, stores and calls, and where a call enters and sets its frame.
//   files      the basenames of the project's source files that the build's line table names,
//              each once; a file's number is its index in this list.
//   sources    each file's text, in the same order. page/build.mjs moves them into one table for
//              the page, which is checked with { sources: false }.
//   functions  the program's functions, numbered by their index; each is an object:
//       name       its name, without a template's arguments
//       file       the number of its file
//       start      its first line, which names it
//       end        its last line, the closing brace that ends it
//       vars       its variables that hold a link (a Node * or a Node &), each an object:
//           name       the variable's name
//           offset     its place in the frame: DW_OP_fbreg's offset from the frame base
//           line       the line that declares it (DW_AT_decl_line)
//           parameter  true for a parameter (DW_TAG_formal_parameter)
//           reference  true for a Node & (a reference), false for a Node * (a pointer)
//           constant   true where the link itself is const (Node *const)
//           scope      null where it is in scope in the whole function; else the code ranges of
//                      the innermost block that declares it, [[low, high], ...], high excluded
//   statics    the static variables that hold a link, each { name, address, file, line }:
//              address is in the module's memory, file a file's number, line its declaration's.
//   sites      an object of the program's loads, stores and calls, by the number the added call
//              passes (a decimal string from 1); each site is { file, line, fn, pc }: the file's
//              number and the line where it stands, the number of its innermost function, and
//              its code offset in the module.
export const FORMAT = 1;

// How a value looks in a message: short enough for one line.
const shown = (value) => {
    const text = JSON.stringify(value) ?? String(value);
    return text.length > 60 ? `${text.slice(0, 57)}...` : text;
};
// Refuses the field at path (its names from the recording down, "" for the whole), saying what it
// must be and, where it is there, what it is.
const refuse = (path, problem, value) => {
    const what = path ? `the recording's ${path}` : "the recording";
    throw new Error(`${what} ${problem}${value === undefined ? "" : `, not ${shown(value)}`}`);
};
const below = (path, name) => (path ? `${path}.${name}` : name);

const isObject = (value) => typeof value === "object" && value !== null && !Array.isArray(value);
const isCount = (value) => Number.isSafeInteger(value) && value >= 0;

// A check of one field: it refuses a value for which predicate is false.
const test = (predicate, problem) => (value, path) => {
    if (!predicate(value)) refuse(path, problem, value);
};
// An object with exactly these fields, in any order, each checked by the function given for it,
// in the order given.
const fields = (checks) => (value, path) => {
    if (!isObject(value)) refuse(path, "must be an object", value);
    for (const name of Object.keys(value)) {
        if (!Object.hasOwn(checks, name)) {
            refuse(below(path, name), "is no field of the format", value[name]);
        }
    }
    for (const [name, check] of Object.entries(checks)) {
        if (!Object.hasOwn(value, name)) refuse(below(path, name), "is missing", undefined);
        check(value[name], below(path, name));
    }
};
const list = (each) => (value, path) => {
    if (!Array.isArray(value)) refuse(path, "must be a list", value);
    value.forEach((item, index) => each(item, `${path}[${index}]`));
};
const name = test((value) => typeof value === "string" && value !== "", "must be a name");
const count = test(isCount, "must be a whole number from 0");
const line = test((value) => Number.isSafeInteger(value) && value >= 1, "must be a line from 1");
const flag = test((value) => typeof value === "boolean", "must be true or false");
const offset = test(Number.isSafeInteger, "must be a whole number");
const base64 = test(
    (value) =>
        typeof value === "string" &&
        /^(?:[A-Za-z0-9+/]{4})+(?:[A-Za-z0-9+/]{2}==|[A-Za-z0-9+/]{3}=)?$/.test(value),
    "must be base64",
);
const scope = test(
    (value) =>
        value === null ||
        (Array.isArray(value) &&
            value.length > 0 &&
            value.every(
                (range) =>
                    Array.isArray(range) &&
                    range.length === 2 &&
                    range.every(isCount) &&
                    range[0] < range[1],
            )),
    "must be null or a list of code ranges [low, high], low below high",
);
const variable = fields({
    name,
    offset,
    line,
    parameter: flag,
    reference: flag,
    constant: flag,
    scope,
});

// Throws an Error naming the first field of value that is not as the format describes, and
// returns value. sources: false for the page's copy, whose sources page/build.mjs moved out.
export function checkRecording(value, { sources = true } = {}) {
    if (!isObject(value)) refuse("", "must be an object", value);
    const { files = [], functions = [] } = value;
    // A number that must be one of a list's indexes.
    const numberIn = (what, length) =>
        test(
            (number) => Number.isSafeInteger(number) && number >= 0 && number < length,
            length === 0
                ? `must be a ${what}'s number, and there is none`
                : `must be a ${what}'s number, 0 to ${length - 1}`,
        );
    const file = numberIn("file", Array.isArray(files) ? files.length : 0);
    // Where the sources are here, a line must be one of its file's.
    const inFile = (number, path, fileNumber) => {
        const text = sources ? value.sources[fileNumber] : undefined;
        if (text !== undefined && number > text.split("\n").length) {
            refuse(path, `must be a line of ${files[fileNumber]}`, number);
        }
    };
    const basename = test(
        (text) => typeof text === "string" && /^[^/\\]+$/.test(text),
        "must be a file's basename",
    );
    const checks = {
        format: test((format) => format === FORMAT, `must be ${FORMAT}, the format read here`),
        module: base64,
        files: (names, path) => {
            list(basename)(names, path);
            names.forEach((item, index) => {
                if (names.indexOf(item) !== index) {
                    refuse(`${path}[${index}]`, "must not name a file twice", item);
                }
            });
        },
        ...(sources && {
            sources: (texts, path) => {
                list(test((text) => typeof text === "string", "must be a file's text"))(
                    texts,
                    path,
                );
                if (texts.length !== files.length) {
                    refuse(
                        path,
                        `must hold ${files.length} texts, one for each file`,
                        texts.length,
                    );
                }
            },
        }),
        functions: list((fn, path) => {
            fields({ name, file, start: line, end: line, vars: list(variable) })(fn, path);
            if (fn.end < fn.start) {
                refuse(`${path}.end`, `must not be before its start, ${fn.start}`, fn.end);
            }
            inFile(fn.end, `${path}.end`, fn.file);
        }),
        statics: list((item, path) => {
            fields({ name, address: count, file, line })(item, path);
            inFile(item.line, `${path}.line`, item.file);
        }),
        sites: (items, path) => {
            if (!isObject(items)) refuse(path, "must be an object", items);
            const site = fields({
                file,
                line,
                fn: numberIn("function", Array.isArray(functions) ? functions.length : 0),
                pc: count,
            });
            for (const [id, item] of Object.entries(items)) {
                const at = `${path}["${id}"]`;
                if (!/^[1-9][0-9]*$/.test(id)) refuse(at, "must be numbered from 1", id);
                site(item, at);
                inFile(item.line, `${at}.line`, item.file);
            }
        },
    };
    fields(checks)(value, "");
    return value;
}
