#!/bin/sh
# SPDX-FileCopyrightText: 2026 the greet developers
# SPDX-License-Identifier: MIT
# Builds the .rpm and its source rpm as a packager does, `rpmbuild -ta` on the
# source tarball that tools/dist makes, its tests run by %check, into
# WORK_DIR, with the link map's reading of greet (greet.linked). rpmbuild
# cannot work in, or read a tarball from, a path with spaces: there, it
# works in a folder of the system's temporary one.
# usage: rpm.sh SOURCE_DIR WORK_DIR
set -eu
src=$1 work=$2
rm -rf "$work"
mkdir -p "$work"
top=$work/rpmbuild
case $work in
*[!A-Za-z0-9/._-]*)
  top=$(env -u TMPDIR mktemp -d)
  trap 'rm -rf "$top"' EXIT ;;
esac
mkdir -p "$top/tmp"
tarball=$(sh "$src/tools/dist" "$top")
# The build needs what the suite does; rpm's database on Debian knows none of it.
# Its scripts go into the build's folder, not /var/tmp.
rpmbuild -ta --nodeps --noclean --define "_topdir $top" --define "_tmppath $top/tmp" \
  --define "_smp_mflags -j${CMAKE_BUILD_PARALLEL_LEVEL:-2}" "$tarball" >"$work/build.log" 2>&1 || { cat "$work/build.log"; exit 1; }
grep -E '^[0-9]+% tests passed' "$work/build.log" || { echo "FAIL: %check ran no tests"; exit 1; }
cp "$top"/RPMS/*/*.rpm "$top"/SRPMS/*.rpm "$top"/BUILD/greet-*/build/greet.linked "$work"
