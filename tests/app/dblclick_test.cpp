// Double-clicks on the names that the views recorded.
#include "tests/app/app_fixture.h"

#include <cstring>

namespace talvotest {
namespace {

class DoubleClickTest : public ProgramTest {
protected:
    void SetUp() override
    {
        ProgramTest::SetUp();
        WriteData(TenSeasons());
    }
    // Replaces the recorded regions, as if the last paint had drawn these texts.
    static void SetRegions(std::vector<PickRegion> regions)
    {
        At([regions] {
            ClearPicks();
            for (const PickRegion& r : regions)
                pickTable[pickCount++] = r;
        });
    }
    static PickRegion Region(std::uint8_t kind, const char* text, LONG left, LONG bottom,
                             LONG right, LONG top)
    {
        PickRegion r{};
        r.kind = kind;
        std::strncpy(r.text, text, sizeof r.text - 1);
        r.rect = {left, bottom, right, top};
        return r;
    }
};

struct HitCase {
    const char* name;
    LONG x;
    LONG y;
    std::uint8_t mode;  // VIEW_TITLE: no hit
};
void PrintTo(const HitCase& c, std::ostream* os) { *os << c.name; }

class HitTest : public DoubleClickTest, public ::testing::WithParamInterface<HitCase> {};

TEST_P(HitTest, FirstRecordedRegionContainingThePointWins)
{
    const HitCase c = GetParam();
    // Two overlapping regions: the team from x 100 to 140, the bowl from 120 to 160.
    SetRegions({Region(VIEW_TEAM, "Iowa", 100, 100, 140, 112),
                Region(VIEW_BOWL, "Rose", 120, 100, 160, 112)});
    HWND client = NULLHANDLE;
    int paints = 0;
    At([&] {
        client = headless::MainClient();
        paints = headless::Paints(client);
    });
    headless::DoubleClick(c.x, c.y);
    At([&] {
        EXPECT_EQ(viewMode, c.mode);
        if (c.mode == VIEW_TEAM) {
            EXPECT_STREQ(teamText, "Iowa");
            EXPECT_EQ(currentTeam, TeamIndex("Iowa"));
        }
        if (c.mode == VIEW_BOWL) {
            EXPECT_STREQ(bowlText, "Rose");
            EXPECT_EQ(currentBowl, BowlIndex("Rose"));
        }
        EXPECT_EQ(headless::Paints(client), paints + (c.mode == VIEW_TITLE ? 0 : 1));
    });
    Run();
}

INSTANTIATE_TEST_SUITE_P(Points, HitTest,
                         ::testing::Values(HitCase{"Inside", 110, 105, VIEW_TEAM},
                                           HitCase{"OverlapTakesFirst", 130, 105, VIEW_TEAM},
                                           HitCase{"LeftBottomCorner", 100, 100, VIEW_TEAM},
                                           HitCase{"RightEdgeOfFirstIsInSecond", 140, 105,
                                                   VIEW_BOWL},
                                           HitCase{"RightEdgeOfSecond", 160, 105, VIEW_TITLE},
                                           HitCase{"TopEdge", 110, 112, VIEW_TITLE},
                                           HitCase{"BelowBaseline", 110, 99, VIEW_TITLE},
                                           HitCase{"LeftOfEverything", 99, 105, VIEW_TITLE}));

struct YearTextCase {
    const char* name;
    const char* text;
    SHORT year;
};
void PrintTo(const YearTextCase& c, std::ostream* os) { *os << c.name; }

class YearTextTest : public DoubleClickTest, public ::testing::WithParamInterface<YearTextCase> {};

TEST_P(YearTextTest, YearRegionGivesItsLeadingNumber)
{
    const YearTextCase c = GetParam();
    SetRegions({Region(VIEW_YEAR, c.text, 0, 0, 100, 100)});
    headless::DoubleClick(10, 10);
    At([&] {
        EXPECT_EQ(viewMode, VIEW_YEAR);
        EXPECT_EQ(currentYear, c.year);
        EXPECT_STREQ(yearText, c.text);
    });
    Run();
}

INSTANTIATE_TEST_SUITE_P(Texts, YearTextTest,
                         ::testing::Values(YearTextCase{"BowlViewColon", "1987:", 1987},
                                           YearTextCase{"TeamViewPlain", "1983", 1983},
                                           YearTextCase{"LeadingBlanks", " \t1985:", 1985},
                                           YearTextCase{"Plus", "+1984", 1984},
                                           YearTextCase{"StopsAtOtherByte", "1981x9", 1981},
                                           YearTextCase{"WrapsAt16Bits", "67522", 1986}));

TEST_F(DoubleClickTest, NameNotInTheCatalogueChangesNothing)
{
    headless::DragSlider(true, {4});
    SetRegions({Region(VIEW_BOWL, "Nowhere", 0, 0, 100, 100),
                Region(VIEW_TEAM, "Nobody", 100, 0, 200, 100)});
    HWND client = NULLHANDLE;
    int paints = 0;
    At([&] {
        client = headless::MainClient();
        paints = headless::Paints(client);
    });
    headless::DoubleClick(10, 10);
    headless::DoubleClick(110, 10);
    At([&] {
        EXPECT_EQ(viewMode, VIEW_TITLE);
        EXPECT_STREQ(bowlText, "");
        EXPECT_STREQ(teamText, "");
        EXPECT_EQ(scrollLine, 4);
        EXPECT_EQ(headless::Paints(client), paints);
    });
    Run();
}

TEST_F(DoubleClickTest, TitleScreenAfterAViewHasNoRegions)
{
    ShowTeam("Iowa");
    At([] {
        EXPECT_GT(pickCount, 0);
        viewMode = VIEW_TITLE;
        WinInvalidateRect(hwndClient, nullptr, FALSE);
    });
    At([] { EXPECT_EQ(pickCount, 0); });
    headless::DoubleClick(200, 200);
    At([] { EXPECT_EQ(viewMode, VIEW_TITLE); });
    Run();
}

TEST_F(DoubleClickTest, ChainYearTeamYearBowl)
{
    ShowView(VIEW_YEAR, [] { return SHORT{1985}; });
    DoubleClickRegion("UCLA");
    At([] {
        EXPECT_EQ(viewMode, VIEW_TEAM);
        EXPECT_EQ(currentTeam, TeamIndex("UCLA"));
        EXPECT_STREQ(teamText, "UCLA");
    });
    DoubleClickRegion("1982");
    At([] {
        EXPECT_EQ(viewMode, VIEW_YEAR);
        EXPECT_EQ(currentYear, 1982);
        EXPECT_STREQ(yearText, "1982");
    });
    DoubleClickRegion("Rose");
    At([] {
        EXPECT_EQ(viewMode, VIEW_BOWL);
        EXPECT_EQ(currentBowl, BowlIndex("Rose"));
        EXPECT_STREQ(bowlText, "Rose");
    });
    Run();
}

TEST_F(DoubleClickTest, BowlYearGivesTheYearFromTheTopLeftWithTheBarsAtTheTop)
{
    ShowBowl("Rose");
    headless::DragSlider(true, {5});
    headless::Scroll(false, SB_LINERIGHT);
    DoubleClickRegion("1987:");
    At([] {
        EXPECT_EQ(viewMode, VIEW_YEAR);
        EXPECT_EQ(currentYear, 1987);
        EXPECT_STREQ(yearText, "1987:");
        EXPECT_EQ(scrollLine, 0);
        EXPECT_EQ(scrollX, 0);
        // The thumbs show where the view is.
        EXPECT_EQ(headless::ScrollBarState(true).position, 0);
        EXPECT_EQ(headless::ScrollBarState(false).position, 0);
    });
    headless::Scroll(true, SB_LINEDOWN);
    At([] {
        EXPECT_EQ(scrollLine, 1);
        EXPECT_EQ(headless::ScrollBarState(true).position, 1);
    });
    Run();
}

}  // namespace
}  // namespace talvotest
