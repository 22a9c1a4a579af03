#!/usr/bin/env bash
# A seeded random user drives the viewer with its test probe (talvo-probe, built with
# AddressSanitizer and UndefinedBehaviorSanitizer) through real X input, on an X server of
# its own.
#
#   scripts/realinput.sh [SEED] [COUNT] [xvfb|openbox]
#
# SEED: the seed (default: a fresh random one); COUNT: actions (default 1000); the last
# word: Xvfb without a window manager (default) or with openbox. The seed is printed; a
# failure prints the seed, the last actions and the line to replay it. Every action goes
# to build/realinput.log. BUILD_DIR overrides the build directory (default
# build/sanitize), JOBS the parallel jobs.
set -euo pipefail
cd "$(dirname "$0")/.."

seed=${1:-$(od -An -N4 -tu4 /dev/urandom | tr -d ' ')}
count=${2:-1000}
server=${3:-xvfb}
case $seed in '' | *[!0-9]*) echo "realinput.sh: SEED must be a number" >&2; exit 2 ;; esac
case $count in '' | *[!0-9]*) echo "realinput.sh: COUNT must be a number" >&2; exit 2 ;; esac
case $server in xvfb | openbox) ;; *) echo "realinput.sh: the server is xvfb or openbox" >&2; exit 2 ;; esac

scripts/deps.sh test
dir=${BUILD_DIR:-build/sanitize}
jobs=${JOBS:-$(nproc 2>/dev/null || echo 2)}
cmake -S . -B "$dir" -DCMAKE_BUILD_TYPE=Sanitize -DTALVO_WERROR=ON >/dev/null
cmake --build "$dir" --target talvo-probe realinput -j "$jobs"

echo "== real-input session: $count actions, seed $seed, $server"
tests/desktop/run-under.sh "$server" "$dir/tests/realinput/realinput" --program "$dir/tests/probe/talvo-probe" \
  --data data/TALVO.DAT --seed "$seed" --actions "$count" --log build/realinput.log
