// The three views and the pick table, painted for real on the headless driver: what was
// drawn (text, position, colour), the pick regions recorded, the beeps and boxes.
#include "app/view_table.h"
#include "catalogue/catalogue.h"
#include "platform/headless/headless.h"
#include "state/display_state.h"
#include "tests/support/program.h"
#include "tests/support/talvo_test_support.h"
#include "views/views.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <functional>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

// The test program has no resources of its own.
const RESOURCESET moduleResources{};

namespace {

using talvo_test::BowlIndex;
using talvo_test::Game;
using talvo_test::TeamIndex;
using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using ::testing::IsEmpty;

// Headless metrics: every byte 8 wide, line 16, descender 4, ascender 12.
constexpr SHORT COLUMN_WIDTH = 8;
constexpr SHORT LINE_HEIGHT = 16;
constexpr SHORT DESCENDER = 4;
constexpr LONG ASCENDER = 12;
constexpr LONG CLIENT_HEIGHT = 300;

// With these metrics and a client 300 high: the first baseline, and the rows.
constexpr LONG Y0 = 272;
constexpr LONG YEAR_ROW1 = Y0 - 2 * 16 - 8 - 16;  // 216
constexpr LONG BOWL_ROW1 = Y0 - 8 - 2 * 16;       // 232
constexpr LONG TEAM_ROW1 = Y0 - 3 * 16 - 8 - 16;  // 200

constexpr LONG Col(int column) { return column * COLUMN_WIDTH; }

// What a test paints instead of the view chosen by viewMode, when set.
std::function<void()> paintHook;

// The main window's paint, as the program does it, with the program's table of views.
MRESULT TestClientProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2)
{
    if (msg != WM_PAINT)
        return WinDefWindowProc(hwnd, msg, mp1, mp2);
    RECTL rect{};
    WinQueryWindowRect(hwnd, &rect);
    paintPS = WinBeginPaint(hwnd, NULLHANDLE, nullptr);
    WinFillRect(paintPS, &rect, CLR_BLACK);
    GpiSetBackColor(paintPS, CLR_BLACK);
    if (paintHook) {
        paintHook();
    } else if (const View* view = FindView(viewMode)) {
        view->paint();
    } else {
        PaintTitleScreen(paintPS, rect);
    }
    WinEndPaint(paintPS);
    return 0;
}

struct TextAt {
    std::string text;
    LONG x;
    LONG y;
    LONG colour;
    bool operator==(const TextAt&) const = default;
};
void PrintTo(const TextAt& t, std::ostream* os)
{
    *os << '"' << t.text << "\" at (" << t.x << ", " << t.y << ") colour " << t.colour;
}

struct LineAt {
    LONG x1, y1, x2, y2;
    LONG colour;
    bool operator==(const LineAt&) const = default;
};
void PrintTo(const LineAt& l, std::ostream* os)
{
    *os << "line (" << l.x1 << ", " << l.y1 << ")-(" << l.x2 << ", " << l.y2 << ") colour "
        << l.colour;
}

struct Pick {
    std::uint8_t kind;
    std::string text;
    LONG left, bottom, right, top;
    bool operator==(const Pick&) const = default;
};
void PrintTo(const Pick& p, std::ostream* os)
{
    *os << "kind " << int(p.kind) << " \"" << p.text << "\" (" << p.left << ", " << p.bottom << ", "
        << p.right << ", " << p.top << ")";
}

// The region a text of n bytes gets when drawn at (x, y).
Pick Region(std::uint8_t kind, const std::string& text, LONG x, LONG y)
{
    return {kind, text, x, y, x + LONG(text.size()) * COLUMN_WIDTH, y + ASCENDER};
}

class ViewsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        headless::Reset();
        talvo_test::ResetProgram();
        paintHook = nullptr;

        hab = WinInitialize(0);
        hmq_ = WinCreateMsgQueue(hab, 0);
        WinRegisterClass(hab, "ViewsTest", TestClientProc, 0, 0);
        ULONG flags = FCF_TITLEBAR | FCF_SIZEBORDER | FCF_VERTSCROLL | FCF_HORZSCROLL;
        hwndFrame = WinCreateStdWindow(HWND_DESKTOP, WS_VISIBLE, &flags, "ViewsTest", nullptr, 0, 0,
                                       1, &hwndClient);
        ASSERT_NE(hwndClient, NULLHANDLE);
        SizeClient(640, CLIENT_HEIGHT);

        charWidth = COLUMN_WIDTH;
        lineHeight = LINE_HEIGHT;
        descender = DESCENDER;
        pageWidth = 80 * COLUMN_WIDTH;
    }

    void TearDown() override
    {
        paintHook = nullptr;
        if (hwndFrame != NULLHANDLE)
            WinDestroyWindow(hwndFrame);
        WinDestroyMsgQueue(hmq_);
        WinTerminate(hab);
        talvo_test::ResetProgram();
    }

    // Sizes the frame so that the client area is exactly cx by cy.
    void SizeClient(LONG cx, LONG cy)
    {
        WinSetWindowPos(hwndFrame, NULLHANDLE, 0, 0, cx, cy, SWP_SIZE | SWP_MOVE);
        RECTL rect{};
        WinQueryWindowRect(hwndClient, &rect);
        WinSetWindowPos(hwndFrame, NULLHANDLE, 0, 0, 2 * cx - rect.xRight, 2 * cy - rect.yTop,
                        SWP_SIZE | SWP_MOVE);
        WinQueryWindowRect(hwndClient, &rect);
        ASSERT_EQ(rect.xRight, cx);
        ASSERT_EQ(rect.yTop, cy);
        clientHeight = static_cast<SHORT>(cy);
    }

    void Load(const std::vector<std::string>& lines)
    {
        ResetCatalogue();
        talvo_test::WriteBytes("TALVO.DAT", talvo_test::Lines(lines));
        catalogueHooks.reserveTables = ReservePickTable;
        ASSERT_EQ(LoadCatalogue(), 1);
    }

    // Asks for a repaint and runs the queue until the script has nothing more to do.
    void Paint()
    {
        WinInvalidateRect(hwndClient, nullptr, FALSE);
        QMSG qmsg{};
        while (WinGetMsg(hab, &qmsg, NULLHANDLE, 0, 0))
            WinDispatchMsg(hab, &qmsg);
    }

    void PaintView(std::uint8_t mode)
    {
        viewMode = mode;
        Paint();
    }

    static std::vector<TextAt> Texts()
    {
        std::vector<TextAt> texts;
        for (const winsys::DrawOp& op : headless::Drawing())
            if (op.type == winsys::DrawOp::Type::Text)
                texts.push_back({op.text, op.from.x, op.from.y, op.colour});
        return texts;
    }

    static std::vector<LineAt> Lines()
    {
        std::vector<LineAt> lines;
        for (const winsys::DrawOp& op : headless::Drawing())
            if (op.type == winsys::DrawOp::Type::Line)
                lines.push_back({op.from.x, op.from.y, op.to.x, op.to.y, op.colour});
        return lines;
    }

    static std::vector<TextAt> TextsOnRow(LONG y)
    {
        std::vector<TextAt> row;
        for (const TextAt& t : Texts())
            if (t.y == y)
                row.push_back(t);
        return row;
    }

    static std::vector<Pick> Picks()
    {
        std::vector<Pick> picks;
        for (SHORT i = 0; i < pickCount; ++i) {
            const PickRegion& r = pickTable[i];
            picks.push_back(
                {r.kind, r.text, r.rect.xLeft, r.rect.yBottom, r.rect.xRight, r.rect.yTop});
        }
        return picks;
    }

    static bool ShowsOnlyTitle()
    {
        const std::vector<TextAt> texts = Texts();
        return texts.size() == 1 && texts[0].text == "Talvorama" && texts[0].colour == CLR_WHITE;
    }

    HMQ hmq_ = 0;
    // The test's current directory, where TALVO.DAT is written.
    talvo_test::TempDir dir_{"talvo-views"};
};

