// Painting, the drawing record, text measurement and scroll bars.
#include "tests/platform/platform_fixture.h"

#include <gmock/gmock.h>

#include <cstring>

using namespace platformtest;
using ::testing::ElementsAre;
using ::testing::IsEmpty;
using winsys::DrawOp;

namespace {

// Paints the client with `draw` once, through the loop.
void PaintWith(std::function<void(HPS, HWND)> draw)
{
    SetHandler([draw](HWND hwnd, ULONG msg, MPARAM, MPARAM, bool& handled) -> MRESULT {
        if (msg != WM_PAINT)
            return 0;
        HPS hps = WinBeginPaint(hwnd, NULLHANDLE, nullptr);
        draw(hps, hwnd);
        WinEndPaint(hps);
        handled = true;
        return 0;
    });
}

}  // namespace

TEST_F(PlatformTest, TextBoxFollowsTheFixedMetrics)
{
    CreateMain();
    HPS hps = WinGetPS(client);
    struct Case {
        const char* text;
        LONG count;
        LONG width;
    };
    for (const Case& c : {Case{"Iowa", 4, 32}, Case{"Iowa", 2, 16}, Case{"ab", 10, 16},
                          Case{"", 0, 0}, Case{"x", -1, 0}}) {
        POINTL pts[TXTBOX_COUNT] = {};
        ASSERT_TRUE(GpiQueryTextBox(hps, c.count, c.text, TXTBOX_COUNT, pts));
        EXPECT_EQ(pts[TXTBOX_TOPLEFT].x, 0);
        EXPECT_EQ(pts[TXTBOX_TOPLEFT].y, 12);
        EXPECT_EQ(pts[TXTBOX_BOTTOMLEFT].y, -4);
        EXPECT_EQ(pts[TXTBOX_TOPRIGHT].x, c.width) << c.text << " " << c.count;
        EXPECT_EQ(pts[TXTBOX_TOPRIGHT].y, 12);
        EXPECT_EQ(pts[TXTBOX_BOTTOMRIGHT].x, c.width);
        EXPECT_EQ(pts[TXTBOX_BOTTOMRIGHT].y, -4);
        EXPECT_EQ(pts[TXTBOX_CONCAT].x, c.width);
        EXPECT_EQ(pts[TXTBOX_CONCAT].y, 0);
    }
    FONTMETRICS fm{};
    ASSERT_TRUE(GpiQueryFontMetrics(hps, sizeof fm, &fm));
    EXPECT_EQ(fm.lAveCharWidth, 8);
    EXPECT_EQ(fm.lMaxBaselineExt, 16);
    EXPECT_EQ(fm.lMaxAscender, 12);
    EXPECT_EQ(fm.lMaxDescender, 4);
    EXPECT_TRUE(WinReleasePS(hps));
}

TEST_F(PlatformTest, TextBoxNeverReadsPastTheCount)
{
    CreateMain();
    HPS hps = WinGetPS(client);
    const char bytes[3] = {'a', 'b', 'c'};  // no terminating zero
    POINTL pts[TXTBOX_COUNT] = {};
    ASSERT_TRUE(GpiQueryTextBox(hps, 3, bytes, TXTBOX_COUNT, pts));
    EXPECT_EQ(pts[TXTBOX_CONCAT].x, 24);
    WinReleasePS(hps);
}

struct CentreCase {
    const char* name;
    RECTL rect;
    const char* text;
    LONG x, y;
};
void PrintTo(const CentreCase& c, std::ostream* os) { *os << c.name; }

class CentredText : public PlatformTest, public ::testing::WithParamInterface<CentreCase> {};

TEST_P(CentredText, StandsInTheMiddleOfItsRectangle)
{
    const CentreCase& c = GetParam();
    CreateMain();
    WinSetWindowPos(frame, NULLHANDLE, 80, 100, 500, 370, SWP_SIZE | SWP_MOVE);
    PaintWith([&](HPS hps, HWND) {
        RECTL r = c.rect;
        WinDrawText(hps, -1, c.text, &r, CLR_WHITE, CLR_BACKGROUND, DT_CENTER | DT_VCENTER);
    });
    RunLoop();
    ASSERT_EQ(headless::Drawing().size(), 1u);
    const DrawOp& op = headless::Drawing()[0];
    EXPECT_EQ(op.type, DrawOp::Type::Text);
    EXPECT_EQ(op.text, c.text);
    EXPECT_EQ(op.colour, CLR_WHITE);
    EXPECT_EQ(op.from.x, c.x);
    EXPECT_EQ(op.from.y, c.y);
}

