// The dialogs inside the whole program: the views they lead to, and what those views
// leave behind for the next opening.
#include "catalogue.h"
#include "core.h"
#include "dialogs.h"
#include "display_state.h"
#include "headless.h"
#include "talvo.h"
#include "talvo_test_support.h"
#include "winsys.h"

#include <gtest/gtest.h>

#include <string>

namespace {

class ProgramDialogs : public ::testing::Test {
protected:
    void SetUp() override
    {
        using talvo_test::Game;
        talvo_test::WriteBytes("TALVO.DAT",
                               talvo_test::Lines({
                                   Game("Rose", "01/01/88", "Michigan State", 20, "USC", 17),
                                   Game("Orange", "01/01/88", "Miami (Fla.)", 20, "Oklahoma", 14),
                                   Game("Sugar", "01/01/88", "Syracuse", 16, "Auburn", 16),
                                   Game("Rose", "01/02/89", "Michigan", 22, "USC", 14),
                               }));
        headless::Reset();
        ResetDisplayState();
    }

    void TearDown() override
    {
        ResetCatalogue();
    }

    int Run() { return TalvoMain(0, nullptr, nullptr); }

    // The program's current directory, where TALVO.DAT is written.
    talvo_test::TempDir dir_{"talvo-dialogs"};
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
    EXPECT_EQ(Run(), 0);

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
    EXPECT_EQ(Run(), 0);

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
    EXPECT_EQ(Run(), 0);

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
    EXPECT_EQ(Run(), 0);

    EXPECT_EQ(viewMode, VIEW_YEAR);
    EXPECT_EQ(currentYear, 1987);
    EXPECT_TRUE(headless::Boxes().empty());
}

TEST_F(ProgramDialogs, CtrlXEndsTheProgramWithItsExitStatus)
{
    headless::Ctrl('x');
    headless::Ctrl('a');   // never reached
    EXPECT_EQ(Run(), 0);
    EXPECT_TRUE(headless::Dialogs().empty());
}

}  // namespace
