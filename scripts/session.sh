#!/usr/bin/env bash
# Builds the random user session under AddressSanitizer with UndefinedBehaviorSanitizer
# and runs it on its three catalogues (empty, bundled, 50 bowls and 100 teams).
#
#   scripts/session.sh [ACTIONS] [SEED]
#
# ACTIONS: actions of each of the three sessions (default 7000, what the test suite runs).
# SEED: the seed (default: a fresh random one). The seed is printed before the run and in
# every failure; run again with the same ACTIONS and SEED to replay a failure.
# BUILD_DIR overrides the build directory (default build/session), JOBS the parallel jobs.
set -euo pipefail
cd "$(dirname "$0")/.."

actions=${1:-7000}
seed=${2:-$(od -An -N4 -tu4 /dev/urandom | tr -d ' ')}
case $actions in '' | *[!0-9]*) echo "session.sh: ACTIONS must be a number" >&2; exit 2 ;; esac
case $seed in '' | *[!0-9]*) echo "session.sh: SEED must be a number" >&2; exit 2 ;; esac

dir=${BUILD_DIR:-build/session}
jobs=${JOBS:-8}
cmake -S . -B "$dir" -DCMAKE_BUILD_TYPE=Sanitize -DTALVO_WERROR=ON >/dev/null
cmake --build "$dir" --target session_test -j "$jobs"

echo "== random user session: $actions actions per catalogue, seed $seed"
TALVO_SESSION_ACTIONS=$actions TALVO_SESSION_SEED=$seed "$dir/tests/session/session_test"