INSTANTIATE_TEST_SUITE_P(
    Rects, CentredText,
    ::testing::Values(CentreCase{"Client", {0, 0, 476, 306}, "Talvorama", 202, 149},
                      CentreCase{"Offset", {100, 50, 200, 90}, "abcd", 134, 66},
                      CentreCase{"Narrow", {0, 0, 16, 16}, "abcd", -8, 4}));

TEST_F(PlatformTest, PaintRecordsEveryOpWithItsColour)
{
    CreateMain();
    WinSetWindowPos(frame, NULLHANDLE, 80, 100, 500, 370, SWP_SIZE | SWP_MOVE);
    LONG fresh = 0;
    PaintWith([&](HPS hps, HWND hwnd) {
        RECTL r{};
        WinQueryWindowRect(hwnd, &r);
        WinFillRect(hps, &r, CLR_BLACK);
        GpiSetBackColor(hps, CLR_BLACK);
        POINTL p{96, 272};
        GpiCharStringAt(hps, &p, 8, "01/01/88");  // the default colour
        GpiSetColor(hps, CLR_DARKCYAN);
        p = POINTL{200, 272};
        GpiCharStringAt(hps, &p, 4, "Rose Bowl");  // fewer bytes than the string has
        GpiSetColor(hps, CLR_BROWN);
        p = POINTL{32, 264};
        GpiMove(hps, &p);
        p = POINTL{104, 264};
        GpiLine(hps, &p);
        p = POINTL{104, 200};
        GpiLine(hps, &p);  // from where the last line ended
        const char quote[] = {'a', '"', '\\', char(0x81), 0};
        p = POINTL{0, 0};
        GpiCharStringAt(hps, &p, 4, quote);
        // What is drawn through a measuring space is not recorded.
        HPS measure = WinGetPS(hwnd);
        WinFillRect(measure, &r, CLR_RED);
        fresh = CLR_NEUTRAL;
        WinReleasePS(measure);
    });
    RunLoop();
    EXPECT_EQ(fresh, CLR_NEUTRAL);
    EXPECT_EQ(headless::DescribeDrawing(), "fill 0 0 476 306 -1\n"
                                           "text 96 272 7 \"01/01/88\"\n"
                                           "text 200 272 13 \"Rose\"\n"
                                           "line 32 264 104 264 14\n"
                                           "line 104 264 104 200 14\n"
                                           "text 0 0 14 \"a\\\"\\\\\\x81\"\n"
                                           "hscroll pos 0 range 0 0 enabled\n"
                                           "vscroll pos 0 range 0 0 enabled\n");
    EXPECT_EQ(headless::Paints(client), 1);  // creation and placing leave one paint to do
}

