// The client window: shows the drawing record of the window's last paint in the colours
// of the default colour table, and reports keys, double-clicks and the wheel.
#include "platform/qt/qtclient.h"
#include "platform/qt/qtaccessible.h"
#include "platform/qt/qtframe.h"
#include "platform/qt/qtinput.h"
#include "platform/qt/qtinternal.h"

#include <QFontMetrics>
#include <QFontMetricsF>
#include <QPaintEvent>
#include <QPainter>
#include <QRegion>

#include <algorithm>
#include <optional>
#include <string>

namespace qtdriver {

HWND FrameBar(HWND frame, bool vertical)
{
    const winsys::Window* f = winsys::Find(frame);
    if (f == nullptr)
        return NULLHANDLE;
    for (const HWND child : f->children) {
        const winsys::Window* c = winsys::Find(child);
        if (c != nullptr && c->kind == winsys::WindowKind::ScrollBar && c->vertical == vertical)
            return child;
    }
    return NULLHANDLE;
}

ClientWidget::ClientWidget(HWND hwnd, QWidget* parent) : QWidget(parent), hwnd_(hwnd)
{
    SetHandle(this, hwnd);
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_OpaquePaintEvent);
    setAttribute(Qt::WA_InputMethodEnabled, false);
    InstallClientAccessibility();
}

void ClientWidget::ShowLinkFocus(const winsys::Window& window)
{
    update();
    ClientLinkFocusChanged(this, window);
}

void ClientWidget::PaintLinkFocus(QPainter& painter) const
{
    // A white frame one pixel outside the focused link's box, over whatever shows.
    const winsys::Window* w = winsys::Find(hwnd_);
    const winsys::DrawOp* op = w != nullptr ? winsys::FocusedLink(*w) : nullptr;
    if (op == nullptr)
        return;
    const RECTL box = winsys::TextBox(*w, *op);
    painter.setClipping(false);
    painter.setPen(QPen(ColourFor(CLR_WHITE), 1));
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(QRect(box.xLeft - 1, height() - box.yTop - 1, box.xRight - box.xLeft + 1,
                           box.yTop - box.yBottom + 1));
}

