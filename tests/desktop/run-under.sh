#!/usr/bin/env bash
# Runs a command on a real display server of its own and tears the server down after:
#   run-under.sh xvfb    CMD...   an X server (Xvfb) without a window manager
#   run-under.sh openbox CMD...   Xvfb with the openbox window manager running
#   run-under.sh weston  CMD...   weston's headless compositor, Qt on its Wayland platform
#   run-under.sh weston-x11 CMD... weston nested in an Xvfb of its own (its X11 backend), so
#                                 that real keys typed on that X display (WESTON_X_DISPLAY,
#                                 for xdotool) reach weston's Wayland clients
# The command's exit status is the script's; when the server cannot start (it ends before
# it is ready), the script exits with 77 (what the tests' SKIP_RETURN_CODE names) without
# running the command; a server that still runs but is not ready after two minutes is a
# failure. A server program that is not installed is an error (exit 2): the package list
# names them all. Each run picks a free display or socket, so several runs can go on side
# by side. weston renders with pixman and has its debugging protocols on, so that
# weston-screenshooter can take what it shows.
#
# The command gets an environment of its own, whatever the calling shell has: a fresh
# XDG_RUNTIME_DIR (mode 0700), no session bus (DBUS_SESSION_BUS_ADDRESS=disabled:, so
# that nothing tries to start one; a command that needs a bus starts its own with
# dbus-run-session), no accessibility bus or X authority of the caller's. The whole run
# goes under tests/support/subreaper.py: whatever the command or the servers leave
# running when it ends fails the run and is stopped.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
if [ "${TALVO_SUBREAPER_PID:-}" != "$PPID" ]; then
  exec /usr/bin/python3 "$here/../support/subreaper.py" --what "run-under.sh ${1:-}" -- "$0" "$@"
fi
mode=${1:?usage: run-under.sh xvfb|openbox|weston|weston-x11 CMD...}
shift
[ $# -gt 0 ] || { echo "run-under.sh: no command given" >&2; exit 2; }

# How long a server may take to be ready: generous, for a loaded machine.
ready_within=120

pids=()
scratch=$(mktemp -d)
cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  for pid in "${pids[@]}"; do wait "$pid" 2>/dev/null || true; done
  rm -rf "$scratch"
}
trap cleanup EXIT

export XDG_RUNTIME_DIR="$scratch/runtime"
mkdir -m 700 "$XDG_RUNTIME_DIR"
export DBUS_SESSION_BUS_ADDRESS=disabled:
unset AT_SPI_BUS_ADDRESS XAUTHORITY DISPLAY WAYLAND_DISPLAY WAYLAND_SOCKET

cannot_start() { echo "run-under.sh: $1 did not start" >&2; cat "$2" >&2; exit 77; }
not_ready() {
  echo "run-under.sh: $1 still running but not ready after ${ready_within} s: waited for $2" >&2
  cat "$3" >&2
  exit 1
}
need() { command -v "$1" >/dev/null || { echo "run-under.sh: $1 is not installed" >&2; exit 2; }; }
alive() { kill -0 "$1" 2>/dev/null; }

# Waits until CMD succeeds: the server NAME (process PID, log LOG) is ready for what WHAT
# says. When the server ends first it did not start; when the deadline passes first it
# is not ready.
#   until_up NAME PID LOG WHAT CMD...
until_up() {
  local name=$1 pid=$2 log=$3 what=$4 deadline=$((SECONDS + ready_within))
  shift 4
  until "$@"; do
    alive "$pid" || cannot_start "$name" "$log"
    [ "$SECONDS" -lt "$deadline" ] || not_ready "$name" "$what" "$log"
    sleep 0.1
  done
}
socket_there() { [ -S "$XDG_RUNTIME_DIR/$1" ]; }
wm_up() { xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id'; }
weston_window() { socket_there "$1" && xdotool search --onlyvisible --class weston >/dev/null 2>&1; }

start_x() {
  need Xvfb
  # Xvfb writes the display number it chose to the descriptor given with -displayfd. No
  # auto-repeat (-r): a key held down only while a loaded machine stalls does not repeat.
  exec {fd}<> <(:)
  Xvfb -displayfd "$fd" -screen 0 1280x1024x24 -nolisten tcp -noreset -r >"$scratch/xvfb.log" 2>&1 &
  local xvfb=$!
  pids+=("$xvfb")
  local number="" deadline=$((SECONDS + ready_within))
  while [ -z "$number" ] && [ $SECONDS -lt $deadline ]; do
    read -r -t 1 number <&"$fd" || true
    [ -n "$number" ] || alive "$xvfb" || cannot_start Xvfb "$scratch/xvfb.log"
  done
  [ -n "$number" ] || not_ready Xvfb "its display number on -displayfd" "$scratch/xvfb.log"
  export DISPLAY=":$number"
  export QT_QPA_PLATFORM=xcb
}

case "$mode" in
  xvfb)
    start_x
    ;;
  openbox)
    need openbox
    need xprop
    start_x
    openbox --sm-disable >"$scratch/openbox.log" 2>&1 &
    pids+=($!)
    # The window manager is up once the root window names its check window.
    until_up openbox "${pids[-1]}" "$scratch/openbox.log" \
      "_NET_SUPPORTING_WM_CHECK on the root window" wm_up
    ;;
  weston)
    need weston
    socket="wayland-talvo-$$"
    weston --backend=headless-backend.so --use-pixman --debug --socket="$socket" --idle-time=0 \
           --width=1280 --height=1024 >"$scratch/weston.log" 2>&1 &
    pids+=($!)
    until_up weston "${pids[-1]}" "$scratch/weston.log" "its socket $socket" socket_there "$socket"
    export WAYLAND_DISPLAY="$socket"
    export QT_QPA_PLATFORM=wayland
    ;;
  weston-x11)
    need weston
    need xdotool
    start_x
    socket="wayland-talvo-$$"
    # Its own settings, the defaults but for key repeat, which Wayland clients make
    # themselves (a client starved by a loaded machine would see a key held that was not),
    # and for the panel's clock, which would change the screen by the minute.
    printf '[keyboard]\nrepeat-rate=0\n[shell]\nclock-format=none\n' >"$scratch/weston.ini"
    weston --backend=x11-backend.so --use-pixman --socket="$socket" --idle-time=0 \
           --config="$scratch/weston.ini" --width=1024 --height=768 >"$scratch/weston.log" 2>&1 &
    pids+=($!)
    # Up once its socket is there and its output window is on the X display.
    until_up weston "${pids[-1]}" "$scratch/weston.log" \
      "its socket $socket and its window on the X display" weston_window "$socket"
    window=$(xdotool search --onlyvisible --class weston | head -n 1)
    # Keys go to the window under the pointer (there is no window manager).
    xdotool mousemove --window "$window" 1000 700
    export WAYLAND_DISPLAY="$socket"
    export QT_QPA_PLATFORM=wayland
    export WESTON_X_DISPLAY="$DISPLAY"
    unset DISPLAY
    ;;
  *)
    echo "run-under.sh: unknown mode '$mode' (xvfb, openbox, weston or weston-x11)" >&2
    exit 2
    ;;
esac

set +e
"$@"
status=$?
set -e
exit "$status"
