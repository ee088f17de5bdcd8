#!/bin/sh
# SPDX-FileCopyrightText: 2026 the greet developers
# SPDX-License-Identifier: MIT
# Builds greet with the compiler and linker flags of Fedora's packages
# (LTO, its own fortify level, debug information), runs its tests, and
# checks the hardening of the greet it built.
# usage: fedora-flags.sh SOURCE_DIR WORK_DIR BUILD_DIR ARCH
set -eu
src=$1 work=$2 arch=$4
tests=$(cd "$(dirname "$0")/.." && pwd)
rm -rf "$work"
export CFLAGS="-O2 -flto=auto -ffat-lto-objects -fexceptions -g -grecord-gcc-switches -pipe -Wall \
-Werror=format-security -Wp,-D_FORTIFY_SOURCE=3 -Wp,-D_GLIBCXX_ASSERTIONS -fstack-protector-strong \
-fasynchronous-unwind-tables -fstack-clash-protection -fcf-protection"
export CXXFLAGS="$CFLAGS"
export LDFLAGS="-Wl,-z,relro -Wl,--as-needed -Wl,-z,now -flto=auto"
{
  cmake -S "$src" -B "$work" -DCMAKE_BUILD_TYPE=RelWithDebInfo &&
    cmake --build "$work" && ctest --test-dir "$work" --output-on-failure
} >"$work.log" 2>&1 || { cat "$work.log"; exit 1; }
grep -E 'tests passed|tests failed' "$work.log"
failed=0
sh "$tests/check-elf.sh" "$work/greet" "$arch" default "$work/compile_commands.json" || failed=1
sh "$tests/checksec.sh" "$work/greet" || failed=1
exit "$failed"
