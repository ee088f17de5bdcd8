#!/bin/sh
# SPDX-FileCopyrightText: 2026 the greet developers
# SPDX-License-Identifier: MIT
# Builds the .rpm, its debug packages and its source rpm as a packager does,
# `rpmbuild -ta` on the release tarball that tools/dist makes, its tests run
# by %check, into WORK_DIR, with the link map's reading of greet
# (greet.linked). It builds under Fedora's settings written out for Debian's
# rpm (fedora/: debug packages, Fedora's flags, package notes), with %cmake
# and its siblings from packaging/cmake.macros. The log must show greet's
# compile line with those flags, and every case passed. With MISTAKE, greet
# in the tarball is the stand-in that makes that mistake: %check must stop
# the build, and that log must not pass for one whose tests all passed.
# rpmbuild cannot work in, or read a tarball from, a path with spaces:
# there, it works in a folder of the system's temporary one.
# usage: rpm.sh SOURCE_DIR WORK_DIR [MISTAKE]
set -eu
src=$1 work=$2 mistake=${3-}
# As Fedora's build system builds, whatever the caller's umask: the source
# rpm's files readable by all, as rpmlint wants them.
umask 022
here=$(cd "$(dirname "$0")" && pwd)
rm -rf "$work"
mkdir -p "$work"
top=$work/rpmbuild
case $work in
*[!A-Za-z0-9/._-]*)
  top=$(env -u TMPDIR mktemp -d)
  trap 'rm -rf "$top"' EXIT ;;
esac
mkdir -p "$top/tmp"
sh "$here/../copy-source.sh" "$src" "$work/source" "$work"
tarball=$(sh "$work/source/tools/dist" "$top") || { echo "FAIL: tools/dist made no release tarball"; exit 1; }
if [ -n "$mistake" ]; then
  tar -xzf "$tarball" -C "$top"
  { echo "#define MISTAKE \"$mistake\""; cat "$src/tests/standin.cpp"; } >"$top/$(basename "$tarball" .tar.gz)/src/main.cpp"
  (cd "$top" && tar -czf "$tarball" "$(basename "$tarball" .tar.gz)")
fi
# The linker script goes on the link line: from the plain folder too.
cp "$here/fedora/package-note.ld" "$top/"
sed "s|@NOTE@|$top/package-note.ld|" "$here/fedora/rpmmacros.in" >"$top/fedora.macros"
set -- --load "$top/fedora.macros" --load "$src/packaging/cmake.macros" --define "_topdir $top"
flags=$(rpm "$@" --eval '%{build_cxxflags}')
# Every case of the table ran and passed.
passed() { grep -Eq '^100% tests passed, 0 tests failed out of [1-9][0-9]*$' "$1"; }
# The build needs what the suite does; rpm's database on Debian knows none of it.
# Its scripts go into the build's folder, not /var/tmp, and what the
# compiler and find-debuginfo make there too: neither takes a path with spaces.
if TMPDIR=$top/tmp rpmbuild -ta --nodeps --noclean "$@" --define "_tmppath $top/tmp" \
  --define "_smp_mflags -j${CMAKE_BUILD_PARALLEL_LEVEL:-2}" "$tarball" >"$work/build.log" 2>&1; then
  built=yes
else
  built=
fi
if [ -n "$mistake" ]; then
  failed=0
  [ -z "$built" ] || { echo "FAIL: the .rpm of a greet whose case table fails was built: %check did not stop it"; failed=1; }
  grep -q 'Bad exit status from .*(%check)' "$work/build.log" || { echo "FAIL: the build did not stop in %check"; failed=1; }
  ! passed "$work/build.log" || { echo "FAIL: a log whose case table failed passes for one whose cases all passed"; failed=1; }
  grep -E '^[0-9]+% tests passed' "$work/build.log" || :
  exit "$failed"
fi
[ -n "$built" ] || { cat "$work/build.log"; echo "FAIL: rpmbuild -ta failed"; exit 1; }
# What the log says of the tests, if anything: under set -e, a grep that
# finds nothing would end the script before it says why.
passed "$work/build.log" || {
  grep -E '^[0-9]+% tests passed|Failed|Not Run' "$work/build.log" || :
  echo "FAIL: %check did not run every case and pass"
  exit 1
}
grep -F -- "$flags" "$work/build.log" | grep -q -- ' -c [^ ]*/src/main\.cpp$' ||
  { echo "FAIL: the log shows no compile line of src/main.cpp with the build's flags ($flags)"; exit 1; }
cp "$top"/RPMS/*/*.rpm "$top"/SRPMS/*.rpm "$top"/BUILD/greet-*/*-build/greet.linked "$work"
