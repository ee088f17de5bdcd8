#!/bin/sh
# SPDX-FileCopyrightText: 2026 the greet developers
# SPDX-License-Identifier: MIT
# Builds greet, greet.exe and their packages twice from clean, in two build
# folders with different paths, and checks that every file is the same byte
# for byte. Time stamps come from SOURCE_DATE_EPOCH, by default the date of
# the latest changelog entry, as Debian's tools take it.
# usage: reproducible.sh SOURCE_DIR WORK_DIR
set -eu
src=$1 work=$2
if [ -z "${SOURCE_DATE_EPOCH:-}" ]; then
  SOURCE_DATE_EPOCH=$(dpkg-parsechangelog -l "$src/packaging/changelog" -S Timestamp)
fi
export SOURCE_DATE_EPOCH

rm -rf "$work"
for tree in first second-build; do
  mkdir -p "$work/$tree"
  for preset in release windows; do
    dir=$work/$tree/$preset
    cmake -S "$src" --preset "$preset" -B "$dir" >"$dir.log" 2>&1 &&
      cmake --build "$dir" >>"$dir.log" 2>&1 &&
      (cd "$dir" && cpack >>"$dir.log" 2>&1) ||
      { cat "$dir.log"; exit 1; }
  done
done

failed=0
checked=
for preset in release windows; do
  for file in greet greet.exe '*.deb' '*.tar.gz' '*.zip'; do
    for first in "$work/first/$preset"/$file; do
      [ -f "$first" ] || continue
      name=${first#"$work/first/"}
      second=$work/second-build/$name
      checked="$checked $name"
      if ! cmp -s "$first" "$second"; then
        echo "DIFFERS: $name"
        diffoscope --no-progress --text-color=never "$first" "$second"
        failed=1
      fi
    done
  done
done
for expected in release/greet windows/greet.exe '.deb' '.tar.gz' '.zip'; do
  case $checked in
  *"$expected"*) ;;
  *) echo "MISSING: no $expected was built"; failed=1 ;;
  esac
done
[ "$failed" = 0 ] && echo "identical in both builds:$checked"
exit "$failed"
