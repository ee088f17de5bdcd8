// SPDX-FileCopyrightText: 2026 the greet developers
// SPDX-License-Identifier: MIT
// Checks the SBOM of an unpacked release (ROOT/SBOM) against what it
// describes: CycloneDX's own library finds it valid against its JSON schema
// of CycloneDX 1.6, and each licence expression SPDX's; NTIA's minimum
// elements and BSI TR-03183-2's fields are there: the release's day as its
// time stamp, as its serial number the name-based UUID of the package
// (ARTEFACT) on the home page, the manufacturer with the release's home page
// and contact, an author or tool, a supplier on every component, where
// vulnerabilities go (UPSTREAM, the folder of write-release-facts.cmake's
// facts); its subject is greet at the release's version, with a purl; the program
// PROGRAM, the file it ships, by its file name, version, SHA-256 and
// SHA-512 and BSI's properties; its other components are exactly the Debian
// packages that hold the files the link took (LINKED, from the link map),
// each with dpkg's version and architecture in its purl, which is this
// system's (os-release) and of the artefact's architecture ARCH (or all),
// its source packages as dpkg names them, and the licence that its copyright
// states, concluded; beside them, excluded, what the program needs at run
// time; every LicenseRef- is defined; greet depends on the program, which
// holds each package, each dependency is listed, and the inventory says how
// complete it is.
// usage: node check-sbom.mjs MODULES ROOT SBOM PROGRAM LINKED UPSTREAM ARTEFACT ARCH
// MODULES: the node_modules folder where tools/install-deps installs the library.
import { createHash } from 'node:crypto';
import { execFileSync } from 'node:child_process';
import { existsSync, readFileSync, realpathSync } from 'node:fs';
import { createRequire } from 'node:module';
import { basename, dirname, join, resolve } from 'node:path';

const [modules, root, sbomPath, program, linkedPath, upstreamDir, artefact, arch] = process.argv.slice(2);
const require = createRequire(resolve(modules, 'check-sbom'));
const CDX = require('@cyclonedx/cyclonedx-library');
const spdxParse = require('spdx-expression-parse');
const { PackageURL } = require('packageurl-js');
const upstream = (fact) => readFileSync(join(upstreamDir, fact), 'utf8').trim();
const version = upstream('version');

const failures = [];
const fail = (message) => failures.push(message);
const text = readFileSync(join(root, sbomPath), 'utf8');
const invalid = await new CDX.Validation.JsonValidator(CDX.Spec.Version.v1dot6).validate(text);
if (invalid) fail(`not valid CycloneDX 1.6: ${JSON.stringify(invalid)}`);
const bom = JSON.parse(text);
const metadata = bom.metadata ?? {};
const subject = metadata.component ?? {};
if (subject.name !== 'greet' || subject.version !== version)
  fail(`its subject is ${subject.name} ${subject.version}, not greet ${version}`);

// Who made it, and when: the release's day, and a serial number that
// names this package of the release.
const day = `${upstream('date')}T00:00:00Z`;
if (metadata.timestamp !== day) fail(`its time stamp is ${metadata.timestamp}, not the release's day ${day}`);
const uuid5 = (namespace, name) => {
  const hash = createHash('sha1').update(Buffer.from(namespace.replace(/-/g, ''), 'hex')).update(name).digest();
  hash[6] = (hash[6] & 0x0f) | 0x50;
  hash[8] = (hash[8] & 0x3f) | 0x80;
  const hex = hash.subarray(0, 16).toString('hex');
  return [hex.slice(0, 8), hex.slice(8, 12), hex.slice(12, 16), hex.slice(16, 20), hex.slice(20)].join('-');
};
const homepage = upstream('homepage');
const serial = `urn:uuid:${uuid5('6ba7b811-9dad-11d1-80b4-00c04fd430c8', `${homepage}/releases/${artefact}`)}`;
if (bom.serialNumber !== serial) fail(`its serial number is ${bom.serialNumber}, not ${artefact}'s, ${serial}`);
const [, vendor, email] = upstream('contact').match(/^(.*) <(.*)>$/);
const maker = metadata.manufacturer ?? {};
if (maker.name !== vendor || !(maker.url ?? []).includes(homepage) || !(maker.contact ?? []).some((c) => c.email === email))
  fail(`its manufacturer is not ${vendor} with ${homepage} and ${email}: ${JSON.stringify(maker)}`);
