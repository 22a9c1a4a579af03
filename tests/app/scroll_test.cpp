// Size changes, the scroll bars and the scroll keys.
#include "dialogs/dialogs.h"
#include "tests/app/app_fixture.h"

#include <string>

namespace talvotest {
namespace {

class ScrollTest : public ProgramTest {
protected:
    void SetUp() override
    {
        ProgramTest::SetUp();
        WriteData(TenSeasons());
    }
    static void ResizeClient(LONG cx, LONG cy)
    {
        Size frame = FrameFor(cx, cy);
        headless::Resize(frame.cx, frame.cy);
    }
    static void Repeat(int times, bool vertical, USHORT command)
    {
        for (int i = 0; i < times; ++i)
            headless::Scroll(vertical, command);
    }
};

struct RangeCase {
    LONG clientWidth;
    LONG clientHeight;
    SHORT vLast;
    bool vEnabled;
    SHORT hLast;
    bool hEnabled;
};
void PrintTo(const RangeCase& c, std::ostream* os)
{
    *os << "client " << c.clientWidth << "x" << c.clientHeight;
}

class RangeTest : public ScrollTest, public ::testing::WithParamInterface<RangeCase> {};

TEST_P(RangeTest, SizeSetsRangesEnablingAndLowersOffsets)
{
    const RangeCase c = GetParam();
    // Start scrolled well down and right, so that the new ranges have to lower the offsets.
    ResizeClient(100, 32);
    headless::DragSlider(true, {28});
    headless::DragSlider(false, {500});
    ResizeClient(c.clientWidth, c.clientHeight);
    At([&] {
        EXPECT_EQ(clientHeight, c.clientHeight);
        EXPECT_EQ(vScrollMax, c.vLast);
        EXPECT_EQ(hScrollMax, c.hLast);
        EXPECT_EQ(scrollLine, std::min<SHORT>(28, c.vLast));
        EXPECT_EQ(scrollX, std::min<SHORT>(500, c.hLast));
        headless::ScrollState v = headless::ScrollBarState(true);
        headless::ScrollState h = headless::ScrollBarState(false);
        EXPECT_EQ(v.first, 0);
        EXPECT_EQ(v.last, c.vLast);
        EXPECT_EQ(v.position, scrollLine);
        EXPECT_EQ(v.enabled, c.vEnabled);
        EXPECT_EQ(h.first, 0);
        EXPECT_EQ(h.last, c.hLast);
        EXPECT_EQ(h.position, scrollX);
        EXPECT_EQ(h.enabled, c.hEnabled);
    });
    Run();
}

INSTANTIATE_TEST_SUITE_P(
    ClientSizes, RangeTest,
    ::testing::Values(RangeCase{640, 480, 0, false, 0, false},     // whole page visible
                      RangeCase{700, 495, 0, false, 0, false},     // more than the page
                      RangeCase{639, 479, 1, true, 1, true},       // one pixel, one line short
                      RangeCase{300, 160, 20, true, 340, true},    // 10 lines
                      RangeCase{300, 175, 20, true, 340, true},    // 10 whole lines and a part
                      RangeCase{476, 306, 11, true, 164, true}));  // the start-up size

TEST_F(ScrollTest, StartUpPlacementSetsTheRangesOfA476By306Client)
{
    At([] {
        EXPECT_EQ(clientHeight, 306);
        EXPECT_EQ(vScrollMax, 11);
        EXPECT_EQ(hScrollMax, 164);
    });
    Run();
}

struct CommandCase {
    const char* name;
    LONG clientHeight;  // lines visible = clientHeight / 16
    SHORT startLine;
    USHORT command;
    int times;
    SHORT expected;
};
void PrintTo(const CommandCase& c, std::ostream* os) { *os << c.name; }

class VerticalCommandTest : public ScrollTest, public ::testing::WithParamInterface<CommandCase> {};

TEST_P(VerticalCommandTest, MovesByTheCommandAndClampsTo0And29)
{
    const CommandCase c = GetParam();
    ResizeClient(300, c.clientHeight);
    if (c.startLine != 0)
        headless::DragSlider(true, {c.startLine});
    At([&] { ASSERT_EQ(scrollLine, c.startLine); });
    Repeat(c.times, true, c.command);
    At([&] { EXPECT_EQ(scrollLine, c.expected); });
    Run();
}

INSTANTIATE_TEST_SUITE_P(
    Commands, VerticalCommandTest,
    ::testing::Values(CommandCase{"LineDownsPastTheRange", 160, 0, SB_LINEDOWN, 35, 29},
                      CommandCase{"LineDownOnce", 160, 0, SB_LINEDOWN, 1, 1},
                      CommandCase{"LineUpAtTop", 160, 0, SB_LINEUP, 1, 0},
                      CommandCase{"LineUpOnce", 160, 7, SB_LINEUP, 1, 6},
                      CommandCase{"PageDownTwelveLines", 192, 0, SB_PAGEDOWN, 1, 12},
                      CommandCase{"PageDownFrom25", 192, 25, SB_PAGEDOWN, 1, 29},
                      CommandCase{"PageDownPartLineIgnored", 207, 3, SB_PAGEDOWN, 1, 15},
                      CommandCase{"PageUpTwelveLines", 192, 20, SB_PAGEUP, 1, 8},
                      CommandCase{"PageUpPastTop", 192, 5, SB_PAGEUP, 1, 0},
                      CommandCase{"SliderPositionChangesNothing", 160, 4, SB_SLIDERPOSITION, 1, 4},
                      CommandCase{"EndScrollChangesNothing", 160, 4, SB_ENDSCROLL, 1, 4}));

class HorizontalCommandTest : public ScrollTest,
                              public ::testing::WithParamInterface<CommandCase> {};

TEST_P(HorizontalCommandTest, MovesEightColumnsAndClampsTo0AndPageWidthLess1)
{
    const CommandCase c = GetParam();  // startLine and expected are pixels here
    ResizeClient(300, c.clientHeight);
    if (c.startLine != 0)
        headless::DragSlider(false, {c.startLine});
    At([&] { ASSERT_EQ(scrollX, c.startLine); });
    Repeat(c.times, false, c.command);
    At([&] { EXPECT_EQ(scrollX, c.expected); });
    Run();
}

INSTANTIATE_TEST_SUITE_P(
    Commands, HorizontalCommandTest,
    ::testing::Values(CommandCase{"LineRight", 160, 0, SB_LINERIGHT, 1, 64},
                      CommandCase{"PageRight", 160, 0, SB_PAGERIGHT, 1, 64},
                      CommandCase{"LineLeft", 160, 200, SB_LINELEFT, 1, 136},
                      CommandCase{"PageLeft", 160, 200, SB_PAGELEFT, 1, 136},
                      CommandCase{"PageLeftPastZero", 160, 30, SB_PAGELEFT, 1, 0},
                      CommandCase{"PastTheRangeToPageWidthLess1", 160, 0, SB_LINERIGHT, 11, 639},
                      CommandCase{"EndScrollChangesNothing", 160, 64, SB_ENDSCROLL, 1, 64}));

TEST_F(ScrollTest, CommandThatChangesNothingRepaintsNothing)
{
    HWND client = NULLHANDLE;
    int paints = 0;
    At([&] {
        client = headless::MainClient();
        paints = headless::Paints(client);
        EXPECT_EQ(scrollX, 0);
        EXPECT_EQ(headless::ScrollBarState(false).position, 0);
    });
    headless::Scroll(false, SB_LINELEFT);
    headless::Scroll(true, SB_LINEUP);
    At([&] { EXPECT_EQ(headless::Paints(client), paints); });
    headless::Scroll(false, SB_LINERIGHT);
    At([&] {
        EXPECT_EQ(headless::Paints(client), paints + 1);
        EXPECT_EQ(headless::ScrollBarState(false).position, 64);
    });
    Run();
}

TEST_F(ScrollTest, SliderDragScrollsThePageAsItMoves)
{
    ShowView(VIEW_YEAR, [] { return SHORT{1987}; });
    HWND client = NULLHANDLE;
    int paints = 0;
    At([&] {
        client = headless::MainClient();
        paints = headless::Paints(client);
    });
    headless::DragSlider(true, {3});
    At([&] {
        EXPECT_EQ(scrollLine, 3);
        EXPECT_EQ(headless::ScrollBarState(true).position, 3);
        EXPECT_GT(headless::Paints(client), paints);
        paints = headless::Paints(client);
    });
    headless::DragSlider(true, {7, 9});
    At([&] {
        EXPECT_EQ(scrollLine, 9);
        EXPECT_EQ(headless::ScrollBarState(true).position, 9);
        EXPECT_GT(headless::Paints(client), paints);
        // The heading's baseline follows: (9 - 2) * 16 + 306 + 4.
        bool found = false;
        for (const auto& op : headless::Drawing())
            if (op.type == winsys::DrawOp::Type::Text && op.text == "1987 TALVORAMA") {
                found = true;
                EXPECT_EQ(op.from.y, 422);
            }
        EXPECT_TRUE(found);
    });
    Run();
}

TEST_F(ScrollTest, ShrinkingNeverRaisesTheLineAndEnlargingLowersIt)
{
    ResizeClient(300, 160);  // 10 lines: range to 20
    headless::DragSlider(true, {15});
    ResizeClient(300, 80);  // 5 lines: range to 25
    At([] {
        EXPECT_EQ(vScrollMax, 25);
        EXPECT_EQ(scrollLine, 15);
    });
    ResizeClient(300, 320);  // 20 lines: range to 10
    At([] {
        EXPECT_EQ(vScrollMax, 10);
        EXPECT_EQ(scrollLine, 10);
        EXPECT_EQ(headless::ScrollBarState(true).position, 10);
    });
    ResizeClient(300, 80);
    At([] { EXPECT_EQ(scrollLine, 10); });
    Run();
}

struct KeyCase {
    const char* name;
    USHORT virtualKey;
    SHORT startLine;
    SHORT startX;
    SHORT line;
    SHORT x;
};
void PrintTo(const KeyCase& c, std::ostream* os) { *os << c.name; }

class ScrollKeyTest : public ScrollTest, public ::testing::WithParamInterface<KeyCase> {};

TEST_P(ScrollKeyTest, PressScrollsThroughTheBarAndNeverSteps)
{
    const KeyCase c = GetParam();
    ResizeClient(300, 160);
    ShowView(VIEW_YEAR, [] { return SHORT{1985}; });
    if (c.startLine != 0)
        headless::DragSlider(true, {c.startLine});
    if (c.startX != 0)
        headless::DragSlider(false, {c.startX});
    headless::KeyPress(c.virtualKey, 0, 0, KC_VIRTUALKEY);
    At([&] {
        EXPECT_EQ(scrollLine, c.line);
        EXPECT_EQ(scrollX, c.x);
        EXPECT_EQ(currentYear, 1985);
    });
    headless::KeyRelease(c.virtualKey, 0, 0, KC_VIRTUALKEY);
    At([&] {
        EXPECT_EQ(scrollLine, c.line) << "a release scrolls nothing";
        EXPECT_EQ(scrollX, c.x);
        EXPECT_EQ(currentYear, 1985);
    });
    Run();
}

INSTANTIATE_TEST_SUITE_P(Keys, ScrollKeyTest,
                         ::testing::Values(KeyCase{"Down", VK_DOWN, 0, 0, 1, 0},
                                           KeyCase{"Up", VK_UP, 4, 0, 3, 0},
                                           KeyCase{"PageDown", VK_PAGEDOWN, 2, 0, 12, 0},
                                           KeyCase{"PageUp", VK_PAGEUP, 12, 0, 2, 0},
                                           KeyCase{"Right", VK_RIGHT, 0, 0, 0, 64},
                                           KeyCase{"Left", VK_LEFT, 0, 128, 0, 64}));

TEST_F(ScrollTest, CursorKeyWithAStepCharacterStillOnlyScrolls)
{
    // A cursor key that also carries an extended character code goes to the bar first.
    ShowView(VIEW_YEAR, [] { return SHORT{1985}; });
    headless::KeyPress(VK_DOWN, 0x50E0, 0x50, KC_VIRTUALKEY | KC_SCANCODE | KC_CHAR);
    At([] {
        EXPECT_EQ(scrollLine, 1);
        EXPECT_EQ(currentYear, 1985);
    });
    Run();
}

// Every way the program itself brings the view back to the top of the page: the bars
// follow at once, so that a thumb never shows another place than the view.
enum class Way {
    DoubleClick,
    YearDialog,
    RefusedYear,
    BowlDialog,
    TeamListDoubleClick,
    TeamNotOnFile
};
struct TopCase {
    const char* name;
    Way way;
    std::uint8_t mode;  // the view shown afterwards
};
void PrintTo(const TopCase& c, std::ostream* os) { *os << c.name; }

class PageTopTest : public ScrollTest, public ::testing::WithParamInterface<TopCase> {
protected:
    static void Act(Way way)
    {
        switch (way) {
        case Way::DoubleClick: DoubleClickRegion("Gator"); break;
        case Way::YearDialog:
        case Way::RefusedYear:
            headless::Ctrl('y');
            headless::SetEntry(IDC_YEAR_ENTRY, way == Way::YearDialog ? "1985" : "1999");
            headless::Enter();
            if (way == Way::RefusedYear)
                headless::AnswerBox();
            break;
        case Way::BowlDialog:
            headless::Ctrl('b');
            headless::SetEntry(IDC_BOWL_ENTRY, "rose");
            headless::Enter();
            break;
        case Way::TeamListDoubleClick:
            headless::Ctrl('t');
            headless::DoubleClickItem(2);
            break;
        case Way::TeamNotOnFile:
            headless::Ctrl('t');
            headless::SetEntry(IDC_TEAM_ENTRY, "Nowhere");
            headless::PressButton(DID_OK);
            headless::AnswerBox();
            headless::Escape();
            break;
        }
    }
};

TEST_P(PageTopTest, TheBarsAreSetTo0WithTheOffsets)
{
    const TopCase& c = GetParam();
    ResizeClient(300, 160);
    ShowView(VIEW_YEAR, [] { return SHORT{1987}; });
    headless::DragSlider(true, {7});
    headless::Scroll(false, SB_LINERIGHT);
    At([] {
        ASSERT_EQ(scrollLine, 7);
        ASSERT_EQ(scrollX, 64);
        ASSERT_EQ(headless::ScrollBarState(true).position, 7);
        ASSERT_EQ(headless::ScrollBarState(false).position, 64);
    });
    Act(c.way);
    At([&] {
        EXPECT_EQ(viewMode, c.mode);
        EXPECT_EQ(scrollLine, 0);
        EXPECT_EQ(scrollX, 0);
        EXPECT_EQ(headless::ScrollBarState(true).position, 0);
        EXPECT_EQ(headless::ScrollBarState(false).position, 0);
    });
    Run();
}

INSTANTIATE_TEST_SUITE_P(
    Ways, PageTopTest,
    ::testing::Values(TopCase{"DoubleClickOnABowl", Way::DoubleClick, VIEW_BOWL},
                      TopCase{"YearDialog", Way::YearDialog, VIEW_YEAR},
                      TopCase{"RefusedYear", Way::RefusedYear, VIEW_TITLE},
                      TopCase{"BowlDialogChoice", Way::BowlDialog, VIEW_BOWL},
                      TopCase{"TeamListDoubleClick", Way::TeamListDoubleClick, VIEW_TEAM},
                      TopCase{"TeamNotOnFile", Way::TeamNotOnFile, VIEW_TITLE}));

}  // namespace
}  // namespace talvotest
