#!/bin/sh
# Makes the Windows zip, unpacks it into an empty folder and starts both
# programs under Wine from there: tesk-cli.exe answers --help and tesk.exe
# opens its main window, with nothing but the zip's own files beside them.
# Runs inside the windows tests' virtual display and Wine prefix.
# usage: package_test.sh SOURCE_DIR BUILD_DIR
set -eu
source=$1
build=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "package test: $*" >&2; exit 1; }
export WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="

zip=$("$source/scripts/package.sh" "$work/out") || fail "scripts/package.sh failed"
case "$zip" in */tesk-*-windows-x64.zip) ;; *) fail "unexpected package name $zip" ;; esac
mkdir "$work/empty"
(cd "$work/empty" && unzip -q "$zip")
dir=$(echo "$work"/empty/tesk-*-windows-x64)
for f in tesk.exe tesk-cli.exe tesk.cfg tesk.htm README.txt licenses/gcc-runtime.txt; do
  [ -f "$dir/$f" ] || fail "$f is missing from the zip"
done
# Only the system's own libraries: the programs are linked statically.
for exe in tesk.exe tesk-cli.exe; do
  x86_64-w64-mingw32-objdump -p "$dir/$exe" | sed -n 's/.*DLL Name: //p' | tr 'A-Z' 'a-z' | while read -r dll; do
    case "$dll" in
      kernel32.dll|user32.dll|gdi32.dll|comctl32.dll|comdlg32.dll|shell32.dll|ole32.dll|msvcrt.dll|advapi32.dll) ;;
      api-ms-win-*) ;;
      *) fail "$exe needs $dll, which Windows does not have" ;;
    esac
  done
done

cd "$dir"
wine tesk-cli.exe --help 2>&1 | grep -q "convert IMAGE" || fail "tesk-cli.exe from the zip does not run"
wine tesk.exe >/dev/null 2>&1 &
started=$!
title=$(wine "$build/tools/window_probe.exe" rarudiv 60) || { kill $started 2>/dev/null; fail "tesk.exe from the zip opened no main window"; }
wait $started || true

# Started with a folder whose name has a blank and a letter beyond ASCII,
# tesk works in that folder.
folder="$work/my maps \303\251t\303\251"
folder=$(printf "$folder")
mkdir -p "$folder"
wine tesk.exe "$(winepath -w "$folder")" >/dev/null 2>&1 &
started=$!
shown=$(wine "$build/tools/window_probe.exe" rarudiv 60 status) || { kill $started 2>/dev/null; fail "tesk.exe with a folder opened no main window"; }
wait $started || true
case "$(printf '%s' "$shown" | sed -n 2p)" in
  *"my maps"*) ;;
  *) fail "tesk.exe started with a folder shows another working directory: $shown" ;;
esac
echo "package test: $(basename "$zip") runs from an empty folder: $title"
