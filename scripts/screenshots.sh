#!/usr/bin/env bash
# Renders screenshots of tesk's main window for a person to look at: builds a
# sample working directory (two folders, textures converted from the shared
# corpus images, one material), starts build/windows/shell/tesk.exe under
# Wine in a virtual X display from a temporary program folder whose tesk.cfg
# names that directory, and writes PNG files (ImageMagick's import of the
# root window) into build/screenshots/. Needs the windows build and the
# native tesk-cli (build/native); run from anywhere: scripts/screenshots.sh
set -euo pipefail
cd "$(dirname "$0")/.."
repo=$PWD
out=$repo/build/screenshots
exe=$repo/build/windows/shell/tesk.exe
cli=$repo/build/native/cli/tesk-cli
corpus=$repo/../shared/corpus/images

[ -f "$exe" ] || { echo "no $exe: build the windows build first" >&2; exit 1; }
[ -x "$cli" ] || { echo "no $cli: build the native build first" >&2; exit 1; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
program=$work/program
sample=$work/sample
mkdir -p "$program" "$sample/concrete" "$sample/metal" "$out"

# Textures: sizes that are not powers of two go to the nearest ones.
for image in sdk__Roof002.tga sdk__diagonal.tga wire__icon.tga gmod__game-icon_24bit.bmp bee__glow_blue_4x256.tga; do
  "$cli" convert "$corpus/$image" -o "$sample" --scale nearest >/dev/null
done
cat >"$sample/roof.vmt" <<'VMT'
"LightmappedGeneric"
{
	"$basetexture" "sample/sdk__Roof002"
	"$surfaceprop" "tile"
}
VMT

export WINEPREFIX=${WINEPREFIX:-$repo/build/windows/wineprefix-run}
export WINEDEBUG=${WINEDEBUG:--all}
export WINEDLLOVERRIDES="mscoree,mshtml="
[ -d "$WINEPREFIX" ] || wineboot -i >/dev/null 2>&1 || true

# The shipped configuration with the sample as its one recent directory.
sampleWin=$(winepath -w "$sample")
sed '$d' "$repo/data/tesk.cfg" >"$program/tesk.cfg"
printf '\t"WorkingDirectory"\t"%s"\n}\n' "$sampleWin" >>"$program/tesk.cfg"
cp "$exe" "$program/"

# One virtual display for the whole run: start tesk, wait for its window to
# draw, take the picture, end tesk.
# A Wine server left from another display would draw there: end it first.
wineserver -k 2>/dev/null || true
xvfb-run -a -s "-screen 0 1024x768x24" bash -c '
  cd "$1" && { wine tesk.exe & }
  pid=$!
  sleep 8
  import -window root "$2/main_window.png"
  kill "$pid" 2>/dev/null || true
  wineserver -k 2>/dev/null || true
' _ "$program" "$out"
echo "screenshots in $out:"
ls "$out"
