#!/bin/sh
# SPDX-FileCopyrightText: 2026 the greet developers
# SPDX-License-Identifier: MIT
# Builds greet.exe from a copy of the source, then changes each input that
# greet.exe embeds but does not compile (the manifest's template, the
# licence whose copyright the version resource states) and builds again in
# the same tree: greet.exe must hold the change.
# usage: incremental.sh SOURCE_DIR WORK_DIR BUILD_DIR PYTHON3
set -u
src=$1 work=$2 build=$3 python=$4
here=$(cd "$(dirname "$0")" && pwd)
rm -rf "$work"
sh "$here/../copy-source.sh" "$src" "$work/source" "$build" || exit 1
run() { "$@" >>"$work/log" 2>&1 || { cat "$work/log"; echo "FAIL: $*"; exit 1; }; }
run env -u CFLAGS -u CXXFLAGS -u LDFLAGS cmake -S "$work/source" -B "$work/build" --preset windows -DGREET_TEST_KIT=OFF
run cmake --build "$work/build"
failed=0
# holds TEXT ENCODING: greet.exe holds TEXT in that encoding.
holds() {
  "$python" -c 'import sys; sys.exit(sys.argv[2].encode(sys.argv[3]) not in open(sys.argv[1], "rb").read())' \
    "$work/build/greet.exe" "$1" "$2"
}
# One change at a time: a new copyright rewrites greet.rc, which would
# rebuild the resource whatever else changed.
sed -i 's|<assembly |<!-- changed in place --><assembly |' "$work/source/windows/greet.manifest.in"
run cmake --build "$work/build"
holds 'changed in place' utf-8 || { echo "FAIL: greet.exe keeps the manifest it had"; failed=1; }
sed -i 's|^\(Copyright .*\) the greet developers|\1 the greet changers|' "$work/source/LICENSES/MIT.txt"
run cmake --build "$work/build"
holds 'the greet changers' utf-16-le || { echo "FAIL: greet.exe keeps the copyright it had"; failed=1; }
[ "$failed" = 0 ] && echo "greet.exe rebuilt with the new manifest and copyright"
exit "$failed"
