#!/bin/sh
# SPDX-FileCopyrightText: 2026 the greet developers
# SPDX-License-Identifier: MIT
# Checks the SBOM that a release's .tar.gz or .zip carries against the
# release itself and what the link of its program took (LINKED), with
# check-sbom.mjs.
# usage: check-sbom.sh PACKAGE LINKED VERSION MODULES
set -u
package=$1 linked=$2 version=$3 modules=$4
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
case $package in
*.tar.gz) tar -xzf "$package" -C "$scratch" && top=$(basename "$package" .tar.gz)
  program=bin/greet sbom=share/doc/greet/greet.cdx.json ;;
*.zip) unzip -q "$package" -d "$scratch" && top=$(basename "$package" .zip) program=greet.exe sbom=greet.cdx.json ;;
esac || exit 1
[ -f "$scratch/$top/$sbom" ] || { echo "FAIL: $package carries no $sbom"; exit 1; }
node "$(dirname "$0")/check-sbom.mjs" "$modules" "$scratch/$top" "$sbom" "$program" "$linked" "$version"
