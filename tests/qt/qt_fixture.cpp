#include "tests/qt/qt_fixture.h"

#include <QApplication>
#include <QTimer>
#include <QWindow>

#include <QWidget>
#include <chrono>
#include <filesystem>
#include <memory>
#include <sstream>

std::function<void(HPS hps, const RECTL& window)> clientPainter;

namespace {

std::vector<Message> received;

MRESULT ClientProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2)
{
    received.push_back({hwnd, msg, mp1, mp2});
    if (msg == WM_PAINT && clientPainter) {
        HPS hps = WinBeginPaint(hwnd, NULLHANDLE, nullptr);
        RECTL window;
        WinQueryWindowRect(hwnd, &window);
        clientPainter(hps, window);
        WinEndPaint(hps);
        return 0;
    }
    return WinDefWindowProc(hwnd, msg, mp1, mp2);
}

// A step not done within this fails the test instead of hanging it: generous, for a
// loaded machine running the sanitizer build.
constexpr std::chrono::seconds PATIENCE{90};

std::string Where(const std::source_location& where)
{
    return std::filesystem::path(where.file_name()).filename().string() + ":" +
           std::to_string(where.line());
}

std::string Describe(const QWidget* w)
{
    if (w == nullptr)
        return "none";
    std::ostringstream out;
    const QRect g = w->geometry();
    out << w->metaObject()->className() << " at " << g.x() << "," << g.y() << " " << g.width()
        << "x" << g.height() << (w->isVisible() ? " visible" : " hidden");
    return out.str();
}

}  // namespace

QtDriverTest::Step QtDriverTest::Do(std::function<void()> action, std::source_location where)
{
    return {[action = std::move(action)] {
                action();
                return true;
            },
            "the action at " + Where(where)};
}

QtDriverTest::Step QtDriverTest::Until(std::function<bool()> condition, std::source_location where)
{
    return {std::move(condition), "the condition at " + Where(where)};
}

QtDriverTest::Step QtDriverTest::Settled() const
{
    auto last = std::make_shared<QRect>();
    auto still = std::make_shared<int>(0);
    return {[this, last, still] {
                QWidget* frame = FrameWidget();
                if (frame == nullptr || frame->windowHandle() == nullptr ||
                    !frame->windowHandle()->isExposed())
                    return false;
                const winsys::Window* w = winsys::Find(frame_);
                const QRect g = frame->geometry();
                const bool agreed =
                    w != nullptr && w->cx == g.width() && w->cy == g.height() && w->x == g.x() &&
                    w->y == winsys::TheDriver().ScreenHeight() - (g.y() + g.height());
                *still = agreed && g == *last ? *still + 1 : 0;
                *last = g;
                return *still >= 10;
            },
            "the main window exposed, and the core's frame where the desktop put it for ten "
            "polls in a row"};
}

void QtDriverTest::SetUp()
{
    received.clear();
    clientPainter = nullptr;
    hab_ = WinInitialize(0);
    ASSERT_NE(WinCreateMsgQueue(hab_, 0), 0u);
    ASSERT_TRUE(WinRegisterClass(hab_, "QtTest", ClientProc, 0, 0));
    ULONG flags = 0x0000C8FF;
    frame_ =
        WinCreateStdWindow(HWND_DESKTOP, WS_VISIBLE, &flags, "QtTest", nullptr, 0, 0, 1, &client_);
    ASSERT_NE(frame_, NULLHANDLE);
    WinSetWindowPos(frame_, NULLHANDLE, 80, 100, 500, 370, SWP_SIZE | SWP_MOVE);
    // Every test starts with the window where the desktop has put it, the core agreeing.
    Drive({Settled()});
    Forget();
}

void QtDriverTest::TearDown()
{
    clientPainter = nullptr;
    if (frame_ != NULLHANDLE)
        WinDestroyWindow(frame_);
    WinDestroyMsgQueue(1);
    WinTerminate(hab_);
}

void QtDriverTest::Drive(std::vector<Step> steps, std::function<void()> body)
{
    const bool mainLoop = !body;
    std::size_t next = 0;
    auto deadline = std::chrono::steady_clock::now() + PATIENCE;
    QTimer timer;
    timer.setInterval(2);
    QObject::connect(&timer, &QTimer::timeout, [&] {
        if (std::chrono::steady_clock::now() > deadline) {
            // Once more before giving up, if the core is idle.
            if (next < steps.size() && !winsys::HasPendingWork() && steps[next].run()) {
                ++next;
                deadline = std::chrono::steady_clock::now() + PATIENCE;
                return;
            }
            const winsys::Window* core = winsys::Find(frame_);
            ADD_FAILURE() << "the script is stuck at step " << next << " of " << steps.size()
                          << ": waited " << PATIENCE.count() << " s for "
                          << (next < steps.size() ? steps[next].what : "the loop to end")
                          << "; the core " << (winsys::HasPendingWork() ? "busy" : "idle")
                          << ", the frame widget " << Describe(FrameWidget())
                          << (core != nullptr
                                  ? ", the core's frame at " + std::to_string(core->x) + "," +
                                        std::to_string(core->y) + " " + std::to_string(core->cx) +
                                        "x" + std::to_string(core->cy)
                                  : std::string())
                          << ", the active window " << Describe(QApplication::activeWindow())
                          << ", the focus " << Describe(QApplication::focusWidget());
            timer.stop();
            WinPostMsg(NULLHANDLE, WM_QUIT, 0, 0);
            return;
        }
        if (winsys::HasPendingWork())
            return;  // the core has not taken everything yet
        if (next < steps.size()) {
            if (steps[next].run()) {
                ++next;
                deadline = std::chrono::steady_clock::now() + PATIENCE;
            }
            return;
        }
        if (mainLoop) {
            timer.stop();
            WinPostMsg(NULLHANDLE, WM_QUIT, 0, 0);
        }
    });
    timer.start();
    if (mainLoop) {
        QMSG qmsg;
        while (WinGetMsg(hab_, &qmsg, NULLHANDLE, 0, 0))
            WinDispatchMsg(hab_, &qmsg);
    } else {
        body();
    }
    timer.stop();
    EXPECT_EQ(next, steps.size()) << "steps left undone";
}

std::vector<Message> QtDriverTest::Received(ULONG msg) { return talvo_test::OfKind(received, msg); }

std::vector<Message> QtDriverTest::Received() { return received; }

void QtDriverTest::Forget() { received.clear(); }

HWND QtDriverTest::Bar(bool vertical) const
{
    return WinWindowFromID(frame_, vertical ? FID_VERTSCROLL : FID_HORZSCROLL);
}
