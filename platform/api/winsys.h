// The window system as the program sees it: types, messages, styles, flags,
// ids, colour indexes and operations. The program includes only this header;
// platform/core implements it on top of a driver (Qt for users, headless for tests).
#pragma once

#include <cstdint>

// ---------------------------------------------------------------- base types
using BYTE = std::uint8_t;
using UCHAR = std::uint8_t;
using CHAR = char;
using SHORT = std::int16_t;
using USHORT = std::uint16_t;
using LONG = std::int32_t;
using ULONG = std::uint32_t;
using BOOL = std::uint32_t;
using PSZ = char*;
using PCSZ = const char*;

using HWND = ULONG;
using HAB = ULONG;
using HMQ = ULONG;
using HPS = ULONG;
using HPOINTER = ULONG;
using HMODULE = ULONG;

// Message parameters and results are pointer-wide so that texts and buffers can be
// passed (list items, item-text queries); the program reads them as two 16-bit
// halves of their low 32 bits.
using MPARAM = std::intptr_t;
using MRESULT = std::intptr_t;

constexpr BOOL TRUE = 1;
constexpr BOOL FALSE = 0;
constexpr HWND NULLHANDLE = 0;

struct POINTL {
    LONG x;
    LONG y;
};

struct RECTL {
    LONG xLeft;
    LONG yBottom;
    LONG xRight;
    LONG yTop;
};

struct QMSG {
    HWND hwnd;
    ULONG msg;
    MPARAM mp1;
    MPARAM mp2;
    ULONG time;
    POINTL ptl;
};

struct FONTMETRICS {
    char szFacename[32];
    LONG lEmHeight;
    LONG lXHeight;
    LONG lMaxAscender;
    LONG lMaxDescender;
    LONG lInternalLeading;
    LONG lExternalLeading;
    LONG lAveCharWidth;
    LONG lMaxCharInc;
    LONG lMaxBaselineExt;
};

using PFNWP = MRESULT (*)(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);

// ------------------------------------------------------- parameter packing
constexpr MPARAM MPFROMSHORT(SHORT s) { return static_cast<MPARAM>(static_cast<USHORT>(s)); }
constexpr MPARAM MPFROMLONG(LONG l) { return static_cast<MPARAM>(static_cast<ULONG>(l)); }
constexpr MPARAM MPFROM2SHORT(SHORT lo, SHORT hi)
{
    return static_cast<MPARAM>(static_cast<ULONG>(static_cast<USHORT>(lo)) |
                               (static_cast<ULONG>(static_cast<USHORT>(hi)) << 16));
}
inline MPARAM MPFROMP(const void* p) { return reinterpret_cast<MPARAM>(p); }
constexpr SHORT SHORT1FROMMP(MPARAM mp)
{
    return static_cast<SHORT>(static_cast<USHORT>(mp & 0xFFFF));
}
constexpr SHORT SHORT2FROMMP(MPARAM mp)
{
    return static_cast<SHORT>(static_cast<USHORT>((mp >> 16) & 0xFFFF));
}
constexpr LONG LONGFROMMP(MPARAM mp)
{
    return static_cast<LONG>(static_cast<ULONG>(mp & 0xFFFFFFFF));
}
inline void* PVOIDFROMMP(MPARAM mp) { return reinterpret_cast<void*>(mp); }
constexpr MRESULT MRFROMSHORT(SHORT s) { return static_cast<MRESULT>(s); }
constexpr MRESULT MRFROMLONG(LONG l) { return static_cast<MRESULT>(l); }
constexpr SHORT SHORT1FROMMR(MRESULT mr)
{
    return static_cast<SHORT>(static_cast<USHORT>(mr & 0xFFFF));
}
constexpr LONG LONGFROMMR(MRESULT mr)
{
    return static_cast<LONG>(static_cast<ULONG>(mr & 0xFFFFFFFF));
}

