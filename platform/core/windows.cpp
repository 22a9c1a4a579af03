// Windows, frames, the message queue, default processing and the translation of input.
#include "core_internal.h"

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

void Validate(HWND hwnd)
{
    if (Window* w = Get(hwnd)) {
        w->invalid = false;
        w->invalidRect = RECTL{};
        ++S().paintTouches[hwnd];
    }
}

void Post(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2)
{
    QueueItem item;
    item.msg = QMSG{hwnd, msg, mp1, mp2, 0, POINTL{0, 0}};
    S().queue.push_back(std::move(item));
}

void SetGeometry(HWND hwnd, LONG x, LONG y, LONG cx, LONG cy)
{
    Window* w = Get(hwnd);
    if (w == nullptr)
        return;
    cx = std::max<LONG>(cx, 0);
    cy = std::max<LONG>(cy, 0);
    if (w->x == x && w->y == y && w->cx == cx && w->cy == cy)
        return;
    const LONG oldCx = w->cx, oldCy = w->cy;
    w->x = x;
    w->y = y;
    w->cx = cx;
    w->cy = cy;
    const WindowKind kind = w->kind;
    Notify(hwnd, Change::Geometry);
    if (kind == WindowKind::Frame) {
        LayoutFrame(hwnd);
    } else if (kind == WindowKind::Client && (oldCx != cx || oldCy != cy)) {
        WinInvalidateRect(hwnd, nullptr, FALSE);
        WinSendMsg(hwnd, WM_SIZE, MPFROM2SHORT(SHORT(oldCx), SHORT(oldCy)),
                   MPFROM2SHORT(SHORT(cx), SHORT(cy)));
    }
}

void LayoutFrame(HWND frame)
{
    Window* f = Get(frame);
    if (f == nullptr)
        return;
    const FrameMetrics m = TheDriver().QueryFrameMetrics(*f);
    const ULONG flags = f->frameFlags;
    const LONG border = (flags & (FCF_SIZEBORDER | FCF_DLGBORDER | FCF_BORDER)) ? m.border : 0;
    const LONG width = f->cx, height = f->cy;
    const bool vert = (flags & FCF_VERTSCROLL) != 0;
    const bool horz = (flags & FCF_HORZSCROLL) != 0;
    const LONG bar = m.scrollBarSize;
    LONG top = height - border;
    LONG bottom = border;
    const LONG inner = std::max<LONG>(width - 2 * border, 0);

    // Positions first, then one pass that applies them: WM_SIZE of the client may
    // reach the program, which must then find every control in place.
    struct Place {
        ULONG id;
        LONG x, y, cx, cy;
    };
    std::vector<Place> places;
    if (flags & FCF_TITLEBAR) {
        places.push_back({FID_TITLEBAR, border, top - m.titleHeight, inner, m.titleHeight});
        top -= m.titleHeight;
    }
    if (flags & FCF_MENU) {
        places.push_back({FID_MENU, border, top - m.menuHeight, inner, m.menuHeight});
        top -= m.menuHeight;
    }
    if (horz) {
        places.push_back({FID_HORZSCROLL, border, bottom, inner - (vert ? bar : 0), bar});
        bottom += bar;
    }
    if (vert)
        places.push_back({FID_VERTSCROLL, width - border - bar, bottom, bar, top - bottom});
    places.push_back({FID_CLIENT, border, bottom, inner - (vert ? bar : 0), top - bottom});

    for (const Place& p : places)
        SetGeometry(WinWindowFromID(frame, p.id), p.x, p.y, p.cx, p.cy);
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

MRESULT FrameProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2)
{
    switch (msg) {
    case WMP_FRAMESIZED: {
        const Window* f = Get(hwnd);
        if (f != nullptr)
            SetGeometry(hwnd, f->x, f->y, LONG(mp1), LONG(mp2));
        return 0;
    }
    case WM_CLOSE: {
        // The close of a frame is its client's matter.
        const Window* f = Get(hwnd);
        if (f != nullptr && Get(f->client) != nullptr)
            return WinSendMsg(f->client, WM_CLOSE, mp1, mp2);
        return WinDefWindowProc(hwnd, msg, mp1, mp2);
    }
    default:
        return WinDefWindowProc(hwnd, msg, mp1, mp2);
    }
}