// The worked examples' games: Lakeshore's three bowl games.
const std::vector<std::string> LAKESHORE = {
    Game("Cobalt", "12/30/83", "Harbor City", 21, "Lakeshore", 10),
    Game("Granite", "01/01/88", "Northfield", 17, "Lakeshore", 24),
    Game("Summit", "12/29/90", "Lakeshore", 0, "Ridgeway", 0),
};

// ------------------------------------------------------------------ geometry

TEST(PageGeometry, ColumnsAndFirstBaselineFollowTheScrollOffsets)
{
    struct Case {
        SHORT scrollLine, scrollX;
        LONG y0, column15;
    };
    const Case cases[] = {{0, 0, 272, 120}, {1, 0, 288, 120}, {0, 16, 272, 104}, {3, 40, 320, 80}};
    ResetDisplayState();
    charWidth = 8;
    lineHeight = 16;
    descender = 4;
    clientHeight = 300;
    for (const Case& c : cases) {
        scrollLine = c.scrollLine;
        scrollX = c.scrollX;
        EXPECT_EQ(FirstBaseline(), c.y0) << "scrollLine " << c.scrollLine;
        EXPECT_EQ(ColumnX(15), c.column15) << "scrollX " << c.scrollX;
    }
    ResetDisplayState();
}

TEST(PageGeometry, HalfALineTruncates)
{
    ResetDisplayState();
    const std::pair<SHORT, LONG> cases[] = {{16, 8}, {15, 7}, {1, 0}};
    for (auto [height, half] : cases) {
        lineHeight = height;
        EXPECT_EQ(HalfLine(), half) << "lineHeight " << height;
    }
    ResetDisplayState();
}

// ----------------------------------------------------------------- year view

TEST_F(ViewsTest, YearViewWorkedExample)
{
    Load({Game("Granite", "01/01/88", "Northfield", 17, "Lakeshore", 24)});
    currentYear = 1987;
    PaintView(VIEW_YEAR);

    EXPECT_THAT(Texts(), ElementsAre(TextAt{"1987 TALVORAMA", Col(18), Y0, CLR_DARKPINK},
                                     TextAt{"Date", Col(6), 240, CLR_BROWN},
                                     TextAt{"Bowl", Col(17), 240, CLR_BROWN},
                                     TextAt{"Game Result", Col(45), 240, CLR_BROWN},
                                     TextAt{"01/01/88", Col(4), YEAR_ROW1, CLR_DARKCYAN},
                                     TextAt{"Granite", Col(15), YEAR_ROW1, CLR_DARKCYAN},
                                     TextAt{"Lakeshore", Col(33), YEAR_ROW1, CLR_DARKGREEN},
                                     TextAt{"Northfield", Col(56), YEAR_ROW1, CLR_DARKGREEN},
                                     TextAt{"24", Col(52), YEAR_ROW1, CLR_YELLOW},
                                     TextAt{"17", Col(74), YEAR_ROW1, CLR_YELLOW}));
    EXPECT_THAT(Lines(), ElementsAre(LineAt{Col(4), 232, Col(13), 232, CLR_BROWN},
                                     LineAt{Col(15), 232, Col(31), 232, CLR_BROWN},
                                     LineAt{Col(33), 232, Col(76), 232, CLR_BROWN}));
    EXPECT_THAT(Picks(), ElementsAre(Region(VIEW_BOWL, "Granite", Col(15), YEAR_ROW1),
                                     Region(VIEW_TEAM, "Lakeshore", Col(33), YEAR_ROW1),
                                     Region(VIEW_TEAM, "Northfield", Col(56), YEAR_ROW1)));
    EXPECT_EQ(viewMode, VIEW_YEAR);
    EXPECT_THAT(headless::Beeps(), IsEmpty());
    EXPECT_THAT(headless::Boxes(), IsEmpty());
}

TEST_F(ViewsTest, YearViewUnscoredGameShowsVsInDarkCyanAndFileOrder)
{
    Load({Game("Granite", "01/01/88", "Northfield", 0, "Lakeshore", 0)});
    currentYear = 1987;
    PaintView(VIEW_YEAR);

    EXPECT_THAT(TextsOnRow(YEAR_ROW1),
                ElementsAre(TextAt{"01/01/88", Col(4), YEAR_ROW1, CLR_DARKCYAN},
                            TextAt{"Granite", Col(15), YEAR_ROW1, CLR_DARKCYAN},
                            TextAt{"Northfield", Col(33), YEAR_ROW1, CLR_DARKGREEN},
                            TextAt{"Lakeshore", Col(56), YEAR_ROW1, CLR_DARKGREEN},
                            TextAt{"vs", Col(52), YEAR_ROW1, CLR_DARKCYAN}));
}

TEST_F(ViewsTest, YearViewListsTheSeasonInChainOrderOneRowEach)
{
    Load({Game("Oak", "12/31/87", "Ames", 3, "Bly", 1), Game("Elm", "01/02/88", "Cor", 5, "Dun", 9),
          Game("Ash", "01/01/88", "Eck", 2, "Fay", 2)});
    currentYear = 1987;
    PaintView(VIEW_YEAR);

    std::vector<TextAt> dates;
    for (const TextAt& t : Texts())
        if (t.x == Col(4))
            dates.push_back(t);
    EXPECT_THAT(dates, ElementsAre(TextAt{"12/31/87", Col(4), YEAR_ROW1, CLR_DARKCYAN},
                                   TextAt{"01/02/88", Col(4), YEAR_ROW1 - 16, CLR_DARKCYAN},
                                   TextAt{"01/01/88", Col(4), YEAR_ROW1 - 32, CLR_DARKCYAN}));
    ASSERT_EQ(pickCount, 9);
    EXPECT_EQ(Picks()[3], Region(VIEW_BOWL, "Elm", Col(15), YEAR_ROW1 - 16));
    EXPECT_EQ(Picks()[4], Region(VIEW_TEAM, "Dun", Col(33), YEAR_ROW1 - 16));
}

