// The viewer's start as the X server shows it: each run starts the viewer afresh (as
// users run it, no hook inside) and, from its own connection to the server, times from
// the exec to
//   mapped   the main window mapped (MapNotify);
//   frame    its pixels showing the frame drawn: the menu bar and the vertical scroll
//            bar each one light colour for the most part;
//   view     the first view drawn: the client black in its middle with the title's
//            light text on it;
// reading the window's pixels whenever the server reports them changed (XDamage). Runs
// under an X server without a window manager, on each data folder given, the programs
// taking turns (each round every program once, the order turning), and prints a markdown
// table of medians with their ranges.
//
// start_bench --program NAME=BIN [--program NAME=BIN ...] [--data NAME=DIR ...]
//             [--generated MB ...] [--runs N]
// --generated writes a file of that many megabytes of game lines (bench/game_lines.h) into
// a folder of its own, removed at the end.
#include "bench/game_lines.h"
#include "bench/ui/clock.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/Xdamage.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

namespace {

using bench::Now;

// What a window's pixels show of the viewer's first frames.
struct Seen {
    bool frame = false;
    bool view = false;
};

bool Light(unsigned long pixel)
{
    const unsigned r = (pixel >> 16) & 0xFF, g = (pixel >> 8) & 0xFF, b = pixel & 0xFF;
    return std::min({r, g, b}) >= 128;
}

bool Black(unsigned long pixel) { return (pixel & 0xFFFFFF) == 0; }

// Whether most of the pixels are one light colour (a bar drawn by the style), not the
// server's background or black.
bool MostlyOneLightColour(const std::vector<unsigned long>& pixels)
{
    std::map<unsigned long, int> counts;
    for (unsigned long p : pixels)
        ++counts[p & 0xFFFFFF];
    const auto top =
        std::max_element(counts.begin(), counts.end(),
                         [](const auto& a, const auto& b) { return a.second < b.second; });
    return top != counts.end() && Light(top->first) &&
           top->second * 10 >= static_cast<int>(pixels.size()) * 6;
}

Seen Look(Display* display, Window window)
{
    XWindowAttributes a{};
    if (!XGetWindowAttributes(display, window, &a) || a.width < 100 || a.height < 100)
        return {};
    XImage* image = XGetImage(display, window, 0, 0, static_cast<unsigned>(a.width),
                              static_cast<unsigned>(a.height), AllPlanes, ZPixmap);
    if (image == nullptr)
        return {};
    const int w = a.width, h = a.height;
    std::vector<unsigned long> menu, bar;
    for (int x = 0; x < w; ++x)
        menu.push_back(XGetPixel(image, x, 2));  // a row inside the menu bar, above its texts
    for (int y = h / 4; y < 3 * h / 4; ++y)
        bar.push_back(XGetPixel(image, w - 3, y));  // a column inside the vertical bar
    Seen seen;
    seen.frame = MostlyOneLightColour(menu) && MostlyOneLightColour(bar);
    // The title's middle: black around light text.
    int black = 0, light = 0, all = 0;
    for (int y = h / 2 - 20; y < h / 2 + 20; ++y)
        for (int x = w / 2 - 100; x < w / 2 + 100; ++x) {
            const unsigned long p = XGetPixel(image, x, y);
            black += Black(p) ? 1 : 0;
            light += Light(p) ? 1 : 0;
            ++all;
        }
    seen.view = seen.frame && light >= 30 && black * 10 >= all * 7;
    XDestroyImage(image);
    return seen;
}

struct Times {
    double mapped = 0, frame = 0, view = 0;  // milliseconds from the exec
};

int damageEvent = 0;

Times OneStart(Display* display, const std::string& program, const std::string& dir)
{
    const Window root = DefaultRootWindow(display);
    XSelectInput(display, root, SubstructureNotifyMask);
    XSync(display, True);  // nothing left of an earlier run
    const std::int64_t started = Now();
    const pid_t pid = ::fork();
    if (pid < 0)
        throw std::runtime_error("fork failed");
    if (pid == 0) {
        if (::chdir(dir.c_str()) != 0)
            ::_exit(126);
        ::unsetenv("QT_QPA_PLATFORM");
        ::execl(program.c_str(), program.c_str(), static_cast<char*>(nullptr));
        ::_exit(127);
    }
    const auto ms = [started] { return double(Now() - started) / 1e6; };
    Times t;
    Window main = 0;
    std::vector<Damage> damages;
    bool frame = false, view = false;
    const std::int64_t deadline = started + std::int64_t(120) * 1'000'000'000;
    const auto look = [&] {
        const Seen s = Look(display, main);
        if (s.frame && !frame) {
            frame = true;
            t.frame = ms();
        }
        if (s.view && !view) {
            view = true;
            t.view = ms();
        }
    };
    while (!view) {
        if (Now() > deadline)
            throw std::runtime_error(program + " showed no view within two minutes");
        if (XPending(display) == 0) {
            pollfd p{ConnectionNumber(display), POLLIN, 0};
            ::poll(&p, 1, 100);
            continue;
        }
        XEvent e;
        XNextEvent(display, &e);
        if (e.type == CreateNotify && e.xcreatewindow.parent == root) {
            // Every window of the root reports its drawing from the start.
            damages.push_back(
                XDamageCreate(display, e.xcreatewindow.window, XDamageReportNonEmpty));
        } else if (e.type == MapNotify && main == 0) {
            main = e.xmap.window;
            t.mapped = ms();
            look();
        } else if (e.type == damageEvent + XDamageNotify) {
            const auto& d = reinterpret_cast<const XDamageNotifyEvent&>(e);
            XDamageSubtract(display, d.damage, None, None);
            if (d.drawable == main)
                look();
        }
    }
    ::kill(pid, SIGKILL);
    ::waitpid(pid, nullptr, 0);
    XSelectInput(display, root, NoEventMask);
    for (Damage d : damages)
        XDamageDestroy(display, d);
    XSync(display, True);
    return t;
}

int IgnoreErrors(Display*, XErrorEvent*) { return 0; }  // windows gone with their program

double Median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    const std::size_t n = v.size();
    return n == 0 ? 0 : n % 2 == 1 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

std::string Spread(const std::vector<double>& v)
{
    if (v.empty())
        return "-";
    char text[96];
    const auto [lo, hi] = std::minmax_element(v.begin(), v.end());
    std::snprintf(text, sizeof text, "%.1f ms (%.1f-%.1f)", Median(v), *lo, *hi);
    return text;
}

std::pair<std::string, std::string> Named(const char* arg)
{
    const char* eq = std::strchr(arg, '=');
    if (eq == nullptr)
        throw std::runtime_error(std::string("expected NAME=VALUE, not ") + arg);
    return {std::string(arg, eq), std::string(eq + 1)};
}

}  // namespace

