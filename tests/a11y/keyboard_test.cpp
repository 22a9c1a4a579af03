// The names a double-click opens, reached with the keyboard: the views mark them (a tag
// on each recorded text) and name the page; Tab, Shift+Tab, Enter and Escape in the main
// window; the page scrolled to the focused name; the focus dropped by Escape, a new view
// and the user's own scrolling. The whole program on the headless driver.
#include "tests/app/app_fixture.h"

#include "platform/core/core.h"

#include <algorithm>
#include <cstring>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

namespace talvotest {
namespace {

class LinkKeysTest : public ProgramTest {
protected:
    void SetUp() override
    {
        ProgramTest::SetUp();
        WriteData(TenSeasons());
    }

    static void ShowYear(SHORT year)
    {
        ShowView(VIEW_YEAR, [year] { return year; });
    }

    // The texts of the main window's last paint drawn with a tag, and their tags.
    static std::vector<std::pair<std::string, LONG>> TaggedTexts()
    {
        std::vector<std::pair<std::string, LONG>> out;
        for (const winsys::DrawOp& op : headless::Drawing())
            if (op.type == winsys::DrawOp::Type::Text && op.tag != 0)
                out.emplace_back(op.text, op.tag);
        return out;
    }

    static std::string ClientName()
    {
        char name[64] = "";
        WinQueryWindowText(hwndClient, sizeof name, name);
        return name;
    }

    // The focused link's box, and whether it lies wholly inside the client window.
    static bool FocusedLinkInside()
    {
        const winsys::Window* client = winsys::Find(hwndClient);
        const winsys::DrawOp* op = winsys::FocusedLink(*client);
        if (op == nullptr)
            return false;
        const RECTL box = winsys::TextBox(*client, *op);
        return box.xLeft >= 0 && box.yBottom >= 0 && box.xRight <= client->cx &&
               box.yTop <= client->cy;
    }

