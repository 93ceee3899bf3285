// SPDX-FileCopyrightText: 2026 The linkwalk developers
// SPDX-License-Identifier: MIT
// ESLint's rules for linkwalk's JavaScript: its recommended rules, every finding an error, with the
// globals of where each file runs: the page's scripts (page/*.js) in a browser, the rest under
// Node, and the page's tests under Node and, in what they evaluate in the page, in the browser.
// check_js.mjs copies this file beside the packages it installs, so the imports below are theirs,
// and names the files to lint itself. The release is made with Debian 12's Node.js, 18, whose
// arrays lack the copying methods Node.js 20 brought: a call of one is an error here, not in the
// release job.
import js from "@eslint/js";
import globals from "globals";

const copying = ["with", "toSorted", "toReversed", "toSpliced"];

export default [
    js.configs.recommended,
    {
        linterOptions: { reportUnusedDisableDirectives: "error" },
        languageOptions: { ecmaVersion: "latest", sourceType: "module", globals: globals.node },
        rules: {
            "no-restricted-syntax": [
                "error",
                {
                    selector: `CallExpression[callee.property.name=/^(${copying.join("|")})$/]`,
                    message: "Debian 12's Node.js 18 has no such array method",
                },
            ],
        },
    },
    { files: ["page/*.js"], languageOptions: { globals: globals.browser } },
    {
        files: ["page/tests/*.mjs"],
        languageOptions: { globals: { ...globals.node, ...globals.browser } },
    },
];
