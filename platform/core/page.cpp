// A client window's page as a reader takes it, worked out from the record of its last
// paint alone: the texts in lines (one baseline each, top to bottom, left to right) and,
// where lines holding links stand together, those lines as the rows of a table. A row's
// texts are its cells, put in the columns of the fullest rows by where they stand; the
// line just above the rows, when it holds two titles or more, gives the columns their
// headers, each title heading the columns under it (or under its underline).
#include "platform/core/core_internal.h"

#include <algorithm>
#include <limits>
#include <map>

using namespace winsys;

namespace {

bool Blank(const std::string& text)
{
    return std::all_of(text.begin(), text.end(), [](char c) { return c == ' '; });
}

LONG Middle(const RECTL& box) { return (box.xLeft + box.xRight) / 2; }

// The cells of one row in the columns, left to right: each cell in a column of its own,
// in order, as near as can be to where the column stands.
std::vector<int> Place(const std::vector<LONG>& cells, const std::vector<LONG>& columns)
{
    const std::size_t n = cells.size(), m = columns.size();
    constexpr LONG FAR = std::numeric_limits<LONG>::max() / 4;
    // cost[i][j]: the least distance for the first i cells in the first j columns.
    std::vector<std::vector<LONG>> cost(n + 1, std::vector<LONG>(m + 1, FAR));
    for (std::size_t j = 0; j <= m; ++j)
        cost[0][j] = 0;
    for (std::size_t i = 1; i <= n; ++i)
        for (std::size_t j = i; j <= m; ++j)
            cost[i][j] = std::min(cost[i][j - 1],
                                  cost[i - 1][j - 1] + std::abs(cells[i - 1] - columns[j - 1]));
    std::vector<int> column(n);
    for (std::size_t i = n, j = m; i > 0; --j) {
        if (cost[i][j] == cost[i][j - 1] && j > i)
            continue;
        column[i - 1] = int(j - 1);
        --i;
    }
    return column;
}

}  // namespace

namespace winsys {

PageReading ReadPage(const Window& window)
{
    PageReading page;
    std::map<LONG, std::vector<std::size_t>, std::greater<>> byBaseline;
    for (std::size_t i = 0; i < window.drawing.size(); ++i) {
        const DrawOp& op = window.drawing[i];
        if (op.type == DrawOp::Type::Text && !Blank(op.text))
            byBaseline[op.from.y].push_back(i);
    }
    for (auto& [baseline, texts] : byBaseline) {
        std::stable_sort(texts.begin(), texts.end(), [&](std::size_t a, std::size_t b) {
            return window.drawing[a].from.x < window.drawing[b].from.x;
        });
        page.lines.push_back(PageLine{baseline, texts});
    }

    const auto hasLink = [&](const PageLine& line) {
        return std::any_of(line.texts.begin(), line.texts.end(),
                           [&](std::size_t i) { return window.drawing[i].tag != 0; });
    };
    const auto first = std::find_if(page.lines.begin(), page.lines.end(), hasLink);
    if (first == page.lines.end())
        return page;
    const auto last = std::find_if(page.lines.rbegin(), page.lines.rend(), hasLink).base();

    PageTable& table = page.table;
    table.firstRow = std::size_t(first - page.lines.begin());
    table.rows = std::size_t(last - first);
    std::vector<std::vector<LONG>> middles;
    for (auto line = first; line != last; ++line) {
        std::vector<LONG>& row = middles.emplace_back();
        for (const std::size_t i : line->texts)
            row.push_back(Middle(TextBox(window, window.drawing[i])));
        table.columns = std::max(table.columns, row.size());
    }
    // Where the columns stand: on average where the fullest rows have their cells.
    std::vector<LONG> columns(table.columns, 0);
    LONG full = 0;
    for (const std::vector<LONG>& row : middles) {
        if (row.size() != table.columns)
            continue;
        for (std::size_t c = 0; c < row.size(); ++c)
            columns[c] += row[c];
        ++full;
    }
    for (LONG& c : columns)
        c /= full;
    for (std::size_t r = 0; r < table.rows; ++r) {
        std::vector<int>& cells = table.cells.emplace_back(table.columns, -1);
        const std::vector<int> at = Place(middles[r], columns);
        const PageLine& line = page.lines[table.firstRow + r];
        for (std::size_t k = 0; k < at.size(); ++k)
            cells[std::size_t(at[k])] = int(line.texts[k]);
    }

    // Column titles: the line above the rows, when it is not a title of its own.
    table.columnHeader.assign(table.columns, -1);
    if (table.firstRow == 0)
        return page;
    const PageLine& above = page.lines[table.firstRow - 1];
    if (above.texts.size() < 2 || hasLink(above))
        return page;
    table.headerLine = int(table.firstRow - 1);
    const LONG rowsTop = page.lines[table.firstRow].baseline;
    // What each title heads: the underline drawn under it, between it and the rows, or
    // else the columns nearest to it.
    std::vector<std::pair<LONG, LONG>> spans;
    for (const std::size_t i : above.texts) {
        const RECTL box = TextBox(window, window.drawing[i]);
        std::pair<LONG, LONG> span{box.xLeft, box.xRight};
        for (const DrawOp& op : window.drawing) {
            if (op.type != DrawOp::Type::Line || op.from.y != op.to.y ||
                op.from.y >= above.baseline || op.from.y <= rowsTop)
                continue;
            const LONG left = std::min(op.from.x, op.to.x), right = std::max(op.from.x, op.to.x);
            if (left < box.xRight && right > box.xLeft) {
                span = {left, right};
                break;
            }
        }
        spans.push_back(span);
    }
    for (std::size_t c = 0; c < table.columns; ++c) {
        std::size_t best = 0;
        LONG distance = std::numeric_limits<LONG>::max();
        for (std::size_t h = 0; h < spans.size(); ++h) {
            const LONG d = columns[c] < spans[h].first    ? spans[h].first - columns[c]
                           : columns[c] > spans[h].second ? columns[c] - spans[h].second
                                                          : 0;
            if (d < distance) {
                distance = d;
                best = h;
            }
        }
        table.columnHeader[c] = int(above.texts[best]);
    }
    return page;
}

}  // namespace winsys
