// Input reports: keys mapped to the core's flags, characters and codes; the frame's
// geometry, list rows, entry texts, answers and mouse focus the user gives, each sent
// to the core once.
#include "platform/qt/qtinput.h"
#include "platform/qt/qtdialog.h"
#include "platform/qt/qtinternal.h"

#include <QFocusEvent>
#include <QGuiApplication>
#include <QKeyEvent>

namespace qtdriver {
namespace {

// The code of the key on a PC keyboard (set 1), from the platform's key code. X11 and
// Wayland give XKB key codes: the Linux key code plus 8. Below 0x59 the Linux codes are
// the PC codes; the grey keys have codes of their own there.
UCHAR PcScanCode(const QKeyEvent& event)
{
    const quint32 native = event.nativeScanCode();
    const QString platform = QGuiApplication::platformName();
    if (native >= 8 &&
        (platform == QLatin1String("xcb") || platform.startsWith(QLatin1String("wayland")))) {
        const quint32 code = native - 8;
        if (code < 0x59)
            return static_cast<UCHAR>(code);
        switch (code) {
        case 96: return 0x1C;   // keypad Enter
        case 97: return 0x1D;   // right Ctrl
        case 98: return 0x35;   // keypad /
        case 100: return 0x38;  // right Alt
        case 102: return 0x47;  // Home
        case 103: return 0x48;  // Up
        case 104: return 0x49;  // Page Up
        case 105: return 0x4B;  // Left
        case 106: return 0x4D;  // Right
        case 107: return 0x4F;  // End
        case 108: return 0x50;  // Down
        case 109: return 0x51;  // Page Down
        case 110: return 0x52;  // Insert
        case 111: return 0x53;  // Delete
        default: return 0;
        }
    }
    // No hardware code (synthetic events, other platforms): the key's place on a US
    // keyboard.
    static constexpr UCHAR LETTERS[26] = {0x1E, 0x30, 0x2E, 0x20, 0x12, 0x21, 0x22, 0x23, 0x17,
                                          0x24, 0x25, 0x26, 0x32, 0x31, 0x18, 0x19, 0x10, 0x13,
                                          0x1F, 0x14, 0x16, 0x2F, 0x11, 0x2D, 0x15, 0x2C};
    const int key = event.key();
    if (key >= Qt::Key_A && key <= Qt::Key_Z)
        return LETTERS[key - Qt::Key_A];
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
    case Qt::Key_F10: return 0x44;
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
    case Qt::Key_F10: return VK_F10;
    case Qt::Key_Shift: return VK_SHIFT;
    case Qt::Key_Control: return VK_CTRL;
    case Qt::Key_Alt: return VK_ALT;
    default: return 0;
    }
}

}  // namespace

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

// ------------------------------------------------------------------ input
void QtDriver::ReportFrameGeometry()
{
    // Compared once Qt has delivered a batch of events: the widget then has the last
    // geometry the desktop gave it, and stale steps in between are not reported.
    for (const auto& [hwnd, shown] : shown_) {
        if (shown.kind != WindowKind::Frame || !shown.widget || !shown.widget->isVisible())
            continue;
        const Window* w = winsys::Find(hwnd);
        if (w == nullptr)
            continue;
        const QRect g = shown.widget->geometry();
        const LONG x = g.x();
        const LONG y = ScreenHeight() - (g.y() + g.height());
        if (w->cx != g.width() || w->cy != g.height()) {
            userGeometry_ = true;
            winsys::input::FrameSized(hwnd, g.width(), g.height());
        }
        // The core's origin is the bottom left: a new height alone moves the frame there.
        if (w->x != x || w->y != y) {
            userGeometry_ = true;
            winsys::input::FrameMoved(hwnd, x, y);
        }
    }
}

void QtDriver::ReportRow(HWND list, int row, bool doubleClick)
{
    if (row < 0)
        return;
    Shown& shown = shown_[list];
    const auto index = static_cast<SHORT>(row);
    if (doubleClick) {
        if (index != shown.lastRow)
            shown.rows.Sent(index);  // the core selects it first
        shown.lastRow = index;
        winsys::input::ListDoubleClicked(list, index);
        return;
    }
    if (index == shown.lastRow)
        return;
    shown.lastRow = index;
    shown.rows.Sent(index);
    winsys::input::ListClicked(list, index);
}

void QtDriver::ReportEntry(HWND entry, const QString& text)
{
    const std::string bytes = ToCp850(text);
    shown_[entry].texts.Sent(bytes);
    winsys::input::EntryEdited(entry, bytes);
}

void QtDriver::Answer(HWND box)
{
    const auto it = shown_.find(box);
    if (it == shown_.end() || it->second.answered)
        return;
    it->second.answered = true;
    winsys::input::MessageBoxAnswered(box, MBID_OK);
}

bool QtDriver::eventFilter(QObject* watched, QEvent* event)
{
    const QEvent::Type type = event->type();
    if (type == QEvent::FocusIn) {
        // Focus the user gave with the mouse is news to the core; focus Qt moves on its
        // own (window activation, showing) follows the core's instead.
        const auto* focus = static_cast<QFocusEvent*>(event);
        // In dialogs and message boxes the focus is the keyboard's wherever it lands: the
        // style is to show it (Qt shows it only after Tab, which the core handles here).
        if (watched->isWidgetType())
            if (QWidget* window = static_cast<QWidget*>(watched)->window();
                qobject_cast<QDialog*>(window) != nullptr)
                window->setAttribute(Qt::WA_KeyboardFocusChange);
        if (focus->reason() == Qt::MouseFocusReason && watched->isWidgetType()) {
            const HWND hwnd = HandleOf(watched);
            const auto it = shown_.find(hwnd);
            if (it != shown_.end() && it->second.widget == watched &&
                hwnd != winsys::FocusWindow()) {
                focus_.Sent(hwnd);
                winsys::input::Focus(hwnd);
            }
        }
        return false;
    }
    if (type != QEvent::KeyPress && type != QEvent::KeyRelease)
        return false;
    if (!watched->isWidgetType())
        return false;
    auto* dialog = dynamic_cast<DialogWidget*>(static_cast<QWidget*>(watched)->window());
    if (dialog == nullptr)
        return false;
    // In dialogs, Enter, Escape and Tab belong to the core: default button, list enter,
    // cancel, focus moves.
    auto* key = static_cast<QKeyEvent*>(event);
    switch (key->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Escape:
    case Qt::Key_Tab:
    case Qt::Key_Backtab: break;
    default: return false;
    }
    if (type == QEvent::KeyRelease && key->isAutoRepeat())
        return true;
    KeyReport k;
    if (MapKey(*key, k))
        winsys::input::Key(k.flags, k.repeat, k.scan, k.character, k.virtualKey);
    return true;
}

}  // namespace qtdriver
