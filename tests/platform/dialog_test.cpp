// The dialog manager and its controls: templates, focus, keys, results, entry fields
// and list boxes, driven through the headless script.
#include "tests/platform/platform_fixture.h"

#include <gmock/gmock.h>

#include <cstring>

using namespace platformtest;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

namespace {

// Fills the dialog's list at WM_INITDLG; answers `initAnswer`.
void FillListAtInit(std::vector<const char*> items, MRESULT initAnswer = FALSE)
{
    SetDialogHandler(
        [items, initAnswer](HWND dlg, ULONG msg, MPARAM, MPARAM, bool& handled) -> MRESULT {
            if (msg != WM_INITDLG)
                return 0;
            for (const char* item : items)
                WinSendDlgItemMsg(dlg, LIST, LM_INSERTITEM, MPFROMSHORT(LIT_END), MPFROMP(item));
            if (initAnswer)
                WinSetFocus(HWND_DESKTOP, WinWindowFromID(dlg, LIST));
            handled = true;
            return initAnswer;
        });
}

// The notifications the dialog received from its list, as codes.
std::vector<USHORT> ListNotifications()
{
    std::vector<USHORT> codes;
    for (const Msg& m : DialogLog())
        if (m.msg == WM_CONTROL && SHORT1FROMMP(m.mp1) == LIST)
            codes.push_back(USHORT(SHORT2FROMMP(m.mp1)));
    return codes;
}

const winsys::Window& W(HWND hwnd)
{
    static const winsys::Window none{};
    const winsys::Window* w = winsys::Find(hwnd);
    return w != nullptr ? *w : none;
}

HWND Dialog() { return winsys::ActiveModal(); }
HWND Item(USHORT id) { return WinWindowFromID(Dialog(), id); }

}  // namespace

class DialogTest : public PlatformTest {
protected:
    void SetUp() override
    {
        PlatformTest::SetUp();
        CreateMain();
        WinSetWindowPos(frame, NULLHANDLE, 80, 100, 500, 370, SWP_SIZE | SWP_MOVE);
        WinSetFocus(HWND_DESKTOP, client);
    }
    ULONG Open(ULONG id = DIALOG, void* params = nullptr)
    {
        return WinDlgBox(HWND_DESKTOP, client, TestDlgProc, 0, id, params);
    }
};

TEST_F(DialogTest, TemplateUnitsBecomePixelsAndTheDialogIsCentredOverTheOwner)
{
    RECTL dlg{}, entry{}, list{}, ok{};
    headless::Call([&] {
        dlg = winsys::ScreenRect(Dialog());
        entry = winsys::ScreenRect(Item(ENTRY));
        list = winsys::ScreenRect(Item(LIST));
        ok = winsys::ScreenRect(Item(DID_OK));
        EXPECT_EQ(W(Dialog()).text, "Choose");
        EXPECT_EQ(W(Item(ENTRY)).text, "19");
        EXPECT_EQ(W(Item(DID_OK)).text, "OK");
    });
    Open();
    // 214 x 82 units are 428 x 164 pixels, centred over the frame at (80, 100) 500 x 370.
    EXPECT_EQ(dlg.xLeft, 80 + (500 - 428) / 2);
    EXPECT_EQ(dlg.yBottom, 100 + (370 - 164) / 2);
    EXPECT_EQ(dlg.xRight - dlg.xLeft, 428);
    EXPECT_EQ(dlg.yTop - dlg.yBottom, 164);
    EXPECT_EQ(entry.xLeft - dlg.xLeft, 80);
    EXPECT_EQ(entry.yBottom - dlg.yBottom, 92);
    EXPECT_EQ(entry.xRight - entry.xLeft, 160);
    EXPECT_EQ(entry.yTop - entry.yBottom, 16);
    EXPECT_EQ(list.xLeft - dlg.xLeft, 260);
    EXPECT_EQ(list.yTop - list.yBottom, 128);
    EXPECT_EQ(ok.xLeft - dlg.xLeft, 32);
    EXPECT_EQ(ok.yBottom - dlg.yBottom, 40);
}