// ------------------------------------------------------------------ messages
constexpr ULONG WM_NULL = 0x0000;
constexpr ULONG WM_CREATE = 0x0001;
constexpr ULONG WM_DESTROY = 0x0002;
constexpr ULONG WM_SIZE = 0x0007;
constexpr ULONG WM_COMMAND = 0x0020;
constexpr ULONG WM_HELP = 0x0022;
constexpr ULONG WM_PAINT = 0x0023;
constexpr ULONG WM_CLOSE = 0x0029;
constexpr ULONG WM_CONTROL = 0x0030;
constexpr ULONG WM_VSCROLL = 0x0031;
constexpr ULONG WM_HSCROLL = 0x0032;
constexpr ULONG WM_INITDLG = 0x003B;
constexpr ULONG WM_BUTTON1DBLCLK = 0x0073;
constexpr ULONG WM_CHAR = 0x007A;
// Not given by the program's design; values of this window system.
constexpr ULONG WM_QUIT = 0x1001;
constexpr ULONG WM_SETFOCUS = 0x1002;
constexpr ULONG WM_BUTTON1CLICK = 0x1003;

// Scroll-bar commands (high word of mp2 in WM_VSCROLL / WM_HSCROLL).
constexpr USHORT SB_LINEUP = 1;
constexpr USHORT SB_LINEDOWN = 2;
constexpr USHORT SB_LINELEFT = 1;
constexpr USHORT SB_LINERIGHT = 2;
constexpr USHORT SB_PAGEUP = 3;
constexpr USHORT SB_PAGEDOWN = 4;
constexpr USHORT SB_PAGELEFT = 3;
constexpr USHORT SB_PAGERIGHT = 4;
constexpr USHORT SB_SLIDERTRACK = 5;
constexpr USHORT SB_SLIDERPOSITION = 6;
constexpr USHORT SB_ENDSCROLL = 7;

// Scroll-bar messages.
constexpr ULONG SBM_SETSCROLLBAR = 0x01A0;
constexpr ULONG SBM_SETPOS = 0x01A1;
constexpr ULONG SBM_QUERYPOS = 0x01A2;
constexpr ULONG SBM_QUERYRANGE = 0x1010;  // answers first in the low, last in the high word

// Entry fields.
constexpr ULONG EM_SETTEXTLIMIT = 0x0143;
constexpr ULONG EM_QUERYTEXTLIMIT = 0x1020;

// List boxes.
constexpr ULONG LM_INSERTITEM = 0x0161;
constexpr ULONG LM_SELECTITEM = 0x0164;
constexpr ULONG LM_QUERYSELECTION = 0x0165;
constexpr ULONG LM_QUERYITEMTEXT = 0x0168;
constexpr ULONG LM_SEARCHSTRING = 0x016B;
constexpr ULONG LM_DELETEALL = 0x016E;
constexpr ULONG LM_QUERYITEMCOUNT = 0x1030;
constexpr SHORT LIT_END = -1;
constexpr SHORT LIT_NONE = -1;
constexpr SHORT LIT_FIRST = -1;
constexpr SHORT LIT_ERROR = -3;
constexpr USHORT LN_SELECT = 1;
constexpr USHORT LN_ENTER = 5;

// Key flags (low word of mp1 in WM_CHAR).
constexpr USHORT KC_CHAR = 0x0001;
constexpr USHORT KC_VIRTUALKEY = 0x0002;
constexpr USHORT KC_SCANCODE = 0x0004;
constexpr USHORT KC_SHIFT = 0x0008;
constexpr USHORT KC_CTRL = 0x0010;
constexpr USHORT KC_ALT = 0x0020;
constexpr USHORT KC_KEYUP = 0x0040;

