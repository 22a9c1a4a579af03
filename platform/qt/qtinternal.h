// What the files of the Qt driver share: the driver class, what it keeps of each shown
// window, and the link between a widget and its window. Internal to the Qt driver.
#pragma once

#include "platform/core/core.h"
#include "platform/qt/qtbusyread.h"
#include "platform/qt/qtdriver.h"
#include "platform/qt/qtfontmeasure.h"

#include <QObject>
#include <QPointer>
#include <QRect>
#include <QWidget>

#include <algorithm>
#include <chrono>
#include <deque>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <unordered_map>

class QApplication;
class QEventLoop;
class QLabel;
class QMenuBar;

namespace qtdriver {

using winsys::Change;
using winsys::Window;
using winsys::WindowKind;

// How long the program may be busy before the screen is brought up to date and the
// wait pointer shows, and then how often the screen is brought up to date. A load that
// ends sooner shows no wait pointer: nobody could see it, and under X11 setting it costs
// about as much as loading the bundled file.
constexpr std::chrono::milliseconds BUSY_TURN{50};

// Connects a widget to the window of the core it shows (HandleOf, in qtdriver.h, reads it).
void SetHandle(QWidget* widget, HWND hwnd);

// Fontconfig's set-up on a thread of its own while Qt starts (qtfontconfig.cpp): begun
// before the application object is made, waited for before the first widget or font.
void BeginFontConfig();
void AwaitFontConfig();

// Sets the application's style: Qt's own, with the menu bar's overflow icon read
// without loading image plugins (qtstyle.cpp).
void UseDriverStyle();

// Qt's standard options (qtoptions.cpp): how many arguments from argv[index] on make
// one (1 or 2; 0 for none, -1 for one whose value is missing), and whether the command
// line names a platform or an X display.
int QtOptionLength(int argc, char** argv, int index);
bool QtOptionsNameADisplay(int argc, char** argv);

// Values the core has been told of but may not have taken yet. When the core reports a
// value that the user has already gone past, the widget keeps what the user did. They
// are forgotten whenever the core is idle again: it has taken everything by then.
template <typename T> class Echoes {
public:
    void Sent(const T& value) { sent_.push_back(value); }
    // True when `value` is one that was sent: the core is catching up, nothing to show.
    bool Consume(const T& value)
    {
        const auto it = std::find(sent_.begin(), sent_.end(), value);
        if (it == sent_.end()) {
            sent_.clear();
            return false;
        }
        sent_.erase(sent_.begin(), it + 1);
        return true;
    }

private:
    std::deque<T> sent_;
};

struct Shown {
    QPointer<QWidget> widget;
    WindowKind kind = WindowKind::Client;
    Echoes<std::string> texts;  // entry texts typed
    Echoes<SHORT> rows;         // list rows chosen
    SHORT lastRow = LIT_NONE;   // the row the list last reported or was shown
    bool answered = false;      // message boxes
    // Frames: the first geometry the core gave, the system's default; whether the first
    // show may come now (placed since, or the driver turning the event loop); whether the
    // widget has been shown; whether that first show has been drawn.
    QRect madeAt;
    bool mayMap = false;
    bool mapped = false;
    bool drawn = false;
};

// "~" marks a mnemonic; a literal "&" must not become one.
QString MnemonicText(const char* text);

// The kind of a static control (SS_TEXT, SS_ICON, SS_BKGNDRECT), from its style.
ULONG StaticKind(const Window& w);

class QtDriver final : public winsys::Driver, public QObject {
public:
    void CommandLine(int argc, char** argv) override;
    LONG CommandLineOption(int argc, char** argv, int index) override;
    void ApplicationName(const char* name, const char* desktopEntry) override;
    void Start() override;
    void Stop() override;
    LONG ScreenWidth() override;
    LONG ScreenHeight() override;
    winsys::FrameMetrics QueryFrameMetrics(const Window& frame) override;
    FONTMETRICS QueryFontMetrics(const Window& window) override;
    LONG TextWidth(const Window& window, const char* text, LONG count) override;
    void DialogFontUnits(LONG& avgCharWidth, LONG& charHeight) override;
    void Created(const Window& window) override;
    void Destroyed(const Window& window) override;
    void Changed(const Window& window, Change what) override;
    void ModalStarted(const Window& window) override;
    void ModalEnded(const Window& window) override;
    bool WaitForInput() override;
    void Beep(ULONG frequency, ULONG durationMs) override;
    void SetPointer(LONG systemPointerId) override;
    void DrawWhileBusy() override;
    void OpenMenuBar(const Window& frame) override;
    long ReadWhileBusy(int fd, void* buffer, unsigned long size) override;
    // A close of the frame from the desktop: true when it ends a load whose read waits
    // (the program gets no WM_CLOSE then).
    bool CloseWhileBusy(HWND frame);

    QWidget* Widget(HWND hwnd) const;
    const QFont& Font();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void EnsureApplication();
    QWidget* Make(const Window& w, QWidget* parent);
    QWidget* MakeControl(const Window& w, QWidget* parent);
    QWidget* MakeMessageBox(const Window& w);
    QMenuBar* MakeMenuBar(const MENUDEF* menu, HWND frame, QWidget* parent);
    void Sync(const Window& w);
    void Place(const Window& w);
    void PlaceChildren(const Window& w);
    void PlaceIcon(const Window& w, QLabel* label);
    void ShowVisibility(const Window& w);
    void NoteFrameGeometry(Shown& shown, const QRect& r);
    bool FrameMayShow(Shown& shown);
    void ShowHeldFrames();
    bool FrameAwaitsFirstDraw();
    void FirstDrawn();
    void ShowText(const Window& w);
    void ShowEnabled(const Window& w);
    void ShowItems(const Window& w);
    void ShowSelection(const Window& w);
    void ShowFocus();
    void ActivateFocusWindow();
    void ShowDialogFocus(HWND focus);
    void CentreOverMainWindow(QWidget* box);
    QRect QtRect(const Window& w);
    QWidget* OwnerWindow(const Window& w) const;
    void ReportFrameGeometry();
    void ReportRow(HWND list, int row, bool doubleClick);
    void ReportEntry(HWND entry, const QString& text);
    void Answer(HWND box);
    int MenuHeight(const Window& frame);
    FontMeasure& MeasureFor(const Window& window);
    void ShowWaitCursor();
    void DrawUntilReadEnds();
    void Abandon();

    QApplication* ownApp_ = nullptr;
    std::unordered_map<HWND, Shown> shown_;
    std::set<HWND> modal_;
    Echoes<HWND> focus_;
    std::optional<QFont> font_;
    FontMeasure clientMeasure_;  // the client font
    FontMeasure dialogMeasure_;  // the application's font, as it is now
    std::map<const MENUDEF*, int> menuHeights_;
    bool waitCursor_ = false;                               // the wait cursor is on the screen
    bool waitWanted_ = false;                               // the program has set the wait pointer
    std::chrono::steady_clock::time_point lastBusyTurn_{};  // wait pointer set, or last turn
    BusyReads reads_;
    QEventLoop* readLoop_ = nullptr;  // turning while a read waits
    bool closeAsked_ = false;         // the user closed the main window
    bool abandoned_ = false;          // ... while a read waited: the display is gone
    bool userGeometry_ = false;       // frame geometry reported that the core may not have taken
    std::set<HWND> unsettled_;        // frames whose core geometry came while it was
};

// The one driver of the process.
QtDriver& Instance();

}  // namespace qtdriver
