// SPDX-FileCopyrightText: 2026 the greet developers
// SPDX-License-Identifier: MIT
// Checks the SBOM of an unpacked release (ROOT/SBOM) against what it
// describes: CycloneDX's own library finds it valid CycloneDX 1.6 in strict
// mode, and each licence an SPDX expression; its subject is greet VERSION;
// each file it lists is in ROOT with its SHA-256, the program PROGRAM among
// them; its other components are exactly the Debian packages that hold the
// files the link took (LINKED, from the link map), each with dpkg's version
// and architecture, in its purl too; and greet depends on the program,
// which holds each package.
// usage: node check-sbom.mjs MODULES ROOT SBOM PROGRAM LINKED VERSION
// MODULES: the node_modules folder where tools/install-deps installs the library.
import { createHash } from 'node:crypto';
import { execFileSync } from 'node:child_process';
import { existsSync, readFileSync, realpathSync } from 'node:fs';
import { createRequire } from 'node:module';
import { dirname, join, resolve } from 'node:path';

const [modules, root, sbomPath, program, linkedPath, version] = process.argv.slice(2);
const require = createRequire(resolve(modules, 'check-sbom'));
const CDX = require('@cyclonedx/cyclonedx-library');
const spdxParse = require('spdx-expression-parse');
const { PackageURL } = require('packageurl-js');

const failures = [];
const fail = (message) => failures.push(message);
const text = readFileSync(join(root, sbomPath), 'utf8');
const invalid = await new CDX.Validation.JsonStrictValidator(CDX.Spec.Version.v1dot6).validate(text);
if (invalid) fail(`not valid CycloneDX 1.6: ${JSON.stringify(invalid)}`);
const bom = JSON.parse(text);
const subject = bom.metadata?.component ?? {};
if (subject.name !== 'greet' || subject.version !== version)
  fail(`its subject is ${subject.name} ${subject.version}, not greet ${version}`);

const components = bom.components ?? [];
const licences = new CDX.Contrib.License.Factories.LicenseFactory(spdxParse);
for (const c of [subject, ...components])
  for (const l of c.licenses ?? [])
    if (l.expression !== undefined)
      try { licences.makeExpression(l.expression); } catch { fail(`${c.name}: "${l.expression}" is not an SPDX expression`); }

const files = components.filter((c) => c.type === 'file');
for (const f of files) {
  const sha = f.hashes?.find((h) => h.alg === 'SHA-256')?.content;
  const path = join(root, f.name);
  if (!existsSync(path)) { fail(`${f.name}: listed, and not in the release`); continue; }
  const actual = createHash('sha256').update(readFileSync(path)).digest('hex');
  if (sha !== actual) fail(`${f.name}: SHA-256 ${sha}, but the file's is ${actual}`);
}
const shipped = files.find((f) => f.name === program);
if (!shipped) fail(`the program ${program} is not listed`);

// The packages dpkg names for the files of the link map: the dpkg of the
// root that holds each file, the nearest folder above it with var/lib/dpkg
// (a sysroot of tools/libc-sysroot for a cross-built C library).
const expected = new Map();
for (const path of readFileSync(linkedPath, 'utf8').split('\n').filter(Boolean)) {
  const file = realpathSync(path);
  let top = dirname(file);
  while (top !== '/' && !existsSync(join(top, 'var/lib/dpkg/status'))) top = dirname(top);
  const dpkg = (...args) =>
    execFileSync('dpkg-query', [`--admindir=${join(top, 'var/lib/dpkg')}`, ...args], { encoding: 'utf8' });
  const owner = dpkg('-S', top === '/' ? file : file.slice(top.length)).split(': ')[0];
  const [name] = owner.split(':');
  const [v, arch] = dpkg('-W', '-f=${Version} ${Architecture}', owner).split(' ');
  expected.set(name, { version: v, arch });
}
const libraries = components.filter((c) => c.type !== 'file');
for (const c of libraries) {
  const want = expected.get(c.name);
  if (!want) { fail(`${c.name}: a component that holds nothing the link took`); continue; }
  if (c.version !== want.version) fail(`${c.name}: version ${c.version}, but dpkg's is ${want.version}`);
  let purl;
  try { purl = PackageURL.fromString(c.purl ?? ''); } catch { fail(`${c.name}: no purl: ${c.purl}`); continue; }
  const seen = `${purl.type}/${purl.namespace}/${purl.name}@${purl.version}?arch=${purl.qualifiers?.arch}`;
  const wanted = `deb/debian/${c.name}@${want.version}?arch=${want.arch}`;
  if (seen !== wanted) fail(`${c.name}: purl ${c.purl} names ${seen}, not ${wanted}`);
  if (!(c.licenses ?? []).length) fail(`${c.name}: no licence`);
}
for (const name of expected.keys())
  if (!libraries.some((c) => c.name === name)) fail(`${name}: holds files the link took, and is missing`);

const dependsOn = (ref) => (bom.dependencies ?? []).find((d) => d.ref === ref)?.dependsOn ?? [];
if (shipped && !dependsOn(subject['bom-ref']).includes(shipped['bom-ref']))
  fail(`greet does not depend on ${program}`);
if (shipped) {
  const held = dependsOn(shipped['bom-ref']);
  for (const c of libraries)
    if (!held.includes(c['bom-ref'])) fail(`${program} does not depend on ${c.name}`);
  for (const ref of held)
    if (!libraries.some((c) => c['bom-ref'] === ref)) fail(`${program} depends on ${ref}, which is no component`);
}

for (const message of failures) console.log(`FAIL: ${sbomPath}: ${message}`);
if (!failures.length) console.log(`${sbomPath}: valid CycloneDX 1.6, ${program} and the packages ${[...expected.keys()].join(', ')}`);
process.exit(failures.length ? 1 : 0);
