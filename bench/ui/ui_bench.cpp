// Runs the viewer's benchmark copy beside its three peers (the same window written with
// Qt Widgets alone: the first as one would write it plainly, the second as one would
// write it for large files, the third compactly, with a team view too) and the reference
// programs, as separate processes started in turn
// (each measurement a fresh process, the order turning every round), and prints markdown
// tables. Key presses go through the X server (XTest), as a user's do.
//
// The main table, on the bundled data:
//   start to first painted view, under X11 and on the offscreen platform (reference: a
//     bare Qt window)
//   peak memory at the first painted view (maxrss; reference: the bare window)
//   key n in the year view to the finished repaint (X11; reference: a plain QWidget
//     that paints the same texts)
// With --sizes, one table a size for generated files of that many megabytes of game
// lines, kept in the folder --files: peak memory, exec to answering keys (with cat, an
// fgets pass and the load alone beside it), key n in the year view and in the team view
// (a team of every season, one of the last season only) and a team shown by its dialog,
// for Talvo and the peers, medians with their ranges.
//
// ui_bench --talvo BIN --peer BIN --large-peer BIN --compact-peer BIN --bare BIN
//          --baseline BIN --load BIN --fgets BIN --data DIR --files DIR [--runs N]
//          [--rounds N] [--presses N] [--sizes MB,MB,...] [--big-runs N] [--big-presses N]
#include "bench/game_lines.h"
#include "bench/ui/clock.h"

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <map>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

namespace {

using bench::Now;

struct Child {
    std::string program;
    std::vector<std::string> args;
    std::string dir;             // working directory, or empty
    const char* mode = "first";  // TALVO_BENCH_MODE
    long presses = 0;
    const char* platform = nullptr;  // QT_QPA_PLATFORM, or nullptr for the display's
    bool quiet = false;              // standard output to /dev/null, nothing read back
    std::string view = "year";       // TALVO_BENCH_VIEW
};

// A started program and the pipe its hook writes to.
class Process {
public:
    explicit Process(const Child& c) : child_(c)
    {
        int fds[2];
        if (::pipe(fds) != 0)
            throw std::runtime_error("pipe failed");
        started_ = Now();
        pid_ = ::fork();
        if (pid_ < 0)
            throw std::runtime_error("fork failed");
        if (pid_ == 0) {
            ::close(fds[0]);
            if (!c.dir.empty() && ::chdir(c.dir.c_str()) != 0)
                ::_exit(126);
            if (c.quiet) {
                int null = ::open("/dev/null", O_WRONLY);
                if (null < 0 || ::dup2(null, 1) < 0)
                    ::_exit(126);
            }
            ::setenv("TALVO_BENCH_FD", std::to_string(fds[1]).c_str(), 1);
            ::setenv("TALVO_BENCH_MODE", c.mode, 1);
            ::setenv("TALVO_BENCH_PRESSES", std::to_string(c.presses).c_str(), 1);
            ::setenv("TALVO_BENCH_VIEW", c.view.c_str(), 1);
            ::setenv("TALVO_BENCH_CHOOSE", "Zulu", 1);  // the other team of "dialog" mode
            if (c.platform != nullptr)
                ::setenv("QT_QPA_PLATFORM", c.platform, 1);
            else
                ::unsetenv("QT_QPA_PLATFORM");
            std::vector<char*> argv;
            argv.push_back(const_cast<char*>(c.program.c_str()));
            for (const auto& a : c.args)
                argv.push_back(const_cast<char*>(a.c_str()));
            argv.push_back(nullptr);
            ::execv(c.program.c_str(), argv.data());
            ::_exit(127);
        }
        ::close(fds[1]);
        fd_ = fds[0];
    }

    ~Process()
    {
        if (fd_ >= 0)
            ::close(fd_);
        if (pid_ > 0) {
            ::kill(pid_, SIGKILL);
            ::waitpid(pid_, nullptr, 0);
        }
    }

    Process(const Process&) = delete;
    Process& operator=(const Process&) = delete;

    std::int64_t Started() const { return started_; }

