#!/bin/sh
# SPDX-FileCopyrightText: 2026 the greet developers
# SPDX-License-Identifier: MIT
# A table of what a run can leave, each in a fixture of a home, a temporary
# folder and a build folder of its own, that leftovers.sh must find and say
# where and whose: nothing left passes; a file straight in HOME, one straight
# in TMPDIR, a file left before the run began and a mount under the build
# folder each fail, named under their heading.
# usage: wrong-leftovers.sh LEFTOVERS_SH WORK_DIR
set -u
. "$(dirname "$0")/fixture-verdict.sh"
leftovers=$1 work=$2
rm -rf "$work"
failed=0
while IFS='|' read -r row heading path; do
  fix=$work/$row
  mkdir -p "$fix/home" "$fix/tmp" "$fix/build/mnt"
  touch -d '1 minute ago' "$fix/started"
  case $row in
  file_in_home) : >"$fix/home/.history" ;;
  file_in_tmp) : >"$fix/tmp/scratch" ;;
  earlier_run) : >"$fix/home/old" && touch -d '2 minutes ago' "$fix/home/old" ;;
  esac
  export fix leftovers
  unshare --map-root-user --mount sh -c '
    [ "$0" != mount ] || mount -t tmpfs tmpfs "$fix/build/mnt" || exit 2
    exec sh "$leftovers" "$fix/home" "$fix/tmp" "$fix/build" "$fix/started"' "$row" >"$fix.log" 2>&1
  status=$?
  heading=$(printf '%s' "$heading" | sed "s|@|$fix|g") path=$(printf '%s' "$path" | sed "s|@|$fix|g")
  if [ -n "$heading" ]; then
    verdict "$row" "$status" "$fix.log" "FAIL: $heading" "$path"
  else
    verdict "$row" "$status" "$fix.log"
  fi
done <<'END'
nothing_left||
file_in_home|left in @/home by this run:|@/home/.history
file_in_tmp|left in @/tmp by this run:|@/tmp/scratch
earlier_run|left in @/home by an earlier run, before this one began:|@/home/old
mount|mounted under @/build:|@/build/mnt
END
[ "$failed" = 0 ] && echo "leftovers.sh passes nothing left, and finds each leftover of the table, saying where and whose"
exit "$failed"
