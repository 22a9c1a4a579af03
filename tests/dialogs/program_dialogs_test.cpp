// The dialogs inside the whole program: the views they lead to, and what those views
// leave behind for the next opening.
#include "catalogue.h"
#include "core.h"
#include "dialogs.h"
#include "display_state.h"
#include "headless.h"
#include "talvo.h"
#include "winsys.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

struct Game {
    const char* bowl;
    const char* date;
    const char* team1;
    int score1;
    const char* team2;
    int score2;
};

// Fixed columns: bowl 0-15, date 16-23, first team 25-40, score 42-43, second team
// 45-60, score 62-63.
std::string GameLine(const Game& g)
{
    char line[80];
    std::snprintf(line, sizeof line, "%-16s%-8s %-16s %2d %-16s %2d", g.bowl, g.date, g.team1,
                  g.score1, g.team2, g.score2);
    return line;
}

class ProgramDialogs : public ::testing::Test {
protected:
    void SetUp() override
    {
        char pattern[] = "/tmp/talvo-dialogs-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir_ = pattern;
        previous_ = std::filesystem::current_path();
        std::filesystem::current_path(dir_);
        std::ofstream out("TALVO.DAT");
        const std::vector<Game> games = {
            {"Rose", "01/01/88", "Michigan State", 20, "USC", 17},
            {"Orange", "01/01/88", "Miami (Fla.)", 20, "Oklahoma", 14},
            {"Sugar", "01/01/88", "Syracuse", 16, "Auburn", 16},
            {"Rose", "01/02/89", "Michigan", 22, "USC", 14},
        };
        for (const Game& g : games) {
            out << GameLine(g) << "\n";
        }
        out.close();
        headless::Reset();
        ResetDisplayState();
    }

    void TearDown() override
    {
        ResetCatalogue();
        std::filesystem::current_path(previous_);
        std::filesystem::remove_all(dir_);
    }

    int Run() { return TalvoMain(0, nullptr, nullptr); }

    std::filesystem::path dir_;
    std::filesystem::path previous_;
};

struct Seen {
    SHORT selection = -5;
    std::string entry;
};

void Look(USHORT listId, USHORT entryId, Seen& seen)
{
    headless::Call([listId, entryId, &seen] {
        const HWND dialog = winsys::ActiveModal();
        const winsys::Window* list = winsys::Find(WinWindowFromID(dialog, listId));
        const winsys::Window* entry = winsys::Find(WinWindowFromID(dialog, entryId));
        ASSERT_NE(list, nullptr);
        ASSERT_NE(entry, nullptr);
        seen.selection = list->selection;
        seen.entry = entry->text;
    });
}

TEST_F(ProgramDialogs, BowlTypedInOtherCaseIsShownAndPreselectedNextTime)
{
    Seen reopened;
    headless::Ctrl('b');
    headless::SetEntry(IDC_BOWL_ENTRY, "rose");
    headless::PressButton(DID_OK);
    headless::Call([] {
        // The bowl view's paint has put the catalogue's name in place of the typed one.
        EXPECT_STREQ(bowlText, "Rose");
    });
    headless::Ctrl('b');
    Look(IDC_BOWL_LIST, IDC_BOWL_ENTRY, reopened);
    headless::Escape();
    headless::Ctrl('x');
    EXPECT_EQ(Run(), 1);

    // Stored order: Orange, Rose, Sugar.
    EXPECT_EQ(reopened.selection, 1);
    EXPECT_EQ(reopened.entry, "Rose");
    EXPECT_EQ(viewMode, VIEW_BOWL);
    EXPECT_EQ(currentBowl, 1);
    ASSERT_EQ(headless::Dialogs().size(), 2u);
    EXPECT_EQ(headless::Dialogs()[0].result, TRUE);
}

TEST_F(ProgramDialogs, FirstTeamShownIsPreselectedAtIndexZero)
{
    Seen reopened;
    headless::Ctrl('t');
    headless::DoubleClickItem(0);
    headless::Ctrl('t');
    Look(IDC_TEAM_LIST, IDC_TEAM_ENTRY, reopened);
    headless::Escape();
    headless::Ctrl('x');
    EXPECT_EQ(Run(), 1);

    EXPECT_EQ(viewMode, VIEW_TEAM);
    EXPECT_EQ(currentTeam, 0);
    EXPECT_STREQ(teamText, "Auburn");
    EXPECT_EQ(reopened.selection, 0);
    EXPECT_EQ(reopened.entry, "Auburn");
}

TEST_F(ProgramDialogs, UntouchedYearIsRefusedByTheYearView)
{
    headless::Ctrl('y');
    headless::PressButton(DID_OK);
    headless::AnswerBox();
    headless::Ctrl('x');
    EXPECT_EQ(Run(), 1);

    ASSERT_EQ(headless::Dialogs().size(), 1u);
    EXPECT_EQ(headless::Dialogs()[0].result, TRUE);
    ASSERT_EQ(headless::Beeps().size(), 1u);
    EXPECT_EQ(headless::Beeps()[0].frequency, 700u);
    ASSERT_EQ(headless::Boxes().size(), 1u);
    EXPECT_EQ(headless::Boxes()[0].text, "No bowl games on file for this year");
    EXPECT_EQ(headless::Boxes()[0].caption, "19");
    EXPECT_EQ(viewMode, VIEW_TITLE);
}

TEST_F(ProgramDialogs, YearChosenInTheDialogIsShown)
{
    headless::Ctrl('y');
    headless::SetEntry(IDC_YEAR_ENTRY, "1987");
    headless::Enter();
    headless::Ctrl('x');
    EXPECT_EQ(Run(), 1);

    EXPECT_EQ(viewMode, VIEW_YEAR);
    EXPECT_EQ(currentYear, 1987);
    EXPECT_TRUE(headless::Boxes().empty());
}

TEST_F(ProgramDialogs, CtrlXEndsTheProgramWithItsExitStatus)
{
    headless::Ctrl('x');
    headless::Ctrl('a');   // never reached
    EXPECT_EQ(Run(), 1);
    EXPECT_TRUE(headless::Dialogs().empty());
}

}  // namespace
