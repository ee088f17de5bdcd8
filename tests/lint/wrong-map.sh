#!/bin/sh
# SPDX-FileCopyrightText: 2026 the greet developers
# SPDX-License-Identifier: MIT
# map.sh against fixtures of a source (NEWS, tools/dist and what it runs,
# which its tarball needs, and a HACKING.md whose table maps them and
# `tests/*.sh`): with tests/a.sh alone it passes; with tests/sub/b.sh beside it, a file
# that only a `*` across a folder would match, it must fail naming that
# file.
# usage: wrong-map.sh SOURCE_DIR WORK_DIR
set -u
. "$(dirname "$0")/../fixture-verdict.sh"
src=$1 work=$2
rm -rf "$work"
failed=0
while IFS='|' read -r row file; do
  fix=$work/$row
  mkdir -p "$fix/source/tools" "$fix/source/packaging" "$fix/source/tests/sub"
  cp "$src/NEWS" "$fix/source/"
  cp "$src/tools/dist" "$src/tools/news-heading" "$src/tools/source-files" "$fix/source/tools/"
  cp "$src/packaging/news.cmake" "$src/packaging/root-tarball.sh" "$fix/source/packaging/"
  printf '%s\n' '| after a change to | run |' '|---|---|' '| `HACKING.md`, `NEWS`, `packaging/`, `tools/` | `ctest -L lint` |' \
    '| `tests/*.sh` | `ctest -L lint` |' '' >"$fix/source/HACKING.md"
  : >"$fix/source/tests/a.sh"
  [ -z "$file" ] || : >"$fix/source/$file"
  sh "$(dirname "$0")/map.sh" "$fix/source" "$fix/scratch" >"$fix/log" 2>&1
  status=$?
  if [ -n "$file" ]; then
    verdict "$row" "$status" "$fix/log" "  $file"
  else
    verdict "$row" "$status" "$fix/log"
  fi
done <<'END'
every_file_mapped|
star_across_a_folder|tests/sub/b.sh
END
[ "$failed" = 0 ] && echo "map.sh fails a file that a \`*\` would match only across a folder"
exit "$failed"