namespace {

const MENUDEF* FindMenu(ULONG id)
{
    for (LONG i = 0; i < moduleResources.menuCount; ++i)
        if (moduleResources.menus[i].id == id)
            return &moduleResources.menus[i];
    return nullptr;
}

const ACCELTABLEDEF* FindAccelTable(ULONG id)
{
    for (LONG i = 0; i < moduleResources.accelTableCount; ++i)
        if (moduleResources.accelTables[i].id == id)
            return &moduleResources.accelTables[i];
    return nullptr;
}

const ICONDEF* FindIcon(ULONG id)
{
    for (LONG i = 0; i < moduleResources.iconCount; ++i)
        if (moduleResources.icons[i].id == id)
            return &moduleResources.icons[i];
    return nullptr;
}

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
    for (auto it = S().spaces.begin(); it != S().spaces.end();)
        it = it->second.hwnd == hwnd ? S().spaces.erase(it) : std::next(it);
    S().paintTouches.erase(hwnd);
    S().windows.erase(hwnd);
}

char Lower(unsigned c)
{
    return (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : char(c);
}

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

// Turns input into the message to dispatch; false when it yields none.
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
                out = QMSG{frame->client, WM_COMMAND, MPFROMSHORT(SHORT(cmd)),
                           MPFROM2SHORT(SHORT(CMDSRC_ACCELERATOR), FALSE), 0, {}};
                return true;
            }
            if (in.virtualKey == VK_F1 && !(in.flags & KC_KEYUP)) {
                out = QMSG{frame->client, WM_HELP, 0, MPFROM2SHORT(SHORT(CMDSRC_ACCELERATOR), FALSE),
                           0, {}};
                return true;
            }
        }
        out = QMSG{target, WM_CHAR,
                   MPFROM2SHORT(SHORT(in.flags), SHORT(USHORT(in.repeat | (in.scan << 8)))),
                   MPFROM2SHORT(SHORT(in.character), SHORT(in.virtualKey)), 0, {}};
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
        out = QMSG{bar->owner, bar->vertical ? WM_VSCROLL : WM_HSCROLL, MPFROMSHORT(SHORT(bar->id)),
                   MPFROM2SHORT(pos, SHORT(command)), 0, {}};
        return true;
    }
    // Sizes and places are what the screen shows, so they are taken even while the
    // frame is disabled; the core must not disagree with the driver about them.
    case Input::Kind::FrameSized:
        if (Get(in.hwnd) == nullptr)
            return false;
        out = QMSG{in.hwnd, WMP_FRAMESIZED, MPARAM(std::max<LONG>(in.a, 0)),
                   MPARAM(std::max<LONG>(in.b, 0)), 0, {}};
        return true;
    case Input::Kind::FrameMoved: {
        if (Get(in.hwnd) == nullptr)
            return false;
        const Window* w = Get(in.hwnd);
        SetGeometry(in.hwnd, in.a, in.b, w->cx, w->cy);
        return false;
    }
    case Input::Kind::Close: {
        const Window* w = Get(in.hwnd);
        if (w == nullptr)
            return false;
        if (w->kind == WindowKind::MessageBox) {
            if (Reachable(in.hwnd))
                EndModal(in.hwnd, MBID_OK);
            return false;
        }
        if (!Reachable(in.hwnd))
            return false;
        if (w->kind == WindowKind::Dialog) {
            out = QMSG{in.hwnd, WM_COMMAND, MPFROMSHORT(SHORT(DID_CANCEL)),
                       MPFROM2SHORT(SHORT(CMDSRC_OTHER), FALSE), 0, {}};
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
                out = QMSG{f->client, WM_HELP, MPFROMSHORT(SHORT(item.id)),
                           MPFROM2SHORT(SHORT(CMDSRC_MENU), TRUE), 0, {}};
            else
                out = QMSG{f->client, WM_COMMAND, MPFROMSHORT(SHORT(item.id)),
                           MPFROM2SHORT(SHORT(CMDSRC_MENU), TRUE), 0, {}};
            return true;
        }
        return false;
    }
    case Input::Kind::EntryEdited: {
        const Window* w = Get(in.hwnd);
        if (w == nullptr || w->kind != WindowKind::Entry || !Reachable(in.hwnd))
            return false;
        WinSetWindowText(in.hwnd, in.text.c_str());
        return false;
    }
    case Input::Kind::ListClicked:
    case Input::Kind::ListDoubleClicked: {
        const Window* w = Get(in.hwnd);
        if (w == nullptr || w->kind != WindowKind::ListBox || !Reachable(in.hwnd))
            return false;
        out = QMSG{in.hwnd, in.kind == Input::Kind::ListClicked ? WMP_LISTCLICK : WMP_LISTDBLCLICK,
                   MPFROMSHORT(SHORT(in.a)), 0, 0, {}};
        return true;
    }
    case Input::Kind::ButtonPressed: {
        const Window* w = Get(in.hwnd);
        if (w == nullptr || w->kind != WindowKind::Button || !Reachable(in.hwnd))
            return false;
        out = QMSG{w->owner, WM_COMMAND, MPFROMSHORT(SHORT(w->id)),
                   MPFROM2SHORT(SHORT(CMDSRC_PUSHBUTTON), FALSE), 0, {}};
        return true;
    }
    case Input::Kind::MessageBoxAnswered: {
        const Window* w = Get(in.hwnd);
        if (w != nullptr && w->kind == WindowKind::MessageBox && Reachable(in.hwnd))
            EndModal(in.hwnd, ULONG(in.a));
        return false;
    }
    case Input::Kind::Focus:
        if (Reachable(in.hwnd))
            SetFocusTo(in.hwnd);
        return false;
    }
    return false;
}

