// Internal state and helpers shared by the core's translation units. Drivers and the
// program never include this header.
#pragma once

#include "platform/core/core.h"

#include <deque>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace winsys::detail {

// Sources of WM_COMMAND (low word of mp2).
constexpr USHORT CMDSRC_OTHER = 0;
constexpr USHORT CMDSRC_PUSHBUTTON = 1;
constexpr USHORT CMDSRC_MENU = 2;
constexpr USHORT CMDSRC_ACCELERATOR = 3;

// Messages the core sends itself when it takes queued input; never seen by the program.
constexpr ULONG WMP_FRAMESIZED = 0x7F01;    // to a frame: mp1 cx, mp2 cy
constexpr ULONG WMP_LISTCLICK = 0x7F02;     // to a list: mp1 index
constexpr ULONG WMP_LISTDBLCLICK = 0x7F03;  // to a list: mp1 index

// One queued piece of user input.
struct Input {
    enum class Kind : std::uint8_t {
        Key,
        DoubleClick,
        ScrollBar,
        FrameSized,
        FrameMoved,
        Close,
        MenuChosen,
        EntryEdited,
        ListClicked,
        ListDoubleClicked,
        ButtonPressed,
        MessageBoxAnswered,
        Focus,
    };
    Kind kind = Kind::Key;
    HWND hwnd = NULLHANDLE;
    USHORT flags = 0;
    UCHAR repeat = 0;
    UCHAR scan = 0;
    USHORT character = 0;
    USHORT virtualKey = 0;
    LONG a = 0, b = 0;  // coordinates, sizes, index, answer, command, slider
    std::string text;
};

// A queue entry: a posted message or input, kept in arrival order.
struct QueueItem {
    bool isInput = false;
    QMSG msg{};
    Input input;
};

// A presentation space.
struct PresentationSpace {
    HWND hwnd = NULLHANDLE;
    Window* window = nullptr;  // hwnd's; a space goes before its window does
    bool paint = false;        // from WinBeginPaint: records; otherwise measuring only
    LONG foreground = CLR_NEUTRAL;
    LONG background = CLR_BACKGROUND;
    POINTL current{0, 0};
    // After a text: the current position is `current` moved on by that text's width,
    // measured only if it is asked for (GpiLine). The text is the recorded operation's,
    // or, when it was not recorded, a copy.
    bool currentAfterText = false;
    bool currentRecorded = false;
    std::size_t currentTextOp = 0;
    std::string currentText;
    LONG tag = 0;  // recorded with each text (GpiSetTag)
    RECTL clip{};
    std::vector<DrawOp> record;
    // Where a paint's drawing can show: the window, grown by a line of the font on each
    // side for what glyphs reach past their box. Past a paint's first operations,
    // drawing wholly outside is not recorded.
    RECTL reach{};
    // The window font's, read when the space is made.
    LONG ascender = 0;
    LONG descender = 0;
};

struct State {
    bool initialized = false;
    std::map<HWND, std::unique_ptr<Window>> windows;
    HWND nextHandle = HWND_DESKTOP + 1;
    std::map<std::string, PFNWP> classes;
    std::deque<QueueItem> queue;
    bool waitingForInput = false;  // inside Driver::WaitForInput
    HWND mainFrame = NULLHANDLE;
    HWND focus = NULLHANDLE;
    LONG pointer = SPTR_ARROW;
    std::vector<HWND> modals;  // running dialogs and boxes, innermost last
    std::map<HPS, PresentationSpace> spaces;
    HPS nextSpace = 1;
    // The space last looked up (a view makes thousands of calls on one in a paint);
    // forgotten whenever a space goes.
    HPS lastSpaceHandle = NULLHANDLE;
    PresentationSpace* lastSpace = nullptr;
    // Per window, the storage of the record before its last, for its next paint.
    std::map<HWND, std::vector<DrawOp>> spareRecords;
    std::map<HWND, unsigned> paintTouches;  // validations and invalidations, per window
};

State& S();
Window* Get(HWND hwnd);

// The program's resource with this id, the first of its kind that has it, from one of
// moduleResources' lists: FindResource(moduleResources.menus, moduleResources.menuCount,
// id). nullptr when there is none.
template <typename Resource>
const Resource* FindResource(const Resource* resources, LONG count, ULONG id)
{
    for (LONG i = 0; i < count; ++i)
        if (resources[i].id == id)
            return &resources[i];
    return nullptr;
}

// Creates a window with the given fields, links it under its parent and returns it.
// The driver is not told; call Announce when its fields are complete.
Window* NewWindow(WindowKind kind, HWND parent, HWND owner, ULONG id, ULONG style);
void Announce(HWND hwnd);
void Notify(HWND hwnd, Change what);

// Geometry relative to the parent; relays out frames and sends WM_SIZE to clients.
void SetGeometry(HWND hwnd, LONG x, LONG y, LONG cx, LONG cy);
void LayoutFrame(HWND frame);

// The window at the top of a window's parent chain (a child of the desktop).
HWND TopLevel(HWND hwnd);
bool IsInside(HWND hwnd, HWND ancestor);
bool EnabledChain(HWND hwnd);

void Validate(HWND hwnd);
// Drops the presentation spaces and the spare record of a window that goes (paint.cpp).
void ForgetSpacesOf(HWND hwnd);
void Post(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);
void Queue(Input in);

// The message loop's take: the next message, WM_PAINT or translated input. Returns
// false for WM_QUIT.
bool NextMessage(QMSG& qmsg);

// What input changes in the core's state itself (a window moved, an entry's text, a box
// answered, the focus, the link frame dropped by scrolling), applied when the loop takes it.
void Apply(const Input& in);
// The message that input makes, to dispatch; false when it makes none. Changes nothing.
bool Translate(const Input& in, QMSG& out);

// Built-in window procedures.
MRESULT FrameProc(HWND, ULONG, MPARAM, MPARAM);
MRESULT ScrollBarProc(HWND, ULONG, MPARAM, MPARAM);
MRESULT StaticProc(HWND, ULONG, MPARAM, MPARAM);
MRESULT EntryProc(HWND, ULONG, MPARAM, MPARAM);
MRESULT ListBoxProc(HWND, ULONG, MPARAM, MPARAM);
MRESULT ButtonProc(HWND, ULONG, MPARAM, MPARAM);
MRESULT MessageBoxProc(HWND, ULONG, MPARAM, MPARAM);

// Links of client windows (links.cpp): the keys default processing gives them, a new
// record after a paint (`before` is the one it replaced), and a scroll command of the
// user's own, which drops the focus on a link.
MRESULT LinkKey(HWND client, MPARAM mp1, MPARAM mp2);
void LinksPainted(Window& client, const std::vector<DrawOp>& before);
void DropLinkFocus(HWND client);

// Dialog helpers.
void SetFocusTo(HWND hwnd);
HWND FirstTabStop(HWND dialog);
void SetListSelection(HWND list, SHORT index, bool notify);
void EndModal(HWND modal, ULONG result);

// Bounded copy of a text into a caller's buffer: at most size - 1 bytes and a zero.
LONG CopyOut(const std::string& text, LONG size, char* buffer);

}  // namespace winsys::detail
