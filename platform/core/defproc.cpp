// Default processing: what a window or a dialog does with a message its procedure
// hands on, and the dialog keys (default button, cancel, tab stops).
#include "platform/core/core_internal.h"

#include <algorithm>

using namespace winsys;
using namespace winsys::detail;

namespace winsys {

// The dialog's default button: a focused push button, else the first BS_DEFAULT one.
HWND DefaultButton(HWND dialog)
{
    const Window* d = Get(dialog);
    if (d == nullptr)
        return NULLHANDLE;
    if (const Window* f = Get(S().focus);
        f != nullptr && f->kind == WindowKind::Button && f->parent == dialog)
        return f->hwnd;
    for (HWND child : d->children)
        if (const Window* c = Get(child);
            c != nullptr && c->kind == WindowKind::Button && (c->style & BS_DEFAULT))
            return child;
    return NULLHANDLE;
}

}  // namespace winsys

namespace {

bool TakesFocus(const Window& c)
{
    return c.visible && c.enabled && (c.style & WS_TABSTOP) &&
           (c.kind == WindowKind::Entry || c.kind == WindowKind::ListBox ||
            c.kind == WindowKind::Button);
}

void MoveFocus(HWND dialog, bool forward)
{
    const Window* d = Get(dialog);
    if (d == nullptr)
        return;
    std::vector<HWND> stops;
    for (HWND child : d->children)
        if (const Window* c = Get(child); c != nullptr && TakesFocus(*c))
            stops.push_back(child);
    if (stops.empty())
        return;
    auto it = std::find(stops.begin(), stops.end(), S().focus);
    std::size_t at;
    if (it == stops.end())
        at = forward ? 0 : stops.size() - 1;
    else {
        const std::size_t i = std::size_t(it - stops.begin());
        at = forward ? (i + 1) % stops.size() : (i + stops.size() - 1) % stops.size();
    }
    SetFocusTo(stops[at]);
}

MRESULT DialogKey(HWND dialog, MPARAM mp1, MPARAM mp2)
{
    const USHORT flags = USHORT(SHORT1FROMMP(mp1));
    if (flags & KC_KEYUP)
        return FALSE;
    switch (USHORT(SHORT2FROMMP(mp2))) {
    case VK_NEWLINE:
    case VK_ENTER: {
        const HWND button = DefaultButton(dialog);
        if (button == NULLHANDLE)
            return FALSE;
        Post(dialog, WM_COMMAND, MPFROMSHORT(SHORT(Get(button)->id)),
             MPFROM2SHORT(SHORT(CMDSRC_PUSHBUTTON), FALSE));
        return TRUE;
    }
    case VK_ESC:
        Post(dialog, WM_COMMAND, MPFROMSHORT(SHORT(DID_CANCEL)),
             MPFROM2SHORT(SHORT(CMDSRC_OTHER), FALSE));
        return TRUE;
    case VK_TAB: MoveFocus(dialog, (flags & KC_SHIFT) == 0); return TRUE;
    case VK_BACKTAB: MoveFocus(dialog, false); return TRUE;
    default: return FALSE;
    }
}

// F10 pressed alone in a frame's client gives the keyboard to the frame's menu bar, as
// desktops do, unless a dialog or a message box runs.
bool MenuKey(const Window& client, MPARAM mp1, MPARAM mp2)
{
    const USHORT flags = USHORT(SHORT1FROMMP(mp1));
    if (USHORT(SHORT2FROMMP(mp2)) != VK_F10 || !(flags & KC_VIRTUALKEY) ||
        (flags & (KC_KEYUP | KC_SHIFT | KC_CTRL | KC_ALT)) || !S().modals.empty())
        return false;
    const Window* frame = Get(client.parent);
    if (frame == nullptr || frame->kind != WindowKind::Frame || frame->client != client.hwnd ||
        frame->menu == nullptr)
        return false;
    TheDriver().OpenMenuBar(*frame);
    return true;
}

}  // namespace

namespace winsys::detail {

HWND FirstTabStop(HWND dialog)
{
    const Window* d = Get(dialog);
    if (d == nullptr)
        return NULLHANDLE;
    for (HWND child : d->children)
        if (const Window* c = Get(child); c != nullptr && TakesFocus(*c))
            return child;
    return NULLHANDLE;
}

}  // namespace winsys::detail

MRESULT WinDefWindowProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2)
{
    switch (msg) {
    case WM_CHAR:
        if (const Window* w = Get(hwnd); w != nullptr && w->kind == WindowKind::Client) {
            if (MenuKey(*w, mp1, mp2))
                return TRUE;
            // A client window's Tab, Enter and Escape reach the links it drew.
            return LinkKey(hwnd, mp1, mp2);
        }
        return 0;
    case WM_CLOSE: Post(NULLHANDLE, WM_QUIT, 0, 0); return 0;
    case WM_PAINT: Validate(hwnd); return 0;
    default: return 0;
    }
}

MRESULT WinDefDlgProc(HWND dialog, ULONG msg, MPARAM mp1, MPARAM mp2)
{
    switch (msg) {
    case WM_COMMAND: WinDismissDlg(dialog, ULONG(USHORT(SHORT1FROMMP(mp1)))); return 0;
    case WM_INITDLG: return FALSE;
    case WM_CLOSE:
        return WinSendMsg(dialog, WM_COMMAND, MPFROMSHORT(SHORT(DID_CANCEL)),
                          MPFROM2SHORT(SHORT(CMDSRC_OTHER), FALSE));
    case WM_CHAR: return DialogKey(dialog, mp1, mp2);
    default: return WinDefWindowProc(dialog, msg, mp1, mp2);
    }
}
