#!/usr/bin/env bash
# Builds the benchmarks (RelWithDebInfo, in build/bench), runs them all under one virtual
# display and prints a markdown table: what, talvo median, baseline median, ratio, goal.
#
# BUILD_DIR overrides the build directory, JOBS the parallel jobs; BENCH_RUNS (start-up
# runs of each program, default 21), BENCH_ROUNDS (key-press runs of each program,
# default 5) and BENCH_PRESSES (timed presses a run, default 100) set the sample sizes.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD

dir=${BUILD_DIR:-build/bench}
jobs=${JOBS:-8}
runs=${BENCH_RUNS:-21}
rounds=${BENCH_ROUNDS:-5}
presses=${BENCH_PRESSES:-100}

cmake -S . -B "$dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTALVO_TESTS=OFF -DTALVO_BENCHMARKS=ON >/dev/null
cmake --build "$dir" -j "$jobs" --target talvo_bench bare_window_bench keys_baseline_bench ui_bench \
  load_benchmark >/dev/null

ui=$(cd "$dir/bench/ui" && pwd)
load=$(cd "$dir/bench" && pwd)/load_benchmark
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# Everything under one display: the UI figures, then the loader's.
xvfb-run -a -s "-screen 0 1024x768x24" bash -c '
  set -euo pipefail
  "$1/ui_bench" --talvo "$1/talvo_bench" --bare "$1/bare_window_bench" \
    --baseline "$1/keys_baseline_bench" --data "$2/data" \
    --runs "$4" --rounds "$5" --presses "$6" >"$3/ui.md" 2>"$3/ui.log"
  "$7" --benchmark_repetitions=9 --benchmark_report_aggregates_only=true \
    --benchmark_format=json >"$3/load.json" 2>"$3/load.log"
' bench "$ui" "$root" "$work" "$runs" "$rounds" "$presses" "$load" || {
  echo "bench.sh: a benchmark failed" >&2
  cat "$work"/*.log >&2 || true
  exit 1
}

echo "| what | talvo median | baseline median | ratio | goal |"
echo "|---|---|---|---|---|"
cat "$work/ui.md"
python3 - "$work/load.json" <<'PY'
import json, sys
data = json.load(open(sys.argv[1]))
per = {}
for b in data["benchmarks"]:
    if b.get("aggregate_name") != "median":
        continue
    lines = int(b["run_name"].rsplit("/", 1)[1])
    per[lines] = b["time_per_line"]
small, large = per[1000], per[200000]
ratio = large / small
print("| load time per line, 200,000 lines beside 1,000 (median of 9) | %.0f ns/line | %.0f ns/line (1,000 lines) | %.2f | <= 1.50 (%s) |"
      % (large * 1e9, small * 1e9, ratio, "met" if ratio <= 1.5 else "not met"))
PY
