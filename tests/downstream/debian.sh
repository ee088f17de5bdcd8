#!/bin/sh
# SPDX-FileCopyrightText: 2026 the greet developers
# SPDX-License-Identifier: MIT
# Builds greet as a Debian packager would: a minimal debian/ beside a copy
# of the source, `dh $@ --buildsystem=cmake`, `dpkg-buildpackage -us -uc -b`
# with the tests on (dh_auto_test runs ctest); then lintian on the .deb and
# the hardening checks on the greet it built.
# usage: debian.sh SOURCE_DIR WORK_DIR BUILD_DIR ARCH
set -eu
src=$1 work=$2 build=$3 arch=$4
tests=$(cd "$(dirname "$0")/.." && pwd)
tree=$work/greet
sh "$tests/copy-source.sh" "$src" "$tree" "$build"
mkdir -p "$tree/debian/source"
cp "$src/packaging/changelog" "$tree/debian/changelog"
cp "$build/packaging/debian/copyright" "$tree/debian/copyright"
grep -v '^#' "$src/packaging/lintian-overrides" >"$tree/debian/greet.lintian-overrides"
echo "3.0 (native)" >"$tree/debian/source/format"
cat >"$tree/debian/control" <<'CONTROL'
Source: greet
Section: utils
Priority: optional
Maintainer: greet developers <greet@example.org>
Build-Depends: debhelper-compat (= 13), cmake, libgtest-dev
Standards-Version: 4.6.2
Rules-Requires-Root: no

Package: greet
Architecture: any
Depends: ${shlibs:Depends}, ${misc:Depends}
Description: print the line Hello
 greet writes one line, Hello, to standard output and exits with status 0.
 It ignores its arguments, environment and standard input.
CONTROL
printf '#!/usr/bin/make -f\n%%:\n\tdh $@ --buildsystem=cmake\noverride_dh_auto_configure:\n\tdh_auto_configure -- -DBUILD_TESTING=ON\n' >"$tree/debian/rules"
chmod +x "$tree/debian/rules"

(cd "$tree" && dpkg-buildpackage -us -uc -b) >"$work/build.log" 2>&1 || { cat "$work/build.log"; exit 1; }
grep -E '^[0-9]+% tests passed|tests failed' "$work/build.log"

failed=0
deb=$(ls "$work"/greet_*_"$arch".deb)
sh "$tests/packages/lintian.sh" "$deb" || { echo "FAIL: lintian reports errors or warnings"; failed=1; }
greet=$(ls "$tree"/obj-*/greet)
sh "$tests/check-elf.sh" "$greet" "$arch" default "$(dirname "$greet")/compile_commands.json" || failed=1
sh "$tests/checksec.sh" "$greet" || failed=1
exit "$failed"
