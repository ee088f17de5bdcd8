#!/bin/sh
# Runs a Windows program under Wine, quietly and with no installer dialog to
# wait for, in the prefix that WINEPREFIX names.
export WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
exec wine "$@"
