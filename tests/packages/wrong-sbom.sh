#!/bin/sh
# SPDX-FileCopyrightText: 2026 the greet developers
# SPDX-License-Identifier: MIT
# Shows check-sbom.mjs wrong SBOMs: for each row of the table, the release
# PACKAGE (a .tar.gz for the Debian architecture ARCH, whose program's link
# took LINKED) unpacked, with its SBOM changed in one way, which the check
# must reject for that reason.
# usage: wrong-sbom.sh PACKAGE LINKED SOURCE_DIR MODULES SCRATCH ARCH
set -u
package=$1 linked=$2 src=$3 modules=$4 scratch=$5 arch=$6
here=$(dirname "$0")
top=$(basename "$package" .tar.gz)
sbom=share/doc/greet/greet.cdx.json
rm -rf "$scratch" && mkdir -p "$scratch/release" "$scratch/upstream" && tar -xzf "$package" -C "$scratch/release" &&
  cmake -DSOURCE_DIR="$src" -DOUTPUT_DIR="$scratch/upstream" -P "$here/write-release-facts.cmake" || exit 1
version=$(cat "$scratch/upstream/version")
other=arm64
[ "$arch" != arm64 ] || other=amd64
# edit FILE JS: the SBOM FILE changed by JS, run on bom (and lib, its first
# package, and exe, the program).
edit() {
  node -e 'const fs = require("fs"), file = process.argv[1], bom = JSON.parse(fs.readFileSync(file)),
      lib = bom.components.find((c) => c.type === "library"), exe = bom.components.find((c) => c.type === "file"),
      gcc = bom.components.find((c) => c.name.startsWith("libgcc"));
    eval(process.argv[2]);
    fs.writeFileSync(file, JSON.stringify(bom, null, 2));' "$1" "$2"
}

failed=0
while IFS='|' read -r mistake says js; do
  tree=$scratch/$mistake
  cp -R "$scratch/release/$top" "$tree"
  edit "$tree/$sbom" "$js" || { echo "FAIL: $mistake: the edit did not apply"; failed=1; continue; }
  said=$(node "$here/check-sbom.mjs" "$modules" "$tree" "$sbom" bin/greet "$linked" "$scratch/upstream" "$top" "$arch" 2>&1) &&
    { echo "FAIL: $mistake: check-sbom.mjs accepts it:"; echo "$said"; failed=1; continue; }
  echo "$said" | grep -q "^FAIL: $sbom: $says" ||
    { echo "FAIL: $mistake: not rejected for its reason, \"$says\":"; echo "$said"; failed=1; continue; }
  echo "$mistake: rejected: $(echo "$said" | head -n 1)"
