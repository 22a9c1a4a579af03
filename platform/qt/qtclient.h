// The client window's widget. Internal to the Qt driver.
#pragma once

#include "platform/core/core.h"
#include "platform/qt/qtfontmeasure.h"

#include <QColor>
#include <QImage>
#include <QStaticText>
#include <QString>
#include <QWidget>

#include <string>
#include <unordered_map>
#include <vector>

class QPainter;

namespace qtdriver {

// One of a frame's scroll bars, or NULLHANDLE.
HWND FrameBar(HWND frame, bool vertical);

// A client window: shows the drawing record of its last paint.
class ClientWidget : public QWidget {
public:
    ClientWidget(HWND hwnd, QWidget* parent);

    // Takes the record of the window's last paint, limited to that paint's area. A paint
    // that covers the whole window with a fill is painted straight from its record; one
    // that leaves earlier drawing showing is drawn over a picture of what was shown.
    void Render(const winsys::Window& window);
    // The keyboard focus on the window's links moved: shown framed, and told to
    // assistive technology.
    void ShowLinkFocus(const winsys::Window& window);

    // One recorded operation, its text already in characters.
    struct Shape {
        winsys::DrawOp::Type type = winsys::DrawOp::Type::Fill;
        QColor colour;
        RECTL rect{};
        POINTL from{};
        POINTL to{};
        QStaticText laidOut;  // the text, shaped once for all the paints that draw it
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
    void PaintLinkFocus(QPainter& painter) const;

    HWND hwnd_;
    // The texts of the last paints, by their bytes, laid out once: the views draw the
    // same few hundred names and numbers on every paint.
    std::unordered_map<std::string, QStaticText, TextKeyHash> laidOut_;
    // What of a record can show: within a line of the font of the window (margin_), a
    // text at most widest_ pixels a byte wide; measured at the first record.
    LONG margin_ = 0;
    LONG widest_ = 0;
    std::vector<Shape> record_;  // painted on every paint event, bottom-left anchored
    QSize recordSize_;           // the window's size when it was recorded
    QImage picture_;             // instead of the record, after a paint of part of it
};

}  // namespace qtdriver
