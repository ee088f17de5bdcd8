#!/bin/sh
# SPDX-FileCopyrightText: 2026 the greet developers
# SPDX-License-Identifier: MIT
# Checks that each CTest prefix of HACKING.md's table of the suite selects a
# test of this build (<arch> stands for any architecture).
# usage: hacking-prefixes.sh HACKING.md CTEST BUILD_DIR
set -u
hacking=$1 ctest=$2 build=$3
failed=0
prefixes=$(sed -n '/^| CTest prefix |/,/^$/p' "$hacking" | sed -n 's/^| \([^|]*\) |.*/\1/p' | grep -o '`[^`]*`' | tr -d '`')
[ -n "$prefixes" ] || { echo "FAIL: no table of CTest prefixes in $hacking"; exit 1; }
for prefix in $prefixes; do
  pattern=^$(printf '%s' "$prefix" | sed 's/[.]/[.]/g; s/<arch>/[a-z0-9]+/g')
  "$ctest" --test-dir "$build" -N -R "$pattern" | grep -q '^Total Tests: [1-9]' ||
    { echo "FAIL: no test's name starts with $prefix"; failed=1; }
done
[ "$failed" = 0 ] && echo "each prefix of $hacking selects a test:" $prefixes
exit "$failed"