TEST_F(ViewsTest, YearViewShowsTheFirstAndLastSeasons)
{
    Load({Game("Oak", "12/31/80", "Ames", 3, "Bly", 1),
          Game("Elm", "12/31/99", "Cor", 5, "Dun", 9)});
    for (SHORT year : {SHORT(1980), SHORT(1999)}) {
        currentYear = year;
        PaintView(VIEW_YEAR);
        ASSERT_FALSE(Texts().empty());
        EXPECT_EQ(Texts()[0],
                  (TextAt{std::to_string(year) + " TALVORAMA", Col(18), Y0, CLR_DARKPINK}));
        EXPECT_EQ(pickCount, 3);
    }
    EXPECT_THAT(headless::Beeps(), IsEmpty());
    EXPECT_THAT(headless::Boxes(), IsEmpty());
}

// -------------------------------------------------- winner first, year and bowl views

struct OrderCase {
    int score1, score2;
    bool secondLeads;
    const char* leadScore;
    const char* otherScore;
};

void PrintTo(const OrderCase& c, std::ostream* os) { *os << c.score1 << " to " << c.score2; }

class WinnerFirstTest : public ViewsTest, public ::testing::WithParamInterface<OrderCase> {};

TEST_P(WinnerFirstTest, YearAndBowlViewsPutTheUnsignedHigherScoreFirst)
{
    const OrderCase& c = GetParam();
    Load({Game("Granite", "01/01/88", "Northfield", c.score1, "Lakeshore", c.score2)});
    const char* lead = c.secondLeads ? "Lakeshore" : "Northfield";
    const char* other = c.secondLeads ? "Northfield" : "Lakeshore";
    const LONG leadWidth = LONG(std::strlen(c.leadScore)) * COLUMN_WIDTH;
    const LONG otherWidth = LONG(std::strlen(c.otherScore)) * COLUMN_WIDTH;

    currentYear = 1987;
    PaintView(VIEW_YEAR);
    EXPECT_THAT(TextsOnRow(YEAR_ROW1),
                ElementsAre(TextAt{"01/01/88", Col(4), YEAR_ROW1, CLR_DARKCYAN},
                            TextAt{"Granite", Col(15), YEAR_ROW1, CLR_DARKCYAN},
                            TextAt{lead, Col(33), YEAR_ROW1, CLR_DARKGREEN},
                            TextAt{other, Col(56), YEAR_ROW1, CLR_DARKGREEN},
                            TextAt{c.leadScore, Col(54) - leadWidth, YEAR_ROW1, CLR_YELLOW},
                            TextAt{c.otherScore, Col(76) - otherWidth, YEAR_ROW1, CLR_YELLOW}));

    currentBowl = BowlIndex("Granite");
    PaintView(VIEW_BOWL);
    EXPECT_THAT(TextsOnRow(BOWL_ROW1),
                ElementsAre(TextAt{"1987:", Col(13), BOWL_ROW1, CLR_DARKGREEN},
                            TextAt{lead, Col(20), BOWL_ROW1, CLR_DARKPINK},
                            TextAt{other, Col(44), BOWL_ROW1, CLR_DARKPINK},
                            TextAt{c.leadScore, Col(40) - leadWidth, BOWL_ROW1, CLR_YELLOW},
                            TextAt{c.otherScore, Col(64) - otherWidth, BOWL_ROW1, CLR_YELLOW}));
}

INSTANTIATE_TEST_SUITE_P(
    Scores, WinnerFirstTest,
    ::testing::Values(OrderCase{17, 24, true, "24", "17"}, OrderCase{24, 17, false, "24", "17"},
                      OrderCase{0, 7, true, " 7", " 0"}, OrderCase{7, 0, false, " 7", " 0"},
                      OrderCase{14, 14, false, "14", "14"}, OrderCase{-3, 0, false, "-3", " 0"},
                      OrderCase{0, -3, true, "-3", " 0"}, OrderCase{5, -3, true, "-3", " 5"}));

// ----------------------------------------------------------------- bowl view

TEST_F(ViewsTest, BowlViewWorkedExample)
{
    Load({Game("Granite", "01/01/88", "Northfield", 17, "Lakeshore", 24)});
    std::strcpy(bowlText, "Something else");
    currentBowl = BowlIndex("Granite");
    PaintView(VIEW_BOWL);

    EXPECT_THAT(Texts(), ElementsAre(TextAt{"Granite Bowl Results", Col(28), Y0, CLR_DARKCYAN},
                                     TextAt{"1987:", Col(13), BOWL_ROW1, CLR_DARKGREEN},
                                     TextAt{"Lakeshore", Col(20), BOWL_ROW1, CLR_DARKPINK},
                                     TextAt{"Northfield", Col(44), BOWL_ROW1, CLR_DARKPINK},
                                     TextAt{"24", Col(38), BOWL_ROW1, CLR_YELLOW},
                                     TextAt{"17", Col(62), BOWL_ROW1, CLR_YELLOW}));
    EXPECT_THAT(Lines(),
                ElementsAre(LineAt{Col(28), Y0 - 8, Col(28) + 20 * 8, Y0 - 8, CLR_DARKCYAN}));
    EXPECT_THAT(Picks(), ElementsAre(Region(VIEW_YEAR, "1987:", Col(13), BOWL_ROW1),
                                     Region(VIEW_TEAM, "Lakeshore", Col(20), BOWL_ROW1),
                                     Region(VIEW_TEAM, "Northfield", Col(44), BOWL_ROW1)));
    EXPECT_STREQ(bowlText, "Granite");
}

TEST_F(ViewsTest, BowlViewUnscoredGameShowsVsInDarkPink)
{
    Load({Game("Granite", "01/01/88", "Northfield", 0, "Lakeshore", 0)});
    currentBowl = BowlIndex("Granite");
    PaintView(VIEW_BOWL);

    EXPECT_THAT(TextsOnRow(BOWL_ROW1),
                ElementsAre(TextAt{"1987:", Col(13), BOWL_ROW1, CLR_DARKGREEN},
                            TextAt{"Northfield", Col(20), BOWL_ROW1, CLR_DARKPINK},
                            TextAt{"Lakeshore", Col(44), BOWL_ROW1, CLR_DARKPINK},
                            TextAt{"vs", Col(38), BOWL_ROW1, CLR_DARKPINK}));
}

TEST_F(ViewsTest, BowlViewRowsCarryTheSeasonYearInFileOrder)
{
    Load({Game("Granite", "12/31/87", "A", 1, "B", 0), Game("Granite", "01/01/88", "C", 1, "D", 0),
          Game("Granite", "03/01/88", "E", 1, "F", 0), Game("Granite", "02/28/88", "G", 1, "H", 0),
          Game("Granite", "12/29/81", "I", 1, "J", 0)});
    currentBowl = BowlIndex("Granite");
    PaintView(VIEW_BOWL);

    const char* seasons[] = {"1987:", "1987:", "1988:", "1987:", "1981:"};
    std::vector<Pick> expected;
    for (int k = 0; k < 5; ++k)
        expected.push_back(Region(VIEW_YEAR, seasons[k], Col(13), BOWL_ROW1 - 16 * k));
    std::vector<Pick> years;
    for (const Pick& p : Picks())
        if (p.kind == VIEW_YEAR)
            years.push_back(p);
    EXPECT_THAT(years, ElementsAreArray(expected));
    EXPECT_EQ(pickCount, 15);
}

