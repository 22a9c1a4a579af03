#!/usr/bin/env bash
# Retakes the README's screenshots (docs/screenshots/*.png) from the real viewer on the
# bundled data: under the openbox window manager on a virtual X display, so that every
# window shows its real decoration, driven with xdotool as a user would; then the main
# window once more as a native Wayland client of weston's headless compositor
# (wayland-title.png), where weston-screenshooter can take the screen.
# Needs the test packages (scripts/deps.sh test installs them). TALVO_BUILD_DIR chooses
# another build folder than build/release.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)
out=$root/docs/screenshots
build=${TALVO_BUILD_DIR:-build/release}
case "$build" in /*) ;; *) build=$root/$build ;; esac
export TALVO_BUILD_DIR=$build

case "${1:-}" in
  --inside-openbox) ;;
  --inside-weston)
    # The title screen on Wayland: the desktop alone, then with the viewer; the picture is
    # the part of the screen that changed, the window with the decoration Qt draws there.
    shots=$(mktemp -d)
    trap 'kill "${pid:-0}" 2>/dev/null || true; rm -rf "$shots"' EXIT
    unset QT_QPA_PLATFORM    # Qt chooses Wayland from WAYLAND_DISPLAY
    shoot_screen() {
      local before
      before=$(ls "$shots")
      (cd "$shots" && weston-screenshooter >/dev/null)
      comm -13 <(echo "$before") <(ls "$shots") | head -n 1
    }
    sleep 1
    empty=$(shoot_screen)
    (cd "$root/data" && exec "$build/app/talvo") &
    pid=$!
    sleep 3
    kill -0 "$pid" || { echo "screenshots.sh: the viewer did not start on Wayland" >&2; exit 1; }
    full=$(shoot_screen)
    [ -n "$empty" ] && [ -n "$full" ] || { echo "screenshots.sh: weston-screenshooter took nothing" >&2; exit 1; }
    # The panel's clock may change between the two: the top rows do not count.
    compare "$shots/$empty" "$shots/$full" -compose src -highlight-color white \
            -lowlight-color black "$shots/changed.png" || true
    box=$(convert "$shots/changed.png" -fill black -draw "rectangle 0,0 100000,39" -format %@ info:)
    case "$box" in *x*+*+*) ;; *) echo "screenshots.sh: the viewer is not on the Wayland screen" >&2; exit 1 ;; esac
    convert "$shots/$full" -crop "$box" +repage "$out/wayland-title.png"
    echo "wrote docs/screenshots/wayland-title.png"
    kill "$pid" 2>/dev/null || true
    exit 0
    ;;
  *)
    missing=()
    for tool in Xvfb openbox weston weston-screenshooter xdotool xprop xwininfo import compare; do
      command -v "$tool" >/dev/null || missing+=("$tool")
    done
    if [ ${#missing[@]} -gt 0 ]; then
      echo "screenshots.sh needs ${missing[*]}; install the test packages with: scripts/deps.sh test" >&2
      exit 1
    fi
    scripts/deps.sh build
    jobs=$(nproc 2>/dev/null || echo 2)
    cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTALVO_TESTS=OFF -DTALVO_BENCHMARKS=OFF >/dev/null
    cmake --build "$build" -j "$jobs" --target talvo
    mkdir -p "$out"
    # One display server for each part; the rest of this script runs inside it.
    tests/desktop/run-under.sh openbox "$0" --inside-openbox
    if ! tests/desktop/run-under.sh weston "$0" --inside-weston; then
      echo "screenshots.sh: no Wayland picture (weston could not take one); the others are done" >&2
    fi
    exit 0
    ;;
esac

export QT_QPA_PLATFORM=xcb

cd "$root/data"
"$build/app/talvo" &
pid=$!
trap 'kill "$pid" 2>/dev/null || true' EXIT

fail() { echo "screenshots.sh: $*" >&2; exit 1; }

# The first visible window of the viewer whose name matches $1 (empty: any), waiting up to 15 s.
find_window() {
  local name=$1 ids
  for _ in $(seq 1 75); do
    kill -0 "$pid" 2>/dev/null || fail "the viewer ended early"
    if [ -n "$name" ]; then
      ids=$(xdotool search --all --onlyvisible --pid "$pid" --name "$name" 2>/dev/null || true)
    else
      ids=$(xdotool search --onlyvisible --pid "$pid" 2>/dev/null || true)
    fi
    if [ -n "$ids" ]; then
      echo "$ids" | head -n 1
      return 0
    fi
    sleep 0.2
  done
  fail "no window named '$name' appeared"
}

# Waits until no visible window of the viewer matches $1.
wait_gone() {
  for _ in $(seq 1 75); do
    xdotool search --all --onlyvisible --pid "$pid" --name "$1" >/dev/null 2>&1 || return 0
    sleep 0.2
  done
  fail "the window '$1' did not close"
}

# Screen rectangle of a window with the decoration the window manager gave it: "X Y W H".
geometry() {
  local info x y w h left right top bottom
  info=$(xwininfo -id "$1")
  x=$(sed -n 's/.*Absolute upper-left X: *//p' <<<"$info")
  y=$(sed -n 's/.*Absolute upper-left Y: *//p' <<<"$info")
  w=$(sed -n 's/.*Width: *//p' <<<"$info")
  h=$(sed -n 's/.*Height: *//p' <<<"$info")
  read -r left right top bottom < <(xprop -id "$1" _NET_FRAME_EXTENTS | grep -o '[0-9]\+' | tr '\n' ' ') || true
  echo "$((x - ${left:-0})) $((y - ${top:-0})) $((w + ${left:-0} + ${right:-0})) $((h + ${top:-0} + ${bottom:-0}))"
}