namespace {

using Shape = ClientWidget::Shape;

// Texts laid out at most this many at a time: more are not the views' usual few hundred.
constexpr std::size_t MOST_TEXTS = 4096;

// Whether an operation can show in a w x h window: what lies wholly outside it, by more
// than `margin` (a line of the font, for glyphs that reach past their box), cannot. A
// text is at most `widest` pixels a byte wide.
bool CanShow(const winsys::DrawOp& op, int w, int h, LONG margin, LONG widest)
{
    RECTL box{};
    switch (op.type) {
    case winsys::DrawOp::Type::Fill: box = op.rect; break;
    case winsys::DrawOp::Type::Text:
        box = RECTL{op.from.x, op.from.y, op.from.x + LONG(op.text.size()) * widest, op.from.y};
        break;
    case winsys::DrawOp::Type::Line:
        box = RECTL{std::min(op.from.x, op.to.x), std::min(op.from.y, op.to.y),
                    std::max(op.from.x, op.to.x), std::max(op.from.y, op.to.y)};
        break;
    }
    return box.xLeft < w + margin && box.xRight > -margin && box.yBottom < h + margin &&
           box.yTop > -margin;
}

// The shapes of the operations from `from` on that can show in a w x h window (CanShow).
std::vector<Shape> Shapes(const std::vector<winsys::DrawOp>& ops, std::size_t from, int w, int h,
                          LONG margin, LONG widest,
                          std::unordered_map<std::string, QStaticText, TextKeyHash>& laidOut)
{
    std::vector<Shape> shapes;
    shapes.reserve(ops.size() - std::min(from, ops.size()));
    for (std::size_t i = from; i < ops.size(); ++i) {
        const winsys::DrawOp& op = ops[i];
        if (!CanShow(op, w, h, margin, widest))
            continue;
        Shape s;
        s.type = op.type;
        s.colour = ColourFor(op.colour);
        s.rect = op.rect;
        s.from = op.from;
        s.to = op.to;
        if (op.type == winsys::DrawOp::Type::Text) {
            auto it = laidOut.find(op.text);
            if (it == laidOut.end()) {
                if (laidOut.size() >= MOST_TEXTS)
                    laidOut.clear();
                QStaticText text(FromCp850(op.text));
                text.setTextFormat(Qt::PlainText);
                text.setPerformanceHint(QStaticText::AggressiveCaching);
                it = laidOut.emplace(op.text, std::move(text)).first;
            }
            s.laidOut = it->second;
        }
        shapes.push_back(std::move(s));
    }
    return shapes;
}

// Draws shapes in window coordinates on a device `height` pixels high, whose bottom
// edge is the window's.
void Draw(QPainter& painter, int height, const std::vector<Shape>& shapes)
{
    painter.setFont(ClientFont());
    painter.setBackgroundMode(Qt::TransparentMode);
    // A laid-out text is placed by its top left corner, a line's ascent above the baseline.
    const qreal ascent = QFontMetricsF(ClientFont()).ascent();
    // The pen changes only with the colour: texts and lines take the same cosmetic pen.
    std::optional<QColor> pen;
    const auto usePen = [&](const QColor& colour) {
        if (pen != colour) {
            painter.setPen(QPen(colour, 0));
            pen = colour;
        }
    };
    for (const Shape& s : shapes) {
        switch (s.type) {
        case winsys::DrawOp::Type::Fill:
            if (s.rect.xRight > s.rect.xLeft && s.rect.yTop > s.rect.yBottom)
                painter.fillRect(QRect(s.rect.xLeft, height - s.rect.yTop,
                                       s.rect.xRight - s.rect.xLeft, s.rect.yTop - s.rect.yBottom),
                                 s.colour);
            break;
        case winsys::DrawOp::Type::Text:
            usePen(s.colour);
            painter.drawStaticText(QPointF(s.from.x, height - s.from.y - ascent), s.laidOut);
            break;
        case winsys::DrawOp::Type::Line:
            usePen(s.colour);
            painter.drawLine(QPoint(s.from.x, height - 1 - s.from.y),
                             QPoint(s.to.x, height - 1 - s.to.y));
            break;
        }
    }
}

bool Covers(const RECTL& r, int w, int h)
{
    return r.xLeft <= 0 && r.yBottom <= 0 && r.xRight >= w && r.yTop >= h;
}

// The last fill of a paint that covers all of a w x h window, drawing over everything
// before it, or npos when some earlier drawing may still show.
std::size_t CoveringFill(const winsys::Window& window, int w, int h)
{
    const RECTL& clip = window.lastPaintClip;
    const bool clipped = clip.xRight > clip.xLeft && clip.yTop > clip.yBottom;
    if (clipped && !Covers(clip, w, h))
        return std::string::npos;
    for (std::size_t i = window.drawing.size(); i-- > 0;) {
        const winsys::DrawOp& op = window.drawing[i];
        if (op.type == winsys::DrawOp::Type::Fill && Covers(op.rect, w, h))
            return i;
    }
    return std::string::npos;
}

}  // namespace

void ClientWidget::Render(const winsys::Window& window)
{
    if (widest_ == 0) {
        const QFontMetrics fm(ClientFont());
        margin_ = std::max({fm.lineSpacing(), fm.ascent() + fm.descent(), fm.maxWidth(), 1});
        widest_ = std::max(fm.maxWidth(), 1);
    }
    ClientPagePainted(this, window);
    const int w = std::max<LONG>(window.cx, 0);
    const int h = std::max<LONG>(window.cy, 0);
    const std::size_t cover = w == 0 || h == 0 ? window.drawing.size() : CoveringFill(window, w, h);
    if (cover != std::string::npos) {
        // Nothing drawn before shows: the record alone is what the window shows.
        record_ = Shapes(window.drawing, cover, w, h, margin_, widest_, laidOut_);
        recordSize_ = QSize(w, h);
        picture_ = QImage();
        update();
        return;
    }

    if (picture_.isNull())
        picture_ = RecordPicture();
    record_.clear();
    if (picture_.width() != w || picture_.height() != h) {
        // Keep what was shown, anchored at the bottom left as the window's coordinates are.
        QImage resized(w, h, QImage::Format_RGB32);
        resized.fill(Qt::black);
        if (!picture_.isNull()) {
            QPainter copy(&resized);
            copy.drawImage(0, h - picture_.height(), picture_);
        }
        picture_ = resized;
    }

    QPainter painter(&picture_);
    const RECTL& clip = window.lastPaintClip;
    if (clip.xRight > clip.xLeft && clip.yTop > clip.yBottom)
        painter.setClipRect(
            QRect(clip.xLeft, h - clip.yTop, clip.xRight - clip.xLeft, clip.yTop - clip.yBottom));
    Draw(painter, h, Shapes(window.drawing, 0, w, h, margin_, widest_, laidOut_));
    painter.end();
    update();
}

