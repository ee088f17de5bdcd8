#!/bin/sh
# SPDX-FileCopyrightText: 2026 the greet developers
# SPDX-License-Identifier: MIT
# Checks that the notices a package carries cover every piece of others' code
# that the link put into greet: each library and start file that the linker
# map shows was used must be named on a "Linked in:" line.
# usage: check-notices.sh PACKAGE LINK_MAP
set -u
package=$1 map=$2
case $package in
*.tar.gz) notices=$(tar -xOzf "$package" --wildcards '*/share/doc/greet/THIRD-PARTY-NOTICES') ;;
*.zip) notices=$(unzip -p "$package" '*/THIRD-PARTY-NOTICES.txt' | tr -d '\r') ;;
esac
[ -n "${notices:-}" ] || { echo "FAIL: $package carries no notices"; exit 1; }

# Archives that gave members to the link, and start files it loaded; the
# program's own objects are given to the linker by relative paths.
linked=$({
  sed -n 's|^\(/[^ (]*\.a\)(.*|\1|p' "$map"
  sed -n 's|^LOAD \(/[^ ]*\.o\)$|\1|p' "$map"
} | xargs -n 1 basename | sort -u)
[ -n "$linked" ] || { echo "FAIL: $map names nothing linked in"; exit 1; }
covered=$(echo "$notices" | sed -n 's/^ *Linked in: *//p' | tr ', ' '\n\n' | sort -u)

failed=0
for file in $linked; do
  echo "$covered" | grep -qx "$file" || { echo "FAIL: $file is linked in, and the notices do not cover it"; failed=1; }
done
[ "$failed" = 0 ] && echo "$package: the notices cover all that is linked in:" $linked
exit "$failed"
