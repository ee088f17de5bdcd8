#!/bin/sh
# SPDX-FileCopyrightText: 2026 the greet developers
# SPDX-License-Identifier: MIT
# Asks Debian's checksec, a checker of its own, what it sees of an ELF
# executable's hardening.
# usage: checksec.sh EXECUTABLE
set -u
exe=$1
report=$(checksec --output=json --file="$exe") || { echo "FAIL: checksec failed"; exit 1; }
echo "$report"
failed=0
expect() {
  echo "$report" | grep -q "\"$1\":\"$2\"" || { echo "FAIL: checksec reports $1 other than $2"; failed=1; }
}
expect relro full
expect nx yes
expect pie yes
expect rpath no
expect runpath no
# checksec finds the canary by the stack protector's failure routine among
# the symbols. A static greet holds the C library's own protected functions;
# a dynamic one calls none, because main has nothing for a canary to guard.
readelf -d "$exe" | grep -q NEEDED || expect canary yes
exit "$failed"
