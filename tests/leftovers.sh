#!/bin/sh
# SPDX-FileCopyrightText: 2026 the greet developers
# SPDX-License-Identifier: MIT
# Run last: fails on anything that the tests left in HOME and TMPDIR, which
# are the build tree's, on a file in /var/tmp that names the build tree, and
# on a mount under it. What this run left and what an earlier one left (older
# than STARTED, which CTest touches as it reads the tests) are told apart.
# HOME, TMPDIR and those files of /var/tmp are emptied for the next run.
# usage: leftovers.sh HOME_DIR TMP_DIR BUILD_DIR STARTED
set -u
home=$1 tmp=$2 build=$3 started=$4
failed=0
[ -e "$started" ] || touch -d @0 "$started"
# left WHERE THIS EARLIER: fails on the paths of this run and of an earlier one.
left() {
  [ -z "$2" ] || { echo "FAIL: left in $1 by this run:"; echo "$2"; failed=1; }
  [ -z "$3" ] || { echo "FAIL: left in $1 by an earlier run, before this one began:"; echo "$3"; failed=1; }
}
for dir in "$home" "$tmp"; do
  left "$dir" "$(find "$dir" -mindepth 1 -maxdepth 3 -newer "$started")" \
    "$(find "$dir" -mindepth 1 -maxdepth 3 ! -newer "$started")"
  find "$dir" -mindepth 1 -delete
done
named() { find /var/tmp -xdev -type f "$@" -exec grep -lsF "$build" {} + 2>/dev/null; }
this=$(named -newer "$started") earlier=$(named ! -newer "$started")
left /var/tmp "$this" "$earlier"
printf '%s\n' "$this" "$earlier" | while IFS= read -r file; do [ -z "$file" ] || rm -f "$file"; done
# /proc/mounts writes a space, tab or backslash of a path as an octal escape.
mounts=$(tree=$(printf '%s' "$build" | sed 's/\\/\\134/g; s/ /\\040/g; s/\t/\\011/g') \
  awk '$2 == ENVIRON["tree"] || index($2, ENVIRON["tree"] "/") == 1 { print $2 }' /proc/mounts)
[ -z "$mounts" ] || { echo "FAIL: mounted under $build:"; echo "$mounts"; failed=1; }
exit "$failed"
