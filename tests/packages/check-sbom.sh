#!/bin/sh
# SPDX-FileCopyrightText: 2026 the greet developers
# SPDX-License-Identifier: MIT
# Checks the SBOM that a release's .tar.gz or .zip carries against the
# release itself, upstream's facts (packaging/release.cmake, as
# write-release-facts.cmake reads it from SOURCE_DIR), what the link of its
# program took (LINKED) and the Debian architecture it is for (ARCH, win32 for the
# zip), with check-sbom.mjs.
# usage: check-sbom.sh PACKAGE LINKED SOURCE_DIR MODULES ARCH
set -u
package=$1 linked=$2 src=$3 modules=$4 arch=$5
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
case $package in
*.tar.gz) tar -xzf "$package" -C "$scratch" && top=$(basename "$package" .tar.gz)
  program=bin/greet sbom=share/doc/greet/greet.cdx.json ;;
*.zip) unzip -q "$package" -d "$scratch" && top=$(basename "$package" .zip) program=greet.exe sbom=greet.cdx.json ;;
esac || exit 1
[ -f "$scratch/$top/$sbom" ] || { echo "FAIL: $package carries no $sbom"; exit 1; }
mkdir "$scratch/upstream" && cmake -DSOURCE_DIR="$src" -DOUTPUT_DIR="$scratch/upstream" -P "$(dirname "$0")/write-release-facts.cmake" ||
  exit 1
node "$(dirname "$0")/check-sbom.mjs" "$modules" "$scratch/$top" "$sbom" "$program" "$linked" "$scratch/upstream" "$top" "$arch"
