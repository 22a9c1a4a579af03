// The probe's report: what the core holds, what the Qt widgets that show it show and
// where, and the program's display state, pick table and catalogue. Read only through
// what the core, the Qt driver's test header and the program's headers offer.
#include "catalogue/catalogue.h"
#include "platform/core/core.h"
#include "platform/qt/qtdriver.h"
#include "state/display_state.h"
#include "tests/probe/probe.h"
#include "tests/probe/protocol.h"
#include "views/views.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPushButton>
#include <QScrollBar>
#include <QWindow>

#include <cstddef>
#include <sstream>

namespace talvo_probe {
namespace {

using winsys::Window;
using winsys::WindowKind;

std::string Text(const QString& text) { return Hex(qtdriver::ToCp850(text)); }

// A zero-terminated text of at most `size` bytes: its bytes, and whether the zero came.
std::string Text(const char* text, std::size_t size, bool* terminated = nullptr)
{
    std::size_t n = 0;
    while (n < size && text[n] != '\0')
        ++n;
    if (terminated != nullptr)
        *terminated = n < size;
    return Hex(std::string_view(text, n));
}

std::string Place(const QRect& r)
{
    return std::to_string(r.x()) + "," + std::to_string(r.y()) + "," + std::to_string(r.width()) +
           "," + std::to_string(r.height());
}

std::string OnScreen(const QWidget* widget, const QRect& local)
{
    return Place(QRect(widget->mapToGlobal(local.topLeft()), local.size()));
}

std::string OnScreen(const QWidget* widget) { return OnScreen(widget, widget->rect()); }

void Frame(std::ostream& out, const Window& frame, QWidget* widget, long clientPaints)
{
    out << "frame at=" << OnScreen(widget) << " xid=" << widget->winId() << " core=" << frame.x
        << "," << frame.y << "," << frame.cx << "," << frame.cy << "\n";
    for (const HWND child : frame.children) {
        const Window* c = winsys::Find(child);
        QWidget* shown = qtdriver::WidgetFor(child);
        if (c == nullptr)
            continue;
        if (c->kind == WindowKind::Client && shown != nullptr) {
            out << "client at=" << OnScreen(shown) << " size=" << c->cx << "," << c->cy
                << " paints=" << clientPaints << "\n";
        } else if (c->kind == WindowKind::ScrollBar) {
            out << "bar side=" << (c->vertical ? "v" : "h") << " pos=" << c->position
                << " first=" << c->first << " last=" << c->last
                << " enabled=" << (c->enabled ? 1 : 0);
            if (auto* bar = qobject_cast<QScrollBar*>(shown); bar != nullptr && bar->isVisible()) {
                out << " at=" << OnScreen(bar);
                const std::pair<const char*, QStyle::SubControl> parts[] = {
                    {"up", QStyle::SC_ScrollBarSubLine},
                    {"down", QStyle::SC_ScrollBarAddLine},
                    {"slider", QStyle::SC_ScrollBarSlider},
                    {"pageup", QStyle::SC_ScrollBarSubPage},
                    {"pagedown", QStyle::SC_ScrollBarAddPage}};
                for (const auto& [name, part] : parts)
                    out << " " << name << "=" << OnScreen(bar, qtdriver::BarPart(bar, part));
            }
            out << "\n";
        } else if (auto* bar = qobject_cast<QMenuBar*>(shown);
                   c->kind == WindowKind::Menu && bar != nullptr && bar->isVisible()) {
            const auto actions = bar->actions();
            for (int i = 0; i < actions.size(); ++i)
                if (!actions[i]->isSeparator())
                    out << "menu index=" << i << " text=" << Text(actions[i]->text())
                        << " at=" << OnScreen(bar, bar->actionGeometry(actions[i])) << "\n";
            const QAction* active = bar->activeAction();
            out << "menubar focus=" << (bar->hasFocus() ? 1 : 0)
                << " active=" << (active != nullptr ? actions.indexOf(active) : -1) << "\n";
        }
    }
}

void Popup(std::ostream& out)
{
    auto* popup = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    if (popup == nullptr)
        return;
    const auto actions = popup->actions();
    const QWindow* window = popup->windowHandle();
    const int exposed = window != nullptr && window->isExposed() ? 1 : 0;
    for (int i = 0; i < actions.size(); ++i)
        if (!actions[i]->isSeparator())
            out << "popup index=" << i << " text=" << Text(actions[i]->text())
                << " enabled=" << (actions[i]->isEnabled() ? 1 : 0)
                << " at=" << OnScreen(popup, popup->actionGeometry(actions[i]))
                << " active=" << (popup->activeAction() == actions[i] ? 1 : 0)
                << " exposed=" << exposed << "\n";
}

void Control(std::ostream& out, const char* kind, ULONG id, const QString& text, QWidget* widget)
{
    auto* push = qobject_cast<QPushButton*>(widget);
    out << "control kind=" << kind << " id=" << id << " text=" << Text(text)
        << " at=" << OnScreen(widget) << " focus=" << (widget->hasFocus() ? 1 : 0)
        << " default=" << (push != nullptr && push->isDefault() ? 1 : 0) << "\n";
}

void Controls(std::ostream& out, const Window& modal, QWidget* top)
{
    if (auto* box = qobject_cast<QMessageBox*>(top)) {
        // A box's buttons are Qt's own; the driver tells the core which one answered.
        for (QAbstractButton* button : box->buttons())
            if (button->isVisible())
                Control(out, "button", 0, button->text(), button);
        return;
    }
    for (const HWND child : modal.children) {
        const Window* c = winsys::Find(child);
        QWidget* widget = qtdriver::WidgetFor(child);
        if (c == nullptr || widget == nullptr || !widget->isVisible())
            continue;
        // The text the widget shows, where it shows one.
        QString text = qtdriver::FromCp850(c->text);
        if (auto* edit = qobject_cast<QLineEdit*>(widget))
            text = edit->text();
        else if (auto* label = qobject_cast<QLabel*>(widget))
            text = label->text();
        else if (auto* button = qobject_cast<QAbstractButton*>(widget))
            text = button->text();
        Control(out, winsys::KindName(c->kind), c->id, text, widget);
        if (auto* list = qobject_cast<QListWidget*>(widget)) {
            for (int i = 0; i < list->count(); ++i) {
                const QRect r = list->visualItemRect(list->item(i));
                if (r.isValid() && list->viewport()->rect().contains(r.center()))
                    out << "item index=" << i << " text=" << Text(list->item(i)->text())
                        << " at=" << OnScreen(list->viewport(), r) << "\n";
            }
        }
    }
}

void Modals(std::ostream& out, QWidget* mainWidget)
{
    const QWindow* mainWindow = mainWidget != nullptr ? mainWidget->windowHandle() : nullptr;
    for (const HWND hwnd : winsys::RunningModals()) {
        const Window* w = winsys::Find(hwnd);
        QWidget* top = qtdriver::WidgetFor(hwnd);
        if (w == nullptr || top == nullptr || !top->isVisible())
            continue;
        const QWindow* handle = top->windowHandle();
        const QWindow* parent = handle != nullptr ? handle->transientParent() : nullptr;
        out << "window kind=" << winsys::KindName(w->kind)
            << " template=" << (w->dialogTemplate != nullptr ? w->dialogTemplate->id : 0)
            << " title=" << Text(top->windowTitle()) << " at=" << OnScreen(top)
            << " exposed=" << (handle != nullptr && handle->isExposed() ? 1 : 0) << " transient="
            << (parent == nullptr      ? "none"
                : parent == mainWindow ? "main"
                                       : "other")
            << " modal=" << (top->isModal() ? 1 : 0)
            << " fixed=" << (top->minimumSize() == top->maximumSize() ? 1 : 0)
            << " frameless=" << ((top->windowFlags() & Qt::FramelessWindowHint) != 0 ? 1 : 0)
            << " keyboardfocus=" << (top->testAttribute(Qt::WA_KeyboardFocusChange) ? 1 : 0)
            << " xid=" << top->winId() << "\n";
        Controls(out, *w, top);
    }
}

void Program(std::ostream& out)
{
    out << "state view=" << static_cast<int>(viewMode) << " year=" << currentYear
        << " bowl=" << currentBowl << " team=" << currentTeam << " scrollline=" << scrollLine
        << " scrollx=" << scrollX << " pagewidth=" << pageWidth << " bowls=" << bowlCount
        << " teams=" << teamCount << " picks=" << pickCount << "\n";
    for (std::int16_t i = 0; bowlList != nullptr && i < bowlCount; ++i)
        out << "bowl name=" << Text(bowlList[i]->name, sizeof bowlList[i]->name) << "\n";
    for (std::int16_t i = 0; teamTable != nullptr && i < teamCount; ++i)
        out << "team name=" << Text(teamTable[i], sizeof teamTable[i]) << "\n";
    for (std::int16_t i = 0; yearIndex != nullptr && i < SEASON_SLOTS; ++i)
        if (yearIndex[i] != nullptr)
            out << "season year=" << FIRST_SEASON + i << "\n";
    for (SHORT i = 0; pickTable != nullptr && i >= 0 && i < pickCount && i < PICK_CAPACITY; ++i) {
        bool terminated = false;
        const std::string text = Text(pickTable[i].text, sizeof pickTable[i].text, &terminated);
        out << "pick kind=" << static_cast<int>(pickTable[i].kind)
            << " terminated=" << (terminated ? 1 : 0) << " text=" << text << "\n";
    }
}

}  // namespace

QWidget* ClientWidget()
{
    const Window* frame = winsys::Find(winsys::MainFrame());
    return frame != nullptr ? qtdriver::WidgetFor(frame->client) : nullptr;
}

std::string Report(long serial, long clientPaints)
{
    std::ostringstream out;
    out << "serial n=" << serial << "\n";
    out << "platform name=" << QGuiApplication::platformName().toStdString() << "\n";
    const Window* frame = winsys::Find(winsys::MainFrame());
    QWidget* frameWidget = qtdriver::WidgetFor(winsys::MainFrame());
    if (frame != nullptr && frameWidget != nullptr && frameWidget->isVisible())
        Frame(out, *frame, frameWidget, clientPaints);
    Popup(out);
    Modals(out, frameWidget);
    if (const Window* f = winsys::Find(winsys::FocusWindow()))
        out << "focus kind=" << winsys::KindName(f->kind) << " id=" << f->id << "\n";
    if (const Window* client = frame != nullptr ? winsys::Find(frame->client) : nullptr)
        for (const winsys::DrawOp& op : client->drawing)
            if (op.type == winsys::DrawOp::Type::Text)
                out << "drawn colour=" << op.colour << " x=" << op.from.x << " y=" << op.from.y
                    << " text=" << Hex(op.text) << "\n";
    Program(out);
    out << "end\n";
    return out.str();
}

}  // namespace talvo_probe
