// The toolkit-neutral window system: the state that the program observes (windows,
// controls, queue, drawing records) lives here. A driver shows that state and reports
// the user's input; it never decides behaviour. The drivers include this header, and the
// tests, benchmarks and the tests' probe (tests/probe) through the test-only target
// talvo_platform_internals, which no installed program links; the program never does:
// it sees platform/api/winsys.h alone. Where a new control or message goes:
// docs/design.md, "Where to add".
#pragma once

#include "platform/api/winsys.h"

#include <string>
#include <vector>

namespace winsys {

enum class WindowKind : std::uint8_t {
    Desktop,
    Frame,   // standard frame (WinCreateStdWindow)
    Client,  // client window of a registered class
    TitleBar,
    Menu,
    ScrollBar,
    Dialog,  // a dialog built from a template (WinDlgBox)
    Static,  // text, icon or background rectangle (style says which)
    Entry,
    ListBox,
    Button,
    MessageBox,
};

// One recorded drawing operation, in the window's coordinates (origin bottom left, y up).
struct DrawOp {
    enum class Type : std::uint8_t { Fill, Text, Line };
    Type type = Type::Fill;
    LONG colour = CLR_BLACK;  // colour index of the default colour table
    RECTL rect{};             // Fill: the filled rectangle
    POINTL from{};            // Text: baseline start; Line: start point
    POINTL to{};              // Line: end point
    std::string text;         // Text: the bytes (code page 850)
    LONG tag = 0;             // Text: the presentation space's tag (GpiSetTag); not 0: a link
};

struct Window {
    HWND hwnd = NULLHANDLE;
    WindowKind kind = WindowKind::Client;
    HWND parent = NULLHANDLE;
    HWND owner = NULLHANDLE;
    ULONG id = 0;
    ULONG style = 0;
    PFNWP proc = nullptr;
    std::string className;
    std::vector<HWND> children;  // in creation order

    // Position and size relative to the parent, origin bottom left, y up.
    LONG x = 0, y = 0, cx = 0, cy = 0;
    bool visible = false;
    bool enabled = true;
    std::string text;  // title, label, entry text, button text, message-box text

    // Frames.
    ULONG frameFlags = 0;
    const MENUDEF* menu = nullptr;
    const ACCELTABLEDEF* accelTable = nullptr;
    const ICONDEF* icon = nullptr;
    HWND client = NULLHANDLE;

    // Scroll bars: position and range change only through SBM_SETSCROLLBAR / SBM_SETPOS.
    bool vertical = false;
    SHORT position = 0, first = 0, last = 0;

    // Entry fields. The whole text is selected when the field gains the focus, so the
    // first character typed replaces it.
    SHORT textLimit = 32;
    bool textSelected = false;

    // List boxes.
    std::vector<std::string> items;
    SHORT selection = LIT_NONE;

    // Dialogs.
    const DLGTEMPLATEDEF* dialogTemplate = nullptr;
    bool dismissed = false;
    ULONG result = 0;

    // Message boxes.
    std::string caption;
    ULONG boxStyle = 0;
    ULONG answer = 0;

    // Painting: the invalid area and the record of the last completed paint.
    bool invalid = false;
    RECTL invalidRect{};
    RECTL lastPaintClip{};
    std::vector<DrawOp> drawing;

    // Client windows: the keyboard focus on a link of the last paint (a tagged text),
    // counted among the links in drawing order and then the texts below them, or -1
    // (links.cpp).
    int linkFocus = -1;
    int revealSteps = 0;  // scroll commands left to bring the focused link into view
    POINTL revealFrom{};  // where the focused link stood when the last were sent
};

// Metrics a driver gives the core.
struct FrameMetrics {
    LONG border = 0;         // sizing or dialog border on each side
    LONG titleHeight = 0;    // title bar (0 where the desktop draws it)
    LONG menuHeight = 0;     // menu bar
    LONG scrollBarSize = 0;  // width of a vertical bar, height of a horizontal one
};

enum class Change : std::uint8_t {
    Geometry,  // x, y, cx, cy
    Visibility,
    Enabled,
    Text,
    ScrollBar,  // position or range
    Items,      // list items
    Selection,  // list selection
    TextLimit,
    Focus,
    Painted,    // `drawing` was replaced by a finished paint
    Pointer,    // the pointer shape changed (see CurrentPointer)
    LinkFocus,  // linkFocus moved (the focused link is drawn framed)
};

class Driver {
public:
    virtual ~Driver() = default;

    virtual void CommandLine(int /*argc*/, char** /*argv*/) {}  // WinSetCommandLine
    // WinQueryCommandLineOption; a driver without options of its own has none.
    virtual LONG CommandLineOption(int /*argc*/, char** /*argv*/, int /*index*/) { return 0; }
    // WinSetApplicationName
    virtual void ApplicationName(const char* /*name*/, const char* /*entry*/) {}
    virtual void Start() {}  // WinInitialize
    virtual void Stop() {}   // WinTerminate

    virtual LONG ScreenWidth() = 0;
    virtual LONG ScreenHeight() = 0;
    virtual FrameMetrics QueryFrameMetrics(const Window& frame) = 0;

