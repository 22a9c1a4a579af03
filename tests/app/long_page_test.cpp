// A season far longer than any window, through the program as a user reaches it (the
// dialogs, the scroll keys, a resize): a paint keeps its first 2048 operations wherever
// they lie, past them only what can show in the part of the window it paints, and every
// row that shows is drawn; a repaint of a part of the window draws there what the whole
// paint drew.
#include "dialogs/dialogs.h"
#include "platform/core/core.h"
#include "tests/app/app_fixture.h"

#include <gmock/gmock.h>

#include <cstdio>
#include <set>
#include <string>
#include <vector>

namespace talvotest {
namespace {

using talvo_test::Game;

constexpr std::size_t KEPT_WHEREVER = 2048;
constexpr LONG ROW = 16, ASCENDER = 12, DESCENDER = 4, COLUMN = 8;  // the headless metrics

// 500 games of the 1987 season, 450 of them in the Granite Bowl.
std::string HugeSeason()
{
    std::vector<std::string> lines;
    for (int k = 0; k < 500; ++k) {
        char date[16];
        std::snprintf(date, sizeof date, "12/%02d/87", 1 + k % 28);
        lines.push_back(Game(k % 10 == 9 ? "Bowl " + std::to_string(k % 7) : "Granite", date,
                             "Team " + std::to_string(k % 40), k % 50,
                             "Team " + std::to_string((k * 7 + 3) % 40), k % 37));
    }
    return talvo_test::Lines(lines);
}

RECTL Box(const winsys::DrawOp& op)
{
    switch (op.type) {
    case winsys::DrawOp::Type::Text:
        return RECTL{op.from.x, op.from.y - DESCENDER, op.from.x + LONG(op.text.size()) * COLUMN,
                     op.from.y + ASCENDER};
    case winsys::DrawOp::Type::Line:
        return RECTL{std::min(op.from.x, op.to.x), std::min(op.from.y, op.to.y),
                     std::max(op.from.x, op.to.x) + 1, std::max(op.from.y, op.to.y) + 1};
    case winsys::DrawOp::Type::Fill: break;
    }
    return op.rect;
}

bool Meets(const RECTL& a, const RECTL& b)
{
    return a.xLeft < b.xRight && a.xRight > b.xLeft && a.yBottom < b.yTop && a.yTop > b.yBottom;
}

// The text that starts a game's row: its date in the year view, its season in the bowl
// view ("1987:").
bool StartsARow(const winsys::DrawOp& op)
{
    const std::string& t = op.text;
    if (op.type != winsys::DrawOp::Type::Text)
        return false;
    return (t.size() == 8 && t[2] == '/' && t[5] == '/') ||
           (t.size() == 5 && t[4] == ':' && t.compare(0, 2, "19") == 0);
}

std::string Described(const winsys::DrawOp& op)
{
    const RECTL b = Box(op);
    return "op at " + std::to_string(b.xLeft) + "," + std::to_string(b.yBottom) + " \"" + op.text +
           "\"";
}

// The property of one paint of a page of `rows` game rows, of which `reach` is the part
// of the window painted.
void ExpectLongPagePaint(const std::vector<winsys::DrawOp>& ops, const RECTL& reach, int rows)
{
    ASSERT_GE(ops.size(), KEPT_WHEREVER) << "the page reaches past the operations kept wherever";
    bool outside = false;
    for (std::size_t i = 0; i < KEPT_WHEREVER; ++i)
        outside = outside || !Meets(Box(ops[i]), reach);
    EXPECT_TRUE(outside) << "the first operations are kept wherever they lie, outside too";
    for (std::size_t i = KEPT_WHEREVER; i < ops.size(); ++i)
        EXPECT_TRUE(Meets(Box(ops[i]), reach))
            << "kept past the first operations but cannot show: " << Described(ops[i]);

    // The rows stand one line apart from the first game's row down; each that reaches
    // into the painted part is drawn (its first text, at least).
    std::set<LONG> dated;
    LONG first = 0;
    for (const winsys::DrawOp& op : ops)
        if (StartsARow(op)) {
            first = dated.empty() ? op.from.y : first;
            dated.insert(op.from.y);
        }
    ASSERT_FALSE(dated.empty());
    int shown = 0;
    for (int k = 0; k < rows; ++k) {
        const LONG y = first - k * ROW;
        if (y + ASCENDER <= reach.yBottom || y - DESCENDER >= reach.yTop)
            continue;
        ++shown;
        EXPECT_EQ(dated.count(y), 1u) << "row " << k + 1 << " at " << y << " shows, undrawn";
    }
    EXPECT_GT(shown, 0) << "rows show in the painted part";
}

// What of a paint reaches into a part of the window, as text, in the paint's order.
std::vector<std::string> In(const std::vector<winsys::DrawOp>& ops, const RECTL& part)
{
    std::vector<std::string> out;
    for (const winsys::DrawOp& op : ops)
        if (op.type != winsys::DrawOp::Type::Fill && Meets(Box(op), part))
            out.push_back(Described(op) + " colour " + std::to_string(op.colour));
    return out;
}

// The main client window's area.
RECTL Client()
{
    RECTL r{};
    WinQueryWindowRect(headless::MainClient(), &r);
    return r;
}

class LongPage : public ProgramTest {
protected:
    void SetUp() override
    {
        ProgramTest::SetUp();
        headless::SetScreenSize(1024, 1400);
        WriteData(HugeSeason());
    }
};

TEST_F(LongPage, YearViewScrolledThenPartlyRepaintedKeepsWhatShows)
{
    headless::Ctrl('y');
    headless::SetEntry(IDC_YEAR_ENTRY, "1987");
    headless::Enter();
    headless::KeyPress(VK_PAGEDOWN);
    headless::KeyRelease(VK_PAGEDOWN);
    headless::KeyPress(VK_RIGHT);
    headless::KeyRelease(VK_RIGHT);
    std::vector<winsys::DrawOp> whole;
    const RECTL part{0, 0, 200, 100};
    At([&] {
        EXPECT_EQ(viewMode, VIEW_YEAR);
        EXPECT_GT(scrollLine, 0);
        EXPECT_GT(scrollX, 0);
        whole = headless::Drawing();
        ExpectLongPagePaint(whole, Client(), 500);
        WinInvalidateRect(headless::MainClient(), &part, FALSE);
    });
    At([&] {
        const std::vector<winsys::DrawOp>& repaint = headless::Drawing();
        ExpectLongPagePaint(repaint, part, 500);
        EXPECT_THAT(In(repaint, part), ::testing::ElementsAreArray(In(whole, part)))
            << "a repaint of a part draws there what the whole paint drew";
    });
    Run();
}

TEST_F(LongPage, BowlViewInATallWindowDrawsEveryRowThatShows)
{
    headless::Ctrl('b');
    headless::SetEntry(IDC_BOWL_ENTRY, "Granite");
    headless::Enter();
    const Size frame = FrameFor(476, 1200);
    headless::Resize(frame.cx, frame.cy);
    At([&] {
        EXPECT_EQ(viewMode, VIEW_BOWL);
        EXPECT_EQ(Client().yTop, 1200);
        ExpectLongPagePaint(headless::Drawing(), Client(), 450);
    });
    Run();
}

}  // namespace
}  // namespace talvotest