TEST_F(DialogTest, DialogStaysOnTheScreen)
{
    WinSetWindowPos(frame, NULLHANDLE, -300, 700, 500, 370, SWP_MOVE);
    RECTL dlg{};
    headless::Call([&] { dlg = winsys::ScreenRect(Dialog()); });
    Open();
    EXPECT_EQ(dlg.xLeft, 0);
    EXPECT_EQ(dlg.yTop, 768);
}

TEST_F(DialogTest, MissingTemplateIsAnError)
{
    EXPECT_EQ(Open(999), MBID_ERROR);
    EXPECT_THAT(DialogLog(), IsEmpty());
}

TEST_F(DialogTest, InitDialogFalseFocusesTheFirstTabStop)
{
    int params = 5;
    ULONG focused = 0, offered = 0;
    bool frameDisabled = false;
    headless::Call([&] {
        focused = W(winsys::FocusWindow()).id;
        offered = W(HWND(DialogLog().at(0).mp1)).id;
        frameDisabled = !WinIsWindowEnabled(frame);
    });
    Open(DIALOG, &params);
    ASSERT_FALSE(DialogLog().empty());
    const Msg& init = DialogLog()[0];
    EXPECT_EQ(init.msg, WM_INITDLG);
    EXPECT_EQ(offered, ENTRY);
    EXPECT_EQ(PVOIDFROMMP(init.mp2), &params);
    EXPECT_EQ(focused, ENTRY);
    EXPECT_TRUE(frameDisabled);
    EXPECT_TRUE(WinIsWindowEnabled(frame));
    EXPECT_EQ(winsys::FocusWindow(), client);
}

TEST_F(DialogTest, InitDialogTrueKeepsTheFocusItSet)
{
    FillListAtInit({"a"}, TRUE);
    ULONG focused = 0;
    headless::Call([&] { focused = W(winsys::FocusWindow()).id; });
    Open();
    EXPECT_EQ(focused, LIST);
}

TEST_F(DialogTest, DialogWithoutTabStopsTakesTheFocusItselfAndShowsTheIcon)
{
    bool dialogFocused = false;
    const ICONDEF* icon = nullptr;
    LONG iconWidth = 0;
    headless::Call([&] {
        dialogFocused = winsys::FocusWindow() == Dialog();
        for (HWND child : W(Dialog()).children)
            if (W(child).icon != nullptr) {
                icon = W(child).icon;
                iconWidth = W(child).cx;
            }
    });
    headless::Enter();  // no default button: nothing
    headless::Escape();
    EXPECT_EQ(Open(NO_STOP_DIALOG), DID_CANCEL);
    EXPECT_TRUE(dialogFocused);
    ASSERT_NE(icon, nullptr);
    EXPECT_EQ(icon->id, ICON);
    EXPECT_EQ(iconWidth, 64);
}

struct EndCase {
    const char* name;
    std::function<void()> script;
    ULONG result;
};
void PrintTo(const EndCase& c, std::ostream* os) { *os << c.name; }

class DialogEnds : public DialogTest, public ::testing::WithParamInterface<EndCase> {};

TEST_P(DialogEnds, WithTheCommandOfTheWayOut)
{
    GetParam().script();
    EXPECT_EQ(Open(), GetParam().result);
    ASSERT_EQ(headless::Dialogs().size(), 1u);
    EXPECT_EQ(headless::Dialogs()[0].templateId, DIALOG);
    EXPECT_EQ(headless::Dialogs()[0].result, GetParam().result);
    EXPECT_EQ(winsys::ActiveModal(), NULLHANDLE);
    EXPECT_EQ(winsys::FocusWindow(), client);
}

