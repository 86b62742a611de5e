#!/usr/bin/env bash
# Installs what is missing, builds the native, sanitizer and windows builds
# and runs every test through CTest, then checks that run.sh starts tesk.
# Exits non-zero when anything fails.
set -euo pipefail
cd "$(dirname "$0")"

jobs=$(nproc 2>/dev/null || echo 2)
scripts/install-packages.sh native windows bench

step() { printf '\n== %s\n' "$*"; }

step "native build"
cmake -S . -B build/native -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build/native -j "$jobs"

step "native tests"
ctest --test-dir build/native --output-on-failure -j "$jobs"

step "sanitizer build (AddressSanitizer, UndefinedBehaviorSanitizer)"
cmake -S . -B build/asan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DTESK_SANITIZE=ON -DTESK_BENCH=OFF >/dev/null
cmake --build build/asan -j "$jobs"

step "sanitizer tests"
ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1 \
  ctest --test-dir build/asan --output-on-failure -j "$jobs"

step "windows build (MinGW-w64)"
cmake -S . -B build/windows -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64.cmake >/dev/null
cmake --build build/windows -j "$jobs"

step "windows tests under Wine in a virtual display"
export WINEPREFIX="$PWD/build/windows/wineprefix"
status=0
xvfb-run -a -s "-screen 0 1280x1024x24" ctest --test-dir build/windows --output-on-failure || status=$?
wineserver -k 2>/dev/null || true

step "run.sh in a new Wine prefix, without a display"
scripts/check-run.sh || status=1
exit $status
