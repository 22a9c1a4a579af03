#include "bench/ui/paint_hook.h"

#include <QCoreApplication>
#include <QEvent>
#include <QObject>
#include <QTimer>
#include <QWidget>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <time.h>
#include <unistd.h>

namespace benchhook {
namespace {

std::int64_t Now()
{
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<std::int64_t>(ts.tv_sec) * 1'000'000'000 + ts.tv_nsec;
}

int OutputFd()
{
    const char* fd = std::getenv("TALVO_BENCH_FD");
    return fd != nullptr ? std::atoi(fd) : 1;
}

void WriteAll(const std::string& text)
{
    const char* p = text.data();
    std::size_t left = text.size();
    while (left > 0) {
        ssize_t n = ::write(OutputFd(), p, left);
        if (n <= 0)
            break;
        p += n;
        left -= static_cast<std::size_t>(n);
    }
}

// TALVO_BENCH_TRACE set: each step of the hook on standard error, for a run that stalls.
void Trace(const char* what)
{
    static const bool on = std::getenv("TALVO_BENCH_TRACE") != nullptr;
    if (on)
        std::fprintf(stderr, "bench hook: %s\n", what);
}

[[noreturn]] void Finish(const std::string& text, int status)
{
    WriteAll(text);
    std::fflush(nullptr);
    ::_exit(status);
}

enum class Phase { FirstPaint, Preparing, Keys };

struct State {
    bool keys = false;
    bool dialog = false;       // "dialog" mode
    std::string choose;        // its other team
    std::string viewTeam;      // the team of TALVO_BENCH_VIEW
    std::int64_t entered = 0;  // when the last choice's Enter was pressed
    long presses = 100;
    std::string view = "year";
    Phase phase = Phase::FirstPaint;
    std::string before;
    long done = 0;
    QTimer* watchdog = nullptr;
};

State& S()
{
    static State state;
    return state;
}

void ChooseNext();

// Runs once a paint that showed another view has been delivered.
void KeyPainted()
{
    State& s = S();
    if (s.dialog) {
        WriteAll(std::to_string(Now() - s.entered) + "\n");
        s.before = Shown();
        if (++s.done >= 2 * s.presses)
            Finish("", 0);
        s.watchdog->start();
        // The dialog gone and its window's paints done before the next choice.
        QTimer::singleShot(20, [] { ChooseNext(); });
        return;
    }
    WriteAll(std::to_string(Now()) + "\n");
    Trace("key paint ended");
    s.before = Shown();
    if (++s.done >= 2 * s.presses)
        Finish("", 0);
    s.watchdog->start();
}

// The next choice of "dialog" mode: the other team, then the timed view's again.
void ChooseNext()
{
    State& s = S();
    Choose(s.done % 2 == 0 ? s.choose : s.viewTeam, [] { S().entered = Now(); });
}

void Ready()
{
    State& s = S();
    if (QWidget* target = Target()) {
        target->window()->activateWindow();
        target->window()->raise();
    }
    s.before = Shown();
    s.phase = Phase::Keys;
    Trace("ready");
    WriteAll("ready\n");
    s.watchdog->start();
    if (s.dialog)
        ChooseNext();
}

void FirstPainted()
{
    State& s = S();
    std::int64_t now = Now();
    if (std::getenv("TALVO_BENCH_TRACE") != nullptr)
        std::fprintf(stderr, "bench hook: first paint ended at %lld ns\n",
                     static_cast<long long>(now));
    if (!s.keys)
        Finish(std::to_string(now) + "\n", 0);
    s.phase = Phase::Preparing;
    Trace("first paint; preparing");
    Prepare(s.view, [] { Ready(); });
}

class PaintFilter : public QObject {
public:
    bool eventFilter(QObject* object, QEvent* event) override
    {
        if (event->type() != QEvent::Paint || !object->isWidgetType())
            return false;
        State& s = S();
        if (object != Target())
            return false;
        Trace(("paint of the target, showing " + Shown()).c_str());
        // The zero timer runs once this paint event has been handled to its end.
        if (s.phase == Phase::FirstPaint && ShowsView()) {
            s.phase = Phase::Preparing;
            QTimer::singleShot(0, [] { FirstPainted(); });
        } else if (s.phase == Phase::Keys && Shown() != s.before) {
            s.before = Shown();  // one report a view, however many paints show it
            QTimer::singleShot(0, [] { KeyPainted(); });
        }
        return false;
    }
};

void Install()
{
    State& s = S();
    if (std::getenv("TALVO_BENCH_TRACE") != nullptr)
        std::fprintf(stderr, "bench hook: application object at %lld ns\n",
                     static_cast<long long>(Now()));
    const char* mode = std::getenv("TALVO_BENCH_MODE");
    if (mode != nullptr && std::strcmp(mode, "off") == 0)
        return;  // the program runs as it would without the hook
    s.dialog = mode != nullptr && std::strcmp(mode, "dialog") == 0;
    s.keys = s.dialog || (mode != nullptr && std::strcmp(mode, "keys") == 0);
    if (const char* choose = std::getenv("TALVO_BENCH_CHOOSE"))
        s.choose = choose;
    if (const char* presses = std::getenv("TALVO_BENCH_PRESSES"))
        s.presses = std::max(1L, std::atol(presses));
    if (const char* view = std::getenv("TALVO_BENCH_VIEW"))
        s.view = view;
    if (s.view.rfind("team:", 0) == 0)
        s.viewTeam = s.view.substr(5);
    QCoreApplication::instance()->installEventFilter(new PaintFilter);
    // A run that waits two minutes for its next paint ends with an error rather than
    // hanging. The wait starts when events first flow (after a peer's load) and again
    // with each paint that is waited for.
    s.watchdog = new QTimer(QCoreApplication::instance());
    s.watchdog->setSingleShot(true);
    s.watchdog->setInterval(120'000);
    QObject::connect(s.watchdog, &QTimer::timeout, [] { Finish("timeout\n", 3); });
    QTimer::singleShot(0, [] { S().watchdog->start(); });
}

[[maybe_unused]] const bool installed = [] {
    qAddPreRoutine(Install);
    return true;
}();

}  // namespace
}  // namespace benchhook
