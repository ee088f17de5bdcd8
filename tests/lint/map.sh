#!/bin/sh
# SPDX-FileCopyrightText: 2026 the greet developers
# SPDX-License-Identifier: MIT
# Checks that HACKING.md's table of what to run after a change covers the
# project: each file of the source tarball (what git tracks or would track)
# is named in its first column, by its path, a folder of it (`dir/`) or a
# pattern (`dir/*.sh`, whose `*` stands for no `/`).
# usage: map.sh SOURCE_DIR SCRATCH_DIR
set -euf
src=$1 scratch=$2
rm -rf "$scratch"
mkdir -p "$scratch"
# The paths of the first column, one a line.
entries=$(sed -n '/^| after a change to |/,/^$/p' "$src/HACKING.md" | sed '1,2d' | cut -d'|' -f2 |
  grep -o '`[^`]*`' | tr -d '`')
[ -n "$entries" ] || { echo "FAIL: no table of what to run after a change in $src/HACKING.md"; exit 1; }
slashes() { printf '%s' "$1" | tr -cd / | wc -c; }
sh "$(dirname "$0")/../copy-source.sh" "$src" "$scratch/source" "$scratch"
tarball=$(sh "$scratch/source/tools/dist" "$scratch")
unmapped=$(tar -tzf "$tarball" | sed 's,^[^/]*/,,' | grep -v '/$' | while read -r file; do
  found=
  for entry in $entries; do
    case $entry in
    */) case $file in "$entry"*) found=yes ;; esac ;;
    *) case $file in $entry) [ "$(slashes "$file")" = "$(slashes "$entry")" ] && found=yes ;; esac ;;
    esac
  done
  [ -n "$found" ] || echo "$file"
done)
if [ -n "$unmapped" ]; then
  echo "FAIL: no row of HACKING.md's table of what to run after a change names:"
  printf '%s\n' "$unmapped" | sed 's/^/  /'
  exit 1
fi
echo "each of the $(tar -tzf "$tarball" | grep -vc '/$') files maps to a row of HACKING.md's table"
