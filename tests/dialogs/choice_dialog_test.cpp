// The Bowl and Team dialogs as a user drives them. Both are run by every test that
// describes what they share; the cases where they differ name the dialog.
#include "tests/dialogs/dialog_harness.h"

#include <cctype>
#include <cstring>
#include <ostream>
#include <string>
#include <vector>

namespace dialogtest {
namespace {

struct Twin {
    const char* name;
    char key;  // the accelerator letter
    USHORT command;
    ULONG templateId;
    USHORT entryId;
    USHORT listId;
    char* remembered;  // bowlText or teamText
    SHORT* index;      // currentBowl or currentTeam
    std::uint8_t view;
    ULONG beep;
    const char* notFound;
    ULONG emptyOkResult;
    std::vector<std::string> (*names)();
};

std::vector<std::string> BowlNames() { return SampleNames().bowls; }

std::vector<std::string> TeamNames() { return SampleNames().teams; }

const Twin bowl{
    "Bowl",   'b',          IDM_BOWL,  IDD_BOWL, IDC_BOWL_ENTRY,           IDC_BOWL_LIST,
    bowlText, &currentBowl, VIEW_BOWL, 800,      "Bowl games not on file", 1,
    BowlNames};
const Twin team{"Team",   't',          IDM_TEAM,  IDD_TEAM, IDC_TEAM_ENTRY,     IDC_TEAM_LIST,
                teamText, &currentTeam, VIEW_TEAM, 900,      "Team not on file", 0,
                TeamNames};

void PrintTo(const Twin& twin, std::ostream* os) { *os << twin.name << " dialog"; }

std::string Upper(std::string text)
{
    for (char& ch : text) {
        ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
    }
    return text;
}

std::string Lower(std::string text)
{
    for (char& ch : text) {
        ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
    }
    return text;
}

// Every other letter's case turned over.
std::string Alternating(std::string text)
{
    for (std::size_t k = 0; k < text.size(); k += 2) {
        const auto ch = static_cast<unsigned char>(text[k]);
        text[k] = static_cast<char>(std::islower(ch) ? std::toupper(ch) : std::tolower(ch));
    }
    return text;
}

void Remember(const Twin& t, const std::string& text)
{
    std::memset(t.remembered, 0, 20);
    std::strncpy(t.remembered, text.c_str(), 19);
}

// What a Call step saw of the open dialog.
struct Seen {
    bool open = false;
    std::vector<std::string> items;
    SHORT selection = LIT_NONE;
    std::string entry;
    SHORT textLimit = 0;
    bool listHasFocus = false;
};

class ChoiceDialog : public DialogTest, public ::testing::WithParamInterface<Twin> {
protected:
    const Twin& t() const { return GetParam(); }
    std::string Name(std::size_t i) const { return t().names()[i]; }

    void Open() { headless::Ctrl(t().key); }

    void Look(Seen& seen)
    {
        const Twin twin = t();
        headless::Call([&seen, twin] {
            const winsys::Window* list = DialogControl(twin.listId);
            const winsys::Window* entry = DialogControl(twin.entryId);
            seen.open = list != nullptr && entry != nullptr;
            if (!seen.open) {
                return;
            }
            seen.items = list->items;
            seen.selection = list->selection;
            seen.entry = entry->text;
            seen.textLimit = entry->textLimit;
            seen.listHasFocus = winsys::FocusWindow() == list->hwnd;
        });
    }

    void FocusList()
    {
        const USHORT id = t().listId;
        headless::Call([id] {
            const winsys::Window* list = DialogControl(id);
            ASSERT_NE(list, nullptr);
            WinSetFocus(HWND_DESKTOP, list->hwnd);
        });
    }

    void ExpectResult(ULONG result)
    {
        ASSERT_EQ(headless::Dialogs().size(), 1u);
        EXPECT_EQ(headless::Dialogs()[0].templateId, t().templateId);
        EXPECT_EQ(headless::Dialogs()[0].result, result);
    }

    void ExpectRepainted(bool repainted)
    {
        ASSERT_EQ(marks.size(), 2u);
        if (repainted) {
            EXPECT_GT(marks[1], marks[0]) << "the main window is repainted";
        } else {
            EXPECT_EQ(marks[1], marks[0]) << "the main window is not repainted";
        }
    }

