#!/bin/sh
# SPDX-FileCopyrightText: 2026 the greet developers
# SPDX-License-Identifier: MIT
# Shows check-sbom.mjs wrong SBOMs: for each row of the table, the release
# PACKAGE (a .tar.gz, whose program's link took LINKED) unpacked, with its
# SBOM changed in one way, which the check must reject for that reason.
# usage: wrong-sbom.sh PACKAGE LINKED VERSION MODULES SCRATCH
set -u
package=$1 linked=$2 version=$3 modules=$4 scratch=$5
here=$(dirname "$0")
top=$(basename "$package" .tar.gz)
sbom=share/doc/greet/greet.cdx.json
rm -rf "$scratch" && mkdir -p "$scratch/release" && tar -xzf "$package" -C "$scratch/release" || exit 1
# edit FILE JS: the SBOM FILE changed by JS, run on bom (and lib, its first package).
edit() {
  node -e 'const fs = require("fs"), file = process.argv[1], bom = JSON.parse(fs.readFileSync(file)),
      lib = bom.components.find((c) => c.type === "library");
    eval(process.argv[2]);
    fs.writeFileSync(file, JSON.stringify(bom, null, 2));' "$1" "$2"
}

failed=0
while IFS='|' read -r mistake says js; do
  tree=$scratch/$mistake
  cp -R "$scratch/release/$top" "$tree"
  edit "$tree/$sbom" "$js" || { echo "FAIL: $mistake: the edit did not apply"; failed=1; continue; }
  said=$(node "$here/check-sbom.mjs" "$modules" "$tree" "$sbom" bin/greet "$linked" "$version" 2>&1) &&
    { echo "FAIL: $mistake: check-sbom.mjs accepts it:"; echo "$said"; failed=1; continue; }
  echo "$said" | grep -q "^FAIL: $sbom: $says" ||
    { echo "FAIL: $mistake: not rejected for its reason, \"$says\":"; echo "$said"; failed=1; continue; }
  echo "$mistake: rejected: $(echo "$said" | head -n 1)"
done <<END
a_package_missing|libgcc-[0-9]*-dev: holds files the link took, and is missing|bom.components = bom.components.filter((c) => !c.name.startsWith("libgcc"))
a_package_too_many|zlib1g: a component that holds nothing the link took|bom.components.push({ ...lib, name: "zlib1g", "bom-ref": "zlib1g", purl: "pkg:deb/debian/zlib1g@1%3A1.2.13?arch=amd64" })
wrong_hash|bin/greet: SHA-256 .*, but the file's is|bom.components[0].hashes[0].content = "0".repeat(64)
a_changed_program|bin/greet: SHA-256 .*, but the file's is|fs.appendFileSync(file.replace("$sbom", "bin/greet"), "-")
licence_not_spdx|[^:]*: "GNU LGPL 2.1 or later" is not an SPDX expression|lib.licenses = [{ expression: "GNU LGPL 2.1 or later" }]
version_sharing_a_prefix|[^:]*: version .*0, but dpkg's is|lib.version += "0"
purl_of_another_version|[^:]*: purl .* names deb/debian/[^ ]*@1:|lib.purl = lib.purl.replace("@", "@1%3A")
greet_of_another_version|its subject is greet $version.1, not greet $version|bom.metadata.component.version += ".1"
program_not_listed|the program bin/greet is not listed|bom.components = bom.components.filter((c) => c.type !== "file")
not_depending_on_a_package|bin/greet does not depend on |bom.dependencies[1].dependsOn.pop()
a_field_cyclonedx_1.6_does_not_have|not valid CycloneDX 1.6: .*additionalProperty.*arch|lib.arch = "amd64"
END
[ "$failed" = 0 ] && echo "every wrong SBOM rejected for its reason"
exit "$failed"
