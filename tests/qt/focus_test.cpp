// The keyboard reaches the program whatever holds it inside the main window: the menu
// bar after a pull-down closed with Escape or after Alt alone, and the main window again
// after a dialog or a message box. From F10 and from Alt the arrows go through the bar's
// items in its order, help item included, and Enter or Space chooses one. Keys go where
// a desktop would send them: to the open pull-down, else to the widget with Qt's
// keyboard focus.
#include "tests/qt/qt_fixture.h"

#include <QApplication>
#include <QKeySequence>
#include <QMenu>
#include <QMenuBar>
#include <QScreen>
#include <QTest>
#include <QWindow>

namespace {

USHORT Char(const Message& m) { return USHORT(SHORT1FROMMP(m.mp2)); }
USHORT Flags(const Message& m) { return USHORT(SHORT1FROMMP(m.mp1)); }

void KeyToFocus(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    QWidget* target = QApplication::activePopupWidget();
    if (target == nullptr)
        target = QApplication::focusWidget();
    ASSERT_NE(target, nullptr) << "no widget holds the keyboard";
    QTest::keyClick(target, key, modifiers);
}

}  // namespace

class MenuKeys : public QtDriverTest {
protected:
    // Presses of this character that reached the client window.
    static int PressesOf(USHORT character)
    {
        int n = 0;
        for (const Message& m : Received(WM_CHAR))
            if (Char(m) == character && !(Flags(m) & KC_KEYUP))
                ++n;
        return n;
    }

    static std::vector<USHORT> Commands()
    {
        std::vector<USHORT> ids;
        for (const Message& m : Received(WM_COMMAND))
            ids.push_back(static_cast<USHORT>(SHORT1FROMMP(m.mp1)));
        return ids;
    }

    QMenuBar* Bar() const
    {
        return qobject_cast<QMenuBar*>(qtdriver::WidgetFor(WinWindowFromID(frame_, FID_MENU)));
    }

    // Options opened with the mouse, then closed with Escape.
    std::vector<Step> OpenAndEscape()
    {
        return {Do([this] {
                    QMenuBar* bar = Bar();
                    ASSERT_NE(bar, nullptr);
                    QTest::mouseClick(bar, Qt::LeftButton, {},
                                      bar->actionGeometry(bar->actions()[0]).center());
                }),
                Until([] { return QApplication::activePopupWidget() != nullptr; }),
                Do([] { KeyToFocus(Qt::Key_Escape); }),
                Until([] { return QApplication::activePopupWidget() == nullptr; })};
    }

    // Alt pressed and released alone over the client.
    Step AltAlone()
    {
        return Do([this] {
            ASSERT_TRUE(ClientWidget()->hasFocus());
            QTest::keyClick(ClientWidget(), Qt::Key_Alt);
        });
    }

    std::vector<Step> Script(std::vector<std::vector<Step>> parts)
    {
        std::vector<Step> all{Do([this] { WinSetFocus(HWND_DESKTOP, client_); }),
                              Until([this] { return ClientWidget()->hasFocus(); })};
        for (auto& part : parts)
            all.insert(all.end(), part.begin(), part.end());
        return all;
    }
};

TEST_F(MenuKeys, AfterAPullDownClosedWithEscapeALetterAndAnAcceleratorReachTheProgram)
{
    Drive(Script({OpenAndEscape(),
                  {Do([this] {
                       // The bar shows that it holds the keyboard: its title is highlighted.
                       EXPECT_TRUE(Bar()->hasFocus());
                       EXPECT_EQ(Bar()->activeAction(), Bar()->actions()[0]);
                       Forget();
                       KeyToFocus(Qt::Key_N);
                   }),
                   Do([this] {
                       EXPECT_EQ(PressesOf('n'), 1);
                       EXPECT_TRUE(ClientWidget()->hasFocus());
                       EXPECT_EQ(Bar()->activeAction(), nullptr);
                   })},
                  OpenAndEscape(),
                  {Do([] {
                       Forget();
                       KeyToFocus(Qt::Key_Y, Qt::ControlModifier);
                   }),
                   Do([this] {
                       EXPECT_EQ(Commands(), std::vector<USHORT>{CMD_YEAR});
                       EXPECT_TRUE(ClientWidget()->hasFocus());
                   })}}));
}

