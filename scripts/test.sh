#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test: once in a normal build, which
# is built as the Debian package is (hardening flags, /usr) and then packed and checked
# with lintian by scripts/package.sh, then 30 seconds of fuzzing the data-file reader,
# then every test again under AddressSanitizer with UndefinedBehaviorSanitizer.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh test
jobs=$(nproc 2>/dev/null || echo 2)
export QT_QPA_PLATFORM=offscreen

run_tests() {
  local type=$1 dir
  shift
  dir=build/$(echo "$type" | tr '[:upper:]' '[:lower:]')
  echo "== $type build in $dir"
  cmake -S . -B "$dir" -DCMAKE_BUILD_TYPE="$type" -DTALVO_WERROR=ON "$@" >/dev/null
  cmake --build "$dir" -j "$jobs"
  ctest --test-dir "$dir" --output-on-failure -j "$jobs"
}

mapfile -t package_args < <(scripts/package.sh --cmake-args)
run_tests RelWithDebInfo "${package_args[@]}"
scripts/package.sh --from build/relwithdebinfo
echo "== fuzzing the data-file reader for 30 seconds"
fuzz/run.sh 30
run_tests Sanitize
