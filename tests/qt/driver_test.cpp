// The driver's frame window, pointer and start without a display.
#include "tests/qt/qt_fixture.h"

#include <QApplication>
#include <QCursor>
#include <QMenuBar>
#include <QMessageBox>
#include <QPushButton>
#include <QScrollBar>
#include <QStyle>
#include <QWindow>

#include <chrono>
#include <cstdlib>
#include <functional>
#include <string>
#include <thread>

#include <fcntl.h>
#include <unistd.h>

TEST_F(QtDriverTest, TheFrameIsARealWindowWithTitleIconAndChildrenInPlace)
{
    QWidget* frame = FrameWidget();
    ASSERT_NE(frame, nullptr);
    EXPECT_TRUE(frame->isWindow());
    EXPECT_TRUE(frame->isVisible());
    EXPECT_EQ(frame->windowTitle(), "Talvo");
    EXPECT_FALSE(frame->windowIcon().isNull());

    // Menu bar at the top, vertical bar at the right, horizontal bar at the bottom, the
    // client in between: where the core's geometry says, y flipped.
    const winsys::FrameMetrics m = winsys::TheDriver().QueryFrameMetrics(*winsys::Find(frame_));
    auto* menu = qobject_cast<QMenuBar*>(qtdriver::WidgetFor(WinWindowFromID(frame_, FID_MENU)));
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(menu->geometry(), QRect(0, 0, 500, m.menuHeight));
    EXPECT_EQ(m.menuHeight, menu->sizeHint().height());
    EXPECT_EQ(qtdriver::WidgetFor(Bar(true))->geometry(),
              QRect(500 - m.scrollBarSize, m.menuHeight, m.scrollBarSize,
                    370 - m.menuHeight - m.scrollBarSize));
    EXPECT_EQ(qtdriver::WidgetFor(Bar(false))->geometry(),
              QRect(0, 370 - m.scrollBarSize, 500 - m.scrollBarSize, m.scrollBarSize));
    EXPECT_EQ(ClientWidget()->geometry(),
              QRect(0, m.menuHeight, 500 - m.scrollBarSize, 370 - m.menuHeight - m.scrollBarSize));
    EXPECT_EQ(m.scrollBarSize, QApplication::style()->pixelMetric(QStyle::PM_ScrollBarExtent));
    EXPECT_EQ(ClientWidget()->focusPolicy(), Qt::StrongFocus);
}

TEST_F(QtDriverTest, TheClientTakesTheFocusTheProgramGivesIt)
{
    Drive({Do([this] { WinSetFocus(HWND_DESKTOP, client_); }),
           Until([this] { return ClientWidget()->hasFocus(); })});
    EXPECT_EQ(winsys::FocusWindow(), client_);
}

namespace {

void SetSystemPointer(LONG id)
{
    ASSERT_TRUE(WinSetPointer(HWND_DESKTOP, WinQuerySysPointer(HWND_DESKTOP, id, FALSE)));
}

// Longer than the driver lets a busy program go before it draws and shows the wait
// pointer.
void BusyAWhile() { std::this_thread::sleep_for(std::chrono::milliseconds(120)); }

// Counts the paints a widget receives.
class PaintCounter : public QObject {
public:
    int paints = 0;

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Paint)
            ++paints;
        return false;
    }
};

}  // namespace

TEST_F(QtDriverTest, TheWaitPointerShowsOnceTheProgramHasBeenBusyAWhile)
{
    // Work that ends before the program is busy for a while shows no wait pointer.
    SetSystemPointer(SPTR_WAIT);
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
    SetSystemPointer(SPTR_ARROW);
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);

    // Longer work shows it, until the program sets the arrow again.
    SetSystemPointer(SPTR_WAIT);
    BusyAWhile();
    WinDrawWhileBusy(hab_);
    ASSERT_NE(QGuiApplication::overrideCursor(), nullptr);
    EXPECT_EQ(QGuiApplication::overrideCursor()->shape(), Qt::WaitCursor);
    // Setting it twice needs one restore only.
    SetSystemPointer(SPTR_WAIT);
    BusyAWhile();
    WinDrawWhileBusy(hab_);
    SetSystemPointer(SPTR_ARROW);
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
}

TEST_F(QtDriverTest, AWaitPointerStillSetWhenTheLoopWaitsShowsAtOnce)
{
    SetSystemPointer(SPTR_WAIT);
    Drive({Until([] { return QGuiApplication::overrideCursor() != nullptr; })});
    EXPECT_EQ(QGuiApplication::overrideCursor()->shape(), Qt::WaitCursor);
    SetSystemPointer(SPTR_ARROW);
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
}