    // Tab, pressed again until the focus is on a link with this text; only Tab. Each
    // press waits for the one before to be taken, so the script runs on past the
    // presses that are not needed.
    static void TabUntil(const std::string& text, int most = 40)
    {
        auto reached = std::make_shared<bool>(false);
        for (int i = 0; i < most; ++i) {
            At([reached] {
                if (*reached)
                    return;
                winsys::input::Key(KC_VIRTUALKEY | KC_CHAR | KC_SCANCODE, 1, 0x0F, 0x09, VK_TAB);
                winsys::input::Key(KC_VIRTUALKEY | KC_CHAR | KC_SCANCODE | KC_KEYUP, 1, 0x0F, 0x09,
                                   VK_TAB);
            });
            At([reached, text] { *reached = *reached || headless::FocusedLinkText() == text; });
        }
        At([reached, text] { ASSERT_TRUE(*reached) << "Tab never reached " << text; });
    }
};

// The year view of 1987 in the ten seasons: its links in drawing order.
const std::vector<std::string> LINKS_1987 = {"Gator",          "LSU", "South Carolina", "Rose",
                                             "Michigan State", "USC"};

TEST_F(LinkKeysTest, ViewsTagExactlyTheTextsTheyRecordAndNameThePage)
{
    struct Case {
        const char* name;
        std::function<void()> show;
        const char* pageName;
    };
    const Case cases[] = {
        {"year", [] { ShowYear(1987); }, "1987 season"},
        {"bowl", [] { ShowBowl("Rose"); }, "Rose Bowl results"},
        {"team", [] { ShowTeam("Iowa"); }, "Iowa"},
        {"title", [] { ShowView(VIEW_TITLE, [] { return SHORT(0); }); }, "Talvorama"},
        {"refused year", [] { ShowYear(2005); }, "Talvorama"},
    };
    for (const Case& c : cases) {
        c.show();
        At([&c] {
            SCOPED_TRACE(c.name);
            std::vector<std::pair<std::string, LONG>> recorded;
            for (SHORT i = 0; i < pickCount; ++i)
                recorded.emplace_back(pickTable[i].text, pickTable[i].kind);
            EXPECT_EQ(TaggedTexts(), recorded);
            EXPECT_EQ(ClientName(), c.pageName);
        });
    }
    At([] { EXPECT_FALSE(pickCount > 0); });  // the title screen came last
    Run();
}

TEST_F(LinkKeysTest, TextsBeyondAFullPickTableAreNotLinks)
{
    // 40 games in one season: 120 names, of which the table holds the first 100.
    std::vector<std::string> lines;
    for (int i = 0; i < 40; ++i) {
        char bowl[16], one[16], two[16];
        std::snprintf(bowl, sizeof bowl, "B%02d", i);
        std::snprintf(one, sizeof one, "T%02d", 2 * i);
        std::snprintf(two, sizeof two, "T%02d", 2 * i + 1);
        lines.push_back(talvo_test::Game(bowl, "12/20/85", one, 21, two, 7));
    }
    WriteData(talvo_test::Lines(lines));
    ShowYear(1985);
    At([] {
        EXPECT_EQ(pickCount, PICK_CAPACITY);
        const auto tagged = TaggedTexts();
        ASSERT_EQ(tagged.size(), std::size_t(PICK_CAPACITY));
        EXPECT_EQ(tagged.back().first, std::string(pickTable[PICK_CAPACITY - 1].text));
    });
    Run();
}

TEST_F(LinkKeysTest, WithoutTabEnterAndEscapeChangeNothing)
{
    ShowYear(1987);
    int paints = 0;
    std::string before;
    At([&] {
        paints = headless::Paints(hwndClient);
        before = headless::DescribeDrawing();
    });
    headless::Enter();
    headless::Escape();
    At([&] {
        EXPECT_EQ(viewMode, VIEW_YEAR);
        EXPECT_EQ(currentYear, 1987);
        EXPECT_EQ(headless::Paints(hwndClient), paints);
        EXPECT_EQ(headless::DescribeDrawing(), before);
        EXPECT_EQ(headless::FocusedLinkText(), "");
    });
    // The title screen has no links: Tab finds none.
    ShowView(VIEW_TITLE, [] { return SHORT(0); });
    headless::Tab();
    At([] { EXPECT_EQ(headless::FocusedLinkText(), ""); });
    Run();
}

TEST_F(LinkKeysTest, TabAndShiftTabWalkTheLinksInDrawingOrderRoundTheEnds)
{
    ShowYear(1987);
    std::vector<std::string> seen;
    for (std::size_t i = 0; i <= LINKS_1987.size(); ++i) {
        headless::Tab();
        At([&] { seen.push_back(headless::FocusedLinkText()); });
    }
    headless::BackTab();
    At([&] { seen.push_back(headless::FocusedLinkText()); });
    headless::Escape();
    headless::BackTab();  // from no focus: the last link
    At([&] { seen.push_back(headless::FocusedLinkText()); });
    Run();
    std::vector<std::string> expected = LINKS_1987;
    expected.push_back("Gator");
    expected.push_back("USC");
    expected.push_back("USC");
    EXPECT_EQ(seen, expected);
}

TEST_F(LinkKeysTest, EnterOpensTheFocusedNameAsADoubleClickOnItDoes)
{
    struct Case {
        const char* link;
        std::uint8_t mode;
        SHORT (*index)();
    };
    const Case cases[] = {
        {"Gator", VIEW_BOWL, [] { return BowlIndex("Gator"); }},
        {"South Carolina", VIEW_TEAM, [] { return TeamIndex("South Carolina"); }},
        {"USC", VIEW_TEAM, [] { return TeamIndex("USC"); }},
    };
    for (const Case& c : cases) {
        ShowYear(1987);
        TabUntil(c.link);
        headless::Enter();
        At([&c] {
            SCOPED_TRACE(c.link);
            EXPECT_EQ(viewMode, c.mode);
            EXPECT_EQ(c.mode == VIEW_BOWL ? currentBowl : currentTeam, c.index());
            EXPECT_EQ(c.mode == VIEW_BOWL ? std::string(bowlText) : std::string(teamText), c.link);
            EXPECT_EQ(scrollLine, 0);
            EXPECT_EQ(scrollX, 0);
            EXPECT_EQ(headless::FocusedLinkText(), "");  // a new view: no focus
        });
    }
    Run();
}

TEST_F(LinkKeysTest, FocusedNameIsScrolledIntoView)
{
    // Five lines and 30 columns show: the rows lie below, the second team to the right.
    const Size frame = FrameFor(240, 80);
    headless::Resize(frame.cx, frame.cy);
    ShowYear(1987);
    std::vector<std::string> walked;
    for (std::size_t i = 0; i < LINKS_1987.size(); ++i) {
        headless::Tab();
        At([&] {
            walked.push_back(headless::FocusedLinkText());
            EXPECT_TRUE(FocusedLinkInside()) << headless::FocusedLinkText() << " at scrollLine "
                                             << scrollLine << " scrollX " << scrollX;
            // The bars follow, as for any scroll command.
            EXPECT_EQ(headless::ScrollBarState(true).position, scrollLine);
            EXPECT_EQ(headless::ScrollBarState(false).position, scrollX);
        });
    }
    At([] {
        EXPECT_GT(scrollLine, 0);
        EXPECT_GT(scrollX, 0);  // USC is at column 56
    });
    // Back to the first, at column 15 on the top row.
    headless::Tab();
    At([] {
        EXPECT_EQ(headless::FocusedLinkText(), "Gator");
        EXPECT_TRUE(FocusedLinkInside());
    });
    Run();
    EXPECT_EQ(walked, LINKS_1987);
}

TEST_F(LinkKeysTest, AfterTheLinksTabReachesTheRecordBelowThemScrolledInWhichOpensNothing)
{
    // Five lines show: Iowa's record lies below them.
    const Size frame = FrameFor(240, 80);
    headless::Resize(frame.cx, frame.cy);
    ShowTeam("Iowa");
    const std::vector<std::string> stops = {"1981", "Rose", "Washington",        "1985",
                                            "Rose", "UCLA", "Bowl Record: 0-2-0"};
    std::vector<std::string> walked;
    for (std::size_t i = 0; i < stops.size(); ++i) {
        headless::Tab();
        At([&] { walked.push_back(headless::FocusedLinkText()); });
    }
    At([] { EXPECT_TRUE(FocusedLinkInside()) << "scrollLine " << scrollLine; });
    headless::Enter();
    At([] {
        EXPECT_EQ(viewMode, VIEW_TEAM);
        EXPECT_STREQ(teamText, "Iowa");
        EXPECT_EQ(headless::FocusedLinkText(), "Bowl Record: 0-2-0");
    });
    headless::Tab();  // round to the first link
    At([] { EXPECT_EQ(headless::FocusedLinkText(), "1981"); });
    headless::Escape();
    headless::BackTab();  // from no focus: the last stop
    At([] { EXPECT_EQ(headless::FocusedLinkText(), "Bowl Record: 0-2-0"); });
    Run();
    EXPECT_EQ(walked, stops);
}

TEST_F(LinkKeysTest, EscapeANewViewAndTheUsersOwnScrollingDropTheFocus)
{
    struct Case {
        const char* name;
        std::function<void()> act;
    };
    const Case cases[] = {
        {"Escape", [] { headless::Escape(); }},
        {"next key", [] { headless::Char('n'); }},
        {"Down key",
         [] {
             headless::KeyPress(VK_DOWN, 0, 0x50);
             headless::KeyRelease(VK_DOWN, 0, 0x50);
         }},
        {"scroll bar", [] { headless::Scroll(false, SB_LINERIGHT); }},
        {"slider", [] { headless::DragSlider(true, {2}); }},
    };
    for (const Case& c : cases) {
        ShowYear(1987);
        headless::Tab();
        At([] { EXPECT_EQ(headless::FocusedLinkText(), "Gator"); });
        c.act();
        // What shows once the focus is gone (the steps run after this loop).
        auto shown = std::make_shared<std::pair<SHORT, std::uint8_t>>();
        At([&c, shown] {
            SCOPED_TRACE(c.name);
            EXPECT_EQ(headless::FocusedLinkText(), "");
            *shown = {currentYear, viewMode};
        });
        headless::Enter();  // opens nothing now
        At([&c, shown] {
            SCOPED_TRACE(c.name);
            EXPECT_EQ(currentYear, shown->first);
            EXPECT_EQ(viewMode, shown->second);
        });
    }
    Run();
}

TEST_F(LinkKeysTest, KeyboardAloneGoesFromAYearToATeamToABowlAndBack)
{
    ShowYear(1987);
    TabUntil("LSU");
    headless::Enter();
    At([] {
        EXPECT_EQ(viewMode, VIEW_TEAM);
        EXPECT_STREQ(teamText, "LSU");
    });
    TabUntil("Gator");
    headless::Enter();
    At([] {
        EXPECT_EQ(viewMode, VIEW_BOWL);
        EXPECT_STREQ(bowlText, "Gator");
    });
    TabUntil("1987:");
    headless::Enter();
    At([] {
        EXPECT_EQ(viewMode, VIEW_YEAR);
        EXPECT_EQ(currentYear, 1987);
        EXPECT_EQ(ClientName(), "1987 season");
    });
    Run();
}

}  // namespace
}  // namespace talvotest

