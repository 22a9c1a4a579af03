// Input, taken by the loop: what a driver reports is queued, then, when the loop takes
// it, applied to the core's state where it changes that state itself (a window moved,
// an entry's text, a box answered, the focus) and translated into the message it makes:
// keys go to the focus or the running modal window, accelerators and F1 of the main
// frame become commands and help, menus, controls and closes their messages.
#include "platform/core/core_internal.h"

#include <algorithm>

namespace winsys {
namespace detail {

namespace {

char Lower(unsigned c) { return (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : char(c); }

// The accelerator command for a key press on the main frame, or 0.
USHORT Accelerator(const Window& frame, const Input& in)
{
    if (frame.accelTable == nullptr || (in.flags & KC_KEYUP) || !(in.flags & KC_CTRL) ||
        (in.flags & KC_ALT))
        return 0;
    unsigned ch = in.character & 0xFF;
    if (ch >= 1 && ch <= 26)  // a control code for Ctrl with a letter
        ch = 'a' + ch - 1;
    for (LONG i = 0; i < frame.accelTable->count; ++i) {
        const ACCELDEF& e = frame.accelTable->entries[i];
        if (!(e.fs & AF_CONTROL))
            continue;
        if (e.fs & AF_CHAR) {
            if (ch != 0 && Lower(ch) == Lower(e.key & 0xFF))
                return e.cmd;
        } else if ((e.fs & AF_VIRTUALKEY) && in.virtualKey != 0 && in.virtualKey == e.key) {
            return e.cmd;
        }
    }
    return 0;
}

// Whether input addressed to a window may reach it: it exists, it and its parents are
// enabled, and while a modal window runs, it lies inside the innermost one.
bool Reachable(HWND hwnd)
{
    if (Get(hwnd) == nullptr || !EnabledChain(hwnd))
        return false;
    return S().modals.empty() || IsInside(hwnd, S().modals.back());
}

}  // namespace

// What input changes in the core's state itself, at once, before any message it makes
// is dispatched.
void Apply(const Input& in)
{
    switch (in.kind) {
    case Input::Kind::ScrollBar: {
        // The user's own scrolling drops the keyboard's frame on a link.
        const Window* bar = Get(in.hwnd);
        if (bar != nullptr && bar->kind == WindowKind::ScrollBar && Reachable(in.hwnd))
            DropLinkFocus(bar->owner);
        return;
    }
    // A place is what the screen shows, so it is taken even while the frame is disabled;
    // the core must not disagree with the driver about it.
    case Input::Kind::FrameMoved:
        if (const Window* w = Get(in.hwnd))
            SetGeometry(in.hwnd, in.a, in.b, w->cx, w->cy);
        return;
    case Input::Kind::Close: {
        const Window* w = Get(in.hwnd);
        if (w != nullptr && w->kind == WindowKind::MessageBox && Reachable(in.hwnd))
            EndModal(in.hwnd, MBID_OK);
        return;
    }
    case Input::Kind::EntryEdited: {
        const Window* w = Get(in.hwnd);
        if (w != nullptr && w->kind == WindowKind::Entry && Reachable(in.hwnd))
            WinSetWindowText(in.hwnd, in.text.c_str());
        return;
    }
    case Input::Kind::MessageBoxAnswered: {
        const Window* w = Get(in.hwnd);
        if (w != nullptr && w->kind == WindowKind::MessageBox && Reachable(in.hwnd))
            EndModal(in.hwnd, ULONG(in.a));
        return;
    }
    case Input::Kind::Focus:
        if (Reachable(in.hwnd))
            SetFocusTo(in.hwnd);
        return;
    default: return;
    }
}

// The message that input makes; false when it makes none. Changes nothing: what input
// changes itself is Apply's.
bool Translate(const Input& in, QMSG& out)
{
    out = QMSG{};
    switch (in.kind) {
    case Input::Kind::Key: {
        HWND target = S().focus;
        if (!S().modals.empty() && !IsInside(target, S().modals.back()))
            target = S().modals.back();
        if (Get(target) == nullptr) {
            const Window* frame = Get(S().mainFrame);
            target = frame != nullptr ? frame->client : NULLHANDLE;
        }
        if (!Reachable(target))
            return false;
        const HWND top = TopLevel(target);
        if (top == S().mainFrame) {
            const Window* frame = Get(top);
            if (const USHORT cmd = Accelerator(*frame, in)) {
                out = QMSG{frame->client,
                           WM_COMMAND,
                           MPFROMSHORT(SHORT(cmd)),
                           MPFROM2SHORT(SHORT(CMDSRC_ACCELERATOR), FALSE),
                           0,
                           {}};
                return true;
            }
            if (in.virtualKey == VK_F1 && !(in.flags & KC_KEYUP)) {
                out = QMSG{frame->client,
                           WM_HELP,
                           0,
                           MPFROM2SHORT(SHORT(CMDSRC_ACCELERATOR), FALSE),
                           0,
                           {}};
                return true;
            }
        }
        out = QMSG{target,
                   WM_CHAR,
                   MPFROM2SHORT(SHORT(in.flags), SHORT(USHORT(in.repeat | (in.scan << 8)))),
                   MPFROM2SHORT(SHORT(in.character), SHORT(in.virtualKey)),
                   0,
                   {}};
        return true;
    }
    case Input::Kind::DoubleClick:
        if (!Reachable(in.hwnd))
            return false;
        out = QMSG{in.hwnd, WM_BUTTON1DBLCLK, MPFROM2SHORT(SHORT(in.a), SHORT(in.b)), 0, 0, {}};
        return true;
    case Input::Kind::ScrollBar: {
        const Window* bar = Get(in.hwnd);
        if (bar == nullptr || bar->kind != WindowKind::ScrollBar || !Reachable(in.hwnd))
            return false;
        const USHORT command = USHORT(in.a);
        const SHORT pos = command == SB_SLIDERTRACK ? SHORT(in.b) : bar->position;
        out = QMSG{bar->owner,
                   bar->vertical ? WM_VSCROLL : WM_HSCROLL,
                   MPFROMSHORT(SHORT(bar->id)),
                   MPFROM2SHORT(pos, SHORT(command)),
                   0,
                   {}};
        return true;
    }
    // A size is what the screen shows, so it is taken even while the frame is disabled
    // (as a place is, by Apply).
    case Input::Kind::FrameSized:
        if (Get(in.hwnd) == nullptr)
            return false;
        out = QMSG{in.hwnd,
                   WMP_FRAMESIZED,
                   MPARAM(std::max<LONG>(in.a, 0)),
                   MPARAM(std::max<LONG>(in.b, 0)),
                   0,
                   {}};
        return true;
    case Input::Kind::Close: {
        const Window* w = Get(in.hwnd);
        if (w == nullptr || w->kind == WindowKind::MessageBox || !Reachable(in.hwnd))
            return false;
        if (w->kind == WindowKind::Dialog) {
            out = QMSG{in.hwnd,
                       WM_COMMAND,
                       MPFROMSHORT(SHORT(DID_CANCEL)),
                       MPFROM2SHORT(SHORT(CMDSRC_OTHER), FALSE),
                       0,
                       {}};
            return true;
        }
        if (w->kind == WindowKind::Frame && Get(w->client) != nullptr) {
            out = QMSG{w->client, WM_CLOSE, 0, 0, 0, {}};
            return true;
        }
        out = QMSG{in.hwnd, WM_CLOSE, 0, 0, 0, {}};
        return true;
    }
    case Input::Kind::MenuChosen: {
        const Window* f = Get(in.hwnd);
        if (f == nullptr || f->menu == nullptr || !Reachable(in.hwnd))
            return false;
        for (LONG i = 0; i < f->menu->count; ++i) {
            const MENUITEMDEF& item = f->menu->items[i];
            if (item.id != USHORT(in.a))
                continue;
            if ((item.style & (MIS_SEPARATOR | MIS_SUBMENU)) || (item.attribute & MIA_DISABLED))
                return false;
            if (item.style & MIS_HELP)
                out = QMSG{f->client,
                           WM_HELP,
                           MPFROMSHORT(SHORT(item.id)),
                           MPFROM2SHORT(SHORT(CMDSRC_MENU), TRUE),
                           0,
                           {}};
            else
                out = QMSG{f->client,
                           WM_COMMAND,
                           MPFROMSHORT(SHORT(item.id)),
                           MPFROM2SHORT(SHORT(CMDSRC_MENU), TRUE),
                           0,
                           {}};
            return true;
        }
        return false;
    }
    case Input::Kind::ListClicked:
    case Input::Kind::ListDoubleClicked: {
        const Window* w = Get(in.hwnd);
        if (w == nullptr || w->kind != WindowKind::ListBox || !Reachable(in.hwnd))
            return false;
        out = QMSG{in.hwnd,
                   in.kind == Input::Kind::ListClicked ? WMP_LISTCLICK : WMP_LISTDBLCLICK,
                   MPFROMSHORT(SHORT(in.a)),
                   0,
                   0,
                   {}};
        return true;
    }
    case Input::Kind::ButtonPressed: {
        const Window* w = Get(in.hwnd);
        if (w == nullptr || w->kind != WindowKind::Button || !Reachable(in.hwnd))
            return false;
        out = QMSG{w->owner,
                   WM_COMMAND,
                   MPFROMSHORT(SHORT(w->id)),
                   MPFROM2SHORT(SHORT(CMDSRC_PUSHBUTTON), FALSE),
                   0,
                   {}};
        return true;
    }
    case Input::Kind::FrameMoved:
    case Input::Kind::EntryEdited:
    case Input::Kind::MessageBoxAnswered:
    case Input::Kind::Focus: return false;  // Apply's alone
    }
    return false;
}

}  // namespace detail

using namespace detail;

namespace input {

void Key(USHORT flags, UCHAR repeat, UCHAR scan, USHORT character, USHORT virtualKey)
{
    Input in;
    in.kind = Input::Kind::Key;
    in.flags = flags;
    in.repeat = repeat;
    in.scan = scan;
    in.character = character;
    in.virtualKey = virtualKey;
    Queue(std::move(in));
}

namespace {
void Simple(Input::Kind kind, HWND hwnd, LONG a = 0, LONG b = 0, std::string text = {})
{
    Input in;
    in.kind = kind;
    in.hwnd = hwnd;
    in.a = a;
    in.b = b;
    in.text = std::move(text);
    Queue(std::move(in));
}
}  // namespace

void DoubleClick(HWND window, LONG x, LONG y) { Simple(Input::Kind::DoubleClick, window, x, y); }
void ScrollBar(HWND bar, USHORT command, SHORT sliderPosition)
{
    Simple(Input::Kind::ScrollBar, bar, command, sliderPosition);
}
void FrameSized(HWND frame, LONG cx, LONG cy) { Simple(Input::Kind::FrameSized, frame, cx, cy); }
void FrameMoved(HWND frame, LONG x, LONG y) { Simple(Input::Kind::FrameMoved, frame, x, y); }
void Close(HWND frameOrDialog) { Simple(Input::Kind::Close, frameOrDialog); }
void MenuChosen(HWND frame, USHORT id) { Simple(Input::Kind::MenuChosen, frame, id); }
void EntryEdited(HWND entry, const std::string& text)
{
    Simple(Input::Kind::EntryEdited, entry, 0, 0, text);
}
void ListClicked(HWND list, SHORT index) { Simple(Input::Kind::ListClicked, list, index); }
void ListDoubleClicked(HWND list, SHORT index)
{
    Simple(Input::Kind::ListDoubleClicked, list, index);
}
void ButtonPressed(HWND button) { Simple(Input::Kind::ButtonPressed, button); }
void MessageBoxAnswered(HWND box, ULONG answer)
{
    Simple(Input::Kind::MessageBoxAnswered, box, LONG(answer));
}
void Focus(HWND hwnd) { Simple(Input::Kind::Focus, hwnd); }

}  // namespace input
}  // namespace winsys
