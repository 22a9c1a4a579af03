// The headless driver: the core with fixed metrics and a scripted user, for tests.
//
// Metrics: every byte 8 pixels wide, average character width 8, line spacing
// (lMaxBaselineExt) 16, ascender 12, descender 4; the dialog font is the same, so one
// dialog unit is 2 pixels across and 2 up. Frames: border 4, title bar 20, menu bar 20,
// scroll bars 16. The screen is 1024 x 768 unless a test sets another size.
//
// The script is a queue of user actions, consumed one at a time whenever the core waits
// for input: in the main loop and inside the modal loops of dialogs and message boxes.
// When the script has run out while the core waits: a message box is answered OK, a
// dialog gets Escape, the main frame is closed, so every run ends.
#pragma once

#include "platform/core/core.h"

#include <functional>
#include <string>
#include <vector>

namespace headless {

// Forget the script and every record; screen size back to 1024 x 768.
void Reset();
void SetScreenSize(LONG cx, LONG cy);

// ---------------------------------------------------------------- the script
// Keys go to the window with the focus (the client, or the focused dialog control).
void KeyPress(USHORT virtualKey, USHORT character = 0, UCHAR scan = 0, USHORT flags = 0);
void KeyRelease(USHORT virtualKey, USHORT character = 0, UCHAR scan = 0, USHORT flags = 0);
void Char(USHORT character);  // a character key pressed and released
void Ctrl(char letter);       // Ctrl with a letter, pressed and released
void Enter();                 // VK_NEWLINE pressed and released
void Escape();                // VK_ESC pressed and released
void Tab();                   // Tab pressed and released
void BackTab();               // Shift+Tab (VK_BACKTAB) pressed and released
void F1();
void F10();
void DoubleClick(LONG x, LONG y);            // in the main client window's coordinates
void Resize(LONG cx, LONG cy);               // the main frame's new size
void Close();                                // the main frame's close button
void Menu(USHORT id);                        // a menu item chosen with the mouse
void Scroll(bool vertical, USHORT command);  // arrow or page area clicked
void DragSlider(bool vertical, std::vector<SHORT> positions);  // SB_SLIDERTRACK each, then
                                                               // SB_SLIDERPOSITION, SB_ENDSCROLL
// In the running dialog:
void Type(const std::string& text);  // typed into the focused entry field (its text is
                                     // selected when it gains the focus: typing replaces it)
void SetEntry(USHORT id, const std::string& text);  // the entry's text replaced, as typed
void ClickItem(SHORT index);                        // in the dialog's list box
void DoubleClickItem(SHORT index);
void PressButton(USHORT id);
void AnswerBox();                       // OK on the message box shown
void Call(std::function<void()> step);  // test code run at this point of the script

// ---------------------------------------------------------------- the records
struct Beep {
    ULONG frequency;
    ULONG duration;
};
struct Box {
    std::string text;
    std::string caption;
    ULONG style;
    HWND owner;
    ULONG id;
    bool mainWindowVisible;  // the main frame was on the screen when the box came up
};
struct Dialog {
    ULONG templateId;
    ULONG result;
};
const std::vector<Beep>& Beeps();
const std::vector<HWND>& MenuBarOpenings();  // the frames whose menu bar F10 opened
const std::vector<Box>& Boxes();
const std::vector<Dialog>& Dialogs();       // every dialog that ended, in order
const std::vector<LONG>& PointerHistory();  // every WinSetPointer, as SPTR_* ids
const std::vector<LONG>& BusyHistory();     // every WinDrawWhileBusy: the pointer set then
int Paints(HWND hwnd);                      // WM_PAINTs the window has had
                                            // (each ended by WinEndPaint)
long TextMeasures();  // texts the core has had measured (TextWidth) since Reset

struct ScrollState {
    SHORT position;
    SHORT first;
    SHORT last;
    bool enabled;
};
ScrollState ScrollBarState(bool vertical);  // the main frame's bars
HWND MainClient();
const std::vector<winsys::DrawOp>& Drawing();  // the main client's last paint
// The bytes of the link (a text drawn with a tag) that the keyboard focus is on in the
// main client, or "" when it is on none.
std::string FocusedLinkText();

// What the main window shows, as text: one line per drawn text ("text X Y COLOUR
// \"bytes\""), line ("line X1 Y1 X2 Y2 COLOUR") and filled rectangle, then the scroll
// bars. Used by the scenario runner.
//
// The exact format, one operation a line in the order drawn by the main client's last
// paint, every number in decimal, each line ending in "\n":
//   fill LEFT BOTTOM RIGHT TOP COLOUR        e.g. fill 0 0 476 306 -1
//   text X Y COLOUR "BYTES"                  e.g. text 96 272 13 "01/01/88"
//   line X1 Y1 X2 Y2 COLOUR                  e.g. line 32 264 104 264 14
// X and Y of a text are its baseline start; COLOUR is the colour index. In BYTES, the
// bytes 0x20 to 0x7E stand as they are except '"' and '\', which are written \" and
// \\; every other byte is written \xHH (two upper-case hex digits). Then two lines:
//   hscroll pos P range F L enabled|disabled
//   vscroll pos P range F L enabled|disabled
// with the bars' last state (kept after the window is gone).
std::string DescribeDrawing();

}  // namespace headless
