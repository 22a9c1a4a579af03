// The frame with its menu bar and scroll bars: the top-level widget, the menu bar built
// from the frame's menu, the scroll bars that report commands, and the frame metrics.
#include "platform/qt/qtframe.h"
#include "platform/qt/qtaccessible.h"
#include "platform/qt/qtinput.h"
#include "platform/qt/qtinternal.h"

#include <QApplication>
#include <QCloseEvent>
#include <QEvent>
#include <QKeySequence>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionSlider>
#include <qdrawutil.h>

#include <cstdlib>
#include <cstring>
#include <vector>

namespace qtdriver {

// ------------------------------------------------------------------ frame
FrameWidget::FrameWidget(HWND hwnd) : QWidget(nullptr), hwnd_(hwnd)
{
    SetHandle(this, hwnd);
    setAttribute(Qt::WA_QuitOnClose, false);
}

void FrameWidget::closeEvent(QCloseEvent* event)
{
    // Closing is the program's decision: it gets WM_CLOSE, unless the close ends a load
    // whose read waits.
    event->ignore();
    if (!Instance().CloseWhileBusy(hwnd_))
        winsys::input::Close(hwnd_);
}

// ------------------------------------------------------- the first show
// A frame is made at the system's default geometry (the whole screen unless the system
// is asked to place it) and then, as a rule, placed by the program. Shown at once it
// would be mapped at the screen's size and moved a moment later: a screen-sized flash
// at every start, the desktop clearing and drawing the area around it again. So its
// first show waits until it has been placed, or until the driver next lets events
// through (the program waits for input, is busy, or opens a modal window); after that
// it shows and hides as the core says.
void QtDriver::NoteFrameGeometry(Shown& shown, const QRect& r)
{
    if (shown.mapped || r.isEmpty())
        return;
    if (shown.madeAt.isEmpty())
        shown.madeAt = r;
    else if (r != shown.madeAt)
        shown.mayMap = true;
}

bool QtDriver::FrameMayShow(Shown& shown) { return shown.mapped || shown.mayMap; }

void QtDriver::ShowHeldFrames()
{
    std::vector<HWND> held;
    for (auto& [hwnd, shown] : shown_) {
        if (shown.kind != WindowKind::Frame || shown.mapped || shown.mayMap)
            continue;
        const Window* w = winsys::Find(hwnd);
        if (w != nullptr && w->visible && w->cx > 0 && w->cy > 0) {
            shown.mayMap = true;
            held.push_back(hwnd);
        }
    }
    for (const HWND hwnd : held)
        if (const Window* w = winsys::Find(hwnd))
            ShowVisibility(*w);
}

// A frame on the screen whose first show the desktop has not yet exposed and Qt not yet
// painted: while the program is busy, the driver turns the event loop at every chance
// until it is drawn, so that no window stays a black hole while a long load runs.
bool QtDriver::FrameAwaitsFirstDraw()
{
    for (auto& [hwnd, shown] : shown_)
        if (shown.kind == WindowKind::Frame && shown.mapped && !shown.drawn && shown.widget &&
            shown.widget->isVisible())
            return true;
    return false;
}

void QtDriver::FirstDrawn()
{
    bool now = false;
    for (auto& [hwnd, shown] : shown_) {
        // Qt paints a window as it handles its expose, which marks the widget mapped.
        if (shown.kind == WindowKind::Frame && shown.mapped && !shown.drawn && shown.widget &&
            shown.widget->testAttribute(Qt::WA_Mapped)) {
            shown.drawn = true;
            now = true;
        }
    }
    // What was painted goes to the display now, not with the next turn, which may be a
    // busy turn away.
    if (now)
        QGuiApplication::sync();
}

namespace {

// The letter a menu text marks as its mnemonic ("~Year..." gives Y), or none.
QString MnemonicOf(const char* text)
{
    const char* mark = text != nullptr ? std::strchr(text, '~') : nullptr;
    return mark != nullptr && mark[1] != '\0' ? QString(QLatin1Char(mark[1])) : QString();
}

// The height of a bar whose items stand in one row. A bar not yet as wide as its frame
// would put the items at its right end on a row of their own; a bar too narrow for its
// items shows the rest through its overflow button, in one row.
int OneRowHeight(const QMenuBar& bar) { return bar.heightForWidth(QWIDGETSIZE_MAX); }

}  // namespace

winsys::FrameMetrics QtDriver::QueryFrameMetrics(const Window& frame)
{
    winsys::FrameMetrics m;
    if (abandoned_)
        return m;
    EnsureApplication();
    m.border = 0;  // the desktop's window manager draws borders and title
    m.titleHeight = 0;
    m.menuHeight = MenuHeight(frame);
    m.scrollBarSize = QApplication::style()->pixelMetric(QStyle::PM_ScrollBarExtent);
    return m;
}

// --------------------------------------------------------------- menu bar
int QtDriver::MenuHeight(const Window& frame)
{
    const MENUDEF* menu = frame.menu;
    const auto it = menuHeights_.find(menu);
    if (it != menuHeights_.end())
        return it->second;
    int height = -1;
    // The frame's own bar, where it is built already; else one built as it will be.
    if (menu != nullptr) {
        for (const HWND child : frame.children) {
            const Window* c = winsys::Find(child);
            if (c == nullptr || c->kind != WindowKind::Menu ||
                (c->menu != nullptr ? c->menu : menu) != menu)
                continue;
            if (const auto* bar = qobject_cast<const QMenuBar*>(Widget(child)))
                height = OneRowHeight(*bar);
            break;
        }
    }
    if (height < 0) {
        QWidget holder;
        QMenuBar* bar = MakeMenuBar(menu, NULLHANDLE, &holder);
        if (menu == nullptr)
            bar->addMenu(QStringLiteral("&Menu"));
        height = OneRowHeight(*bar);
    }
    menuHeights_[menu] = height;
    return height;
}

MenuBarWidget::MenuBarWidget(HWND frame, QWidget* parent) : QMenuBar(parent), frame_(frame) {}

void MenuBarWidget::TakeKeyboard()
{
    QAction* first = nullptr;
    for (QAction* action : actions())
        if (action->isVisible() && action->isEnabled() && !action->isSeparator()) {
            first = action;
            break;
        }
    if (first == nullptr)
        return;
    if (QWidget* had = window()->focusWidget(); had != this)
        returnFocus_ = had;
    // The bar holds the keyboard, as after Alt, so that the arrows, Enter and Space that
    // follow are its own, also once the pull-down has closed.
    setFocus(Qt::MenuBarFocusReason);
    setActiveAction(first);
}

void MenuBarWidget::SetRightEndItem(QAction* item) { rightEnd_ = item; }

void MenuBarWidget::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_F10 && event->modifiers() == Qt::NoModifier) {
        EndNavigation();
        event->accept();
        return;
    }
    switch (event->key()) {
    case Qt::Key_Shift:
    case Qt::Key_Control:
    case Qt::Key_Alt:
    case Qt::Key_AltGr:
    case Qt::Key_Meta:
        // A modifier pressed alone ends nothing: Alt alone leaves the bar on its release,
        // and a screen reader may hand on the press of the Alt that took the bar after
        // its release (see eventFilter).
        QMenuBar::keyPressEvent(event);
        event->accept();
        return;
    default: break;
    }
    QMenuBar::keyPressEvent(event);
    if (event->isAccepted()) {
        GiveBackWhenDone();
        return;
    }
    EndNavigation();
    KeyReport k;
    if (MapKey(*event, k))
        winsys::input::Key(k.flags, k.repeat, k.scan, k.character, k.virtualKey);
    event->accept();
}