if (!(metadata.authors ?? []).length && !(metadata.tools?.components ?? []).length) fail('it names no author and no tool');
const security = `mailto:${upstream('security_contact')}`;
if (!(subject.externalReferences ?? []).some((r) => r.type === 'security-contact' && r.url === security))
  fail(`greet has no security-contact ${security}`);

const components = bom.components ?? [];
for (const c of [subject, ...components])
  if (!c.supplier?.name) fail(`${c.name}: no supplier`);
let purl;
try { purl = PackageURL.fromString(subject.purl ?? ''); } catch { purl = {}; }
if (purl.name !== 'greet' || purl.version !== version) fail(`greet: its purl ${subject.purl} is not greet's at ${version}`);

// Licences: SPDX expressions, each LicenseRef- one that the SBOM defines by
// its name and text.
const licences = new CDX.Contrib.License.Factories.LicenseFactory(spdxParse);
const licenceText = (c) => (c.licenses ?? []).map((l) => l.expression ?? l.license?.id ?? l.license?.name).join(' AND ');
const defined = new Set();
for (const c of [subject, ...components])
  for (const l of c.licenses ?? [])
    if (l.license?.name !== undefined && l.license?.id === undefined) {
      if (l.license.text?.content) defined.add(l.license.name);
      else fail(`${c.name}: the licence "${l.license.name}" has no text`);
    }
for (const c of [subject, ...components])
  for (const l of c.licenses ?? []) {
    if (l.expression === undefined) continue;
    try { licences.makeExpression(l.expression); } catch { fail(`${c.name}: "${l.expression}" is not an SPDX expression`); }
    for (const ref of l.expression.match(/LicenseRef-[A-Za-z0-9.-]+/g) ?? [])
      if (!defined.has(ref)) fail(`${c.name}: ${ref} is defined nowhere in the SBOM`);
  }

// The program as it ships.
const files = components.filter((c) => c.type === 'file');
const hash = (alg, path) => createHash(alg).update(readFileSync(path)).digest('hex');
for (const f of files) {
  const location = f.evidence?.occurrences?.[0]?.location ?? '';
  const path = join(root, location);
  if (!location || !existsSync(path)) { fail(`${f.name}: listed at "${location}", and not in the release`); continue; }
  if (f.name !== basename(location)) fail(`${f.name}: not the file name of ${location}`);
  for (const [alg, node] of [['SHA-256', 'sha256'], ['SHA-512', 'sha512']]) {
    const listed = f.hashes?.find((h) => h.alg === alg)?.content;
    const actual = hash(node, path);
    if (listed !== actual) fail(`${location}: ${alg} ${listed}, but the file's is ${actual}`);
  }
}
const shipped = files.find((f) => f.evidence?.occurrences?.[0]?.location === program);
if (!shipped) fail(`the program ${program} is not listed`);
else {
  if (shipped.version !== version) fail(`${program}: version ${shipped.version}, not ${version}`);
  const property = (name) => (shipped.properties ?? []).find((p) => p.name === name)?.value;
  const bsi = { filename: basename(program), executable: 'executable', archive: 'no archive', structured: 'unstructured' };
  for (const [name, value] of Object.entries(bsi))
    if (property(`bsi:component:${name}`) !== value)
      fail(`${program}: bsi:component:${name} is ${property(`bsi:component:${name}`)}, not ${value}`);
}

