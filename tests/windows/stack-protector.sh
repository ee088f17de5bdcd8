#!/bin/sh
# SPDX-FileCopyrightText: 2026 the greet developers
# SPDX-License-Identifier: MIT
# Checks that code with a local buffer, hardened as greet.exe is, links and
# is guarded: its main calls the stack protector's check and fortify's copy,
# libssp is in the link, the image imports only KERNEL32.dll, msvcrt.dll and
# ADVAPI32.dll (where libssp seeds the canary), and it runs.
# usage: stack-protector.sh PROBE_EXE
set -u
. "$(dirname "$0")/../is-the-line.sh"
exe=$1
failed=0
fail() { echo "FAIL: $*"; failed=1; }
code=$(objdump -d "$exe")
echo "$code" | grep -q 'call.*<___stack_chk_fail>' || fail "nothing calls the stack protector's check"
echo "$code" | grep -q 'call.*<___strcpy_chk>' || fail "the copy is not fortified"
grep -q '/libssp\.a$' "$exe.linked" || fail "libssp is not in the link"
imports=$(objdump -p "$exe" | sed -n 's/^\tDLL Name: //p' | sort | paste -sd ' ')
[ "$imports" = "ADVAPI32.dll KERNEL32.dll msvcrt.dll" ] || fail "imports $imports"
"$(dirname "$0")/wine.sh" "$exe" | is_the_line crlf || fail "it does not print Hello"
[ "$failed" = 0 ] && echo "$exe: guarded by the stack protector and fortify, links libssp, imports $imports"
exit "$failed"
