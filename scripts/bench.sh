#!/usr/bin/env bash
# Builds the benchmarks (RelWithDebInfo, in build/bench), runs them all under one virtual
# display and prints markdown tables: Talvo beside its peer (the same window written with
# Qt Widgets alone) and a reference, the large-file table, and the loader's figures.
#
# BUILD_DIR overrides the build directory, JOBS the parallel jobs; BENCH_RUNS (start-up
# runs of each program on each platform, default 21), BENCH_ROUNDS (key-press runs of
# each program, default 9), BENCH_PRESSES (timed presses a run, default 100),
# BENCH_SIZES (megabytes of game lines of the generated large files, default 10,100;
# empty for none) and BENCH_BIG_RUNS (runs of each large-file figure, default 5) set
# the sample sizes.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD

dir=${BUILD_DIR:-build/bench}
jobs=${JOBS:-2}
runs=${BENCH_RUNS:-21}
rounds=${BENCH_ROUNDS:-9}
presses=${BENCH_PRESSES:-100}
sizes=${BENCH_SIZES-10,100}
bigruns=${BENCH_BIG_RUNS:-5}

cmake -S . -B "$dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTALVO_TESTS=OFF -DTALVO_BENCHMARKS=ON >/dev/null
cmake --build "$dir" -j "$jobs" --target talvo_bench peer_bench bare_window_bench keys_baseline_bench \
  load_only ui_bench load_benchmark >/dev/null

ui=$(cd "$dir/bench/ui" && pwd)
load=$(cd "$dir/bench" && pwd)/load_benchmark
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# Everything under one display: the UI figures (the offscreen ones too: the harness sets
# the platform of each program it starts), then the loader's.
xvfb-run -a -s "-screen 0 1024x768x24" bash -c '
  set -euo pipefail
  "$1/ui_bench" --talvo "$1/talvo_bench" --peer "$1/peer_bench" --bare "$1/bare_window_bench" \
    --baseline "$1/keys_baseline_bench" --load "$1/load_only" --data "$2/data" \
    --runs "$4" --rounds "$5" --presses "$6" --sizes "$8" --big-runs "$9" >"$3/ui.md" 2>"$3/ui.log"
  "$7" --benchmark_repetitions=9 --benchmark_report_aggregates_only=true \
    --benchmark_format=json >"$3/load.json" 2>"$3/load.log"
' bench "$ui" "$root" "$work" "$runs" "$rounds" "$presses" "$load" "$sizes" "$bigruns" || {
  echo "bench.sh: a benchmark failed" >&2
  cat "$work"/*.log >&2 || true
  exit 1
}

cat "$work/ui.md"
echo
python3 - "$work/load.json" <<'PY'
import json, sys
data = json.load(open(sys.argv[1]))
per = {}
for b in data["benchmarks"]:
    if b.get("aggregate_name") != "median" or "time_per_line" not in b:
        continue
    kind, lines = b["run_name"].rsplit("/", 1)
    per[(kind, int(lines))] = b["time_per_line"]
load = lambda n: per.get(("BM_LoadCatalogue", n))
fgets = lambda n: per.get(("BM_FgetsPass", n))
print("| loader (median of 9) | time per line | beside | ratio | goal |")
print("|---|---|---|---|---|")
if load(200000) and fgets(200000):
    r = load(200000) / fgets(200000)
    print("| load, 200,000 lines, beside one fgets pass over the same file | %.0f ns/line | %.0f ns/line | %.2f | <= 3.00 (%s) |"
          % (load(200000) * 1e9, fgets(200000) * 1e9, r, "met" if r <= 3 else "not met"))
for n in (200000, 1000000):
    if load(n) and load(1000):
        r = load(n) / load(1000)
        print("| load, %s lines, beside 1,000 lines | %.0f ns/line | %.0f ns/line | %.2f | <= 1.50 (%s) |"
              % (format(n, ","), load(n) * 1e9, load(1000) * 1e9, r, "met" if r <= 1.5 else "not met"))
PY