TEST_F(MenuKeys, AfterAltAloneAnAcceleratorReachesTheProgramAndOneEscapeGivesTheKeysBack)
{
    Drive(Script({{AltAlone(), Do([this] {
                       EXPECT_TRUE(Bar()->hasFocus());
                       EXPECT_NE(Bar()->activeAction(), nullptr);
                       Forget();
                       KeyToFocus(Qt::Key_Y, Qt::ControlModifier);
                   }),
                   Do([this] {
                       EXPECT_EQ(Commands(), std::vector<USHORT>{CMD_YEAR});
                       EXPECT_TRUE(ClientWidget()->hasFocus());
                   })},
                  {AltAlone(), Do([] {
                       Forget();
                       KeyToFocus(Qt::Key_Escape);  // the bar's: it ends the navigation
                   }),
                   Do([] { KeyToFocus(Qt::Key_N); }), Do([this] {
                       EXPECT_TRUE(ClientWidget()->hasFocus());
                       EXPECT_EQ(PressesOf('n'), 1);
                       for (const Message& m : Received(WM_CHAR))
                           EXPECT_NE(USHORT(SHORT2FROMMP(m.mp2)), VK_ESC)
                               << "the Escape was the bar's";
                   })},
                  {AltAlone(), Do([] {
                       Forget();
                       KeyToFocus(Qt::Key_P);  // no item of the bar: the program's
                   }),
                   Do([this] {
                       EXPECT_EQ(PressesOf('p'), 1);
                       EXPECT_TRUE(ClientWidget()->hasFocus());
                   })}}));
}

// A screen reader that takes each key before the program hands it on once it has looked
// at it; on a slow machine the press of the Alt that took the bar comes after its release.
// The bar keeps the keyboard, and the arrows and Enter still choose in it.
TEST_F(MenuKeys, AltsPressHandedOnAfterItsReleaseLeavesTheBarItsKeyboard)
{
    Drive(Script(
        {{AltAlone(), Do([this] {
              ASSERT_TRUE(Bar()->hasFocus());
              Forget();
              // As a reader hands it on: to the window, which gives it to the
              // widget that now has the keyboard.
              for (QEvent::Type type : {QEvent::KeyPress, QEvent::KeyRelease}) {
                  QKeyEvent late(type, Qt::Key_Alt,
                                 type == QEvent::KeyPress ? Qt::AltModifier : Qt::NoModifier);
                  QCoreApplication::sendEvent(Bar()->window()->windowHandle(), &late);
              }
          }),
          Do([this] {
              EXPECT_TRUE(Bar()->hasFocus());
              EXPECT_EQ(Bar()->activeAction(), Bar()->actions()[0]);
              KeyToFocus(Qt::Key_Right);
              KeyToFocus(Qt::Key_Return);
          }),
          Until([this] { return Bar()->activeAction() == nullptr && ClientWidget()->hasFocus(); }),
          Do([] { EXPECT_EQ(Commands(), std::vector<USHORT>{CMD_EXIT}); })}}));
}

