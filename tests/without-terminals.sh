#!/bin/sh
# SPDX-FileCopyrightText: 2026 the greet developers
# SPDX-License-Identifier: MIT
# The cases that need a terminal where none can be had, as in a chroot
# without devpts: run in a mount namespace of this script's with an empty
# folder over /dev/pts, each must skip and say why, and none fail.
# usage: without-terminals.sh GREET_TEST PROCESS_TEST GREET WORK_DIR
set -u
table=$1 process=$2 greet=$3 work=$4
rm -rf "$work"
mkdir -p "$work/empty"
why=$(unshare --map-root-user --mount true 2>&1) || { echo "SKIP: no mount namespace can be made here: $why"; exit 77; }
export table process greet work
unshare --map-root-user --mount sh -c '
  mount --bind "$work/empty" /dev/pts || exit 2
  "$table" --gtest_filter="*/input_from_terminal:*/terminal_hung_up" --program="$greet"
  "$process" --gtest_filter="JobControl.*"
' >"$work/log" 2>&1
status=$?
cat "$work/log"
skipped=$(grep -c '^\[  SKIPPED \] .* ([0-9]* ms)$' "$work/log")
said=$(grep -c 'no pseudo-terminal here (posix_openpt: .*): /dev/pts is no devpts' "$work/log")
[ "$status" = 0 ] && [ "$skipped" = 3 ] && [ "$said" = 3 ] ||
  { echo "FAIL: without /dev/pts, $skipped of the 3 terminal cases skipped, $said saying why (status $status)"; exit 1; }
echo "without /dev/pts, the 3 terminal cases skipped, each saying why"
