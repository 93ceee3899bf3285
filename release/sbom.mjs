// SPDX-FileCopyrightText: 2026 The linkwalk developers
// SPDX-License-Identifier: MIT
// Writes the release's software bill of materials, CycloneDX 1.6 in JSON, with CycloneDX's own
// library, and passes it through the library's strict validator: the project with its version,
// licence and source; each asset with its SHA-256; and the toolchain each asset was built with.
//
// Usage: node sbom.mjs NODE_MODULES VERSION EPOCH ASSET_DIR TOOLCHAINS OUTPUT
//   NODE_MODULES  where npm ci installed package-lock.json's packages
//   EPOCH         the release's time, in seconds since 1970 (SOURCE_DATE_EPOCH)
//   ASSET_DIR     the folder of the assets; every file in it but OUTPUT is one
//   TOOLCHAINS    one line a tool: ASSET, then KIND (compiler, c-library, c++-library, recorder,
//                 bundler, wasi-layer or archiver), NAME and VERSION, separated by tabs; VERSION
//                 must be one Debian version (Debian Policy 5.6.12:
//                 [EPOCH:]UPSTREAM[-REVISION]), which npm's versions are too, or the bill is not
//                 written
// The same assets and toolchains give the same bytes: no clock is read, and the serial number is
// made from the assets' hashes.
import { createHash } from "node:crypto";
import { readFileSync, readdirSync, writeFileSync } from "node:fs";
import { createRequire } from "node:module";
import { basename, join } from "node:path";

const [nodeModules, version, epoch, assetDir, toolchainsFile, output] = process.argv.slice(2);
if (!output) {
    console.error("usage: node sbom.mjs NODE_MODULES VERSION EPOCH ASSET_DIR TOOLCHAINS OUTPUT");
    process.exit(2);
}
const CDX = createRequire(join(nodeModules, "package.json"))("@cyclonedx/cyclonedx-library");
const { Models, Enums } = CDX;
const cdx16 = CDX.Spec.Spec1dot6;

const sha256 = (file) => createHash("sha256").update(readFileSync(file)).digest("hex");
const mit = () => new Models.LicenseRepository([new Models.SpdxLicense("MIT")]);

const bom = new Models.Bom();
const source = `linkwalk-${version}.tar.gz`;
bom.metadata.timestamp = new Date(Number(epoch) * 1000);
bom.metadata.component = new Models.Component(Enums.ComponentType.Application, "linkwalk", {
    bomRef: "linkwalk",
    version,
    description: "Demonstrates a singly linked list of integers",
    licenses: mit(),
    externalReferences: new Models.ExternalReferenceRepository([
        new Models.ExternalReference(source, Enums.ExternalReferenceType.SourceDistribution, {
            comment: "the source of this release, an asset of it",
        }),
    ]),
});

// One Debian version: an optional epoch, then an upstream version that starts with a digit and
// has a hyphen only where a Debian revision follows it; nothing else (no space, no line break).
const debianVersion = /^(?:[0-9]+:)?[0-9](?:[A-Za-z0-9.+~-]*-[A-Za-z0-9.+~]+|[A-Za-z0-9.+~]*)$/;

// The toolchains, each tool once, referred to by every asset built with it.
const tools = new Map();
const builtWith = new Map();
for (const line of readFileSync(toolchainsFile, "utf8").split("\n")) {
    if (!line) continue;
    const [asset, kind, name, toolVersion, ...rest] = line.split("\t");
    if (!toolVersion || rest.length) throw new Error(`${toolchainsFile}: not four fields: ${line}`);
    if (!debianVersion.test(toolVersion)) {
        throw new Error(
            `${toolchainsFile}: ${name} (for ${asset}) has the version ` +
                `${JSON.stringify(toolVersion)}, which is not one Debian version`,
        );
    }
    const ref = `${kind}:${name}@${toolVersion}`;
    if (!tools.has(ref)) {
        const programs = ["compiler", "bundler", "recorder", "archiver"];
        const type = programs.includes(kind)
            ? Enums.ComponentType.Application
            : Enums.ComponentType.Library;
        const tool = new Models.Component(type, name, { bomRef: ref, version: toolVersion });
        tool.properties.add(new Models.Property("linkwalk:toolchain-role", kind));
        tools.set(ref, tool);
        bom.components.add(tool);
    }
    if (!builtWith.has(asset)) builtWith.set(asset, []);
    builtWith.get(asset).push(tools.get(ref));
}

// Every asset, with its hash, and what it was built with, as the components it depends on.
const assets = readdirSync(assetDir)
    .filter((name) => name !== basename(output))
    .sort();
const hashes = new Map(assets.map((name) => [name, sha256(join(assetDir, name))]));
for (const name of assets) {
    const asset = new Models.Component(Enums.ComponentType.File, name, {
        bomRef: name,
        version,
        licenses: mit(),
    });
    asset.hashes.set(Enums.HashAlgorithm["SHA-256"], hashes.get(name));
    for (const tool of builtWith.get(name) ?? []) asset.dependencies.add(tool.bomRef);
    bom.components.add(asset);
    bom.metadata.component.dependencies.add(asset.bomRef);
}
for (const asset of builtWith.keys()) {
    if (!assets.includes(asset)) {
        throw new Error(`${toolchainsFile}: no asset ${asset} in ${assetDir}`);
    }
}

// A serial number that the same assets always give: a name-based UUID (version 5's layout) of
// their hashes.
const digest = createHash("sha256");
for (const name of assets) digest.update(`${name} ${hashes.get(name)}\n`);
const h = digest.digest("hex");
const variant = ((parseInt(h[16], 16) & 0x3) | 0x8).toString(16);
bom.serialNumber =
    `urn:uuid:${h.slice(0, 8)}-${h.slice(8, 12)}-5${h.slice(13, 16)}-` +
    `${variant}${h.slice(17, 20)}-${h.slice(20, 32)}`;

const normalizer = new CDX.Serialize.JSON.Normalize.Factory(cdx16);
const serializer = new CDX.Serialize.JsonSerializer(normalizer);
const json = serializer.serialize(bom, { sortLists: true, space: 2 });
const error = await new CDX.Validation.JsonStrictValidator(cdx16.version).validate(json);
if (error !== null) {
    console.error(`the bill of materials is not valid CycloneDX ${cdx16.version}:`);
    console.error(JSON.stringify(error, null, 2));
    process.exit(1);
}
writeFileSync(output, `${json}\n`);
console.log(
    `${basename(output)}: CycloneDX ${cdx16.version}, ${assets.length} assets,` +
        ` ${tools.size} tools; the strict validator passes it`,
);
