#!/bin/sh
# SPDX-FileCopyrightText: 2026 the greet developers
# SPDX-License-Identifier: MIT
# Runs the Windows test kit as a user does: makes the release zip and the
# kit's zip of the Windows build, unpacks them into a Wine prefix's C: drive
# as LAYOUT says (one-folder: both into one folder; explorer: each into a
# folder named after it, as Explorer's "Extract All" does), and starts
# greet-tests.exe through cmd.exe from its folder, with Wine set to the
# Windows VERSION (win7, win10), 32-bit or, with WINEARCH=win64, 64-bit.
# Passes when no file name is in both zips with another content, and the kit
# reports every case passed, exits 0 and leaves nothing in its prefix. Then
# the kit started as the table at the end says, by a parent of
# PROGRAMS_DIR/starter.exe (tests/windows/programs/starter.cpp), each run
# passing the cases it names.
# usage: kit.sh WINDOWS_BUILD_DIR WORK_DIR VERSION LAYOUT PROGRAMS_DIR
set -u
build=$1 work=$2 version=$3 layout=$4 programs=$5
here=$(cd "$(dirname "$0")" && pwd)
. "$here/own-prefix.sh"
cpack --config "$build/CPackConfig.cmake" -B "$work/packages" >"$work/cpack.log" 2>&1 || { cat "$work/cpack.log"; exit 1; }
"$here/wine.sh" winecfg -v "$version" </dev/null >/dev/null 2>&1
# In a 64-bit Windows (WINEARCH=win64), greet.exe and the kit run under WoW64.
[ "${WINEARCH:-win32}" = win32 ] || [ -d "$WINEPREFIX/drive_c/windows/syswow64" ] ||
  { echo "FAIL: the prefix is not a 64-bit Windows"; exit 1; }
