// The client's pane for assistive technology: its tree (the page's table, when it has
// one), its state and focus, and its life with the records of the client's paints; and
// where the page's objects are on the screen.
#include "platform/qt/qtpageaccessible.h"

#include <QWidget>

namespace qtdriver {

// -------------------------------------------------------- the page's objects
QRect PageParts::WidgetBox(std::size_t op) const
{
    const winsys::Window* w = winsys::Find(Hwnd());
    if (w == nullptr || op >= w->drawing.size())
        return {};
    const RECTL box = winsys::TextBox(*w, w->drawing[op]);
    return QRect(box.xLeft, Widget()->height() - box.yTop, box.xRight - box.xLeft,
                 box.yTop - box.yBottom);
}

QRect PageParts::ScreenRect(const QRect& widgetRect) const
{
    if (widgetRect.isNull())
        return {};
    return QRect(Widget()->mapToGlobal(widgetRect.topLeft()), widgetRect.size());
}

bool PageParts::Shows(const QRect& widgetRect) const
{
    return widgetRect.intersects(Widget()->rect());
}

QAccessible::State PageObjectState(const PageParts* page, const QRect& box)
{
    QAccessible::State s;
    s.readOnly = true;
    if (page == nullptr)
        s.invalid = true;
    else if (!page->Shows(box))
        s.offscreen = s.invisible = true;
    return s;
}

// ------------------------------------------------------------------ the pane
PageAccessible::PageAccessible(QWidget* widget, HWND hwnd)
    : QAccessibleWidget(widget, QAccessible::Pane), hwnd_(hwnd), key_(widget)
{
    Pages()[key_] = this;
}

PageAccessible::~PageAccessible()
{
    Pages().erase(key_);  // the widget may be gone already
    DropTable(false);
}

std::map<const QWidget*, PageAccessible*>& PageAccessible::Pages()
{
    static std::map<const QWidget*, PageAccessible*> pages;
    return pages;
}

PageAccessible* PageAccessible::Of(const QWidget* widget)
{
    const auto it = Pages().find(widget);
    return it == Pages().end() ? nullptr : it->second;
}

// The table, then what the page says after its rows.
int PageAccessible::childCount() const
{
    Build();
    if (table_ == nullptr)
        return 0;
    return table_->summary() != nullptr ? 2 : 1;
}

QAccessibleInterface* PageAccessible::child(int index) const
{
    Build();
    if (table_ == nullptr)
        return nullptr;
    return index == 0 ? table_ : index == 1 ? table_->summary() : nullptr;
}

int PageAccessible::indexOfChild(const QAccessibleInterface* child) const
{
    Build();
    for (int i = 0; i < childCount(); ++i)
        if (child != nullptr && child == this->child(i))
            return i;
    return -1;
}

QAccessibleInterface* PageAccessible::childAt(int x, int y) const
{
    Build();
    if (table_ == nullptr)
        return nullptr;
    if (QAccessibleInterface* cell = table_->childAt(x, y))
        return cell;
    return nullptr;
}

QAccessible::State PageAccessible::state() const
{
    QAccessible::State s = QAccessibleWidget::state();
    s.focusable = true;
    return s;
}

void* PageAccessible::interface_cast(QAccessible::InterfaceType type)
{
    if (type == QAccessible::TextInterface)
        return static_cast<QAccessibleTextInterface*>(this);
    return QAccessibleWidget::interface_cast(type);
}

QAccessibleInterface* PageAccessible::FocusedObject() const
{
    Build();
    const winsys::Window* w = winsys::Find(hwnd_);
    const winsys::DrawOp* op = w != nullptr ? winsys::FocusedLink(*w) : nullptr;
    if (op == nullptr || table_ == nullptr)
        return nullptr;
    return table_->FocusOf(std::size_t(op - w->drawing.data()));
}

void PageAccessible::Painted(const winsys::Window& window)
{
    if (!built_)
        return;                // built from the record when asked
    charactersFresh_ = false;  // the page may have moved
    if (TextsOf(window) == page_.texts)
        return;
    const bool had = table_ != nullptr;
    page_ = ReadPageOf(window);
    caret_ = 0;
    if (page_.HasTable() && had) {
        // What the page said after its rows, a child of the pane, goes with the old cells.
        if (QAccessibleInterface* summary = table_->summary()) {
            QAccessibleEvent gone(summary, QAccessible::ObjectDestroyed);
            QAccessible::updateAccessibility(&gone);
        }
        table_->Fill(page_);
        QAccessibleTableModelChangeEvent reset(table_,
                                               QAccessibleTableModelChangeEvent::ModelReset);
        QAccessible::updateAccessibility(&reset);
        if (QAccessibleInterface* summary = table_->summary()) {
            QAccessibleEvent made(summary, QAccessible::ObjectCreated);
            QAccessible::updateAccessibility(&made);
        }
        return;
    }
    DropTable(had);
    if (page_.HasTable()) {
        MakeTable();
        QAccessibleEvent added(table_, QAccessible::ObjectCreated);
        QAccessible::updateAccessibility(&added);
        if (QAccessibleInterface* summary = table_->summary()) {
            QAccessibleEvent made(summary, QAccessible::ObjectCreated);
            QAccessible::updateAccessibility(&made);
        }
    }
}

void PageAccessible::Build() const
{
    if (built_)
        return;
    built_ = true;
    const winsys::Window* w = winsys::Find(hwnd_);
    if (w == nullptr)
        return;
    auto* self = const_cast<PageAccessible*>(this);
    self->page_ = ReadPageOf(*w);
    charactersFresh_ = false;
    if (page_.HasTable())
        self->MakeTable();
}

void PageAccessible::MakeTable()
{
    table_ = new TableAccessible(this, this);
    table_->Fill(page_);
}

void PageAccessible::DropTable(bool announce)
{
    if (table_ == nullptr)
        return;
    const QAccessible::Id id = QAccessible::uniqueId(table_);
    if (announce) {
        if (QAccessibleInterface* summary = table_->summary()) {
            QAccessibleEvent gone(summary, QAccessible::ObjectDestroyed);
            QAccessible::updateAccessibility(&gone);
        }
        QAccessibleEvent gone(table_, QAccessible::ObjectDestroyed);
        QAccessible::updateAccessibility(&gone);
    }
    table_->Detach();
    QAccessible::deleteAccessibleInterface(id);
    table_ = nullptr;
}

}  // namespace qtdriver