TEST_F(ViewsTest, TheJanuary2000GamesBelongToSeason1999InEveryView)
{
    // Dated with the year 00: packed dates 101 and 104, below every 1999 date.
    Load({Game("Sugar", "01/01/99", "Ohio State", 24, "Texas A&M", 14),
          Game("Sun", "12/31/99", "Oregon", 24, "Minnesota", 20),
          Game("Rose", "01/01/00", "Wisconsin", 17, "Stanford", 9),
          Game("Sugar", "01/04/00", "Virginia Tech", 29, "Florida State", 46)});

    // The year view of 1999 lists them after the December game, as the file dates them.
    currentYear = 1999;
    PaintView(VIEW_YEAR);
    std::vector<std::string> dates;
    for (const TextAt& t : Texts())
        if (t.x == Col(4) && t.y < Y0 - 32)
            dates.push_back(t.text);
    EXPECT_THAT(dates, ElementsAre("12/31/99", "01/01/00", "01/04/00"));
    EXPECT_THAT(TextsOnRow(YEAR_ROW1 - 32),
                ElementsAre(TextAt{"01/04/00", Col(4), YEAR_ROW1 - 32, CLR_DARKCYAN},
                            TextAt{"Sugar", Col(15), YEAR_ROW1 - 32, CLR_DARKCYAN},
                            TextAt{"Florida State", Col(33), YEAR_ROW1 - 32, CLR_DARKGREEN},
                            TextAt{"Virginia Tech", Col(56), YEAR_ROW1 - 32, CLR_DARKGREEN},
                            TextAt{"46", Col(52), YEAR_ROW1 - 32, CLR_YELLOW},
                            TextAt{"29", Col(74), YEAR_ROW1 - 32, CLR_YELLOW}));

    // The bowl view lists the Sugar Bowl of January 2000 under 1999:.
    currentBowl = BowlIndex("Sugar");
    PaintView(VIEW_BOWL);
    EXPECT_THAT(TextsOnRow(BOWL_ROW1 - 16),
                ElementsAre(TextAt{"1999:", Col(13), BOWL_ROW1 - 16, CLR_DARKGREEN},
                            TextAt{"Florida State", Col(20), BOWL_ROW1 - 16, CLR_DARKPINK},
                            TextAt{"Virginia Tech", Col(44), BOWL_ROW1 - 16, CLR_DARKPINK},
                            TextAt{"46", Col(38), BOWL_ROW1 - 16, CLR_YELLOW},
                            TextAt{"29", Col(62), BOWL_ROW1 - 16, CLR_YELLOW}));
    EXPECT_EQ(Picks()[0], Region(VIEW_YEAR, "1998:", Col(13), BOWL_ROW1));

    // The team view shows and counts it in season 1999.
    currentTeam = TeamIndex("Florida State");
    PaintView(VIEW_TEAM);
    EXPECT_THAT(Picks(), ElementsAre(Region(VIEW_YEAR, "1999", Col(18), TEAM_ROW1),
                                     Region(VIEW_BOWL, "Sugar", Col(24), TEAM_ROW1),
                                     Region(VIEW_TEAM, "Virginia Tech", Col(41), TEAM_ROW1)));
    EXPECT_THAT(TextsOnRow(TEAM_ROW1 - 32),
                ElementsAre(TextAt{"Bowl Record: 1-0-0", Col(32), TEAM_ROW1 - 32, CLR_DARKGREEN}));
    EXPECT_THAT(headless::Beeps(), IsEmpty());
}

TEST_F(ViewsTest, BowlTitleUnderlineIsAsWideAsTheTitle)
{
    Load({Game("Oak", "01/01/88", "A", 1, "B", 0),
          Game("Granite Peak", "01/01/88", "C", 1, "D", 0)});
    const std::pair<const char*, LONG> cases[] = {{"Oak", 16 * 8}, {"Granite Peak", 25 * 8}};
    for (auto [name, width] : cases) {
        currentBowl = BowlIndex(name);
        PaintView(VIEW_BOWL);
        EXPECT_THAT(Lines(),
                    ElementsAre(LineAt{Col(28), Y0 - 8, Col(28) + width, Y0 - 8, CLR_DARKCYAN}))
            << name;
        EXPECT_STREQ(bowlText, name);
    }
}

// ----------------------------------------------------------------- team view

TEST_F(ViewsTest, TeamViewWorkedExample)
{
    Load(LAKESHORE);
    currentTeam = TeamIndex("Lakeshore");
    PaintView(VIEW_TEAM);

    const LONG r1 = TEAM_ROW1, r2 = TEAM_ROW1 - 16, r3 = TEAM_ROW1 - 32;
    EXPECT_THAT(
        Texts(),
        ElementsAre(
            TextAt{"BOWL GAME PARTICIPATION FOR", 192, Y0, CLR_DARKRED},
            TextAt{"Lakeshore", 260, Y0 - 16, CLR_WHITE},
            TextAt{"Bowl", Col(23), Y0 - 48, CLR_DARKBLUE},
            TextAt{"Opponent", Col(41), Y0 - 48, CLR_DARKBLUE},
            TextAt{"Score", Col(59), Y0 - 48, CLR_DARKBLUE},
            TextAt{"1983", Col(18), r1, CLR_DARKCYAN}, TextAt{"Cobalt", Col(24), r1, CLR_DARKCYAN},
            TextAt{"Harbor City", Col(41), r1, CLR_DARKPINK}, TextAt{"10", Col(59), r1, CLR_YELLOW},
            TextAt{"-", Col(62), r1, CLR_YELLOW}, TextAt{"21", Col(64), r1, CLR_YELLOW},
            TextAt{"1987", Col(18), r2, CLR_DARKCYAN}, TextAt{"Granite", Col(24), r2, CLR_DARKCYAN},
            TextAt{"Northfield", Col(41), r2, CLR_DARKPINK}, TextAt{"24", Col(59), r2, CLR_YELLOW},
            TextAt{"-", Col(62), r2, CLR_YELLOW}, TextAt{"17", Col(64), r2, CLR_YELLOW},
            TextAt{"1990", Col(18), r3, CLR_DARKCYAN}, TextAt{"Summit", Col(24), r3, CLR_DARKCYAN},
            TextAt{"Ridgeway", Col(41), r3, CLR_DARKPINK},
            TextAt{"Bowl Record: 1-1-0", Col(32), r3 - 32, CLR_DARKGREEN}));
    EXPECT_THAT(Lines(), ElementsAre(LineAt{Col(18), Y0 - 56, Col(38), Y0 - 56, CLR_DARKBLUE},
                                     LineAt{Col(41), Y0 - 56, Col(57), Y0 - 56, CLR_DARKBLUE},
                                     LineAt{Col(58), Y0 - 56, Col(66), Y0 - 56, CLR_DARKBLUE}));
    EXPECT_THAT(
        Picks(),
        ElementsAre(
            Region(VIEW_YEAR, "1983", Col(18), r1), Region(VIEW_BOWL, "Cobalt", Col(24), r1),
            Region(VIEW_TEAM, "Harbor City", Col(41), r1), Region(VIEW_YEAR, "1987", Col(18), r2),
            Region(VIEW_BOWL, "Granite", Col(24), r2), Region(VIEW_TEAM, "Northfield", Col(41), r2),
            Region(VIEW_YEAR, "1990", Col(18), r3), Region(VIEW_BOWL, "Summit", Col(24), r3),
            Region(VIEW_TEAM, "Ridgeway", Col(41), r3)));
    EXPECT_STREQ(teamText, "Lakeshore");
}