TEST_F(QtDriverTest, TheFrameIsDrawnWhileTheProgramIsBusy)
{
    auto* menu = qtdriver::WidgetFor(WinWindowFromID(frame_, FID_MENU));
    ASSERT_NE(menu, nullptr);
    QWidget* bar = qtdriver::WidgetFor(Bar(true));
    PaintCounter menuPaints, barPaints;
    menu->installEventFilter(&menuPaints);
    bar->installEventFilter(&barPaints);
    menu->update();
    bar->update();

    Forget();
    SetSystemPointer(SPTR_WAIT);
    BusyAWhile();
    WinDrawWhileBusy(hab_);
    EXPECT_GT(menuPaints.paints, 0);
    EXPECT_GT(barPaints.paints, 0);
    SetSystemPointer(SPTR_ARROW);
    // The program's own messages wait for its loop.
    EXPECT_TRUE(Received(WM_PAINT).empty());
}

namespace {

// A frame of the test class, made visible as the program makes its main window.
HWND MakeVisibleFrame(HWND* client)
{
    ULONG flags = 0x0000C8FF;
    return WinCreateStdWindow(HWND_DESKTOP, WS_VISIBLE, &flags, "QtTest", nullptr, 0, 0, 1, client);
}

// Where a frame stands in Qt's coordinates (from the top left) for the core's x, y, cx, cy.
QRect OnScreen(LONG x, LONG y, LONG cx, LONG cy)
{
    return QRect(x, winsys::TheDriver().ScreenHeight() - (y + cy), cx, cy);
}

}  // namespace

// A frame made visible is first shown where the program then places it; one the program
// does not place shows as soon as the driver lets events through (the program busy, its
// loop waiting, a message box coming up), at the system's geometry. Never first at the
// system's geometry and then moved: the desktop would flash a screen-sized window.
TEST_F(QtDriverTest, AFrameIsFirstShownOncePlacedOrWhenEventsGoThrough)
{
    struct Case {
        const char* what;
        std::function<void(HWND frame, HWND client)> then;
        QRect at;  // where the frame and its native window stand; empty: not checked
    };
    const Case cases[] = {
        {"placed",
         [](HWND frame, HWND) {
             WinSetWindowPos(frame, NULLHANDLE, 40, 60, 300, 200, SWP_SIZE | SWP_MOVE);
         },
         OnScreen(40, 60, 300, 200)},
        {"the program busy", [this](HWND, HWND) { WinDrawWhileBusy(hab_); }, QRect()},
        {"the loop waiting",
         [this](HWND frame, HWND) {
             Drive({Until([frame] { return qtdriver::WidgetFor(frame)->isVisible(); })});
         },
         QRect()},
        {"a message box",
         [this](HWND frame, HWND client) {
             bool shownFirst = false;
             Drive({Until([] { return winsys::ActiveModal() != NULLHANDLE; }), Do([&] {
                        shownFirst = qtdriver::WidgetFor(frame)->isVisible();
                        auto* box =
                            qobject_cast<QMessageBox*>(qtdriver::WidgetFor(winsys::ActiveModal()));
                        ASSERT_NE(box, nullptr);
                        box->button(QMessageBox::Ok)->click();
                    })},
                   [&] { WinMessageBox(HWND_DESKTOP, client, "text", "caption", 1, MB_OK); });
             EXPECT_TRUE(shownFirst) << "the box's owner is on the screen when the box comes";
         },
         QRect()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        HWND client = NULLHANDLE;
        const HWND frame = MakeVisibleFrame(&client);
        ASSERT_NE(frame, NULLHANDLE);
        QWidget* widget = qtdriver::WidgetFor(frame);
        ASSERT_NE(widget, nullptr);
        EXPECT_FALSE(widget->isVisible()) << "shown before it was placed";
        c.then(frame, client);
        EXPECT_TRUE(widget->isVisible());
        ASSERT_NE(widget->windowHandle(), nullptr);
        if (!c.at.isEmpty()) {
            EXPECT_EQ(widget->geometry(), c.at);
            EXPECT_EQ(widget->windowHandle()->geometry(), c.at)
                << "the native window made elsewhere";
        }
        WinDestroyWindow(frame);
    }
}

// While the program is busy, a frame just shown is drawn at the first turn after the
// desktop has exposed it, not a busy turn later; the program gets no message meanwhile.
TEST_F(QtDriverTest, AFrameJustShownIsDrawnWhileTheProgramIsBusy)
{
    HWND client = NULLHANDLE;
    const HWND frame = MakeVisibleFrame(&client);
    ASSERT_NE(frame, NULLHANDLE);
    WinSetWindowPos(frame, NULLHANDLE, 40, 60, 300, 200, SWP_SIZE | SWP_MOVE);
    QWidget* menu = qtdriver::WidgetFor(WinWindowFromID(frame, FID_MENU));
    QWidget* bar = qtdriver::WidgetFor(WinWindowFromID(frame, FID_VERTSCROLL));
    ASSERT_NE(menu, nullptr);
    ASSERT_NE(bar, nullptr);
    PaintCounter menuPaints, barPaints;
    menu->installEventFilter(&menuPaints);
    bar->installEventFilter(&barPaints);
    Forget();

    SetSystemPointer(SPTR_WAIT);  // the next busy turn is a while away
    WinDrawWhileBusy(hab_);
    // The offscreen platform exposes a window as it is shown, so the first turn draws
    // it; a display server exposes it in its own time, so there the turns go on until.
    if (QGuiApplication::platformName() != "offscreen") {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(90);
        while (menuPaints.paints == 0 && std::chrono::steady_clock::now() < deadline) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
            WinDrawWhileBusy(hab_);
        }
    }
    EXPECT_GT(menuPaints.paints, 0);
    EXPECT_GT(barPaints.paints, 0);
    SetSystemPointer(SPTR_ARROW);
    EXPECT_TRUE(Received().empty()) << Received().size() << " messages, the first "
                                    << (Received().empty() ? 0 : Received()[0].msg);
    WinDestroyWindow(frame);
}