int main(int argc, char** argv)
{
    try {
        std::vector<std::pair<std::string, std::string>> programs, data;
        std::vector<long> generated;
        int runs = 21;
        for (int i = 1; i + 1 < argc; i += 2) {
            const std::string option = argv[i];
            if (option == "--program")
                programs.push_back(Named(argv[i + 1]));
            else if (option == "--data")
                data.push_back(Named(argv[i + 1]));
            else if (option == "--generated")
                generated.push_back(std::atol(argv[i + 1]));
            else if (option == "--runs")
                runs = std::max(1, std::atoi(argv[i + 1]));
            else
                throw std::runtime_error("unknown option " + option);
        }
        // The generated files in TMPDIR, which scripts/bench.sh puts in the build folder.
        const char* tmp = std::getenv("TMPDIR");
        std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/talvo-start-bench-XXXXXX";
        if (!generated.empty() && ::mkdtemp(pattern.data()) == nullptr)
            throw std::runtime_error("mkdtemp failed");
        struct Cleanup {
            std::string dir;
            ~Cleanup()
            {
                std::error_code ignored;
                if (!dir.empty())
                    std::filesystem::remove_all(dir, ignored);
            }
        } cleanup{generated.empty() ? std::string() : pattern};
        for (long mb : generated) {
            const std::string dir = cleanup.dir + "/" + std::to_string(mb) + "MB";
            std::filesystem::create_directories(dir);
            if (!bench::WriteGameLines(dir + "/TALVO.DAT", mb * 1'000'000 / bench::GAME_LINE_BYTES))
                throw std::runtime_error("cannot write " + dir + "/TALVO.DAT");
            data.emplace_back(std::to_string(mb) + " MB", dir);
        }
        if (programs.empty() || data.empty())
            throw std::runtime_error(
                "usage: start_bench --program NAME=BIN ... [--data NAME=DIR ...] "
                "[--generated MB ...] [--runs N]");
        Display* display = XOpenDisplay(nullptr);
        if (display == nullptr)
            throw std::runtime_error("cannot open the X display");
        int damageError = 0;
        if (!XDamageQueryExtension(display, &damageEvent, &damageError))
            throw std::runtime_error("the X server has no DAMAGE extension");
        XSetErrorHandler(IgnoreErrors);

        std::printf("The start as the X server shows it (no window manager): from the exec to "
                    "the main window mapped, to its frame drawn (menu bar and scroll bar), to "
                    "the first view drawn; medians of %d runs (smallest-largest), the programs "
                    "taking turns.\n\n",
                    runs);
        std::printf("| data | program | mapped | frame drawn | first view drawn | mapped, "
                    "frame not drawn |\n|---|---|---|---|---|---|\n");
        for (const auto& [dataName, dir] : data) {
            std::vector<std::vector<Times>> times(programs.size());
            for (int r = 0; r < runs; ++r)
                for (std::size_t k = 0; k < programs.size(); ++k) {
                    const std::size_t p = (k + static_cast<std::size_t>(r)) % programs.size();
                    times[p].push_back(OneStart(display, programs[p].second, dir));
                }
            for (std::size_t p = 0; p < programs.size(); ++p) {
                std::vector<double> mapped, frame, view, hole;
                for (const Times& t : times[p]) {
                    mapped.push_back(t.mapped);
                    frame.push_back(t.frame);
                    view.push_back(t.view);
                    hole.push_back(t.frame - t.mapped);
                }
                std::printf("| %s | %s | %s | %s | %s | %s |\n", dataName.c_str(),
                            programs[p].first.c_str(), Spread(mapped).c_str(),
                            Spread(frame).c_str(), Spread(view).c_str(), Spread(hole).c_str());
            }
        }
        XCloseDisplay(display);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "start_bench: %s\n", e.what());
        return 1;
    }
    return 0;
}
