#!/bin/sh
# Runs a Windows program under Wine with the build's own throw-away prefix.
# Wine's helper processes (services, the desktop) outlive the program and
# would hold CTest's output pipe open, so the output goes through a file.
: "${WINEPREFIX:=${TESK_WINEPREFIX:-$PWD/wineprefix}}"
export WINEPREFIX
export WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml="
out=$(mktemp "${TMPDIR:-/tmp}/tesk-wine.XXXXXX")
wine "$@" >"$out" 2>&1 </dev/null
status=$?
cat "$out"
rm -f "$out"
exit $status
