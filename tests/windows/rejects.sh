#!/bin/sh
# SPDX-FileCopyrightText: 2026 the greet developers
# SPDX-License-Identifier: MIT
# Runs the test kit's pipe case against each wrong greet.exe of the table
# (tests/windows/programs/double.cpp): the kit must fail it, with one line
# that says in words what greet.exe did and what was expected.
# usage: rejects.sh KIT_EXE PROGRAMS_DIR
set -u
kit=$1 programs=$2
wine=$(dirname "$0")/wine.sh
failed=0
while IFS='|' read -r double said; do
  report=$("$wine" "$kit" --gtest_filter=Start/Parent.WritesOneLineAndExitsZero/pipe "$programs/$double.exe" \
    </dev/null 2>&1 | tr -d '\r')
  if [ "$(printf '%s\n' "$report" | grep -cxF "  $said")" != 1 ] ||
    ! printf '%s\n' "$report" | grep -q '^\[  FAILED  \] 1 test'; then
    printf '%s\n' "$report"
    echo "FAIL: $double: the kit did not fail it saying, once: $said"
    failed=1
  fi
done <<'END'
exit_1|greet.exe exited with 1, expected 0
more|the pipe holds "Hello\r\nmore\r\n", expected "Hello\r\n"
error_output|greet.exe wrote "oops\r\n" to its error handle, expected nothing
END
[ "$failed" = 0 ] && echo "the kit rejected each wrong greet.exe, saying once what it did"
exit "$failed"
