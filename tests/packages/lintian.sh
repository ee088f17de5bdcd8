#!/bin/sh
# SPDX-FileCopyrightText: 2026 the greet developers
# SPDX-License-Identifier: MIT
# Runs lintian on a .deb, .changes or .dsc with its overrides ignored,
# failing on any tag it reports, informational ones included. lintian cannot
# read a path that is not ASCII: it works on a copy of the package, and of
# the files a .changes or .dsc lists, in a folder of the system's temporary
# one, removed afterwards.
# usage: lintian.sh PACKAGE
set -u
case ${TMPDIR:-} in
*[!\ -~]*) unset TMPDIR ;;
esac
scratch=$(mktemp -d) || exit 1
trap 'rm -rf "$scratch"' EXIT
dir=$(dirname "$1")
cp "$1" "$scratch/" || exit 1
for file in $(awk '/^(Files|Checksums-[^:]*):/ { listed = 1; next } /^ / && listed { print $NF; next } { listed = 0 }' "$1" | sort -u); do
  cp "$dir/$file" "$scratch/" || exit 1
done
# greet has no bug in Debian's tracker for its first upload to close.
TMPDIR=$scratch lintian -I --no-override --fail-on error,warning,info --suppress-tags initial-upload-closes-no-bugs \
  "$scratch/$(basename "$1")" >"$scratch/report" 2>&1
status=$?
grep -v 'running with root privileges' "$scratch/report"
exit "$status"
