// The frame's menu items for assistive technology: each named without its mnemonic mark
// and the key name shown, with its mnemonic, the keys that reach it through the bar and
// the frame's accelerator for its command as its key bindings; its action chooses it, or
// opens its pull-down.
#include "platform/qt/qtaccessible.h"
#include "platform/qt/qtinternal.h"

#include <QAccessible>
#include <QAccessibleInterface>
#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QWidget>

#include <utility>

namespace qtdriver {
namespace {

constexpr const char* FRAME_PROPERTY = "talvoFrame";
constexpr const char* COMMAND_PROPERTY = "talvoCommand";
constexpr const char* PATH_PROPERTY = "talvoPath";

// The widget that shows an item: its pull-down or the bar.
QWidget* OwnerOf(const QAction* action)
{
    for (QObject* o : action->associatedObjects())
        if (qobject_cast<QMenu*>(o) != nullptr || qobject_cast<QMenuBar*>(o) != nullptr)
            return static_cast<QWidget*>(o);
    return nullptr;
}

// The frame's accelerator for a command, as keys are written for assistive technology
// ("<Control>y") and as they are shown ("Ctrl+Y"); empty when it has none.
std::pair<QString, QString> AcceleratorFor(HWND frame, USHORT command)
{
    const winsys::Window* f = winsys::Find(frame);
    if (f == nullptr || f->accelTable == nullptr)
        return {};
    for (LONG i = 0; i < f->accelTable->count; ++i) {
        const ACCELDEF& e = f->accelTable->entries[i];
        if (e.cmd != command || !(e.fs & AF_CONTROL) || !(e.fs & AF_CHAR))
            continue;
        const QChar key = QChar(e.key & 0xFF).toLower();
        return {QStringLiteral("<Control>") + key, QStringLiteral("Ctrl+") + key.toUpper()};
    }
    return {};
}

class MenuItemAccessible final : public QAccessibleInterface, public QAccessibleActionInterface {
public:
    explicit MenuItemAccessible(QAction* action) : action_(action) {}

    bool isValid() const override { return action_ != nullptr && OwnerOf(action_) != nullptr; }
    QObject* object() const override { return action_; }
    QWindow* window() const override
    {
        QWidget* owner = Owner();
        return owner != nullptr && owner->window() != nullptr ? owner->window()->windowHandle()
                                                              : nullptr;
    }
    QAccessibleInterface* childAt(int x, int y) const override
    {
        QAccessibleInterface* menu = child(0);
        return menu != nullptr && menu->rect().contains(x, y) ? menu : nullptr;
    }
    QAccessibleInterface* parent() const override
    {
        return QAccessible::queryAccessibleInterface(Owner());
    }
    QAccessibleInterface* child(int index) const override
    {
        return index == 0 && action_ && action_->menu() != nullptr
                   ? QAccessible::queryAccessibleInterface(action_->menu())
                   : nullptr;
    }
    int childCount() const override { return action_ && action_->menu() != nullptr ? 1 : 0; }
    int indexOfChild(const QAccessibleInterface* child) const override
    {
        return child != nullptr && action_ && child->object() == action_->menu() ? 0 : -1;
    }
    QString text(QAccessible::Text t) const override
    {
        if (!action_)
            return {};
        switch (t) {
        case QAccessible::Name: {
            QString name = action_->text();
            name.truncate(name.indexOf(QLatin1Char('\t')) < 0 ? name.size()
                                                              : name.indexOf(QLatin1Char('\t')));
            name.replace(QStringLiteral("&&"), QStringLiteral("\x01"));
            name.remove(QLatin1Char('&'));
            name.replace(QLatin1Char('\x01'), QLatin1Char('&'));
            return name;
        }
        case QAccessible::Accelerator: return Accelerator().second;
        default: return {};
        }
    }
    void setText(QAccessible::Text, const QString&) override {}
    QRect rect() const override
    {
        QWidget* owner = Owner();
        QRect r;
        if (auto* bar = qobject_cast<QMenuBar*>(owner))
            r = bar->actionGeometry(action_);
        else if (auto* menu = qobject_cast<QMenu*>(owner))
            r = menu->actionGeometry(action_);
        return owner != nullptr ? r.translated(owner->mapToGlobal(QPoint(0, 0))) : QRect();
    }
    QAccessible::Role role() const override
    {
        return action_ && action_->isSeparator() ? QAccessible::Separator : QAccessible::MenuItem;
    }
    QAccessible::State state() const override
    {
        QAccessible::State s;
        QWidget* owner = Owner();
        if (!action_ || owner == nullptr) {
            s.invalid = true;
            return s;
        }
        if (!owner->isVisible() || !action_->isVisible())
            s.invisible = true;
        if (auto* bar = qobject_cast<QMenuBar*>(owner))
            s.focused = bar->activeAction() == action_;
        else if (auto* menu = qobject_cast<QMenu*>(owner))
            s.focused = menu->activeAction() == action_;
        s.disabled = action_->isSeparator() || !action_->isEnabled();
        if (action_->menu() != nullptr) {
            s.hasPopup = true;
            s.expanded = action_->menu()->isVisible();
        }
        return s;
    }
    void* interface_cast(QAccessible::InterfaceType type) override
    {
        return type == QAccessible::ActionInterface ? static_cast<QAccessibleActionInterface*>(this)
                                                    : nullptr;
    }