# Saves the smallest rectangle holding all the given windows as $out/$1.
shoot() {
  local file=$1; shift
  local x0=100000 y0=100000 x1=0 y1=0 x y w h
  sleep 0.7   # let the last paint reach the screen
  for id in "$@"; do
    read -r x y w h < <(geometry "$id")
    [ "$x" -lt "$x0" ] && x0=$x
    [ "$y" -lt "$y0" ] && y0=$y
    [ $((x + w)) -gt "$x1" ] && x1=$((x + w))
    [ $((y + h)) -gt "$y1" ] && y1=$((y + h))
  done
  import -window root -crop "$((x1 - x0))x$((y1 - y0))+$x0+$y0" +repage "$out/$file"
  echo "wrote docs/screenshots/$file"
}

key() { xdotool key --clearmodifiers "$@"; sleep 0.3; }

main=$(find_window "")
xdotool windowactivate --sync "$main" 2>/dev/null || true
sleep 1
shoot title.png "$main"

# The 1987 season through the Year dialog: clear the entry's "19", type the year, Enter.
key ctrl+y
year=$(find_window "Single Year")
key End BackSpace BackSpace BackSpace BackSpace BackSpace BackSpace BackSpace BackSpace BackSpace
xdotool type --delay 80 1987
key Return
wait_gone "Single Year"
shoot year-1987.png "$main"

# Position (from 1) of a name in the viewer's sorted list of bowls or teams: $1 is
# "bowls" or "teams", $2 the name.
list_position() {
  local names
  if [ "$1" = bowls ]; then
    names=$(LC_ALL=C grep -v '^;' "$root/data/TALVO.DAT" | cut -c1-16)
  else
    names=$(LC_ALL=C grep -v '^;' "$root/data/TALVO.DAT" | cut -c26-41,46-61 --output-delimiter=$'\n')
  fi
  printf '%s\n' "$names" | sed 's/[[:space:]]*$//' | grep -v '^$' | LC_ALL=C sort -u \
    | grep -n -x -F "$2" | cut -d: -f1
}

# Selects the item at position $1 of the focused list: Home, then Down.
select_item() {
  key Home
  for _ in $(seq 2 "$1"); do xdotool key Down; done
  sleep 0.3
}

# The Rose Bowl through the Bowl dialog (the list has the focus).
key ctrl+b
bowl=$(find_window "Particular Bowl")
rose=$(list_position bowls Rose)
[ -n "$rose" ] || fail "the Rose Bowl is not in TALVO.DAT"
select_item "$rose"
shoot bowl-dialog.png "$main" "$bowl"
key Return
wait_gone "Particular Bowl"
shoot bowl-rose.png "$main"

# Iowa through the Team dialog.
key ctrl+t
team=$(find_window "Certain Team")
iowa=$(list_position teams Iowa)
[ -n "$iowa" ] || fail "Iowa is not in TALVO.DAT"
select_item "$iowa"
key Return
wait_gone "Certain Team"
shoot team-iowa.png "$main"

# The Help dialog.
key F1
help=$(find_window "Help")
shoot help-dialog.png "$help"
key Escape
wait_gone "Help"

key ctrl+x
for _ in $(seq 1 25); do kill -0 "$pid" 2>/dev/null || break; sleep 0.2; done