INSTANTIATE_TEST_SUITE_P(
    Ways, DialogEnds,
    ::testing::Values(
        EndCase{"OkButton", [] { headless::PressButton(DID_OK); }, DID_OK},
        EndCase{"CancelButton", [] { headless::PressButton(DID_CANCEL); }, DID_CANCEL},
        EndCase{"EnterInTheEntry", [] { headless::Enter(); }, DID_OK},
        EndCase{"KeypadEnter", [] { headless::KeyPress(VK_ENTER, '\r'); }, DID_OK},
        EndCase{"Escape", [] { headless::Escape(); }, DID_CANCEL},
        EndCase{"CloseButton", [] { headless::Call([] { winsys::input::Close(Dialog()); }); },
                DID_CANCEL},
        EndCase{"TabToCancelThenEnter",
                [] {
                    for (int i = 0; i < 3; ++i)
                        headless::KeyPress(VK_TAB, '\t');
                    headless::Enter();
                },
                DID_CANCEL},
        EndCase{"BacktabToCancelThenSpace",
                [] {
                    headless::KeyPress(VK_BACKTAB);
                    headless::Char(' ');
                },
                DID_CANCEL},
        EndCase{"ScriptRunsOut", [] {}, DID_CANCEL}));

TEST_F(DialogTest, DismissGivesItsResultAndDefaultProcessingEndsWithTheCommandId)
{
    SetDialogHandler([](HWND dlg, ULONG msg, MPARAM mp1, MPARAM, bool& handled) -> MRESULT {
        if (msg == WM_COMMAND && SHORT1FROMMP(mp1) == DID_OK) {
            WinDismissDlg(dlg, 42);
            handled = true;
        }
        return 0;
    });
    headless::PressButton(DID_OK);
    EXPECT_EQ(Open(), 42u);
    headless::Call([] { WinPostMsg(Dialog(), WM_COMMAND, MPFROMSHORT(77), 0); });
    EXPECT_EQ(Open(), 77u);
}

TEST_F(DialogTest, MainWindowTakesNoInputWhileTheDialogRuns)
{
    headless::Ctrl('o');
    headless::Menu(CMD_OPEN);
    headless::Close();
    headless::PressButton(DID_OK);
    EXPECT_EQ(Open(), DID_OK);
    EXPECT_THAT(Logged(WM_COMMAND), IsEmpty());
    EXPECT_THAT(Logged(WM_CLOSE), IsEmpty());
}

TEST_F(DialogTest, DefaultButtonIsTheFirstMarkedOneOrTheFocusedButton)
{
    // In the buttons dialog only the second button is marked default; the focus starts
    // on the first, which is the default while it has the focus.
    headless::Enter();
    EXPECT_EQ(Open(BUTTONS_DIALOG), 10u);
    headless::KeyPress(VK_TAB, '\t');
    headless::Enter();
    EXPECT_EQ(Open(BUTTONS_DIALOG), 11u);
    headless::KeyPress(VK_TAB, '\t');
    headless::KeyPress(VK_TAB, '\t');  // round to the plain button
    headless::Enter();
    EXPECT_EQ(Open(BUTTONS_DIALOG), 10u);
    // With the focus in an entry field, Enter gives the first marked button.
    headless::Enter();
    EXPECT_EQ(Open(DIALOG), DID_OK);
}

// ---------------------------------------------------------------- entry fields
TEST_F(DialogTest, EntryTakesPrintableCharactersUpToItsLimit)
{
    std::string afterTyping, afterLimit, afterBackspace, afterEdit;
    MRESULT limit = 0;
    headless::Call([&] { limit = WinSendDlgItemMsg(Dialog(), ENTRY, EM_QUERYTEXTLIMIT, 0, 0); });
    headless::KeyPress(VK_END);  // off the selected "19", to the end of the text
    headless::Type("87");
    headless::Call([] { winsys::input::Key(KC_CHAR, 1, 0, 0x07, 0); });  // a control character
    headless::Call([] { winsys::input::Key(KC_CHAR, 1, 0, 0x7F, 0); });
    headless::Call([&] {
        afterTyping = W(Item(ENTRY)).text;
        WinSendDlgItemMsg(Dialog(), ENTRY, EM_SETTEXTLIMIT, MPFROMSHORT(6), 0);
    });
    headless::Type("abcdef");
    headless::Call([&] { afterLimit = W(Item(ENTRY)).text; });
    headless::KeyPress(VK_BACKSPACE, 8);
    headless::Call([&] { afterBackspace = W(Item(ENTRY)).text; });
    headless::SetEntry(ENTRY, "a much longer text");
    headless::Call([&] { afterEdit = W(Item(ENTRY)).text; });
    headless::PressButton(DID_CANCEL);
    Open();
    EXPECT_EQ(limit, 32);
    EXPECT_EQ(afterTyping, "1987");
    EXPECT_EQ(afterLimit, "1987ab");
    EXPECT_EQ(afterBackspace, "1987a");
    EXPECT_EQ(afterEdit, "a much");
}

