#!/bin/sh
# SPDX-FileCopyrightText: 2026 the greet developers
# SPDX-License-Identifier: MIT
# Runs a greet of another architecture once, under qemu-user: it must print
# exactly Hello and a line feed, nothing on standard error, and exit 0.
# usage: prints-the-line.sh EMULATOR... PROGRAM
set -u
out=$("$@" 2>&1 >/dev/null </dev/null) && [ -z "$out" ] || { echo "FAIL: status $? or standard error: $out"; exit 1; }
[ "$("$@" </dev/null | od -An -tx1)" = " 48 65 6c 6c 6f 0a" ] || { echo "FAIL: not exactly Hello and a line feed"; exit 1; }
echo "$(eval echo \${$#}): prints Hello and exits 0"
