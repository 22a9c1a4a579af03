// Links of a client window: the texts its last paint drew with a tag (GpiSetTag), which
// the program marks as places a double-click opens. Default processing lets the keyboard
// reach them: Tab and Shift+Tab move a focus through them in drawing order, scrolling
// the page until the focused text is in view; Enter double-clicks it; Escape drops the
// focus. After the links Tab reaches what the page says below them (the texts drawn
// lower than every link, such as a team's record), so that the keyboard and a reader
// get there without reading the whole page; Enter opens nothing there. A new page
// (other texts than before), or a scroll command of the user's own, drops the focus
// too. Without a Tab nothing here happens.
#include "platform/core/core_internal.h"

#include <algorithm>
#include <string>
#include <vector>

using namespace winsys;
using namespace winsys::detail;

namespace {

// Scroll commands the core sends, at most, to bring one focused link into view.
constexpr int MOST_REVEAL_STEPS = 64;

bool IsLink(const DrawOp& op) { return op.type == DrawOp::Type::Text && op.tag != 0; }

int LinkCount(const Window& w)
{
    return int(std::count_if(w.drawing.begin(), w.drawing.end(), IsLink));
}

bool Blank(const std::string& text)
{
    return std::all_of(text.begin(), text.end(), [](char c) { return c == ' '; });
}

// The texts below every link, top to bottom, each line left to right; none on a page
// without links.
std::vector<const DrawOp*> ClosingTexts(const Window& w)
{
    std::vector<const DrawOp*> closing;
    const auto link = std::find_if(w.drawing.begin(), w.drawing.end(), IsLink);
    if (link == w.drawing.end())
        return closing;
    LONG lowest = link->from.y;
    for (const DrawOp& op : w.drawing)
        if (IsLink(op))
            lowest = std::min(lowest, op.from.y);
    for (const DrawOp& op : w.drawing)
        if (op.type == DrawOp::Type::Text && op.tag == 0 && op.from.y < lowest && !Blank(op.text))
            closing.push_back(&op);
    std::stable_sort(closing.begin(), closing.end(), [](const DrawOp* a, const DrawOp* b) {
        return a->from.y != b->from.y ? a->from.y > b->from.y : a->from.x < b->from.x;
    });
    return closing;
}

// Where Tab stops: the links, then the closing texts.
int StopCount(const Window& w) { return LinkCount(w) + int(ClosingTexts(w).size()); }

// Two records show the same page when they drew the same texts, with the same tags, in
// the same order; where they stand may differ (the page was scrolled).
bool SamePage(const std::vector<DrawOp>& a, const std::vector<DrawOp>& b)
{
    auto ia = a.begin(), ib = b.begin();
    const auto text = [](const DrawOp& op) { return op.type == DrawOp::Type::Text; };
    for (;;) {
        ia = std::find_if(ia, a.end(), text);
        ib = std::find_if(ib, b.end(), text);
        if (ia == a.end() || ib == b.end())
            return ia == a.end() && ib == b.end();
        if (ia->text != ib->text || ia->tag != ib->tag)
            return false;
        ++ia;
        ++ib;
    }
}

void SetLinkFocus(Window& w, int link)
{
    w.revealSteps = link >= 0 ? MOST_REVEAL_STEPS : 0;
    if (w.linkFocus == link)
        return;
    w.linkFocus = link;
    Notify(w.hwnd, Change::LinkFocus);
}

// Scroll commands that move the focused link towards the window's inside, posted to the
// window as its scroll bars would send them. The window's answer comes with its next
// paint, which calls this again, until the link is inside or the page stops moving.
void Reveal(Window& w)
{
    const DrawOp* op = FocusedLink(w);
    if (op == nullptr || w.revealSteps <= 0)
        return;
    const RECTL box = TextBox(w, *op);
    const FONTMETRICS fm = TheDriver().QueryFontMetrics(w);
    const LONG line = std::max<LONG>(fm.lMaxBaselineExt, 1);
    USHORT vertical = 0, horizontal = 0;
    int lines = 1;
    if (box.yTop > w.cy && box.yBottom > 0) {
        vertical = SB_LINEUP;
        lines = int((box.yTop - w.cy + line - 1) / line);
    } else if (box.yBottom < 0 && box.yTop < w.cy) {
        vertical = SB_LINEDOWN;
        lines = int((-box.yBottom + line - 1) / line);
    }
    // The left edge wins where the text is wider than the window.
    if (box.xLeft < 0)
        horizontal = SB_LINELEFT;
    else if (box.xRight > w.cx && box.xLeft > 0)
        horizontal = SB_LINERIGHT;
    if (vertical == 0 && horizontal == 0) {
        w.revealSteps = 0;
        return;
    }
    w.revealFrom = op->from;
    for (int i = 0; vertical != 0 && i < std::min(lines, w.revealSteps); ++i)
        Post(w.hwnd, WM_VSCROLL, MPFROMSHORT(SHORT(FID_VERTSCROLL)),
             MPFROM2SHORT(0, SHORT(vertical)));
    if (horizontal != 0)
        Post(w.hwnd, WM_HSCROLL, MPFROMSHORT(SHORT(FID_HORZSCROLL)),
             MPFROM2SHORT(0, SHORT(horizontal)));
    w.revealSteps -= vertical != 0 ? lines : 1;
}

}  // namespace

