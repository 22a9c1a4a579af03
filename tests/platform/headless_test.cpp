// The headless driver's own promises: runs always end, records survive the run and
// Reset forgets them.
#include "tests/platform/platform_fixture.h"

#include <gmock/gmock.h>

using namespace platformtest;
using ::testing::IsEmpty;

TEST_F(PlatformTest, ScriptStepsRunOneAtATimeInOrder)
{
    CreateMain();
    std::vector<int> order;
    headless::Call([&] { order.push_back(1); });
    headless::Char('a');
    headless::Call([&] {
        order.push_back(2);
        // The key pressed and released by Char has been delivered before this step.
        EXPECT_EQ(Logged(WM_CHAR).size(), 2u);
    });
    RunLoop();
    EXPECT_EQ(order, (std::vector<int>{1, 2}));
}

// What a test's probe of the real viewer relies on: the core says it waits for input in
// its main loop and in a dialog's modal loop, and never while a procedure handles a
// message.
TEST_F(PlatformTest, TheCoreWaitsForInputOnlyBetweenMessages)
{
    CreateMain();
    std::vector<bool> whileHandling;
    SetHandler([&](HWND, ULONG msg, MPARAM mp1, MPARAM, bool&) -> MRESULT {
        whileHandling.push_back(winsys::WaitingForInput());
        if (msg == WM_CHAR && (SHORT1FROMMP(mp1) & KC_KEYUP) == 0)
            WinDlgBox(HWND_DESKTOP, frame, TestDlgProc, NULLHANDLE, DIALOG, nullptr);
        return 0;
    });
    std::vector<std::pair<bool, HWND>> inScript;
    const auto look = [&] {
        inScript.emplace_back(winsys::WaitingForInput() && !winsys::HasPendingWork(),
                              winsys::ActiveModal());
    };
    headless::Call(look);
    headless::Char('a');
    headless::Call(look);  // inside the dialog's modal loop
    headless::Escape();
    headless::Call(look);
    EXPECT_FALSE(winsys::WaitingForInput());
    RunLoop();
    SetHandler(nullptr);  // the windows' end at TearDown must not reach this test's locals
    EXPECT_FALSE(winsys::WaitingForInput());
    ASSERT_EQ(inScript.size(), 3u);
    EXPECT_TRUE(inScript[0].first);
    EXPECT_TRUE(inScript[1].first);
    EXPECT_NE(inScript[1].second, NULLHANDLE);
    EXPECT_TRUE(inScript[2].first);
    EXPECT_EQ(inScript[2].second, NULLHANDLE);
    ASSERT_FALSE(whileHandling.empty());
    EXPECT_THAT(whileHandling, ::testing::Each(false));
}

TEST_F(PlatformTest, RecordsOutliveTheRunAndResetForgetsThem)
{
    CreateMain();
    WinSetWindowPos(frame, NULLHANDLE, 80, 100, 500, 370, SWP_SIZE | SWP_MOVE);
    SetHandler([](HWND hwnd, ULONG msg, MPARAM, MPARAM, bool& handled) -> MRESULT {
        if (msg != WM_PAINT)
            return 0;
        HPS hps = WinBeginPaint(hwnd, NULLHANDLE, nullptr);
        RECTL r{0, 0, 10, 10};
        WinFillRect(hps, &r, CLR_BLACK);
        WinEndPaint(hps);
        handled = true;
        return 0;
    });
    WinSendMsg(WinWindowFromID(frame, FID_HORZSCROLL), SBM_SETSCROLLBAR, MPFROMSHORT(5),
               MPFROM2SHORT(0, 164));
    DosBeep(900, 100);
    RunLoop();
    WinDestroyWindow(frame);
    WinTerminate(hab);
    terminated = true;
    EXPECT_EQ(headless::DescribeDrawing(), "fill 0 0 10 10 -1\n"
                                           "hscroll pos 5 range 0 164 enabled\n"
                                           "vscroll pos 0 range 0 0 enabled\n");
    EXPECT_EQ(headless::MainClient(), client);
    EXPECT_EQ(headless::Beeps().size(), 1u);

    headless::Reset();
    EXPECT_THAT(headless::Drawing(), IsEmpty());
    EXPECT_THAT(headless::Beeps(), IsEmpty());
    EXPECT_EQ(headless::MainClient(), NULLHANDLE);
    EXPECT_EQ(headless::DescribeDrawing(), "hscroll pos 0 range 0 0 enabled\n"
                                           "vscroll pos 0 range 0 0 enabled\n");
}

TEST_F(PlatformTest, ScreenSizeIsASetting)
{
    headless::SetScreenSize(800, 479);
    EXPECT_EQ(WinQuerySysValue(HWND_DESKTOP, SV_CXSCREEN), 800);
    EXPECT_EQ(WinQuerySysValue(HWND_DESKTOP, SV_CYSCREEN), 479);
    headless::Reset();
    EXPECT_EQ(WinQuerySysValue(HWND_DESKTOP, SV_CYSCREEN), 768);
}

TEST_F(PlatformTest, AProgramThatNeverEndsIsStoppedWithAClearMessage)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_DEATH(
        {
            CreateMain();
            // Ignores every close: the forced actions cannot end the run.
            SetHandler([](HWND, ULONG msg, MPARAM, MPARAM, bool& handled) -> MRESULT {
                handled = msg == WM_CLOSE;
                return 0;
            });
            RunLoop();
        },
        "still runs after 10000 forced actions");
}
