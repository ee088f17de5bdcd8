#!/bin/sh
# SPDX-FileCopyrightText: 2026 the greet developers
# SPDX-License-Identifier: MIT
# Run last: fails on anything that the tests left in HOME and TMPDIR, which
# are the build tree's, and empties them for the next run; and on a file in
# /var/tmp that names the build tree.
# usage: leftovers.sh HOME_DIR TMP_DIR BUILD_DIR
set -u
home=$1 tmp=$2 build=$3
failed=0
for dir in "$home" "$tmp"; do
  left=$(find "$dir" -mindepth 1 -maxdepth 3)
  [ -z "$left" ] || { echo "FAIL: left in $dir:"; echo "$left"; failed=1; }
  find "$dir" -mindepth 1 -delete
done
left=$(find /var/tmp -xdev -type f -exec grep -lsF "$build" {} + 2>/dev/null)
[ -z "$left" ] || { echo "FAIL: left in /var/tmp:"; echo "$left"; failed=1; }
exit "$failed"
