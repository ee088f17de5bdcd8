#!/bin/sh
# SPDX-FileCopyrightText: 2026 the greet developers
# SPDX-License-Identifier: MIT
# Builds, installs and tests greet as on a Linux that is not Debian: in a
# mount namespace of its own where dpkg's programs, /usr/share/doc and
# /usr/share/common-licenses are hidden. The notices must still name each
# library with its licence and version, and carry the licence texts.
# usage: without-dpkg.sh SOURCE_DIR WORK_DIR BUILD_DIR ARCH
set -eu
src=$1 work=$2
rm -rf "$work"
mkdir -p "$work/empty"
export src work
unshare --map-root-user --mount sh -eu -c '
  mount --bind "$work/empty" /usr/share/doc
  mount --bind "$work/empty" /usr/share/common-licenses
  for tool in /usr/bin/dpkg*; do mount --bind /dev/null "$tool"; done
  ! command -v dpkg-query >/dev/null
  cmake -S "$src" -B "$work/build" && cmake --build "$work/build" &&
    cmake --install "$work/build" --prefix "$work/prefix" && ctest --test-dir "$work/build" --output-on-failure
' >"$work.log" 2>&1 || { cat "$work.log"; exit 1; }
grep 'tests passed' "$work.log"

failed=0
notices=$work/prefix/share/doc/greet/THIRD-PARTY-NOTICES
for expected in "^  Version:   2\.[0-9]+$" "^  Version:   GCC [0-9.]+$" "^ *GNU LESSER GENERAL PUBLIC LICENSE$" \
  "^ *GNU GENERAL PUBLIC LICENSE$" "^GCC RUNTIME LIBRARY EXCEPTION$"; do
  grep -Eq "$expected" "$notices" || { echo "FAIL: the notices have no line $expected"; failed=1; }
done
[ "$failed" = 0 ] && echo "built, installed and tested without dpkg; the notices name versions and carry the licences"
exit "$failed"