namespace talvotest {
namespace {

// The page as a reader takes it (winsys::ReadPage), the texts without their padding.
struct Reading {
    std::vector<std::string> titles;   // the lines above the rows, but the column headers
    std::vector<std::string> headers;  // per column, "" for none
    std::vector<std::vector<std::string>> rows;
    std::vector<std::string> after;  // the lines below the rows
};

std::string Trimmed(const std::string& text)
{
    const auto first = text.find_first_not_of(' ');
    return first == std::string::npos ? ""
                                      : text.substr(first, text.find_last_not_of(' ') - first + 1);
}

Reading ReadMainPage()
{
    const winsys::Window* client = winsys::Find(hwndClient);
    const winsys::PageReading page = winsys::ReadPage(*client);
    const auto text = [&](int op) {
        return op < 0 ? std::string() : Trimmed(client->drawing[std::size_t(op)].text);
    };
    const auto line = [&](std::size_t i) {
        std::string out;
        for (const std::size_t op : page.lines[i].texts)
            out += (out.empty() ? "" : " ") + text(int(op));
        return out;
    };
    Reading r;
    const winsys::PageTable& t = page.table;
    const std::size_t titles = t.rows == 0         ? page.lines.size()
                               : t.headerLine >= 0 ? std::size_t(t.headerLine)
                                                   : t.firstRow;
    for (std::size_t i = 0; i < titles; ++i)
        r.titles.push_back(line(i));
    for (const int op : t.columnHeader)
        r.headers.push_back(text(op));
    for (const auto& cells : t.cells) {
        auto& row = r.rows.emplace_back();
        for (const int op : cells)
            row.push_back(text(op));
    }
    for (std::size_t i = t.firstRow + t.rows; t.rows > 0 && i < page.lines.size(); ++i)
        r.after.push_back(line(i));
    return r;
}

class PageReadingTest : public LinkKeysTest {};

// What a reader is given of each view: the same rows and texts as the page shows, each
// text in its column, the column titles over the columns under them, "vs" where a
// game has no score in the winner's score column.
TEST_F(PageReadingTest, EachViewReadsAsItsTitlesItsRowsOfCellsAndWhatFollows)
{
    WriteData(TenSeasons() +
              talvo_test::Lines({talvo_test::Game("Peach", "12/30/89", "Iowa", 0, "Clemson", 0)}));
    using Rows = std::vector<std::vector<std::string>>;
    using Texts = std::vector<std::string>;
    struct Case {
        const char* name;
        std::function<void()> show;
        Reading expected;
    };
    const std::string result = "Game Result";
    const Case cases[] = {
        {"year",
         [] { ShowYear(1987); },
         {{"1987 TALVORAMA"},
          {"Date", "Bowl", result, result, result, result},
          Rows{{"12/31/87", "Gator", "LSU", "30", "South Carolina", "13"},
               {"01/01/88", "Rose", "Michigan State", "20", "USC", "17"}},
          {}}},
        {"year with a game not played",
         [] { ShowYear(1989); },
         {{"1989 TALVORAMA"},
          {"Date", "Bowl", result, result, result, result},
          Rows{{"01/01/90", "Rose", "USC", "17", "Michigan", "10"},
               {"12/30/89", "Peach", "Iowa", "vs", "Clemson", ""}},
          {}}},
        {"bowl",
         [] { ShowBowl("Rose"); },
         {{"Rose Bowl Results"},
          Texts(5, ""),
          Rows{{"1980:", "Michigan", "23", "Washington", "6"},
               {"1981:", "Washington", "28", "Iowa", "0"},
               {"1982:", "UCLA", "24", "Michigan", "14"},
               {"1984:", "USC", "20", "Ohio State", "17"},
               {"1985:", "UCLA", "45", "Iowa", "28"},
               {"1986:", "Arizona State", "22", "Michigan", "15"},
               {"1987:", "Michigan State", "20", "USC", "17"},
               {"1988:", "Michigan", "22", "USC", "14"},
               {"1989:", "USC", "17", "Michigan", "10"}},
          {}}},
        {"team",
         [] { ShowTeam("Iowa"); },
         {{"BOWL GAME PARTICIPATION FOR", "Iowa"},
          {"Bowl", "Bowl", "Opponent", "Score", "Score", "Score"},
          Rows{{"1981", "Rose", "Washington", "0", "-", "28"},
               {"1985", "Rose", "UCLA", "28", "-", "45"},
               {"1989", "Peach", "Clemson", "", "", ""}},
          {"Bowl Record: 0-2-0"}}},
        {"title",
         [] { ShowView(VIEW_TITLE, [] { return SHORT(0); }); },
         {{"Talvorama"}, {}, {}, {}}},
    };
    for (const Case& c : cases) {
        c.show();
        At([&c] {
            SCOPED_TRACE(c.name);
            const Reading r = ReadMainPage();
            EXPECT_EQ(r.titles, c.expected.titles);
            EXPECT_EQ(r.headers, c.expected.headers);
            EXPECT_EQ(r.rows, c.expected.rows);
            EXPECT_EQ(r.after, c.expected.after);
        });
    }
    Run();
}

// F10 alone, pressed in the main window, opens its menu bar, after the program has passed
// the key on; with a modifier, released, or while a dialog or a box runs, it does not.
TEST_F(LinkKeysTest, F10AloneOpensTheMenuBarOfTheMainWindowOnly)
{
    ShowYear(1987);
    struct Case {
        const char* name;
        std::function<void()> press;
        bool opens;
    };
    const Case cases[] = {
        {"F10", [] { headless::F10(); }, true},
        {"Shift+F10", [] { headless::KeyPress(VK_F10, 0, 0x44, KC_SHIFT); }, false},
        {"Ctrl+F10", [] { headless::KeyPress(VK_F10, 0, 0x44, KC_CTRL); }, false},
        {"Alt+F10", [] { headless::KeyPress(VK_F10, 0, 0x44, KC_ALT); }, false},
        {"a release", [] { headless::KeyRelease(VK_F10, 0, 0x44); }, false},
        {"in the Year dialog",
         [] {
             headless::Ctrl('y');
             headless::F10();
             headless::Escape();
         },
         false},
        {"over a message box",
         [] {
             ShowYear(2005);
             headless::F10();
             headless::AnswerBox();
         },
         false},
    };
    // The steps run later, inside Run(): what they share outlives the loop.
    std::size_t before[std::size(cases)] = {};
    for (const Case& c : cases) {
        std::size_t& openings = before[&c - cases];
        At([&openings] { openings = headless::MenuBarOpenings().size(); });
        c.press();
        At([&c, &openings] {
            SCOPED_TRACE(c.name);
            EXPECT_EQ(headless::MenuBarOpenings().size(), openings + (c.opens ? 1 : 0));
            if (c.opens) {
                EXPECT_EQ(headless::MenuBarOpenings().back(), hwndFrame);
            }
        });
    }
    Run();
}

// The program's own keys are untouched: F10 reaches the client procedure, which passes it
// on, and the view stays as it was.
TEST_F(LinkKeysTest, F10ChangesNothingThePageShows)
{
    ShowYear(1987);
    std::string before;
    int paints = 0;
    At([&] {
        before = headless::DescribeDrawing();
        paints = headless::Paints(hwndClient);
    });
    headless::F10();
    At([&] {
        EXPECT_EQ(headless::MenuBarOpenings().size(), 1u);
        EXPECT_EQ(viewMode, VIEW_YEAR);
        EXPECT_EQ(currentYear, 1987);
        EXPECT_EQ(headless::Paints(hwndClient), paints);
        EXPECT_EQ(headless::DescribeDrawing(), before);
    });
    Run();
}

}  // namespace
}  // namespace talvotest