    // The next line the program writes; throws once it has ended or after `seconds`.
    std::string Line(int seconds = 600)
    {
        const std::int64_t deadline = Now() + std::int64_t(seconds) * 1'000'000'000;
        for (;;) {
            const std::size_t end = out_.find('\n');
            if (end != std::string::npos) {
                std::string line = out_.substr(0, end);
                out_.erase(0, end + 1);
                return line;
            }
            const std::int64_t left = (deadline - Now()) / 1'000'000;
            if (left <= 0)
                throw std::runtime_error(child_.program + " wrote nothing for " +
                                         std::to_string(seconds) + " s");
            pollfd p{fd_, POLLIN, 0};
            const int ready = ::poll(&p, 1, int(std::min<std::int64_t>(left, 1000)));
            if (ready < 0 && errno != EINTR)
                throw std::runtime_error("poll failed");
            if (ready <= 0)
                continue;
            char buffer[4096];
            const ssize_t n = ::read(fd_, buffer, sizeof buffer);
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
                throw std::runtime_error(child_.program + " ended early: " + out_);
            out_.append(buffer, static_cast<std::size_t>(n));
        }
    }

    // Waits for the end; throws unless it ended with status 0. Gives the peak memory.
    long Reap()
    {
        char buffer[4096];
        for (;;) {
            const ssize_t n = ::read(fd_, buffer, sizeof buffer);
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
                break;
            out_.append(buffer, static_cast<std::size_t>(n));
        }
        int status = 0;
        rusage usage{};
        if (::wait4(pid_, &status, 0, &usage) < 0)
            throw std::runtime_error("wait4 failed");
        pid_ = 0;
        ended_ = Now();
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
            throw std::runtime_error(child_.program + " did not finish its measurement (status " +
                                     std::to_string(status) + "): " + out_);
        return usage.ru_maxrss;
    }

    std::int64_t Ended() const { return ended_; }
    const std::string& Rest() const { return out_; }

private:
    Child child_;
    pid_t pid_ = 0;
    int fd_ = -1;
    std::int64_t started_ = 0;
    std::int64_t ended_ = 0;
    std::string out_;
};

// One start to the first painted view: milliseconds and peak memory in MiB.
struct Start {
    double ms = 0;
    double mib = 0;
};

Start FirstView(const Child& c)
{
    Process p(c);
    const std::string line = p.Line();
    Start s;
    s.ms = double(std::stoll(line) - p.Started()) / 1e6;
    s.mib = double(p.Reap()) / 1024.0;
    return s;
}

// The X server the key presses go through.
class Keyboard {
public:
    Keyboard()
    {
        display_ = XOpenDisplay(nullptr);
        if (display_ == nullptr)
            throw std::runtime_error("cannot open the X display");
        int event = 0, error = 0, major = 0, minor = 0;
        if (!XTestQueryExtension(display_, &event, &error, &major, &minor))
            throw std::runtime_error("the X server has no XTest extension");
    }
    ~Keyboard() { XCloseDisplay(display_); }
    Keyboard(const Keyboard&) = delete;
    Keyboard& operator=(const Keyboard&) = delete;

    // The pointer over the programs' windows (all at 80, 100, 500 x 370), where the keys
    // go when no window manager gives the focus.
    void PointAtWindows()
    {
        XTestFakeMotionEvent(display_, -1, 330, 285, CurrentTime);
        XSync(display_, False);
    }

