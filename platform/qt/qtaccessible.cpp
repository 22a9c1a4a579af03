// The client windows for assistive technology: the factory that makes a client
// widget's pane (qtpageaccessible.h), and what the driver tells assistive technology
// when a client's page is painted, its view changes or the keyboard focus moves on its
// links.
#include "platform/qt/qtaccessible.h"
#include "platform/qt/qtinternal.h"
#include "platform/qt/qtpageaccessible.h"

#include <QAccessible>
#include <QWidget>

#include <set>

namespace qtdriver {
namespace {

QAccessibleInterface* MakeInterface(const QString& className, QObject* object)
{
    if (object == nullptr || !object->isWidgetType() || className != QLatin1String("QWidget"))
        return nullptr;
    auto* widget = static_cast<QWidget*>(object);
    const HWND hwnd = HandleOf(widget);
    const winsys::Window* w = winsys::Find(hwnd);
    if (w == nullptr || w->kind != winsys::WindowKind::Client || WidgetFor(hwnd) != widget)
        return nullptr;
    return new PageAccessible(widget, hwnd);
}

// Clients whose view changed (their name did) since their page object was made.
std::set<const QWidget*>& Renewing()
{
    static std::set<const QWidget*> renewing;
    return renewing;
}

// Tells assistive technology where the keyboard focus is: on the focused text (a link, or
// what is said after the rows), else on the page.
void TellFocus(QWidget* client, const winsys::Window& window)
{
    if (!QAccessible::isActive() || !client->hasFocus())
        return;
    if (PageAccessible* page = PageAccessible::Of(client)) {
        page->Painted(window);
        if (QAccessibleInterface* focused = page->FocusedObject()) {
            QAccessibleEvent focus(focused, QAccessible::Focus);
            QAccessible::updateAccessibility(&focus);
            return;
        }
    }
    QAccessibleEvent focus(client, QAccessible::Focus);
    QAccessible::updateAccessibility(&focus);
}

// A new view is a new page: the client's page object is made anew, told gone and made,
// and the focus told on the new one. A reader hears a new object take the focus, named
// after the new view, as it hears a new document load; the name change alone is not
// heard (the focus does not move, and this bridge sends the new name as an object).
bool Renew(QWidget* client, const winsys::Window& window)
{
    if (Renewing().erase(client) == 0)
        return false;
    if (PageAccessible* old = PageAccessible::Of(client)) {
        const QAccessible::Id id = QAccessible::uniqueId(old);
        QAccessibleEvent gone(old, QAccessible::ObjectDestroyed);
        QAccessible::updateAccessibility(&gone);
        QAccessible::deleteAccessibleInterface(id);
        QAccessibleEvent made(client, QAccessible::ObjectCreated);
        QAccessible::updateAccessibility(&made);
    }
    TellFocus(client, window);
    return true;
}

}  // namespace

QString PageText(const winsys::DrawOp& op) { return FromCp850(op.text).trimmed(); }

void InstallClientAccessibility()
{
    // Qt forgets its factories with the application; a factory given twice counts once.
    QAccessible::installFactory(MakeInterface);
}

void ClientPagePainted(QWidget* client, const winsys::Window& window)
{
    if (Renew(client, window))
        return;
    if (PageAccessible* page = PageAccessible::Of(client))
        page->Painted(window);
}

void ClientNameChanged(QWidget* client, const winsys::Window& window)
{
    client->setAccessibleName(FromCp850(window.text));
    // Told once the new view's paint has ended and its record is there.
    if (PageAccessible::Of(client) != nullptr)
        Renewing().insert(client);
}

void ClientLinkFocusChanged(QWidget* client, const winsys::Window& window)
{
    if (!Renew(client, window))
        TellFocus(client, window);
}

}  // namespace qtdriver
