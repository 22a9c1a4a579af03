// Windows, frames, the queue and the translation of input on the headless driver.
#include "tests/platform/platform_fixture.h"

#include <gmock/gmock.h>

using namespace platformtest;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

namespace {

std::vector<ULONG> MessagesTo(HWND hwnd)
{
    std::vector<ULONG> out;
    for (const Msg& m : Log())
        if (m.hwnd == hwnd)
            out.push_back(m.msg);
    return out;
}

RECTL Rect(HWND hwnd)
{
    const winsys::Window* w = winsys::Find(hwnd);
    return w == nullptr ? RECTL{-1, -1, -1, -1} : RECTL{w->x, w->y, w->cx, w->cy};
}

MATCHER_P4(IsRect, x, y, cx, cy, "")
{
    return arg.xLeft == x && arg.yBottom == y && arg.xRight == cx && arg.yTop == cy;
}

}  // namespace

TEST_F(PlatformTest, CreateSendsWmCreateWithParentAndBarsReachable)
{
    HWND parentSeen = NULLHANDLE, hbar = NULLHANDLE, vbar = NULLHANDLE, hbarOwner = NULLHANDLE;
    bool sizedBefore = false;
    SetHandler([&](HWND hwnd, ULONG msg, MPARAM, MPARAM, bool& handled) -> MRESULT {
        if (msg != WM_CREATE)
            return 0;
        sizedBefore = !Logged(WM_SIZE).empty();
        parentSeen = WinQueryWindow(hwnd, QW_PARENT, FALSE);
        hbar = WinWindowFromID(parentSeen, FID_HORZSCROLL);
        vbar = WinWindowFromID(parentSeen, FID_VERTSCROLL);
        hbarOwner = WinQueryWindow(hbar, QW_OWNER, FALSE);
        handled = true;
        return 0;
    });
    CreateMain();
    ASSERT_NE(frame, NULLHANDLE);
    ASSERT_NE(client, NULLHANDLE);
    EXPECT_EQ(parentSeen, frame);
    EXPECT_FALSE(sizedBefore);
    ASSERT_NE(hbar, NULLHANDLE);
    ASSERT_NE(vbar, NULLHANDLE);
    EXPECT_EQ(hbarOwner, client);
    EXPECT_TRUE(winsys::Find(vbar)->vertical);
    EXPECT_EQ(WinWindowFromID(frame, FID_CLIENT), client);
    EXPECT_NE(WinWindowFromID(frame, FID_TITLEBAR), NULLHANDLE);
    EXPECT_NE(WinWindowFromID(frame, FID_MENU), NULLHANDLE);
    EXPECT_EQ(winsys::MainFrame(), frame);
    EXPECT_NE(winsys::Find(frame)->menu, nullptr);
    EXPECT_NE(winsys::Find(frame)->accelTable, nullptr);
    EXPECT_NE(winsys::Find(frame)->icon, nullptr);
}

TEST_F(PlatformTest, CreateFailsWhenWmCreateRefuses)
{
    SetHandler([](HWND, ULONG msg, MPARAM, MPARAM, bool& handled) -> MRESULT {
        handled = msg == WM_CREATE;
        return handled ? TRUE : 0;
    });
    EXPECT_EQ(CreateMain(), NULLHANDLE);
    EXPECT_EQ(client, NULLHANDLE);
    EXPECT_THAT(Logged(WM_DESTROY), testing::SizeIs(1));
}

TEST_F(PlatformTest, UnknownClassGivesNoWindow)
{
    ULONG flags = FCF_TITLEBAR;
    HWND c = 123;
    EXPECT_EQ(WinCreateStdWindow(HWND_DESKTOP, WS_VISIBLE, &flags, "Nobody", nullptr, 0, 0, 1, &c),
              NULLHANDLE);
    EXPECT_EQ(c, NULLHANDLE);
}

