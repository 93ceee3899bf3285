// SPDX-FileCopyrightText: 2026 The linkwalk developers
// SPDX-License-Identifier: MIT
// Prettier's layout of linkwalk's JavaScript, the house style of .editorconfig: four spaces,
// lines of at most 100 columns; double quotes and semicolons, as Prettier writes by default.
export default {
    tabWidth: 4,
    printWidth: 100,
    useTabs: false,
    singleQuote: false,
    semi: true,
    endOfLine: "lf",
};
