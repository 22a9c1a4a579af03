// Real input events on the real widgets end as the right messages of the client.
#include "tests/qt/bar_parts.h"
#include "tests/qt/qt_fixture.h"

#include <QMenu>
#include <QMenuBar>
#include <QScrollBar>
#include <QStyleOptionSlider>
#include <QTest>

namespace {

USHORT Flags(const Message& m) { return USHORT(SHORT1FROMMP(m.mp1)); }
UCHAR Repeat(const Message& m) { return UCHAR(SHORT2FROMMP(m.mp1) & 0xFF); }
UCHAR Scan(const Message& m) { return UCHAR((USHORT(SHORT2FROMMP(m.mp1)) >> 8) & 0xFF); }
USHORT Char(const Message& m) { return USHORT(SHORT1FROMMP(m.mp2)); }
USHORT Vk(const Message& m) { return USHORT(SHORT2FROMMP(m.mp2)); }

struct KeyCase {
    const char* name;
    Qt::Key key;
    Qt::KeyboardModifiers modifiers;
    QString text;
    bool release;
    USHORT flags;  // exactly these
    USHORT character;
    USHORT virtualKey;
    UCHAR scan;
};

}  // namespace

TEST_F(QtDriverTest, KeysReachTheClientWithTheirFlagsCharacterAndVirtualKey)
{
    const KeyCase cases[] = {
        {"letter", Qt::Key_N, Qt::NoModifier, "n", false, KC_CHAR | KC_SCANCODE, 'n', 0, 0x31},
        {"letter released", Qt::Key_N, Qt::NoModifier, "n", true, KC_CHAR | KC_SCANCODE | KC_KEYUP,
         'n', 0, 0x31},
        {"shifted letter", Qt::Key_N, Qt::ShiftModifier, "N", false,
         KC_CHAR | KC_SCANCODE | KC_SHIFT, 'N', 0, 0x31},
        {"digit", Qt::Key_7, Qt::NoModifier, "7", false, KC_CHAR | KC_SCANCODE, '7', 0, 0x08},
        {"up", Qt::Key_Up, Qt::NoModifier, "", false, KC_VIRTUALKEY | KC_SCANCODE, 0, VK_UP, 0x48},
        {"down", Qt::Key_Down, Qt::NoModifier, "", false, KC_VIRTUALKEY | KC_SCANCODE, 0, VK_DOWN,
         0x50},
        {"left", Qt::Key_Left, Qt::NoModifier, "", false, KC_VIRTUALKEY | KC_SCANCODE, 0, VK_LEFT,
         0x4B},
        {"right released", Qt::Key_Right, Qt::NoModifier, "", true,
         KC_VIRTUALKEY | KC_SCANCODE | KC_KEYUP, 0, VK_RIGHT, 0x4D},
        {"page down", Qt::Key_PageDown, Qt::NoModifier, "", false, KC_VIRTUALKEY | KC_SCANCODE, 0,
         VK_PAGEDOWN, 0x51},
        {"space", Qt::Key_Space, Qt::NoModifier, " ", false, KC_CHAR | KC_VIRTUALKEY | KC_SCANCODE,
         0x20, VK_SPACE, 0x39},
        {"enter", Qt::Key_Return, Qt::NoModifier, "\r", false, KC_VIRTUALKEY | KC_SCANCODE, 0,
         VK_NEWLINE, 0x1C},
        {"keypad enter", Qt::Key_Enter, Qt::KeypadModifier, "\r", false,
         KC_VIRTUALKEY | KC_SCANCODE, 0, VK_ENTER, 0x1C},
        {"escape", Qt::Key_Escape, Qt::NoModifier, "\x1b", false, KC_VIRTUALKEY | KC_SCANCODE, 0,
         VK_ESC, 0x01},
        {"tab", Qt::Key_Tab, Qt::NoModifier, "\t", false, KC_VIRTUALKEY | KC_SCANCODE, 0, VK_TAB,
         0x0F},
        {"backtab", Qt::Key_Backtab, Qt::ShiftModifier, "", false,
         KC_VIRTUALKEY | KC_SCANCODE | KC_SHIFT, 0, VK_BACKTAB, 0x0F},
        {"e acute", Qt::Key_Eacute, Qt::NoModifier, QString(QChar(0xE9)), false, KC_CHAR, 0x82, 0,
         0},
        {"ctrl alone", Qt::Key_Control, Qt::NoModifier, "", false,
         KC_VIRTUALKEY | KC_SCANCODE | KC_CTRL, 0, VK_CTRL, 0x1D},
        {"ctrl released", Qt::Key_Control, Qt::ControlModifier, "", true,
         KC_VIRTUALKEY | KC_SCANCODE | KC_KEYUP, 0, VK_CTRL, 0x1D},
    };
    std::vector<Step> steps;
    for (const KeyCase& c : cases) {
        steps.push_back(Do([this, &c] {
            Forget();
            QKeyEvent event(c.release ? QEvent::KeyRelease : QEvent::KeyPress, c.key, c.modifiers,
                            c.text);
            QCoreApplication::sendEvent(ClientWidget(), &event);
        }));
        steps.push_back(Do([this, &c] {
            SCOPED_TRACE(c.name);
            const auto chars = Received(WM_CHAR);
            ASSERT_EQ(chars.size(), 1u);
            const Message& m = chars.front();
            EXPECT_EQ(m.hwnd, client_);
            EXPECT_EQ(Flags(m), c.flags);
            EXPECT_EQ(Char(m), c.character);
            EXPECT_EQ(Vk(m), c.virtualKey);
            EXPECT_EQ(Scan(m), c.scan);
            EXPECT_EQ(Repeat(m), 1);
        }));
    }
    Drive(steps);
}

