// The window tree: the core's state, making, finding, linking and destroying windows,
// their text, enabled state and focus, and the window system's life cycle.
#include "platform/core/core_internal.h"

#include <algorithm>
#include <cstring>

namespace winsys {
namespace detail {

State& S()
{
    static State state;
    return state;
}

Window* Get(HWND hwnd)
{
    if (hwnd == NULLHANDLE)
        return nullptr;
    auto it = S().windows.find(hwnd);
    return it == S().windows.end() ? nullptr : it->second.get();
}

Window* NewWindow(WindowKind kind, HWND parent, HWND owner, ULONG id, ULONG style)
{
    auto window = std::make_unique<Window>();
    Window* w = window.get();
    w->hwnd = S().nextHandle++;
    w->kind = kind;
    w->parent = parent;
    w->owner = owner;
    w->id = id;
    w->style = style;
    w->visible = (style & WS_VISIBLE) != 0;
    w->enabled = (style & WS_DISABLED) == 0;
    S().windows.emplace(w->hwnd, std::move(window));
    if (Window* p = Get(parent))
        p->children.push_back(w->hwnd);
    return w;
}

void Announce(HWND hwnd)
{
    if (const Window* w = Get(hwnd))
        TheDriver().Created(*w);
}

void Notify(HWND hwnd, Change what)
{
    if (const Window* w = Get(hwnd))
        TheDriver().Changed(*w, what);
}

HWND TopLevel(HWND hwnd)
{
    const Window* w = Get(hwnd);
    while (w != nullptr && w->parent != HWND_DESKTOP && w->parent != NULLHANDLE) {
        const Window* p = Get(w->parent);
        if (p == nullptr)
            break;
        w = p;
    }
    return w == nullptr ? NULLHANDLE : w->hwnd;
}

bool IsInside(HWND hwnd, HWND ancestor)
{
    for (const Window* w = Get(hwnd); w != nullptr; w = Get(w->parent))
        if (w->hwnd == ancestor)
            return true;
    return false;
}

bool EnabledChain(HWND hwnd)
{
    const Window* w = Get(hwnd);
    if (w == nullptr)
        return false;
    for (; w != nullptr && w->kind != WindowKind::Desktop; w = Get(w->parent))
        if (!w->enabled)
            return false;
    return true;
}

void SetFocusTo(HWND hwnd)
{
    if (hwnd != NULLHANDLE && Get(hwnd) == nullptr)
        return;
    if (S().focus == hwnd)
        return;
    const HWND old = S().focus;
    S().focus = hwnd;
    if (Window* was = Get(old)) {
        was->textSelected = false;
        Notify(old, Change::Focus);
    }
    if (Window* now = Get(hwnd)) {
        now->textSelected = now->kind == WindowKind::Entry && !now->text.empty();
        Notify(hwnd, Change::Focus);
    }
}

LONG CopyOut(const std::string& text, LONG size, char* buffer)
{
    if (buffer == nullptr || size <= 0)
        return 0;
    const LONG n = std::min<LONG>(LONG(text.size()), size - 1);
    std::memcpy(buffer, text.data(), std::size_t(n));
    buffer[n] = '\0';
    return n;
}

namespace {

void DestroyTree(HWND hwnd)
{
    Window* w = Get(hwnd);
    if (w == nullptr)
        return;
    WinSendMsg(hwnd, WM_DESTROY, 0, 0);
    w = Get(hwnd);
    if (w == nullptr)
        return;
    const std::vector<HWND> children = w->children;
    for (HWND child : children)
        DestroyTree(child);
    w = Get(hwnd);
    if (w == nullptr)
        return;
    TheDriver().Destroyed(*w);
    if (Window* p = Get(w->parent))
        std::erase(p->children, hwnd);
    if (S().focus == hwnd)
        S().focus = NULLHANDLE;
    if (S().mainFrame == hwnd)
        S().mainFrame = NULLHANDLE;
    ForgetSpacesOf(hwnd);
    S().paintTouches.erase(hwnd);
    S().windows.erase(hwnd);
}

}  // namespace

}  // namespace detail

using namespace detail;

const Window* Find(HWND hwnd) { return Get(hwnd); }
HWND MainFrame() { return Get(S().mainFrame) != nullptr ? S().mainFrame : NULLHANDLE; }
HWND ActiveModal() { return S().modals.empty() ? NULLHANDLE : S().modals.back(); }
const std::vector<HWND>& RunningModals() { return S().modals; }
HWND FocusWindow() { return S().focus; }

const char* KindName(WindowKind kind)
{
    switch (kind) {
    case WindowKind::Desktop: return "desktop";
    case WindowKind::Frame: return "frame";
    case WindowKind::Client: return "client";
    case WindowKind::TitleBar: return "titlebar";
    case WindowKind::Menu: return "menu";
    case WindowKind::ScrollBar: return "scrollbar";
    case WindowKind::Dialog: return "dialog";
    case WindowKind::Static: return "static";
    case WindowKind::Entry: return "entry";
    case WindowKind::ListBox: return "list";
    case WindowKind::Button: return "button";
    case WindowKind::MessageBox: return "messagebox";
    }
    return "unknown";
}

RECTL ScreenRect(HWND hwnd)
{
    const Window* w = Get(hwnd);
    if (w == nullptr)
        return RECTL{};
    LONG x = 0, y = 0;
    for (const Window* p = w; p != nullptr && p->kind != WindowKind::Desktop; p = Get(p->parent)) {
        x += p->x;
        y += p->y;
    }
    return RECTL{x, y, x + w->cx, y + w->cy};
}

}  // namespace winsys

