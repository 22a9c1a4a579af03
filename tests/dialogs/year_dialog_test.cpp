// The Year dialog as a user drives it: the leading number of the entry becomes the
// season to show; empty text and Cancel change nothing.
#include "tests/dialogs/dialog_harness.h"

#include <cstring>
#include <ostream>
#include <string>

namespace dialogtest {
namespace {

using YearDialog = DialogTest;

struct YearCase {
    const char* name;
    bool untouched;  // OK on the template's "19"
    std::string typed;
    SHORT year;
    std::string remembered;  // yearText afterwards
};

void PrintTo(const YearCase& c, std::ostream* os) { *os << c.name; }

class YearNumber : public DialogTest, public ::testing::WithParamInterface<YearCase> {};

TEST_P(YearNumber, OkShowsTheLeadingNumberFromTheTop)
{
    const YearCase& c = GetParam();
    viewMode = VIEW_TEAM;
    currentTeam = 2;
    scrollX = 24;
    scrollLine = 3;

    MarkPaints();
    headless::Ctrl('y');
    if (!c.untouched) {
        headless::SetEntry(IDC_YEAR_ENTRY, c.typed);
    }
    headless::PressButton(DID_OK);
    MarkPaints();
    RunWindow();

    ASSERT_EQ(headless::Dialogs().size(), 1u);
    EXPECT_EQ(headless::Dialogs()[0].templateId, IDD_YEAR);
    EXPECT_EQ(headless::Dialogs()[0].result, TRUE);
    EXPECT_EQ(currentYear, c.year);
    EXPECT_EQ(std::string(yearText), c.remembered);
    EXPECT_EQ(viewMode, VIEW_YEAR);
    EXPECT_EQ(scrollX, 0);
    EXPECT_EQ(scrollLine, 0);
    EXPECT_EQ(currentTeam, 2);
    ASSERT_EQ(marks.size(), 2u);
    EXPECT_GT(marks[1], marks[0]) << "the main window is repainted";
    EXPECT_TRUE(headless::Beeps().empty());
    EXPECT_TRUE(headless::Boxes().empty());
}

INSTANTIATE_TEST_SUITE_P(
    Texts, YearNumber,
    ::testing::Values(YearCase{"Untouched", true, "", 19, "19"},
                      YearCase{"Plain", false, "1987", 1987, "1987"},
                      YearCase{"BlanksTabsThenLetter", false, "  \t1987x", 1987, "  \t1987x"},
                      YearCase{"PlusSign", false, "+1990", 1990, "+1990"},
                      YearCase{"MinusSign", false, "-1988", -1988, "-1988"},
                      YearCase{"NoDigits", false, "abc", 0, "abc"},
                      YearCase{"SignWithoutDigits", false, "-x12", 0, "-x12"},
                      YearCase{"TwoSigns", false, "+-1985", 0, "+-1985"},
                      YearCase{"BlankAfterSign", false, "- 5", 0, "- 5"},
                      YearCase{"DigitsThenBlank", false, "19 87", 19, "19 87"},
                      // Only 9 characters are read: 123456789 keeps its low 16 bits.
                      YearCase{"TenCharactersReadAsNine", false, "1234567890", -13035, "123456789"},
                      YearCase{"Low16Bits", false, "65537", 1, "65537"},
                      YearCase{"NegativeWraps", false, "-32769", 32767, "-32769"}));

TEST_F(YearDialog, OpensWithNineteenWhateverWasEnteredBefore)
{
    std::strcpy(yearText, "1987");
    std::string shown;
    headless::Ctrl('y');
    headless::Call([&] {
        const winsys::Window* entry = DialogControl(IDC_YEAR_ENTRY);
        ASSERT_NE(entry, nullptr);
        shown = entry->text;
        EXPECT_EQ(winsys::FocusWindow(), entry->hwnd) << "the entry has the focus";
    });
    headless::Enter();
    RunWindow();

    EXPECT_EQ(shown, "19");
    ASSERT_EQ(headless::Dialogs().size(), 1u);
    EXPECT_EQ(headless::Dialogs()[0].result, TRUE);
    EXPECT_EQ(currentYear, 19);
    EXPECT_EQ(viewMode, VIEW_YEAR);
}

TEST_F(YearDialog, OkWithEmptyTextEndsFalseAndEmptiesTheRememberedYear)
{
    std::strcpy(yearText, "1987");
    viewMode = VIEW_BOWL;
    currentBowl = 3;
    currentYear = 1987;
    scrollX = 16;
    scrollLine = 2;

    MarkPaints();
    headless::Ctrl('y');
    headless::SetEntry(IDC_YEAR_ENTRY, "");
    headless::PressButton(DID_OK);
    MarkPaints();
    RunWindow();

    ASSERT_EQ(headless::Dialogs().size(), 1u);
    EXPECT_EQ(headless::Dialogs()[0].result, FALSE);
    EXPECT_STREQ(yearText, "");
    EXPECT_EQ(viewMode, VIEW_BOWL);
    EXPECT_EQ(currentBowl, 3);
    EXPECT_EQ(currentYear, 1987);
    EXPECT_EQ(scrollX, 16);
    EXPECT_EQ(scrollLine, 2);
    ASSERT_EQ(marks.size(), 2u);
    EXPECT_EQ(marks[1], marks[0]) << "nothing is repainted";
}

struct CancelWay {
    const char* name;
    bool escape;  // else the Cancel button
};
void PrintTo(const CancelWay& w, std::ostream* os) { *os << w.name; }

class YearCancel : public DialogTest, public ::testing::WithParamInterface<CancelWay> {};

TEST_P(YearCancel, CancelOrEscapeChangesNothing)
{
    const bool escape = GetParam().escape;
    std::strcpy(yearText, "1990");
    viewMode = VIEW_YEAR;
    currentYear = 1990;
    scrollLine = 4;

    MarkPaints();
    headless::Menu(IDM_YEAR);
    headless::SetEntry(IDC_YEAR_ENTRY, "1985");
    if (escape) {
        headless::Escape();
    } else {
        headless::PressButton(DID_CANCEL);
    }
    MarkPaints();
    RunWindow();

    ASSERT_EQ(headless::Dialogs().size(), 1u);
    EXPECT_EQ(headless::Dialogs()[0].result, FALSE);
    EXPECT_STREQ(yearText, "1990");
    EXPECT_EQ(currentYear, 1990);
    EXPECT_EQ(viewMode, VIEW_YEAR);
    EXPECT_EQ(scrollLine, 4);
    ASSERT_EQ(marks.size(), 2u);
    EXPECT_EQ(marks[1], marks[0]);
}

INSTANTIATE_TEST_SUITE_P(Keys, YearCancel,
                         ::testing::Values(CancelWay{"CancelButton", false},
                                           CancelWay{"Escape", true}));

}  // namespace
}  // namespace dialogtest
