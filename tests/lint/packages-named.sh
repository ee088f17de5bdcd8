#!/bin/sh
# SPDX-FileCopyrightText: 2026 the greet developers
# SPDX-License-Identifier: MIT
# Checks that what the build asks a user to install, tools/install-deps
# installs: each Debian package a message of the build names (for every
# other architecture where it names one by ${arch}), and a package for each
# program that greet_require looks for, in legs configured here or not.
# usage: packages-named.sh SOURCE_DIR
set -u
source=$1
failed=0
listed=$(sh "$source/tools/packages")
programs=$(sh "$source/tools/packages" --programs | awk '{ print $2 }')
arches=$(sh "$source/tools/architectures" --except "$(dpkg --print-architecture)" name)
files=$(find "$source" -path "$source/build" -prune -o \( -name CMakeLists.txt -o -name '*.cmake' \) -print)
code=$(cat $files | grep -v '^ *#')

named=$(echo "$code" | sed -n 's/.*(Debian packages\{0,1\} \([^)$]*\)).*/\1/p; s/.*(Debian packages\{0,1\} \([^)]*[$]{arch}[^)]*\)).*/\1/p' |
  sed 's/ and /\n/g' | sort -u)
for name in $named; do
  case $name in
  *'${arch}'*) for arch in $arches; do echo "$name" | sed "s/\${arch}/$arch/"; done ;;
  *) echo "$name" ;;
  esac
done | sort -u | while read -r package; do
  echo "$listed" | grep -qxF "$package" || echo "FAIL: the build names $package, which tools/packages.txt lacks"
done | grep FAIL && failed=1

for program in $(echo "$code" | sed -n 's/.*greet_require([A-Z0-9_]* \([^ )$]*\)).*/\1/p' | sort -u); do
  echo "$programs" | grep -qxF "$program" && continue
  # Where it is installed, dpkg knows its package.
  owner=$(dpkg-query -S "$(readlink -f "$(command -v "$program")")" 2>/dev/null | sed 's/: .*//')
  echo "FAIL: the build looks for $program, which no package of tools/packages.txt holds${owner:+ (here it is in $owner)}"
  failed=1
done
[ "$failed" = 0 ] && echo "every package the build names or looks for a program in is in tools/packages.txt"
exit "$failed"
