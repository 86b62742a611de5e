#!/bin/sh
# Installs the native build into a temporary prefix and checks what lands
# there: every file under the prefix and listed for an uninstall, tesk-cli
# running from it, the launcher naming its program folder, and the desktop
# entry, file types and completion accepted by their own tools.
# usage: install_test.sh BUILD_DIR
set -eu
build=$1
prefix=$(mktemp -d)
trap 'rm -rf "$prefix"' EXIT
fail() { echo "install test: $*" >&2; exit 1; }

cmake --install "$build" --prefix "$prefix" >/dev/null

for f in bin/tesk-cli bin/tesk share/man/man1/tesk-cli.1 share/bash-completion/completions/tesk-cli \
         share/applications/tesk.desktop share/mime/packages/tesk.xml share/icons/hicolor/128x128/apps/tesk.png \
         lib/tesk/tesk.cfg lib/tesk/tesk.htm; do
  [ -f "$prefix/$f" ] || fail "$f was not installed"
done
# Nothing outside the prefix, and the manifest names every file installed.
while IFS= read -r line; do
  case "$line" in "$prefix"/*) ;; *) fail "installed outside the prefix: $line" ;; esac
done < "$build/install_manifest.txt"
installed=$(find "$prefix" -type f | wc -l)
listed=$(grep -c . "$build/install_manifest.txt")
[ "$installed" -eq "$listed" ] || fail "$installed files installed, $listed listed in install_manifest.txt"

"$prefix/bin/tesk-cli" --help | grep -q "convert IMAGE" || fail "the installed tesk-cli does not run"
# The thumbnailer as a file manager runs it: the command of its entry, with
# the file, the output and the size put in.
thumbnailer="$prefix/share/thumbnailers/tesk.thumbnailer"
[ -f "$thumbnailer" ] || fail "no thumbnailer entry"
printf 'BM' > "$prefix/not-a-texture.vtf"
seed=$(dirname "$0")/../../fuzz/seeds/vtf/dxt5_8x4.vtf
exec_line=$(sed -n 's/^Exec=//p' "$thumbnailer")
run_thumbnailer() {
  cmd=$(printf '%s' "$exec_line" | sed "s|%i|$1|; s|%o|$2|; s|%s|$3|")
  sh -c "$cmd"
}
run_thumbnailer "$seed" "$prefix/thumb.png" 64 || fail "the thumbnailer failed on a texture"
head -c 8 "$prefix/thumb.png" | od -An -c | grep -q "P   N   G" || fail "the thumbnailer wrote no PNG"
if run_thumbnailer "$prefix/not-a-texture.vtf" "$prefix/bad.png" 64 2>/dev/null; then fail "the thumbnailer took a broken file"; fi
rm -f "$prefix/thumb.png" "$prefix/not-a-texture.vtf"
grep -q "^program_dir='$prefix/lib/tesk'$" "$prefix/bin/tesk" || fail "the launcher does not name $prefix/lib/tesk"
[ -x "$prefix/bin/tesk" ] || fail "the launcher is not executable"
sh -n "$prefix/bin/tesk" || fail "the launcher is no valid shell script"
bash -n "$prefix/share/bash-completion/completions/tesk-cli" || fail "the completion is no valid bash"

desktop-file-validate "$prefix/share/applications/tesk.desktop" || fail "desktop-file-validate refuses the entry"
xmllint --noout "$prefix/share/mime/packages/tesk.xml" || fail "xmllint refuses the file types"
# The file types as the desktop reads them: the database built from them
# knows a VTF by its signature as well as by its ending.
cp -r "$prefix/share/mime" "$prefix/mime-check"
update-mime-database "$prefix/mime-check" >/dev/null 2>&1 || fail "update-mime-database refuses the file types"
grep -q "image/x-vtf" "$prefix/mime-check/globs2" || fail "no glob for VTF textures"
grep -q "image/x-vtf" "$prefix/mime-check/types" || fail "no VTF type"
echo "install test: $installed files under $prefix, all listed"