// A page that scrolls keeps what its paint draws outside the window (a reader reads it,
// the keyboard reaches its links). A view far longer than any page (a season of a huge
// file) records only what can show in the 476 x 306 client once the paint has drawn a
// few thousand operations: what lies wholly outside is dropped, what reaches in is kept
// whole, and the current position moves on as if everything had been drawn.
TEST_F(PlatformTest, PaintRecordsAPageWholeButOfAHugeOneOnlyWhatCanShow)
{
    CreateMain();
    WinSetWindowPos(frame, NULLHANDLE, 80, 100, 500, 370, SWP_SIZE | SWP_MOVE);
    const POINTL below{10, -1000};
    PaintWith([&](HPS hps, HWND) { GpiCharStringAt(hps, &below, 5, "below"); });
    RunLoop();
    EXPECT_EQ(headless::DescribeDrawing(), "text 10 -1000 7 \"below\"\n"
                                           "hscroll pos 0 range 0 0 enabled\n"
                                           "vscroll pos 0 range 0 0 enabled\n");

    // What GpiQueryRectKept tells a view, before and after those first operations.
    const RECTL belowBox{0, -1020, 640, -990};
    const RECTL edgeBox{0, -30, 640, -10};  // a line of the font below the window's edge
    const RECTL farBelowBox{0, -40, 640, -17};
    std::vector<BOOL> kept;
    constexpr int ROWS = 100000;
    PaintWith([&](HPS hps, HWND) {
        kept.push_back(GpiQueryRectKept(hps, &belowBox));
        for (int i = 0; i < ROWS; ++i)
            GpiCharStringAt(hps, &below, 5, "below");
        for (const RECTL* box : {&belowBox, &edgeBox, &farBelowBox})
            kept.push_back(GpiQueryRectKept(hps, box));
        struct Text {
            LONG x, y;
            const char* text;
        };
        for (const Text& t :
             {Text{10, 1000, "above"}, Text{2000, 100, "right"}, Text{-1000, 100, "left"},
              Text{10, 312, "top edge"}, Text{-16, 100, "Iowa"}, Text{470, 100, "right edge"},
              Text{10, -8, "bottom edge"}}) {
            const POINTL p{t.x, t.y};
            GpiCharStringAt(hps, &p, LONG(std::strlen(t.text)), t.text);
        }
        const RECTL outside{600, 0, 700, 50};
        WinFillRect(hps, &outside, CLR_RED);
        const RECTL across{-50, 300, 50, 400};
        WinFillRect(hps, &across, CLR_BLUE);
        POINTL p{30, -100};
        GpiMove(hps, &p);
        p = POINTL{30, 1000};
        GpiLine(hps, &p);  // crosses the window with both ends outside: kept
        p = POINTL{300, 1000};
        GpiLine(hps, &p);  // wholly above: dropped, and the next line starts here
        p = POINTL{300, 0};
        GpiLine(hps, &p);
        // A dropped text still moves the current position to its end.
        p = POINTL{1000, 50};
        GpiCharStringAt(hps, &p, 4, "Iowa");
        p = POINTL{0, 50};
        GpiLine(hps, &p);
    });
    WinInvalidateRect(client, nullptr, FALSE);
    RunLoop();
    const std::vector<DrawOp>& ops = headless::Drawing();
    ASSERT_GT(ops.size(), 8u);
    EXPECT_LT(ops.size(), std::size_t(ROWS) / 10);
    std::string last;
    for (std::size_t i = ops.size() - 8; i < ops.size(); ++i)
        last += ops[i].type == DrawOp::Type::Text ? "text " + ops[i].text + "\n"
                : ops[i].type == DrawOp::Type::Fill
                    ? "fill " + std::to_string(ops[i].rect.xLeft) + "\n"
                    : "line " + std::to_string(ops[i].from.x) + " " +
                          std::to_string(ops[i].from.y) + "\n";
    EXPECT_EQ(last, "text top edge\n"
                    "text Iowa\n"
                    "text right edge\n"
                    "text bottom edge\n"
                    "fill -50\n"
                    "line 30 -100\n"
                    "line 300 1000\n"
                    "line 1032 50\n");
    EXPECT_THAT(kept, ElementsAre(TRUE, FALSE, TRUE, FALSE));
    const HPS measuring = WinGetPS(client);
    EXPECT_EQ(GpiQueryRectKept(measuring, &belowBox), TRUE);  // no paint: nothing is left out
    WinReleasePS(measuring);
    EXPECT_EQ(GpiQueryRectKept(measuring, &belowBox), FALSE);  // no space at all
}

TEST_F(PlatformTest, BeginPaintClipsToTheInvalidAreaAndValidates)
{
    CreateMain();
    WinSetWindowPos(frame, NULLHANDLE, 80, 100, 500, 370, SWP_SIZE | SWP_MOVE);
    RunLoop();
    const RECTL part{10, 20, 30, 40};
    RECTL given{};
    SetHandler([&](HWND hwnd, ULONG msg, MPARAM, MPARAM, bool& handled) -> MRESULT {
        if (msg != WM_PAINT)
            return 0;
        HPS hps = WinBeginPaint(hwnd, NULLHANDLE, &given);
        EXPECT_FALSE(winsys::Find(hwnd)->invalid);
        EXPECT_FALSE(winsys::HasPendingWork());
        WinEndPaint(hps);
        handled = true;
        return 0;
    });
    headless::Call([&] {
        WinInvalidateRect(client, &part, FALSE);
        EXPECT_TRUE(winsys::HasPendingWork());
    });
    RunLoop();
    EXPECT_EQ(given.xLeft, 10);
    EXPECT_EQ(given.yTop, 40);
    EXPECT_EQ(winsys::Find(client)->lastPaintClip.xRight, 30);
}

