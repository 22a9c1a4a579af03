#!/usr/bin/env bash
# Installs what is missing, builds, and starts the viewer on the bundled data.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh build
jobs=$(nproc 2>/dev/null || echo 2)
cmake -S . -B build/release -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTALVO_TESTS=OFF -DTALVO_BENCHMARKS=OFF >/dev/null
cmake --build build/release -j "$jobs" --target talvo
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ] && [ -z "${QT_QPA_PLATFORM:-}" ]; then
  echo "Talvo is built (build/release/app/talvo), but there is no display to show it on." >&2
  echo "Start it from a graphical desktop session, or under a virtual one: xvfb-run scripts/start.sh" >&2
  exit 1
fi
cd data
exec ../build/release/app/talvo
