// The widgets that show the core's windows. Internal to the Qt driver.
#pragma once

#include "core.h"

#include <QDialog>
#include <QImage>
#include <QKeyEvent>
#include <QListWidget>
#include <QScrollBar>
#include <QWidget>

#include <functional>
#include <vector>

namespace qtdriver {

// Connects a widget to the window of the core it shows.
void SetHandle(QWidget* widget, HWND hwnd);
HWND HandleOf(const QObject* object);   // the widget's window, or its nearest ancestor's

// A key event as the core takes it; false when the key gives nothing to report.
struct KeyReport {
    USHORT flags = 0;
    UCHAR repeat = 1;
    UCHAR scan = 0;
    USHORT character = 0;
    USHORT virtualKey = 0;
};
bool MapKey(const QKeyEvent& event, KeyReport& report);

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

// A client window: shows the drawing record of its last paint.
class ClientWidget : public QWidget {
public:
    ClientWidget(HWND hwnd, QWidget* parent);

    // Takes the record of the window's last paint, limited to that paint's area. A paint
    // that covers the whole window with a fill is painted straight from its record; one
    // that leaves earlier drawing showing is drawn over a picture of what was shown.
    void Render(const winsys::Window& window);

    // One recorded operation, its text already in characters.
    struct Shape {
        winsys::DrawOp::Type type = winsys::DrawOp::Type::Fill;
        QColor colour;
        RECTL rect{};
        POINTL from{};
        POINTL to{};
        QString text;
    };

protected:
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    bool focusNextPrevChild(bool next) override;

private:
    void ReportKey(QKeyEvent* event);
    QImage RecordPicture() const;

    HWND hwnd_;
    std::vector<Shape> record_;   // painted on every paint event, bottom-left anchored
    QSize recordSize_;            // the window's size when it was recorded
    QImage picture_;              // instead of the record, after a paint of part of it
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

// A dialog built from a template.
class DialogWidget : public QDialog {
public:
    DialogWidget(HWND hwnd, bool titleBar, bool systemMenu, QWidget* parent);
    bool HasTitleBar() const { return titleBar_; }

    void reject() override {}   // Escape and closing go to the core, which decides

protected:
    void closeEvent(QCloseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    HWND hwnd_;
    bool titleBar_;
};

// A dialog's list: reports the rows the user chooses with the mouse or the keys, never
// a current row that Qt sets on its own (as when the list takes the focus).
class ListWidget : public QListWidget {
public:
    ListWidget(HWND hwnd, QWidget* parent, std::function<void(int row, bool doubleClick)> chosen);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;

private:
    void Chosen();

    std::function<void(int row, bool doubleClick)> chosen_;
};

// A background rectangle of a dialog.
class BackgroundWidget : public QWidget {
public:
    explicit BackgroundWidget(QWidget* parent);

protected:
    void paintEvent(QPaintEvent* event) override;
};

}  // namespace qtdriver
