// Start-up, placement, the load failure, the title screen and shutdown.
#include "tests/app/app_fixture.h"

#include "dialogs/dialogs.h"
#include "platform/core/core.h"

#include <gmock/gmock.h>

namespace talvotest {
namespace {

using ::testing::Each;
using ::testing::ElementsAre;

class StartupTest : public ProgramTest {};

struct Placement {
    LONG screenHeight;
    bool placed;
};
void PrintTo(const Placement& p, std::ostream* os) { *os << "screen height " << p.screenHeight; }

class PlacementTest : public ProgramTest, public ::testing::WithParamInterface<Placement> {};

TEST_P(PlacementTest, FrameIsPlacedOnlyOnScreensAtLeast480High)
{
    WriteData(TenSeasons());
    headless::SetScreenSize(640, GetParam().screenHeight);
    winsys::Window frame{};
    At([&] { frame = *winsys::Find(hwndFrame); });
    EXPECT_EQ(Run(), 0);

    bool atPlace = frame.x == 80 && frame.y == 100 && frame.cx == 500 && frame.cy == 370;
    EXPECT_EQ(atPlace, GetParam().placed)
        << "frame at " << frame.x << "," << frame.y << " size " << frame.cx << "x" << frame.cy;
}

INSTANTIATE_TEST_SUITE_P(ScreenHeights, PlacementTest,
                         ::testing::Values(Placement{480, true}, Placement{768, true},
                                           Placement{479, false}));

TEST_F(StartupTest, MissingDataFileShowsOneBoxOverTheVisibleWindowAndEndsWithStatus1)
{
    headless::AnswerBox();
    int status = Run();
    HWND clientAtBox = hwndClient;

    EXPECT_EQ(status, 1);
    ASSERT_EQ(headless::Boxes().size(), 1u);
    const headless::Box& box = headless::Boxes()[0];
    EXPECT_EQ(box.text, "Unable to access TALVO.DAT");
    EXPECT_EQ(box.caption, "Talvo");
    EXPECT_EQ(box.style, MB_OK | MB_ICONEXCLAMATION);
    EXPECT_EQ(box.owner, clientAtBox);
    EXPECT_EQ(box.id, 0u);
    EXPECT_TRUE(box.mainWindowVisible);
    EXPECT_EQ(winsys::Find(hwndFrame), nullptr) << "the frame is destroyed after OK";
    EXPECT_TRUE(headless::PointerHistory().empty()) << "no wait pointer without a file";
}

TEST_F(StartupTest, NormalCloseEndsWithStatus0AndNoBox)
{
    WriteData(TenSeasons());
    headless::Close();
    EXPECT_EQ(Run(), 0);
    EXPECT_TRUE(headless::Boxes().empty());
    EXPECT_EQ(winsys::Find(hwndFrame), nullptr);
}

TEST_F(StartupTest, LoadingShowsTheWaitPointerThenTheArrow)
{
    WriteData(TenSeasons());
    EXPECT_EQ(Run(), 0);
    EXPECT_THAT(headless::PointerHistory(), ElementsAre(SPTR_WAIT, SPTR_ARROW));
    EXPECT_EQ(bowlCount, 4);
}

TEST_F(StartupTest, ALongLoadKeepsTheWindowDrawnUnderTheWaitPointer)
{
    // A hundred thousand games, several blocks of the file: after each the program lets
    // the window system draw, with the wait pointer set.
    std::string lines;
    for (int i = 0; i < 100000; ++i)
        lines += talvo_test::Game("Rose", "12/31/87", "Michigan", i % 50, "Iowa", 3) + "\n";
    WriteData(lines);
    EXPECT_EQ(Run(), 0);
    EXPECT_GE(headless::BusyHistory().size(), 5u);
    EXPECT_THAT(headless::BusyHistory(), Each(SPTR_WAIT));
    EXPECT_THAT(headless::PointerHistory(), ElementsAre(SPTR_WAIT, SPTR_ARROW));
}

TEST_F(StartupTest, WindowIsCreatedWithTheFrameFlagsAndFocusedClient)
{
    WriteData(TenSeasons());
    winsys::Window frame{};
    HWND focus = NULLHANDLE;
    winsys::Window vertical{}, horizontal{};
    const winsys::Window* bars[2] = {nullptr, nullptr};
    At([&] {
        frame = *winsys::Find(hwndFrame);
        focus = winsys::FocusWindow();
        if (const winsys::Window* w = winsys::Find(hwndVScroll))
            bars[0] = &(vertical = *w);
        if (const winsys::Window* w = winsys::Find(hwndHScroll))
            bars[1] = &(horizontal = *w);
    });
    Run();
    EXPECT_EQ(frame.frameFlags, 0x0000C8FFu);
    EXPECT_EQ(frame.client, hwndClient);
    EXPECT_TRUE(frame.visible);
    EXPECT_EQ(focus, hwndClient);
    ASSERT_NE(bars[0], nullptr);
    ASSERT_NE(bars[1], nullptr);
    EXPECT_EQ(bars[0]->id, FID_VERTSCROLL);
    EXPECT_EQ(bars[1]->id, FID_HORZSCROLL);
    EXPECT_EQ(bars[0]->parent, frame.hwnd);
    EXPECT_EQ(bars[1]->parent, frame.hwnd);
}

TEST_F(StartupTest, FontMetricsGiveTheUnitsAndResizingKeepsThem)
{
    WriteData(TenSeasons());
    auto expectUnits = [] {
        EXPECT_EQ(charWidth, 8);
        EXPECT_EQ(lineHeight, 16);
        EXPECT_EQ(descender, 4);
        EXPECT_EQ(pageWidth, 640);
    };
    At(expectUnits);
    Size small = FrameFor(200, 100);
    headless::Resize(small.cx, small.cy);
    At(expectUnits);
    Size large = FrameFor(900, 600);
    headless::Resize(large.cx, large.cy);
    At(expectUnits);
    Run();
}

TEST_F(StartupTest, TitleScreenIsTalvoramaCentredInWhiteOnBlack)
{
    WriteData(TenSeasons());
    std::vector<winsys::DrawOp> drawing;
    RECTL client{};
    At([&] {
        drawing = headless::Drawing();
        WinQueryWindowRect(hwndClient, &client);
    });
    Run();

    ASSERT_FALSE(drawing.empty());
    EXPECT_EQ(drawing[0].type, winsys::DrawOp::Type::Fill);
    EXPECT_EQ(drawing[0].colour, CLR_BLACK);
    EXPECT_EQ(drawing[0].rect.xRight, client.xRight);
    EXPECT_EQ(drawing[0].rect.yTop, client.yTop);

    const winsys::DrawOp* title = nullptr;
    for (const auto& op : drawing)
        if (op.type == winsys::DrawOp::Type::Text)
            title = &op;
    ASSERT_NE(title, nullptr);
    EXPECT_EQ(title->text, "Talvorama");
    EXPECT_EQ(title->colour, CLR_WHITE);
    // Nine bytes of 8 pixels, centred across; the 16-pixel line centred up and down.
    EXPECT_EQ(title->from.x, (client.xRight - 72) / 2);
    LONG middle = (title->from.y - 4) + (title->from.y + 12);
    EXPECT_LE(std::abs(middle - client.yTop), 1) << "baseline " << title->from.y;
    EXPECT_EQ(pickCount, 0);
}

TEST_F(StartupTest, TitleStaysCentredWhateverTheScrollOffsets)
{
    WriteData(TenSeasons());
    LONG before = 0, after = 0;
    auto titleX = [](LONG& x) {
        for (const auto& op : headless::Drawing())
            if (op.type == winsys::DrawOp::Type::Text)
                x = op.from.x;
    };
    At([&] { titleX(before); });
    headless::Scroll(false, SB_LINERIGHT);
    headless::Scroll(true, SB_LINEDOWN);
    At([&] {
        EXPECT_EQ(scrollX, 64);
        EXPECT_EQ(scrollLine, 1);
        titleX(after);
    });
    Run();
    EXPECT_NE(before, 0);
    EXPECT_EQ(before, after);
}

TEST_F(StartupTest, CommandsAndHelpGoToTheCommandRouting)
{
    WriteData(TenSeasons());
    headless::Menu(IDM_ABOUT);
    headless::Escape();
    headless::F1();
    headless::Escape();
    headless::Ctrl('x');
    At([] { ADD_FAILURE() << "Ctrl+X should have ended the program"; });
    EXPECT_EQ(Run(), 0);
    ASSERT_EQ(headless::Dialogs().size(), 2u);
    EXPECT_EQ(headless::Dialogs()[0].templateId, IDD_ABOUT);
    EXPECT_EQ(headless::Dialogs()[1].templateId, IDD_HELP);
}

}  // namespace
}  // namespace talvotest
