// The widgets of the Qt driver: they show what the core holds and report what the user
// does through winsys::input; none of them decides behaviour.
#include "qtwidgets.h"
#include "qtdriver.h"

#include <QGuiApplication>
#include <QPainter>
#include <QPaintEvent>
#include <QRegion>
#include <QScreen>
#include <QVariant>

#include <algorithm>
#include <string>

namespace qtdriver {
namespace {

constexpr const char* kHandleProperty = "talvoHwnd";

// The code of the key on a PC keyboard (set 1), from the platform's key code. X11 and
// Wayland give XKB key codes: the Linux key code plus 8. Below 0x59 the Linux codes are
// the PC codes; the grey keys have codes of their own there.
UCHAR PcScanCode(const QKeyEvent& event)
{
    const quint32 native = event.nativeScanCode();
    const QString platform = QGuiApplication::platformName();
    if (native >= 8 && (platform == QLatin1String("xcb") || platform.startsWith(QLatin1String("wayland")))) {
        const quint32 code = native - 8;
        if (code < 0x59)
            return static_cast<UCHAR>(code);
        switch (code) {
        case 96: return 0x1C;    // keypad Enter
        case 97: return 0x1D;    // right Ctrl
        case 98: return 0x35;    // keypad /
        case 100: return 0x38;   // right Alt
        case 102: return 0x47;   // Home
        case 103: return 0x48;   // Up
        case 104: return 0x49;   // Page Up
        case 105: return 0x4B;   // Left
        case 106: return 0x4D;   // Right
        case 107: return 0x4F;   // End
        case 108: return 0x50;   // Down
        case 109: return 0x51;   // Page Down
        case 110: return 0x52;   // Insert
        case 111: return 0x53;   // Delete
        default: return 0;
        }
    }
    // No hardware code (synthetic events, other platforms): the key's place on a US
    // keyboard.
    static constexpr UCHAR kLetters[26] = {0x1E, 0x30, 0x2E, 0x20, 0x12, 0x21, 0x22, 0x23, 0x17,
                                           0x24, 0x25, 0x26, 0x32, 0x31, 0x18, 0x19, 0x10, 0x13,
                                           0x1F, 0x14, 0x16, 0x2F, 0x11, 0x2D, 0x15, 0x2C};
    const int key = event.key();
    if (key >= Qt::Key_A && key <= Qt::Key_Z)
        return kLetters[key - Qt::Key_A];
    if (key >= Qt::Key_1 && key <= Qt::Key_9)
        return static_cast<UCHAR>(0x02 + (key - Qt::Key_1));
    switch (key) {
    case Qt::Key_0: return 0x0B;
    case Qt::Key_Escape: return 0x01;
    case Qt::Key_Backspace: return 0x0E;
    case Qt::Key_Tab:
    case Qt::Key_Backtab: return 0x0F;
    case Qt::Key_Return:
    case Qt::Key_Enter: return 0x1C;
    case Qt::Key_Control: return 0x1D;
    case Qt::Key_Shift: return 0x2A;
    case Qt::Key_Alt: return 0x38;
    case Qt::Key_Space: return 0x39;
    case Qt::Key_F1: return 0x3B;
    case Qt::Key_Home: return 0x47;
    case Qt::Key_Up: return 0x48;
    case Qt::Key_PageUp: return 0x49;
    case Qt::Key_Left: return 0x4B;
    case Qt::Key_Right: return 0x4D;
    case Qt::Key_End: return 0x4F;
    case Qt::Key_Down: return 0x50;
    case Qt::Key_PageDown: return 0x51;
    case Qt::Key_Insert: return 0x52;
    case Qt::Key_Delete: return 0x53;
    default: return 0;
    }
}

USHORT VirtualKeyOf(int key)
{
    switch (key) {
    case Qt::Key_Up: return VK_UP;
    case Qt::Key_Down: return VK_DOWN;
    case Qt::Key_Left: return VK_LEFT;
    case Qt::Key_Right: return VK_RIGHT;
    case Qt::Key_PageUp: return VK_PAGEUP;
    case Qt::Key_PageDown: return VK_PAGEDOWN;
    case Qt::Key_Home: return VK_HOME;
    case Qt::Key_End: return VK_END;
    case Qt::Key_Return: return VK_NEWLINE;
    case Qt::Key_Enter: return VK_ENTER;
    case Qt::Key_Escape: return VK_ESC;
    case Qt::Key_Tab: return VK_TAB;
    case Qt::Key_Backtab: return VK_BACKTAB;
    case Qt::Key_Backspace: return VK_BACKSPACE;
    case Qt::Key_Delete: return VK_DELETE;
    case Qt::Key_Insert: return VK_INSERT;
    case Qt::Key_Space: return VK_SPACE;
    case Qt::Key_F1: return VK_F1;
    case Qt::Key_Shift: return VK_SHIFT;
    case Qt::Key_Control: return VK_CTRL;
    case Qt::Key_Alt: return VK_ALT;
    default: return 0;
    }
}

// The frame window a child belongs to, and one of its scroll bars.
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

}  // namespace

void SetHandle(QWidget* widget, HWND hwnd)
{
    widget->setProperty(kHandleProperty, QVariant::fromValue(static_cast<uint>(hwnd)));
}

HWND HandleOf(const QObject* object)
{
    for (; object != nullptr; object = object->parent()) {
        const QVariant value = object->property(kHandleProperty);
        if (value.isValid())
            return static_cast<HWND>(value.toUInt());
    }
    return NULLHANDLE;
}

bool MapKey(const QKeyEvent& event, KeyReport& report)
{
    report = KeyReport{};
    const Qt::KeyboardModifiers mods = event.modifiers();
    if (mods & Qt::ShiftModifier)
        report.flags |= KC_SHIFT;
    if (mods & Qt::ControlModifier)
        report.flags |= KC_CTRL;
    if (mods & Qt::AltModifier)
        report.flags |= KC_ALT;
    const bool release = event.type() == QEvent::KeyRelease;
    if (release)
        report.flags |= KC_KEYUP;

    const int key = event.key();
    // A modifier key itself: down from its press, up with its release.
    const auto own = [&](int modifierKey, USHORT flag) {
        if (key == modifierKey)
            report.flags = USHORT(release ? (report.flags & ~flag) : (report.flags | flag));
    };
    own(Qt::Key_Shift, KC_SHIFT);
    own(Qt::Key_Control, KC_CTRL);
    own(Qt::Key_Alt, KC_ALT);
    report.virtualKey = VirtualKeyOf(key);
    if (report.virtualKey != 0)
        report.flags |= KC_VIRTUALKEY;

    if ((mods & Qt::ControlModifier) && key >= Qt::Key_A && key <= Qt::Key_Z) {
        // The letter itself, not the control code, so that accelerators match.
        report.character = static_cast<USHORT>('a' + (key - Qt::Key_A));
        report.flags |= KC_CHAR;
    } else {
        const QString text = event.text();
        if (text.size() == 1 && text[0].unicode() >= 0x20 && text[0].unicode() != 0x7F) {
            const std::string bytes = ToCp850(text);
            if (bytes[0] != '?' || text[0] == QLatin1Char('?')) {
                report.character = static_cast<unsigned char>(bytes[0]);
                report.flags |= KC_CHAR;
            }
        }
    }

    report.scan = PcScanCode(event);
    if (report.scan != 0)
        report.flags |= KC_SCANCODE;
    return (report.flags & (KC_CHAR | KC_VIRTUALKEY | KC_SCANCODE)) != 0;
}

// ------------------------------------------------------------------ frame
FrameWidget::FrameWidget(HWND hwnd) : QWidget(nullptr), hwnd_(hwnd)
{
    SetHandle(this, hwnd);
    setAttribute(Qt::WA_QuitOnClose, false);
}

void FrameWidget::closeEvent(QCloseEvent* event)
{
    // Closing is the program's decision: it gets WM_CLOSE.
    event->ignore();
    winsys::input::Close(hwnd_);
}

// ----------------------------------------------------------------- client
ClientWidget::ClientWidget(HWND hwnd, QWidget* parent) : QWidget(parent), hwnd_(hwnd)
{
    SetHandle(this, hwnd);
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_OpaquePaintEvent);
    setAttribute(Qt::WA_InputMethodEnabled, false);
}