// A dialog or a box ended: the main window is active again and its client has the keys.
// Without a window manager nobody but the program gives the X focus back.
TEST_F(MenuKeys, AfterADialogOrABoxEndsTheMainWindowHasTheKeys)
{
    ULONG result = 0;
    Drive({Until([] {
               QWidget* w = qtdriver::WidgetFor(winsys::ActiveModal());
               return w != nullptr && w->isVisible() && w->isActiveWindow();
           }),
           Do([] { KeyToFocus(Qt::Key_Escape); })},
          [&] {
              result = WinDlgBox(HWND_DESKTOP, client_, WinDefDlgProc, 0, ABOUT_DIALOG, nullptr);
          });
    EXPECT_EQ(result, static_cast<ULONG>(DID_CANCEL));
    Drive({Until([this] { return FrameWidget()->isActiveWindow() && ClientWidget()->hasFocus(); }),
           Do([] {
               Forget();
               KeyToFocus(Qt::Key_N);
           }),
           Do([] { EXPECT_EQ(PressesOf('n'), 1); })});

    Drive({Until([] {
               QWidget* w = qtdriver::WidgetFor(winsys::ActiveModal());
               return w != nullptr && w->isVisible() && w->isActiveWindow();
           }),
           Do([] { KeyToFocus(Qt::Key_Return); })},
          [&] { result = WinMessageBox(HWND_DESKTOP, client_, "Not on file", "Box", 1, MB_OK); });
    EXPECT_EQ(result, MBID_OK);
    Drive({Until([this] { return FrameWidget()->isActiveWindow() && ClientWidget()->hasFocus(); }),
           Do([] {
               Forget();
               KeyToFocus(Qt::Key_N);
           }),
           Do([] { EXPECT_EQ(PressesOf('n'), 1); })});
}

// Over a window of a few pixels in a corner, a box is still where the user can answer it.
TEST_F(MenuKeys, ABoxOverATinyWindowInACornerStaysOnTheScreen)
{
    const LONG screenHeight = winsys::TheDriver().ScreenHeight();
    WinSetWindowPos(frame_, NULLHANDLE, 0, screenHeight - 2, 2, 2, SWP_SIZE | SWP_MOVE);
    ULONG result = 0;
    Drive({Until([] {
               QWidget* w = qtdriver::WidgetFor(winsys::ActiveModal());
               return w != nullptr && w->isVisible() && w->isActiveWindow();
           }),
           Do([] {
               QWidget* box = qtdriver::WidgetFor(winsys::ActiveModal());
               const QRect room = box->screen()->availableGeometry();
               EXPECT_TRUE(room.contains(box->geometry()))
                   << box->geometry().x() << "," << box->geometry().y();
               KeyToFocus(Qt::Key_Escape);
           })},
          [&] {
              result = WinMessageBox(HWND_DESKTOP, client_, "No bowl games on file for this year",
                                     "19", 1, MB_OK);
          });
    EXPECT_EQ(result, MBID_OK);
}