HWND FindInvalid()
{
    for (const auto& [hwnd, w] : S().windows)
        if (w->invalid)
            return hwnd;
    return NULLHANDLE;
}

void Queue(Input in)
{
    if (!S().initialized)
        return;
    QueueItem item;
    item.isInput = true;
    item.input = std::move(in);
    S().queue.push_back(std::move(item));
}

}  // namespace

bool NextMessage(QMSG& qmsg)
{
    for (;;) {
        State& s = S();
        if (!s.queue.empty()) {
            QueueItem item = std::move(s.queue.front());
            s.queue.pop_front();
            if (item.isInput) {
                // Input that yields no message (an answered box, an edited entry) still
                // returns, so that the loops look again at whether they are done.
                if (!Translate(item.input, qmsg))
                    qmsg = QMSG{NULLHANDLE, WM_NULL, 0, 0, 0, {}};
            } else {
                qmsg = item.msg;
                if (qmsg.msg != WM_QUIT && Get(qmsg.hwnd) == nullptr)
                    continue;  // its window was destroyed meanwhile
            }
            return qmsg.msg != WM_QUIT;
        }
        if (const HWND hwnd = FindInvalid()) {
            qmsg = QMSG{hwnd, WM_PAINT, 0, 0, 0, {}};
            return true;
        }
        if (!TheDriver().WaitForInput() && s.queue.empty() && FindInvalid() == NULLHANDLE)
            Post(NULLHANDLE, WM_QUIT, 0, 0);
    }
}

}  // namespace detail

using namespace detail;

const Window* Find(HWND hwnd) { return Get(hwnd); }
HWND MainFrame() { return Get(S().mainFrame) != nullptr ? S().mainFrame : NULLHANDLE; }
HWND ActiveModal() { return S().modals.empty() ? NULLHANDLE : S().modals.back(); }
HWND FocusWindow() { return S().focus; }
LONG CurrentPointer() { return S().pointer; }