    void Key(KeySym sym, bool press)
    {
        XTestFakeKeyEvent(display_, XKeysymToKeycode(display_, sym), press ? True : False,
                          CurrentTime);
        if (press)
            XFlush(display_);
        else
            XSync(display_, False);
    }

private:
    Display* display_ = nullptr;
};

void Pause(long microseconds)
{
    timespec ts{microseconds / 1'000'000, (microseconds % 1'000'000) * 1000};
    while (::nanosleep(&ts, &ts) != 0 && errno == EINTR) {}
}

// Key n pressed through the X server in the program's timed view, `presses` times (a p,
// not timed, brings the view back each time): microseconds from the press to the end of
// the paint that shows the next view.
std::vector<double> KeyPresses(Keyboard& keyboard, const Child& c)
{
    Process p(c);
    const std::string ready = p.Line();
    if (ready != "ready")
        throw std::runtime_error(c.program + " was not ready: " + ready);
    keyboard.PointAtWindows();
    std::vector<double> times;
    for (long i = 0; i < c.presses; ++i) {
        for (KeySym key : {XK_n, XK_p}) {
            const std::int64_t pressed = Now();
            keyboard.Key(key, true);
            const std::int64_t painted = std::stoll(p.Line(300));
            if (key == XK_n)
                times.push_back(double(painted - pressed) / 1e3);
            keyboard.Key(key, false);
            Pause(5000);  // the release handled before the next press
        }
    }
    p.Reap();
    return times;
}

// Team choices by the Team dialog, which the program's hook makes itself ("dialog"
// mode): microseconds from the Enter that closed the dialog to the end of the paint that
// shows the team chosen.
std::vector<double> DialogChoices(const Child& c)
{
    Process p(c);
    const std::string ready = p.Line();
    if (ready != "ready")
        throw std::runtime_error(c.program + " was not ready: " + ready);
    std::vector<double> times;
    for (long i = 0; i < 2 * c.presses; ++i)
        times.push_back(double(std::stoll(p.Line(300))) / 1e3);
    p.Reap();
    return times;
}

double Median(std::vector<double> v)
{
    if (v.empty())
        return 0;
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

// A figure with as many digits as make sense for it.
std::string Figure(double value)
{
    const double a = value < 0 ? -value : value;
    return Fixed(value, a >= 100 ? 0 : a >= 10 ? 1 : a >= 1 ? 2 : 3);
}

// "median (min-max) unit".
std::string Spread(const std::vector<double>& v, const std::string& unit)
{
    if (v.empty())
        return "-";
    const auto [lo, hi] = std::minmax_element(v.begin(), v.end());
    return Figure(Median(v)) + " " + unit + " (" + Figure(*lo) + "-" + Figure(*hi) + ")";
}

std::string Verdict(double ratio, double goal)
{
    return Fixed(ratio, 2) + " (goal <= " + Fixed(goal, 2) + ", " +
           (ratio <= goal ? "met" : "not met") + ")";
}

// Runs the programs `times` rounds, each round all of them once, the order turning by
// one each round so that none always runs right after another.
void Rounds(int times, std::size_t programs, const std::function<void(std::size_t)>& once)
{
    for (int r = 0; r < times; ++r)
        for (std::size_t k = 0; k < programs; ++k)
            once((k + static_cast<std::size_t>(r)) % programs);
}

// A data file of about `megabytes` MB of game lines (bench/game_lines.h).
void WriteBigFile(const std::string& path, long megabytes)
{
    if (!bench::WriteGameLines(path, megabytes * 1'000'000 / bench::GAME_LINE_BYTES))
        throw std::runtime_error("cannot write " + path);
}

std::vector<long> Sizes(const std::string& list)
{
    std::vector<long> sizes;
    std::stringstream in(list);
    std::string item;
    while (std::getline(in, item, ','))
        if (!item.empty())
            sizes.push_back(std::stol(item));
    return sizes;
}

// Start-up runs of each program on a file below 100 MB, at the least.
constexpr int SMALL_FILE_RUNS = 21;

std::string LoadAverage()
{
    double load[3] = {0, 0, 0};
    if (::getloadavg(load, 3) != 3)
        return "unknown";
    return Fixed(load[0], 2) + " " + Fixed(load[1], 2) + " " + Fixed(load[2], 2);
}

}  // namespace

int main(int argc, char** argv)
{
    std::map<std::string, std::string> opt{{"--runs", "101"},    {"--rounds", "9"},
                                           {"--presses", "100"}, {"--sizes", ""},
                                           {"--big-runs", "5"},  {"--big-presses", "20"}};
    for (int i = 1; i + 1 < argc; i += 2)
        opt[argv[i]] = argv[i + 1];
    for (const char* need : {"--talvo", "--peer", "--large-peer", "--compact-peer", "--bare",
                             "--baseline", "--load", "--fgets", "--data", "--files"})
        if (opt.count(need) == 0) {
            std::fprintf(stderr, "ui_bench: %s is missing\n", need);
            return 2;
        }
    const int runs = std::stoi(opt["--runs"]);
    const int rounds = std::stoi(opt["--rounds"]);
    const long presses = std::stol(opt["--presses"]);
    const std::string data = opt["--data"];
    const std::string talvo = opt["--talvo"], peer = opt["--peer"], large = opt["--large-peer"],
                      compact = opt["--compact-peer"];

    try {
        std::printf("Load average (1, 5, 15 minutes) at the start: %s\n\n", LoadAverage().c_str());
        Keyboard keyboard;

        // Start-up and peak memory on the bundled data, under X11 and offscreen.
        enum { TALVO, PEER, LARGE, BARE, PROGRAMS };
        struct Startup {
            std::vector<double> ms[PROGRAMS];
            std::vector<double> mib[PROGRAMS];
        };
        std::array<Startup, 2> startup;
        const std::array<const char*, 2> platforms{nullptr, "offscreen"};
        for (std::size_t p = 0; p < platforms.size(); ++p) {
            const std::array<Child, PROGRAMS> programs{
                Child{talvo, {}, data, "first", 0, platforms[p]},
                Child{peer, {}, data, "first", 0, platforms[p]},
                Child{large, {}, data, "first", 0, platforms[p]},
                Child{opt["--bare"], {}, "", "first", 0, platforms[p]},
            };
            Rounds(runs, programs.size(), [&](std::size_t k) {
                const Start s = FirstView(programs[k]);
                startup[p].ms[k].push_back(s.ms);
                startup[p].mib[k].push_back(s.mib);
            });
        }

        // Key presses under X11: each program several times, the samples pooled.
        enum { K_TALVO, K_PEER, K_LARGE, K_BASELINE, KEYED };
        std::vector<double> keys[KEYED];
        const std::array<Child, KEYED> keyed{
            Child{talvo, {}, data, "keys", presses},
            Child{peer, {}, data, "keys", presses},
            Child{large, {}, data, "keys", presses},
            Child{opt["--baseline"], {data + "/TALVO.DAT"}, "", "keys", presses},
        };
        Rounds(rounds, keyed.size(), [&](std::size_t k) {
            for (double v : KeyPresses(keyboard, keyed[k]))
                keys[k].push_back(v);
        });

        std::printf("| what | Talvo | peer | Talvo / peer | large-file peer | Talvo / large-file "
                    "peer | reference | Talvo / reference |\n");
        std::printf("|---|---|---|---|---|---|---|---|\n");
        const auto row = [](const std::string& what, const std::vector<double>(&v)[4],
                            const std::string& unit, double peerGoal, double largeGoal,
                            const std::string& reference) {
            const double t = Median(v[0]), pe = Median(v[1]), la = Median(v[2]), re = Median(v[3]);
            // Each figure the median, the smallest and largest in parentheses.
            std::printf("| %s | %s | %s | %s | %s | %s | %s, %s | %s |\n", what.c_str(),
                        Spread(v[0], unit).c_str(), Spread(v[1], unit).c_str(),
                        peerGoal > 0 ? Verdict(t / pe, peerGoal).c_str() : Fixed(t / pe, 2).c_str(),
                        Spread(v[2], unit).c_str(),
                        largeGoal > 0 ? Verdict(t / la, largeGoal).c_str()
                                      : Fixed(t / la, 2).c_str(),
                        Spread(v[3], unit).c_str(), reference.c_str(), Fixed(t / re, 2).c_str());
        };
        const char* names[2] = {"X11 (Xvfb)", "offscreen"};
        for (std::size_t p = 0; p < platforms.size(); ++p)
            row(std::string("start to first painted view, ") + names[p] +
                    ", bundled data (median of " + std::to_string(runs) + ")",
                startup[p].ms, "ms", 0.95, 1.00, "bare window");
        for (std::size_t p = 0; p < platforms.size(); ++p)
            row(std::string("peak memory at the first painted view, ") + names[p] +
                    " (maxrss, median of " + std::to_string(runs) + ")",
                startup[p].mib, "MiB", 1.00, 0, "bare window");
        row("key n in the year view to the finished repaint, X11, through the X server "
            "(median of " +
                std::to_string(keys[0].size()) + " presses, " + std::to_string(rounds) + " runs)",
            keys, "us", 0, 1.00, "plain QWidget");

        // Large files.
        const std::vector<long> sizes = Sizes(opt["--sizes"]);
        if (sizes.empty()) {
            std::printf("\nLoad average at the end: %s\n", LoadAverage().c_str());
            return 0;
        }
        const int bigRuns = std::stoi(opt["--big-runs"]);
        const long bigPresses = std::stol(opt["--big-presses"]);
        // The generated files are kept in the folder given, made again only when their
        // size is not the one wanted.
        const std::filesystem::path root = opt["--files"];
        std::filesystem::create_directories(root);

        struct Big {
            std::string dir;
            double bytes = 0;
            long megabytes = 0;
            std::vector<double> cat, fgets, load, ms[4], mib[4], keys[4], teamEvery[2], teamOne[2],
                dialog[2];
        };
        enum { B_TALVO, B_COMPACT, B_LARGE, B_PEER };
        std::vector<Big> bigs;
        for (long mb : sizes) {
            const std::filesystem::path dir = root / (std::to_string(mb) + "MB");
            std::filesystem::create_directories(dir);
            const std::filesystem::path file = dir / "TALVO.DAT";
            const auto lines = mb * 1'000'000 / bench::GAME_LINE_BYTES;
            std::error_code none;
            const auto size = std::filesystem::file_size(file, none);
            if (none || std::filesystem::file_size(dir / "LINES", none) == 0 ||
                std::to_string(lines) + " " + std::to_string(size) != [&] {
                    std::FILE* in = std::fopen((dir / "LINES").c_str(), "r");
                    char text[64] = {};
                    if (in != nullptr) {
                        if (std::fgets(text, sizeof text, in) == nullptr)
                            text[0] = '\0';
                        std::fclose(in);
                    }
                    std::string t = text;
                    while (!t.empty() && t.back() == '\n')
                        t.pop_back();
                    return t;
                }()) {
                WriteBigFile(file.string(), mb);
                std::FILE* out = std::fopen((dir / "LINES").c_str(), "w");
                if (out == nullptr)
                    throw std::runtime_error("cannot write " + (dir / "LINES").string());
                std::fprintf(out, "%ld %ju\n", lines,
                             static_cast<std::uintmax_t>(std::filesystem::file_size(file)));
                std::fclose(out);
            }
            Big& big = bigs.emplace_back();
            big.dir = dir.string();
            big.megabytes = mb;
        }
        for (Big& big : bigs) {
            const std::string file = big.dir + "/TALVO.DAT";
            big.bytes = double(std::filesystem::file_size(file));
            // The first peer keeps every game with its texts: at 1 GB some 5 GB of memory
            // and half a minute a start, which this shared machine is spared.
            const bool withPeer = big.megabytes < 1000;
            const std::array<Child, 7> programs{
                Child{"/bin/cat", {file}, "", "first", 0, nullptr, true},
                Child{opt["--fgets"], {}, big.dir, "first", 0, nullptr, true},
                Child{opt["--load"], {}, big.dir, "first", 0},
                Child{talvo, {}, big.dir, "first", 0},
                Child{compact, {}, big.dir, "first", 0},
                Child{large, {}, big.dir, "first", 0},
                Child{peer, {}, big.dir, "first", 0},
            };
            // Up to 10 MB a start is mostly the window's, a few tens of milliseconds that
            // move with the machine's load: those files get more runs.
            const int runsHere = big.megabytes < 100 ? std::max(bigRuns, SMALL_FILE_RUNS) : bigRuns;
            Rounds(runsHere, withPeer ? 7 : 6, [&](std::size_t k) {
                if (k <= 1) {
                    Process p(programs[k]);
                    p.Reap();
                    (k == 0 ? big.cat : big.fgets).push_back(double(p.Ended() - p.Started()) / 1e6);
                } else if (k == 2) {
                    Process p(programs[k]);
                    big.load.push_back(double(std::stoll(p.Line())) / 1e6);
                    p.Reap();
                } else {
                    const Start st = FirstView(programs[k]);
                    big.ms[k - 3].push_back(st.ms);
                    big.mib[k - 3].push_back(st.mib);
                }
            });
            // The first peer paints every game of the season: from 100 MB on a press takes
            // it seconds, so there it has one run of two presses.
            const bool slowPeer = big.megabytes >= 100;
            const long peerPresses = slowPeer ? 2 : bigPresses;
            // n from Team 0 to Team 1, a team of every season; from Team 98 to Zulu, a
            // team of the last season only; the dialog from Team 0 to Zulu and back.
            const std::array<Child, 11> keyed{
                Child{talvo, {}, big.dir, "keys", bigPresses},
                Child{compact, {}, big.dir, "keys", bigPresses},
                Child{large, {}, big.dir, "keys", bigPresses},
                Child{peer, {}, big.dir, "keys", peerPresses},
                Child{talvo, {}, big.dir, "keys", bigPresses, nullptr, false, "team:Team 0"},
                Child{compact, {}, big.dir, "keys", bigPresses, nullptr, false, "team:Team 0"},
                Child{talvo, {}, big.dir, "keys", bigPresses, nullptr, false, "team:Team 98"},
                Child{compact, {}, big.dir, "keys", bigPresses, nullptr, false, "team:Team 98"},
                Child{talvo, {}, big.dir, "dialog", bigPresses, nullptr, false, "team:Team 0"},
                Child{compact, {}, big.dir, "dialog", bigPresses, nullptr, false, "team:Team 0"},
                Child{},
            };
            int peerRuns = 0;
            Rounds(bigRuns, 10, [&](std::size_t k) {
                if (k == 3 && (!withPeer || (slowPeer && peerRuns++ > 0)))
                    return;
                if (k >= 8) {
                    for (double v : DialogChoices(keyed[k]))
                        big.dialog[k - 8].push_back(v / 1e3);
                    return;
                }
                std::vector<double>& into = k < 4   ? big.keys[k]
                                            : k < 6 ? big.teamEvery[k - 4]
                                                    : big.teamOne[k - 6];
                for (double v : KeyPresses(keyboard, keyed[k]))
                    into.push_back(v / 1e3);
            });
        }

        std::printf("\nLarge files (20 seasons, 41 bowls, 100 teams), each figure a fresh "
                    "process; medians (smallest-largest) of %d runs (%d below 100 MB) for the "
                    "start, of all presses of %d runs of %ld for the keys and the dialog. "
                    "Exec to answering keys: from exec to the end of the first paint, the "
                    "title screen once the file is loaded. Key n: through the X server to the "
                    "finished repaint (the first peer one run of 2 from 100 MB on, none at "
                    "1 GB). Team view: n from Team 0 to Team 1 (a team of every season) and "
                    "from Team 98 to Zulu (a team of the last season only). Dialog: Team 0 "
                    "and Zulu chosen in turn by the Team dialog, from the click of its OK "
                    "button to the finished repaint.\n",
                    bigRuns, std::max(bigRuns, SMALL_FILE_RUNS), bigRuns, bigPresses);
        for (const Big& b : bigs) {
            const auto ratio = [](const std::vector<double>& x, const std::vector<double>& y) {
                return y.empty() || Median(y) == 0 ? std::string("-")
                                                   : Fixed(Median(x) / Median(y), 2);
            };
            std::printf("\n%ld MB (%s MB)\n\n", b.megabytes, Fixed(b.bytes / 1e6, 2).c_str());
            std::printf("| figure | Talvo | compact peer | Talvo / compact | large-file peer | "
                        "peer | goal |\n|---|---|---|---|---|---|---|\n");
            std::string memGoal = "-";
            const double fileMiB = b.bytes / (1024.0 * 1024.0);
            if (b.megabytes >= 1000)
                memGoal = "<= 0.25 of the file: " + Fixed(Median(b.mib[0]) / fileMiB, 3) + ", " +
                          (Median(b.mib[0]) <= 0.25 * fileMiB ? "met" : "not met");
            else if (b.megabytes >= 100)
                memGoal = std::string("<= 1.50 of the compact peer: ") +
                          (Median(b.mib[0]) <= 1.5 * Median(b.mib[1]) ? "met" : "not met");
            std::printf("| peak memory | %s | %s | %s | %s | %s | %s |\n",
                        Spread(b.mib[0], "MiB").c_str(), Spread(b.mib[1], "MiB").c_str(),
                        ratio(b.mib[0], b.mib[1]).c_str(), Spread(b.mib[2], "MiB").c_str(),
                        Spread(b.mib[3], "MiB").c_str(), memGoal.c_str());
            std::string startGoal = "-";
            if (b.megabytes >= 100) {
                const double t = Median(b.ms[0]);
                startGoal = "<= 1.00 of the compact peer: " +
                            std::string(t <= Median(b.ms[1]) ? "met" : "not met") +
                            "; <= 1.60 of the fgets pass: " + Fixed(t / Median(b.fgets), 2) + ", " +
                            (t <= 1.6 * Median(b.fgets) ? "met" : "not met");
            }
            std::printf("| exec to answering keys | %s | %s | %s | %s | %s | %s |\n",
                        Spread(b.ms[0], "ms").c_str(), Spread(b.ms[1], "ms").c_str(),
                        ratio(b.ms[0], b.ms[1]).c_str(), Spread(b.ms[2], "ms").c_str(),
                        Spread(b.ms[3], "ms").c_str(), startGoal.c_str());
            const double yearKey = Median(b.keys[0]);
            bool everyPeer = true;
            for (int k = 1; k < 4; ++k)
                if (!b.keys[k].empty() && yearKey > Median(b.keys[k]))
                    everyPeer = false;
            std::printf("| key n, year view | %s | %s | %s | %s | %s | <= 1.00 of every peer: %s "
                        "|\n",
                        Spread(b.keys[0], "ms").c_str(), Spread(b.keys[1], "ms").c_str(),
                        ratio(b.keys[0], b.keys[1]).c_str(), Spread(b.keys[2], "ms").c_str(),
                        Spread(b.keys[3], "ms").c_str(), everyPeer ? "met" : "not met");
            const auto teamRow = [&](const char* what, const std::vector<double>(&v)[2]) {
                std::string goal = "-";
                if (b.megabytes >= 1000) {
                    const double t = Median(v[0]);
                    goal = std::string("<= 2 ms and <= 1.20 of the compact peer: ") +
                           (t <= 2.0 && t <= 1.2 * Median(v[1]) ? "met" : "not met");
                }
                std::printf("| %s | %s | %s | %s | - | - | %s |\n", what,
                            Spread(v[0], "ms").c_str(), Spread(v[1], "ms").c_str(),
                            ratio(v[0], v[1]).c_str(), goal.c_str());
            };
            teamRow("key n, team view, a team of every season", b.teamEvery);
            teamRow("key n, team view, a team of the last season only", b.teamOne);
            teamRow("a team shown by its dialog", b.dialog);
            std::printf("| cat, fgets pass, load alone (no window) | %s; %s; %s | | | | | |\n",
                        Spread(b.cat, "ms").c_str(), Spread(b.fgets, "ms").c_str(),
                        Spread(b.load, "ms").c_str());
        }
        std::printf("\nLoad average at the end: %s\n", LoadAverage().c_str());
    } catch (const std::exception& e) {
        std::fprintf(stderr, "ui_bench: %s\n", e.what());
        return 1;
    }
    return 0;
}
