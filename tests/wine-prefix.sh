#!/bin/sh
# Prepares the Wine prefix once, then leaves one persistent wineserver for the
# cases to share: a server started by a case would inherit that case's pipes.
set -e
"$(dirname "$0")/wine.sh" wineboot -i
wineserver -w
wineserver -p </dev/null >/dev/null 2>&1
