// SPDX-FileCopyrightText: 2026 The linkwalk developers
// SPDX-License-Identifier: MIT
// The parts a learner practises, as the address names them and the course package lists them, and
// the score that passes one: the page (lms.js) and the package's manifest (scorm.mjs) read them
// here, so an LMS that gives no mastery score of its own judges by the one the manifest names.

// Each part, as ?practice=NAME opens it, with the title an LMS lists it under.
export const PARTS = [
    { name: "build", title: "Building the list" },
    { name: "print-1", title: "The first print" },
    { name: "insert-15", title: "Linking in 15" },
    { name: "insert-25", title: "Linking in 25" },
    { name: "print-2", title: "The second print" },
];

// The whole run, which ?practice alone opens and practice reports as the part "all".
export const WHOLE_RUN = { name: "all", title: "The whole run" };

// The share of moves right at the first try, in percent, that passes a part: a lab exercise
// passed with four moves in five right.
export const MASTERY_SCORE = 80;