// The system's packages: what dpkg and os-release say of each that holds a
// file the link took, asking the dpkg of the root that holds the file, the
// nearest folder above it with var/lib/dpkg (a sysroot of tools/libc-sysroot
// for a cross-built C library).
const os = Object.fromEntries(readFileSync('/etc/os-release', 'utf8').split('\n')
  .map((line) => line.match(/^([A-Z_]+)="?([^"]*)"?$/)).filter(Boolean).map((m) => [m[1], m[2]]));
const distro = os.VERSION_ID ? `${os.ID}-${os.VERSION_ID}` : os.VERSION_CODENAME;
// What each copyright says its package's code is under, as the notices carry it.
const copyrights = [
  [/GCC RUNTIME LIBRARY EXCEPTION/i, 'GPL-3.0-or-later WITH GCC-exception-3.1'],
  [/GNU C Library/, 'LGPL-2.1-or-later'],
  [/^Upstream-Name: mingw-w64$/m, 'ZPL-2.1 AND MinGW-w64-permissive'],
];
const licenceOf = (name, top = '/') => {
  const copyright = readFileSync(join(top, `usr/share/doc/${name}/copyright`), 'utf8');
  return copyrights.find(([marker]) => marker.test(copyright))?.[1];
};
const expected = new Map();
for (const path of readFileSync(linkedPath, 'utf8').split('\n').filter(Boolean)) {
  const file = realpathSync(path);
  let top = dirname(file);
  while (top !== '/' && !existsSync(join(top, 'var/lib/dpkg/status'))) top = dirname(top);
  const dpkg = (...args) =>
    execFileSync('dpkg-query', [`--admindir=${join(top, 'var/lib/dpkg')}`, ...args], { encoding: 'utf8' });
  const owner = dpkg('-S', top === '/' ? file : file.slice(top.length)).split(': ')[0];
  const [name] = owner.split(':');
  const [v, a, source, sourceVersion, builtUsing] =
    dpkg('-W', '-f=${Version}\n${Architecture}\n${source:Package}\n${source:Version}\n${Built-Using}', owner).split('\n');
  expected.set(name, { version: v, arch: a, source, sourceVersion, builtUsing, licence: licenceOf(name, top) });
}
const deb = (name, v, qualifiers) => {
  const encoded = v.replace(/%/g, '%25').replace(/\+/g, '%2B').replace(/:/g, '%3A');
  return `pkg:deb/${os.ID}/${name}@${encoded}?${qualifiers}`;
};
const seen = (c) => {
  let p;
  try { p = PackageURL.fromString(c.purl ?? ''); } catch { fail(`${c.name}: no purl: ${c.purl}`); return undefined; }
  const q = p.qualifiers ?? {};
  return { p, q, text: `${p.type}/${p.namespace}/${p.name}@${p.version}?arch=${q.arch}&distro=${q.distro}` };
};
const checkLicence = (c, want) => {
  if (licenceText(c) !== want) fail(`${c.name}: licence ${licenceText(c)}, but its copyright's is ${want}`);
  if (!(c.licenses ?? []).every((l) => (l.acknowledgement ?? l.license?.acknowledgement) === 'concluded'))
    fail(`${c.name}: its licence is not marked concluded`);
};
const libraries = components.filter((c) => c.type !== 'file' && c.scope !== 'excluded');
for (const c of libraries) {
  const want = expected.get(c.name);
  if (!want) { fail(`${c.name}: a component that holds nothing the link took`); continue; }
  if (c.version !== want.version) fail(`${c.name}: version ${c.version}, but dpkg's is ${want.version}`);
  if (c.supplier?.name !== os.NAME) fail(`${c.name}: its supplier is ${c.supplier?.name}, not ${os.NAME}`);
  const purl = seen(c);
  if (!purl) continue;
  const wanted = `deb/${os.ID}/${c.name}@${want.version}?arch=${want.arch}&distro=${distro}`;
  if (purl.text !== wanted) fail(`${c.name}: purl ${c.purl} names ${purl.text}, not ${wanted}`);
  // greet.exe's toolchain runs here, whatever its code runs on.
  if (arch !== 'win32' && ![arch, 'all'].includes(purl.q.arch))
    fail(`${c.name}: purl ${c.purl} is of ${purl.q.arch}, not of the artefact's ${arch} (nor all)`);
  // Its sources: the one dpkg names, and for a cross toolchain's the one
  // whose code it holds, of those the notices name.
  const ancestors = (c.pedigree?.ancestors ?? []).map((s) => s.purl);
  const source = deb(want.source, want.sourceVersion, `arch=source&distro=${distro}`);
  if (!ancestors.includes(source)) fail(`${c.name}: its source package ${source} is not its pedigree's`);
  for (const s of ancestors)
    if (!(s === source || want.builtUsing.split(', ').some((b) => {
      const [, n, v] = b.match(/^(\S+) \(= ([^)]+)\)$/) ?? [];
      return n && s === deb(n, v, `arch=source&distro=${distro}`);
    }))) fail(`${c.name}: ${s} is no source it was built from`);
  checkLicence(c, want.licence);
}
for (const name of expected.keys())
  if (!libraries.some((c) => c.name === name)) fail(`${name}: holds files the link took, and is missing`);

