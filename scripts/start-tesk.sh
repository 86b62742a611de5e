#!/usr/bin/env bash
# Starts tesk.exe from the current folder under Wine in the current X display
# and stays in the foreground until it ends, with its exit status. run.sh
# calls it, inside xvfb-run when there is no display.
# tesk is a GUI program: Wine's exit status says nothing about whether it
# started (a window that cannot be made ends it with status 0), so its main
# window is looked for; without one the script says so and exits 1.
set -uo pipefail
: "${WINEPREFIX:?WINEPREFIX must name the prefix folder}"
export WINEPREFIX

# The prefix is made here, in the display tesk is about to use. Made without
# a display, Wine leaves a server behind whose desktop has no display driver;
# tesk started through that server ends at once. The mark is ours because
# Wine writes the registry files only when its server ends. In a virtual
# display (TESK_UNMANAGED=1), as in the tests' prefix, windows are not left
# to a window manager: with none, Wine would wait about 2 s each time a
# dialog is hidden. Under a real display the window manager keeps them. Wine
# draws unmanaged windows' captions itself, with the Marlett font, which
# Debian's Wine leaves out of a new prefix (the caption buttons would read
# "0 1 r"), so the font is added either way.
if [ ! -f "$WINEPREFIX/.tesk-ready" ] && [ ! -f "$WINEPREFIX/system.reg" ]; then
  echo "Preparing the Wine prefix $WINEPREFIX (once, about 20 s)"
  mkdir -p "$WINEPREFIX"
  marlett=/usr/share/wine/fonts/marlett.ttf
  wineboot -i >/dev/null 2>&1 &&
    { [ -z "${TESK_UNMANAGED:-}" ] || wine reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /d N /f >/dev/null 2>&1; } &&
    { [ ! -f "$marlett" ] || cp "$marlett" "$WINEPREFIX/drive_c/windows/Fonts/"; } &&
    touch "$WINEPREFIX/.tesk-ready"
fi

# Main windows of tesk in this display, one X window id a line.
tesk_windows() {
  xwininfo -root -tree 2>/dev/null | awk '/" tesk version / { print $1 }' | sort || true
}

# A tesk already open in this display must not count as this one.
before=$(tesk_windows)
echo "Starting tesk from $PWD"
wine tesk.exe &
pid=$!
# Without job control the background Wine ignores Ctrl-C: pass it on.
trap 'kill "$pid" 2>/dev/null' INT TERM HUP

limit=${TESK_START_TIMEOUT:-60}
started=$SECONDS
while [ -z "$(comm -13 <(printf '%s\n' "$before") <(tesk_windows))" ]; do
  if ! kill -0 "$pid" 2>/dev/null; then
    wait "$pid"
    status=$?
    echo "tesk did not start: Wine ended (status $status) before tesk's window showed in display $DISPLAY." >&2
    echo "If another Wine program uses $WINEPREFIX, end it (WINEPREFIX=$WINEPREFIX wineserver -k) and try again;" >&2
    echo "WINEDEBUG=err+all shows Wine's own messages." >&2
    exit 1
  fi
  if [ $((SECONDS - started)) -ge "$limit" ]; then
    kill "$pid" 2>/dev/null
    echo "tesk did not start: no window in display $DISPLAY after $limit s; Wine was stopped." >&2
    exit 1
  fi
  sleep 0.2
done
echo "tesk is running (pid $pid in display $DISPLAY)"

# A signal's trap interrupts wait; wait again for tesk's own status.
while :; do
  wait "$pid"
  status=$?
  kill -0 "$pid" 2>/dev/null || break
done
exit "$status"