TEST_F(PlatformTest, UnplacedFrameTakesTheWholeScreenThenWmSize)
{
    headless::SetScreenSize(640, 400);
    CreateMain();
    EXPECT_THAT(Rect(frame), IsRect(0, 0, 640, 400));
    const std::vector<Msg> sizes = Logged(WM_SIZE);
    ASSERT_EQ(sizes.size(), 1u);
    EXPECT_EQ(SHORT1FROMMP(sizes[0].mp1), 0);
    EXPECT_EQ(SHORT2FROMMP(sizes[0].mp1), 0);
    EXPECT_EQ(SHORT1FROMMP(sizes[0].mp2), 640 - 8 - 16);
    EXPECT_EQ(SHORT2FROMMP(sizes[0].mp2), 400 - 8 - 40 - 16);
    EXPECT_EQ(WinQuerySysValue(HWND_DESKTOP, SV_CXSCREEN), 640);
    EXPECT_EQ(WinQuerySysValue(HWND_DESKTOP, SV_CYSCREEN), 400);
}

TEST_F(PlatformTest, SetWindowPosRelaysOutAndSendsWmSizeWithOldAndNew)
{
    CreateMain();
    Log().clear();
    WinSetWindowPos(frame, NULLHANDLE, 80, 100, 500, 370, SWP_SIZE | SWP_MOVE);
    EXPECT_THAT(Rect(frame), IsRect(80, 100, 500, 370));
    EXPECT_THAT(Rect(client), IsRect(4, 20, 476, 306));
    EXPECT_THAT(Rect(WinWindowFromID(frame, FID_HORZSCROLL)), IsRect(4, 4, 476, 16));
    EXPECT_THAT(Rect(WinWindowFromID(frame, FID_VERTSCROLL)), IsRect(480, 20, 16, 306));
    EXPECT_THAT(Rect(WinWindowFromID(frame, FID_TITLEBAR)), IsRect(4, 346, 492, 20));
    EXPECT_THAT(Rect(WinWindowFromID(frame, FID_MENU)), IsRect(4, 326, 492, 20));
    const std::vector<Msg> sizes = Logged(WM_SIZE);
    ASSERT_EQ(sizes.size(), 1u);
    EXPECT_EQ(sizes[0].mp1, MPFROM2SHORT(1024 - 24, 768 - 64));
    EXPECT_EQ(sizes[0].mp2, MPFROM2SHORT(476, 306));
    RECTL r{};
    WinQueryWindowRect(client, &r);
    EXPECT_THAT(r, IsRect(0, 0, 476, 306));
    RECTL screen = winsys::ScreenRect(client);
    EXPECT_THAT(screen, IsRect(84, 120, 84 + 476, 120 + 306));

    // A move alone changes no size: no WM_SIZE.
    Log().clear();
    WinSetWindowPos(frame, NULLHANDLE, 10, 10, 0, 0, SWP_MOVE);
    EXPECT_THAT(Rect(frame), IsRect(10, 10, 500, 370));
    EXPECT_THAT(Logged(WM_SIZE), IsEmpty());
}

struct LayoutCase {
    const char* name;
    ULONG flags;
    RECTL client;  // x, y, cx, cy for a 500 x 370 frame
};
void PrintTo(const LayoutCase& c, std::ostream* os) { *os << c.name; }

class FrameLayout : public PlatformTest, public ::testing::WithParamInterface<LayoutCase> {};

TEST_P(FrameLayout, ClientTakesWhatTheControlsLeave)
{
    CreateMain(GetParam().flags);
    WinSetWindowPos(frame, NULLHANDLE, 0, 0, 500, 370, SWP_SIZE);
    const RECTL& e = GetParam().client;
    EXPECT_THAT(Rect(client), IsRect(e.xLeft, e.yBottom, e.xRight, e.yTop));
}

