// The program's start-up and the main client window: painting, size changes,
// scroll bars, keys and double-clicks.
#include "app/talvo.h"

#include "app/view_table.h"
#include "catalogue/catalogue.h"
#include "catalogue/catalogue_reader.h"
#include "dialogs/dialogs.h"
#include "platform/api/winsys.h"
#include "state/display_state.h"
#include "views/views.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>

namespace {

constexpr ULONG MAIN_FRAME_FLAGS = FCF_TITLEBAR | FCF_SYSMENU | FCF_MENU | FCF_SIZEBORDER |
                                   FCF_MINBUTTON | FCF_MAXBUTTON | FCF_VERTSCROLL | FCF_HORZSCROLL |
                                   FCF_TASKLIST | FCF_ICON | FCF_ACCELTABLE;
static_assert(MAIN_FRAME_FLAGS == 0x0000C8FF);

void SetSystemPointer(int systemPointer)
{
    WinSetPointer(HWND_DESKTOP, WinQuerySysPointer(HWND_DESKTOP, systemPointer, FALSE));
}

// While a long load runs, the window stays drawn and the wait pointer shows.
void WhileLoading() { WinDrawWhileBusy(hab); }

// The data file is read through the window system, which keeps the window drawn while a
// read waits and lets the user close it then: the read ends as cancelled, and so does
// the load, with nothing more on the screen.
bool loadCancelled = false;

ssize_t ReadWhileLoading(int fd, void* buffer, std::size_t size)
{
    const auto asked = static_cast<ULONG>(std::min<std::size_t>(size, 1u << 30));
    const LONG got = WinReadWhileBusy(hab, fd, buffer, asked);
    if (got < 0 && errno == ECANCELED)
        loadCancelled = true;
    return got;
}

void RepaintClient(HWND hwnd) { WinInvalidateRect(hwnd, nullptr, FALSE); }

// Whole text lines the client window shows. A zero line height (no font metrics)
// counts as no line visible rather than dividing by it.
SHORT VisibleLines()
{
    if (lineHeight == 0)
        return 0;
    return static_cast<SHORT>(clientHeight / lineHeight);
}

// The next or previous year, bowl or team of the view shown; false on the title screen,
// which has neither.
bool StepShownView(bool forward)
{
    const View* view = FindView(viewMode);
    if (view == nullptr)
        return false;
    (forward ? view->next : view->previous)();
    return true;
}

bool StepNext() { return StepShownView(true); }
bool StepPrevious() { return StepShownView(false); }

MRESULT OnCreate(HWND hwnd)
{
    FONTMETRICS metrics{};
    paintPS = WinGetPS(hwnd);
    GpiQueryFontMetrics(paintPS, static_cast<LONG>(sizeof metrics), &metrics);
    charWidth = static_cast<SHORT>(metrics.lAveCharWidth);
    lineHeight = static_cast<SHORT>(metrics.lMaxBaselineExt);
    descender = static_cast<SHORT>(metrics.lMaxDescender);
    WinReleasePS(paintPS);

    pageWidth = static_cast<SHORT>(PAGE_COLUMNS * charWidth);

    HWND frame = WinQueryWindow(hwnd, QW_PARENT, FALSE);
    hwndHScroll = WinWindowFromID(frame, FID_HORZSCROLL);
    hwndVScroll = WinWindowFromID(frame, FID_VERTSCROLL);

    WinSetFocus(HWND_DESKTOP, hwnd);
    return 0;
}

// A paint runs inside another only while a view's paint shows the refusal of a season
// (its message box keeps the queue going until the user answers it).
bool painting = false;

MRESULT OnPaint(HWND hwnd)
{
    RECTL rect{};
    WinQueryWindowRect(hwnd, &rect);
    if (painting) {
        // The window was resized or uncovered while the refusal's box is up: the client
        // shows black, as the refusing paint leaves it. No view draws, so nothing is
        // refused again, and the waiting paint's presentation space stays its own.
        const HPS hps = WinBeginPaint(hwnd, NULLHANDLE, nullptr);
        WinFillRect(hps, &rect, CLR_BLACK);
        WinEndPaint(hps);
        return 0;
    }
    painting = true;
    paintPS = WinBeginPaint(hwnd, NULLHANDLE, nullptr);
    WinFillRect(paintPS, &rect, CLR_BLACK);
    GpiSetBackColor(paintPS, CLR_BLACK);
    if (const View* view = FindView(viewMode))
        view->paint();
    else
        PaintTitleScreen(paintPS, rect);
    WinEndPaint(paintPS);
    painting = false;
    return 0;
}

MRESULT OnSize(HWND hwnd, MPARAM mp2)
{
    SHORT width = SHORT1FROMMP(mp2);
    clientHeight = SHORT2FROMMP(mp2);

    hScrollMax = static_cast<SHORT>(pageWidth - width);
    if (hScrollMax < 0)
        hScrollMax = 0;
    if (scrollX > hScrollMax)
        scrollX = hScrollMax;
    WinSendMsg(hwndHScroll, SBM_SETSCROLLBAR, MPFROMSHORT(scrollX), MPFROM2SHORT(0, hScrollMax));
    WinEnableWindow(hwndHScroll, hScrollMax != 0 ? TRUE : FALSE);

    vScrollMax = static_cast<SHORT>(PAGE_LINES - VisibleLines());
    if (vScrollMax < 0)
        vScrollMax = 0;
    if (scrollLine > vScrollMax)
        scrollLine = vScrollMax;
    WinSendMsg(hwndVScroll, SBM_SETSCROLLBAR, MPFROMSHORT(scrollLine), MPFROM2SHORT(0, vScrollMax));
    WinEnableWindow(hwndVScroll, vScrollMax != 0 ? TRUE : FALSE);

    RepaintClient(hwnd);
    return 0;
}

// Brings a bar to the offset it should show; repaints only when the offset moved.
void SynchroniseBar(HWND hwnd, HWND bar, SHORT offset)
{
    SHORT position = SHORT1FROMMR(WinSendMsg(bar, SBM_QUERYPOS, 0, 0));
    if (position == offset)
        return;
    WinSendMsg(bar, SBM_SETPOS, MPFROMSHORT(offset), 0);
    RepaintClient(hwnd);
}

MRESULT OnVScroll(HWND hwnd, MPARAM mp2)
{
    SHORT line = scrollLine;
    switch (static_cast<USHORT>(SHORT2FROMMP(mp2))) {
    case SB_LINEUP: line = static_cast<SHORT>(line - 1); break;
    case SB_LINEDOWN: line = static_cast<SHORT>(line + 1); break;
    case SB_PAGEUP: line = static_cast<SHORT>(line - VisibleLines()); break;
    case SB_PAGEDOWN: line = static_cast<SHORT>(line + VisibleLines()); break;
    case SB_SLIDERTRACK: line = SHORT1FROMMP(mp2); break;
    default: break;
    }
    if (line > LAST_SCROLL_LINE)
        line = LAST_SCROLL_LINE;
    if (line < 0)
        line = 0;
    scrollLine = line;
    SynchroniseBar(hwnd, hwndVScroll, scrollLine);
    return 0;
}

MRESULT OnHScroll(HWND hwnd, MPARAM mp2)
{
    SHORT step = static_cast<SHORT>(HSCROLL_COLUMNS * charWidth);
    SHORT x = scrollX;
    switch (static_cast<USHORT>(SHORT2FROMMP(mp2))) {
    case SB_LINELEFT:
    case SB_PAGELEFT: x = static_cast<SHORT>(x - step); break;
    case SB_LINERIGHT:
    case SB_PAGERIGHT: x = static_cast<SHORT>(x + step); break;
    case SB_SLIDERTRACK: x = SHORT1FROMMP(mp2); break;
    default: break;
    }
    SHORT last = static_cast<SHORT>(pageWidth - 1);
    if (x > last)
        x = last;
    if (x < 0)
        x = 0;
    scrollX = x;
    SynchroniseBar(hwnd, hwndHScroll, scrollX);
    return 0;
}

MRESULT OnChar(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2)
{
    // The scroll keys go to the bars, presses and releases alike.
    switch (static_cast<USHORT>(SHORT2FROMMP(mp2))) {
    case VK_PAGEUP:
    case VK_PAGEDOWN:
    case VK_UP:
    case VK_DOWN: return WinSendMsg(hwndVScroll, msg, mp1, mp2);
    case VK_LEFT:
    case VK_RIGHT: return WinSendMsg(hwndHScroll, msg, mp1, mp2);
    default: break;
    }

    if (static_cast<USHORT>(SHORT1FROMMP(mp1)) & KC_KEYUP)
        return WinDefWindowProc(hwnd, msg, mp1, mp2);

    bool stepped = false;
    switch (static_cast<USHORT>(SHORT1FROMMP(mp2))) {
    case 0x006E:  // n
    case 0x004E:  // N
    case 0x0020:  // space
    case 0x4DE0:  // right cursor key
    case 0x50E0:  // down cursor key
        stepped = StepNext();
        break;
    case 0x0070:  // p
    case 0x0050:  // P
    case 0x48E0:  // up cursor key
    case 0x4BE0:  // left cursor key
        stepped = StepPrevious();
        break;
    default: break;
    }
    if (stepped)
        RepaintClient(hwnd);
    return WinDefWindowProc(hwnd, msg, mp1, mp2);
}

MRESULT OnDoubleClick(HWND hwnd, MPARAM mp1)
{
    POINTL point{SHORT1FROMMP(mp1), SHORT2FROMMP(mp1)};
    const PickRegion* region = HitTestPicks(point);
    if (region == nullptr)
        return 0;

    // A released region leads nowhere, nor does a name the catalogue does not hold.
    const View* view = FindView(region->kind);
    if (view == nullptr || !view->open(region->text))
        return 0;
    viewMode = region->kind;
    ScrollToPageTop();
    RepaintClient(hwnd);
    return 0;
}

}  // namespace

