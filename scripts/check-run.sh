#!/usr/bin/env bash
# Checks ./run.sh as a new user meets it: without a DISPLAY and with a Wine
# prefix that does not exist yet, tesk's window must show; with a display
# that cannot be reached, run.sh must exit non-zero and say that tesk did not
# start. Uses a throw-away prefix, so the usual one is left alone.
# test.sh calls it after the windows build.
set -euo pipefail
cd "$(dirname "$0")/.."

work=$(mktemp -d)
export WINEPREFIX=$work/prefix
runner=
cleanup() {
  [ -z "$runner" ] || kill -TERM -- "-$runner" 2>/dev/null || true
  wineserver -k 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
fail() {
  echo "check-run: $*" >&2
  sed 's/^/  | /' "$work/log" >&2
  exit 1
}

# First run: the prefix is made and tesk starts in a virtual display. run.sh
# gets its own process group so that it and everything it started can be
# stopped together once the window has shown.
env -u DISPLAY setsid ./run.sh >"$work/log" 2>&1 &
runner=$!
for _ in $(seq 600); do
  grep -q '^tesk is running' "$work/log" && break
  kill -0 "$runner" 2>/dev/null || fail "run.sh ended before tesk's window showed"
  sleep 0.2
done
grep -q '^tesk is running' "$work/log" || fail "no tesk window within 120 s"
kill -TERM -- "-$runner" 2>/dev/null || true
wait "$runner" || true
runner=
echo "first run without a display: tesk started"
timeout 30 wineserver -w 2>/dev/null || true

# A display that does not exist: Wine has no display driver, so tesk cannot
# make its window.
number=500
while [ -e "/tmp/.X11-unix/X$number" ] || [ -e "/tmp/.X$number-lock" ]; do number=$((number + 1)); done
status=0
DISPLAY=":$number" TESK_START_TIMEOUT=30 timeout 60 ./run.sh >"$work/log" 2>&1 || status=$?
[ "$status" -ne 0 ] || fail "run.sh exited 0 though tesk could not start"
[ "$status" -ne 124 ] || fail "run.sh did not end when tesk could not start"
grep -q '^tesk did not start' "$work/log" || fail "run.sh did not say that tesk did not start"
echo "unreachable display: run.sh exited $status and said why"
