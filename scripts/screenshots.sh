#!/usr/bin/env bash
# Retakes the README's screenshots (docs/screenshots/*.png) from the real viewer on the
# bundled data, under a virtual X display, driving it with xdotool as a user would.
# Needs xvfb-run, xdotool and ImageMagick's import. TALVO_BUILD_DIR chooses another build
# folder than build/release.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)
out=$root/docs/screenshots
build=${TALVO_BUILD_DIR:-build/release}
case "$build" in /*) ;; *) build=$root/$build ;; esac
export TALVO_BUILD_DIR=$build

if [ "${1:-}" != --inside ]; then
  missing=()
  command -v xvfb-run >/dev/null || missing+=(xvfb)
  command -v xauth >/dev/null || missing+=(xauth)
  command -v xdotool >/dev/null || missing+=(xdotool)
  command -v import >/dev/null || missing+=(imagemagick)
  if [ ${#missing[@]} -gt 0 ]; then
    echo "screenshots.sh needs these Debian packages; install them with:" >&2
    echo "  apt-get install -y ${missing[*]}" >&2
    exit 1
  fi
  scripts/deps.sh build
  jobs=$(nproc 2>/dev/null || echo 2)
  cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTALVO_TESTS=OFF -DTALVO_BENCHMARKS=OFF >/dev/null
  cmake --build "$build" -j "$jobs" --target talvo
  # One X server for the whole run; the rest of this script runs inside it.
  exec xvfb-run -a -s "-screen 0 1024x768x24" "$0" --inside
fi

mkdir -p "$out"
unset QT_QPA_PLATFORM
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

# Screen rectangle of a window: "X Y W H".
geometry() {
  local X Y WIDTH HEIGHT WINDOW SCREEN
  eval "$(xdotool getwindowgeometry --shell "$1")"
  echo "$X $Y $WIDTH $HEIGHT"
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
xdotool windowfocus --sync "$main" 2>/dev/null || true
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
