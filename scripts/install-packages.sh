#!/usr/bin/env bash
# Installs the Debian packages tesk's builds need, when any is missing.
# usage: scripts/install-packages.sh [native] [windows] [bench] [screenshots]
set -euo pipefail

declare -A groups=(
  [native]="cmake ninja-build g++ googletest libgtest-dev libstb-dev desktop-file-utils libxml2-utils shared-mime-info"
  [windows]="cmake ninja-build g++-mingw-w64-x86-64-posix googletest libstb-dev zip unzip wine wine64 xvfb xauth x11-utils"
  [bench]="libbenchmark-dev libsquish-dev libstb-dev"
  [screenshots]="imagemagick"
)

wanted=()
for group in "${@:-native windows bench}"; do
  for name in $group; do
    for pkg in ${groups[$name]:?unknown package group $name}; do wanted+=("$pkg"); done
  done
done

missing=()
for pkg in "${wanted[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$pkg")
  fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "Installing: ${missing[*]}"
if [ "$(id -u)" -eq 0 ]; then
  sudo=()
elif command -v sudo >/dev/null; then
  sudo=(sudo)
else
  echo "These Debian packages are missing and I am not root: ${missing[*]}" >&2
  exit 1
fi
export DEBIAN_FRONTEND=noninteractive
"${sudo[@]}" apt-get update -qq
"${sudo[@]}" apt-get install -y -qq "${missing[@]}" >/dev/null