    // The font of a window (client windows: the one the views draw with).
    virtual FONTMETRICS QueryFontMetrics(const Window& window) = 0;
    // Width in pixels of `count` bytes of `text` in the window's font (the advance).
    virtual LONG TextWidth(const Window& window, const char* text, LONG count) = 0;
    // The dialog font: dialog units are avgCharWidth / 4 across and charHeight / 8 up.
    virtual void DialogFontUnits(LONG& avgCharWidth, LONG& charHeight) = 0;

    // Life and changes of windows; the driver mirrors them.
    virtual void Created(const Window& window) = 0;    // after the window and its fields exist
    virtual void Destroyed(const Window& window) = 0;  // before the core forgets it
    virtual void Changed(const Window& window, Change what) = 0;

    // Modal loops: a dialog or message box starts or ends being modal.
    virtual void ModalStarted(const Window& window) = 0;
    virtual void ModalEnded(const Window& window) = 0;

    // Blocks until the user has given input (the driver called functions of namespace
    // input) or until the core has work (posted messages, invalid windows).
    // Returns false when no input will ever come again (a headless script that has
    // ended and asks nothing more); the core then ends the current loop sensibly.
    virtual bool WaitForInput() = 0;

    virtual void Beep(ULONG frequency, ULONG durationMs) = 0;
    virtual void SetPointer(LONG systemPointerId) = 0;
    // WinDrawWhileBusy: the program works outside the message loop.
    virtual void DrawWhileBusy() {}
    // The frame's menu bar takes the keyboard, its first menu open, as on F10.
    virtual void OpenMenuBar(const Window& /*frame*/) {}
    // WinReadWhileBusy: read(2) unless the driver does more while the read waits.
    virtual long ReadWhileBusy(int fd, void* buffer, unsigned long size);
};

// The driver linked into the program (each driver library defines it).
Driver& TheDriver();

// Reading the core's state (drivers, tests).
const char* KindName(WindowKind kind);  // "frame", "dialog", "messagebox", ...
const Window* Find(HWND hwnd);
HWND MainFrame();                          // the first frame created since WinInitialize
HWND ActiveModal();                        // innermost running dialog or message box, or NULLHANDLE
const std::vector<HWND>& RunningModals();  // every running one, innermost last
HWND FocusWindow();
HWND DefaultButton(HWND dialog);  // what Enter presses: a focused push button, else the
                                  // first BS_DEFAULT one; NULLHANDLE when there is none
LONG CurrentPointer();            // SPTR_* last set, SPTR_ARROW at start
bool HasPendingWork();            // posted messages, queued input, or an invalid window
// True while the core waits in Driver::WaitForInput, in its main loop or a modal one.
// With !HasPendingWork() too, it has handled every input given so far: what it holds
// is a settled state, not one halfway through a message.
bool WaitingForInput();
RECTL ScreenRect(HWND hwnd);  // a window's rectangle in screen coordinates

// A drawn text's box in its window's coordinates: from its start to its advance, from
// the bottom of the descenders to the top of the ascenders.
RECTL TextBox(const Window& window, const DrawOp& text);
// The point a double-click on a link is given at: inside the part of its box above the
// baseline, where the program's own place for it lies.
POINTL LinkPoint(const Window& window, const DrawOp& text);
// The drawn text that has the keyboard focus, or nullptr: a link, or a text drawn below
// every link (untagged: it opens nothing), which Tab reaches after the links.
const DrawOp* FocusedLink(const Window& window);

// A client window's last paint as a reader takes it (ReadPage): its texts (those not
// all blanks) in lines, one a baseline, top to bottom, each left to right; and, when
// some lines hold links, the lines from the first to the last of those as the rows of a
// table, each row's texts in the columns of the fullest rows by where they stand. The
// lines above the rows are the table's titles (the one just above, when it holds two
// texts or more, its column headers); those below, what is said after it.
struct PageLine {
    LONG baseline = 0;
    std::vector<std::size_t> texts;  // indexes into the window's drawing, left to right
};
struct PageTable {
    std::size_t firstRow = 0;  // the first line that is a row
    std::size_t rows = 0;      // none: the page has no table
    std::size_t columns = 0;
    std::vector<std::vector<int>> cells;  // [row][column]: an index into drawing, or -1
    int headerLine = -1;                  // the line of column headers, or -1
    std::vector<int> columnHeader;        // per column: an index into drawing, or -1
};
struct PageReading {
    std::vector<PageLine> lines;
    PageTable table;
};
PageReading ReadPage(const Window& window);

// The user's input, reported by a driver. These only queue: no window procedure is
// called from inside them; the loops of the core deliver the input in order.
namespace input {
void Key(USHORT flags, UCHAR repeat, UCHAR scan, USHORT character, USHORT virtualKey);
void DoubleClick(HWND window, LONG x, LONG y);  // window coordinates
void ScrollBar(HWND bar, USHORT command, SHORT sliderPosition);
void FrameSized(HWND frame, LONG cx, LONG cy);
void FrameMoved(HWND frame, LONG x, LONG y);
void Close(HWND frameOrDialog);
void MenuChosen(HWND frame, USHORT id);
void EntryEdited(HWND entry, const std::string& text);
void ListClicked(HWND list, SHORT index);        // selects, then LN_SELECT
void ListDoubleClicked(HWND list, SHORT index);  // selects, then LN_ENTER
void ButtonPressed(HWND button);
void MessageBoxAnswered(HWND box, ULONG answer);
void Focus(HWND hwnd);
}  // namespace input

}  // namespace winsys