    QStringList actionNames() const override
    {
        if (!action_ || action_->isSeparator())
            return {};
        return {action_->menu() != nullptr ? showMenuAction() : pressAction()};
    }
    void doAction(const QString& name) override
    {
        if (!action_ || !action_->isEnabled())
            return;
        if (name == pressAction()) {
            action_->trigger();
            return;
        }
        if (name != showMenuAction() || action_->menu() == nullptr)
            return;
        if (action_->menu()->isVisible())
            action_->menu()->hide();
        else if (auto* bar = qobject_cast<QMenuBar*>(Owner()))
            bar->setActiveAction(action_);
        else if (auto* menu = qobject_cast<QMenu*>(Owner()))
            menu->setActiveAction(action_);
    }
    // Mnemonic, the keys through the bar and the accelerator, as desktop readers take
    // an item's binding: "y;<Alt>o:y;<Control>y".
    QStringList keyBindingsForAction(const QString& name) const override
    {
        if (!action_ || !actionNames().contains(name))
            return {};
        const QString path = action_->property(PATH_PROPERTY).toString();
        if (path.isEmpty())
            return {};
        QString full = QStringLiteral("<Alt>") + path.front();
        for (qsizetype i = 1; i < path.size(); ++i)
            full += QLatin1Char(':') + path[i];
        return {path.back(), full, Accelerator().first};
    }

private:
    QWidget* Owner() const { return action_ ? OwnerOf(action_) : nullptr; }
    std::pair<QString, QString> Accelerator() const
    {
        if (!action_)
            return {};
        return AcceleratorFor(HWND(action_->property(FRAME_PROPERTY).toULongLong()),
                              USHORT(action_->property(COMMAND_PROPERTY).toUInt()));
    }

    QPointer<QAction> action_;
};

QAccessibleInterface* MakeMenuItemInterface(const QString& className, QObject* object)
{
    if (className != QLatin1String("QAction") || object == nullptr ||
        !object->property(COMMAND_PROPERTY).isValid())
        return nullptr;
    return new MenuItemAccessible(static_cast<QAction*>(object));
}

}  // namespace

void MarkMenuItem(QAction* action, HWND frame, USHORT command, const QString& path)
{
    QAccessible::installFactory(MakeMenuItemInterface);
    action->setProperty(FRAME_PROPERTY, qulonglong(frame));
    action->setProperty(COMMAND_PROPERTY, uint(command));
    action->setProperty(PATH_PROPERTY, path.toLower());
}

}  // namespace qtdriver