// Virtual keys (high word of mp2 in WM_CHAR).
constexpr USHORT VK_PAGEUP = 0x11;
constexpr USHORT VK_PAGEDOWN = 0x12;
constexpr USHORT VK_END = 0x13;
constexpr USHORT VK_HOME = 0x14;
constexpr USHORT VK_LEFT = 0x15;
constexpr USHORT VK_UP = 0x16;
constexpr USHORT VK_RIGHT = 0x17;
constexpr USHORT VK_DOWN = 0x18;
constexpr USHORT VK_BACKSPACE = 0x40;
constexpr USHORT VK_TAB = 0x41;
constexpr USHORT VK_BACKTAB = 0x42;
constexpr USHORT VK_NEWLINE = 0x43;  // the main Enter key
constexpr USHORT VK_ENTER = 0x44;    // Enter on the numeric keypad
constexpr USHORT VK_ESC = 0x45;
constexpr USHORT VK_SPACE = 0x46;
constexpr USHORT VK_INSERT = 0x47;
constexpr USHORT VK_DELETE = 0x48;
constexpr USHORT VK_SHIFT = 0x49;
constexpr USHORT VK_CTRL = 0x4A;
constexpr USHORT VK_ALT = 0x4B;
constexpr USHORT VK_F1 = 0x50;
constexpr USHORT VK_F10 = 0x59;

// ------------------------------------------------------------ frame windows
constexpr ULONG FCF_TITLEBAR = 0x0001;
constexpr ULONG FCF_SYSMENU = 0x0002;
constexpr ULONG FCF_MENU = 0x0004;
constexpr ULONG FCF_SIZEBORDER = 0x0008;
constexpr ULONG FCF_MINBUTTON = 0x0010;
constexpr ULONG FCF_MAXBUTTON = 0x0020;
constexpr ULONG FCF_VERTSCROLL = 0x0040;
constexpr ULONG FCF_HORZSCROLL = 0x0080;
constexpr ULONG FCF_DLGBORDER = 0x0100;
constexpr ULONG FCF_BORDER = 0x0200;
constexpr ULONG FCF_SHELLPOSITION = 0x0400;
constexpr ULONG FCF_TASKLIST = 0x0800;
constexpr ULONG FCF_ICON = 0x4000;
constexpr ULONG FCF_ACCELTABLE = 0x8000;

constexpr ULONG FID_VERTSCROLL = 0x8006;
constexpr ULONG FID_HORZSCROLL = 0x8007;
constexpr ULONG FID_TITLEBAR = 0x8101;
constexpr ULONG FID_SYSMENU = 0x8102;
constexpr ULONG FID_MENU = 0x8103;
constexpr ULONG FID_CLIENT = 0x8104;

constexpr ULONG SWP_SIZE = 0x0001;
constexpr ULONG SWP_MOVE = 0x0002;

constexpr HWND HWND_DESKTOP = 1;

constexpr LONG QW_PARENT = 5;
constexpr LONG QW_OWNER = 6;

constexpr LONG SV_CXSCREEN = 20;
constexpr LONG SV_CYSCREEN = 21;

constexpr LONG SPTR_ARROW = 1;
constexpr LONG SPTR_WAIT = 3;

// ------------------------------------------------------------ window styles
constexpr ULONG WS_VISIBLE = 0x80000000;
constexpr ULONG WS_DISABLED = 0x40000000;
constexpr ULONG WS_CLIPSIBLINGS = 0x10000000;
constexpr ULONG WS_SAVEBITS = 0x04000000;
constexpr ULONG WS_TABSTOP = 0x00020000;
constexpr ULONG WS_GROUP = 0x00010000;
constexpr ULONG FS_DLGBORDER = 0x00000080;

constexpr ULONG SS_TEXT = 0x0001;
constexpr ULONG SS_ICON = 0x0003;
constexpr ULONG SS_BKGNDRECT = 0x0007;
constexpr ULONG ES_LEFT = 0x0000;
constexpr ULONG ES_AUTOSCROLL = 0x0004;
constexpr ULONG ES_MARGIN = 0x0008;
constexpr ULONG BS_PUSHBUTTON = 0x0000;
constexpr ULONG BS_DEFAULT = 0x0400;