// A read is done at once when the file's bytes are in memory and by the worker when they
// are not (the page cache dropped) or the file is not a regular one; whichever way each
// read takes, it goes on from where the read before it ended, and a read at the end
// gives 0.
TEST_F(QtDriverTest, ReadsWhileBusyGiveTheFileInOrderWhereverItsBytesAre)
{
    std::string text;
    for (int i = 0; text.size() < 3 * 4096 + 100; ++i)
        text += "line " + std::to_string(i) + "\n";
    const std::string path = ::testing::TempDir() + "read_while_busy.txt";
    {
        const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        ASSERT_GE(fd, 0);
        ASSERT_EQ(::write(fd, text.data(), text.size()), static_cast<ssize_t>(text.size()));
        ASSERT_EQ(::fsync(fd), 0);
        ::close(fd);
    }
    struct Case {
        const char* what;
        bool dropCache;    // before every second read, so that the two ways take turns
        bool throughPipe;  // the file's bytes from a pipe
        std::size_t chunk;
    };
    for (const Case& c :
         {Case{"in memory", false, false, 5000}, Case{"page cache dropped", true, false, 3000},
          Case{"one read", false, false, 1 << 20}, Case{"a pipe", false, true, 5000}}) {
        SCOPED_TRACE(c.what);
        int fd = ::open(path.c_str(), O_RDONLY);
        ASSERT_GE(fd, 0);
        int pipeEnds[2] = {-1, -1};
        if (c.throughPipe) {
            ASSERT_EQ(::pipe(pipeEnds), 0);
            ASSERT_LT(text.size(), 65536u);  // fits in the pipe without a reader
            ASSERT_EQ(::write(pipeEnds[1], text.data(), text.size()),
                      static_cast<ssize_t>(text.size()));
            ::close(pipeEnds[1]);
            ::close(fd);
            fd = pipeEnds[0];
        }
        std::string got;
        std::vector<char> buffer(c.chunk);
        for (int reads = 0;; ++reads) {
            if (c.dropCache && reads % 2 == 1)
                ::posix_fadvise(fd, 0, 0, POSIX_FADV_DONTNEED);
            const LONG n = WinReadWhileBusy(hab_, fd, buffer.data(), buffer.size());
            ASSERT_GE(n, 0) << "errno " << errno;
            if (n == 0)
                break;
            got.append(buffer.data(), static_cast<std::size_t>(n));
        }
        EXPECT_EQ(got, text);
        ::close(fd);
    }
    ::unlink(path.c_str());
}

TEST_F(QtDriverTest, DestroyingAWindowRemovesItsWidgets)
{
    const HWND bar = Bar(true);
    ASSERT_NE(qtdriver::WidgetFor(bar), nullptr);
    ASSERT_TRUE(WinDestroyWindow(frame_));
    EXPECT_EQ(qtdriver::WidgetFor(frame_), nullptr);
    EXPECT_EQ(qtdriver::WidgetFor(client_), nullptr);
    EXPECT_EQ(qtdriver::WidgetFor(bar), nullptr);
    frame_ = NULLHANDLE;
}

TEST(QtStart, WithoutADisplayTheProgramSaysSoAndEnds)
{
    EXPECT_EXIT(
        {
            unsetenv("DISPLAY");
            unsetenv("WAYLAND_DISPLAY");
            unsetenv("QT_QPA_PLATFORM");
            WinInitialize(0);
            std::exit(0);
        },
        ::testing::ExitedWithCode(1),
        "talvo: no display to show the window on \\(DISPLAY is not set\\)");
}
