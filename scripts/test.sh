#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test: once in a normal build, which
# is built as the Debian package is (hardening flags, /usr) and then packed and checked
# with lintian by scripts/package.sh, then 30 seconds of fuzzing the data-file reader,
# then every test again under AddressSanitizer with UndefinedBehaviorSanitizer.
# JOBS sets the parallel jobs of the builds and of CTest (default: every core).
#
# Everything after the installation runs under tests/support/subreaper.py: a process
# that the builds or the tests started and that still runs at the end (a display
# server, a bus, a daemon) fails the run, named, and is stopped.
set -euo pipefail
cd "$(dirname "$0")/.."
if [ "${TALVO_SUBREAPER_PID:-}" != "$PPID" ]; then
  scripts/deps.sh test
  exec /usr/bin/python3 tests/support/subreaper.py --what scripts/test.sh -- scripts/test.sh "$@"
fi
jobs=${JOBS:-$(nproc 2>/dev/null || echo 2)}

run_tests() {
  local type=$1 dir
  shift
  dir=build/$(echo "$type" | tr '[:upper:]' '[:lower:]')
  echo "== $type build in $dir"
  # The tests on, whatever an earlier configuration of the folder chose.
  cmake -S . -B "$dir" -DCMAKE_BUILD_TYPE="$type" -DTALVO_WERROR=ON -DTALVO_TESTS=ON "$@" >/dev/null
  cmake --build "$dir" -j "$jobs"
  # The results, with each test's output, also in $dir/ctest-results.xml (JUnit).
  ctest --test-dir "$dir" --output-on-failure -j "$jobs" --output-junit ctest-results.xml
}

mapfile -t package_args < <(scripts/package.sh --cmake-args)
run_tests RelWithDebInfo "${package_args[@]}"
scripts/package.sh --from build/relwithdebinfo
echo "== fuzzing the data-file reader for 30 seconds"
fuzz/run.sh 30
run_tests Sanitize