MRESULT CLIENTWNDPROC(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2)
{
    switch (msg) {
    case WM_CREATE: return OnCreate(hwnd);
    case WM_DESTROY: return 0;
    case WM_SIZE: return OnSize(hwnd, mp2);
    case WM_COMMAND:
    case WM_HELP: return RouteCommand(hwnd, msg, mp1, mp2);
    case WM_PAINT: return OnPaint(hwnd);
    case WM_VSCROLL: return OnVScroll(hwnd, mp2);
    case WM_HSCROLL: return OnHScroll(hwnd, mp2);
    case WM_BUTTON1DBLCLK: return OnDoubleClick(hwnd, mp1);
    case WM_CHAR: return OnChar(hwnd, msg, mp1, mp2);
    default: return WinDefWindowProc(hwnd, msg, mp1, mp2);
    }
}

int TalvoMain(int /*argc*/, char** /*argv*/, char** /*envp*/)
{
    catalogueHooks.reserveTables = ReservePickTable;
    catalogueHooks.setPointer = SetSystemPointer;
    catalogueHooks.progress = WhileLoading;
    if (catalogueRead == nullptr)  // a test's own read stays
        catalogueRead = ReadWhileLoading;
    loadCancelled = false;

    hab = WinInitialize(0);
    HMQ hmq = WinCreateMsgQueue(hab, 0);
    WinRegisterClass(hab, "Talvo", CLIENTWNDPROC, 0, 0);

    ULONG flags = MAIN_FRAME_FLAGS;
    hwndFrame = WinCreateStdWindow(HWND_DESKTOP, WS_VISIBLE, &flags, "Talvo", nullptr, 0, 0,
                                   ID_RESOURCES, &hwndClient);

    if (WinQuerySysValue(HWND_DESKTOP, SV_CYSCREEN) >= 480)
        WinSetWindowPos(hwndFrame, NULLHANDLE, 80, 100, 500, 370, SWP_SIZE | SWP_MOVE);

    const bool loaded = LoadCatalogue() != 0;
    if (loaded) {
        QMSG qmsg{};
        while (WinGetMsg(hab, &qmsg, NULLHANDLE, 0, 0))
            WinDispatchMsg(hab, &qmsg);
    } else {
        std::fprintf(stderr, "talvo: %s\n", LoadCatalogueFailure().c_str());
        if (!loadCancelled)  // else the user has closed the window already
            WinMessageBox(HWND_DESKTOP, hwndClient, "Unable to access TALVO.DAT", "Talvo", 0,
                          MB_OK | MB_ICONEXCLAMATION);
    }

    WinDestroyWindow(hwndFrame);
    WinDestroyMsgQueue(hmq);
    WinTerminate(hab);
    // 0 after a normal end, 1 when the data could not be loaded, so that whoever
    // started the viewer can tell a failed start from a closed window.
    return loaded ? 0 : 1;
}
