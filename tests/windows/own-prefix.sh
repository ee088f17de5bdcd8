# SPDX-FileCopyrightText: 2026 the greet developers
# SPDX-License-Identifier: MIT
# Sourced by a check that needs a Wine prefix of its own: empties $work and
# starts a copy of the template prefix in $work/prefix (wine-prefix.sh),
# which it stops when the check ends, by a signal too. A run that its timeout
# ended leaves its server and display: they are ended first.
export WINEPREFIX="$work/prefix"
sh "$here/wine-prefix.sh" stop
trap 'sh "$here/wine-prefix.sh" stop' EXIT
trap 'exit 1' INT TERM
rm -rf "$work"
mkdir -p "$work"
sh "$here/wine-prefix.sh" start || exit 1
