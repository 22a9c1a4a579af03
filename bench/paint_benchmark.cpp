// Time of one paint of the year, bowl and team views, on the headless driver (the views
// and the window system's core, without a toolkit), for generated files of 1,000 to
// 15,400,000 game lines (about 1 GB): the views should cost what the window shows, not
// what the season or bowl holds. The team view asks the catalogue for each season's game
// of the team, for a team of every season and for "Zulu", a team of the last season only.
//   paint_benchmark --benchmark_repetitions=5 --benchmark_report_aggregates_only=true
// TALVO_PAINT_BENCH_GB=0 leaves out the file of about 1 GB.
#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "app/talvo.h"
#include "bench/game_lines.h"
#include "catalogue/catalogue.h"
#include "platform/headless/headless.h"
#include "state/display_state.h"
#include "views/views.h"

namespace {

// The window system with the program's main client window (its own window procedure),
// 476 x 306 as the viewer's at its first size, and the catalogue of a generated file of
// `lines` game lines (bench/game_lines.h).
class Viewer {
public:
    Viewer()
    {
        const char* scratch = std::getenv("TMPDIR");
        std::string pattern =
            std::string(scratch != nullptr && *scratch != '\0' ? scratch : "/tmp") +
            "/talvo-paint-bench-XXXXXX";
        if (mkdtemp(pattern.data()) == nullptr) {
            std::perror("mkdtemp");
            std::exit(1);
        }
        dir_ = pattern;
        headless::Reset();
        hab = WinInitialize(0);
        WinCreateMsgQueue(hab, 0);
        WinRegisterClass(hab, "Talvo", CLIENTWNDPROC, 0, 0);
        ULONG flags = FCF_TITLEBAR | FCF_SIZEBORDER | FCF_VERTSCROLL | FCF_HORZSCROLL;
        hwndFrame = WinCreateStdWindow(HWND_DESKTOP, WS_VISIBLE, &flags, "Talvo", nullptr, 0, 0, 1,
                                       &hwndClient);
        WinSetWindowPos(hwndFrame, NULLHANDLE, 80, 100, 500, 370, SWP_SIZE | SWP_MOVE);
    }

    ~Viewer()
    {
        std::error_code ignored;
        std::filesystem::remove_all(dir_, ignored);
    }

    void Load(long lines)
    {
        if (lines == loaded_)
            return;
        const std::filesystem::path path = dir_ / "TALVO.DAT";
        if (!bench::WriteGameLines(path.string(), lines)) {
            std::perror(path.c_str());
            std::exit(1);
        }
        ResetCatalogue();
        catalogueHooks.reserveTables = ReservePickTable;
        const std::filesystem::path previous = std::filesystem::current_path();
        std::filesystem::current_path(dir_);
        const int done = LoadCatalogue();
        std::filesystem::current_path(previous);
        std::filesystem::remove(path);
        if (done != 1) {
            std::fprintf(stderr, "paint_benchmark: the file of %ld lines did not load\n", lines);
            std::exit(1);
        }
        loaded_ = lines;
    }

    static SHORT Team(const char* name)
    {
        for (SHORT i = 0; i < teamCount; ++i)
            if (std::strcmp(teamTable[i], name) == 0)
                return i;
        return 0;
    }

    static void Paint()
    {
        WinInvalidateRect(hwndClient, nullptr, FALSE);
        WinSendMsg(hwndClient, WM_PAINT, 0, 0);
    }

private:
    std::filesystem::path dir_;
    long loaded_ = -1;
};

Viewer& TheViewer()
{
    static Viewer viewer;
    return viewer;
}

void PaintView(benchmark::State& state, std::uint8_t mode, const char* team)
{
    Viewer& viewer = TheViewer();
    viewer.Load(state.range(0));
    viewMode = mode;
    currentYear = 1987;
    currentBowl = 0;
    currentTeam = Viewer::Team(team);
    scrollLine = 0;
    scrollX = 0;
    for (auto _ : state)
        Viewer::Paint();
    state.counters["rows_in_season"] = double(state.range(0)) / 20;
}

void BM_YearView(benchmark::State& state) { PaintView(state, VIEW_YEAR, ""); }
void BM_BowlView(benchmark::State& state) { PaintView(state, VIEW_BOWL, ""); }
void BM_TeamViewEverySeason(benchmark::State& state) { PaintView(state, VIEW_TEAM, "Team 1"); }
void BM_TeamViewOneSeason(benchmark::State& state) { PaintView(state, VIEW_TEAM, "Zulu"); }

}  // namespace

int main(int argc, char** argv)
{
    // Every view for one size, then the next size, so that each file is written and
    // loaded once: about 0.06, 1, 10 and 100 MB and 1 GB of game lines.
    std::vector<long> sizes{1'000L, 15'400L, 154'000L, 1'540'000L};
    const char* gb = std::getenv("TALVO_PAINT_BENCH_GB");
    if (gb == nullptr || std::strcmp(gb, "0") != 0)
        sizes.push_back(15'400'000L);
    for (long lines : sizes) {
        const auto add = [lines](const char* name, void (*run)(benchmark::State&)) {
            benchmark::RegisterBenchmark(name, run)->Arg(lines)->Unit(benchmark::kMicrosecond);
        };
        add("BM_YearView", BM_YearView);
        add("BM_BowlView", BM_BowlView);
        add("BM_TeamViewEverySeason", BM_TeamViewEverySeason);
        add("BM_TeamViewOneSeason", BM_TeamViewOneSeason);
    }
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