// Text drawing flags (also the alignment bits of static texts).
constexpr ULONG DT_LEFT = 0x0000;
constexpr ULONG DT_TOP = 0x0000;
constexpr ULONG DT_CENTER = 0x0100;
constexpr ULONG DT_VCENTER = 0x0400;

// Control classes of dialog templates.
constexpr USHORT WC_STATIC = 1;
constexpr USHORT WC_ENTRYFIELD = 2;
constexpr USHORT WC_LISTBOX = 3;
constexpr USHORT WC_BUTTON = 4;

constexpr USHORT DID_OK = 1;
constexpr USHORT DID_CANCEL = 2;

// Message boxes.
constexpr ULONG MB_OK = 0x0000;
constexpr ULONG MB_ICONEXCLAMATION = 0x0020;
constexpr ULONG MBID_OK = 1;
constexpr ULONG MBID_ERROR = 0xFFFF;

// Menus and accelerators.
constexpr USHORT MIS_TEXT = 0x0001;
constexpr USHORT MIS_SEPARATOR = 0x0004;
constexpr USHORT MIS_SUBMENU = 0x0010;
constexpr USHORT MIS_HELP = 0x0080;
constexpr USHORT MIS_BUTTONSEPARATOR = 0x0200;
constexpr USHORT MIA_DISABLED = 0x4000;
constexpr USHORT AF_CHAR = 0x0001;
constexpr USHORT AF_VIRTUALKEY = 0x0002;
constexpr USHORT AF_CONTROL = 0x0010;

// ------------------------------------------------------------------ colours
constexpr LONG CLR_WHITE = -2;
constexpr LONG CLR_BLACK = -1;
constexpr LONG CLR_BACKGROUND = 0;
constexpr LONG CLR_BLUE = 1;
constexpr LONG CLR_RED = 2;
constexpr LONG CLR_PINK = 3;
constexpr LONG CLR_GREEN = 4;
constexpr LONG CLR_CYAN = 5;
constexpr LONG CLR_YELLOW = 6;
constexpr LONG CLR_NEUTRAL = 7;
constexpr LONG CLR_DARKGRAY = 8;
constexpr LONG CLR_DARKBLUE = 9;
constexpr LONG CLR_DARKRED = 10;
constexpr LONG CLR_DARKPINK = 11;
constexpr LONG CLR_DARKGREEN = 12;
constexpr LONG CLR_DARKCYAN = 13;
constexpr LONG CLR_BROWN = 14;
constexpr LONG CLR_PALEGRAY = 15;

// Text boxes.
constexpr LONG TXTBOX_TOPLEFT = 0;
constexpr LONG TXTBOX_BOTTOMLEFT = 1;
constexpr LONG TXTBOX_TOPRIGHT = 2;
constexpr LONG TXTBOX_BOTTOMRIGHT = 3;
constexpr LONG TXTBOX_CONCAT = 4;
constexpr LONG TXTBOX_COUNT = 5;

// ---------------------------------------------------------------- resources
// The program's resources are plain data that it links in as `moduleResources`;
// module handle 0 names them.
struct MENUITEMDEF {
    USHORT level;  // 0: the menu bar, 1: the pull-down of the last bar item before it
    PCSZ text;     // "~" before the mnemonic, "\t" before the key name; nullptr for none
    USHORT id;
    USHORT style;      // MIS_*
    USHORT attribute;  // MIA_*
};

struct MENUDEF {
    ULONG id;
    const MENUITEMDEF* items;
    LONG count;
};

struct ACCELDEF {
    USHORT fs;   // AF_*
    USHORT key;  // character (AF_CHAR) or virtual key
    USHORT cmd;
};

struct ACCELTABLEDEF {
    ULONG id;
    const ACCELDEF* entries;
    LONG count;
};

struct DLGCONTROLDEF {
    USHORT controlClass;  // WC_*
    ULONG style;
    USHORT id;
    PCSZ text;           // for SS_ICON: "\xFF" followed by the icon id, little-endian 16 bits
    SHORT x, y, cx, cy;  // dialog units, bottom-left corner from the dialog's bottom-left
};