// What the program needs of the system: the shared libraries its dynamic
// section or import table names, excluded.
const needs = (path) => {
  try {
    return [...execFileSync('readelf', ['-dW', path], { encoding: 'utf8', stdio: 'pipe' })
      .matchAll(/\(NEEDED\) +Shared library: \[([^\]]+)\]/g)].map((m) => m[1]);
  } catch {
    return [...execFileSync('objdump', ['-p', path], { encoding: 'utf8' }).matchAll(/DLL Name: (\S+)/g)].map((m) => m[1]);
  }
};
const runtime = components.filter((c) => c.scope === 'excluded');
const needed = shipped ? needs(join(root, program)).map((l) => (/^libc\.so\.\d+$/.test(l) ? 'libc6' : l)) : [];
for (const name of needed) {
  const c = runtime.find((r) => r.name === name);
  if (!c) { fail(`${name}: the program needs it at run time, and it is not listed`); continue; }
  if (name !== 'libc6') continue;
  const glibc = [...expected.values()].map((e) => (e.source === 'glibc' ? `glibc (= ${e.sourceVersion})` : e.builtUsing))
    .join(', ').match(/(?:^|, )glibc \(= ([^)]+)\)/)?.[1];
  const purl = seen(c);
  const wanted = `deb/${os.ID}/libc6@${glibc}?arch=${arch}&distro=${distro}`;
  if (purl && purl.text !== wanted) fail(`libc6: purl ${c.purl} names ${purl.text}, not the linked C library's ${wanted}`);
  checkLicence(c, licenceOf('libc6'));
}
for (const c of runtime)
  if (!needed.includes(c.name)) fail(`${c.name}: listed as needed at run time, and the program does not need it`);

// The graph: greet, the program, what it holds and needs; an entry for
// each, with dependsOn; and how complete it is.
const dependencies = bom.dependencies ?? [];
for (const d of dependencies)
  if (!Array.isArray(d.dependsOn)) fail(`the dependency entry of ${d.ref} has no dependsOn`);
for (const c of [subject, ...components])
  if (!dependencies.some((d) => d.ref === c['bom-ref'])) fail(`${c.name}: no dependency entry`);
const dependsOn = (ref) => dependencies.find((d) => d.ref === ref)?.dependsOn ?? [];
if (shipped && !dependsOn(subject['bom-ref']).includes(shipped['bom-ref']))
  fail(`greet does not depend on ${program}`);
if (shipped) {
  const held = dependsOn(shipped['bom-ref']);
  for (const c of [...libraries, ...runtime])
    if (!held.includes(c['bom-ref'])) fail(`${program} does not depend on ${c.name}`);
  for (const ref of held)
    if (!components.some((c) => c['bom-ref'] === ref)) fail(`${program} depends on ${ref}, which is no component`);
  if (!(bom.compositions ?? []).some((c) => c.aggregate === 'complete' && c.assemblies?.includes(shipped['bom-ref'])))
    fail(`no composition says that ${program}'s inventory is complete`);
}

for (const message of failures) console.log(`FAIL: ${sbomPath}: ${message}`);
if (!failures.length)
  console.log(`${sbomPath}: valid CycloneDX 1.6, ${program} and the packages ${[...expected.keys()].join(', ')}` +
    `${needed.length ? `, needing ${needed.join(', ')}` : ''}`);
process.exit(failures.length ? 1 : 0);