// The roads through the menu bar by keyboard: the first key takes the bar (F10, or Alt
// alone), the rest are given where a desktop gives them. Each ends with the item's
// message or with none, and with no item highlighted and the keys back on the client.
TEST_F(MenuKeys, FromF10AndFromAltTheArrowsReachEveryItemAndEnterOrSpaceChoosesIt)
{
    struct Road {
        const char* keys;  // Qt's key names; the first is F10 or Alt
        ULONG message;     // WM_COMMAND, WM_HELP, or 0 for none
        USHORT command;    // of a WM_COMMAND
    };
    const Road roads[] = {
        {"F10 Right Return", WM_COMMAND, CMD_EXIT},
        {"F10 Right Space", WM_COMMAND, CMD_EXIT},
        {"F10 Left Left Return", WM_COMMAND, CMD_EXIT},
        {"F10 Right Right Return", WM_HELP, 0},
        {"F10 Left Space", WM_HELP, 0},
        {"F10 Down Return", WM_COMMAND, CMD_YEAR},
        // Round the bar back to Options, whose pull-down opens again: its last item.
        {"F10 Right Right Right Up Space", WM_COMMAND, CMD_ABOUT},
        {"Alt Right Right Return", WM_HELP, 0},
        {"Alt Right Space", WM_COMMAND, CMD_EXIT},
        {"Alt Return Return", WM_COMMAND, CMD_YEAR},
        {"Alt Left Left Left Down Down Return", WM_COMMAND, CMD_ABOUT},
        {"F10 Right Escape", 0, 0},
        {"F10 Escape Escape", 0, 0},
        {"F10 Right F10", 0, 0},
        {"F10 F10", 0, 0},
        {"Alt Right Right Escape", 0, 0},
    };
    for (const Road& road : roads) {
        SCOPED_TRACE(road.keys);
        std::vector<Qt::Key> keys;
        for (const QString& name : QString::fromLatin1(road.keys).split(' '))
            keys.push_back(name == "Alt" ? Qt::Key_Alt : QKeySequence(name)[0].key());
        std::vector<Step> steps{Do([this, first = keys.front()] {
                                    Forget();
                                    if (first == Qt::Key_Alt)
                                        QTest::keyClick(ClientWidget(), Qt::Key_Alt);
                                    else
                                        KeyToFocus(first);
                                }),
                                // The bar holds the main window's keyboard (an open
                                // pull-down has it while it is open).
                                Until([this] {
                                    return Bar()->window()->focusWidget() == Bar() &&
                                           Bar()->activeAction() != nullptr;
                                })};
        // Each key once the pull-down that the one before opened is on the screen, as a
        // user sees it.
        const auto pullDownShown = [] {
            QWidget* popup = QApplication::activePopupWidget();
            return popup == nullptr ||
                   (popup->windowHandle() != nullptr && popup->windowHandle()->isExposed());
        };
        steps.push_back(Until(pullDownShown));
        for (std::size_t i = 1; i < keys.size(); ++i) {
            steps.push_back(Do([key = keys[i]] { KeyToFocus(key); }));
            steps.push_back(Until(pullDownShown));
        }
        steps.push_back(Until([this] {
            return QApplication::activePopupWidget() == nullptr &&
                   Bar()->activeAction() == nullptr && ClientWidget()->hasFocus();
        }));
        steps.push_back(Do([&road] {
            const auto commands = Commands();
            const auto helps = Received(WM_HELP);
            if (road.message == WM_COMMAND) {
                EXPECT_EQ(commands, std::vector<USHORT>{road.command});
                EXPECT_TRUE(helps.empty());
            } else {
                EXPECT_TRUE(commands.empty());
                EXPECT_EQ(helps.size(), road.message == WM_HELP ? 1u : 0u);
            }
            // The bar's own keys never reach the program.
            for (const Message& m : Received(WM_CHAR))
                EXPECT_NE(USHORT(SHORT2FROMMP(m.mp2)), VK_ESC) << "an Escape reached the client";
        }));
        Drive(Script({steps}));
    }
}

// A click in the window while the bar holds the keyboard ends the navigation: the keys
// are the client's again and nothing stays highlighted.
TEST_F(MenuKeys, AClickInTheWindowEndsTheBarsNavigation)
{
    Drive(Script({{Do([] { KeyToFocus(Qt::Key_F10); }), Until([this] {
                       QWidget* popup = QApplication::activePopupWidget();
                       return Bar()->window()->focusWidget() == Bar() &&
                              Bar()->activeAction() != nullptr && popup != nullptr &&
                              popup->windowHandle() != nullptr &&
                              popup->windowHandle()->isExposed();
                   }),
                   Do([] { KeyToFocus(Qt::Key_Right); }), Do([this] {
                       EXPECT_EQ(Bar()->activeAction(), Bar()->actions()[1]);
                       QTest::mouseClick(ClientWidget(), Qt::LeftButton, {}, QPoint(20, 20));
                   }),
                   Until([this] { return ClientWidget()->hasFocus(); }), Do([this] {
                       EXPECT_EQ(Bar()->activeAction(), nullptr);
                       Forget();
                       KeyToFocus(Qt::Key_N);
                   }),
                   Do([] { EXPECT_EQ(PressesOf('n'), 1); })}}));
}
