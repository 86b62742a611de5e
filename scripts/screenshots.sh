#!/usr/bin/env bash
# Renders screenshots of tesk for a person to look at: builds a sample
# working directory (two folders, textures converted from the shared corpus
# images, one material), starts build/windows/shell/tesk.exe under Wine in a
# virtual X display from a temporary program folder whose tesk.cfg names that
# directory, and writes PNG files (ImageMagick's import of the root window)
# into build/screenshots/: main_window.png (the whole display), and, cropped
# to their windows, hover_box.png (the pointer resting on a texture) and
# scale_dialog.png (the scale dialog for a 300x200 image).
# build/windows/tools/screenshot_driver.exe puts tesk into those states.
# Needs the windows build and the native tesk-cli (build/native); run from
# anywhere: scripts/screenshots.sh
set -euo pipefail
cd "$(dirname "$0")/.."
repo=$PWD
out=$repo/build/screenshots
exe=$repo/build/windows/shell/tesk.exe
driver=$repo/build/windows/tools/screenshot_driver.exe
cli=$repo/build/native/cli/tesk-cli
corpus=$repo/../shared/corpus/images

[ -f "$exe" ] || { echo "no $exe: build the windows build first" >&2; exit 1; }
[ -f "$driver" ] || { echo "no $driver: build the windows build first" >&2; exit 1; }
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
cp "$exe" "$driver" "$program/"

# One virtual display for the whole run: start tesk, wait for its window to
# draw, take the picture; rest the pointer on the second texture (first
# column of the second row: client point 126,126) and take the hover box;
# end tesk; then let the driver show the scale dialog and take that. The
# driver prints each window's rectangle, which the crops below use.
# A Wine server left from another display would draw there: end it first.
wineserver -k 2>/dev/null || true
xvfb-run -a -s "-screen 0 1024x768x24" bash -c '
  cd "$1" && { wine tesk.exe & }
  pid=$!
  sleep 8
  import -window root "$2/main_window.png"
  wine screenshot_driver.exe hover 126 126 >"$3/hover.geometry"
  import -window root "$3/hover_root.png"
  kill "$pid" 2>/dev/null || true
  wineserver -k 2>/dev/null || true
  wine screenshot_driver.exe scale >"$3/scale.geometry" &
  driverPid=$!
  for _ in $(seq 100); do [ -s "$3/scale.geometry" ] && break; sleep 0.2; done
  sleep 1.5
  import -window root "$3/scale_root.png"
  wait "$driverPid" || echo "screenshot_driver scale failed" >&2
  wineserver -k 2>/dev/null || true
' _ "$program" "$out" "$work"
for shot in hover:hover_box scale:scale_dialog; do
  geometry=$(head -n1 "$work/${shot%%:*}.geometry" | tr -d "\r")
  [ -n "$geometry" ] || { echo "no window rectangle for ${shot#*:}" >&2; exit 1; }
  convert "$work/${shot%%:*}_root.png" -crop "$geometry" +repage "$out/${shot#*:}.png"
done
echo "screenshots in $out:"
ls "$out"
