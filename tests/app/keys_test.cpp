// The next and previous keys in each view.
#include "tests/app/app_fixture.h"

namespace talvotest {
namespace {

class KeysTest : public ProgramTest {
protected:
    void SetUp() override
    {
        ProgramTest::SetUp();
        WriteData(TenSeasons());
    }
};

// Which index the view shows: the year, the bowl or the team.
SHORT Shown()
{
    const SHORT* index = ShownIndex(viewMode);
    return index != nullptr ? *index : -1;
}

struct StepCase {
    const char* name;
    std::uint8_t mode;
    SHORT (*start)();  // worked out once the catalogue is loaded
    USHORT character;
    SHORT (*expected)();
};
void PrintTo(const StepCase& c, std::ostream* os) { *os << c.name; }

SHORT Year1989() { return 1989; }
SHORT Year1980() { return 1980; }
SHORT Year1984() { return 1984; }
SHORT Year1985() { return 1985; }
SHORT Year1986() { return 1986; }
SHORT First() { return 0; }
SHORT Second() { return 1; }
SHORT LastBowl() { return static_cast<SHORT>(bowlCount - 1); }
SHORT LastTeam() { return static_cast<SHORT>(teamCount - 1); }

class StepTest : public KeysTest, public ::testing::WithParamInterface<StepCase> {};

TEST_P(StepTest, KeyStepsOnceAndWraps)
{
    const StepCase c = GetParam();
    headless::DragSlider(true, {3});  // stepping keeps the scroll offsets
    ShowView(c.mode, c.start);
    headless::KeyPress(0, c.character, 0, KC_CHAR);
    At([&] {
        EXPECT_EQ(seasonCount, 10);
        EXPECT_EQ(viewMode, c.mode);
        EXPECT_EQ(Shown(), c.expected());
        EXPECT_EQ(scrollLine, 3);
    });
    Run();
}

INSTANTIATE_TEST_SUITE_P(
    Views, StepTest,
    ::testing::Values(StepCase{"YearNextWraps", VIEW_YEAR, Year1989, 'n', Year1980},
                      StepCase{"YearPreviousWraps", VIEW_YEAR, Year1980, 'p', Year1989},
                      StepCase{"YearNext", VIEW_YEAR, Year1985, 'n', Year1986},
                      StepCase{"YearPrevious", VIEW_YEAR, Year1985, 'p', Year1984},
                      StepCase{"YearCapitalN", VIEW_YEAR, Year1985, 'N', Year1986},
                      StepCase{"YearSpace", VIEW_YEAR, Year1985, ' ', Year1986},
                      StepCase{"YearCapitalP", VIEW_YEAR, Year1985, 'P', Year1984},
                      StepCase{"YearRightCode", VIEW_YEAR, Year1985, 0x4DE0, Year1986},
                      StepCase{"YearDownCode", VIEW_YEAR, Year1985, 0x50E0, Year1986},
                      StepCase{"YearUpCode", VIEW_YEAR, Year1985, 0x48E0, Year1984},
                      StepCase{"YearLeftCode", VIEW_YEAR, Year1985, 0x4BE0, Year1984},
                      StepCase{"BowlPreviousWraps", VIEW_BOWL, First, 'p', LastBowl},
                      StepCase{"BowlNextWraps", VIEW_BOWL, LastBowl, 'n', First},
                      StepCase{"BowlNext", VIEW_BOWL, First, 'n', Second},
                      StepCase{"TeamPreviousWraps", VIEW_TEAM, First, 'p', LastTeam},
                      StepCase{"TeamNextWraps", VIEW_TEAM, LastTeam, 'n', First},
                      StepCase{"TeamPrevious", VIEW_TEAM, Second, 'p', First}));

struct NoStepCase {
    const char* name;
    std::uint8_t mode;
    bool release;
    USHORT character;
};
void PrintTo(const NoStepCase& c, std::ostream* os) { *os << c.name; }

class NoStepTest : public KeysTest, public ::testing::WithParamInterface<NoStepCase> {};

TEST_P(NoStepTest, ChangesNothingAndRepaintsNothing)
{
    const NoStepCase c = GetParam();
    ShowView(c.mode, [] { return SHORT{1985}; });
    HWND client = NULLHANDLE;
    int paints = 0;
    std::uint8_t mode = 0;
    SHORT shown = 0;
    At([&] {
        client = headless::MainClient();
        paints = headless::Paints(client);
        mode = viewMode;
        shown = Shown();
    });
    if (c.release)
        headless::KeyRelease(0, c.character, 0, KC_CHAR);
    else
        headless::KeyPress(0, c.character, 0, KC_CHAR);
    At([&] {
        EXPECT_EQ(viewMode, mode);
        EXPECT_EQ(Shown(), shown);
        EXPECT_EQ(headless::Paints(client), paints);
    });
    Run();
}

INSTANTIATE_TEST_SUITE_P(Keys, NoStepTest,
                         ::testing::Values(NoStepCase{"ReleaseOfN", VIEW_YEAR, true, 'n'},
                                           NoStepCase{"ReleaseOfP", VIEW_YEAR, true, 'p'},
                                           NoStepCase{"LetterO", VIEW_YEAR, false, 'o'},
                                           NoStepCase{"DigitOne", VIEW_YEAR, false, '1'},
                                           NoStepCase{"NOnTitleScreen", VIEW_TITLE, false, 'n'},
                                           NoStepCase{"POnTitleScreen", VIEW_TITLE, false, 'p'}));

TEST_F(KeysTest, CharacterKeyPressedAndReleasedStepsOnce)
{
    ShowView(VIEW_YEAR, [] { return SHORT{1982}; });
    headless::Char('n');
    At([] { EXPECT_EQ(currentYear, 1983); });
    Run();
}

TEST_F(KeysTest, StepRepaintsTheNewYearAtTheSameScrollPosition)
{
    ShowView(VIEW_YEAR, [] { return SHORT{1985}; });
    headless::Scroll(true, SB_LINEDOWN);
    headless::Char('n');
    At([] {
        bool found = false;
        for (const auto& op : headless::Drawing())
            if (op.type == winsys::DrawOp::Type::Text && op.text == "1986 TALVORAMA") {
                found = true;
                EXPECT_EQ(op.from.y, (1 - 2) * 16 + 306 + 4);
            }
        EXPECT_TRUE(found);
    });
    Run();
}

TEST_F(KeysTest, StepsOverAnEmptyListNeverGiveANegativeIndex)
{
    // A file without games: nothing to step through.
    WriteData("; no games\n");
    At([] {
        ASSERT_EQ(bowlCount, 0);
        ASSERT_EQ(teamCount, 0);
        for (std::uint8_t mode : {VIEW_BOWL, VIEW_TEAM}) {
            viewMode = mode;
            currentBowl = currentTeam = 0;
            for (USHORT key : {USHORT{'p'}, USHORT{'n'}, USHORT{'p'}}) {
                MPARAM mp1 = MPFROM2SHORT(KC_CHAR, 1);
                MPARAM mp2 = MPFROM2SHORT(static_cast<SHORT>(key), 0);
                CLIENTWNDPROC(hwndClient, WM_CHAR, mp1, mp2);
                EXPECT_EQ(Shown(), 0) << "mode " << int(mode) << " key " << char(key);
            }
        }
        viewMode = VIEW_TITLE;
    });
    Run();
}

}  // namespace
}  // namespace talvotest