INSTANTIATE_TEST_SUITE_P(
    Flags, FrameLayout,
    ::testing::Values(LayoutCase{"Bare", 0, {0, 0, 500, 370}},
                      LayoutCase{"SizeBorder", FCF_SIZEBORDER, {4, 4, 492, 362}},
                      LayoutCase{"TitleAndBorder", FCF_TITLEBAR | FCF_BORDER, {4, 4, 492, 342}},
                      LayoutCase{"MenuOnly", FCF_MENU, {0, 0, 500, 350}},
                      LayoutCase{"VerticalBar", FCF_VERTSCROLL, {0, 0, 484, 370}},
                      LayoutCase{"HorizontalBar", FCF_HORZSCROLL, {0, 16, 500, 354}},
                      LayoutCase{"Everything",
                                 FCF_TITLEBAR | FCF_MENU | FCF_SIZEBORDER | FCF_VERTSCROLL |
                                     FCF_HORZSCROLL,
                                 {4, 20, 476, 306}}));

TEST_F(PlatformTest, SendIsAtOncePostIsQueued)
{
    CreateMain();
    SetHandler([](HWND hwnd, ULONG msg, MPARAM mp1, MPARAM, bool& handled) -> MRESULT {
        if (msg == WM_COMMAND && SHORT1FROMMP(mp1) == 1) {
            WinPostMsg(hwnd, WM_COMMAND, MPFROMSHORT(3), 0);
            WinSendMsg(hwnd, WM_COMMAND, MPFROMSHORT(2), 0);
        }
        handled = msg == WM_COMMAND;
        return msg == WM_COMMAND ? 7 : 0;
    });
    headless::Call([this] { EXPECT_EQ(WinSendMsg(client, WM_COMMAND, MPFROMSHORT(1), 0), 7); });
    RunLoop();
    std::vector<SHORT> ids;
    for (const Msg& m : Logged(WM_COMMAND))
        ids.push_back(SHORT1FROMMP(m.mp1));
    EXPECT_THAT(ids, ElementsAre(1, 2, 3));
}

TEST_F(PlatformTest, PaintComesOnlyWhenTheQueueIsEmpty)
{
    CreateMain();
    RunLoop();  // first paint done, then the script closes the window
    Log().clear();
    headless::Call([this] {
        WinInvalidateRect(client, nullptr, FALSE);
        WinPostMsg(client, WM_COMMAND, MPFROMSHORT(5), 0);
        WinPostMsg(client, WM_COMMAND, MPFROMSHORT(6), 0);
    });
    RunLoop();
    const std::vector<ULONG> seen = MessagesTo(client);
    ASSERT_GE(seen.size(), 3u);
    EXPECT_THAT(std::vector<ULONG>(seen.begin(), seen.begin() + 3),
                ElementsAre(WM_COMMAND, WM_COMMAND, WM_PAINT));
}

TEST_F(PlatformTest, InvalidAreasAreUnitedUntilThePaint)
{
    CreateMain();
    RECTL clip{};
    SetHandler([&](HWND hwnd, ULONG msg, MPARAM, MPARAM, bool& handled) -> MRESULT {
        if (msg != WM_PAINT)
            return 0;
        HPS hps = WinBeginPaint(hwnd, NULLHANDLE, &clip);
        WinEndPaint(hps);
        handled = true;
        return 0;
    });
    RunLoop();
    const RECTL a{10, 10, 20, 20}, b{50, 5, 60, 15};
    headless::Call([&] {
        WinInvalidateRect(client, &a, FALSE);
        WinInvalidateRect(client, &b, FALSE);
    });
    RunLoop();
    EXPECT_THAT(clip, IsRect(10, 5, 60, 20));
    EXPECT_THAT(winsys::Find(client), testing::NotNull());
    EXPECT_FALSE(winsys::Find(client)->invalid);
}

TEST_F(PlatformTest, CloseEndsTheLoopThroughWmQuit)
{
    CreateMain();
    WinPostMsg(client, WM_CLOSE, 0, 0);
    QMSG q{};
    ASSERT_TRUE(WinGetMsg(hab, &q, NULLHANDLE, 0, 0));
    EXPECT_EQ(q.msg, WM_CLOSE);
    WinDispatchMsg(hab, &q);
    EXPECT_FALSE(WinGetMsg(hab, &q, NULLHANDLE, 0, 0));
    EXPECT_EQ(q.msg, WM_QUIT);
}