bool HasPendingWork()
{
    if (!S().queue.empty())
        return true;
    for (const auto& [hwnd, w] : S().windows)
        if (w->invalid)
            return true;
    return false;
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
void EntryEdited(HWND entry, const std::string& text) { Simple(Input::Kind::EntryEdited, entry, 0, 0, text); }
void ListClicked(HWND list, SHORT index) { Simple(Input::Kind::ListClicked, list, index); }
void ListDoubleClicked(HWND list, SHORT index) { Simple(Input::Kind::ListDoubleClicked, list, index); }
void ButtonPressed(HWND button) { Simple(Input::Kind::ButtonPressed, button); }
void MessageBoxAnswered(HWND box, ULONG answer) { Simple(Input::Kind::MessageBoxAnswered, box, LONG(answer)); }
void Focus(HWND hwnd) { Simple(Input::Kind::Focus, hwnd); }

}  // namespace input
}  // namespace winsys

using namespace winsys;
using namespace winsys::detail;

// ---------------------------------------------------------------- life cycle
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

HMQ WinCreateMsgQueue(HAB, LONG) { return S().initialized ? 1 : 0; }
BOOL WinDestroyMsgQueue(HMQ) { return TRUE; }

BOOL WinRegisterClass(HAB, PCSZ className, PFNWP proc, ULONG, ULONG)
{
    if (className == nullptr || proc == nullptr || !S().initialized)
        return FALSE;
    S().classes[className] = proc;
    return TRUE;
}

