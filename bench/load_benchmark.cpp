// Time to load TALVO.DAT, per line, for generated files of 1,000, 10,000 and 200,000
// lines. Loading should stay linear: the time per line should not grow with the file.
//   load_benchmark --benchmark_repetitions=5 --benchmark_report_aggregates_only=true
#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <map>
#include <string>

#include <benchmark/benchmark.h>

#include "catalogue.h"
#include "catalogue_reader.h"

namespace {

// A directory of generated data files, removed at exit.
class DataFiles {
public:
    DataFiles() {
        char pattern[] = "/tmp/talvo-bench-XXXXXX";
        if (mkdtemp(pattern) == nullptr) {
            std::perror("mkdtemp");
            std::exit(1);
        }
        dir_ = pattern;
    }
    ~DataFiles() {
        std::error_code ignored;
        std::filesystem::remove_all(dir_, ignored);
    }
    // A file of the given number of game lines, seasons in order, 27 bowls and 92 teams
    // as in the bundled data, a comment every 50 lines.
    const std::string& File(long lines) {
        auto found = files_.find(lines);
        if (found != files_.end()) return found->second;
        std::string path = (dir_ / ("TALVO-" + std::to_string(lines) + ".DAT")).string();
        std::FILE* out = std::fopen(path.c_str(), "wb");
        if (out == nullptr) {
            std::perror(path.c_str());
            std::exit(1);
        }
        for (long k = 0; k < lines; ++k) {
            if (k % 50 == 0) std::fputs("; a comment line between the games\n", out);
            int season = 1980 + static_cast<int>(k * 20 / lines);
            std::fprintf(out, "%-16s12/%02d/%02d %-16s %2ld %-16s %2ld\n", ("Bowl " + std::to_string(k % 27)).c_str(),
                         static_cast<int>(1 + k % 28), season % 100, ("Team " + std::to_string(k % 92)).c_str(),
                         k % 60, ("Team " + std::to_string((k * 7 + 3) % 92)).c_str(), k % 45);
        }
        std::fclose(out);
        return files_[lines] = path;
    }

private:
    std::filesystem::path dir_;
    std::map<long, std::string> files_;
};

DataFiles& Files() {
    static DataFiles files;
    return files;
}

// Each iteration is one whole load; it begins by releasing the catalogue of the one
// before, as a load does.
void BM_LoadCatalogue(benchmark::State& state) {
    const long lines = state.range(0);
    const std::string& path = Files().File(lines);
    for (auto _ : state) {
        LoadFailure why = LoadFailure::None;
        int result = LoadCatalogueFrom(path.c_str(), nullptr, &why);
        if (result != 1) {
            state.SkipWithError(("the file did not load, failure " + std::to_string(static_cast<int>(why))).c_str());
            break;
        }
    }
    ResetCatalogue();
    state.counters["time_per_line"] = benchmark::Counter(
        static_cast<double>(lines), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    state.counters["lines"] = static_cast<double>(lines);
}

BENCHMARK(BM_LoadCatalogue)->Arg(1000)->Arg(10000)->Arg(200000)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
