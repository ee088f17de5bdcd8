#!/bin/sh
# SPDX-FileCopyrightText: 2026 the greet developers
# SPDX-License-Identifier: MIT
# usage: wine-prefix.sh make [OTHER]|copy|start|end|stop
# make: makes the Wine prefix that WINEPREFIX names as a template for the
# others of its architecture, unless it is one of this Wine already; its
# programs that are OTHER's too are hard links to OTHER's. copy: makes
# WINEPREFIX afresh, a copy of the template of its architecture in
# GREET_WINE_TEMPLATES. start: the copy, with an X display of its own (Xvfb)
# for the consoles and one persistent wineserver with Wine's system processes
# running for the cases to share: a server or a system process started by a
# case would inherit that case's pipes and hold them open. end: says what the
# runs in the prefix left, a test kit's file in %TEMP% or a process beyond
# Wine's own, fails if anything, and stops. stop: ends the server and the
# display.
set -e
here=$(dirname "$0")
# The server's folder, as wine.sh has it.
export TMPDIR="${WINEPREFIX:?}/tmp"
stop() {
  wineserver -k 2>/dev/null || true
  [ -f "$WINEPREFIX/xvfb.pid" ] && kill "$(cat "$WINEPREFIX/xvfb.pid")" 2>/dev/null || true
  wineserver -w 2>/dev/null || true
  rm -rf "$WINEPREFIX/display" "$WINEPREFIX/xvfb.pid" "$TMPDIR" "$WINEPREFIX/wineserver"
}
if [ "$1" = end ]; then
  left=$(find "$WINEPREFIX/drive_c/users" -name 'greet-*')
  # The prefix's own processes, as its server knows them.
  running=$("$here/wine.sh" winedbg --command "info proc" </dev/null 2>/dev/null | tr -d '\r' |
    sed -n "s/.*'\(.*\)'.*/\1/p" |
    grep -vxE '(services|winedevice|plugplay|svchost|rpcss|explorer|start|winedbg)\.exe' || true)
  stop
  [ -z "$left" ] || echo "FAIL: left in %TEMP%: $left"
  [ -z "$running" ] || echo "FAIL: still running in the prefix:" $running
  [ -z "$left$running" ]
  exit
fi
if [ "$1" = make ]; then
  version=$(wine --version)
  [ "$(cat "$WINEPREFIX/wine-version" 2>/dev/null)" != "$version" ] || exit 0
  rm -rf "$WINEPREFIX"
else
  stop
  [ "$1" = stop ] && exit 0
  # The copy shares the template's programs (.dll, .exe), which nothing here
  # writes, by hard links, and has its own of every other file: the server
  # writes a registry file that has more than one link in place.
  rm -rf "$WINEPREFIX"
  cp -al "$GREET_WINE_TEMPLATES/${WINEARCH:-win32}" "$WINEPREFIX"
  find "$WINEPREFIX" -type f ! -name '*.dll' ! -name '*.exe' \
    -exec sh -c 'for f; do cp -p "$f" "$f.own" && mv "$f.own" "$f"; done' sh {} +
  [ "$1" = copy ] && exit 0
fi
mkdir -p "$TMPDIR"
# Xvfb writes the number of the display it found free once it is ready.
Xvfb -displayfd 3 -nolisten tcp 3>"$WINEPREFIX/display.new" </dev/null >/dev/null 2>&1 &
echo $! >"$WINEPREFIX/xvfb.pid"
for _ in $(seq 100); do
  [ -s "$WINEPREFIX/display.new" ] && break
  sleep 0.1
done
[ -s "$WINEPREFIX/display.new" ] || { echo "Xvfb did not start"; exit 1; }
mv "$WINEPREFIX/display.new" "$WINEPREFIX/display"

# The persistent server first, then the prefix and Wine's system processes
# (services, plugplay, rpcss...), which live as long as the server does and
# inherit the handles of the program that starts them: here /dev/null, not
# the pipes of a case.
# A server started without WINEARCH would make the prefix 64-bit where Wine
# can: 32-bit, as wine.sh makes it, unless WINEARCH says otherwise.
WINEARCH="${WINEARCH:-win32}" wineserver -p </dev/null >/dev/null 2>&1
"$here/wine.sh" wineboot -i </dev/null >/dev/null 2>&1
[ "$1" = make ] || exit 0
# A crash ends the program at once, with its exception's code, as it does on
# Windows in the kit's job, which asks for no error dialog: Wine starts its
# debugger instead, which takes seconds for each.
"$here/wine.sh" reg add 'HKLM\Software\Microsoft\Windows NT\CurrentVersion\AeDebug' /v Debugger /d '' /f \
  </dev/null >/dev/null 2>&1
stop
[ -z "${2:-}" ] || hardlink -q -c -i '\.(dll|exe)$' "$2" "$WINEPREFIX"
echo "$version" >"$WINEPREFIX/wine-version"