TEST_F(QtDriverTest, AutoRepeatedKeysArePressesAndTheirReleasesAreDropped)
{
    Drive({Do([this] {
               Forget();
               QKeyEvent press(QEvent::KeyPress, Qt::Key_Down, Qt::NoModifier, QString(), true);
               QKeyEvent release(QEvent::KeyRelease, Qt::Key_Down, Qt::NoModifier, QString(), true);
               QCoreApplication::sendEvent(ClientWidget(), &release);
               QCoreApplication::sendEvent(ClientWidget(), &press);
           }),
           Do([] {
               const auto chars = Received(WM_CHAR);
               ASSERT_EQ(chars.size(), 1u);
               EXPECT_EQ(Flags(chars[0]) & KC_KEYUP, 0);
               EXPECT_EQ(Vk(chars[0]), VK_DOWN);
           })});
}

TEST_F(QtDriverTest, CtrlWithALetterIsTheAcceleratorsCommandOnlyOnce)
{
    Drive({Do([this] {
               Forget();
               QTest::keyClick(ClientWidget(), Qt::Key_Y, Qt::ControlModifier);
           }),
           Do([] {
               const auto commands = Received(WM_COMMAND);
               ASSERT_EQ(commands.size(), 1u);
               EXPECT_EQ(SHORT1FROMMP(commands[0].mp1), CMD_YEAR);
               // No WM_CHAR for the letter's press: it became the command.
               for (const Message& m : Received(WM_CHAR))
                   EXPECT_FALSE(Char(m) == 'y' && !(Flags(m) & KC_KEYUP));
           }),
           Do([this] {
               Forget();
               QTest::keyClick(ClientWidget(), Qt::Key_A, Qt::ControlModifier | Qt::ShiftModifier);
           }),
           Do([] {
               const auto commands = Received(WM_COMMAND);
               ASSERT_EQ(commands.size(), 1u);
               EXPECT_EQ(SHORT1FROMMP(commands[0].mp1), CMD_ABOUT);
           })});
}

