#!/usr/bin/env bash
# Builds the benchmarks (RelWithDebInfo, in build/bench), runs them all under one virtual
# display and prints markdown tables: Talvo beside its peers (the same window written
# with Qt Widgets alone: plainly, for large files, and compactly) and a reference, key
# presses sent through the X server; one table a size of generated file (memory, exec to
# answering keys, key n in the year and team views, a team by its dialog), the files
# kept in build/bench/files; one paint of each view on the headless driver; the loader's
# figures. Everything it writes stays in the build folder.
#
# BUILD_DIR overrides the build directory, JOBS the parallel jobs; BENCH_RUNS (start-up
# runs of each program on each platform, default 101), BENCH_ROUNDS (key-press runs of
# each program, default 9), BENCH_PRESSES (timed presses a run, default 100),
# BENCH_SIZES (megabytes of game lines of the generated large files, default
# 1,10,100,1000; empty for none), BENCH_BIG_RUNS (start-up and key-press runs of each
# program on each large file, default 5), BENCH_BIG_PRESSES (timed presses a run there,
# default 20) and BENCH_START_RUNS (runs of the start as the X server shows it,
# bench/ui/start_bench.cpp, on the bundled data and a 100 MB file, default 21) set the
# sample sizes. BENCH_CPUS, a taskset CPU list such as 2-5, runs everything on those
# processors only.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD

dir=${BUILD_DIR:-build/bench}
jobs=${JOBS:-2}
runs=${BENCH_RUNS:-101}
rounds=${BENCH_ROUNDS:-9}
presses=${BENCH_PRESSES:-100}
sizes=${BENCH_SIZES-1,10,100,1000}
bigruns=${BENCH_BIG_RUNS:-5}
bigpresses=${BENCH_BIG_PRESSES:-20}
startruns=${BENCH_START_RUNS:-21}
# The paint benchmark's file of about 1 GB only when the large files go that far.
case ",$sizes," in
  *,1000,*) export TALVO_PAINT_BENCH_GB=1 ;;
  *) export TALVO_PAINT_BENCH_GB=0 ;;
esac
pin=()
if [ -n "${BENCH_CPUS:-}" ]; then
  pin=(taskset -c "$BENCH_CPUS")
fi

cmake -S . -B "$dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTALVO_TESTS=OFF -DTALVO_BENCHMARKS=ON >/dev/null
cmake --build "$dir" -j "$jobs" --target talvo_bench peer_bench large_peer_bench compact_peer_bench \
  bare_window_bench keys_baseline_bench load_only fgets_pass ui_bench load_benchmark paint_benchmark \
  start_bench talvo >/dev/null

ui=$(cd "$dir/bench/ui" && pwd)
viewer=$(cd "$dir/app" && pwd)/talvo
bench=$(cd "$dir/bench" && pwd)
# The results, the benchmarks' own scratch files and the Qt programs' runtime folder, all
# in the build folder.
work=$(cd "$dir" && pwd)/results
rm -rf "$work"
mkdir -p "$work" "$dir/files" "$dir/scratch" "$dir/runtime"
chmod 700 "$dir/runtime"
files=$(cd "$dir/files" && pwd)
export TMPDIR=$(cd "$dir/scratch" && pwd)
export XDG_RUNTIME_DIR=$(cd "$dir/runtime" && pwd)

echo "Machine: $(lscpu | sed -n 's/^Model name: *//p'), $(nproc) processors, $(free -h | awk '/^Mem:/ {print $2}') of memory; $(date -u '+%Y-%m-%d %H:%M UTC')"
echo

# Everything under one display: the UI figures (the offscreen ones too: the harness sets
# the platform of each program it starts), then the paint and the loader's.
"${pin[@]}" xvfb-run -a -s "-screen 0 1024x768x24" bash -c '
  set -euo pipefail
  "$1/ui_bench" --talvo "$1/talvo_bench" --peer "$1/peer_bench" --large-peer "$1/large_peer_bench" \
    --compact-peer "$1/compact_peer_bench" --bare "$1/bare_window_bench" \
    --baseline "$1/keys_baseline_bench" --load "$1/load_only" --fgets "$1/fgets_pass" \
    --data "$2/data" --files "${11}" --runs "$4" --rounds "$5" --presses "$6" --sizes "$8" \
    --big-runs "$9" --big-presses "${10}" >"$3/ui.md" 2>"$3/ui.log"
  "$1/start_bench" --program "Talvo=${13}" --data "bundled=$2/data" --generated 100 \
    --runs "${12}" >"$3/start.md" 2>"$3/start.log"
  "$7/paint_benchmark" --benchmark_repetitions=5 --benchmark_report_aggregates_only=true \
    --benchmark_format=json >"$3/paint.json" 2>"$3/paint.log"
  "$7/load_benchmark" --benchmark_repetitions=9 --benchmark_report_aggregates_only=true \
    --benchmark_format=json >"$3/load.json" 2>"$3/load.log"
' bench "$ui" "$root" "$work" "$runs" "$rounds" "$presses" "$bench" "$sizes" "$bigruns" "$bigpresses" \
  "$files" "$startruns" "$viewer" || {
  echo "bench.sh: a benchmark failed" >&2
  cat "$work"/*.log >&2 || true
  exit 1
}

cat "$work/ui.md"
echo
cat "$work/start.md"
echo
python3 - "$work/paint.json" "$work/load.json" <<'PY'
import json, sys

paint = json.load(open(sys.argv[1]))
views = {}
for b in paint["benchmarks"]:
    if b.get("aggregate_name") != "median":
        continue
    name, lines = b["run_name"].rsplit("/", 1)
    views.setdefault(name, {})[int(lines)] = b["real_time"]
sizes = sorted({n for v in views.values() for n in v})
print("One paint of each view on the headless driver (the views and the window system's core,")
print("no toolkit), median of 5, by the game lines of the file (about 65 bytes each):")
print()
print("| view | " + " | ".join(format(n, ",") + " lines" for n in sizes) + " |")
print("|---|" + "---|" * len(sizes))
names = {"BM_YearView": "year view (1987)", "BM_BowlView": "bowl view (Bowl 0)",
         "BM_TeamViewEverySeason": "team view, a team of every season",
         "BM_TeamViewOneSeason": "team view, a team of the last season only"}
for key, label in names.items():
    if key in views:
        print("| %s | %s |" % (label, " | ".join(
            ("%.0f us" % views[key][n]) if n in views[key] else "-" for n in sizes)))
print()

data = json.load(open(sys.argv[2]))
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
    print("| load, 200,000 lines, beside one fgets pass over the same file | %.0f ns/line | %.0f ns/line | %.2f | <= 2.50 (%s) |"
          % (load(200000) * 1e9, fgets(200000) * 1e9, r, "met" if r <= 2.5 else "not met"))
for n in (200000, 1000000):
    if load(n) and load(1000):
        r = load(n) / load(1000)
        print("| load, %s lines, beside 1,000 lines | %.0f ns/line | %.0f ns/line | %.2f | <= 1.50 (%s) |"
              % (format(n, ","), load(n) * 1e9, load(1000) * 1e9, r, "met" if r <= 1.5 else "not met"))
PY