using namespace winsys;
using namespace winsys::detail;

// ---------------------------------------------------------------- life cycle
void WinSetCommandLine(int argc, char** argv) { TheDriver().CommandLine(argc, argv); }

LONG WinQueryCommandLineOption(int argc, char** argv, int index)
{
    if (argv == nullptr || index < 1 || index >= argc || argv[index] == nullptr)
        return 0;
    return TheDriver().CommandLineOption(argc, argv, index);
}

void WinSetApplicationName(PCSZ name, PCSZ desktopEntry)
{
    TheDriver().ApplicationName(name != nullptr ? name : "",
                                desktopEntry != nullptr ? desktopEntry : "");
}

HAB WinInitialize(ULONG)
{
    State& s = S();
    s = State{};
    s.initialized = true;
    auto desktop = std::make_unique<Window>();
    desktop->hwnd = HWND_DESKTOP;
    desktop->kind = WindowKind::Desktop;
    desktop->visible = true;
    s.windows.emplace(HWND_DESKTOP, std::move(desktop));
    TheDriver().Start();
    Window* d = Get(HWND_DESKTOP);
    d->cx = TheDriver().ScreenWidth();
    d->cy = TheDriver().ScreenHeight();
    return 1;
}

BOOL WinTerminate(HAB)
{
    State& s = S();
    if (!s.initialized)
        return FALSE;
    // Whatever the program left open goes now, newest first.
    for (;;) {
        const Window* desktop = Get(HWND_DESKTOP);
        if (desktop == nullptr || desktop->children.empty())
            break;
        WinDestroyWindow(desktop->children.back());
    }
    TheDriver().Stop();
    s = State{};
    return TRUE;
}

BOOL WinRegisterClass(HAB, PCSZ className, PFNWP proc, ULONG, ULONG)
{
    if (className == nullptr || proc == nullptr || !S().initialized)
        return FALSE;
    S().classes[className] = proc;
    return TRUE;
}

BOOL WinDestroyWindow(HWND hwnd)
{
    if (hwnd == HWND_DESKTOP || Get(hwnd) == nullptr)
        return FALSE;
    DestroyTree(hwnd);
    return TRUE;
}

