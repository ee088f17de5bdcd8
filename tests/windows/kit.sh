#!/bin/sh
# SPDX-FileCopyrightText: 2026 the greet developers
# SPDX-License-Identifier: MIT
# Runs the Windows test kit as a user does: makes the release zip and the
# kit's zip of the Windows build, unpacks both into one folder of a Wine
# prefix's C: drive, and starts greet-tests.exe through cmd.exe from there,
# with Wine set to the Windows VERSION (win7, win10). Passes when the kit
# reports every case passed and exits 0.
# usage: kit.sh WINDOWS_BUILD_DIR WORK_DIR VERSION
set -u
build=$1 work=$2 version=$3
here=$(cd "$(dirname "$0")" && pwd)
rm -rf "$work"
mkdir -p "$work"
cpack --config "$build/CPackConfig.cmake" -B "$work/packages" >"$work/cpack.log" 2>&1 || { cat "$work/cpack.log"; exit 1; }
export WINEPREFIX="$work/prefix"
sh "$here/wine-prefix.sh" start || exit 1
trap 'sh "$here/wine-prefix.sh" stop' EXIT
"$here/wine.sh" winecfg -v "$version" </dev/null >/dev/null 2>&1
for zip in "$work"/packages/*.zip; do
  unzip -qo "$zip" -d "$WINEPREFIX/drive_c/greet" || exit 1
done
folder=$(basename "$work"/packages/greet-*-win32-tests.zip -tests.zip)
"$here/wine.sh" cmd.exe /c "cd /d C:\\greet\\$folder && greet-tests.exe" </dev/null >"$work/report" 2>&1
status=$?
tr -d '\r' <"$work/report"
grep -q '^\[  PASSED  \]' "$work/report" || { echo "FAIL: the kit did not report its cases passed"; exit 1; }
[ "$status" = 0 ] || { echo "FAIL: greet-tests.exe exited with status $status"; exit 1; }
echo "the kit passed under Wine as Windows $version"