struct DLGTEMPLATEDEF {
    ULONG id;
    PCSZ title;
    ULONG style;
    ULONG frameFlags;
    SHORT x, y, cx, cy;
    const DLGCONTROLDEF* controls;
    LONG count;
};

struct ICONDEF {
    ULONG id;
    USHORT cx, cy;       // 64 x 64
    ULONG palette[16];   // 0x00RRGGBB
    const BYTE* colour;  // 4 bits a pixel, high nibble first, rows from the bottom up
    const BYTE*
        masks;  // 1 bit a pixel, cx x (2 * cy): AND mask rows, then XOR mask rows, bottom up
    USHORT xHotspot, yHotspot;
};

struct RESOURCESET {
    const ICONDEF* icons;
    LONG iconCount;
    const MENUDEF* menus;
    LONG menuCount;
    const ACCELTABLEDEF* accelTables;
    LONG accelTableCount;
    const DLGTEMPLATEDEF* dialogs;
    LONG dialogCount;
};

// Defined by the program (the resources of module handle 0).
extern const RESOURCESET moduleResources;

// --------------------------------------------------------------- operations
// The program's command line, handed over before WinInitialize: the window system takes
// its own options from it (a display, a style). argv must stay valid while the program
// runs, as main's own does.
void WinSetCommandLine(int argc, char** argv);
// Whether argv[index] is one of the window system's own options, for a program that reads
// its command line before handing it over: the number of arguments the option takes up
// from argv[index] on (1, or 2 with its value); 0 when argv[index] is none of them; -1
// when it is one whose value is missing. Needs no display.
LONG WinQueryCommandLineOption(int argc, char** argv, int index);
// The program's name, as the desktop shows it, and the name of its desktop entry (the
// file name without ".desktop"), handed over before WinInitialize: the window system
// gives both to the desktop, so that task bars and docks tie the windows to the entry.
void WinSetApplicationName(PCSZ name, PCSZ desktopEntry);
HAB WinInitialize(ULONG options);
BOOL WinTerminate(HAB hab);
HMQ WinCreateMsgQueue(HAB hab, LONG queueSize);
BOOL WinDestroyMsgQueue(HMQ hmq);
BOOL WinRegisterClass(HAB hab, PCSZ className, PFNWP proc, ULONG classStyle, ULONG windowWords);
HWND WinCreateStdWindow(HWND parent, ULONG frameStyle, ULONG* createFlags, PCSZ clientClass,
                        PCSZ title, ULONG clientStyle, HMODULE module, ULONG resourceId,
                        HWND* clientOut);
BOOL WinDestroyWindow(HWND hwnd);
BOOL WinSetWindowPos(HWND hwnd, HWND behind, LONG x, LONG y, LONG cx, LONG cy, ULONG flags);
LONG WinQuerySysValue(HWND desktop, LONG index);

BOOL WinGetMsg(HAB hab, QMSG* qmsg, HWND filter, ULONG first, ULONG last);
MRESULT WinDispatchMsg(HAB hab, QMSG* qmsg);
BOOL WinPostMsg(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);
MRESULT WinSendMsg(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);
MRESULT WinDefWindowProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);

HWND WinQueryWindow(HWND hwnd, LONG cmd, BOOL lock);
HWND WinWindowFromID(HWND parent, ULONG id);
BOOL WinSetFocus(HWND desktop, HWND hwnd);
HWND WinQueryFocus(HWND desktop);
BOOL WinEnableWindow(HWND hwnd, BOOL enable);
BOOL WinIsWindowEnabled(HWND hwnd);
BOOL WinPtInRect(HAB hab, const RECTL* rect, const POINTL* point);
BOOL WinSetWindowText(HWND hwnd, PCSZ text);
LONG WinQueryWindowText(HWND hwnd, LONG bufferSize, PSZ buffer);