// An entry that gains the focus has its text selected: typing replaces it, Backspace
// clears it, a cursor key keeps it and moves to the end.
TEST_F(DialogTest, TypingReplacesTheTextSelectedOnFocus)
{
    std::string replaced, cleared;
    headless::Type("1987");
    headless::Call([&] { replaced = W(Item(ENTRY)).text; });
    headless::PressButton(DID_CANCEL);
    Open();
    headless::KeyPress(VK_BACKSPACE, 8);
    headless::Call([&] { cleared = W(Item(ENTRY)).text; });
    headless::PressButton(DID_CANCEL);
    Open();
    EXPECT_EQ(replaced, "1987");
    EXPECT_EQ(cleared, "");
}

TEST_F(DialogTest, QueryDlgItemTextCopiesSizeLessOne)
{
    struct Case {
        LONG size;
        const char* copied;
        ULONG answer;
    };
    std::vector<std::pair<std::string, ULONG>> got;
    headless::Call([&] {
        WinSetDlgItemText(Dialog(), ENTRY, "Orange");
        for (const Case& c :
             {Case{20, "Orange", 6}, Case{7, "Orange", 6}, Case{6, "Orang", 5}, Case{1, "", 0}}) {
            char buffer[24];
            std::memset(buffer, 'x', sizeof buffer);
            const ULONG n = WinQueryDlgItemText(Dialog(), ENTRY, c.size, buffer);
            EXPECT_EQ(n, c.answer) << c.size;
            EXPECT_STREQ(buffer, c.copied) << c.size;
            EXPECT_EQ(buffer[c.size], 'x') << "wrote past the buffer of " << c.size;
        }
        char buffer[4] = "abc";
        EXPECT_EQ(WinQueryDlgItemText(Dialog(), 999, sizeof buffer, buffer), 0u);
        EXPECT_STREQ(buffer, "");
    });
    headless::Escape();
    Open();
}

// ---------------------------------------------------------------- list boxes
TEST_F(DialogTest, ListInsertSelectQueryAndDelete)
{
    headless::Call([] {
        const HWND d = Dialog();
        EXPECT_EQ(WinSendDlgItemMsg(d, LIST, LM_INSERTITEM, MPFROMSHORT(LIT_END), MPFROMP("Gator")),
                  0);
        EXPECT_EQ(
            WinSendDlgItemMsg(d, LIST, LM_INSERTITEM, MPFROMSHORT(LIT_END), MPFROMP("Orange")), 1);
        EXPECT_EQ(WinSendDlgItemMsg(d, LIST, LM_INSERTITEM, MPFROMSHORT(LIT_END), MPFROMP("Rose")),
                  2);
        EXPECT_EQ(WinSendDlgItemMsg(d, LIST, LM_QUERYITEMCOUNT, 0, 0), 3);
        EXPECT_EQ(
            SHORT1FROMMR(WinSendDlgItemMsg(d, LIST, LM_QUERYSELECTION, MPFROMSHORT(LIT_FIRST), 0)),
            LIT_NONE);
        DialogLog().clear();
        WinSendDlgItemMsg(d, LIST, LM_SELECTITEM, MPFROMSHORT(2), MPFROMSHORT(TRUE));
        EXPECT_EQ(SHORT1FROMMR(WinSendDlgItemMsg(d, LIST, LM_QUERYSELECTION, 0, 0)), 2);
        ASSERT_EQ(DialogLog().size(), 1u);
        EXPECT_EQ(DialogLog()[0].msg, WM_CONTROL);
        EXPECT_EQ(DialogLog()[0].mp1, MPFROM2SHORT(LIST, LN_SELECT));
        EXPECT_EQ(HWND(DialogLog()[0].mp2), Item(LIST));
        WinSendDlgItemMsg(d, LIST, LM_SELECTITEM, MPFROMSHORT(2), MPFROMSHORT(FALSE));
        EXPECT_EQ(SHORT1FROMMR(WinSendDlgItemMsg(d, LIST, LM_QUERYSELECTION, 0, 0)), LIT_NONE);
        WinSendDlgItemMsg(d, LIST, LM_SELECTITEM, MPFROMSHORT(1), MPFROMSHORT(TRUE));
        WinSendDlgItemMsg(d, LIST, LM_DELETEALL, 0, 0);
        EXPECT_EQ(WinSendDlgItemMsg(d, LIST, LM_QUERYITEMCOUNT, 0, 0), 0);
        EXPECT_EQ(SHORT1FROMMR(WinSendDlgItemMsg(d, LIST, LM_QUERYSELECTION, 0, 0)), LIT_NONE);
    });
    headless::Escape();
    Open();
}