TEST_F(QtDriverTest, F1GivesHelp)
{
    Drive({Do([this] {
               Forget();
               QTest::keyClick(ClientWidget(), Qt::Key_F1);
           }),
           Do([] {
               EXPECT_EQ(Received(WM_HELP).size(), 1u);
               EXPECT_TRUE(Received(WM_COMMAND).empty());
           })});
}

TEST_F(QtDriverTest, DoubleClickArrivesAtTheWindowPointFromTheBottomLeft)
{
    const QPoint points[] = {{30, 40}, {0, 0}, {5, 200}};
    std::vector<Step> steps;
    for (const QPoint& p : points) {
        steps.push_back(Do([this, p] {
            Forget();
            QWidget* window = ClientWidget()->window();
            QTest::mouseDClick(window->windowHandle(), Qt::LeftButton, Qt::NoModifier,
                               ClientWidget()->mapTo(window, p));
        }));
        steps.push_back(Do([this, p] {
            const auto clicks = Received(WM_BUTTON1DBLCLK);
            ASSERT_EQ(clicks.size(), 1u);
            const LONG height = winsys::Find(client_)->cy;
            EXPECT_EQ(SHORT1FROMMP(clicks[0].mp1), p.x());
            EXPECT_EQ(SHORT2FROMMP(clicks[0].mp1), height - 1 - p.y());
        }));
    }
    Drive(steps);
}

TEST_F(QtDriverTest, ResizingTheWindowGivesTheClientItsNewSizeAndKeepsTheTopEdge)
{
    QRect before;
    Drive({Do([&] {
               Forget();
               before = FrameWidget()->geometry();
               FrameWidget()->resize(600, 420);
           }),
           Until([] { return !Received(WM_SIZE).empty(); }), Do([&] {
               const winsys::Window* client = winsys::Find(client_);
               const Message size = Received(WM_SIZE).back();
               EXPECT_EQ(SHORT1FROMMP(size.mp2), client->cx);
               EXPECT_EQ(SHORT2FROMMP(size.mp2), client->cy);
               // The client is what is left of the frame after the menu bar and the bars.
               const winsys::FrameMetrics m =
                   winsys::TheDriver().QueryFrameMetrics(*winsys::Find(frame_));
               EXPECT_EQ(client->cx, 600 - m.scrollBarSize);
               EXPECT_EQ(client->cy, 420 - m.menuHeight - m.scrollBarSize);
               EXPECT_EQ(ClientWidget()->size(), QSize(client->cx, client->cy));
               // The window stays where the user left it; the core has its bottom-left corner.
               EXPECT_EQ(FrameWidget()->geometry(), QRect(before.topLeft(), QSize(600, 420)));
               const winsys::Window* frame = winsys::Find(frame_);
               EXPECT_EQ(frame->cx, 600);
               EXPECT_EQ(frame->cy, 420);
               EXPECT_EQ(frame->x, before.x());
               EXPECT_EQ(frame->y, winsys::TheDriver().ScreenHeight() - (before.y() + 420));
               Forget();
               FrameWidget()->move(120, 60);
           }),
           Until([this] {
               return FrameWidget()->frameGeometry().topLeft() == QPoint(120, 60) &&
                      winsys::Find(frame_)->x == FrameWidget()->geometry().x();
           }),
           Do([this] {
               // A move is no new size, and the core has the new bottom-left corner of the
               // window's inside (move() places the outside, with the desktop's border).
               EXPECT_TRUE(Received(WM_SIZE).empty());
               const QRect inside = FrameWidget()->geometry();
               EXPECT_EQ(FrameWidget()->frameGeometry().topLeft(), QPoint(120, 60));
               EXPECT_EQ(inside.size(), QSize(600, 420));
               EXPECT_EQ(winsys::Find(frame_)->x, inside.x());
               EXPECT_EQ(winsys::Find(frame_)->y,
                         winsys::TheDriver().ScreenHeight() - (inside.y() + 420));
           })});
}