HPS WinBeginPaint(HWND hwnd, HPS hps, RECTL* paintRect);
BOOL WinEndPaint(HPS hps);
HPS WinGetPS(HWND hwnd);
BOOL WinReleasePS(HPS hps);
BOOL WinQueryWindowRect(HWND hwnd, RECTL* rect);
BOOL WinFillRect(HPS hps, const RECTL* rect, LONG colour);
LONG WinDrawText(HPS hps, LONG count, PCSZ text, RECTL* rect, LONG foreground, LONG background,
                 ULONG flags);
BOOL WinInvalidateRect(HWND hwnd, const RECTL* rect, BOOL includeChildren);

BOOL GpiSetColor(HPS hps, LONG colour);
BOOL GpiSetBackColor(HPS hps, LONG colour);
// The tag recorded with each text drawn from now on; 0, the start value, for none. A text
// drawn with a tag is a link: a place a double-click opens. The window system offers it
// to keyboard and assistive-technology users as such (Tab reaches it, Enter and the
// link's action double-click it); what the tag's value means is the program's.
BOOL GpiSetTag(HPS hps, LONG tag);
LONG GpiCharStringAt(HPS hps, const POINTL* point, LONG count, PCSZ text);
BOOL GpiMove(HPS hps, const POINTL* point);
LONG GpiLine(HPS hps, const POINTL* point);
BOOL GpiQueryTextBox(HPS hps, LONG count, PCSZ text, LONG pointCount, POINTL* points);
BOOL GpiQueryFontMetrics(HPS hps, LONG size, FONTMETRICS* metrics);
// Whether drawing inside the rectangle (window coordinates) is still kept by the paint
// under way: TRUE while the paint has drawn fewer than its first 2048 operations, which
// are kept wherever they lie (the keyboard moves through their links, assistive
// technology reads them), and after them only for a rectangle that meets the window or
// lies close enough to it to show a part of a character. FALSE means that what is drawn
// there from now on is neither shown nor kept, so a page far longer than its window may
// leave it out. TRUE for a presentation space that is not a paint's.
BOOL GpiQueryRectKept(HPS hps, const RECTL* rect);

ULONG WinMessageBox(HWND parent, HWND owner, PCSZ text, PCSZ caption, ULONG id, ULONG style);

HPOINTER WinQuerySysPointer(HWND desktop, LONG id, BOOL copy);
BOOL WinSetPointer(HWND desktop, HPOINTER pointer);
// Called now and then during long work before the message loop runs (the load): the
// window system keeps the windows on the screen drawn, frames, menus and scroll bars,
// and shows the wait pointer once the work has taken long enough to be seen. No
// message is dispatched and no input is taken; input waits for the loop.
void WinDrawWhileBusy(HAB hab);
// Reads as read(2) does, during the same long work: while the read waits, the windows
// stay drawn as WinDrawWhileBusy keeps them, and what the user does meanwhile waits in
// the input queue for the message loop. When the user closes the main window while a
// read waits, every window goes away at once and the display is let go; the read then
// returns -1 with errno ECANCELED once the system lets it end, and so does every later
// one, at once. Nothing of the window system shows after that.
LONG WinReadWhileBusy(HAB hab, int fd, void* buffer, ULONG size);

ULONG WinDlgBox(HWND parent, HWND owner, PFNWP dialogProc, HMODULE module, ULONG dialogId,
                void* createParams);
BOOL WinDismissDlg(HWND dialog, ULONG result);
MRESULT WinDefDlgProc(HWND dialog, ULONG msg, MPARAM mp1, MPARAM mp2);
ULONG WinQueryDlgItemText(HWND dialog, ULONG id, LONG bufferSize, PSZ buffer);
BOOL WinSetDlgItemText(HWND dialog, ULONG id, PCSZ text);
MRESULT WinSendDlgItemMsg(HWND dialog, ULONG id, ULONG msg, MPARAM mp1, MPARAM mp2);

ULONG DosBeep(ULONG frequency, ULONG duration);
