// SPDX-FileCopyrightText: 2026 The linkwalk developers
// SPDX-License-Identifier: MIT
// Makes linkwalk's course package, a SCORM 1.2 zip that an LMS imports: imsmanifest.xml at its
// root, with one organisation, an item for each part of course.js and one for the whole run, each
// opening the page at its part with the mastery score course.js gives; and the page itself, byte
// for byte. Info-ZIP's zip writes it the same from the same page wherever it is made: the two
// files in a fixed order, each of mode 644 and dated at the release's time as UTC, with no extra
// field (-X: no owner, no time beyond the DOS one).
//
// Usage: node page/scorm.mjs ZIP PAGE VERSION CHANGELOG OUTPUT
//   ZIP        Info-ZIP's zip program
//   PAGE       linkwalk.html, as the build made it
//   VERSION    the project's version, which the manifest carries
//   CHANGELOG  debian/changelog: its last entry's time dates the files, as dpkg takes it, unless
//              SOURCE_DATE_EPOCH says another
//   OUTPUT     the package to write; its files are put together in OUTPUT.files/ first
import { spawnSync } from "node:child_process";
import { chmodSync, copyFileSync, mkdirSync, readFileSync, rmSync, utimesSync } from "node:fs";
import { writeFileSync } from "node:fs";
import { join, resolve } from "node:path";
import { MASTERY_SCORE, PARTS, WHOLE_RUN } from "./course.js";

const [zip, page, version, changelog, given] = process.argv.slice(2);
if (!given) {
    console.error("usage: node page/scorm.mjs ZIP PAGE VERSION CHANGELOG OUTPUT");
    process.exit(2);
}
const output = resolve(given);

// The page's name in the package, which every item launches.
const LAUNCH = "linkwalk.html";

// Text for XML, its five special characters escaped.
const xml = (text) =>
    String(text).replace(
        /[<>&"']/g,
        (c) => ({ "<": "&lt;", ">": "&gt;", "&": "&amp;", '"': "&quot;", "'": "&apos;" })[c],
    );

// The manifest. SCORM 1.2 wants its metadata to name the schema; the item of each part adds its
// query to the page's address as Moodle and other LMSs add an item's parameters.
const items = [...PARTS.map((part) => ({ ...part, query: `?practice=${part.name}` }))];
items.push({ ...WHOLE_RUN, query: "?practice" });
const manifest = `<?xml version="1.0" encoding="UTF-8"?>
<manifest identifier="linkwalk-${xml(version)}" version="${xml(version)}"
    xmlns="http://www.imsproject.org/xsd/imscp_rootv1p1p2"
    xmlns:adlcp="http://www.adlnet.org/xsd/adlcp_rootv1p2">
  <metadata>
    <schema>ADL SCORM</schema>
    <schemaversion>1.2</schemaversion>
  </metadata>
  <organizations default="linkwalk">
    <organization identifier="linkwalk">
      <title>linkwalk: your turn to run a singly linked list</title>
${items
    .map(
        ({
            name,
            title,
            query,
        }) => `      <item identifier="part-${xml(name)}" identifierref="page" \
parameters="${xml(query)}">
        <title>${xml(title)}</title>
        <adlcp:masteryscore>${MASTERY_SCORE}</adlcp:masteryscore>
      </item>
`,
    )
    .join("")}    </organization>
  </organizations>
  <resources>
    <resource identifier="page" type="webcontent" adlcp:scormtype="sco" href="${LAUNCH}">
      <file href="${LAUNCH}"/>
    </resource>
  </resources>
</manifest>
`;

// The release's time: SOURCE_DATE_EPOCH, or the time of debian/changelog's last entry.
function releaseTime() {
    if (process.env.SOURCE_DATE_EPOCH) return Number(process.env.SOURCE_DATE_EPOCH);
    const trailer = /^ -- .*> {2}(.+)$/m.exec(readFileSync(changelog, "utf8"));
    const time = trailer && Date.parse(trailer[1]);
    if (!time) throw new Error(`${changelog}: no time in its last entry's trailer line`);
    return time / 1000;
}
const epoch = releaseTime();
if (!Number.isInteger(epoch) || epoch < 315532800) {
    throw new Error(`the release's time, ${epoch}, is no whole second that a zip can date`);
}

const files = `${output}.files`;
rmSync(files, { recursive: true, force: true });
rmSync(output, { force: true });
mkdirSync(files, { recursive: true });
writeFileSync(join(files, "imsmanifest.xml"), manifest);
copyFileSync(page, join(files, LAUNCH));
const names = ["imsmanifest.xml", LAUNCH];
for (const name of names) {
    chmodSync(join(files, name), 0o644);
    utimesSync(join(files, name), epoch, epoch);
}
// zip adds to an archive that is there: the old one went above.
const made = spawnSync(zip, ["-X", "-D", "-9", "-q", output, ...names], {
    cwd: files,
    env: { ...process.env, TZ: "UTC" },
    stdio: "inherit",
});
if (made.error || made.status !== 0) {
    console.error(`${zip}: ${made.error?.message ?? `exited ${made.status}`}`);
    process.exit(1);
}
console.log(`${output}: imsmanifest.xml (${items.length} items) and ${LAUNCH}`);
