// SPDX-FileCopyrightText: 2026 The linkwalk developers
// SPDX-License-Identifier: MIT
// What takes a step of the step-through away from the page (its address is address.js's): its
// drawing saved as an SVG file of its own, and the handout that printing the page gives, every
// step of the run in order.
import { draw, svg } from "./draw.js";

// The page's own rules for the drawing, as they are, with the colours of the scheme chosen
// ("light" or "dark", as linkwalk.css names them) put in their variables: a drawing saved with
// them looks as it does on the page in that scheme, whichever the page shows now.
function drawingStyle(scheme) {
    const style = getComputedStyle(document.documentElement);
    const colours = ["ink", "paper", "accent", "change"]
        .map((name) => `--${name}:${style.getPropertyValue(`--${scheme}-${name}`).trim()}`)
        .join(";");
    const rules = [...document.styleSheets]
        .flatMap((sheet) => [...sheet.cssRules])
        .filter((rule) => rule instanceof CSSStyleRule && /\.list\b/.test(rule.selectorText))
        .map((rule) => rule.cssText);
    return [`svg.list{${colours}}`, ...rules].join("\n");
}

// Saves a drawing as a file: its own style in the scheme chosen, light unless the reader asks
// for dark, a background, a title and a description.
export function saveDrawing(picture, file, title, description, scheme = "light") {
    const copy = picture.cloneNode(true);
    copy.removeAttribute("aria-hidden");
    copy.setAttribute("role", "img");
    copy.prepend(
        svg("title", {}, title),
        svg("desc", {}, description),
        svg("style", {}, drawingStyle(scheme)),
        svg("rect", { class: "paper", width: "100%", height: "100%" }),
    );
    const text = `<?xml version="1.0" encoding="UTF-8"?>\n${new XMLSerializer().serializeToString(
        copy,
    )}\n`;
    const link = document.createElement("a");
    link.href = URL.createObjectURL(new Blob([text], { type: "image/svg+xml" }));
    link.download = file;
    link.click();
    setTimeout(() => URL.revokeObjectURL(link.href), 60000);
}

// The handout: a heading naming the run and how it ended, then for each of the count steps its
// drawing, its words and its line of code, as step(k) gives them.
export function handout(section, run, ending, count, step) {
    const heading = document.createElement("h2");
    heading.textContent = `Every step of the run: ${run}`;
    const ended = document.createElement("p");
    ended.textContent = ending;
    const items = Array.from({ length: count }, (_, k) => {
        const { list, words, source } = step(k);
        const item = document.createElement("li");
        const text = document.createElement("p");
        text.textContent = words;
        item.append(draw(list), text);
        if (source) {
            const code = document.createElement("code");
            code.textContent = source;
            const line = document.createElement("p");
            line.append("Code: ", code);
            item.append(line);
        }
        return item;
    });
    const steps = document.createElement("ol");
    steps.start = 0;
    steps.append(...items);
    section.replaceChildren(heading, ended, steps);
}
