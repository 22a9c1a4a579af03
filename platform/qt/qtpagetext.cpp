// The page's text for assistive technology: the record read as lines of shown texts,
// and the pane's text interface over them, with where each character shows.
#include "platform/qt/qtclient.h"
#include "platform/qt/qtinternal.h"
#include "platform/qt/qtpageaccessible.h"

#include <QFontMetrics>
#include <QStringList>
#include <QWidget>

#include <algorithm>

namespace qtdriver {

QString Page::Lines(std::size_t from, std::size_t to) const
{
    QStringList out;
    for (std::size_t i = from; i < to && i < lines.size(); ++i)
        out << lines[i];
    return out.join(QLatin1Char(' '));
}

std::vector<std::pair<std::string, LONG>> TextsOf(const winsys::Window& window)
{
    std::vector<std::pair<std::string, LONG>> texts;
    for (const winsys::DrawOp& op : window.drawing)
        if (op.type == winsys::DrawOp::Type::Text)
            texts.emplace_back(op.text, op.tag);
    return texts;
}

Page ReadPageOf(const winsys::Window& window)
{
    Page page;
    page.reading = winsys::ReadPage(window);
    page.texts = TextsOf(window);
    for (const winsys::PageLine& line : page.reading.lines) {
        QStringList shown;
        for (const std::size_t i : line.texts) {
            Piece p;
            p.op = i;
            p.drawn = FromCp850(window.drawing[i].text);
            p.shown = p.drawn.trimmed();
            p.lead = int(p.drawn.indexOf(p.shown));
            shown << p.shown;
            page.pieces[i] = p;
        }
        page.lineStart.push_back(int(page.text.size()));
        page.lines.push_back(shown.join(QLatin1Char(' ')));
        page.text += page.lines.back() + QLatin1Char('\n');
    }
    return page;
}

// At the line of the focused name, else where a reader last put it (the top of the
// page at first): where reading on starts.
int PageAccessible::cursorPosition() const
{
    Build();
    const winsys::Window* w = winsys::Find(hwnd_);
    const winsys::DrawOp* op = w != nullptr ? winsys::FocusedLink(*w) : nullptr;
    if (op == nullptr)
        return caret_;
    const std::size_t index = std::size_t(op - w->drawing.data());
    const auto& lines = page_.reading.lines;
    for (std::size_t i = 0; i < lines.size(); ++i)
        if (std::find(lines[i].texts.begin(), lines[i].texts.end(), index) != lines[i].texts.end())
            return page_.lineStart[i];
    return 0;
}

void PageAccessible::setCursorPosition(int position)
{
    Build();
    const winsys::Window* w = winsys::Find(hwnd_);
    if (w == nullptr || page_.lines.empty())
        return;
    caret_ = std::clamp(position, 0, int(page_.text.size()) - 1);
    // The line's height in the window, from its texts' boxes.
    const winsys::PageLine& line = page_.reading.lines[std::size_t(LineAt(caret_))];
    LONG top = 0, bottom = 0;
    for (std::size_t i = 0; i < line.texts.size(); ++i) {
        const RECTL box = winsys::TextBox(*w, w->drawing[line.texts[i]]);
        top = i == 0 ? box.yTop : std::max(top, box.yTop);
        bottom = i == 0 ? box.yBottom : std::min(bottom, box.yBottom);
    }
    const LONG step = std::max<LONG>(winsys::TheDriver().QueryFontMetrics(*w).lMaxBaselineExt, 1);
    USHORT command = 0;
    LONG lines = 0;
    if (bottom < 0) {
        command = SB_LINEDOWN;
        lines = (-bottom + step - 1) / step;
    } else if (top > w->cy) {
        command = SB_LINEUP;
        lines = (top - w->cy + step - 1) / step;
    }
    const HWND bar = FrameBar(w->parent, true);
    const winsys::Window* b = winsys::Find(bar);
    if (command == 0 || b == nullptr || !b->enabled)
        return;
    for (LONG i = 0; i < lines; ++i)
        winsys::input::ScrollBar(bar, command, 0);
}

QString PageAccessible::text(int startOffset, int endOffset) const
{
    Build();
    const int n = int(page_.text.size());
    startOffset = std::clamp(startOffset, 0, n);
    endOffset = endOffset < 0 ? n : std::clamp(endOffset, startOffset, n);
    return page_.text.mid(startOffset, endOffset - startOffset);
}

QString PageAccessible::textAtOffset(int offset, QAccessible::TextBoundaryType boundary,
                                     int* startOffset, int* endOffset) const
{
    Build();
    if (!ByLine(boundary))
        return QAccessibleTextInterface::textAtOffset(offset, boundary, startOffset, endOffset);
    return LineText(LineAt(offset), boundary, startOffset, endOffset);
}

QString PageAccessible::textBeforeOffset(int offset, QAccessible::TextBoundaryType boundary,
                                         int* startOffset, int* endOffset) const
{
    Build();
    if (!ByLine(boundary))
        return QAccessibleTextInterface::textBeforeOffset(offset, boundary, startOffset, endOffset);
    return LineText(LineAt(offset) - 1, boundary, startOffset, endOffset);
}

QString PageAccessible::textAfterOffset(int offset, QAccessible::TextBoundaryType boundary,
                                        int* startOffset, int* endOffset) const
{
    Build();
    if (!ByLine(boundary))
        return QAccessibleTextInterface::textAfterOffset(offset, boundary, startOffset, endOffset);
    return LineText(LineAt(offset) + 1, boundary, startOffset, endOffset);
}

int PageAccessible::characterCount() const
{
    Build();
    return int(page_.text.size());
}

bool PageAccessible::ByLine(QAccessible::TextBoundaryType boundary)
{
    // A line is a row or a title: a sentence and a paragraph of the page too.
    return boundary == QAccessible::LineBoundary || boundary == QAccessible::SentenceBoundary ||
           boundary == QAccessible::ParagraphBoundary;
}

int PageAccessible::LineAt(int offset) const
{
    const auto& starts = page_.lineStart;
    const auto it = std::upper_bound(starts.begin(), starts.end(), offset);
    return int(it - starts.begin()) - 1;
}

QString PageAccessible::LineText(int line, QAccessible::TextBoundaryType boundary, int* startOffset,
                                 int* endOffset) const
{
    if (line < 0 || line >= int(page_.lines.size())) {
        *startOffset = *endOffset = -1;
        return {};
    }
    // Without the line's end: the bridge counts the character at the end offset to a
    // range's extents, and the line end has none, where the next line's first has.
    int start = page_.lineStart[std::size_t(line)];
    int end = start + int(page_.lines[std::size_t(line)].size());
    if (boundary == QAccessible::LineBoundary) {
        // A line on the screen is what shows of it: where the page is scrolled sideways,
        // the characters inside the window, so that a reader reviewing the screen reads
        // nothing the window does not show. (Reading on takes sentences, the drawn lines
        // whole.) A line of which nothing shows across is taken whole; the blanks at the
        // ends of what shows are left out.
        const std::vector<QRect>& characters = Characters();
        const int width = Widget()->width();
        const auto inside = [&](int at) {
            const QRect& c = characters[std::size_t(at)];
            return c.right() >= 0 && c.left() < width;
        };
        const auto blank = [&](int at) { return page_.text.at(at) == QLatin1Char(' '); };
        int first = start;
        while (first < end && (!inside(first) || blank(first)))
            ++first;
        int last = first;
        while (last < end && inside(last))
            ++last;
        while (last > first && blank(last - 1))
            --last;
        if (first < end) {
            start = first;
            end = last;
        }
    }
    *startOffset = start;
    *endOffset = end;
    return page_.text.mid(start, end - start);
}

const std::vector<QRect>& PageAccessible::Characters() const
{
    if (charactersFresh_)
        return characters_;
    charactersFresh_ = true;
    characters_.assign(std::size_t(page_.text.size()), QRect());
    const QFontMetrics fm(ClientFont());
    for (std::size_t line = 0; line < page_.reading.lines.size(); ++line) {
        const std::vector<std::size_t>& texts = page_.reading.lines[line].texts;
        int at = page_.lineStart[line];
        for (std::size_t t = 0; t < texts.size(); ++t) {
            const Piece& p = page_.pieces.at(texts[t]);
            const QRect box = WidgetBox(texts[t]);
            int x = box.left() + fm.horizontalAdvance(p.drawn.left(p.lead));
            for (const QChar c : p.shown) {
                const int advance = fm.horizontalAdvance(c);
                characters_[std::size_t(at++)] =
                    QRect(x, box.top(), std::max(1, advance), box.height());
                x += advance;
            }
            if (t + 1 < texts.size()) {
                // The blank that joins two texts spans the gap between them.
                const int right = WidgetBox(texts[t + 1]).left();
                characters_[std::size_t(at++)] =
                    QRect(x, box.top(), std::max(1, right - x), box.height());
            }
        }
    }
    return characters_;
}

QRect PageAccessible::characterRect(int offset) const
{
    Build();
    if (offset < 0 || offset >= int(page_.text.size()))
        return {};
    const int line = LineAt(offset);
    const int column = offset - page_.lineStart[std::size_t(line)];
    if (column >= int(page_.lines[std::size_t(line)].size()))
        return {};  // the line's end
    const QRect r = Characters()[std::size_t(offset)];
    const QRect inside = Widget()->rect();
    if (r.intersects(inside)) {
        const QRect shown = r.intersected(inside);
        return QRect(Widget()->mapToGlobal(shown.topLeft()), shown.size());
    }
    // A character the window does not show has no width, just left of the top-level
    // window and at its own height, so that the lines keep their order: a reader that
    // reviews what the window shows passes it by, whatever lies around the page. (Not
    // of no size at all: a range's extents are its characters' united, which leaves
    // those out.)
    const QWidget* top = Widget()->window();
    const int left = top->mapToGlobal(QPoint(0, 0)).x() - 1;
    return QRect(left, Widget()->mapToGlobal(r.topLeft()).y(), 0, 1);
}

int PageAccessible::offsetAtPoint(const QPoint& point) const
{
    Build();
    const QPoint p = Widget()->mapFromGlobal(point);
    const std::vector<QRect>& characters = Characters();
    for (std::size_t i = 0; i < characters.size(); ++i)
        if (characters[i].contains(p))
            return int(i);
    return -1;
}

}  // namespace qtdriver