TEST_F(DialogTest, ListItemTextIsBoundedAndAnInvalidIndexCopiesNothing)
{
    FillListAtInit({"Liberty", "Peach"});
    headless::Call([] {
        struct Case {
            SHORT index, size;
            const char* copied;
            LONG answer;
        };
        for (const Case& c :
             {Case{0, 20, "Liberty", 7}, Case{0, 4, "Lib", 3}, Case{1, 6, "Peach", 5},
              Case{2, 20, "untouched", 0}, Case{-1, 20, "untouched", 0}}) {
            char buffer[20] = "untouched";
            const MRESULT n = WinSendDlgItemMsg(Dialog(), LIST, LM_QUERYITEMTEXT,
                                                MPFROM2SHORT(c.index, c.size), MPFROMP(buffer));
            EXPECT_EQ(n, c.answer) << c.index << "/" << c.size;
            EXPECT_STREQ(buffer, c.copied) << c.index << "/" << c.size;
        }
    });
    headless::Escape();
    Open();
}

struct SearchCase {
    const char* text;
    SHORT start;
    SHORT answer;
};
void PrintTo(const SearchCase& c, std::ostream* os)
{
    *os << '"' << c.text << "\" from ";
    if (c.start == LIT_FIRST)
        *os << "the first";
    else
        *os << c.start;
}

class ListSearch : public DialogTest, public ::testing::WithParamInterface<SearchCase> {};

TEST_P(ListSearch, MatchesWholeTextsIgnoringLetterCase)
{
    FillListAtInit({"Cotton", "Fiesta", "Orange", "Rose", "orange"});
    SHORT answer = 99;
    headless::Call([&] {
        answer = SHORT1FROMMR(WinSendDlgItemMsg(Dialog(), LIST, LM_SEARCHSTRING,
                                                MPFROM2SHORT(0, GetParam().start),
                                                MPFROMP(GetParam().text)));
    });
    headless::Escape();
    Open();
    EXPECT_EQ(answer, GetParam().answer);
}

INSTANTIATE_TEST_SUITE_P(
    Texts, ListSearch,
    ::testing::Values(SearchCase{"Rose", LIT_FIRST, 3}, SearchCase{"rOSE", LIT_FIRST, 3},
                      SearchCase{"ORANGE", LIT_FIRST, 2},
                      SearchCase{"orange", 2, 4},  // after the start
                      SearchCase{"orange", 4, 2},  // and round
                      SearchCase{"Ros", LIT_FIRST, LIT_NONE},
                      SearchCase{"Roses", LIT_FIRST, LIT_NONE}, SearchCase{"", LIT_FIRST, LIT_NONE},
                      SearchCase{"Rose", 5, LIT_ERROR}, SearchCase{"Rose", -2, LIT_ERROR}));