namespace winsys {

RECTL TextBox(const Window& window, const DrawOp& op)
{
    const FONTMETRICS fm = TheDriver().QueryFontMetrics(window);
    const LONG width =
        op.text.empty() ? 0 : TheDriver().TextWidth(window, op.text.data(), LONG(op.text.size()));
    return RECTL{op.from.x, op.from.y - fm.lMaxDescender, op.from.x + width,
                 op.from.y + fm.lMaxAscender};
}

POINTL LinkPoint(const Window& window, const DrawOp& op)
{
    // The middle of the part above the baseline: inside the place a double-click on the
    // text's letters would hit.
    const FONTMETRICS fm = TheDriver().QueryFontMetrics(window);
    const LONG width =
        op.text.empty() ? 0 : TheDriver().TextWidth(window, op.text.data(), LONG(op.text.size()));
    return POINTL{op.from.x + width / 2, op.from.y + fm.lMaxAscender / 2};
}

const DrawOp* FocusedLink(const Window& window)
{
    if (window.linkFocus < 0)
        return nullptr;
    int link = 0;
    for (const DrawOp& op : window.drawing)
        if (IsLink(op) && link++ == window.linkFocus)
            return &op;
    const std::vector<const DrawOp*> closing = ClosingTexts(window);
    const std::size_t at = std::size_t(window.linkFocus - link);
    return at < closing.size() ? closing[at] : nullptr;
}

}  // namespace winsys

namespace winsys::detail {

MRESULT LinkKey(HWND hwnd, MPARAM mp1, MPARAM mp2)
{
    Window* w = Get(hwnd);
    const USHORT flags = USHORT(SHORT1FROMMP(mp1));
    if (w == nullptr || (flags & KC_KEYUP))
        return FALSE;
    const USHORT key = USHORT(SHORT2FROMMP(mp2));
    switch (key) {
    case VK_TAB:
    case VK_BACKTAB: {
        const int count = StopCount(*w);
        if (count == 0)
            return FALSE;
        const bool back = key == VK_BACKTAB || (flags & KC_SHIFT);
        int link = w->linkFocus;
        if (link < 0 || link >= count)
            link = back ? count - 1 : 0;
        else
            link = back ? (link + count - 1) % count : (link + 1) % count;
        SetLinkFocus(*w, link);
        Reveal(*w);
        return TRUE;
    }
    case VK_NEWLINE:
    case VK_ENTER: {
        const DrawOp* op = FocusedLink(*w);
        if (op == nullptr || !IsLink(*op))
            return FALSE;
        const POINTL p = LinkPoint(*w, *op);
        Post(hwnd, WM_BUTTON1DBLCLK, MPFROM2SHORT(SHORT(p.x), SHORT(p.y)), 0);
        return TRUE;
    }
    case VK_ESC:
        if (w->linkFocus < 0)
            return FALSE;
        SetLinkFocus(*w, -1);
        return TRUE;
    default: return FALSE;
    }
}

void LinksPainted(Window& w, const std::vector<DrawOp>& before)
{
    if (w.linkFocus < 0)
        return;
    if (!SamePage(before, w.drawing) || w.linkFocus >= StopCount(w)) {
        SetLinkFocus(w, -1);
        return;
    }
    // Scrolled by the core's own commands: on towards the link while the page moves.
    const DrawOp* op = FocusedLink(w);
    if (op != nullptr && op->from.x == w.revealFrom.x && op->from.y == w.revealFrom.y)
        w.revealSteps = 0;
    Reveal(w);
}

void DropLinkFocus(HWND hwnd)
{
    if (Window* w = Get(hwnd); w != nullptr && w->linkFocus >= 0)
        SetLinkFocus(*w, -1);
}

}  // namespace winsys::detail
