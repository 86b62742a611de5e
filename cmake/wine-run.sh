#!/bin/sh
# Runs a Windows program under Wine with the build's own throw-away prefix.
# The prefix is made by wine-prefix.sh before the first test.
: "${WINEPREFIX:=${TESK_WINEPREFIX:-$PWD/wineprefix}}"
export WINEPREFIX
export WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml="
exec wine "$@"
