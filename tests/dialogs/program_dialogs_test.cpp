// The dialogs inside the whole program: the views they lead to, and what those views
// leave behind for the next opening.
#include "app/talvo.h"
#include "catalogue/catalogue.h"
#include "dialogs/dialogs.h"
#include "platform/api/winsys.h"
#include "platform/core/core.h"
#include "platform/headless/headless.h"
#include "state/display_state.h"
#include "tests/support/talvo_test_support.h"
#include "views/views.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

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

    void TearDown() override { ResetCatalogue(); }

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
    headless::Ctrl('a');  // never reached
    EXPECT_EQ(Run(), 0);
    EXPECT_TRUE(headless::Dialogs().empty());
}

// The texts the main window's last paint drew.
std::vector<std::string> DrawnTexts()
{
    std::vector<std::string> texts;
    for (const winsys::DrawOp& op : headless::Drawing())
        if (op.type == winsys::DrawOp::Type::Text)
            texts.push_back(op.text);
    return texts;
}

struct Refusal {
    char key;
    USHORT entryId;
    const char* shown;  // a name on file, shown first
    std::uint8_t view;
    std::uint8_t pickKind;  // a kind of name that view draws
};

void PrintTo(const Refusal& r, std::ostream* os)
{
    *os << (r.key == 'b' ? "Bowl" : "Team") << " dialog";
}

class RefusedName : public ProgramDialogs, public ::testing::WithParamInterface<Refusal> {};

// A name that is not on file resets the view to the title screen. The main window shows
// it behind the dialog at once, and after Cancel no name of the old view is left to
// double-click.
TEST_P(RefusedName, TitleScreenShowsBehindTheDialogAndStaysAfterCancel)
{
    const Refusal r = GetParam();
    std::vector<std::string> before, behindDialog, afterCancel;
    POINTL staleName{};
    std::string staleText;
    int paintsBeforeOk = 0, paintsBehindDialog = 0, paintsAfterCancel = 0;
    std::uint8_t modeAfterDoubleClick = 0xFF;

    headless::Ctrl(r.key);
    headless::SetEntry(r.entryId, r.shown);
    headless::PressButton(DID_OK);
    headless::Call([&] {
        before = DrawnTexts();
        for (SHORT i = 0; i < pickCount; ++i)
            if (pickTable[i].kind == r.pickKind) {
                const RECTL& rect = pickTable[i].rect;
                staleName = {(rect.xLeft + rect.xRight) / 2, (rect.yBottom + rect.yTop) / 2};
                staleText = pickTable[i].text;
                break;
            }
    });
    headless::Ctrl(r.key);
    headless::SetEntry(r.entryId, "Nowhere");
    headless::Call([&] { paintsBeforeOk = headless::Paints(hwndClient); });
    headless::PressButton(DID_OK);
    headless::AnswerBox();
    headless::Call([&] {
        ASSERT_NE(winsys::ActiveModal(), NULLHANDLE) << "the dialog is still open";
        behindDialog = DrawnTexts();
        paintsBehindDialog = headless::Paints(hwndClient);
        EXPECT_EQ(pickCount, 0);
    });
    headless::PressButton(DID_CANCEL);
    headless::Call([&] {
        afterCancel = DrawnTexts();
        paintsAfterCancel = headless::Paints(hwndClient);
    });
    // Where the old view drew a name: known only once it was drawn, so given here.
    headless::Call(
        [&] { winsys::input::DoubleClick(headless::MainClient(), staleName.x, staleName.y); });
    headless::Call([&] { modeAfterDoubleClick = viewMode; });
    headless::Ctrl('x');
    Run();

    ASSERT_FALSE(staleText.empty()) << "the first view drew a name to double-click";
    EXPECT_NE(before, std::vector<std::string>{"Talvorama"});
    EXPECT_EQ(behindDialog, std::vector<std::string>{"Talvorama"});
    EXPECT_GT(paintsBehindDialog, paintsBeforeOk);
    // Cancel itself asks for no repaint.
    EXPECT_EQ(paintsAfterCancel, paintsBehindDialog);
    EXPECT_EQ(afterCancel, std::vector<std::string>{"Talvorama"});
    EXPECT_EQ(modeAfterDoubleClick, VIEW_TITLE) << "no stale " << staleText << " to jump to";
    ASSERT_EQ(headless::Dialogs().size(), 2u);
    EXPECT_EQ(headless::Dialogs()[1].result, FALSE);
}

INSTANTIATE_TEST_SUITE_P(
    Dialogs, RefusedName,
    ::testing::Values(Refusal{'b', IDC_BOWL_ENTRY, "Rose", VIEW_BOWL, VIEW_TEAM},
                      Refusal{'t', IDC_TEAM_ENTRY, "USC", VIEW_TEAM, VIEW_BOWL}));

}  // namespace