namespace {

using Shape = ClientWidget::Shape;

std::vector<Shape> Shapes(const std::vector<winsys::DrawOp>& ops, std::size_t from)
{
    std::vector<Shape> shapes;
    shapes.reserve(ops.size() - std::min(from, ops.size()));
    for (std::size_t i = from; i < ops.size(); ++i) {
        const winsys::DrawOp& op = ops[i];
        Shape s;
        s.type = op.type;
        s.colour = ColourFor(op.colour);
        s.rect = op.rect;
        s.from = op.from;
        s.to = op.to;
        if (op.type == winsys::DrawOp::Type::Text)
            s.text = FromCp850(op.text);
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
    for (const Shape& s : shapes) {
        switch (s.type) {
        case winsys::DrawOp::Type::Fill:
            if (s.rect.xRight > s.rect.xLeft && s.rect.yTop > s.rect.yBottom)
                painter.fillRect(QRect(s.rect.xLeft, height - s.rect.yTop, s.rect.xRight - s.rect.xLeft,
                                       s.rect.yTop - s.rect.yBottom),
                                 s.colour);
            break;
        case winsys::DrawOp::Type::Text:
            painter.setPen(s.colour);
            painter.drawText(QPointF(s.from.x, height - s.from.y), s.text);
            break;
        case winsys::DrawOp::Type::Line:
            painter.setPen(QPen(s.colour, 0));
            painter.drawLine(QPoint(s.from.x, height - 1 - s.from.y), QPoint(s.to.x, height - 1 - s.to.y));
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
    const int w = std::max<LONG>(window.cx, 0);
    const int h = std::max<LONG>(window.cy, 0);
    const std::size_t cover = w == 0 || h == 0 ? window.drawing.size() : CoveringFill(window, w, h);
    if (cover != std::string::npos) {
        // Nothing drawn before shows: the record alone is what the window shows.
        record_ = Shapes(window.drawing, cover);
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
        painter.setClipRect(QRect(clip.xLeft, h - clip.yTop, clip.xRight - clip.xLeft,
                                  clip.yTop - clip.yBottom));
    Draw(painter, h, Shapes(window.drawing, 0));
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
        return;
    }
    // What the record covers, at the bottom left; black around it once the widget has
    // grown and the new paint has not come yet.
    const QRect recorded(0, height() - recordSize_.height(), recordSize_.width(), recordSize_.height());
    if (!recorded.contains(event->rect())) {
        for (const QRect& r : QRegion(event->rect()).subtracted(QRegion(recorded)))
            painter.fillRect(r, Qt::black);
        painter.setClipRect(recorded & event->rect());
    }
    if (!recorded.isEmpty())
        Draw(painter, height(), record_);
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
    ReportKey(event);   // a press held down repeats as presses
}

void ClientWidget::keyReleaseEvent(QKeyEvent* event)
{
    if (event->isAutoRepeat()) {
        event->accept();   // the releases between repeated presses are not real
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
    return false;   // Tab is a key for the program, not a focus move
}

// ------------------------------------------------------------- scroll bar
ScrollBarWidget::ScrollBarWidget(HWND hwnd, bool vertical, QWidget* parent)
    : QScrollBar(vertical ? Qt::Vertical : Qt::Horizontal, parent), hwnd_(hwnd)
{
    SetHandle(this, hwnd);
    setFocusPolicy(Qt::NoFocus);
    setContextMenuPolicy(Qt::NoContextMenu);
    setSingleStep(1);
    connect(this, &QAbstractSlider::actionTriggered, this, [this](int action) { OnAction(action); });
}

void ScrollBarWidget::ShowState(const winsys::Window& window)
{
    const QSignalBlocker block(this);
    corePosition_ = window.position;
    const int first = std::min(window.first, window.last);
    const int last = std::max(window.first, window.last);
    setRange(first, last);
    // The thumb is about a quarter of the bar's span, whatever the range.
    setPageStep(std::max(1, (last - first + 1) / 3));
    setValue(window.position);   // shown clamped to the range
    setEnabled(window.enabled);
}

void ScrollBarWidget::OnAction(int action)
{
    USHORT command = 0;
    SHORT position = 0;
    switch (action) {
    case SliderSingleStepAdd: command = SB_LINEDOWN; break;
    case SliderSingleStepSub: command = SB_LINEUP; break;
    case SliderPageStepAdd: command = SB_PAGEDOWN; break;
    case SliderPageStepSub: command = SB_PAGEUP; break;
    case SliderMove:
        command = SB_SLIDERTRACK;
        position = static_cast<SHORT>(sliderPosition());
        lastTrack_ = position;
        dragged_ = true;
        break;
    default: break;
    }
    // The position is the program's to set; until it does, the bar shows the old one.
    setSliderPosition(corePosition_);
    if (command == 0)
        return;
    acted_ = true;
    winsys::input::ScrollBar(hwnd_, command, position);
}

void ScrollBarWidget::mouseReleaseEvent(QMouseEvent* event)
{
    QScrollBar::mouseReleaseEvent(event);
    if (dragged_)
        winsys::input::ScrollBar(hwnd_, SB_SLIDERPOSITION, lastTrack_);
    if (acted_)
        winsys::input::ScrollBar(hwnd_, SB_ENDSCROLL, dragged_ ? lastTrack_ : 0);
    dragged_ = acted_ = false;
    const QSignalBlocker block(this);
    setValue(corePosition_);
}

void ScrollBarWidget::wheelEvent(QWheelEvent* event)
{
    if (!isEnabled()) {
        event->ignore();
        return;
    }
    if (orientation() == Qt::Vertical)
        ReportWheel(hwnd_, NULLHANDLE, *event);
    else
        ReportWheel(NULLHANDLE, hwnd_, *event);
    event->accept();
}

void ReportWheel(HWND verticalBar, HWND horizontalBar, const QWheelEvent& event)
{
    const QPoint delta = event.angleDelta();
    const auto send = [](HWND bar, int steps, USHORT back, USHORT forward) {
        if (bar == NULLHANDLE || steps == 0)
            return;
        const winsys::Window* w = winsys::Find(bar);
        if (w == nullptr || !w->enabled)
            return;
        const USHORT command = steps > 0 ? back : forward;
        for (int i = 0; i < 3 * std::abs(steps); ++i)
            winsys::input::ScrollBar(bar, command, 0);
        winsys::input::ScrollBar(bar, SB_ENDSCROLL, 0);
    };
    // Turning away from the user scrolls up (towards the start).
    if (delta.y() != 0 && verticalBar != NULLHANDLE)
        send(verticalBar, delta.y() / 120, SB_LINEUP, SB_LINEDOWN);
    else if (delta.y() != 0 && horizontalBar != NULLHANDLE && delta.x() == 0)
        send(horizontalBar, delta.y() / 120, SB_LINELEFT, SB_LINERIGHT);
    if (delta.x() != 0)
        send(horizontalBar, delta.x() / 120, SB_LINELEFT, SB_LINERIGHT);
}

// ----------------------------------------------------------------- dialog
namespace {

Qt::WindowFlags DialogFlags(bool titleBar, bool systemMenu)
{
    if (!titleBar)
        return Qt::Dialog | Qt::FramelessWindowHint;
    if (systemMenu)
        return Qt::Dialog;
    // A title bar alone: no close button (Escape cancels).
    return Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint;
}

}  // namespace

DialogWidget::DialogWidget(HWND hwnd, bool titleBar, bool systemMenu, QWidget* parent)
    : QDialog(parent, DialogFlags(titleBar, systemMenu)), hwnd_(hwnd), titleBar_(titleBar)
{
    SetHandle(this, hwnd);
    setWindowModality(Qt::ApplicationModal);
    setSizeGripEnabled(false);
    setAttribute(Qt::WA_QuitOnClose, false);
}

void DialogWidget::closeEvent(QCloseEvent* event)
{
    event->ignore();
    winsys::input::Close(hwnd_);
}

void DialogWidget::paintEvent(QPaintEvent* event)
{
    QDialog::paintEvent(event);
    if (titleBar_)
        return;
    // No title bar, so no decoration from the desktop either: draw a dialog border.
    QPainter painter(this);
    const QPalette& pal = palette();
    painter.setPen(QPen(pal.color(QPalette::Dark), 1));
    painter.drawRect(rect().adjusted(0, 0, -1, -1));
    painter.setPen(QPen(pal.color(QPalette::Mid), 1));
    painter.drawRect(rect().adjusted(2, 2, -3, -3));
}

// -------------------------------------------------------------------- list
ListWidget::ListWidget(HWND hwnd, QWidget* parent, std::function<void(int row, bool doubleClick)> chosen)
    : QListWidget(parent), chosen_(std::move(chosen))
{
    SetHandle(this, hwnd);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setUniformItemSizes(true);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    connect(this, &QAbstractItemView::doubleClicked, this, [this](const QModelIndex& index) {
        if (index.isValid())
            chosen_(index.row(), true);
    });
}

void ListWidget::Chosen()
{
    const int row = currentRow();
    if (row >= 0 && currentItem() != nullptr && currentItem()->isSelected())
        chosen_(row, false);
}

void ListWidget::keyPressEvent(QKeyEvent* event)
{
    QListWidget::keyPressEvent(event);
    Chosen();
}

void ListWidget::mousePressEvent(QMouseEvent* event)
{
    QListWidget::mousePressEvent(event);
    Chosen();
}

void ListWidget::mouseMoveEvent(QMouseEvent* event)
{
    QListWidget::mouseMoveEvent(event);
    if (event->buttons() & Qt::LeftButton)
        Chosen();
}

void ListWidget::mouseReleaseEvent(QMouseEvent* event)
{
    QListWidget::mouseReleaseEvent(event);
    Chosen();
}

void ListWidget::focusInEvent(QFocusEvent* event)
{
    // Taking the focus, Qt makes the first row current; with nothing selected, the
    // first key down should reach the first row, as the core's list has it.
    const bool hadCurrent = currentIndex().isValid();
    QListWidget::focusInEvent(event);
    if (!hadCurrent && selectedItems().isEmpty() && selectionModel() != nullptr) {
        const QSignalBlocker block(this);
        selectionModel()->setCurrentIndex(QModelIndex(), QItemSelectionModel::NoUpdate);
    }
}

BackgroundWidget::BackgroundWidget(QWidget* parent) : QWidget(parent)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void BackgroundWidget::paintEvent(QPaintEvent* event)
{
    QPainter painter(this);
    painter.fillRect(event->rect(), palette().color(QPalette::Window));
}

}  // namespace qtdriver