TEST_F(PlatformTest, MessageBoxBeforeTheLoopIsModalOverTheVisibleWindow)
{
    CreateMain();
    bool frameDisabled = false;
    headless::Call([&] {
        frameDisabled = !WinIsWindowEnabled(frame);
        EXPECT_EQ(winsys::Find(winsys::ActiveModal())->kind, winsys::WindowKind::MessageBox);
    });
    headless::Ctrl('o');  // the main window takes no input meanwhile
    headless::AnswerBox();
    EXPECT_EQ(WinMessageBox(HWND_DESKTOP, client, "Unable to open", "Caption", 0,
                            MB_OK | MB_ICONEXCLAMATION),
              MBID_OK);
    EXPECT_TRUE(frameDisabled);
    EXPECT_TRUE(WinIsWindowEnabled(frame));
    EXPECT_EQ(winsys::ActiveModal(), NULLHANDLE);
    ASSERT_EQ(headless::Boxes().size(), 1u);
    const headless::Box& box = headless::Boxes()[0];
    EXPECT_EQ(box.text, "Unable to open");
    EXPECT_EQ(box.caption, "Caption");
    EXPECT_EQ(box.style, MB_OK | MB_ICONEXCLAMATION);
    EXPECT_EQ(box.owner, client);
    EXPECT_EQ(box.id, 0u);
    EXPECT_TRUE(box.mainWindowVisible);
    EXPECT_THAT(Logged(WM_COMMAND), IsEmpty());
    // The box's loop dispatched the pending first paint of the client.
    EXPECT_EQ(Logged(WM_PAINT).size(), 1u);
}

TEST_F(PlatformTest, MessageBoxInsideAPaintReturnsAndThePaintEnds)
{
    CreateMain();
    int boxesShown = 0;
    PaintWith([&](HPS, HWND hwnd) {
        if (boxesShown++ == 0) {
            EXPECT_EQ(WinMessageBox(HWND_DESKTOP, hwnd, "No games", "1979", 1, MB_OK), MBID_OK);
            WinInvalidateRect(hwnd, nullptr, FALSE);
        }
    });
    RunLoop();  // the script is empty: the box is answered, then the window closed
    EXPECT_EQ(boxesShown, 2);
    EXPECT_EQ(headless::Boxes().size(), 1u);
    EXPECT_EQ(headless::Paints(client), 2);
}

TEST_F(PlatformTest, EnterEscapeAndCloseAnswerABox)
{
    CreateMain();
    headless::Enter();
    WinMessageBox(HWND_DESKTOP, client, "one", "", 0, MB_OK);
    headless::Escape();
    WinMessageBox(HWND_DESKTOP, client, "two", "", 0, MB_OK);
    headless::Call([] { winsys::input::Close(winsys::ActiveModal()); });
    WinMessageBox(HWND_DESKTOP, client, "three", "", 0, MB_OK);
    EXPECT_EQ(headless::Boxes().size(), 3u);
    EXPECT_EQ(winsys::FocusWindow(), NULLHANDLE);
}

// ---------------------------------------------------------------- scroll bars
TEST_F(PlatformTest, ScrollBarHoldsWhatIsSetUnclamped)
{
    CreateMain();
    const HWND bar = WinWindowFromID(frame, FID_VERTSCROLL);
    WinSendMsg(bar, SBM_SETSCROLLBAR, MPFROMSHORT(25), MPFROM2SHORT(0, 20));
    EXPECT_EQ(SHORT1FROMMR(WinSendMsg(bar, SBM_QUERYPOS, 0, 0)), 25);
    const MRESULT range = WinSendMsg(bar, SBM_QUERYRANGE, 0, 0);
    EXPECT_EQ(SHORT1FROMMR(range), 0);
    EXPECT_EQ(SHORT(LONGFROMMR(range) >> 16), 20);
    WinSendMsg(bar, SBM_SETPOS, MPFROMSHORT(3), 0);
    EXPECT_EQ(SHORT1FROMMR(WinSendMsg(bar, SBM_QUERYPOS, 0, 0)), 3);
    WinEnableWindow(bar, FALSE);
    const headless::ScrollState s = headless::ScrollBarState(true);
    EXPECT_EQ(s.position, 3);
    EXPECT_EQ(s.first, 0);
    EXPECT_EQ(s.last, 20);
    EXPECT_FALSE(s.enabled);
    WinDestroyWindow(frame);
    EXPECT_EQ(headless::ScrollBarState(true).last, 20);  // kept after the window is gone
}