TEST_F(ViewsTest, TeamNameIsCentredByHalfItsLengthWithoutRemainder)
{
    const std::pair<const char*, LONG> cases[] = {{"X", 292},
                                                  {"Northfld", 260},
                                                  {"Lakeshore", 260},
                                                  {"Harbor Cty", 252},
                                                  {"Sixteen Letters!", 228}};
    std::vector<std::string> lines;
    for (auto [name, x] : cases)
        lines.push_back(Game("Oak", "01/01/88", name, 1, "Opponent", 0));
    Load(lines);
    for (auto [name, x] : cases) {
        currentTeam = TeamIndex(name);
        PaintView(VIEW_TEAM);
        EXPECT_THAT(TextsOnRow(Y0 - 16), ElementsAre(TextAt{name, x, Y0 - 16, CLR_WHITE})) << name;
        EXPECT_STREQ(teamText, name);
    }
}

struct RecordCase {
    int own, theirs;
    bool teamIsSecond;
    const char* record;
    std::vector<std::string> scoreTexts;  // own, "-", theirs; none for an unscored game
};

void PrintTo(const RecordCase& c, std::ostream* os)
{
    *os << c.own << " to " << c.theirs << (c.teamIsSecond ? " as second team" : " as first team");
}

class TeamRecordTest : public ViewsTest, public ::testing::WithParamInterface<RecordCase> {};

TEST_P(TeamRecordTest, CountsWithSignedScoresFromTheTeamsSide)
{
    const RecordCase& c = GetParam();
    Load({c.teamIsSecond ? Game("Oak", "01/01/88", "Rival", c.theirs, "Lakeshore", c.own)
                         : Game("Oak", "01/01/88", "Lakeshore", c.own, "Rival", c.theirs)});
    currentTeam = TeamIndex("Lakeshore");
    PaintView(VIEW_TEAM);

    std::vector<TextAt> expected = {TextAt{"1987", Col(18), TEAM_ROW1, CLR_DARKCYAN},
                                    TextAt{"Oak", Col(24), TEAM_ROW1, CLR_DARKCYAN},
                                    TextAt{"Rival", Col(41), TEAM_ROW1, CLR_DARKPINK}};
    if (!c.scoreTexts.empty()) {
        const std::string& own = c.scoreTexts[0];
        const std::string& theirs = c.scoreTexts[2];
        expected.push_back({own, Col(61) - LONG(own.size()) * 8, TEAM_ROW1, CLR_YELLOW});
        expected.push_back({"-", Col(62), TEAM_ROW1, CLR_YELLOW});
        expected.push_back({theirs, Col(66) - LONG(theirs.size()) * 8, TEAM_ROW1, CLR_YELLOW});
    }
    EXPECT_THAT(TextsOnRow(TEAM_ROW1), ElementsAreArray(expected));
    EXPECT_THAT(TextsOnRow(TEAM_ROW1 - 32),
                ElementsAre(TextAt{c.record, Col(32), TEAM_ROW1 - 32, CLR_DARKGREEN}));
}

INSTANTIATE_TEST_SUITE_P(
    Scores, TeamRecordTest,
    ::testing::Values(RecordCase{21, 7, false, "Bowl Record: 1-0-0", {"21", "-", " 7"}},
                      RecordCase{0, 7, false, "Bowl Record: 0-1-0", {" 0", "-", " 7"}},
                      RecordCase{0, 7, true, "Bowl Record: 0-1-0", {" 0", "-", " 7"}},
                      RecordCase{14, 14, true, "Bowl Record: 0-0-1", {"14", "-", "14"}},
                      RecordCase{-3, 0, false, "Bowl Record: 0-1-0", {"-3", "-", " 0"}},
                      RecordCase{0, -3, true, "Bowl Record: 1-0-0", {" 0", "-", "-3"}},
                      RecordCase{0, 0, false, "Bowl Record: 0-0-0", {}}));

TEST_F(ViewsTest, TeamViewTakesTheFirstGameOfEachSeasonInSeasonOrder)
{
    Load({Game("Alpha", "12/20/85", "lakeshore", 3, "Xen", 0),
          Game("Beta", "12/30/85", "Lakeshore", 7, "Yew", 3),
          Game("Gamma", "12/31/85", "Zed", 10, "Lakeshore", 0),
          Game("Delta", "12/29/81", "Lakeshore", 0, "Wye", 21)});

    currentTeam = TeamIndex("Lakeshore");
    PaintView(VIEW_TEAM);
    const LONG r1 = TEAM_ROW1, r2 = TEAM_ROW1 - 16;
    EXPECT_THAT(
        Picks(),
        ElementsAre(Region(VIEW_YEAR, "1981", Col(18), r1), Region(VIEW_BOWL, "Delta", Col(24), r1),
                    Region(VIEW_TEAM, "Wye", Col(41), r1), Region(VIEW_YEAR, "1985", Col(18), r2),
                    Region(VIEW_BOWL, "Beta", Col(24), r2), Region(VIEW_TEAM, "Yew", Col(41), r2)));
    EXPECT_THAT(TextsOnRow(r2 - 32),
                ElementsAre(TextAt{"Bowl Record: 1-1-0", Col(32), r2 - 32, CLR_DARKGREEN}));

    // A name that differs only in letter case is another team with its own games.
    currentTeam = TeamIndex("lakeshore");
    PaintView(VIEW_TEAM);
    EXPECT_THAT(Picks(), ElementsAre(Region(VIEW_YEAR, "1985", Col(18), r1),
                                     Region(VIEW_BOWL, "Alpha", Col(24), r1),
                                     Region(VIEW_TEAM, "Xen", Col(41), r1)));
    EXPECT_THAT(TextsOnRow(r1 - 32),
                ElementsAre(TextAt{"Bowl Record: 1-0-0", Col(32), r1 - 32, CLR_DARKGREEN}));
}

// ------------------------------------------------------------ refused season

struct RefusalCase {
    SHORT year;
    const char* caption;
};

void PrintTo(const RefusalCase& c, std::ostream* os) { *os << "year " << c.year; }

class RefusedSeasonTest : public ViewsTest, public ::testing::WithParamInterface<RefusalCase> {};