TEST_F(DialogTest, ListSearchOfAnEmptyListFindsNothing)
{
    SHORT answer = 99;
    headless::Call([&] {
        answer = SHORT1FROMMR(WinSendDlgItemMsg(Dialog(), LIST, LM_SEARCHSTRING,
                                                MPFROM2SHORT(0, LIT_FIRST), MPFROMP("Rose")));
    });
    headless::Escape();
    Open();
    EXPECT_EQ(answer, LIT_NONE);
}

struct ClickCase {
    const char* name;
    std::function<void()> script;
    std::vector<USHORT> notifications;
    SHORT selection;
};
void PrintTo(const ClickCase& c, std::ostream* os) { *os << c.name; }

class ListInput : public DialogTest, public ::testing::WithParamInterface<ClickCase> {};

TEST_P(ListInput, SelectsAndNotifiesTheOwner)
{
    FillListAtInit({"Cotton", "Fiesta", "Orange", "Rose"}, TRUE);
    SHORT selection = 99;
    headless::Call([] { DialogLog().clear(); });
    GetParam().script();
    headless::Call([&] {
        selection = SHORT1FROMMR(WinSendDlgItemMsg(Dialog(), LIST, LM_QUERYSELECTION, 0, 0));
    });
    headless::PressButton(DID_CANCEL);
    Open();
    EXPECT_EQ(ListNotifications(), GetParam().notifications);
    EXPECT_EQ(selection, GetParam().selection);
}

INSTANTIATE_TEST_SUITE_P(
    Ways, ListInput,
    ::testing::Values(
        ClickCase{"Click", [] { headless::ClickItem(2); }, {LN_SELECT}, 2},
        ClickCase{"DoubleClick", [] { headless::DoubleClickItem(1); }, {LN_SELECT, LN_ENTER}, 1},
        ClickCase{"DoubleClickOnTheSelected",
                  [] {
                      headless::ClickItem(3);
                      headless::DoubleClickItem(3);
                  },
                  {LN_SELECT, LN_ENTER},
                  3},
        ClickCase{"ClickOutsideTheItems", [] { headless::ClickItem(4); }, {}, LIT_NONE},
        ClickCase{"DownFromNothing", [] { headless::KeyPress(VK_DOWN); }, {LN_SELECT}, 0},
        ClickCase{"DownDownUp",
                  [] {
                      headless::KeyPress(VK_DOWN);
                      headless::KeyPress(VK_DOWN);
                      headless::KeyPress(VK_UP);
                  },
                  {LN_SELECT, LN_SELECT, LN_SELECT},
                  0},
        ClickCase{"UpAtTheTopStays",
                  [] {
                      headless::KeyPress(VK_HOME);
                      headless::KeyPress(VK_UP);
                  },
                  {LN_SELECT},
                  0},
        ClickCase{"End", [] { headless::KeyPress(VK_END); }, {LN_SELECT}, 3},
        ClickCase{"Letter", [] { headless::Char('o'); }, {LN_SELECT}, 2},
        ClickCase{"LetterWithNoItem", [] { headless::Char('z'); }, {}, LIT_NONE},
        ClickCase{"EnterInTheList", [] { headless::Enter(); }, {LN_ENTER}, LIT_NONE}));

TEST_F(DialogTest, MessageBoxFromADialogLeavesTheDialogRunning)
{
    SetDialogHandler([](HWND dlg, ULONG msg, MPARAM mp1, MPARAM, bool& handled) -> MRESULT {
        if (msg == WM_COMMAND && SHORT1FROMMP(mp1) == DID_OK) {
            DosBeep(800, 100);
            WinMessageBox(HWND_DESKTOP, dlg, "Not on file", "Roze", 1, MB_OK | MB_ICONEXCLAMATION);
            handled = true;
        }
        return 0;
    });
    bool dialogBlocked = false;
    headless::PressButton(DID_OK);
    headless::Call([&] { dialogBlocked = !WinIsWindowEnabled(W(winsys::ActiveModal()).owner); });
    headless::PressButton(DID_OK);  // to the box's owner: dropped while the box runs
    headless::AnswerBox();
    headless::Call([] { EXPECT_EQ(W(Dialog()).kind, winsys::WindowKind::Dialog); });
    headless::PressButton(DID_CANCEL);
    EXPECT_EQ(Open(), DID_CANCEL);
    EXPECT_TRUE(dialogBlocked);
    EXPECT_EQ(headless::Boxes().size(), 1u);
    EXPECT_EQ(headless::Beeps().size(), 1u);
}