BOOL WinSetWindowPos(HWND hwnd, HWND, LONG x, LONG y, LONG cx, LONG cy, ULONG flags)
{
    const Window* w = Get(hwnd);
    if (w == nullptr || hwnd == HWND_DESKTOP)
        return FALSE;
    const LONG nx = (flags & SWP_MOVE) ? x : w->x;
    const LONG ny = (flags & SWP_MOVE) ? y : w->y;
    const LONG ncx = (flags & SWP_SIZE) ? cx : w->cx;
    const LONG ncy = (flags & SWP_SIZE) ? cy : w->cy;
    SetGeometry(hwnd, nx, ny, ncx, ncy);
    return TRUE;
}

LONG WinQuerySysValue(HWND, LONG index)
{
    switch (index) {
    case SV_CXSCREEN: return TheDriver().ScreenWidth();
    case SV_CYSCREEN: return TheDriver().ScreenHeight();
    default: return 0;
    }
}

// ---------------------------------------------------------------- windows
HWND WinQueryWindow(HWND hwnd, LONG cmd, BOOL)
{
    const Window* w = Get(hwnd);
    if (w == nullptr)
        return NULLHANDLE;
    switch (cmd) {
    case QW_PARENT: return w->parent;
    case QW_OWNER: return w->owner;
    default: return NULLHANDLE;
    }
}

HWND WinWindowFromID(HWND parent, ULONG id)
{
    const Window* p = Get(parent);
    if (p == nullptr)
        return NULLHANDLE;
    for (HWND child : p->children)
        if (const Window* c = Get(child); c != nullptr && c->id == id)
            return child;
    return NULLHANDLE;
}

BOOL WinSetFocus(HWND, HWND hwnd)
{
    if (hwnd != NULLHANDLE && hwnd != HWND_DESKTOP && Get(hwnd) == nullptr)
        return FALSE;
    SetFocusTo(hwnd == HWND_DESKTOP ? NULLHANDLE : hwnd);
    return TRUE;
}

HWND WinQueryFocus(HWND) { return S().focus; }

BOOL WinEnableWindow(HWND hwnd, BOOL enable)
{
    Window* w = Get(hwnd);
    if (w == nullptr)
        return FALSE;
    const bool on = enable != FALSE;
    if (w->enabled != on) {
        w->enabled = on;
        Notify(hwnd, Change::Enabled);
    }
    return TRUE;
}

BOOL WinIsWindowEnabled(HWND hwnd)
{
    const Window* w = Get(hwnd);
    return w != nullptr && w->enabled ? TRUE : FALSE;
}

BOOL WinPtInRect(HAB, const RECTL* rect, const POINTL* point)
{
    if (rect == nullptr || point == nullptr)
        return FALSE;
    return point->x >= rect->xLeft && point->x < rect->xRight && point->y >= rect->yBottom &&
                   point->y < rect->yTop
               ? TRUE
               : FALSE;
}

BOOL WinSetWindowText(HWND hwnd, PCSZ text)
{
    Window* w = Get(hwnd);
    if (w == nullptr)
        return FALSE;
    std::string value = text != nullptr ? text : "";
    if (w->kind == WindowKind::Entry && LONG(value.size()) > w->textLimit)
        value.resize(std::size_t(std::max<SHORT>(w->textLimit, 0)));
    w->text = value;
    w->textSelected = false;
    Notify(hwnd, Change::Text);
    if (w->kind == WindowKind::Frame) {
        const HWND title = WinWindowFromID(hwnd, FID_TITLEBAR);
        if (Window* t = Get(title)) {
            t->text = value;
            Notify(title, Change::Text);
        }
    }
    return TRUE;
}

LONG WinQueryWindowText(HWND hwnd, LONG bufferSize, PSZ buffer)
{
    const Window* w = Get(hwnd);
    if (w == nullptr) {
        CopyOut(std::string(), bufferSize, buffer);
        return 0;
    }
    return CopyOut(w->text, bufferSize, buffer);
}
