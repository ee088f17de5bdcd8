#!/bin/sh
# SPDX-FileCopyrightText: 2026 the greet developers
# SPDX-License-Identifier: MIT
# Builds greet, greet.exe, their packages and the source tarball twice from
# clean, as two builders would, each from a copy of the source: the second at
# another path, under another umask, and neither with SOURCE_DATE_EPOCH set;
# packages the first build again under umask 0077, which closes folders to
# all but their owner; then checks that every file is the same byte for
# byte. The packages' time stamps are the date of the latest entry of NEWS.
# (The .deb and the .rpm have recipes of their own; the downstream leg makes
# the .deb twice.)
# usage: reproducible.sh SOURCE_DIR WORK_DIR BUILD_DIR PRESET...
set -eu
src=$1 work=$2 build=$3
shift 3
unset SOURCE_DATE_EPOCH

rm -rf "$work"
# Both from copies, as tools/dist packs only what was committed.
first=$work/source
copy="$work/zweite Quelle, größer"
sh "$(dirname "$0")/../copy-source.sh" "$src" "$first" "$build"
sh "$(dirname "$0")/../copy-source.sh" "$src" "$copy" "$build"
# As a checkout made at another time under umask 0002 has it.
chmod -R g+w "$copy"
find "$copy" -exec touch {} +
# build SOURCE TREE UMASK
build() {
  mkdir -p "$work/$2/source"
  (umask "$3" && sh "$1/tools/dist" "$work/$2/source" >/dev/null)
  for preset in $presets; do
    dir=$work/$2/$preset
    (
      umask "$3"
      cmake -S "$1" --preset "$preset" -B "$dir" >"$dir.log" 2>&1 &&
        cmake --build "$dir" >>"$dir.log" 2>&1 &&
        cd "$dir" && cpack >>"$dir.log" 2>&1
    ) || { cat "$dir.log"; exit 1; }
  done
}
presets=$*
build "$first" first 0022
build "$copy" second-build 0002
mkdir -p "$work/repackaged/source"
(umask 0077 && sh "$first/tools/dist" "$work/repackaged/source" >/dev/null)
for preset in $presets; do
  (umask 0077 && cpack --config "$work/first/$preset/CPackConfig.cmake" -B "$work/repackaged/$preset" \
    >"$work/repackaged/$preset.log" 2>&1) || { cat "$work/repackaged/$preset.log"; exit 1; }
done

failed=0
checked=
for preset in source $presets; do
  case $preset in
  source) files="greet-*.tar.gz" ;;
  windows) files="greet.exe *.zip" ;;
  *) files="greet *.tar.gz" ;;
  esac
  cd "$work/first/$preset"
  for file in $files; do
    if [ ! -f "$file" ]; then
      echo "MISSING: no $preset/$file was built"
      failed=1
      continue
    fi
    checked="$checked $preset/$file"
    for other in second-build repackaged; do
      case $other/$file in repackaged/greet | repackaged/greet.exe) continue ;; esac
      if ! cmp -s "$file" "$work/$other/$preset/$file"; then
        echo "DIFFERS in $other: $preset/$file"
        diffoscope --no-progress --text-color=never "$file" "$work/$other/$preset/$file"
        failed=1
      fi
    done
  done
done
[ "$failed" = 0 ] && echo "identical in every build:$checked"
exit "$failed"
