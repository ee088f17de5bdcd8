#!/bin/sh
# SPDX-FileCopyrightText: 2026 the greet developers
# SPDX-License-Identifier: MIT
# Checks HACKING.md's map of the suite against this build: each leg's
# paragraph "Label `L`; names begin with `P`, ..." gives a label that selects
# tests, each name a test with that label (<arch> stands for any
# architecture); every label of the suite has such a paragraph; and each
# label of the table of what to run after a change selects tests.
# CTest writes the log of a run, Testing/Temporary/LastTest.log, into the
# tree it lists, even with -N: it lists a copy of the build's test files in
# a tree of its own, so that the log of the suite's run holds every test,
# without home-and-tmp.cmake, whose reading marks the start of a run.
# usage: hacking-prefixes.sh HACKING.md CTEST BUILD_DIR WORK_DIR
set -u
hacking=$1 ctest=$2 build=$3 work=$4
rm -rf "$work"
mkdir -p "$work"
files=$(cd "$build" && find . -name CTestTestfile.cmake)
printf '%s\n' "$files" | (cd "$build" && xargs -d '\n' cp --parents -t "$work") &&
  find "$work" -name CTestTestfile.cmake -exec sed -i '/^include(".*\/home-and-tmp\.cmake")$/d' {} + ||
  { echo "FAIL: cannot copy the test files of $build"; exit 1; }
failed=0
fail() { echo "FAIL: $*"; failed=1; }
count() { "$ctest" --test-dir "$work" -N "$@" | sed -n 's/^Total Tests: //p'; }

# One line per leg: its label, then its names.
legs=$(awk '/^Label `/ { leg = 1; line = "" } leg && /^$/ { print line; leg = 0 } leg { line = line " " $0 }
  END { if (leg) print line }' "$hacking" | while read -r paragraph; do
  printf '%s\n' "$paragraph" | grep -o '`[^`]*`' | tr -d '`' | tr '\n' ' '
  echo
done)
[ -n "$legs" ] || { echo "FAIL: no paragraph \"Label \`...\`; names begin with ...\" in $hacking"; exit 1; }
labels=
while read -r label names; do
  labels="$labels $label"
  [ "$(count -L "^$label\$")" -gt 0 ] || fail "the label $label selects no test"
  for name in $names; do
    pattern=^$(printf '%s' "$name" | sed 's/[.]/[.]/g; s/<arch>/[a-z0-9]+/g')
    [ "$(count -L "^$label\$" -R "$pattern")" -gt 0 ] || fail "no test labelled $label is named $name..."
  done
done <<EOF
$legs
EOF

for label in $("$ctest" --test-dir "$work" -N --print-labels | sed -n 's/^  //p'); do
  case " $labels " in
  *" $label "*) ;;
  *) fail "the label $label has no paragraph in $hacking" ;;
  esac
done

# The labels of the table's cells, `-L 'a\|b'` (a bar escaped for Markdown)
# or `-L a`, each on its own.
runs=$(sed -n '/^| after a change to |/,/^$/p' "$hacking" | grep -o -- "-L [^\` ]*" |
  sed "s/^-L //; s/'//g; s/\\\\|/ /g" | tr ' ' '\n' | sort -u)
[ -n "$runs" ] || fail "no table of what to run after a change in $hacking"
for label in $runs; do
  [ "$(count -L "^$label\$")" -gt 0 ] || fail "-L $label, in the table of what to run, selects no test"
done
[ "$failed" = 0 ] && echo "each label and name of $hacking selects tests:" $labels
exit "$failed"
