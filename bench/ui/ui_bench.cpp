// Runs the viewer's benchmark copy beside its baselines, as separate processes started
// alternately, and prints one markdown table row per figure:
//   start to first painted view  (viewer with the bundled data, run in its folder)
//                                 beside a bare Qt window
//   key n in the year view        beside a plain QWidget painting the same texts
//   peak memory (maxrss)          of the viewer at its first paint beside the bare window
//
// ui_bench --talvo BIN --bare BIN --baseline BIN --data DIR [--runs N] [--rounds N]
//          [--presses N]
#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

namespace {

std::int64_t Now()
{
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<std::int64_t>(ts.tv_sec) * 1'000'000'000 + ts.tv_nsec;
}

struct Run {
    std::int64_t started = 0;         // just before fork
    std::vector<std::int64_t> values; // what the hook wrote, one number a line
    long maxRssKb = 0;
};

Run Start(const std::string& program, const std::vector<std::string>& args, const std::string& dir,
          const char* mode, long presses)
{
    int fds[2];
    if (::pipe(fds) != 0)
        throw std::runtime_error("pipe failed");
    Run run;
    run.started = Now();
    pid_t child = ::fork();
    if (child < 0)
        throw std::runtime_error("fork failed");
    if (child == 0) {
        ::close(fds[0]);
        if (!dir.empty() && ::chdir(dir.c_str()) != 0)
            ::_exit(126);
        ::setenv("TALVO_BENCH_FD", std::to_string(fds[1]).c_str(), 1);
        ::setenv("TALVO_BENCH_MODE", mode, 1);
        ::setenv("TALVO_BENCH_PRESSES", std::to_string(presses).c_str(), 1);
        std::vector<char*> argv;
        argv.push_back(const_cast<char*>(program.c_str()));
        for (const auto& a : args)
            argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        ::execv(program.c_str(), argv.data());
        ::_exit(127);
    }
    ::close(fds[1]);
    std::string out;
    char buffer[4096];
    for (;;) {
        ssize_t n = ::read(fds[0], buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        out.append(buffer, static_cast<std::size_t>(n));
    }
    ::close(fds[0]);
    int status = 0;
    rusage usage{};
    if (::wait4(child, &status, 0, &usage) < 0)
        throw std::runtime_error("wait4 failed");
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        throw std::runtime_error(program + " did not finish its measurement (status " +
                                 std::to_string(status) + "): " + out);
    run.maxRssKb = usage.ru_maxrss;
    std::istringstream lines(out);
    std::string line;
    while (std::getline(lines, line))
        if (!line.empty())
            run.values.push_back(std::stoll(line));
    if (run.values.empty())
        throw std::runtime_error(program + " wrote no measurement");
    return run;
}

double Median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    std::size_t n = v.size();
    return n % 2 == 1 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2.0;
}

std::string Fixed(double value, int digits)
{
    char text[64];
    std::snprintf(text, sizeof text, "%.*f", digits, value);
    return text;
}

void Row(const std::string& what, const std::string& talvo, const std::string& base, double ratio,
         double goal)
{
    std::printf("| %s | %s | %s | %s | <= %s (%s) |\n", what.c_str(), talvo.c_str(), base.c_str(),
                Fixed(ratio, 2).c_str(), Fixed(goal, 2).c_str(), ratio <= goal ? "met" : "not met");
}

}  // namespace

int main(int argc, char** argv)
{
    std::map<std::string, std::string> opt{{"--runs", "21"}, {"--rounds", "3"}, {"--presses", "100"}};
    for (int i = 1; i + 1 < argc; i += 2)
        opt[argv[i]] = argv[i + 1];
    for (const char* need : {"--talvo", "--bare", "--baseline", "--data"})
        if (opt.count(need) == 0) {
            std::fprintf(stderr, "ui_bench: %s is missing\n", need);
            return 2;
        }
    const int runs = std::stoi(opt["--runs"]);
    const int rounds = std::stoi(opt["--rounds"]);
    const long presses = std::stol(opt["--presses"]);
    const std::string data = opt["--data"];

    try {
        // Start-up and peak memory: the two programs alternately, the order switching each
        // round so that neither always runs right after the other.
        std::vector<double> talvoStart, bareStart, talvoRss, bareRss;
        for (int r = 0; r < runs; ++r) {
            for (int k = 0; k < 2; ++k) {
                bool viewer = (r + k) % 2 == 0;
                Run run = viewer ? Start(opt["--talvo"], {}, data, "first", 0)
                                 : Start(opt["--bare"], {}, "", "first", 0);
                double ms = static_cast<double>(run.values[0] - run.started) / 1e6;
                (viewer ? talvoStart : bareStart).push_back(ms);
                (viewer ? talvoRss : bareRss).push_back(static_cast<double>(run.maxRssKb) / 1024.0);
            }
        }
        // Key presses: each program several times, alternately, the samples pooled.
        std::vector<double> talvoKey, baseKey;
        for (int r = 0; r < rounds; ++r) {
            Run viewer = Start(opt["--talvo"], {}, data, "keys", presses);
            Run plain = Start(opt["--baseline"], {data + "/TALVO.DAT"}, "", "keys", presses);
            for (auto v : viewer.values)
                talvoKey.push_back(static_cast<double>(v) / 1e3);
            for (auto v : plain.values)
                baseKey.push_back(static_cast<double>(v) / 1e3);
        }

        double ts = Median(talvoStart), bs = Median(bareStart);
        double tk = Median(talvoKey), bk = Median(baseKey);
        double tm = Median(talvoRss), bm = Median(bareRss);
        Row("start to first painted view, bundled data (" + std::to_string(runs) + " runs each)",
            Fixed(ts, 1) + " ms", Fixed(bs, 1) + " ms (bare Qt window)", ts / bs, 1.10);
        Row("key n in the year view to the finished repaint (" + std::to_string(talvoKey.size()) +
                " presses each)",
            Fixed(tk, 0) + " us", Fixed(bk, 0) + " us (plain QWidget, same texts)", tk / bk, 1.20);
        Row("peak memory at the first paint (maxrss, " + std::to_string(runs) + " runs each)",
            Fixed(tm, 1) + " MiB", Fixed(bm, 1) + " MiB (bare Qt window)", tm / bm, 1.10);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "ui_bench: %s\n", e.what());
        return 1;
    }
    return 0;
}
