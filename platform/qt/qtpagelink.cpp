// A link of the page for assistive technology: a drawn name that opens another view,
// inside its cell, named by its text and described by its row; its action double-clicks
// it where it is drawn, as a person would.
#include "platform/qt/qtpageaccessible.h"

#include <QWidget>

namespace qtdriver {
namespace {

constexpr const char* JUMP = "jump";

}  // namespace

LinkAccessible::LinkAccessible(PageParts* page, QAccessibleInterface* cell, std::size_t op,
                               QString name, QString row)
    : PageLeaf(page, cell), op_(op), name_(std::move(name)), row_(std::move(row))
{
}

QString LinkAccessible::text(QAccessible::Text t) const
{
    switch (t) {
    case QAccessible::Name: return name_;
    case QAccessible::Description: return row_;
    default: return {};
    }
}

QRect LinkAccessible::rect() const
{
    return page_ != nullptr ? page_->ScreenRect(page_->WidgetBox(op_)) : QRect();
}

QAccessible::State LinkAccessible::state() const
{
    QAccessible::State s;
    s.readOnly = true;
    if (page_ == nullptr) {
        s.invalid = true;
        return s;
    }
    if (!page_->Shows(page_->WidgetBox(op_)))
        s.offscreen = s.invisible = true;
    s.linked = true;
    s.focusable = true;
    const PageAccessible* pane = PageAccessible::Of(page_->Widget());
    s.focused = pane != nullptr && pane->FocusedObject() == this && page_->Widget()->hasFocus();
    return s;
}

void* LinkAccessible::interface_cast(QAccessible::InterfaceType type)
{
    return type == QAccessible::ActionInterface ? static_cast<QAccessibleActionInterface*>(this)
                                                : nullptr;
}

QStringList LinkAccessible::actionNames() const { return {QString::fromLatin1(JUMP)}; }

QString LinkAccessible::localizedActionDescription(const QString& name) const
{
    return name == QLatin1String(JUMP) ? QStringLiteral("Shows what a double-click on it shows")
                                       : QString();
}

void LinkAccessible::doAction(const QString& name)
{
    if (page_ == nullptr || name != QLatin1String(JUMP))
        return;
    const winsys::Window* w = winsys::Find(page_->Hwnd());
    if (w == nullptr || op_ >= w->drawing.size())
        return;
    const POINTL p = winsys::LinkPoint(*w, w->drawing[op_]);
    winsys::input::DoubleClick(page_->Hwnd(), p.x, p.y);
}

}  // namespace qtdriver