bool MenuBarWidget::eventFilter(QObject* watched, QEvent* event)
{
    // Only the keyboard's own release of Alt takes or leaves the bar. A screen reader
    // looks at each key before the program gets it and then hands on a copy; on a slow
    // machine the copies of Alt's press and release come after the release itself, and
    // would leave the bar that the release had just taken.
    if (event->type() == QEvent::KeyRelease && !event->spontaneous()) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Alt || key == Qt::Key_Meta)
            return false;
    }
    return QMenuBar::eventFilter(watched, event);
}

void MenuBarWidget::focusOutEvent(QFocusEvent* event)
{
    QMenuBar::focusOutEvent(event);
    // The keyboard gone elsewhere (a click in the window, another window) ends the
    // navigation: nothing stays highlighted. A pull-down that opens has the keys only
    // while it is open.
    if (event->reason() != Qt::PopupFocusReason && QApplication::activePopupWidget() == nullptr &&
        activeAction() != nullptr)
        setActiveAction(nullptr);
}

void MenuBarWidget::leaveEvent(QEvent* event)
{
    // The pointer leaving the bar may take the highlight with it.
    QMenuBar::leaveEvent(event);
    GiveBackWhenDone();
}

void MenuBarWidget::EndNavigation()
{
    while (QWidget* popup = QApplication::activePopupWidget())
        popup->close();
    // Escape is how the bar itself ends its navigation (and, after Alt, hands the
    // keyboard back).
    QKeyEvent cancel(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QMenuBar::keyPressEvent(&cancel);
    GiveBackWhenDone();
}

void MenuBarWidget::GiveBackWhenDone()
{
    if (activeAction() != nullptr || window()->focusWidget() != this)
        return;
    QWidget* back = returnFocus_;
    returnFocus_ = nullptr;
    if (back == nullptr || back->window() != window() || !back->isVisible()) {
        const winsys::Window* f = winsys::Find(frame_);
        back = f != nullptr ? WidgetFor(f->client) : nullptr;
    }
    if (back != nullptr)
        back->setFocus(Qt::MenuBarFocusReason);
}

void MenuBarWidget::paintEvent(QPaintEvent* event)
{
    QMenuBar::paintEvent(event);
    if (!rightEnd_ || !rightEnd_->isVisible())
        return;
    // Where the bar is too narrow, its overflow button stands in for the items.
    for (const QWidget* child : findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        if (child->isVisible() && child->objectName() == QLatin1String("qt_menubar_ext_button"))
            return;
    const QRect item = actionGeometry(rightEnd_);
    const int x = item.left() - 2;
    if (item.isEmpty() || x < 0)
        return;
    for (QAction* action : actions())
        if (action != rightEnd_ && !action->isSeparator() && action->isVisible() &&
            actionGeometry(action).right() >= x - 1)
            return;  // the items before it reach that far
    QPainter painter(this);
    qDrawShadeLine(&painter, x, item.top() + 2, x, item.bottom() - 2, palette(), true, 1, 0);
}

void QtDriver::OpenMenuBar(const Window& frame)
{
    for (const HWND child : frame.children) {
        const Window* c = winsys::Find(child);
        if (c == nullptr || c->kind != WindowKind::Menu)
            continue;
        if (auto* bar = dynamic_cast<MenuBarWidget*>(Widget(child))) {
            bar->TakeKeyboard();
            return;
        }
    }
}

QMenuBar* QtDriver::MakeMenuBar(const MENUDEF* menu, HWND frame, QWidget* parent)
{
    auto* bar = new MenuBarWidget(frame, parent);
    bar->setNativeMenuBar(false);
    if (menu == nullptr)
        return bar;
    QMenu* pullDown = nullptr;
    QString barMnemonic;
    const auto choose = [frame](USHORT id) {
        return [frame, id] {
            if (frame != NULLHANDLE)
                winsys::input::MenuChosen(frame, id);
        };
    };
    for (LONG i = 0; i < menu->count; ++i) {
        const MENUITEMDEF& item = menu->items[i];
        const QString text = MnemonicText(item.text);
        const bool enabled = (item.attribute & MIA_DISABLED) == 0;
        if (item.level == 0) {
            pullDown = nullptr;
            if (item.style & MIS_SUBMENU) {
                pullDown = bar->addMenu(text);
                pullDown->menuAction()->setEnabled(enabled);
                barMnemonic = MnemonicOf(item.text);
                MarkMenuItem(pullDown->menuAction(), frame, item.id, barMnemonic);
                // A pull-down closed by a choice or a click elsewhere leaves the bar
                // without a highlight: then the keyboard goes back.
                QObject::connect(
                    pullDown, &QMenu::aboutToHide, bar, [bar] { bar->GiveBackWhenDone(); },
                    Qt::QueuedConnection);
            } else if (item.style & MIS_SEPARATOR) {
                bar->addSeparator();
            } else {
                // A button at the right end of the bar, after a separator bar, is an
                // item of the bar too: the bar's keyboard navigation reaches it.
                if (item.style & MIS_BUTTONSEPARATOR)
                    bar->addSeparator();
                QAction* action = bar->addAction(text);
                action->setEnabled(enabled);
                MarkMenuItem(action, frame, item.id, MnemonicOf(item.text));
                QObject::connect(action, &QAction::triggered, bar, choose(item.id));
                if (item.style & MIS_BUTTONSEPARATOR)
                    bar->SetRightEndItem(action);
            }
        } else if (pullDown != nullptr) {
            if (item.style & MIS_SEPARATOR) {
                pullDown->addSeparator();
            } else {
                // The key name after the tab is shown at the right; the keys are the
                // frame's accelerators, which the item carries for assistive technology.
                QAction* action = pullDown->addAction(text);
                action->setEnabled(enabled);
                const QString mnemonic = MnemonicOf(item.text);
                MarkMenuItem(action, frame, item.id,
                             mnemonic.isEmpty() ? QString() : barMnemonic + mnemonic);
                QObject::connect(action, &QAction::triggered, bar, choose(item.id));
            }
        }
    }
    return bar;
}

// ------------------------------------------------------------- scroll bar
ScrollBarWidget::ScrollBarWidget(HWND hwnd, bool vertical, QWidget* parent)
    : QScrollBar(vertical ? Qt::Vertical : Qt::Horizontal, parent), hwnd_(hwnd)
{
    SetHandle(this, hwnd);
    setFocusPolicy(Qt::NoFocus);
    setContextMenuPolicy(Qt::NoContextMenu);
    setSingleStep(1);
    connect(this, &QAbstractSlider::actionTriggered, this,
            [this](int action) { OnAction(action); });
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
    setValue(window.position);  // shown clamped to the range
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

// Where a part of a scroll bar lies in the bar's own coordinates, as its style draws it.
QRect BarPart(const QScrollBar* bar, QStyle::SubControl part)
{
    QStyleOptionSlider option;
    option.initFrom(bar);
    option.orientation = bar->orientation();
    option.minimum = bar->minimum();
    option.maximum = bar->maximum();
    option.sliderPosition = bar->sliderPosition();
    option.sliderValue = bar->value();
    option.singleStep = bar->singleStep();
    option.pageStep = bar->pageStep();
    option.upsideDown = bar->invertedAppearance();
    if (bar->orientation() == Qt::Horizontal)
        option.state |= QStyle::State_Horizontal;
    return bar->style()->subControlRect(QStyle::CC_ScrollBar, &option, part, bar);
}

}  // namespace qtdriver
