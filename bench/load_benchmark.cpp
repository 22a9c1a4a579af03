// Time to load TALVO.DAT, per line, for generated files of 1,000, 10,000, 200,000 and
// 1,000,000 lines, beside one plain fgets pass over the same file (the cost of just
// reading it). Loading should stay linear, and close to that floor: at the end the
// benchmark prints, on standard error, the load's time per line over the fgets pass's
// for each size, and over its own at 1,000 lines (medians when repeated).
//   load_benchmark --benchmark_repetitions=5 --benchmark_report_aggregates_only=true
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "bench/game_lines.h"
#include "catalogue/catalogue.h"
#include "catalogue/catalogue_reader.h"

namespace {

// A directory of generated data files, removed at exit.
class DataFiles {
public:
    DataFiles()
    {
        const char* scratch = std::getenv("TMPDIR");
        std::string pattern =
            std::string(scratch != nullptr && *scratch != '\0' ? scratch : "/tmp") +
            "/talvo-bench-XXXXXX";
        if (mkdtemp(pattern.data()) == nullptr) {
            std::perror("mkdtemp");
            std::exit(1);
        }
        dir_ = pattern;
    }
    ~DataFiles()
    {
        std::error_code ignored;
        std::filesystem::remove_all(dir_, ignored);
    }
    // A file of the given number of game lines (bench/game_lines.h).
    const std::string& File(long lines)
    {
        auto found = files_.find(lines);
        if (found != files_.end())
            return found->second;
        std::string path = (dir_ / ("TALVO-" + std::to_string(lines) + ".DAT")).string();
        if (!bench::WriteGameLines(path, lines)) {
            std::perror(path.c_str());
            std::exit(1);
        }
        return files_[lines] = path;
    }

private:
    std::filesystem::path dir_;
    std::map<long, std::string> files_;
};

DataFiles& Files()
{
    static DataFiles files;
    return files;
}

// The floor: one pass of fgets over the file, in pieces of the loader's 80-byte line
// buffer, through stdio's own buffering.
void BM_FgetsPass(benchmark::State& state)
{
    const long lines = state.range(0);
    const std::string& path = Files().File(lines);
    for (auto _ : state) {
        std::FILE* in = std::fopen(path.c_str(), "r");
        if (in == nullptr) {
            state.SkipWithError("the file did not open");
            break;
        }
        char line[80];
        long pieces = 0;
        while (std::fgets(line, sizeof line, in) != nullptr)
            ++pieces;
        benchmark::DoNotOptimize(pieces);
        std::fclose(in);
    }
    state.counters["time_per_line"] = benchmark::Counter(
        static_cast<double>(lines),
        benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    state.counters["lines"] = static_cast<double>(lines);
}

// Each iteration is one whole load; it begins by releasing the catalogue of the one
// before, as a load does.
void BM_LoadCatalogue(benchmark::State& state)
{
    const long lines = state.range(0);
    const std::string& path = Files().File(lines);
    for (auto _ : state) {
        LoadFailure why = LoadFailure::None;
        int result = LoadCatalogueFrom(path.c_str(), nullptr, &why);
        if (result != 1) {
            state.SkipWithError(
                ("the file did not load, failure " + std::to_string(static_cast<int>(why)))
                    .c_str());
            break;
        }
    }
    ResetCatalogue();
    state.counters["time_per_line"] = benchmark::Counter(
        static_cast<double>(lines),
        benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    state.counters["lines"] = static_cast<double>(lines);
}

// The fgets pass first: a reader of the results that keys them by size alone then keeps
// the load's.
BENCHMARK(BM_FgetsPass)
    ->Arg(1000)
    ->Arg(10000)
    ->Arg(200000)
    ->Arg(1000000)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_LoadCatalogue)
    ->Arg(1000)
    ->Arg(10000)
    ->Arg(200000)
    ->Arg(1000000)
    ->Unit(benchmark::kMicrosecond);

// Passes everything to the usual display and keeps each run's time per line, to print
// the ratios at the end.
class RatioReporter : public benchmark::BenchmarkReporter {
public:
    RatioReporter() : display_(benchmark::CreateDefaultDisplayReporter()) {}

    bool ReportContext(const Context& context) override { return display_->ReportContext(context); }

    void ReportRuns(const std::vector<Run>& runs) override
    {
        for (const Run& run : runs) {
            auto counter = run.counters.find("time_per_line");
            if (run.error_occurred || counter == run.counters.end())
                continue;
            const std::string name = run.run_name.function_name + "/" + run.run_name.args;
            if (run.run_type == Run::RT_Aggregate) {
                if (run.aggregate_name == "median")
                    medians_[name] = counter->second.value;
            } else {
                samples_[name].push_back(counter->second.value);
            }
        }
        display_->ReportRuns(runs);
    }

    void Finalize() override
    {
        display_->Finalize();
        const char* sizes[] = {"1000", "10000", "200000", "1000000"};
        double small = PerLine("BM_LoadCatalogue/1000");
        for (const char* size : sizes) {
            double load = PerLine(std::string("BM_LoadCatalogue/") + size);
            double pass = PerLine(std::string("BM_FgetsPass/") + size);
            if (load <= 0)
                continue;
            std::fprintf(
                stderr,
                "%8s lines: load %6.1f ns/line, fgets pass %6.1f ns/line, load / fgets %.2f", size,
                load * 1e9, pass * 1e9, pass > 0 ? load / pass : 0.0);
            if (small > 0)
                std::fprintf(stderr, ", load / load at 1,000 lines %.2f", load / small);
            std::fprintf(stderr, "\n");
        }
    }

private:
    // The median of the runs of one benchmark, or 0 when it did not run.
    double PerLine(const std::string& name)
    {
        auto median = medians_.find(name);
        if (median != medians_.end())
            return median->second;
        auto found = samples_.find(name);
        if (found == samples_.end() || found->second.empty())
            return 0;
        std::vector<double> v = found->second;
        std::sort(v.begin(), v.end());
        return v.size() % 2 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2;
    }

    std::unique_ptr<benchmark::BenchmarkReporter> display_;
    std::map<std::string, double> medians_;
    std::map<std::string, std::vector<double>> samples_;
};

}  // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
