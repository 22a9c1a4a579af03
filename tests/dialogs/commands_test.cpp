// The menu, the accelerator keys and help reach their commands; the About and Help
// dialogs close with TRUE and never repaint the main window.
#include "tests/dialogs/dialog_harness.h"

#include <cstring>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

namespace dialogtest {
namespace {

using Commands = DialogTest;

struct Opener {
    const char* name;
    std::function<void()> open;
    ULONG templateId;
};

void PrintTo(const Opener& o, std::ostream* os) { *os << o.name; }

std::vector<Opener> Openers()
{
    return {
        {"MenuYear", [] { headless::Menu(IDM_YEAR); }, IDD_YEAR},
        {"CtrlY", [] { headless::Ctrl('y'); }, IDD_YEAR},
        {"MenuBowl", [] { headless::Menu(IDM_BOWL); }, IDD_BOWL},
        {"CtrlB", [] { headless::Ctrl('b'); }, IDD_BOWL},
        {"MenuTeam", [] { headless::Menu(IDM_TEAM); }, IDD_TEAM},
        {"CtrlT", [] { headless::Ctrl('t'); }, IDD_TEAM},
        {"MenuAbout", [] { headless::Menu(IDM_ABOUT); }, IDD_ABOUT},
        {"CtrlA", [] { headless::Ctrl('a'); }, IDD_ABOUT},
        {"MenuHelp", [] { headless::Menu(IDM_HELP); }, IDD_HELP},
        {"F1", [] { headless::F1(); }, IDD_HELP},
    };
}

class OpenedBy : public DialogTest, public ::testing::WithParamInterface<Opener> {};

TEST_P(OpenedBy, OpensItsDialogOwnedByTheClient)
{
    HWND owner = NULLHANDLE;
    ULONG shownTemplate = 0;
    GetParam().open();
    headless::Call([&] {
        const winsys::Window* dialog = winsys::Find(ActiveDialog());
        ASSERT_NE(dialog, nullptr);
        owner = dialog->owner;
        shownTemplate = dialog->dialogTemplate != nullptr ? dialog->dialogTemplate->id : 0;
    });
    headless::Escape();
    RunWindow();

    EXPECT_EQ(shownTemplate, GetParam().templateId);
    EXPECT_EQ(owner, hwndClient);
    ASSERT_EQ(headless::Dialogs().size(), 1u);
    EXPECT_EQ(headless::Dialogs()[0].templateId, GetParam().templateId);
}

INSTANTIATE_TEST_SUITE_P(Commands, OpenedBy, ::testing::ValuesIn(Openers()));

struct Closer {
    const char* name;
    std::function<void()> close;
};

struct AboutCase {
    Opener opener;
    Closer closer;
};

void PrintTo(const AboutCase& c, std::ostream* os)
{
    *os << c.opener.name << " then " << c.closer.name;
}

std::vector<AboutCase> AboutCases()
{
    const std::vector<Closer> closers = {
        {"Ok", [] { headless::PressButton(DID_OK); }},
        {"Enter", [] { headless::Enter(); }},
        {"Escape", [] { headless::Escape(); }},
    };
    std::vector<AboutCase> cases;
    for (const Opener& o : Openers()) {
        if (o.templateId != IDD_ABOUT && o.templateId != IDD_HELP) {
            continue;
        }
        for (const Closer& c : closers) {
            cases.push_back({o, c});
        }
    }
    return cases;
}

class AboutAndHelp : public DialogTest, public ::testing::WithParamInterface<AboutCase> {};

TEST_P(AboutAndHelp, EndWithTrueAndLeaveEverythingAsItWas)
{
    viewMode = VIEW_BOWL;
    currentBowl = 2;
    currentTeam = 4;
    currentYear = 1991;
    scrollX = 8;
    scrollLine = 1;
    std::strcpy(bowlText, "Fiesta");

    MarkPaints();
    GetParam().opener.open();
    GetParam().closer.close();
    MarkPaints();
    RunWindow();

    ASSERT_EQ(headless::Dialogs().size(), 1u);
    EXPECT_EQ(headless::Dialogs()[0].templateId, GetParam().opener.templateId);
    EXPECT_EQ(headless::Dialogs()[0].result, TRUE);
    ASSERT_EQ(marks.size(), 2u);
    EXPECT_EQ(marks[1], marks[0]) << "the main window is not repainted";
    EXPECT_EQ(viewMode, VIEW_BOWL);
    EXPECT_EQ(currentBowl, 2);
    EXPECT_EQ(currentTeam, 4);
    EXPECT_EQ(currentYear, 1991);
    EXPECT_EQ(scrollX, 8);
    EXPECT_EQ(scrollLine, 1);
    EXPECT_STREQ(bowlText, "Fiesta");
    EXPECT_TRUE(headless::Boxes().empty());
}

INSTANTIATE_TEST_SUITE_P(Commands, AboutAndHelp, ::testing::ValuesIn(AboutCases()));

TEST_F(Commands, AboutGivesTheFocusToItsOkButton)
{
    bool okHasFocus = false;
    headless::Ctrl('a');
    headless::Call([&] {
        const winsys::Window* ok = DialogControl(DID_OK);
        ASSERT_NE(ok, nullptr);
        okHasFocus = winsys::FocusWindow() == ok->hwnd;
    });
    headless::Enter();
    RunWindow();
    EXPECT_TRUE(okHasFocus);
}

struct ExitWay {
    const char* name;
    bool ctrlX;  // else the menu's Exit
};
void PrintTo(const ExitWay& w, std::ostream* os) { *os << w.name; }

class ExitBy : public DialogTest, public ::testing::WithParamInterface<ExitWay> {};

TEST_P(ExitBy, EndsTheProgramAtOnce)
{
    if (GetParam().ctrlX) {
        headless::Ctrl('x');
    } else {
        headless::Menu(IDM_EXIT);
    }
    // Never reached if the program has ended.
    headless::Ctrl('a');
    RunWindow();

    EXPECT_TRUE(headless::Dialogs().empty());
    EXPECT_TRUE(headless::Boxes().empty());
}

INSTANTIATE_TEST_SUITE_P(Commands, ExitBy,
                         ::testing::Values(ExitWay{"CtrlX", true}, ExitWay{"MenuExit", false}));

TEST_F(Commands, OtherCommandIdsAreAnsweredZeroAndDoNothing)
{
    viewMode = VIEW_TEAM;
    currentTeam = 1;
    const std::vector<USHORT> ids = {0, IDM_OPTIONS, IDM_HELP, 3, 10, 16, 100, 200, 0xFFFF};
    std::vector<MRESULT> answers;

    MarkPaints();
    headless::Call([&] {
        for (USHORT id : ids) {
            answers.push_back(
                WinSendMsg(hwndClient, WM_COMMAND, MPFROMSHORT(static_cast<SHORT>(id)), 0));
        }
    });
    MarkPaints();
    headless::Ctrl('a');  // the program still runs
    headless::Escape();
    RunWindow();

    ASSERT_EQ(answers.size(), ids.size());
    for (std::size_t i = 0; i < ids.size(); ++i) {
        EXPECT_EQ(answers[i], 0) << "id " << ids[i];
    }
    ASSERT_EQ(marks.size(), 2u);
    EXPECT_EQ(marks[1], marks[0]);
    ASSERT_EQ(headless::Dialogs().size(), 1u);
    EXPECT_EQ(headless::Dialogs()[0].templateId, IDD_ABOUT);
    EXPECT_EQ(viewMode, VIEW_TEAM);
    EXPECT_EQ(currentTeam, 1);
}

TEST_F(Commands, ChoiceDialogEndingFalseLeavesTheMainWindowAlone)
{
    const std::vector<std::function<void()>> opens = {
        [] { headless::Ctrl('y'); }, [] { headless::Ctrl('b'); }, [] { headless::Ctrl('t'); }};
    MarkPaints();
    for (const auto& open : opens) {
        open();
        headless::PressButton(DID_CANCEL);
    }
    MarkPaints();
    RunWindow();

    ASSERT_EQ(headless::Dialogs().size(), 3u);
    for (const headless::Dialog& d : headless::Dialogs()) {
        EXPECT_EQ(d.result, FALSE) << "template " << d.templateId;
    }
    ASSERT_EQ(marks.size(), 2u);
    EXPECT_EQ(marks[1], marks[0]);
}

}  // namespace
}  // namespace dialogtest
