#!/usr/bin/env bash
# Builds the reader's fuzzer with clang in its own build directory and runs it for
# SECONDS (default 60). Exits non-zero when the fuzzer finds a crash or a broken
# invariant; the input that did it is left in the build directory.
#   fuzz/run.sh [SECONDS]        build directory: $TALVO_FUZZ_BUILD (default build/fuzz)
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-60}
case $seconds in '' | *[!0-9]*) echo "usage: fuzz/run.sh [SECONDS]" >&2; exit 2 ;; esac
dir=${TALVO_FUZZ_BUILD:-build/fuzz}
CC=clang CXX=clang++ cmake -S fuzz -B "$dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$dir" -j "${TALVO_FUZZ_JOBS:-4}" >/dev/null
mkdir -p "$dir/corpus" "$dir/artifacts"
# The fuzzer works in a directory of its own: hand it absolute paths.
dir=$(cd "$dir" && pwd)
seeds=$(pwd)/fuzz/corpus
echo "== fuzzing the reader for $seconds s (corpus $dir/corpus)"
"$dir/reader_fuzzer" -max_total_time="$seconds" -max_len=16384 -timeout=10 -rss_limit_mb=4096 \
  -print_final_stats=1 -dict="$(pwd)/fuzz/reader.dict" -artifact_prefix="$dir/artifacts/" "$dir/corpus" "$seeds"
