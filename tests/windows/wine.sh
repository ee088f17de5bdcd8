#!/bin/sh
# SPDX-FileCopyrightText: 2026 the greet developers
# SPDX-License-Identifier: MIT
# Runs a Windows program under Wine, quietly (unless WINEDEBUG asks for a
# trace) and with no installer dialog to wait for, in the prefix that
# WINEPREFIX names, and on the prefix's X display when it has one: Wine draws
# a console only on a display. No menu entries either: Wine would write them
# into the user's home, outside the build folder.
export WINEDEBUG="${WINEDEBUG:--all}" WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"
# A prefix that a run makes is a 32-bit Windows, even where Wine would make
# a 64-bit one, unless WINEARCH asks for that (win64, where 32-bit programs
# run under WoW64).
export WINEARCH="${WINEARCH:-win32}"
# Debian's Wine makes its server's folder in TMPDIR and leaves it there: in
# the prefix's own, where every client of the server finds it, even one
# started with no environment but WINEPREFIX.
export TMPDIR="$WINEPREFIX/tmp"
mkdir -p "$TMPDIR"
if [ -f "$WINEPREFIX/display" ]; then
  DISPLAY=:$(cat "$WINEPREFIX/display")
  export DISPLAY
fi
exec wine "$@"
