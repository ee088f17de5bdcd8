#!/bin/sh
# SPDX-FileCopyrightText: 2026 the greet developers
# SPDX-License-Identifier: MIT
# Runs a greet of another architecture once, under qemu-user: it must print
# exactly Hello and a line feed, nothing on standard error, and exit 0.
# usage: prints-the-line.sh EMULATOR... PROGRAM
set -u
. "$(dirname "$0")/../is-the-line.sh"
out=$("$@" 2>&1 >/dev/null </dev/null) && [ -z "$out" ] || { echo "FAIL: status $? or standard error: $out"; exit 1; }
"$@" </dev/null | is_the_line || { echo "FAIL: not exactly Hello and a line feed"; exit 1; }
echo "$(eval echo \${$#}): prints Hello and exits 0"