TEST_P(RefusedSeasonTest, BeepsShowsTheBoxAndFallsBackToTheTitle)
{
    const RefusalCase& c = GetParam();
    Load({Game("Oak", "12/31/84", "Ames", 3, "Bly", 1),
          Game("Elm", "12/31/86", "Cor", 5, "Dun", 9)});
    currentYear = 1984;
    PaintView(VIEW_YEAR);
    ASSERT_EQ(pickCount, 3);

    scrollLine = 1;
    scrollX = 16;
    currentYear = c.year;
    const int paintsBefore = headless::Paints(hwndClient);
    // Runs while the box is up: the beep came first, the state changes only after the box.
    bool sawBox = false;
    headless::Call([&] {
        sawBox = true;
        EXPECT_EQ(headless::Beeps().size(), 1u);
        EXPECT_EQ(headless::Boxes().size(), 1u);
        const winsys::Window* modal = winsys::Find(winsys::ActiveModal());
        ASSERT_NE(modal, nullptr);
        EXPECT_EQ(modal->kind, winsys::WindowKind::MessageBox);
        EXPECT_EQ(viewMode, VIEW_YEAR);
        EXPECT_EQ(scrollLine, 1);
    });
    PaintView(VIEW_YEAR);
    EXPECT_TRUE(sawBox);

    ASSERT_EQ(headless::Beeps().size(), 1u);
    EXPECT_EQ(headless::Beeps()[0].frequency, 700u);
    EXPECT_EQ(headless::Beeps()[0].duration, 100u);
    ASSERT_EQ(headless::Boxes().size(), 1u);
    const headless::Box& box = headless::Boxes()[0];
    EXPECT_EQ(box.text, "No bowl games on file for this year");
    EXPECT_EQ(box.caption, c.caption);
    EXPECT_EQ(box.style, MB_OK | MB_ICONEXCLAMATION);
    EXPECT_EQ(box.owner, hwndClient);
    EXPECT_EQ(box.id, 1u);

    EXPECT_STREQ(yearText, c.caption);
    EXPECT_EQ(viewMode, VIEW_TITLE);
    EXPECT_EQ(scrollLine, 0);
    EXPECT_EQ(scrollX, 0);
    // The refusing paint asked for another, which showed the title and recorded nothing.
    EXPECT_EQ(headless::Paints(hwndClient), paintsBefore + 2);
    EXPECT_TRUE(ShowsOnlyTitle());
    EXPECT_EQ(pickCount, 0);
    EXPECT_EQ(HitTestPicks(POINTL{Col(15) + 1, YEAR_ROW1 + 1}), nullptr);
}

INSTANTIATE_TEST_SUITE_P(Years, RefusedSeasonTest,
                         ::testing::Values(RefusalCase{0, "0"}, RefusalCase{-5, "-5"},
                                           RefusalCase{87, "87"}, RefusalCase{1979, "1979"},
                                           RefusalCase{2000, "2000"}, RefusalCase{1985, "1985"},
                                           RefusalCase{-32768, "-32768"}));

// -------------------------------------------------- bowl or team not in the tables

TEST_F(ViewsTest, BowlOrTeamOutsideTheTablesShowsTheTitle)
{
    Load(LAKESHORE);
    struct Case {
        std::uint8_t mode;
        SHORT index;
    };
    const Case cases[] = {{VIEW_BOWL, -1},        {VIEW_BOWL, bowlCount}, {VIEW_BOWL, 32767},
                          {VIEW_BOWL, -32768},    {VIEW_TEAM, -1},        {VIEW_TEAM, teamCount},
                          {VIEW_TEAM, MAX_TEAMS}, {VIEW_TEAM, 32767}};
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "mode " << int(c.mode) << " index " << c.index);
        currentYear = 1987;
        PaintView(VIEW_YEAR);
        ASSERT_EQ(pickCount, 3);
        std::strcpy(bowlText, "Kept bowl");
        std::strcpy(teamText, "Kept team");

        currentBowl = c.mode == VIEW_BOWL ? c.index : 0;
        currentTeam = c.mode == VIEW_TEAM ? c.index : 0;
        PaintView(c.mode);
        EXPECT_TRUE(ShowsOnlyTitle());
        EXPECT_EQ(pickCount, 0);
        EXPECT_STREQ(bowlText, "Kept bowl");
        EXPECT_STREQ(teamText, "Kept team");
    }
    EXPECT_THAT(headless::Beeps(), IsEmpty());
}

// ------------------------------------------------------------- the pick table

TEST_F(ViewsTest, TheHundredAndFirstNameIsDrawnButNotRecorded)
{
    // 33 rows of three names, then a row whose bowl is the 100th name and whose teams
    // are the 101st and 102nd.
    SizeClient(640, 700);
    std::vector<std::string> lines;
    for (int k = 0; k < 33; ++k)
        lines.push_back(Game("Granite", "12/01/87", "Ames", 3, "Bly", 1));
    lines.push_back(Game("Last", "12/02/87", "Cor", 5, "Dun", 9));
    Load(lines);
    currentYear = 1987;
    PaintView(VIEW_YEAR);

    const LONG y0 = 700 - 28;
    const LONG row34 = y0 - 40 - 34 * 16;
    ASSERT_EQ(pickCount, PICK_CAPACITY);
    EXPECT_EQ(Picks()[98], Region(VIEW_TEAM, "Bly", Col(56), row34 + 16));
    EXPECT_EQ(Picks()[99], Region(VIEW_BOWL, "Last", Col(15), row34));
    EXPECT_THAT(TextsOnRow(row34), ElementsAre(TextAt{"12/02/87", Col(4), row34, CLR_DARKCYAN},
                                               TextAt{"Last", Col(15), row34, CLR_DARKCYAN},
                                               TextAt{"Dun", Col(33), row34, CLR_DARKGREEN},
                                               TextAt{"Cor", Col(56), row34, CLR_DARKGREEN},
                                               TextAt{" 9", Col(52), row34, CLR_YELLOW},
                                               TextAt{" 5", Col(74), row34, CLR_YELLOW}));
    EXPECT_EQ(HitTestPicks(POINTL{Col(33) + 1, row34 + 1}), nullptr);
    EXPECT_EQ(HitTestPicks(POINTL{Col(56) + 1, row34 + 1}), nullptr);
    const PickRegion* last = HitTestPicks(POINTL{Col(15) + 1, row34 + 1});
    ASSERT_NE(last, nullptr);
    EXPECT_STREQ(last->text, "Last");
}

TEST_F(ViewsTest, PickNoneIsDrawnAndNeverRecorded)
{
    Load(LAKESHORE);
    std::vector<SHORT> counts;
    paintHook = [&] {
        ClearPicks();
        DrawPickText(POINTL{10, 20}, 3, "abc", PICK_NONE);
        counts.push_back(pickCount);
        for (int i = 0; i < PICK_CAPACITY; ++i)
            DrawPickText(POINTL{0, 40}, 1, "x", VIEW_TEAM);
        counts.push_back(pickCount);
        DrawPickText(POINTL{30, 60}, 3, "def", PICK_NONE);
        DrawPickText(POINTL{50, 80}, 3, "ghi", VIEW_BOWL);
        counts.push_back(pickCount);
    };
    Paint();

    EXPECT_THAT(counts, ElementsAre(0, PICK_CAPACITY, PICK_CAPACITY));
    const std::vector<TextAt> texts = Texts();
    ASSERT_EQ(texts.size(), 3u + PICK_CAPACITY);
    EXPECT_EQ(texts.front().text, "abc");
    EXPECT_EQ(texts.front().x, 10);
    EXPECT_EQ(texts.front().y, 20);
    EXPECT_EQ(texts[texts.size() - 2].text, "def");
    EXPECT_EQ(texts.back().text, "ghi");
    EXPECT_EQ(texts.back().x, 50);
    EXPECT_EQ(texts.back().y, 80);
    EXPECT_EQ(HitTestPicks(POINTL{51, 81}), nullptr);
}

