#!/bin/sh
# SPDX-FileCopyrightText: 2026 the greet developers
# SPDX-License-Identifier: MIT
# Checks that greet.exe hands its line to Windows in one WriteFile of its 7
# bytes, Hello CR LF, wherever it goes: a character device (as a console
# is, where msvcrt does not buffer), a pipe and a file. Wine's relay trace
# shows each call.
# usage: one-write.sh GREET_EXE WORK_DIR
set -u
exe=$1 work=$2
wine=$(dirname "$0")/wine.sh
mkdir -p "$work"
failed=0
for to in device pipe file; do
  case $to in
  device) WINEDEBUG=+relay "$wine" "$exe" >/dev/null 2>"$work/$to.trace" ;;
  pipe) WINEDEBUG=+relay "$wine" "$exe" 2>"$work/$to.trace" | cat >/dev/null ;;
  file) WINEDEBUG=+relay "$wine" "$exe" >"$work/out" 2>"$work/$to.trace" ;;
  esac
  # Call KERNEL32.WriteFile(handle,buffer,length,written,overlapped)
  writes=$(sed -n 's/^[0-9a-f]*:Call KERNEL32\.WriteFile([0-9a-f]*,[0-9a-f]*,\([0-9a-f]*\),.*/\1/p' "$work/$to.trace" |
    paste -sd ' ')
  if [ "$writes" = 00000007 ]; then
    echo "to a $to: one WriteFile of 7 bytes"
  else
    echo "FAIL: to a $to, greet.exe made WriteFile calls of these lengths (hex): ${writes:-none}"
    failed=1
  fi
done
exit "$failed"
