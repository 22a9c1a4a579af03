// The mirror of the core's window tree: which widget shows which window, made, placed,
// shown and changed as the core reports; the kinds of widget are in files of their own.
#include "platform/qt/qtaccessible.h"
#include "platform/qt/qtclient.h"
#include "platform/qt/qtdialog.h"
#include "platform/qt/qtframe.h"
#include "platform/qt/qtinternal.h"

#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QMessageBox>
#include <QPushButton>
#include <QVariant>

#include <cstring>

namespace qtdriver {
namespace {

constexpr const char* HANDLE_PROPERTY = "talvoHwnd";

bool IsTopLevel(WindowKind kind)
{
    return kind == WindowKind::Frame || kind == WindowKind::Dialog ||
           kind == WindowKind::MessageBox;
}

}  // namespace

void SetHandle(QWidget* widget, HWND hwnd)
{
    widget->setProperty(HANDLE_PROPERTY, QVariant::fromValue(static_cast<uint>(hwnd)));
}

HWND HandleOf(const QObject* object)
{
    for (; object != nullptr; object = object->parent()) {
        const QVariant value = object->property(HANDLE_PROPERTY);
        if (value.isValid())
            return static_cast<HWND>(value.toUInt());
    }
    return NULLHANDLE;
}

QString MnemonicText(const char* text)
{
    QString out;
    if (text == nullptr)
        return out;
    const QString in = FromCp850(text, static_cast<int>(std::strlen(text)));
    for (const QChar ch : in) {
        if (ch == QLatin1Char('~'))
            out += QLatin1Char('&');
        else if (ch == QLatin1Char('&'))
            out += QStringLiteral("&&");
        else
            out += ch;
    }
    return out;
}

// ----------------------------------------------------------------- windows
QWidget* QtDriver::Widget(HWND hwnd) const
{
    const auto it = shown_.find(hwnd);
    return it == shown_.end() ? nullptr : it->second.widget.data();
}

QWidget* QtDriver::OwnerWindow(const Window& w) const
{
    // Dialogs and boxes stay above the window they belong to: the owner's, else the
    // main window.
    for (const HWND candidate : {w.owner, winsys::MainFrame()}) {
        if (candidate == w.hwnd)
            continue;
        if (QWidget* widget = Widget(candidate))
            return widget->window();
    }
    return nullptr;
}

QRect QtDriver::QtRect(const Window& w)
{
    LONG parentHeight = 0;
    if (IsTopLevel(w.kind)) {
        parentHeight = ScreenHeight();
    } else if (const Window* parent = winsys::Find(w.parent)) {
        parentHeight = parent->cy;
    }
    return QRect(w.x, parentHeight - (w.y + w.cy), std::max<LONG>(w.cx, 0),
                 std::max<LONG>(w.cy, 0));
}

QWidget* QtDriver::Make(const Window& w, QWidget* parent)
{
    AwaitFontConfig();
    const HWND hwnd = w.hwnd;
    switch (w.kind) {
    case WindowKind::Frame: {
        auto* frame = new FrameWidget(hwnd);
        if (w.icon != nullptr)
            frame->setWindowIcon(QIcon(QPixmap::fromImage(IconImage(*w.icon))));
        return frame;
    }
    case WindowKind::Client: return new ClientWidget(hwnd, parent);
    case WindowKind::ScrollBar: return new ScrollBarWidget(hwnd, w.vertical, parent);
    case WindowKind::Menu: {
        const Window* frame = winsys::Find(w.parent);
        const MENUDEF* menu =
            w.menu != nullptr ? w.menu : (frame != nullptr ? frame->menu : nullptr);
        QMenuBar* bar = MakeMenuBar(menu, w.parent, parent);
        SetHandle(bar, hwnd);
        return bar;
    }
    case WindowKind::Dialog:
        return new DialogWidget(hwnd, (w.frameFlags & FCF_TITLEBAR) != 0,
                                (w.frameFlags & FCF_SYSMENU) != 0, OwnerWindow(w));
    case WindowKind::MessageBox: return MakeMessageBox(w);
    case WindowKind::Static:
    case WindowKind::Entry:
    case WindowKind::ListBox:
    case WindowKind::Button: return MakeControl(w, parent);
    case WindowKind::Desktop:
    case WindowKind::TitleBar: return nullptr;  // drawn by the desktop
    }
    return nullptr;
}

void QtDriver::Created(const Window& w)
{
    if (abandoned_)
        return;  // the display is gone
    auto it = shown_.find(w.hwnd);
    if (it == shown_.end() || !it->second.widget) {
        QWidget* parent = nullptr;
        if (!IsTopLevel(w.kind)) {
            parent = Widget(w.parent);
            if (parent == nullptr)
                return;  // made with its parent
        }
        if (w.kind == WindowKind::Desktop || w.kind == WindowKind::TitleBar)
            return;
        QWidget* widget = Make(w, parent);
        if (widget == nullptr)
            return;
        Shown& shown = shown_[w.hwnd];
        shown.widget = widget;
        shown.kind = w.kind;
    }
    Sync(w);
    // Children the core already holds get their widgets now.
    for (const HWND child : w.children)
        if (const Window* c = winsys::Find(child))
            if (Widget(child) == nullptr)
                Created(*c);
}

void QtDriver::Destroyed(const Window& w)
{
    const auto it = shown_.find(w.hwnd);
    if (it == shown_.end())
        return;
    QPointer<QWidget> widget = it->second.widget;
    shown_.erase(it);
    modal_.erase(w.hwnd);
    if (widget) {
        widget->blockSignals(true);
        widget->hide();
        delete widget.data();
    }
}

void QtDriver::Sync(const Window& w)
{
    QWidget* widget = Widget(w.hwnd);
    if (widget == nullptr)
        return;
    Place(w);
    ShowText(w);
    ShowEnabled(w);
    switch (w.kind) {
    case WindowKind::ScrollBar: static_cast<ScrollBarWidget*>(widget)->ShowState(w); break;
    case WindowKind::Entry:
        static_cast<QLineEdit*>(widget)->setMaxLength(std::clamp<int>(w.textLimit, 0, 32767));
        break;
    case WindowKind::ListBox: ShowItems(w); break;
    case WindowKind::Client:
        if (!w.drawing.empty())
            static_cast<ClientWidget*>(widget)->Render(w);
        break;
    default: break;
    }
    ShowVisibility(w);
    if (winsys::FocusWindow() == w.hwnd)
        ShowFocus();
}

void QtDriver::Place(const Window& w)
{
    QWidget* widget = Widget(w.hwnd);
    if (widget == nullptr)
        return;
    QRect r = QtRect(w);
    switch (w.kind) {
    case WindowKind::Frame:
        NoteFrameGeometry(shown_[w.hwnd], r);
        if (userGeometry_) {
            // The user is moving or sizing the window and the core has not taken all
            // of it yet: what the core ends with is shown once it is idle again.
            unsettled_.insert(w.hwnd);
        } else if (widget->geometry() != r) {
            widget->setGeometry(r);
        }
        ShowVisibility(w);
        break;
    case WindowKind::MessageBox:
        break;  // sized by Qt to its text, placed over the main window when shown
    case WindowKind::Dialog:
        // Without a sizing border a dialog keeps its template's size. Its minimum and
        // maximum sizes tell the desktop so: it offers no resizing and no maximising.
        if (w.frameFlags & FCF_SIZEBORDER) {
            widget->setMinimumSize(0, 0);
            widget->setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
        } else {
            widget->setFixedSize(r.size());
        }
        widget->setGeometry(r);  // the dialog's own area where the core has it, frame outside
        break;
    case WindowKind::Static:
        if (StaticKind(w) == SS_ICON) {
            PlaceIcon(w, static_cast<QLabel*>(widget));
            break;
        }
        [[fallthrough]];
    case WindowKind::Entry:
    case WindowKind::Button: {
        // Dialog units can make a control lower than the widget can be drawn: grow it
        // around its vertical centre.
        const int least =
            StaticKind(w) == SS_BKGNDRECT && w.kind == WindowKind::Static
                ? 0
                : std::max(widget->minimumSizeHint().height(),
                           w.kind == WindowKind::Static ? widget->sizeHint().height() : 0);
        if (r.height() < least) {
            const int centre2 = 2 * r.top() + r.height();  // twice the centre, exact
            r.setTop((centre2 - least) / 2);
            r.setHeight(least);
        }
        widget->setGeometry(r);
        break;
    }
    default: widget->setGeometry(r); break;
    }
    if (w.kind == WindowKind::Frame || w.kind == WindowKind::Dialog)
        PlaceChildren(w);
}

void QtDriver::PlaceChildren(const Window& w)
{
    // Child positions count from the parent's bottom, so a new height moves them all.
    for (const HWND child : w.children)
        if (const Window* c = winsys::Find(child))
            Place(*c);
}

void QtDriver::ShowVisibility(const Window& w)
{
    QWidget* widget = Widget(w.hwnd);
    if (widget == nullptr)
        return;
    if (w.kind == WindowKind::Dialog || w.kind == WindowKind::MessageBox) {
        const bool visible = w.visible || modal_.count(w.hwnd) != 0;
        if (visible && !widget->isVisible()) {
            widget->show();
            widget->raise();
            widget->activateWindow();
            if (w.kind == WindowKind::MessageBox)
                CentreOverMainWindow(widget);
        } else if (!visible && widget->isVisible()) {
            widget->hide();
        }
        return;
    }
    // A frame shows once it has a size (Qt would give a size-less window one of its own)
    // and, the first time, once it may (FrameMayShow).
    const bool wasVisible = widget->isVisible();
    bool visible = w.visible;
    if (w.kind == WindowKind::Frame) {
        Shown& shown = shown_[w.hwnd];
        visible = visible && w.cx > 0 && w.cy > 0 && FrameMayShow(shown);
        shown.mapped = shown.mapped || visible;
    }
    widget->setVisible(visible);
    // The program may have given the focus before its window was on the screen.
    if (w.kind == WindowKind::Frame && !wasVisible && widget->isVisible())
        ActivateFocusWindow();
}

void QtDriver::ShowEnabled(const Window& w)
{
    // The core disables the main frame while a dialog runs; the dialog is a Qt child of
    // the frame and would go disabled with it. Qt's own modality keeps input off the
    // frame instead.
    if (IsTopLevel(w.kind))
        return;
    if (QWidget* widget = Widget(w.hwnd))
        widget->setEnabled(w.enabled);
}

void QtDriver::ShowText(const Window& w)
{
    QWidget* widget = Widget(w.hwnd);
    if (widget == nullptr)
        return;
    const QString text = FromCp850(w.text);
    switch (w.kind) {
    case WindowKind::Frame:
        widget->setWindowTitle(text.isEmpty() ? QStringLiteral("Talvo") : text);
        break;
    case WindowKind::Dialog: widget->setWindowTitle(text); break;
    case WindowKind::Client: ClientNameChanged(widget, w); break;
    case WindowKind::MessageBox: {
        auto* box = static_cast<QMessageBox*>(widget);
        box->setWindowTitle(FromCp850(w.caption));
        box->setText(text);  // a reader reads the box's text with its caption
        break;
    }
    case WindowKind::Static:
        if (StaticKind(w) != SS_ICON && StaticKind(w) != SS_BKGNDRECT)
            static_cast<QLabel*>(widget)->setText(text);
        break;
    case WindowKind::Button:
        static_cast<QPushButton*>(widget)->setText(MnemonicText(w.text.c_str()));
        break;
    case WindowKind::Entry: {
        Shown& shown = shown_[w.hwnd];
        if (shown.texts.Consume(w.text))
            break;  // the user's own typing, or typing the core has not taken yet
        auto* edit = static_cast<QLineEdit*>(widget);
        if (edit->text() != text) {
            const QSignalBlocker block(edit);
            edit->setText(text);
        }
        break;
    }
    default: break;
    }
}

void QtDriver::ShowDialogFocus(HWND focus)
{
    const Window* w = winsys::Find(focus);
    if (w == nullptr)
        return;
    const HWND dialog = w->kind == WindowKind::Dialog ? focus : w->parent;
    const Window* d = winsys::Find(dialog);
    QWidget* window = Widget(dialog);
    if (d == nullptr || d->kind != WindowKind::Dialog || window == nullptr)
        return;
    // The style shows the focus only in a window whose focus moved by the keyboard. A
    // dialog's focus is the keyboard's (the core moves it, Tab included): always shown.
    window->setAttribute(Qt::WA_KeyboardFocusChange);
    // The button Enter presses wears the style's default-button look.
    const HWND defaultButton = winsys::DefaultButton(dialog);
    for (const HWND child : d->children)
        if (const Window* c = winsys::Find(child); c != nullptr && c->kind == WindowKind::Button)
            if (auto* button = qobject_cast<QPushButton*>(Widget(child)))
                button->setDefault(child == defaultButton);
}

void QtDriver::ShowFocus()
{
    const HWND focus = winsys::FocusWindow();
    ShowDialogFocus(focus);
    if (focus_.Consume(focus))
        return;
    const Window* w = winsys::Find(focus);
    if (w != nullptr && w->kind == WindowKind::MessageBox)
        return;  // the box keeps the focus on its OK button
    QWidget* widget = Widget(focus);
    if (widget != nullptr && !widget->hasFocus())
        widget->setFocus(Qt::OtherFocusReason);
    ActivateFocusWindow();
    // An entry field that gains the focus shows its text selected, as the core holds it.
    if (w != nullptr && w->kind == WindowKind::Entry && w->textSelected && widget != nullptr)
        static_cast<QLineEdit*>(widget)->selectAll();
}

void QtDriver::Changed(const Window& w, Change what)
{
    if (abandoned_)
        return;  // the display is gone
    if (what == Change::Pointer) {
        SetPointer(winsys::CurrentPointer());
        return;
    }
    if (what == Change::Focus) {
        ShowFocus();
        return;
    }
    QWidget* widget = Widget(w.hwnd);
    if (widget == nullptr)
        return;
    switch (what) {
    case Change::Geometry: Place(w); break;
    case Change::Visibility: ShowVisibility(w); break;
    case Change::Enabled: ShowEnabled(w); break;
    case Change::Text: ShowText(w); break;
    case Change::ScrollBar:
        if (w.kind == WindowKind::ScrollBar)
            static_cast<ScrollBarWidget*>(widget)->ShowState(w);
        break;
    case Change::Items:
        if (w.kind == WindowKind::ListBox)
            ShowItems(w);
        break;
    case Change::Selection:
        if (w.kind == WindowKind::ListBox)
            ShowSelection(w);
        break;
    case Change::TextLimit:
        if (w.kind == WindowKind::Entry)
            static_cast<QLineEdit*>(widget)->setMaxLength(std::clamp<int>(w.textLimit, 0, 32767));
        break;
    case Change::Painted:
        if (w.kind == WindowKind::Client)
            static_cast<ClientWidget*>(widget)->Render(w);
        break;
    case Change::LinkFocus:
        if (w.kind == WindowKind::Client)
            static_cast<ClientWidget*>(widget)->ShowLinkFocus(w);
        break;
    case Change::Focus:
    case Change::Pointer: break;
    }
}

void QtDriver::ModalStarted(const Window& w)
{
    if (abandoned_)
        return;  // the display is gone
    // The window a dialog or box belongs to is on the screen before it.
    ShowHeldFrames();
    modal_.insert(w.hwnd);
    ShowVisibility(w);
    ShowFocus();
}

void QtDriver::ModalEnded(const Window& w)
{
    if (abandoned_)
        return;  // the display is gone
    modal_.erase(w.hwnd);
    ShowVisibility(w);
    // Without a window manager nobody else gives the keyboard back: X leaves it with
    // the root window when the focused window goes.
    ActivateFocusWindow();
}

void QtDriver::ActivateFocusWindow()
{
    // The top-level window that holds the core's focus window, else the main window,
    // becomes the active one, so that the keys the user types reach it.
    QWidget* widget = Widget(winsys::FocusWindow());
    QWidget* window = widget != nullptr ? widget->window() : Widget(winsys::MainFrame());
    if (window == nullptr || !window->isVisible() || window->isActiveWindow())
        return;
    window->activateWindow();
}

QWidget* WidgetFor(HWND hwnd) { return Instance().Widget(hwnd); }

}  // namespace qtdriver