TEST_F(PlatformTest, APaintThatDoesNotValidateDoesNotLoopForEver)
{
    CreateMain();
    int paints = 0;
    SetHandler([&](HWND, ULONG msg, MPARAM, MPARAM, bool& handled) -> MRESULT {
        if (msg == WM_PAINT)
            ++paints;
        handled = msg == WM_PAINT;  // neither paints nor defers
        return 0;
    });
    RunLoop();
    EXPECT_EQ(paints, 1);
}

TEST_F(PlatformTest, DestroySendsWmDestroyToEveryWindowAndDropsTheirMessages)
{
    CreateMain();
    const HWND hbar = WinWindowFromID(frame, FID_HORZSCROLL);
    WinPostMsg(client, WM_COMMAND, MPFROMSHORT(9), 0);
    Log().clear();
    EXPECT_TRUE(WinDestroyWindow(frame));
    EXPECT_THAT(MessagesTo(client), ElementsAre(WM_DESTROY));
    EXPECT_EQ(winsys::Find(frame), nullptr);
    EXPECT_EQ(winsys::Find(client), nullptr);
    EXPECT_EQ(winsys::Find(hbar), nullptr);
    EXPECT_EQ(winsys::MainFrame(), NULLHANDLE);
    EXPECT_FALSE(WinDestroyWindow(frame));
    // The posted command died with its window; the run ends without it.
    RunLoop();
    EXPECT_THAT(Logged(WM_COMMAND), IsEmpty());
}

TEST_F(PlatformTest, InitializeAndTerminateRepeat)
{
    for (int round = 0; round < 3; ++round) {
        CreateMain();
        ASSERT_NE(frame, NULLHANDLE) << "round " << round;
        headless::Close();
        RunLoop();
        WinDestroyWindow(frame);
        EXPECT_EQ(WinTerminate(hab), TRUE);
        EXPECT_EQ(winsys::Find(frame), nullptr);
        EXPECT_EQ(winsys::MainFrame(), NULLHANDLE);
        hab = WinInitialize(0);
        EXPECT_NE(hab, 0u);
        WinRegisterClass(hab, "Test", TestProc, 0, 0);
    }
    // Terminating with windows left destroys them.
    CreateMain();
    Log().clear();
    EXPECT_EQ(WinTerminate(hab), TRUE);
    terminated = true;
    EXPECT_THAT(MessagesTo(client), ElementsAre(WM_DESTROY));
}

TEST_F(PlatformTest, PointInRectIncludesLeftAndBottomOnly)
{
    const RECTL r{10, 20, 30, 40};
    struct Case {
        LONG x, y;
        BOOL inside;
    };
    for (const Case& c : {Case{10, 20, TRUE}, Case{29, 39, TRUE}, Case{30, 25, FALSE},
                          Case{15, 40, FALSE}, Case{9, 25, FALSE}, Case{15, 19, FALSE}}) {
        const POINTL p{c.x, c.y};
        EXPECT_EQ(WinPtInRect(hab, &r, &p), c.inside) << c.x << "," << c.y;
    }
}

TEST_F(PlatformTest, PointerAndBeepReachTheDriver)
{
    EXPECT_EQ(winsys::CurrentPointer(), SPTR_ARROW);
    WinSetPointer(HWND_DESKTOP, WinQuerySysPointer(HWND_DESKTOP, SPTR_WAIT, FALSE));
    WinSetPointer(HWND_DESKTOP, WinQuerySysPointer(HWND_DESKTOP, SPTR_ARROW, FALSE));
    EXPECT_EQ(winsys::CurrentPointer(), SPTR_ARROW);
    EXPECT_THAT(headless::PointerHistory(), ElementsAre(SPTR_WAIT, SPTR_ARROW));
    EXPECT_EQ(DosBeep(700, 100), 0u);
    ASSERT_EQ(headless::Beeps().size(), 1u);
    EXPECT_EQ(headless::Beeps()[0].frequency, 700u);
    EXPECT_EQ(headless::Beeps()[0].duration, 100u);
}