release=$(basename "$work"/packages/greet-*-win32-tests.zip -tests.zip)
for zip in "$work"/packages/*.zip; do
  mkdir -p "$work/$(basename "$zip" .zip)"
  unzip -q "$zip" -d "$work/$(basename "$zip" .zip)" || exit 1
done
(cd "$work/$release-tests" && find . -type f) | while read -r name; do
  [ ! -f "$work/$release/$name" ] || cmp -s "$work/$release/$name" "$work/$release-tests/$name" ||
    echo "FAIL: both zips hold $name, with other contents"
done | grep . && exit 1
if [ "$layout" = explorer ]; then
  cp -R "$work/$release" "$work/$release-tests" "$WINEPREFIX/drive_c/"
  kit="C:\\$release-tests\\$release" unix_kit="$WINEPREFIX/drive_c/$release-tests/$release"
else
  mkdir -p "$WINEPREFIX/drive_c/greet"
  cp -R "$work/$release/$release" "$work/$release-tests/$release" "$WINEPREFIX/drive_c/greet/"
  kit="C:\\greet\\$release" unix_kit="$WINEPREFIX/drive_c/greet/$release"
fi
"$here/wine.sh" cmd.exe /c "cd /d $kit && greet-tests.exe" </dev/null >"$work/report" 2>&1
status=$?
tr -d '\r' <"$work/report"
grep -q '^\[  PASSED  \]' "$work/report" || { echo "FAIL: the kit did not report its cases passed"; exit 1; }
[ "$status" = 0 ] || { echo "FAIL: greet-tests.exe exited with status $status"; exit 1; }

# How a user starts the kit, and the cases that depend on it: a batch file on
# a console, which goes on to its next line, and shows the report readable;
# two kits at once on one console, both reporting, each line of their
# summaries whole; detached, as a scheduler starts it, with NUL as its output
# and no console (it made its own, its report says); by a parent without a
# console, with CREATE_NO_WINDOW or on a window station that shows nothing
# (a service's), where it ends by itself; by a parent that ignores Ctrl-C,
# its Ctrl-C cases passing all the same; in a job that lets nothing break
# away, and in one that does: as Windows 7 (where a job holds no other) it
# says so, its processes broken away (the job held the kit alone) or ended
# by their tree; and from Explorer, on a console it alone holds, where it
# waits for a key, and input that is no key pressed does not end the wait.
failed=0
while IFS='|' read -r how filter; do
  out="$kit\\$how" xml="$kit\\$how.xml"
  run="\"$kit\\greet-tests.exe\" --gtest_filter=$filter --gtest_output=xml:$xml"
  kits=1
  case $how in
  batch)
    printf '%s\r\n' "$run" "echo after> \"$out.after\"" >"$unix_kit/batch.bat"
    set -- console "cmd.exe /d /c \"$kit\\batch.bat\"" ;;
  two_on_one_console)
    kits=2
    set -- console "$run" "$(printf '%s\n' "$run" | sed 's/\.xml$/-2.xml/')" ;;
  explorer) set -- explorer "$xml" "$run" ;;
  *) set -- "$how" "$run" ;;
  esac
  mode=$1
  shift
  "$here/wine.sh" "$programs/starter.exe" "$mode" "$out.txt" "$@" </dev/null >"$work/$how.log" 2>&1
  seen=$(tr -d '\r' <"$unix_kit/$how.txt" 2>/dev/null)
  statuses=$(printf '%s\n' "$seen" | grep -c '^status 0$')
  for report in "$unix_kit/$how"*.xml; do
    grep -q 'failures="0"' "$report" 2>/dev/null || { echo "FAIL: $how: $report does not say no case failed"; failed=1; }
  done
  [ "$statuses" = "$kits" ] && ! printf '%s\n' "$seen" | grep -q 'without\|no key pressed\|still running' ||
    { printf '%s\n' "$seen"; cat "$work/$how.log"; echo "FAIL: $how: not every kit ended with status 0"; failed=1; }
  case $how in
  batch)
    [ -f "$unix_kit/$how.after" ] || { echo "FAIL: batch: the batch file did not reach its next line"; failed=1; }
    printf '%s\n' "$seen" | grep -q '^\[  PASSED  \] ' && ! printf '%s\n' "$seen" | grep -q '\[[0-9;]*m' ||
      { printf '%s\n' "$seen"; echo "FAIL: batch: the console does not show a readable report"; failed=1; } ;;
  two_on_one_console)
    for line in "Note: Google Test filter = $filter" '[==========] Running 2 tests from 2 test suites.' \
      '[  PASSED  ] 2 tests.'; do
      [ "$(printf '%s\n' "$seen" | grep -cxF "$line")" = 2 ] ||
        { printf '%s\n' "$seen"; echo "FAIL: $how: not two whole lines $line"; failed=1; }
    done ;;
  detached)
    grep -q 'console="its own, hidden"' "$unix_kit/$how.xml" ||
      { echo "FAIL: $how: the kit did not make a console of its own: it had one"; failed=1; } ;;
  job*)
    # The screen's rows, wrapped at its width, as one line without blanks.
    said=$(printf '%s\n' "$seen" | tr -d '\n ')
    held=$(printf '%s\n' "$seen" | sed -n 's/^the job held \([0-9]*\) processes$/\1/p')
    case $version:$how in
    win7:job) expected=endedbytheirprocesstree ;;
    win7:job_breakaway) expected=breakawayfromit ;;
    *) expected= ;;
    esac
    if [ -n "$expected" ] && ! printf '%s\n' "$said" | grep -q "$expected"; then
      printf '%s\n' "$seen"; echo "FAIL: $how: the kit did not say how it runs in a job"; failed=1
    elif [ -z "$expected" ] && printf '%s\n' "$said" | grep -q 'runsinajob'; then
      printf '%s\n' "$seen"; echo "FAIL: $how: the kit said it cannot nest jobs, as Windows $version"; failed=1
    elif [ "$expected" = breakawayfromit ] && [ "$held" != 1 ] ||
      { [ "$expected" != breakawayfromit ] && [ "${held:-0}" -le 1 ]; }; then
      printf '%s\n' "$seen"; echo "FAIL: $how: the job held $held processes"; failed=1
    fi ;;
  esac
done <<'END'
batch|*ctrl_c:*console
two_on_one_console|*ctrl_c:*console
detached|*
no_window|*pipe:*console
service|*pipe:*console
ignoring|*ctrl_c
job|*pipe:*console:*ctrl_c
job_breakaway|*pipe:*console:*ctrl_c
explorer|*console
END
[ "$failed" = 0 ] || exit 1
sh "$here/wine-prefix.sh" end || exit 1
echo "the kit passed under Wine as Windows $version (${WINEARCH:-win32}), unpacked as $layout"