TEST_F(QtDriverTest, PlacingTheFrameFromTheProgramMovesTheRealWindow)
{
    const LONG screen = winsys::TheDriver().ScreenHeight();
    EXPECT_EQ(FrameWidget()->geometry(), QRect(80, screen - (100 + 370), 500, 370));
    Drive({Do([this] {
               Forget();
               WinSetWindowPos(frame_, NULLHANDLE, 10, 20, 400, 300, SWP_SIZE | SWP_MOVE);
           }),
           Until([] { return !Received(WM_SIZE).empty(); }), Do([this, screen] {
               EXPECT_EQ(FrameWidget()->geometry(), QRect(10, screen - (20 + 300), 400, 300));
               // No echo of the program's own placement comes back as user input.
               EXPECT_EQ(Received(WM_SIZE).size(), 1u);
           })});
}

namespace {

struct BarAction {
    const char* name;
    bool vertical;
    QAbstractSlider::SliderAction action;
    USHORT command;
};

}  // namespace

TEST_F(QtDriverTest, ScrollBarActionsArriveAsCommandsAndTheBarKeepsTheCoresPosition)
{
    const BarAction actions[] = {
        {"line down", true, QAbstractSlider::SliderSingleStepAdd, SB_LINEDOWN},
        {"line up", true, QAbstractSlider::SliderSingleStepSub, SB_LINEUP},
        {"page down", true, QAbstractSlider::SliderPageStepAdd, SB_PAGEDOWN},
        {"page up", true, QAbstractSlider::SliderPageStepSub, SB_PAGEUP},
        {"line right", false, QAbstractSlider::SliderSingleStepAdd, SB_LINERIGHT},
        {"page left", false, QAbstractSlider::SliderPageStepSub, SB_PAGELEFT},
    };
    std::vector<Step> steps;
    steps.push_back(Do([this] {
        for (const bool vertical : {true, false})
            WinSendMsg(Bar(vertical), SBM_SETSCROLLBAR, MPFROMSHORT(5), MPFROM2SHORT(0, 20));
    }));
    for (const BarAction& a : actions) {
        steps.push_back(Do([this, &a] {
            Forget();
            static_cast<QScrollBar*>(qtdriver::WidgetFor(Bar(a.vertical)))->triggerAction(a.action);
        }));
        steps.push_back(Do([this, &a] {
            SCOPED_TRACE(a.name);
            const auto scrolls = Received(a.vertical ? WM_VSCROLL : WM_HSCROLL);
            ASSERT_EQ(scrolls.size(), 1u);
            EXPECT_EQ(USHORT(SHORT2FROMMP(scrolls[0].mp2)), a.command);
            EXPECT_EQ(USHORT(SHORT1FROMMP(scrolls[0].mp1)),
                      a.vertical ? FID_VERTSCROLL : FID_HORZSCROLL);
            // The test window never sets the position: the bar still shows 5.
            auto* bar = static_cast<QScrollBar*>(qtdriver::WidgetFor(Bar(a.vertical)));
            EXPECT_EQ(bar->value(), 5);
            EXPECT_EQ(winsys::Find(Bar(a.vertical))->position, 5);
        }));
    }
    Drive(steps);
}

TEST_F(QtDriverTest, ScrollBarShowsTheCoresRangePositionAndEnabledState)
{
    Drive({Do([this] {
               WinSendMsg(Bar(true), SBM_SETSCROLLBAR, MPFROMSHORT(7), MPFROM2SHORT(0, 12));
               WinEnableWindow(Bar(false), FALSE);
           }),
           Do([this] {
               auto* vertical = static_cast<QScrollBar*>(qtdriver::WidgetFor(Bar(true)));
               EXPECT_EQ(vertical->minimum(), 0);
               EXPECT_EQ(vertical->maximum(), 12);
               EXPECT_EQ(vertical->value(), 7);
               EXPECT_FALSE(qtdriver::WidgetFor(Bar(false))->isEnabled());
               EXPECT_EQ(vertical->focusPolicy(), Qt::NoFocus);
               // Beyond the range the bar is shown at its end; the core keeps the value.
               WinSendMsg(Bar(true), SBM_SETPOS, MPFROMSHORT(29), 0);
           }),
           Do([this] {
               auto* vertical = static_cast<QScrollBar*>(qtdriver::WidgetFor(Bar(true)));
               EXPECT_EQ(vertical->value(), 12);
               EXPECT_EQ(winsys::Find(Bar(true))->position, 29);
           })});
}