TEST_F(PlatformTest, WindowTextIsCopiedBounded)
{
    CreateMain();
    WinSetWindowText(frame, "Title text");
    char buf[6] = "xxxxx";
    EXPECT_EQ(WinQueryWindowText(frame, sizeof buf, buf), 5);
    EXPECT_STREQ(buf, "Title");
    EXPECT_EQ(winsys::Find(WinWindowFromID(frame, FID_TITLEBAR))->text, "Title text");
    EXPECT_EQ(WinQueryWindowText(frame, 0, buf), 0);
}

// ---------------------------------------------------------------- keys and the menu
struct KeyCase {
    const char* name;
    USHORT flags;
    USHORT character;
    USHORT virtualKey;
    ULONG expected;  // message the client gets
    SHORT command;   // WM_COMMAND id
};
void PrintTo(const KeyCase& c, std::ostream* os) { *os << c.name; }

class MainKeys : public PlatformTest, public ::testing::WithParamInterface<KeyCase> {};

TEST_P(MainKeys, BecomeCommandsHelpOrWmChar)
{
    const KeyCase& c = GetParam();
    CreateMain();
    WinSetFocus(HWND_DESKTOP, client);
    headless::Call([&] { winsys::input::Key(c.flags, 1, 0, c.character, c.virtualKey); });
    RunLoop();
    std::vector<Msg> got;
    for (const Msg& m : Log())
        if (m.hwnd == client && (m.msg == WM_COMMAND || m.msg == WM_HELP || m.msg == WM_CHAR))
            got.push_back(m);
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].msg, c.expected);
    if (c.expected == WM_COMMAND) {
        EXPECT_EQ(SHORT1FROMMP(got[0].mp1), c.command);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Keys, MainKeys,
    ::testing::Values(
        KeyCase{"CtrlO", KC_CHAR | KC_CTRL, 'o', 0, WM_COMMAND, CMD_OPEN},
        KeyCase{"CtrlShiftO", KC_CHAR | KC_CTRL | KC_SHIFT, 'O', 0, WM_COMMAND, CMD_OPEN},
        KeyCase{"CtrlOAsControlCode", KC_CHAR | KC_CTRL, 0x0F, 0, WM_COMMAND, CMD_OPEN},
        KeyCase{"CtrlS", KC_CHAR | KC_CTRL, 's', 0, WM_COMMAND, CMD_SAVE},
        KeyCase{"PlainO", KC_CHAR, 'o', 0, WM_CHAR, 0},
        KeyCase{"CtrlOReleased", KC_CHAR | KC_CTRL | KC_KEYUP, 'o', 0, WM_CHAR, 0},
        KeyCase{"CtrlAltO", KC_CHAR | KC_CTRL | KC_ALT, 'o', 0, WM_CHAR, 0},
        KeyCase{"CtrlQ", KC_CHAR | KC_CTRL, 'q', 0, WM_CHAR, 0},
        KeyCase{"F1", KC_VIRTUALKEY, 0, VK_F1, WM_HELP, 0},
        KeyCase{"F1Released", KC_VIRTUALKEY | KC_KEYUP, 0, VK_F1, WM_CHAR, 0}));

TEST_F(PlatformTest, WmCharCarriesFlagsRepeatScanCharacterAndKey)
{
    CreateMain();
    WinSetFocus(HWND_DESKTOP, client);
    headless::Call([] { winsys::input::Key(KC_CHAR | KC_SCANCODE, 3, 0x31, 'n', 0); });
    headless::KeyRelease(VK_DOWN, 0, 0x50);
    RunLoop();
    const std::vector<Msg> chars = Logged(WM_CHAR);
    ASSERT_EQ(chars.size(), 2u);
    EXPECT_EQ(chars[0].mp1, MPFROM2SHORT(KC_CHAR | KC_SCANCODE, 3 | (0x31 << 8)));
    EXPECT_EQ(chars[0].mp2, MPFROM2SHORT('n', 0));
    EXPECT_EQ(chars[1].mp1, MPFROM2SHORT(KC_VIRTUALKEY | KC_SCANCODE | KC_KEYUP, 1 | (0x50 << 8)));
    EXPECT_EQ(chars[1].mp2, MPFROM2SHORT(0, VK_DOWN));
}

