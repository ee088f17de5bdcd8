#!/bin/sh
# SPDX-FileCopyrightText: 2026 the greet developers
# SPDX-License-Identifier: MIT
# Runs a case of the test kit, in a Wine prefix of its own, against each
# wrong greet.exe of the table (tests/windows/programs/standin.cpp): the kit
# must fail it, with one line that says in words what greet.exe did and what
# was expected, and leave nothing in the prefix. A row that says nothing is a
# stand-in that the kit must pass: it is wrong only where the kit is. Then the
# kit in each broken environment of the second table: it must say in one line
# what is wrong, with status 2; and the `inherits` stand-in, shown a parent
# that hands it one handle more (tests/windows/programs/starter.cpp), must
# name it; and the kit stopped by a Ctrl-C on its console during a case
# (stopped_in_<case>: one with no file, one whose file the kit opens, one
# whose file cmd.exe opens) must say so, end with STATUS_CONTROL_C_EXIT
# (0xC000013A, whose low byte 58 Wine hands Linux), never 0, and leave no
# file in %TEMP%. %TMP%, which Windows reads before %TEMP%, is named when it
# is the one broken.
# usage: rejects.sh KIT_EXE PROGRAMS_DIR WORK_DIR
set -u
kit=$1 programs=$2 work=$3
here=$(cd "$(dirname "$0")" && pwd)
. "$here/own-prefix.sh"
failed=0
while IFS='|' read -r standin case said; do
  report=$("$here/wine.sh" "$kit" "--gtest_filter=Start/Parent.WritesOneLineAndExitsZero/$case" \
    "$programs/$standin.exe" </dev/null 2>&1 | tr -d '\r')
  if [ -z "$said" ]; then
    printf '%s\n' "$report" | grep -q '^\[  PASSED  \] 1 test' ||
      { printf '%s\n' "$report"; echo "FAIL: $standin, $case: the kit did not pass it"; failed=1; }
  elif [ "$(printf '%s\n' "$report" | grep -cxF "  $said")" != 1 ] ||
    ! printf '%s\n' "$report" | grep -q '^\[  FAILED  \] 1 test'; then
    printf '%s\n' "$report"
    echo "FAIL: $standin, $case: the kit did not fail it saying, once: $said"
    failed=1
  fi
done <<'END'
exit_1|pipe|greet.exe exited with 1, expected 0
more|pipe|the pipe holds "Hello\r\nmore\r\n", expected "Hello\r\n"
error_output|pipe|greet.exe wrote "oops\r\n" to its error handle, expected nothing
crash|pipe|greet.exe crashed with the exception 0xC0000005, expected exit 0
crash|appending_100_at_once|100 of 100 greet.exe crashed with the exception 0xC0000005, expected exit 0
leaves_child|pipe|greet.exe left 1 process running, ended by the test
inherits|pipe|
END
# A copy of the kit, and of the stand-in that hangs, alone on the C: drive:
# their paths go on command lines, which the build folder's, with spaces and
# letters that cmd.exe may read in another locale, would break.
mkdir -p "$WINEPREFIX/drive_c/alone"
cp "$kit" "$programs/hang.exe" "$WINEPREFIX/drive_c/alone/"
kit_path='C:\alone\greet-tests.exe'
while IFS='|' read -r how status said; do
  case $how in
  temp_not_writable) set -- cmd.exe /d /c "set TEMP=C:\\nowhere&& set TMP=&& $kit_path C:\\alone\\hang.exe" ;;
  tmp_not_writable) set -- cmd.exe /d /c "set TMP=C:\\nowhere&& $kit_path C:\\alone\\hang.exe" ;;
  alone) set -- "$kit_path" ;;
  relative_path) set -- cmd.exe /d /c "cd /d C:\\ && $kit_path nothere.exe" ;;
  leaky_parent) set -- "$programs/starter.exe" leaky 'C:\leaky.txt' "$programs/inherits.exe" ;;
  stopped*)
    set -- "$programs/starter.exe" stop 'C:\stopped.txt' \
      "$kit_path --gtest_filter=*${how#stopped_in_} C:\\alone\\hang.exe" ;;
  esac
  report=$("$here/wine.sh" "$@" </dev/null 2>&1)
  seen=$?
  report=$(printf '%s\n' "$report" | tr -d '\r')
  # The row's words are a pattern, its backslashes the paths' own.
  pattern=$(printf '%s\n' "$said" | sed 's/\\/\\\\/g')
  # shellcheck disable=SC2254
  case $report in
  $pattern) [ "$seen" = "$status" ] || { echo "FAIL: $how: status $seen, expected $status"; failed=1; } ;;
  *)
    printf '%s\n' "$report"
    printf 'FAIL: %s: the kit did not say, alone: %s\n' "$how" "$said"
    failed=1
    ;;
  esac
  left=$(find "$WINEPREFIX/drive_c/users" -name 'greet-*')
  [ -z "$left" ] || { echo "FAIL: $how: left in %TEMP%: $left"; rm -f $left; failed=1; }
done <<'END'
temp_not_writable|2|greet-tests.exe: %TEMP% (C:\nowhere\) cannot be written, error 3: the cases keep their files there
tmp_not_writable|2|greet-tests.exe: %TMP% (C:\nowhere\) cannot be written, error 3: the cases keep their files there
alone|2|greet-tests.exe: greet.exe is neither beside it, at C:\alone\greet.exe, nor at C:\greet-*-win32\greet-*-win32\greet.exe, where Explorer extracts *
relative_path|2|greet-tests.exe: no greet.exe at C:\nothere.exe
leaky_parent|0|Hello?inherited [1-9]* handles
stopped_in_pipe|58|*?greet-tests.exe: stopped by Ctrl-C, before its cases had all run
stopped_in_appending_twice|58|*?greet-tests.exe: stopped by Ctrl-C, before its cases had all run
stopped_in_cmd_redirect_to_file|58|*?greet-tests.exe: stopped by Ctrl-C, before its cases had all run
END
sh "$here/wine-prefix.sh" end || failed=1
[ "$failed" = 0 ] && echo "the kit rejected each wrong greet.exe and each broken environment, saying once what it was, and left nothing"
exit "$failed"
