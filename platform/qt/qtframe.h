// The main window's widgets: the frame and its scroll bars. Internal to the Qt driver.
#pragma once

#include "platform/core/core.h"

#include <QMenuBar>
#include <QPointer>
#include <QScrollBar>
#include <QWheelEvent>
#include <QWidget>

namespace qtdriver {

// The main window: a top-level widget whose children sit where the core puts them.
// Its size and place go to the core from the driver, which compares them with the
// core's once Qt has delivered what the desktop did.
class FrameWidget : public QWidget {
public:
    explicit FrameWidget(HWND hwnd);

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    HWND hwnd_;
};

// The frame's menu bar. It keeps the keys it uses (Alt navigation, its mnemonics, the
// arrows, Enter, Space, Escape); every other key that reaches it while it holds the
// keyboard (after F10 or Alt alone, or after a pull-down closed with Escape) ends its
// navigation, gives the keyboard back to the window that had it and goes to the
// program, accelerators included. A pull-down still open is closed first. F10 again
// ends the navigation, as Escape does.
//
// The help item is an item of the bar like the others, so that the arrows reach it in
// the bar's order; it stands at the bar's right end after a separator bar, which the
// bar draws.
class MenuBarWidget : public QMenuBar {
public:
    MenuBarWidget(HWND frame, QWidget* parent);

    // F10: the bar takes the keyboard from the window that has it, its first item
    // highlighted and that item's pull-down open.
    void TakeKeyboard();
    // The item after the separator bar, at the bar's right end.
    void SetRightEndItem(QAction* item);
    QAction* RightEndItem() const { return rightEnd_; }
    // Once no item is highlighted, the bar holds the keyboard no longer: it goes back
    // to the window that had it before F10 (after Alt the bar gives it back itself).
    void GiveBackWhenDone();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void leaveEvent(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Ends the navigation: pull-downs closed, no item highlighted, the keyboard back.
    void EndNavigation();

    HWND frame_;
    QPointer<QWidget> returnFocus_;
    QPointer<QAction> rightEnd_;
};

// A frame scroll bar: shows the core's position and range, reports the user's actions
// as commands and keeps no position of its own.
class ScrollBarWidget : public QScrollBar {
public:
    ScrollBarWidget(HWND hwnd, bool vertical, QWidget* parent);

    void ShowState(const winsys::Window& window);

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;

private:
    void OnAction(int action);

    HWND hwnd_;
    SHORT corePosition_ = 0;
    SHORT lastTrack_ = 0;
    bool dragged_ = false;
    bool acted_ = false;
};

// Sends the scroll-bar commands of a wheel turn (three lines a notch).
void ReportWheel(HWND verticalBar, HWND horizontalBar, const QWheelEvent& event);

}  // namespace qtdriver