    // A view of something else, scrolled, as the dialog finds it.
    void ShowOtherView()
    {
        viewMode = VIEW_YEAR;
        currentYear = 1987;
        scrollX = 40;
        scrollLine = 5;
    }
};

TEST_P(ChoiceDialog, FirstOpeningListsTheCatalogueWithNothingSelected)
{
    Seen seen;
    Open();
    Look(seen);
    headless::Escape();
    RunWindow();

    ASSERT_TRUE(seen.open);
    EXPECT_EQ(seen.items, t().names());
    EXPECT_EQ(seen.selection, LIT_NONE);
    EXPECT_EQ(seen.entry, "");
    EXPECT_EQ(seen.textLimit, 20);
    EXPECT_TRUE(seen.listHasFocus);
    ExpectResult(FALSE);
    EXPECT_EQ(*t().index, 0);
}

TEST_P(ChoiceDialog, OpensOnTheRememberedNameWhereverItStands)
{
    const std::size_t count = t().names().size();
    for (std::size_t i : {std::size_t{0}, std::size_t{3}, count - 1}) {
        SCOPED_TRACE("item " + std::to_string(i));
        headless::Reset();
        Remember(t(), Name(i));
        *t().index = 0;
        Seen seen;
        Open();
        Look(seen);
        headless::Escape();
        RunWindow();

        ASSERT_TRUE(seen.open);
        EXPECT_EQ(seen.selection, static_cast<SHORT>(i));
        EXPECT_EQ(seen.entry, Name(i)) << "selecting puts the name into the entry";
        EXPECT_TRUE(seen.listHasFocus);
        ExpectResult(FALSE);
        EXPECT_EQ(*t().index, static_cast<SHORT>(i));
    }
}

TEST_P(ChoiceDialog, RememberedNameMatchesOnlyInTheCatalogueCase)
{
    Remember(t(), Lower(Name(2)));
    Seen seen;
    Open();
    Look(seen);
    headless::Escape();
    RunWindow();

    ASSERT_TRUE(seen.open);
    EXPECT_EQ(seen.selection, LIT_NONE);
    EXPECT_EQ(seen.entry, "");
}

struct Typed {
    const char* label;
    std::string text;
    std::size_t found;  // index of the item it names
};

TEST_P(ChoiceDialog, OkWithANameOnFileShowsItFromTheTop)
{
    const std::vector<Typed> cases = {
        {"exact", Name(4), 4},
        {"upper case", Upper(Name(1)), 1},
        {"alternating case", Alternating(Name(0)), 0},
    };
    for (const Typed& c : cases) {
        const std::string& text = c.text;
        SCOPED_TRACE(std::string(c.label) + ": " + text);
        headless::Reset();
        marks.clear();
        Remember(t(), "");
        ShowOtherView();
        *t().index = 3;

        MarkPaints();
        Open();
        headless::SetEntry(t().entryId, text);
        headless::PressButton(DID_OK);
        MarkPaints();
        RunWindow();

        ExpectResult(TRUE);
        EXPECT_EQ(*t().index, static_cast<SHORT>(c.found));
        EXPECT_EQ(viewMode, t().view);
        EXPECT_EQ(scrollX, 0);
        EXPECT_EQ(scrollLine, 0);
        EXPECT_EQ(std::string(t().remembered), text) << "the text as typed is remembered";
        ExpectRepainted(true);
        EXPECT_TRUE(headless::Boxes().empty());
        EXPECT_TRUE(headless::Beeps().empty());
    }
}

TEST_P(ChoiceDialog, NameNotOnFileIsReportedAndTheDialogStaysOpen)
{
    // The beginning of a name without the rest is not on file.
    const std::string typed = Name(4).substr(0, 3);
    viewMode = t().view;
    *t().index = 3;
    scrollX = 40;
    scrollLine = 5;

    Seen afterBox;
    std::uint8_t modeAfterBox = 0xFF;
    SHORT indexAfterBox = -5;
    MarkPaints();
    Open();
    headless::SetEntry(t().entryId, typed);
    headless::PressButton(DID_OK);
    headless::AnswerBox();
    Look(afterBox);
    const Twin twin = t();
    headless::Call([&, twin] {
        modeAfterBox = viewMode;
        indexAfterBox = *twin.index;
    });
    MarkPaints();
    headless::PressButton(DID_CANCEL);
    MarkPaints();
    RunWindow();

    ASSERT_EQ(headless::Beeps().size(), 1u);
    EXPECT_EQ(headless::Beeps()[0].frequency, t().beep);
    EXPECT_EQ(headless::Beeps()[0].duration, 100u);
    ASSERT_EQ(headless::Boxes().size(), 1u);
    const headless::Box& box = headless::Boxes()[0];
    EXPECT_EQ(box.text, t().notFound);
    EXPECT_EQ(box.caption, typed);
    EXPECT_EQ(box.style, MB_OK | MB_ICONEXCLAMATION);
    EXPECT_EQ(box.owner, hwndClient);
    EXPECT_EQ(box.id, 1u);

    ASSERT_TRUE(afterBox.open) << "the dialog is still open after the box";
    EXPECT_EQ(afterBox.entry, typed);
    EXPECT_EQ(modeAfterBox, VIEW_TITLE);
    EXPECT_EQ(indexAfterBox, 0);

    ExpectResult(FALSE);
    EXPECT_EQ(viewMode, VIEW_TITLE);
    EXPECT_EQ(*t().index, 0);
    EXPECT_EQ(scrollX, 0);
    EXPECT_EQ(scrollLine, 0);
    // The title screen is shown behind the open dialog at once; Cancel repaints nothing more.
    ASSERT_EQ(marks.size(), 3u);
    EXPECT_GT(marks[1], marks[0]) << "the main window is repainted behind the dialog";
    EXPECT_EQ(marks[2], marks[1]) << "Cancel does not repaint the main window";
}

TEST_P(ChoiceDialog, AnotherTryAfterANameNotOnFile)
{
    Open();
    headless::SetEntry(t().entryId, "Nowhere");
    headless::PressButton(DID_OK);
    headless::AnswerBox();
    headless::SetEntry(t().entryId, Name(5));
    headless::PressButton(DID_OK);
    RunWindow();

    EXPECT_EQ(headless::Boxes().size(), 1u);
    ExpectResult(TRUE);
    EXPECT_EQ(*t().index, 5);
    EXPECT_EQ(viewMode, t().view);
}

TEST_P(ChoiceDialog, OkWithAnEmptyEntryKeepsTheViewAndTheClickedIndex)
{
    ShowOtherView();
    MarkPaints();
    Open();
    headless::ClickItem(2);
    headless::SetEntry(t().entryId, "");
    headless::PressButton(DID_OK);
    MarkPaints();
    RunWindow();

    // The Bowl dialog leaves this to default processing, which ends it with OK's id.
    ExpectResult(t().emptyOkResult);
    ExpectRepainted(t().emptyOkResult != 0);
    EXPECT_EQ(*t().index, 2);
    EXPECT_EQ(viewMode, VIEW_YEAR);
    EXPECT_EQ(scrollX, 40);
    EXPECT_EQ(scrollLine, 5);
    EXPECT_STREQ(t().remembered, "");
    EXPECT_TRUE(headless::Boxes().empty());
    EXPECT_TRUE(headless::Beeps().empty());
}

TEST_P(ChoiceDialog, ClickPutsTheNameIntoTheEntryAndCancelKeepsTheIndex)
{
    ShowOtherView();
    Seen seen;
    MarkPaints();
    Open();
    headless::ClickItem(3);
    Look(seen);
    headless::PressButton(DID_CANCEL);
    MarkPaints();
    RunWindow();

    ASSERT_TRUE(seen.open);
    EXPECT_EQ(seen.selection, 3);
    EXPECT_EQ(seen.entry, Name(3));
    ExpectResult(FALSE);
    EXPECT_EQ(*t().index, 3);
    EXPECT_EQ(viewMode, VIEW_YEAR);
    EXPECT_EQ(scrollX, 40);
    EXPECT_STREQ(t().remembered, "") << "Cancel does not read the entry";
    ExpectRepainted(false);
}

TEST_P(ChoiceDialog, DoubleClickShowsThatItemAndTheNextOpeningSelectsIt)
{
    ShowOtherView();
    Seen reopened;
    MarkPaints();
    Open();
    headless::DoubleClickItem(1);
    MarkPaints();
    Open();
    Look(reopened);
    headless::Escape();
    RunWindow();

    ASSERT_EQ(headless::Dialogs().size(), 2u);
    EXPECT_EQ(headless::Dialogs()[0].result, TRUE);
    EXPECT_EQ(headless::Dialogs()[1].result, FALSE);
    ExpectRepainted(true);
    EXPECT_EQ(*t().index, 1);
    EXPECT_EQ(viewMode, t().view);
    EXPECT_EQ(scrollX, 0);
    EXPECT_EQ(scrollLine, 0);
    EXPECT_EQ(std::string(t().remembered), Name(1));
    ASSERT_TRUE(reopened.open);
    EXPECT_EQ(reopened.selection, 1);
    EXPECT_EQ(reopened.entry, Name(1));
}

TEST_P(ChoiceDialog, EnterInTheListShowsTheSelectedItem)
{
    ShowOtherView();
    MarkPaints();
    Open();
    headless::ClickItem(4);
    headless::Enter();
    MarkPaints();
    RunWindow();

    ExpectResult(TRUE);
    ExpectRepainted(true);
    EXPECT_EQ(*t().index, 4);
    EXPECT_EQ(viewMode, t().view);
    EXPECT_EQ(scrollLine, 0);
    EXPECT_EQ(std::string(t().remembered), Name(4));
}

TEST_P(ChoiceDialog, EnterInTheListAfterTheNameWasEditedStillShowsTheSelection)
{
    // The index comes from the list; the entry only decides whether the view changes.
    ShowOtherView();
    Open();
    headless::ClickItem(4);
    headless::SetEntry(t().entryId, "");
    FocusList();
    headless::Enter();
    RunWindow();

    ExpectResult(TRUE);
    EXPECT_EQ(*t().index, 4);
    EXPECT_EQ(viewMode, VIEW_YEAR);
    EXPECT_EQ(scrollX, 40);
}

struct NoSelection {
    const char* label;
    bool typeName;      // type the name of item 2 in lower case
    std::string typed;  // otherwise this
    ULONG result;
    bool viewChanges;
};

TEST_P(ChoiceDialog, EnterInTheListWithNothingSelected)
{
    const std::vector<NoSelection> cases = {
        {"empty entry", false, "", TRUE, false},
        {"name on file", true, "", TRUE, true},
        {"name not on file", false, "Nowhere", FALSE, false},
    };
    for (const NoSelection& c : cases) {
        SCOPED_TRACE(c.label);
        headless::Reset();
        Remember(t(), "");
        ShowOtherView();
        *t().index = 3;
        const std::string typed = c.typeName ? Lower(Name(2)) : c.typed;
        Open();
        if (!typed.empty()) {
            headless::SetEntry(t().entryId, typed);
        }
        FocusList();
        headless::Enter();
        RunWindow();

        ExpectResult(c.result);
        EXPECT_EQ(std::string(t().remembered), typed);
        EXPECT_TRUE(headless::Boxes().empty());
        EXPECT_TRUE(headless::Beeps().empty());
        if (c.viewChanges) {
            EXPECT_EQ(*t().index, 2);
            EXPECT_EQ(viewMode, t().view);
            EXPECT_EQ(scrollX, 0);
            EXPECT_EQ(scrollLine, 0);
        } else {
            EXPECT_EQ(*t().index, 3);
            EXPECT_EQ(viewMode, VIEW_YEAR);
            EXPECT_EQ(scrollX, 40);
            EXPECT_EQ(scrollLine, 5);
        }
    }
}

TEST_P(ChoiceDialog, EntryTakesTwentyCharactersOfWhichNineteenAreRead)
{
    const std::string typed = "ABCDEFGHIJKLMNOPQRSTUVWXY";
    Seen seen;
    Open();
    headless::SetEntry(t().entryId, typed);
    Look(seen);
    headless::PressButton(DID_OK);
    headless::AnswerBox();
    headless::PressButton(DID_CANCEL);
    RunWindow();

    ASSERT_TRUE(seen.open);
    EXPECT_EQ(seen.entry, typed.substr(0, 20));
    EXPECT_EQ(std::string(t().remembered), typed.substr(0, 19));
    ASSERT_EQ(headless::Boxes().size(), 1u);
    EXPECT_EQ(headless::Boxes()[0].caption, typed.substr(0, 19));
}

TEST_P(ChoiceDialog, EmptyCatalogueGivesAnEmptyListAndNothingIsOnFile)
{
    InstallCatalogue(CatalogueNames{});
    Seen seen;
    Open();
    Look(seen);
    headless::SetEntry(t().entryId, Name(0));
    headless::PressButton(DID_OK);
    headless::AnswerBox();
    headless::SetEntry(t().entryId, "");
    FocusList();
    headless::Enter();
    RunWindow();

    ASSERT_TRUE(seen.open);
    EXPECT_TRUE(seen.items.empty());
    EXPECT_EQ(seen.selection, LIT_NONE);
    ASSERT_EQ(headless::Boxes().size(), 1u);
    EXPECT_EQ(headless::Boxes()[0].text, t().notFound);
    ExpectResult(TRUE);
    EXPECT_EQ(viewMode, VIEW_TITLE);
    EXPECT_EQ(*t().index, 0);
}

INSTANTIATE_TEST_SUITE_P(Twins, ChoiceDialog, ::testing::Values(bowl, team));

}  // namespace
}  // namespace dialogtest