QImage ClientWidget::RecordPicture() const
{
    if (recordSize_.isEmpty())
        return {};
    QImage picture(recordSize_, QImage::Format_RGB32);
    picture.fill(Qt::black);
    QPainter painter(&picture);
    Draw(painter, picture.height(), record_);
    return picture;
}

void ClientWidget::paintEvent(QPaintEvent* event)
{
    QPainter painter(this);
    if (!picture_.isNull()) {
        painter.fillRect(event->rect(), Qt::black);
        painter.drawImage(0, height() - picture_.height(), picture_);
        PaintLinkFocus(painter);
        return;
    }
    // What the record covers, at the bottom left; black around it once the widget has
    // grown and the new paint has not come yet.
    const QRect recorded(0, height() - recordSize_.height(), recordSize_.width(),
                         recordSize_.height());
    if (!recorded.contains(event->rect())) {
        for (const QRect& r : QRegion(event->rect()).subtracted(QRegion(recorded)))
            painter.fillRect(r, Qt::black);
        painter.setClipRect(recorded & event->rect());
    }
    if (!recorded.isEmpty())
        Draw(painter, height(), record_);
    PaintLinkFocus(painter);
}

void ClientWidget::ReportKey(QKeyEvent* event)
{
    KeyReport k;
    if (MapKey(*event, k))
        winsys::input::Key(k.flags, k.repeat, k.scan, k.character, k.virtualKey);
    event->accept();
}

void ClientWidget::keyPressEvent(QKeyEvent* event)
{
    ReportKey(event);  // a press held down repeats as presses
}

void ClientWidget::keyReleaseEvent(QKeyEvent* event)
{
    if (event->isAutoRepeat()) {
        event->accept();  // the releases between repeated presses are not real
        return;
    }
    ReportKey(event);
}

void ClientWidget::mouseDoubleClickEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        QWidget::mouseDoubleClickEvent(event);
        return;
    }
    const QPoint p = event->position().toPoint();
    winsys::input::DoubleClick(hwnd_, p.x(), height() - 1 - p.y());
    event->accept();
}

void ClientWidget::wheelEvent(QWheelEvent* event)
{
    const winsys::Window* client = winsys::Find(hwnd_);
    if (client != nullptr)
        ReportWheel(FrameBar(client->parent, true), FrameBar(client->parent, false), *event);
    event->accept();
}

bool ClientWidget::focusNextPrevChild(bool)
{
    return false;  // Tab is a key for the program, not a focus move
}

QColor ColourFor(LONG index)
{
    switch (index) {
    case CLR_WHITE: return QColor(0xFF, 0xFF, 0xFF);
    case CLR_BLACK: return QColor(0x00, 0x00, 0x00);
    case CLR_BACKGROUND: return QColor(0xFF, 0xFF, 0xFF);
    case CLR_BLUE: return QColor(0x00, 0x00, 0xFF);
    case CLR_RED: return QColor(0xFF, 0x00, 0x00);
    case CLR_PINK: return QColor(0xFF, 0x00, 0xFF);
    case CLR_GREEN: return QColor(0x00, 0xFF, 0x00);
    case CLR_CYAN: return QColor(0x00, 0xFF, 0xFF);
    case CLR_YELLOW: return QColor(0xFF, 0xFF, 0x00);
    case CLR_NEUTRAL: return QColor(0x00, 0x00, 0x00);
    case CLR_DARKGRAY: return QColor(0x80, 0x80, 0x80);
    // Lightened from 000080, which is hard to read on the black of the views.
    case CLR_DARKBLUE: return QColor(0x30, 0x30, 0xC0);
    case CLR_DARKRED: return QColor(0x80, 0x00, 0x00);
    case CLR_DARKPINK: return QColor(0x80, 0x00, 0x80);
    case CLR_DARKGREEN: return QColor(0x00, 0x80, 0x00);
    case CLR_DARKCYAN: return QColor(0x00, 0x80, 0x80);
    case CLR_BROWN: return QColor(0x80, 0x80, 0x00);
    case CLR_PALEGRAY: return QColor(0xCC, 0xCC, 0xCC);
    default: return QColor(0x00, 0x00, 0x00);
    }
}

}  // namespace qtdriver
