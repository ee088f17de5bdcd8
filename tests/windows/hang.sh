#!/bin/sh
# SPDX-FileCopyrightText: 2026 the greet developers
# SPDX-License-Identifier: MIT
# Runs the whole test kit, in a Wine prefix of its own, against a greet.exe
# that prints its line and never ends, and reads its report through a pipe,
# as a script would. Passes when the kit has ended (the pipe closes only once
# no greet.exe holds it), exits 1 with no case passed, each failure said in
# words with no source line, and has left nothing in its prefix (no process,
# no file in %TEMP%).
# usage: hang.sh KIT_EXE HANG_EXE WORK_DIR
set -u
kit=$1 hang=$2 work=$3
here=$(cd "$(dirname "$0")" && pwd)
. "$here/own-prefix.sh"
failed=0
fail() { echo "FAIL: $*"; failed=1; }

{
  "$here/wine.sh" "$kit" "$hang" </dev/null 2>&1
  echo $? >"$work/status"
} | tr -d '\r' >"$work/report"
cat "$work/report"
[ "$(cat "$work/status")" = 1 ] || fail "the kit exited with $(cat "$work/status"), expected 1"
grep -q '^\[  PASSED  \] 0 tests' "$work/report" || fail "a case passed against a greet.exe that never ends"
grep -q 'still running after [0-9]* s, ended by the test$' "$work/report" ||
  fail "no case says greet.exe was still running"
grep -q 'not run: a greet.exe of an earlier case did not end$' "$work/report" ||
  fail "the cases after the first hang were run"
grep -n '\.cpp:[0-9]' "$work/report" && fail "the report names source lines"
sh "$here/wine-prefix.sh" end || failed=1
[ "$failed" = 0 ] && echo "the kit ended every greet.exe, reported each case, and left nothing behind"
exit "$failed"