TEST_F(ViewsTest, DrawRightAlignedEndsAtThePointAndMovesIt)
{
    Load(LAKESHORE);
    const std::pair<const char*, LONG> cases[] = {{" 7", 384}, {"24", 384}, {"Northfield", 320}};
    std::vector<LONG> moved;
    paintHook = [&] {
        ClearPicks();
        GpiSetColor(paintPS, CLR_YELLOW);
        for (auto [text, x] : cases) {
            POINTL point{400, 100};
            DrawRightAligned(paintPS, &point, LONG(std::strlen(text)), text);
            moved.push_back(point.x);
        }
    };
    Paint();

    EXPECT_THAT(moved, ElementsAre(384, 384, 320));
    EXPECT_THAT(Texts(),
                ElementsAre(TextAt{" 7", 384, 100, CLR_YELLOW}, TextAt{"24", 384, 100, CLR_YELLOW},
                            TextAt{"Northfield", 320, 100, CLR_YELLOW}));
    EXPECT_EQ(pickCount, 0);
}

TEST_F(ViewsTest, RecordedTextIsBoundedToTwentyCharacters)
{
    Load(LAKESHORE);
    const char* longText = "ABCDEFGHIJKLMNOPQRSTUVWXY";  // 25 bytes
    paintHook = [&] {
        ClearPicks();
        DrawPickText(POINTL{0, 100}, LONG(std::strlen(longText)), longText, VIEW_TEAM);
    };
    Paint();

    ASSERT_EQ(pickCount, 1);
    EXPECT_STREQ(pickTable[0].text, "ABCDEFGHIJKLMNOPQRST");
    EXPECT_EQ(pickTable[0].rect.xRight, 25 * COLUMN_WIDTH);
}

TEST_F(ViewsTest, HitTestTakesLeftAndBottomEdgesAndTheFirstRegion)
{
    Load(LAKESHORE);
    paintHook = [] {
        ClearPicks();
        DrawPickText(POINTL{100, 50}, 4, "Oaks", VIEW_TEAM);  // 100..132 x 50..62
        DrawPickText(POINTL{116, 50}, 4, "Pine", VIEW_BOWL);  // 116..148, overlapping
    };
    Paint();
    ASSERT_EQ(pickCount, 2);

    struct Case {
        POINTL point;
        const char* hit;  // nullptr: no region
    };
    const Case cases[] = {
        {{100, 50}, "Oaks"},  // left edge on the baseline
        {{131, 61}, "Oaks"},  // last pixel inside
        {{120, 55}, "Oaks"},  // both regions: the first drawn wins
        {{140, 55}, "Pine"},  {{147, 61}, "Pine"}, {{148, 55}, nullptr},  // right edge
        {{100, 62}, nullptr},                                             // top edge
        {{100, 49}, nullptr},  // on a descender, below the baseline
        {{99, 55}, nullptr},
    };
    for (const Case& c : cases) {
        const PickRegion* region = HitTestPicks(c.point);
        if (c.hit == nullptr) {
            EXPECT_EQ(region, nullptr) << c.point.x << ", " << c.point.y;
        } else {
            ASSERT_NE(region, nullptr) << c.point.x << ", " << c.point.y;
            EXPECT_STREQ(region->text, c.hit) << c.point.x << ", " << c.point.y;
        }
    }
}

TEST_F(ViewsTest, ScrollingMovesEveryRegionWithItsText)
{
    Load(LAKESHORE);
    for (std::uint8_t mode : {VIEW_YEAR, VIEW_BOWL, VIEW_TEAM}) {
        SCOPED_TRACE(::testing::Message() << "mode " << int(mode));
        currentYear = 1987;
        currentBowl = BowlIndex("Granite");
        currentTeam = TeamIndex("Lakeshore");
        scrollLine = 0;
        scrollX = 0;
        PaintView(mode);
        const std::vector<Pick> before = Picks();
        ASSERT_FALSE(before.empty());

        scrollLine = 1;
        PaintView(mode);
        std::vector<Pick> expected = before;
        for (Pick& p : expected) {
            p.bottom += LINE_HEIGHT;
            p.top += LINE_HEIGHT;
        }
        EXPECT_THAT(Picks(), ElementsAreArray(expected));

        scrollX = 16;
        PaintView(mode);
        for (Pick& p : expected) {
            p.left -= 16;
            p.right -= 16;
        }
        EXPECT_THAT(Picks(), ElementsAreArray(expected));
    }
}

TEST_F(ViewsTest, ClearPicksReleasesTheEntries)
{
    Load(LAKESHORE);
    currentYear = 1987;
    PaintView(VIEW_YEAR);
    ASSERT_EQ(pickCount, 3);

    ClearPicks();
    EXPECT_EQ(pickCount, 0);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(pickTable[i].kind, 0) << i;
    EXPECT_EQ(HitTestPicks(POINTL{Col(15) + 1, YEAR_ROW1 + 1}), nullptr);
}

// ------------------------------------------------------------------ long pages

// A page far longer than any window: 20 seasons of 30 games and 1,200 more in 1987, all
// of these and every third of the others in the bowl Granite (1,400 rows); Lakeshore in
// every season, as its 10th game.
std::vector<std::string> LongPage()
{
    std::vector<std::string> lines;
    const auto game = [&](int season, int k, bool granite, bool lakeshore) {
        char date[16];
        std::snprintf(date, sizeof date, "12/%02d/%02d", 1 + k % 28, season % 100);
        const std::string bowl = granite ? "Granite" : "Bowl " + std::to_string(k % 40);
        const std::string team1 = lakeshore ? "Lakeshore" : "Team " + std::to_string(k % 90);
        lines.push_back(
            Game(bowl, date, team1, k % 50, "Team " + std::to_string((k * 7 + 3) % 90), k % 37));
    };
    for (int season = 1980; season < 2000; ++season)
        for (int k = 0; k < 30; ++k)
            game(season, k, k % 3 == 0, k == 9);
    for (int k = 0; k < 1200; ++k)
        game(1987, k, true, false);
    return lines;
}

// A paint's drawing as text, one operation a line.
std::vector<std::string> Described(const std::vector<winsys::DrawOp>& ops)
{
    std::vector<std::string> out;
    for (const winsys::DrawOp& op : ops) {
        std::ostringstream line;
        switch (op.type) {
        case winsys::DrawOp::Type::Fill:
            line << "fill " << op.rect.xLeft << " " << op.rect.yBottom << " " << op.rect.xRight
                 << " " << op.rect.yTop;
            break;
        case winsys::DrawOp::Type::Text:
            line << "text " << op.from.x << " " << op.from.y << " \"" << op.text << "\" tag "
                 << op.tag;
            break;
        case winsys::DrawOp::Type::Line:
            line << "line " << op.from.x << " " << op.from.y << " " << op.to.x << " " << op.to.y;
            break;
        }
        line << " colour " << op.colour;
        out.push_back(line.str());
    }
    return out;
}