struct MenuCase {
    const char* name;
    USHORT id;
    ULONG expected;  // WM_COMMAND, WM_HELP, or WM_NULL for nothing
};
void PrintTo(const MenuCase& c, std::ostream* os) { *os << c.name; }

class MainMenu : public PlatformTest, public ::testing::WithParamInterface<MenuCase> {};

TEST_P(MainMenu, ItemsPostCommandsOrHelp)
{
    CreateMain();
    headless::Menu(GetParam().id);
    RunLoop();
    std::vector<Msg> got;
    for (const Msg& m : Log())
        if (m.msg == WM_COMMAND || m.msg == WM_HELP)
            got.push_back(m);
    if (GetParam().expected == WM_NULL) {
        EXPECT_THAT(got, IsEmpty());
        return;
    }
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].hwnd, client);
    EXPECT_EQ(got[0].msg, GetParam().expected);
    EXPECT_EQ(USHORT(SHORT1FROMMP(got[0].mp1)), GetParam().id);
}

INSTANTIATE_TEST_SUITE_P(Items, MainMenu,
                         ::testing::Values(MenuCase{"Open", CMD_OPEN, WM_COMMAND},
                                           MenuCase{"Save", CMD_SAVE, WM_COMMAND},
                                           MenuCase{"Help", CMD_HELP, WM_HELP},
                                           MenuCase{"Separator", SEPARATOR, WM_NULL},
                                           MenuCase{"Disabled", CMD_DISABLED, WM_NULL},
                                           MenuCase{"Submenu", CMD_POPUP, WM_NULL},
                                           MenuCase{"Unknown", 99, WM_NULL}));

TEST_F(PlatformTest, DoubleClickAndResizeReachTheClient)
{
    CreateMain();
    WinSetWindowPos(frame, NULLHANDLE, 0, 0, 500, 370, SWP_SIZE);
    Log().clear();
    headless::DoubleClick(40, 288);
    headless::Resize(400, 300);
    RunLoop();
    const std::vector<Msg> clicks = Logged(WM_BUTTON1DBLCLK);
    ASSERT_EQ(clicks.size(), 1u);
    EXPECT_EQ(clicks[0].mp1, MPFROM2SHORT(40, 288));
    const std::vector<Msg> sizes = Logged(WM_SIZE);
    ASSERT_EQ(sizes.size(), 1u);
    EXPECT_EQ(sizes[0].mp1, MPFROM2SHORT(476, 306));
    EXPECT_EQ(sizes[0].mp2, MPFROM2SHORT(376, 236));
}

TEST_F(PlatformTest, InputToADisabledFrameIsDropped)
{
    CreateMain();
    WinSetFocus(HWND_DESKTOP, client);
    WinEnableWindow(frame, FALSE);
    EXPECT_FALSE(WinIsWindowEnabled(frame));
    headless::Ctrl('o');
    headless::Char('n');
    headless::DoubleClick(5, 5);
    headless::Menu(CMD_OPEN);
    headless::Call([this] { WinEnableWindow(frame, TRUE); });
    headless::Char('m');
    RunLoop();
    EXPECT_THAT(Logged(WM_COMMAND), IsEmpty());
    EXPECT_THAT(Logged(WM_BUTTON1DBLCLK), IsEmpty());
    const std::vector<Msg> chars = Logged(WM_CHAR);
    ASSERT_EQ(chars.size(), 2u);  // m pressed and released
    EXPECT_EQ(SHORT1FROMMP(chars[0].mp2), 'm');
}
