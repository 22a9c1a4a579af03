#!/usr/bin/env bash
# Installs what is missing, builds the viewer and talvo-check (a Release build in
# build/release), and starts the viewer on the bundled data.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh build
jobs=$(nproc 2>/dev/null || echo 2)
dir=build/release
mkdir -p "$dir"
log=$dir/build.log
echo "== building the viewer and talvo-check in $dir (the build's output: $log)"
if ! { cmake -S . -B "$dir" -DCMAKE_BUILD_TYPE=Release -DTALVO_TESTS=OFF -DTALVO_BENCHMARKS=OFF &&
       cmake --build "$dir" -j "$jobs" --target talvo talvo-check; } >"$log" 2>&1; then
  echo "start.sh: the build failed; the end of $log:" >&2
  tail -n 40 "$log" >&2
  exit 1
fi
echo "   built $dir/app/talvo and $dir/tools/talvo-check"
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ] && [ -z "${QT_QPA_PLATFORM:-}" ]; then
  echo "Talvo is built ($dir/app/talvo), but there is no display to show it on." >&2
  echo "Start it from a graphical desktop session, or under a virtual one: xvfb-run scripts/start.sh" >&2
  exit 1
fi
echo "== starting $dir/app/talvo on the bundled data (data/TALVO.DAT)"
cd data
exec "../$dir/app/talvo"
