#!/bin/sh
# SPDX-FileCopyrightText: 2026 the greet developers
# SPDX-License-Identifier: MIT
# Runs lintian on a .deb, failing on errors and warnings. lintian cannot
# unpack under a path that is not ASCII: where TMPDIR has such a path, it
# works in a folder of the system's temporary one, removed afterwards.
# usage: lintian.sh PACKAGE
set -u
case ${TMPDIR:-} in
*[!\ -~]*) unset TMPDIR ;;
esac
scratch=$(mktemp -d) || exit 1
trap 'rm -rf "$scratch"' EXIT
TMPDIR=$scratch lintian --fail-on error,warning "$1" >"$scratch/report" 2>&1
status=$?
grep -v 'running with root privileges' "$scratch/report"
exit "$status"