done <<END
a_package_missing|libgcc-[0-9]*-dev: holds files the link took, and is missing|bom.components = bom.components.filter((c) => !c.name.startsWith("libgcc"))
a_package_too_many|zlib1g: a component that holds nothing the link took|bom.components.push({ ...lib, name: "zlib1g", "bom-ref": "zlib1g", purl: "pkg:deb/debian/zlib1g@1%3A1.2.13?arch=amd64" })
wrong_hash|bin/greet: SHA-256 .*, but the file's is|exe.hashes[0].content = "0".repeat(64)
wrong_sha512|bin/greet: SHA-512 .*, but the file's is|exe.hashes[1].content = "0".repeat(128)
no_sha512|bin/greet: SHA-512 undefined, but the file's is|exe.hashes.pop()
a_changed_program|bin/greet: SHA-256 .*, but the file's is|fs.appendFileSync(file.replace("$sbom", "bin/greet"), "-")
licence_not_spdx|[^:]*: "GNU LGPL 2.1 or later" is not an SPDX expression|lib.licenses = [{ expression: "GNU LGPL 2.1 or later", acknowledgement: "concluded" }]
licence_swapped|libc6-dev: licence GPL-3.0-or-later WITH GCC-exception-3.1, but its copyright's is LGPL-2.1-or-later|lib.licenses = gcc.licenses
licence_not_concluded|[^:]*: its licence is not marked concluded|delete lib.licenses[0].acknowledgement
licence_ref_undefined|[^:]*: LicenseRef-glibc-permissive is defined nowhere in the SBOM|lib.licenses[0].expression += " AND LicenseRef-glibc-permissive"
licence_without_text|[^:]*: the licence "glibc-permissive" has no text|lib.licenses = [{ license: { name: "glibc-permissive", acknowledgement: "concluded" } }]
version_sharing_a_prefix|[^:]*: version .*0, but dpkg's is|lib.version += "0"
purl_of_another_version|[^:]*: purl .* names deb/debian/[^ ]*@1:|lib.purl = lib.purl.replace("@", "@1%3A")
purl_of_another_architecture|[^:]*: purl .* is of $other, not of the artefact's $arch|lib.purl = lib.purl.replace(/arch=[^&]*/, "arch=$other")
purl_without_distro|[^:]*: purl .* names .*&distro=undefined, not|lib.purl = lib.purl.replace(/&distro=[^&]*/, "")
no_source_package|[^:]*: its source package pkg:deb/.*arch=source.* is not its pedigree's|delete lib.pedigree
source_of_another_version|[^:]*: pkg:deb/[^ ]*@1%3A[^ ]* is no source it was built from|lib.pedigree.ancestors[0].purl = lib.pedigree.ancestors[0].purl.replace("@", "@1%3A")
greet_of_another_version|its subject is greet $version.1, not greet $version|bom.metadata.component.version += ".1"
greet_without_purl|greet: its purl undefined is not greet's|delete bom.metadata.component.purl
program_not_listed|the program bin/greet is not listed|bom.components = bom.components.filter((c) => c.type !== "file")
program_by_its_path|bin/greet: not the file name of bin/greet|exe.name = "bin/greet"
program_without_version|bin/greet: version undefined, not $version|delete exe.version
program_not_executable|bin/greet: bsi:component:executable is non-executable, not executable|exe.properties.find((p) => p.name === "bsi:component:executable").value = "non-executable"
program_without_archive_property|bin/greet: bsi:component:archive is undefined|exe.properties = exe.properties.filter((p) => p.name !== "bsi:component:archive")
program_without_structured_property|bin/greet: bsi:component:structured is undefined|exe.properties = exe.properties.filter((p) => p.name !== "bsi:component:structured")
program_without_filename_property|bin/greet: bsi:component:filename is undefined|exe.properties = exe.properties.filter((p) => p.name !== "bsi:component:filename")
no_time_stamp|its time stamp is undefined, not the release's day|delete bom.metadata.timestamp
time_stamp_of_the_build|its time stamp is .*, not the release's day|bom.metadata.timestamp = new Date().toISOString().replace(/[.][0-9]*/, "")
no_serial_number|its serial number is undefined|delete bom.serialNumber
serial_number_of_another_package|its serial number is urn:uuid:.*, not $top's|bom.serialNumber = "urn:uuid:3e671687-395b-41f5-a30f-a58921a69b79"
no_manufacturer|its manufacturer is not |delete bom.metadata.manufacturer
manufacturer_without_contact|its manufacturer is not |delete bom.metadata.manufacturer.contact
no_author_nor_tool|it names no author and no tool|delete bom.metadata.authors; delete bom.metadata.tools
no_security_contact|greet has no security-contact mailto:|bom.metadata.component.externalReferences = bom.metadata.component.externalReferences.filter((r) => r.type !== "security-contact")
a_component_without_supplier|[^:]*: no supplier|delete lib.supplier
a_debian_package_of_another_supplier|[^:]*: its supplier is greet developers, not |lib.supplier = bom.metadata.manufacturer
a_need_the_program_does_not_have|libc6: listed as needed at run time, and the program does not need it|bom.components.push({ type: "library", "bom-ref": "libc6", name: "libc6", scope: "excluded", supplier: lib.supplier }); bom.dependencies.push({ ref: "libc6", dependsOn: [] }); bom.dependencies[1].dependsOn.push("libc6")
not_depending_on_a_package|bin/greet does not depend on |bom.dependencies[1].dependsOn.pop()
a_leaf_without_depends_on|the dependency entry of [^ ]* has no dependsOn|delete bom.dependencies[2].dependsOn
a_component_without_dependency_entry|[^:]*: no dependency entry|bom.dependencies.pop()
no_composition|no composition says that bin/greet's inventory is complete|delete bom.compositions
a_field_cyclonedx_1.6_does_not_have|not valid CycloneDX 1.6: .*additionalProperty.*arch|lib.arch = "amd64"
END
[ "$failed" = 0 ] && echo "every wrong SBOM rejected for its reason"
exit "$failed"
