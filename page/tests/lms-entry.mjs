// SPDX-FileCopyrightText: 2026 The linkwalk developers
// SPDX-License-Identifier: MIT
// For the LMS tests alone (scorm.test.mjs): connects a page whose own script does not yet call
// lms.js to the LMS, as the page's wiring is to: the part from the address (?practice=PART, or
// ?practice for the whole run), LMS's words shown as text in a status paragraph, #lms-message,
// made only when there is an LMS to speak for. It has no practice to resume or report: it takes
// every saved place as given.
import { connectLms } from "../lms.js";

const query = new URLSearchParams(location.search);
const part = query.has("practice") ? query.get("practice") || "all" : null;
let message = null;
connectLms(window, part, {
    resume: () => true,
    show: (words) => {
        if (!message) {
            message = document.createElement("p");
            message.id = "lms-message";
            message.setAttribute("role", "status");
            document.querySelector("main").prepend(message);
        }
        message.textContent = words;
    },
});