TEST_F(PlatformTest, UserScrollingReportsCommandsButDoesNotMoveTheBar)
{
    CreateMain();
    const HWND vbar = WinWindowFromID(frame, FID_VERTSCROLL);
    const HWND hbar = WinWindowFromID(frame, FID_HORZSCROLL);
    WinSendMsg(vbar, SBM_SETSCROLLBAR, MPFROMSHORT(4), MPFROM2SHORT(0, 20));
    WinSendMsg(hbar, SBM_SETSCROLLBAR, MPFROMSHORT(64), MPFROM2SHORT(0, 164));
    headless::Scroll(true, SB_LINEDOWN);
    headless::Scroll(false, SB_PAGERIGHT);
    headless::DragSlider(true, {9, 12});
    RunLoop();
    struct Seen {
        ULONG msg;
        SHORT id, pos, cmd;
        bool operator==(const Seen&) const = default;
    };
    std::vector<Seen> seen;
    for (const Msg& m : Log())
        if (m.msg == WM_VSCROLL || m.msg == WM_HSCROLL)
            seen.push_back({m.msg, SHORT1FROMMP(m.mp1), SHORT1FROMMP(m.mp2), SHORT2FROMMP(m.mp2)});
    const SHORT v = SHORT(FID_VERTSCROLL), h = SHORT(FID_HORZSCROLL);
    EXPECT_THAT(
        seen, ElementsAre(
                  Seen{WM_VSCROLL, v, 4, SB_LINEDOWN}, Seen{WM_HSCROLL, h, 64, SB_PAGERIGHT},
                  Seen{WM_VSCROLL, v, 9, SB_SLIDERTRACK}, Seen{WM_VSCROLL, v, 12, SB_SLIDERTRACK},
                  Seen{WM_VSCROLL, v, 4, SB_SLIDERPOSITION}, Seen{WM_VSCROLL, v, 4, SB_ENDSCROLL}));
    EXPECT_EQ(headless::ScrollBarState(true).position, 4);
    EXPECT_EQ(headless::ScrollBarState(false).position, 64);
}

TEST_F(PlatformTest, DisabledBarReportsNothing)
{
    CreateMain();
    WinEnableWindow(WinWindowFromID(frame, FID_VERTSCROLL), FALSE);
    headless::Scroll(true, SB_LINEDOWN);
    headless::Scroll(false, SB_LINERIGHT);
    RunLoop();
    EXPECT_THAT(Logged(WM_VSCROLL), IsEmpty());
    EXPECT_EQ(Logged(WM_HSCROLL).size(), 1u);
}

struct BarKeyCase {
    const char* name;
    USHORT virtualKey;
    bool vertical;   // the bar sent the key
    USHORT command;  // 0: nothing
};
void PrintTo(const BarKeyCase& c, std::ostream* os) { *os << c.name; }

class BarKeys : public PlatformTest, public ::testing::WithParamInterface<BarKeyCase> {};

TEST_P(BarKeys, PressesBecomeCommandsReleasesDoNothing)
{
    const BarKeyCase& c = GetParam();
    CreateMain();
    const HWND bar = WinWindowFromID(frame, c.vertical ? FID_VERTSCROLL : FID_HORZSCROLL);
    WinSendMsg(bar, SBM_SETSCROLLBAR, MPFROMSHORT(2), MPFROM2SHORT(0, 9));
    Log().clear();
    const MRESULT pressed = WinSendMsg(bar, WM_CHAR, MPFROM2SHORT(KC_VIRTUALKEY, 1),
                                       MPFROM2SHORT(0, SHORT(c.virtualKey)));
    const MRESULT released = WinSendMsg(bar, WM_CHAR, MPFROM2SHORT(KC_VIRTUALKEY | KC_KEYUP, 1),
                                        MPFROM2SHORT(0, SHORT(c.virtualKey)));
    EXPECT_EQ(released, MRESULT(FALSE));
    if (c.command == 0) {
        EXPECT_EQ(pressed, MRESULT(FALSE));
        EXPECT_THAT(Log(), IsEmpty());
        return;
    }
    EXPECT_EQ(pressed, MRESULT(TRUE));
    ASSERT_EQ(Log().size(), 1u);  // sent at once, and once
    EXPECT_EQ(Log()[0].hwnd, client);
    EXPECT_EQ(Log()[0].msg, c.vertical ? WM_VSCROLL : WM_HSCROLL);
    EXPECT_EQ(Log()[0].mp2, MPFROM2SHORT(2, SHORT(c.command)));
    EXPECT_EQ(SHORT1FROMMR(WinSendMsg(bar, SBM_QUERYPOS, 0, 0)), 2);
}

INSTANTIATE_TEST_SUITE_P(Keys, BarKeys,
                         ::testing::Values(BarKeyCase{"Up", VK_UP, true, SB_LINEUP},
                                           BarKeyCase{"Down", VK_DOWN, true, SB_LINEDOWN},
                                           BarKeyCase{"PageUp", VK_PAGEUP, true, SB_PAGEUP},
                                           BarKeyCase{"PageDown", VK_PAGEDOWN, true, SB_PAGEDOWN},
                                           BarKeyCase{"Left", VK_LEFT, false, SB_LINELEFT},
                                           BarKeyCase{"Right", VK_RIGHT, false, SB_LINERIGHT},
                                           BarKeyCase{"Home", VK_HOME, true, 0},
                                           BarKeyCase{"End", VK_END, false, 0}));
