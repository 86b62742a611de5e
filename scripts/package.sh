#!/usr/bin/env bash
# Makes the Windows download, tesk-<version>-windows-x64.zip, from the
# windows build: tesk.exe, tesk-cli.exe, tesk.cfg, tesk.htm, README.txt and
# the licences of the runtime built into the programs (both are linked
# statically, so they need nothing else). Called by nothing else.
# usage: scripts/package.sh [OUTPUT_FOLDER]     (default: build/package)
set -euo pipefail
cd "$(dirname "$0")/.."
repo=$PWD
out=${1:-$repo/build/package}
build=$repo/build/windows
version=$(sed -n 's/^project(tesk VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)
[ -n "$version" ] || { echo "package: no version in CMakeLists.txt" >&2; exit 1; }
for f in "$build/shell/tesk.exe" "$build/cli/tesk-cli.exe"; do
  [ -f "$f" ] || { echo "package: $f is missing; build the windows build first (./test.sh or ./run.sh)" >&2; exit 1; }
done

name=tesk-$version-windows-x64
stage=$(mktemp -d)
trap 'rm -rf "$stage"' EXIT
mkdir -p "$stage/$name/licenses"
cp "$build/shell/tesk.exe" "$build/cli/tesk-cli.exe" data/tesk.cfg data/tesk.htm "$stage/$name/"
# The build keeps its debugging information; the download does without it.
x86_64-w64-mingw32-strip "$stage/$name/tesk.exe" "$stage/$name/tesk-cli.exe"
sed "s/@VERSION@/$version/" data/README.txt | sed 's/$/\r/' > "$stage/$name/README.txt"
# The runtime linked into both programs: the C++ library and the compiler's
# runtime (GPL with the runtime library exception), the MinGW-w64 runtime
# and its threads library.
licence() { [ -f "$1" ] && sed 's/$/\r/' "$1" > "$stage/$name/licenses/$2"; }
licence /usr/share/doc/gcc-mingw-w64-base/copyright gcc-runtime.txt || { echo "package: no gcc runtime licence" >&2; exit 1; }
licence /usr/share/doc/mingw-w64-common/copyright mingw-w64-runtime.txt || { echo "package: no MinGW-w64 licence" >&2; exit 1; }
mkdir -p "$out"
rm -f "$out/$name.zip"
(cd "$stage" && zip -qr -X "$out/$name.zip" "$name")
echo "$out/$name.zip"