TEST_F(DialogTest, ScriptRunningOutEndsBoxesDialogsAndTheProgram)
{
    // A dialog opened from the main loop, a box opened from it: nothing in the script
    // answers them; the run still ends.
    SetHandler([](HWND hwnd, ULONG msg, MPARAM, MPARAM, bool& handled) -> MRESULT {
        if (msg == WM_COMMAND) {
            WinDlgBox(HWND_DESKTOP, hwnd, TestDlgProc, 0, DIALOG, nullptr);
            handled = true;
        }
        return 0;
    });
    SetDialogHandler([](HWND dlg, ULONG msg, MPARAM, MPARAM, bool&) -> MRESULT {
        if (msg == WM_INITDLG)
            WinPostMsg(dlg, WM_CONTROL, 0, 0);
        if (msg == WM_CONTROL)
            WinMessageBox(HWND_DESKTOP, dlg, "inner", "", 0, MB_OK);
        return 0;
    });
    headless::Ctrl('o');
    RunLoop();
    EXPECT_EQ(headless::Boxes().size(), 1u);
    ASSERT_EQ(headless::Dialogs().size(), 1u);
    EXPECT_EQ(headless::Dialogs()[0].result, DID_CANCEL);
    EXPECT_EQ(Logged(WM_CLOSE).size(), 1u);
}

TEST_F(DialogTest, FrameGeometryFromTheScreenIsTakenEvenWhileADialogRuns)
{
    headless::Resize(400, 300);
    headless::Call([this] { winsys::input::FrameMoved(frame, 20, 30); });
    headless::PressButton(DID_OK);
    Log().clear();
    Open();
    const winsys::Window& f = W(frame);
    EXPECT_EQ(f.x, 20);
    EXPECT_EQ(f.y, 30);
    EXPECT_EQ(f.cx, 400);
    EXPECT_EQ(f.cy, 300);
    ASSERT_EQ(Logged(WM_SIZE).size(), 1u);
    EXPECT_EQ(Logged(WM_SIZE)[0].mp2, MPFROM2SHORT(376, 236));
}

TEST_F(DialogTest, ADialogOpenedFromADialogDisablesItUntilItEnds)
{
    HWND outer = NULLHANDLE;
    bool outerDisabled = false;
    SetDialogHandler([&](HWND dlg, ULONG msg, MPARAM mp1, MPARAM, bool& handled) -> MRESULT {
        if (msg == WM_COMMAND && SHORT1FROMMP(mp1) == DID_OK && outer == NULLHANDLE) {
            outer = dlg;
            EXPECT_EQ(WinDlgBox(HWND_DESKTOP, dlg, TestDlgProc, 0, BUTTONS_DIALOG, nullptr), 11u);
            EXPECT_TRUE(WinIsWindowEnabled(dlg));
            EXPECT_EQ(winsys::ActiveModal(), dlg);
            handled = true;
        }
        return 0;
    });
    headless::PressButton(DID_OK);
    headless::Call([&] { outerDisabled = !WinIsWindowEnabled(outer); });
    headless::PressButton(11);
    headless::PressButton(DID_CANCEL);
    EXPECT_EQ(Open(), DID_CANCEL);
    EXPECT_TRUE(outerDisabled);
    ASSERT_EQ(headless::Dialogs().size(), 2u);
    EXPECT_EQ(headless::Dialogs()[0].templateId, BUTTONS_DIALOG);
    EXPECT_EQ(headless::Dialogs()[1].templateId, DIALOG);
}