// Whether an operation reaches into a cx x cy window (a text by its box).
bool MeetsWindow(const winsys::DrawOp& op, LONG cx, LONG cy)
{
    RECTL box = op.rect;
    if (op.type == winsys::DrawOp::Type::Text)
        box = RECTL{op.from.x, op.from.y - DESCENDER,
                    op.from.x + LONG(op.text.size()) * COLUMN_WIDTH, op.from.y + ASCENDER};
    if (op.type == winsys::DrawOp::Type::Line)
        box = RECTL{std::min(op.from.x, op.to.x), std::min(op.from.y, op.to.y),
                    std::max(op.from.x, op.to.x) + 1, std::max(op.from.y, op.to.y) + 1};
    return box.xLeft < cx && box.xRight > 0 && box.yBottom < cy && box.yTop > 0;
}

constexpr std::size_t RECORDED_WHEREVER = 2048;

struct LongPageCase {
    const char* name;
    std::uint8_t view;
    LONG height;  // of the client
    SHORT scrollLine;
    SHORT scrollX;
    bool partly;  // a part of the window invalidated after a whole paint
    bool stops;   // the page is long enough that the view leaves rows out
};

void PrintTo(const LongPageCase& c, std::ostream* os) { *os << c.name; }

class LongPageTest : public ViewsTest, public ::testing::WithParamInterface<LongPageCase> {};

// A view may leave out rows only where nothing of them could be seen or clicked: its
// pick table, the first 2048 operations of its record and everything that reaches into
// the window are those of a paint in a window tall enough for the whole page, where
// every row is drawn.
TEST_P(LongPageTest, LeavesOutOnlyWhatCannotShow)
{
    const LongPageCase& c = GetParam();
    Load(LongPage());
    currentYear = 1987;
    currentBowl = BowlIndex("Granite");
    currentTeam = TeamIndex("Lakeshore");
    scrollLine = c.scrollLine;
    scrollX = c.scrollX;
    viewMode = c.view;

    // The whole page, in a window taller than the longest of these pages, moved down to
    // where it stands in the case's window.
    constexpr LONG WHOLE = 24000;
    const LONG dy = c.height - WHOLE;
    SizeClient(640, WHOLE);
    long measured = headless::TextMeasures();
    Paint();
    const long wholeMeasures = headless::TextMeasures() - measured;
    std::vector<winsys::DrawOp> whole = headless::Drawing();
    for (winsys::DrawOp& op : whole) {
        op.from.y += dy;
        op.to.y += dy;
    }
    whole[0].rect = RECTL{0, 0, 640, c.height};  // the paint's fill of its window
    std::vector<Pick> picks = Picks();
    for (Pick& p : picks) {
        p.bottom += dy;
        p.top += dy;
    }

    SizeClient(640, c.height);
    Paint();
    measured = headless::TextMeasures();
    if (c.partly) {
        const RECTL part{100, c.height / 3, 300, c.height / 2};
        WinInvalidateRect(hwndClient, &part, FALSE);
        QMSG qmsg{};
        while (WinGetMsg(hab, &qmsg, NULLHANDLE, 0, 0))
            WinDispatchMsg(hab, &qmsg);
    } else {
        Paint();
    }
    const long measures = headless::TextMeasures() - measured;

    EXPECT_THAT(Picks(), ElementsAreArray(picks));
    const std::vector<std::string> got = Described(headless::Drawing());
    const std::vector<std::string> want = Described(whole);
    const std::size_t first = std::min(RECORDED_WHEREVER, want.size());
    ASSERT_GE(got.size(), first);
    EXPECT_THAT(std::vector<std::string>(got.begin(), got.begin() + long(first)),
                ElementsAreArray(want.begin(), want.begin() + long(first)));
    // Past them: what was kept is drawn in the same order, and nothing that reaches
    // into the window is missing.
    std::size_t g = first;
    for (std::size_t w = first; w < want.size(); ++w) {
        if (g < got.size() && got[g] == want[w])
            ++g;
        else
            EXPECT_FALSE(MeetsWindow(whole[w], 640, c.height)) << "missing: " << want[w];
    }
    EXPECT_EQ(g, got.size()) << "drawn, but not so on the whole page: " << got[g];
    if (c.stops)
        EXPECT_LT(2 * measures, wholeMeasures) << "the view measured every row";
    else
        EXPECT_EQ(measures, wholeMeasures);
}

INSTANTIATE_TEST_SUITE_P(
    Views, LongPageTest,
    ::testing::Values(
        LongPageCase{"year", VIEW_YEAR, 300, 0, 0, false, true},
        LongPageCase{"year_scrolled", VIEW_YEAR, 300, 6, 40, false, true},
        LongPageCase{"year_partly_invalid", VIEW_YEAR, 300, 0, 0, true, true},
        LongPageCase{"year_window_taller_than_the_page", VIEW_YEAR, 900, 0, 0, false, true},
        LongPageCase{"year_window_holding_the_2048th_operation", VIEW_YEAR, 7000, 0, 0, false,
                     true},
        LongPageCase{"bowl", VIEW_BOWL, 300, 0, 0, false, true},
        LongPageCase{"bowl_scrolled", VIEW_BOWL, 300, 6, 40, false, true},
        LongPageCase{"bowl_partly_invalid", VIEW_BOWL, 300, 0, 0, true, true},
        LongPageCase{"bowl_window_taller_than_the_page", VIEW_BOWL, 900, 0, 0, false, true},
        LongPageCase{"bowl_window_holding_the_2048th_operation", VIEW_BOWL, 9000, 0, 0, false,
                     true},
        LongPageCase{"team", VIEW_TEAM, 300, 0, 0, false, false},
        LongPageCase{"team_scrolled", VIEW_TEAM, 300, 6, 40, false, false},
        LongPageCase{"team_partly_invalid", VIEW_TEAM, 300, 0, 0, true, false},
        LongPageCase{"team_window_taller_than_the_page", VIEW_TEAM, 900, 0, 0, false, false}));

TEST(PickTable, ReservedZeroFilledAndEmptiedOnASecondReservation)
{
    ResetPickTable();
    ASSERT_TRUE(ReservePickTable());
    ASSERT_NE(pickTable, nullptr);
    for (int i = 0; i < PICK_CAPACITY; ++i) {
        EXPECT_EQ(pickTable[i].kind, 0);
        EXPECT_EQ(pickTable[i].text[0], '\0');
        EXPECT_EQ(pickTable[i].rect.xRight, 0);
    }
    pickTable[7].kind = VIEW_TEAM;
    pickTable[7].text[0] = 'A';
    pickCount = 8;
    ASSERT_TRUE(ReservePickTable());
    EXPECT_EQ(pickCount, 0);
    EXPECT_EQ(pickTable[7].kind, 0);
    EXPECT_EQ(pickTable[7].text[0], '\0');
    ResetPickTable();
    EXPECT_EQ(pickTable, nullptr);
    EXPECT_EQ(pickCount, 0);
}

}  // namespace
