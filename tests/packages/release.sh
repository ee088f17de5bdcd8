#!/bin/sh
# SPDX-FileCopyrightText: 2026 the greet developers
# SPDX-License-Identifier: MIT
# Checks packaging/release.cmake against Debian's own reading of a
# changelog: its version is dpkg-parsechangelog's upstream version, its
# epoch dpkg's time stamp and its date that time stamp's day in UTC, on
# debian/changelog and on fixture changelogs at the calendar's and the
# trailer's edges.
# usage: release.sh CMAKE SOURCE_DIR SCRATCH_DIR
set -u
cmake=$1 source=$2 scratch=$3
mkdir -p "$scratch"
failed=0
# reads DIR: what release.cmake and dpkg make of DIR/debian/changelog.
reads() {
  printf 'include("%s/packaging/release.cmake")\nmessage("${GREET_VERSION} ${GREET_DATE} ${GREET_EPOCH}")\n' "$1" \
    >"$scratch/print.cmake"
  ours=$("$cmake" -P "$scratch/print.cmake" 2>&1)
  epoch=$(dpkg-parsechangelog -l "$1/debian/changelog" -S Timestamp)
  version=$(dpkg-parsechangelog -l "$1/debian/changelog" -S Version | sed 's/^[0-9]*://; s/-[^-]*$//')
  dpkg="$version $(date -u -d "@$epoch" +%F) $epoch"
  [ "$ours" = "$dpkg" ] || { echo "FAIL: $2: release.cmake reads '$ours', dpkg '$dpkg'"; failed=1; }
}
reads "$source" debian/changelog

# edge | version | the trailer's date, without its day of the week
while IFS='|' read -r edge version date; do
  edge=$(echo $edge) version=$(echo $version) date=$(echo $date)
  tree=$scratch/$edge
  mkdir -p "$tree/debian" "$tree/packaging"
  cp "$source/packaging/release.cmake" "$tree/packaging/"
  cp "$source/debian/control" "$tree/debian/"
  weekday=$(LC_ALL=C date -u -d "${date% *:*}" +%a)
  printf 'greet (%s) unstable; urgency=medium\n\n  * A release.\n\n -- A Developer <a@example.org>  %s, %s\n' \
    "$version" "$weekday" "$date" >"$tree/debian/changelog"
  reads "$tree" "$edge ($version, $date)"
done <<'END'
debian_revision        | 1.0.0-1   | 22 Dec 2026 00:00:00 +0000
non_maintainer_upload  | 2.10.3-0.1 | 5 Jun 2030 08:15:42 +0200
leap_day               | 1.0.0     | 29 Feb 2024 12:00:00 +0000
leap_century           | 1.0.0     | 29 Feb 2000 23:59:59 +0000
century_without_leap   | 1.0.0     | 28 Feb 2100 23:30:00 -0100
year_end_west          | 1.0.0     | 31 Dec 2026 23:30:00 -0230
new_year_east          | 1.0.0     | 1 Jan 2027 00:30:00 +1400
day_moved_west         | 1.0.0     | 1 Mar 2027 23:30:00 -0230
leap_day_by_offset     | 1.0.0     | 28 Feb 2024 23:00:00 -0200
END
[ "$failed" = 0 ] && echo "release.cmake reads version, date and epoch as dpkg does, on debian/changelog and every fixture"
exit "$failed"