TEST_F(QtDriverTest, ClickingTheArrowAndDraggingTheSliderGiveTheirCommands)
{
    QScrollBar* bar = nullptr;
    Drive({Do([&] {
               WinSendMsg(Bar(true), SBM_SETSCROLLBAR, MPFROMSHORT(0), MPFROM2SHORT(0, 20));
               bar = static_cast<QScrollBar*>(qtdriver::WidgetFor(Bar(true)));
           }),
           Do([&] {
               Forget();
               const QRect arrow = BarPart(bar, QStyle::SC_ScrollBarAddLine);
               ASSERT_FALSE(arrow.isEmpty());
               QTest::mouseClick(bar, Qt::LeftButton, Qt::NoModifier, arrow.center());
           }),
           Do([&] {
               const auto scrolls = Received(WM_VSCROLL);
               ASSERT_GE(scrolls.size(), 2u);
               EXPECT_EQ(USHORT(SHORT2FROMMP(scrolls.front().mp2)), SB_LINEDOWN);
               EXPECT_EQ(USHORT(SHORT2FROMMP(scrolls.back().mp2)), SB_ENDSCROLL);
               EXPECT_EQ(bar->value(), 0);
           }),
           Do([&] {
               Forget();
               const QRect slider = BarPart(bar, QStyle::SC_ScrollBarSlider);
               const QRect groove = BarPart(bar, QStyle::SC_ScrollBarGroove);
               const QPoint from = slider.center();
               const QPoint to(from.x(), groove.center().y());
               QTest::mousePress(bar, Qt::LeftButton, Qt::NoModifier, from);
               QMouseEvent move(QEvent::MouseMove, QPointF(to), bar->mapToGlobal(QPointF(to)),
                                Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
               QCoreApplication::sendEvent(bar, &move);
               QTest::mouseRelease(bar, Qt::LeftButton, Qt::NoModifier, to);
           }),
           Do([&] {
               const auto scrolls = Received(WM_VSCROLL);
               ASSERT_EQ(scrolls.size(), 3u);
               EXPECT_EQ(USHORT(SHORT2FROMMP(scrolls[0].mp2)), SB_SLIDERTRACK);
               const SHORT tracked = SHORT1FROMMP(scrolls[0].mp2);
               EXPECT_GT(tracked, 0);
               EXPECT_LE(tracked, 20);
               EXPECT_EQ(USHORT(SHORT2FROMMP(scrolls[1].mp2)), SB_SLIDERPOSITION);
               EXPECT_EQ(USHORT(SHORT2FROMMP(scrolls[2].mp2)), SB_ENDSCROLL);
               // Nobody set the position: the bar is back where the core has it.
               EXPECT_EQ(bar->value(), 0);
               EXPECT_EQ(bar->sliderPosition(), 0);
           })});
}

TEST_F(QtDriverTest, MenuItemsGiveCommandsAndTheHelpItemGivesHelp)
{
    QMenuBar* bar = nullptr;
    QMenu* options = nullptr;
    Drive({Settled(), Do([&] {
               bar =
                   qobject_cast<QMenuBar*>(qtdriver::WidgetFor(WinWindowFromID(frame_, FID_MENU)));
               ASSERT_NE(bar, nullptr);
               const auto top = bar->actions();
               // Options, Exit, and the help item after its separator bar.
               ASSERT_EQ(top.size(), 4);
               EXPECT_EQ(top[0]->text(), "&Options");
               EXPECT_EQ(top[1]->text(), "E&xit");
               EXPECT_TRUE(top[2]->isSeparator());
               EXPECT_EQ(top[3]->text(), "F1=Help");
               options = top[0]->menu();
               ASSERT_NE(options, nullptr);
               const auto items = options->actions();
               ASSERT_EQ(items.size(), 3);
               // The key name is shown after the tab, and no item has a shortcut of its
               // own: the core handles accelerators.
               EXPECT_EQ(items[0]->text(), "&Year...\tCtrl+Y");
               for (const QAction* item : items)
                   EXPECT_TRUE(item->shortcut().isEmpty()) << item->text().toStdString();
               EXPECT_TRUE(items[1]->isSeparator());
               Forget();
               items[0]->trigger();
           }),
           Do([&] {
               const auto commands = Received(WM_COMMAND);
               ASSERT_EQ(commands.size(), 1u);
               EXPECT_EQ(SHORT1FROMMP(commands[0].mp1), CMD_YEAR);
               Forget();
               bar->actions()[1]->trigger();
           }),
           Do([&] {
               const auto commands = Received(WM_COMMAND);
               ASSERT_EQ(commands.size(), 1u);
               EXPECT_EQ(SHORT1FROMMP(commands[0].mp1), CMD_EXIT);
               Forget();
               // At the bar's right end, after the other items; a click on it gives help.
               const QRect exit = bar->actionGeometry(bar->actions()[1]);
               const QRect help = bar->actionGeometry(bar->actions()[3]);
               EXPECT_GT(help.left(), exit.right());
               EXPECT_GT(help.left(), bar->width() / 2);
               EXPECT_GE(help.right(), bar->width() - 8);
               QTest::mouseClick(bar, Qt::LeftButton, {}, help.center());
           }),
           Do([] {
               EXPECT_EQ(Received(WM_HELP).size(), 1u);
               EXPECT_TRUE(Received(WM_COMMAND).empty());
           })});
}

TEST_F(QtDriverTest, ClosingTheWindowIsTheProgramsDecision)
{
    bool stillThere = false;
    Drive({Do([this] {
              Forget();
              FrameWidget()->close();
          })},
          [&] {
              QMSG qmsg;
              while (WinGetMsg(hab_, &qmsg, NULLHANDLE, 0, 0))
                  WinDispatchMsg(hab_, &qmsg);
              stillThere = FrameWidget() != nullptr && FrameWidget()->isVisible();
          });
    // The client got WM_CLOSE, whose default processing ended the loop; the window
    // itself is there until the program destroys it.
    EXPECT_EQ(Received(WM_CLOSE).size(), 1u);
    EXPECT_TRUE(stillThere);
}

TEST_F(QtDriverTest, WheelTurnsScrollTheVerticalBarThreeLinesANotch)
{
    Drive({Do([this] {
               WinSendMsg(Bar(true), SBM_SETSCROLLBAR, MPFROMSHORT(0), MPFROM2SHORT(0, 20));
               WinEnableWindow(Bar(true), TRUE);
               Forget();
               const QPointF at(10, 10);
               QWheelEvent wheel(at, ClientWidget()->mapToGlobal(at), QPoint(), QPoint(0, -120),
                                 Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
               QCoreApplication::sendEvent(ClientWidget(), &wheel);
           }),
           Do([] {
               const auto scrolls = Received(WM_VSCROLL);
               ASSERT_EQ(scrolls.size(), 4u);
               for (int i = 0; i < 3; ++i)
                   EXPECT_EQ(USHORT(SHORT2FROMMP(scrolls[i].mp2)), SB_LINEDOWN);
               EXPECT_EQ(USHORT(SHORT2FROMMP(scrolls[3].mp2)), SB_ENDSCROLL);
           })});
}
