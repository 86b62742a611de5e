#!/usr/bin/env bash
# Renders screenshots of tesk for a person to look at: builds a sample
# working directory (two folders, textures converted from the shared corpus
# images, one material) at C:\mapping\materials\mymap in a Wine prefix of its
# own (build/windows/wineprefix-screenshots), starts
# build/windows/shell/tesk.exe under Wine in a virtual X display from a
# temporary program folder whose tesk.cfg names that directory, and writes PNG
# files (ImageMagick's import of the root window, cropped to a window) into
# build/screenshots/: main_window.png, hover_box.png (the pointer resting on
# a texture), scale_dialog.png (the scale dialog for a 300x200 image),
# material_dialog.png and template_dialog.png (both filled from the sample
# material), and view_image.png, view_alpha.png, view_transparent.png (a
# texture whose alpha is a disc, in its three modes).
# build/windows/tools/screenshot_driver.exe puts tesk into those states.
# Needs the windows build, the native tesk-cli (build/native) and the shared
# corpus (../shared/corpus); run from anywhere: scripts/screenshots.sh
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
[ -d "$corpus" ] || { echo "no $corpus: the sample's images come from the shared corpus" >&2; exit 1; }
scripts/install-packages.sh windows screenshots

export WINEPREFIX=$repo/build/windows/wineprefix-screenshots
export WINEDEBUG=${WINEDEBUG:--all}
export WINEDLLOVERRIDES="mscoree,mshtml="

# A Wine server left from another display would draw there: end it. The
# prefix is made under a virtual display of its own, and its server ends
# with it: a server made without a display could not draw at all.
wineserver -k 2>/dev/null || true
xvfb-run -a sh cmake/wine-prefix.sh
# Wine draws the captions of the prefix's unmanaged windows with Marlett,
# which Debian's Wine leaves out of a new prefix.
marlett=/usr/share/wine/fonts/marlett.ttf
[ ! -f "$marlett" ] || cp "$marlett" "$WINEPREFIX/drive_c/windows/Fonts/"

work=$(mktemp -d)
trap '[ -n "${KEEP_WORK:-}" ] || rm -rf "$work"' EXIT
program=$work/program
# A path as a map author's would read in the status bar, not a build folder's.
sample=$WINEPREFIX/drive_c/mapping/materials/mymap
sampleWin='C:\mapping\materials\mymap'
rm -rf "$sample"
mkdir -p "$program" "$sample/concrete" "$sample/metal" "$out"

# Textures: sizes that are not powers of two go to the nearest ones.
for image in sdk__Roof002.tga sdk__diagonal.tga wire__icon.tga gmod__game-icon_24bit.bmp bee__glow_blue_4x256.tga; do
  "$cli" convert "$corpus/$image" -o "$sample" --scale nearest >/dev/null
done
# The roof gets an alpha channel: opaque in a disc, clear around it, so the
# view's alpha and transparent modes have something to show.
convert -size 512x512 xc:black -fill white -draw "circle 256,256 256,40" -type TrueColor "BMP3:$work/disc.bmp"
"$cli" alpha "$sample/sdk__Roof002.vtf" "$work/disc.bmp" >/dev/null
cat >"$sample/roof.vmt" <<'VMT'
"LightmappedGeneric"
{
	// the sample's one material
	"$basetexture" "mymap/sdk__Roof002"
	"$surfaceprop" "tile"
	"$basemapalphaenvmapmask" 1
	"$envmapcontrast" 0.8
	"$envmaptint" "[ 0.9 0.6 0.3 ]"
	"%keywords" "roof tiles"
}
VMT

# The shipped configuration with the sample as its one recent directory.
sed '$d' "$repo/data/tesk.cfg" >"$program/tesk.cfg"
printf '\t"WorkingDirectory"\t"%s"\n}\n' "$sampleWin" >>"$program/tesk.cfg"
cp "$exe" "$driver" "$program/"

# One virtual display for the rest: start tesk, wait for its window to draw,
# take the picture; rest the pointer on the second texture (second column of
# the second row: client point 126,126) and take the hover box; end tesk;
# then let the driver show the scale dialog and take that, and so on. The
# driver prints each window's rectangle, which the crops below use.
# shellcheck disable=SC2016  # the inner script expands its own arguments
xvfb-run -a -s "-screen 0 1024x768x24" bash -c '
  cd "$1" && { wine tesk.exe & }
  pid=$!
  sleep 8
  wine screenshot_driver.exe window >"$3/main.geometry"
  import -window root "$3/main_root.png"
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
  # The Material dialog of the sample material (first row, last column),
  # the Template dialog (filled from the same material), and a view of the
  # roof texture (second row, last column) in its three modes.
  cd "$1" && { wine tesk.exe & }
  pid=$!
  sleep 6
  shots=$3
  shoot() { wine screenshot_driver.exe "$@" >"$shots/$name.geometry" && import -window root "$shots/${name}_root.png"; }
  name=material shoot open 302 40
  wine screenshot_driver.exe cancel; sleep 1
  name=template shoot template
  wine screenshot_driver.exe cancel; sleep 1
  wine screenshot_driver.exe open 302 125 >/dev/null
  name=view shoot view 4107
  name=alpha shoot view 4108
  wine screenshot_driver.exe view 4107 >/dev/null
  name=transparent shoot view 4109
  kill "$pid" 2>/dev/null || true
  wineserver -k 2>/dev/null || true
' _ "$program" "$out" "$work"
for shot in main:main_window hover:hover_box scale:scale_dialog material:material_dialog template:template_dialog view:view_image \
  alpha:view_alpha transparent:view_transparent; do
  geometry=$(head -n1 "$work/${shot%%:*}.geometry" | tr -d "\r")
  [ -n "$geometry" ] || { echo "no window rectangle for ${shot#*:}" >&2; exit 1; }
  convert "$work/${shot%%:*}_root.png" -crop "$geometry" +repage "$out/${shot#*:}.png"
done
echo "screenshots in $out:"
ls "$out"
