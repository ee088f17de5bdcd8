#!/bin/sh
# SPDX-FileCopyrightText: 2026 the greet developers
# SPDX-License-Identifier: MIT
# Shows the end of a Wine prefix (wine-prefix.sh end), in a prefix of its
# own, what a run may leave: nothing, which it passes; a test kit's file in
# %TEMP%, and a greet.exe still running, on each of which it must fail,
# saying what it found.
# usage: prefix-end.sh HANG_EXE WORK_DIR (HANG_EXE: a greet.exe that never ends)
set -u
hang=$1 work=$2
here=$(cd "$(dirname "$0")" && pwd)
. "$here/own-prefix.sh"
failed=0
fail() { echo "FAIL: $*"; failed=1; }

leave_a_file() {
  temp=$(find "$WINEPREFIX/drive_c/users" -mindepth 2 -maxdepth 2 -name Temp -type d | head -n 1)
  [ -n "$temp" ] && echo left >"$temp/greet-left.txt"
}
# Running once it has written its line: the bound only tells a hang from a start.
leave_running() {
  "$here/wine.sh" "$hang" </dev/null >"$work/hang.out" 2>&1 &
  for _ in $(seq 600); do
    grep -q Hello "$work/hang.out" && return 0
    sleep 0.1
  done
  return 1
}

# left | how | what the end says ("-": it passes)
started=yes
while IFS='|' read -r left how says; do
  left=$(echo $left) how=$(echo $how) says=$(echo "$says" | sed 's/^ *//; s/ *$//')
  [ -n "$started" ] || sh "$here/wine-prefix.sh" start || exit 1
  started=
  eval "$how" || { fail "$left: '$how' left nothing"; continue; }
  said=$(sh "$here/wine-prefix.sh" end 2>&1)
  status=$?
  wait
  fails=$(echo "$said" | grep '^FAIL')
  if [ "$says" = - ]; then
    [ "$status" = 0 ] && [ -z "$fails" ] && echo "$left: passed" ||
      fail "$left: the end fails a prefix with nothing left ($status):
$said"
  else
    case $status:$fails in
    0:*) fail "$left: the end passes, saying:
$said" ;;
    *:"FAIL: "$says) echo "$left: found" ;;
    *) fail "$left: the end does not say \"$says\" alone:
$said" ;;
    esac
  fi
done <<END
nothing | : | -
a_file_in_temp | leave_a_file | left in %TEMP%: */greet-left.txt
a_greet_exe_running | leave_running | still running in the prefix: hang.exe
END
exit "$failed"
