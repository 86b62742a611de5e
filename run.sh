#!/usr/bin/env bash
# Builds what is missing and starts tesk under Wine from its program folder
# (build/windows/program), which holds tesk.exe, tesk.cfg and the help page.
# Without a display it runs in a virtual one (nothing to see, but it starts).
# Exits non-zero, saying why, when tesk's window does not show.
set -euo pipefail
cd "$(dirname "$0")"

scripts/install-packages.sh windows
if [ ! -f build/windows/build.ninja ]; then
  cmake -S . -B build/windows -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64.cmake >/dev/null
fi
cmake --build build/windows --target tesk tesk-cli

program=build/windows/program
mkdir -p "$program"
cp build/windows/shell/tesk.exe build/windows/cli/tesk-cli.exe "$program/"
# The configuration keeps the recent working directories: never overwrite it.
[ -f "$program/tesk.cfg" ] || cp data/tesk.cfg "$program/"
# Only the files: data/linux/ is for the Linux install.
for extra in data/*; do
  if [ -f "$extra" ] && [ "$(basename "$extra")" != tesk.cfg ]; then cp "$extra" "$program/"; fi
done

export WINEPREFIX="${WINEPREFIX:-$PWD/build/windows/wineprefix-run}"
export WINEDEBUG="${WINEDEBUG:--all}"
export WINEDLLOVERRIDES="mscoree,mshtml="

start=$PWD/scripts/start-tesk.sh
cd "$program"
if [ -n "${DISPLAY:-}" ]; then
  exec "$start"
else
  echo "No DISPLAY: running in a virtual display"
  # No window manager there: Wine draws the windows' frames itself.
  export TESK_UNMANAGED=1
  exec xvfb-run -a -s "-screen 0 1280x1024x24" "$start"
fi
