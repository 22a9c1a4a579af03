#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test: once in a normal build, which
# is built as the Debian package is (hardening flags, /usr) and then packed and checked
# with lintian by scripts/package.sh, then 30 seconds of fuzzing the data-file reader,
# then every test again under AddressSanitizer with UndefinedBehaviorSanitizer.
# JOBS sets the parallel jobs of the builds and of CTest (default: every core).
#
# The terminal gets one line a step and CTest's results; the builds' and the fuzzer's
# own output is in a log beside each build (named when the step fails, with its end).
#
# Everything after the installation runs under tests/support/subreaper.py: a process
# that the builds or the tests started and that still runs at the end (a display
# server, a bus, a daemon) fails the run, named, and is stopped. The tests' temporary
# files go to a folder of the run's own (TMPDIR=build/tmp), which must be empty at the
# end; so must /tmp be of anything new named talvo-*.
set -euo pipefail
cd "$(dirname "$0")/.."
if [ "${TALVO_SUBREAPER_PID:-}" != "$PPID" ]; then
  scripts/deps.sh test
  exec /usr/bin/python3 tests/support/subreaper.py --what scripts/test.sh -- scripts/test.sh "$@"
fi
jobs=${JOBS:-$(nproc 2>/dev/null || echo 2)}

export TMPDIR=$PWD/build/tmp
rm -rf "$TMPDIR"
mkdir -p "$TMPDIR"
litter_before=$(find /tmp -maxdepth 1 -name 'talvo-*' 2>/dev/null | sort)

quietly() {   # quietly LOG WHAT COMMAND...: the command's output in LOG; its end shown on failure
  local log=$1 what=$2
  shift 2
  if ! "$@" >"$log" 2>&1; then
    echo "test.sh: $what failed; the end of $log:" >&2
    tail -n 40 "$log" >&2
    exit 1
  fi
}

run_tests() {
  local type=$1 dir
  shift
  dir=build/$(echo "$type" | tr '[:upper:]' '[:lower:]')
  mkdir -p "$dir"
  echo "== $type build in $dir (the build's output: $dir/build.log)"
  # The tests on, whatever an earlier configuration of the folder chose.
  quietly "$dir/build.log" "configuring $dir" \
    cmake -S . -B "$dir" -DCMAKE_BUILD_TYPE="$type" -DTALVO_WERROR=ON -DTALVO_TESTS=ON "$@"
  quietly "$dir/build.log.part" "building $dir" cmake --build "$dir" -j "$jobs"
  cat "$dir/build.log.part" >>"$dir/build.log" && rm "$dir/build.log.part"
  echo "== the tests of the $type build"
  # The results, with each test's output, also in $dir/ctest-results.xml (JUnit). The
  # filter drops CTest's "Start" lines and says which tests still run when a while
  # passes without a result.
  ctest --test-dir "$dir" --output-on-failure -j "$jobs" --output-junit ctest-results.xml 2>&1 |
    /usr/bin/python3 tests/support/ctest_progress.py
  ctest --test-dir "$dir" -N | sed -n 's/^ *Test *#[0-9]*: //p' | sort >"$dir/test-names.txt"
}

mapfile -t package_args < <(scripts/package.sh --cmake-args)
run_tests RelWithDebInfo "${package_args[@]}"
echo "== the Debian package, packed from build/relwithdebinfo and checked with lintian"
# lintian leaves a cache file in its TMPDIR: the packing has a folder of its own.
rm -rf build/package-tmp && mkdir -p build/package-tmp
TMPDIR=$PWD/build/package-tmp quietly build/relwithdebinfo/package.log "packing and checking the package" \
  scripts/package.sh --from build/relwithdebinfo
rm -rf build/package-tmp
tail -n 1 build/relwithdebinfo/package.log | sed 's/^package.sh: /   /'
echo "== fuzzing the data-file reader for 30 seconds (its output: build/fuzz.log)"
quietly build/fuzz.log "fuzzing" fuzz/run.sh 30
sed -n 's/^stat::number_of_executed_units: */   inputs tried: /p' build/fuzz.log
run_tests Sanitize

echo "== the test names and what the tests left"
status=0
# A test's name is the same in every build of one commit and says what the test is,
# so that a name copied from one build's results selects it in another. The builds hold
# some tests of their own (the package's, the sanitizer's), none of them parameterised:
# the names of the parameterised cases ("Suite/Test.Case/Parameter") must be alike.
if ! diff -u <(grep / build/relwithdebinfo/test-names.txt) <(grep / build/sanitize/test-names.txt) \
     >build/test-names.diff; then
  echo "test.sh: the two builds name their parameterised tests differently (build/test-names.diff):" >&2
  head -n 20 build/test-names.diff >&2
  status=1
fi
if grep -E -e '-byte object|GetParam\(\)' build/sanitize/test-names.txt >&2; then
  echo "test.sh: the test names above hold their parameter's bytes: give the parameter a PrintTo" >&2
  status=1
fi
if [ -n "$(ls -A "$TMPDIR")" ]; then
  echo "test.sh: the tests left these in their TMPDIR ($TMPDIR):" >&2
  ls -lA "$TMPDIR" >&2
  status=1
fi
litter=$(comm -13 <(echo "$litter_before") <(find /tmp -maxdepth 1 -name 'talvo-*' 2>/dev/null | sort))
if [ -n "$litter" ]; then
  echo "test.sh: the run left these in /tmp:" >&2
  echo "$litter" >&2
  status=1
fi
[ "$status" -ne 0 ] || echo "   $(wc -l <build/sanitize/test-names.txt) tests, named alike in both builds; nothing left behind"
exit "$status"