HWND WinCreateStdWindow(HWND parent, ULONG frameStyle, ULONG* createFlags, PCSZ clientClass,
                        PCSZ title, ULONG clientStyle, HMODULE, ULONG resourceId, HWND* clientOut)
{
    if (clientOut != nullptr)
        *clientOut = NULLHANDLE;
    State& s = S();
    if (!s.initialized || clientClass == nullptr)
        return NULLHANDLE;
    auto cls = s.classes.find(clientClass);
    if (cls == s.classes.end())
        return NULLHANDLE;
    if (parent == NULLHANDLE || Get(parent) == nullptr)
        parent = HWND_DESKTOP;
    const ULONG flags = createFlags != nullptr ? *createFlags : 0;

    Window* frame = NewWindow(WindowKind::Frame, parent, NULLHANDLE, 0, frameStyle);
    const HWND hwndFrame = frame->hwnd;
    frame->proc = FrameProc;
    frame->text = title != nullptr ? title : "";
    frame->frameFlags = flags;
    if (flags & FCF_MENU)
        frame->menu = FindMenu(resourceId);
    if (flags & FCF_ACCELTABLE)
        frame->accelTable = FindAccelTable(resourceId);
    if (flags & FCF_ICON)
        frame->icon = FindIcon(resourceId);
    const bool visible = frame->visible;
    if (s.mainFrame == NULLHANDLE)
        s.mainFrame = hwndFrame;

    std::vector<HWND> made{hwndFrame};
    auto control = [&](WindowKind kind, ULONG id) {
        Window* w = NewWindow(kind, hwndFrame, hwndFrame, id, visible ? WS_VISIBLE : 0);
        made.push_back(w->hwnd);
        return w;
    };
    if (flags & FCF_TITLEBAR) {
        Window* t = control(WindowKind::TitleBar, FID_TITLEBAR);
        t->text = Get(hwndFrame)->text;
    }
    if (flags & FCF_MENU) {
        Window* m = control(WindowKind::Menu, FID_MENU);
        m->menu = Get(hwndFrame)->menu;
    }
    std::vector<HWND> bars;
    if (flags & FCF_VERTSCROLL) {
        Window* b = control(WindowKind::ScrollBar, FID_VERTSCROLL);
        b->vertical = true;
        b->proc = ScrollBarProc;
        bars.push_back(b->hwnd);
    }
    if (flags & FCF_HORZSCROLL) {
        Window* b = control(WindowKind::ScrollBar, FID_HORZSCROLL);
        b->proc = ScrollBarProc;
        bars.push_back(b->hwnd);
    }
    Window* client = NewWindow(WindowKind::Client, hwndFrame, hwndFrame, FID_CLIENT,
                               clientStyle | (visible ? WS_VISIBLE : 0));
    const HWND hwndClient = client->hwnd;
    client->proc = cls->second;
    client->className = clientClass;
    made.push_back(hwndClient);
    Get(hwndFrame)->client = hwndClient;
    for (HWND b : bars)
        Get(b)->owner = hwndClient;
    for (HWND h : made)
        Announce(h);

    if (WinSendMsg(hwndClient, WM_CREATE, 0, 0) != 0) {
        WinDestroyWindow(hwndFrame);
        return NULLHANDLE;
    }
    if (Get(hwndFrame) == nullptr)
        return NULLHANDLE;

    // The frame's first geometry: the whole screen unless the system is asked to place it.
    const LONG sw = TheDriver().ScreenWidth(), sh = TheDriver().ScreenHeight();
    if (flags & FCF_SHELLPOSITION)
        SetGeometry(hwndFrame, sw / 8, sh / 8, sw * 3 / 4, sh * 3 / 4);
    else
        SetGeometry(hwndFrame, 0, 0, sw, sh);
    if (clientOut != nullptr)
        *clientOut = Get(hwndClient) != nullptr ? hwndClient : NULLHANDLE;
    return Get(hwndFrame) != nullptr ? hwndFrame : NULLHANDLE;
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

// ---------------------------------------------------------------- messages
BOOL WinGetMsg(HAB, QMSG* qmsg, HWND, ULONG, ULONG)
{
    QMSG local{};
    const bool more = NextMessage(local);
    if (qmsg != nullptr)
        *qmsg = local;
    return more ? TRUE : FALSE;
}

MRESULT WinDispatchMsg(HAB, QMSG* qmsg)
{
    if (qmsg == nullptr)
        return 0;
    const HWND hwnd = qmsg->hwnd;
    const Window* w = Get(hwnd);
    if (w == nullptr)
        return 0;
    if (qmsg->msg != WM_PAINT)
        return WinSendMsg(hwnd, qmsg->msg, qmsg->mp1, qmsg->mp2);
    if (!w->invalid)
        return 0;
    // A procedure that neither paints nor hands WM_PAINT on would be asked again at
    // once, for ever: such a window is taken as painted.
    const unsigned touches = S().paintTouches[hwnd];
    const MRESULT result = WinSendMsg(hwnd, WM_PAINT, qmsg->mp1, qmsg->mp2);
    if (Get(hwnd) != nullptr && S().paintTouches[hwnd] == touches)
        Validate(hwnd);
    return result;
}

BOOL WinPostMsg(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2)
{
    if (!S().initialized || (hwnd != NULLHANDLE && Get(hwnd) == nullptr))
        return FALSE;
    Post(hwnd, msg, mp1, mp2);
    return TRUE;
}

MRESULT WinSendMsg(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2)
{
    const Window* w = Get(hwnd);
    if (w == nullptr)
        return 0;
    PFNWP proc = w->proc != nullptr ? w->proc : WinDefWindowProc;
    return proc(hwnd, msg, mp1, mp2);
}

MRESULT WinDefWindowProc(HWND hwnd, ULONG msg, MPARAM, MPARAM)
{
    switch (msg) {
    case WM_CLOSE:
        Post(NULLHANDLE, WM_QUIT, 0, 0);
        return 0;
    case WM_PAINT:
        Validate(hwnd);
        return 0;
    default:
        return 0;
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

// ---------------------------------------------------------------- pointers, sound
namespace {
constexpr HPOINTER kPointerBase = 0x10000;
}

HPOINTER WinQuerySysPointer(HWND, LONG id, BOOL)
{
    return id > 0 && id < 0x100 ? kPointerBase + HPOINTER(id) : NULLHANDLE;
}

BOOL WinSetPointer(HWND, HPOINTER pointer)
{
    if (pointer <= kPointerBase || pointer >= kPointerBase + 0x100)
        return FALSE;
    S().pointer = LONG(pointer - kPointerBase);
    TheDriver().SetPointer(S().pointer);
    Notify(HWND_DESKTOP, Change::Pointer);
    return TRUE;
}

ULONG DosBeep(ULONG frequency, ULONG duration)
{
    TheDriver().Beep(frequency, duration);
    return 0;
}
