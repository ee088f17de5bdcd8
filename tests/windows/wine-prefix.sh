#!/bin/sh
# SPDX-FileCopyrightText: 2026 the greet developers
# SPDX-License-Identifier: MIT
# usage: wine-prefix.sh start|stop
# start: prepares the Wine prefix that WINEPREFIX names, with an X display of
# its own (Xvfb) for the consoles, then leaves one persistent wineserver for
# the cases to share: a server started by a case would inherit that case's
# pipes. stop: ends both.
set -e
stop() {
  wineserver -k 2>/dev/null || true
  [ -f "$WINEPREFIX/xvfb.pid" ] && kill "$(cat "$WINEPREFIX/xvfb.pid")" 2>/dev/null || true
  rm -f "$WINEPREFIX/display" "$WINEPREFIX/xvfb.pid"
}
stop
[ "$1" = stop ] && exit 0

mkdir -p "$WINEPREFIX"
# Xvfb writes the number of the display it found free once it is ready.
Xvfb -displayfd 3 -nolisten tcp 3>"$WINEPREFIX/display.new" </dev/null >/dev/null 2>&1 &
echo $! >"$WINEPREFIX/xvfb.pid"
for _ in $(seq 100); do
  [ -s "$WINEPREFIX/display.new" ] && break
  sleep 0.1
done
[ -s "$WINEPREFIX/display.new" ] || { echo "Xvfb did not start"; exit 1; }
mv "$WINEPREFIX/display.new" "$WINEPREFIX/display"

"$(dirname "$0")/wine.sh" wineboot -i
wineserver -w
wineserver -p </dev/null >/dev/null 2>&1
