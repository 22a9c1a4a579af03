// The page's table for assistive technology: its rows of cells, one cell a drawn text,
// the names that open another view links in their cells; the titles above the rows its
// caption and column headers, what stands below them its description.
#include "platform/qt/qtpageaccessible.h"

#include <QWidget>

#include <algorithm>
#include <map>

namespace qtdriver {
namespace {

// A link is named by its text without the colon that ends it on the page: the season
// "1987:" is the link "1987", as a reader says what it opens.
QString LinkName(QString text)
{
    if (text.endsWith(QLatin1Char(':')))
        text.chop(1);
    return text.trimmed();
}

}  // namespace

// ------------------------------------------------------------------- labels
LabelAccessible::LabelAccessible(PageParts* page, QAccessibleInterface* parent,
                                 QAccessible::Role role, QString name, std::vector<std::size_t> ops,
                                 bool focusable)
    : PageLeaf(page, parent),
      role_(role),
      name_(std::move(name)),
      ops_(std::move(ops)),
      focusable_(focusable)
{
}

bool LabelAccessible::Focusable(std::size_t op) const
{
    return focusable_ && std::find(ops_.begin(), ops_.end(), op) != ops_.end();
}

QString LabelAccessible::text(QAccessible::Text t) const
{
    return t == QAccessible::Name ? name_ : QString();
}

QRect LabelAccessible::Box() const
{
    QRect r;
    if (page_ != nullptr)
        for (const std::size_t op : ops_)
            r = r.united(page_->WidgetBox(op));
    return r;
}

QRect LabelAccessible::rect() const
{
    return page_ != nullptr ? page_->ScreenRect(Box()) : QRect();
}

QAccessible::State LabelAccessible::state() const
{
    QAccessible::State s = PageObjectState(page_, Box());
    if (!focusable_ || page_ == nullptr)
        return s;
    s.offscreen = true;  // reviewed in the page's text, as the table
    s.focusable = true;
    const PageAccessible* pane = PageAccessible::Of(page_->Widget());
    s.focused = pane != nullptr && pane->FocusedObject() == this && page_->Widget()->hasFocus();
    return s;
}

// -------------------------------------------------------------------- cells
CellAccessible::CellAccessible(PageParts* page, QAccessibleInterface* table, int row, int column,
                               int op, QString name, QAccessibleInterface* header)
    : page_(page),
      table_(table),
      row_(row),
      column_(column),
      op_(op),
      name_(std::move(name)),
      header_(header)
{
}

void CellAccessible::Detach()
{
    page_ = nullptr;
    if (link_ != nullptr)
        link_->Detach();
}

void CellAccessible::Forget()
{
    if (link_ != nullptr)
        QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(link_));
    link_ = nullptr;
}

QAccessibleInterface* CellAccessible::childAt(int x, int y) const
{
    return link_ != nullptr && link_->rect().contains(x, y) ? link_ : nullptr;
}

int CellAccessible::indexOfChild(const QAccessibleInterface* child) const
{
    return child != nullptr && child == link_ ? 0 : -1;
}

QString CellAccessible::text(QAccessible::Text t) const
{
    return t == QAccessible::Name ? name_ : QString();
}

QRect CellAccessible::Box() const
{
    return page_ != nullptr && op_ >= 0 ? page_->WidgetBox(std::size_t(op_)) : QRect();
}

QRect CellAccessible::rect() const
{
    return page_ != nullptr && op_ >= 0 ? page_->ScreenRect(Box()) : QRect();
}

QAccessible::State CellAccessible::state() const
{
    // A text drawn outside the window (the page goes on below or to the right), or none
    // (an empty box): not showing.
    return PageObjectState(page_, Box());
}

void* CellAccessible::interface_cast(QAccessible::InterfaceType type)
{
    return type == QAccessible::TableCellInterface
               ? static_cast<QAccessibleTableCellInterface*>(this)
               : nullptr;
}

QList<QAccessibleInterface*> CellAccessible::columnHeaderCells() const
{
    return header_ != nullptr ? QList<QAccessibleInterface*>{header_}
                              : QList<QAccessibleInterface*>{};
}

// -------------------------------------------------------------------- table
void TableAccessible::Detach()
{
    page_ = nullptr;
    for (CellAccessible* c : cells_)
        c->Detach();
    for (LabelAccessible* l : labels_)
        l->Detach();
}

QAccessibleInterface* TableAccessible::FocusOf(std::size_t op) const
{
    for (CellAccessible* c : cells_)
        if (c->Link() != nullptr && c->Link()->Op() == op)
            return c->Link();
    return summary_ != nullptr && summary_->Focusable(op) ? summary_ : nullptr;
}

QAccessibleInterface* TableAccessible::childAt(int x, int y) const
{
    for (CellAccessible* c : cells_)
        if (c->rect().contains(x, y))
            return c;
    return nullptr;
}

QAccessibleInterface* TableAccessible::child(int index) const
{
    return index >= 0 && index < int(cells_.size()) ? cells_[std::size_t(index)] : nullptr;
}

int TableAccessible::indexOfChild(const QAccessibleInterface* child) const
{
    const auto it = std::find(cells_.begin(), cells_.end(), child);
    return it == cells_.end() ? -1 : int(it - cells_.begin());
}

QString TableAccessible::text(QAccessible::Text t) const
{
    switch (t) {
    case QAccessible::Name: return caption_ != nullptr ? caption_->text(t) : QString();
    case QAccessible::Description:
        return summary_ != nullptr ? summary_->text(QAccessible::Name) : QString();
    default: return {};
    }
}

QRect TableAccessible::rect() const
{
    QRect r;
    for (CellAccessible* c : cells_)
        r = r.united(c->rect());
    return r;
}

QAccessible::State TableAccessible::state() const
{
    // The page's text is what a reader reviews on the screen, line by line; the table is
    // its structure, reached through the focus on its links. Said to show, the table
    // would be reviewed too and every row read twice.
    QAccessible::State s;
    s.readOnly = true;
    s.offscreen = true;
    s.invalid = page_ == nullptr;
    return s;
}

void* TableAccessible::interface_cast(QAccessible::InterfaceType type)
{
    return type == QAccessible::TableInterface ? static_cast<QAccessibleTableInterface*>(this)
                                               : nullptr;
}

QAccessibleInterface* TableAccessible::cellAt(int row, int column) const
{
    if (row < 0 || row >= rows_ || column < 0 || column >= columns_)
        return nullptr;
    return cells_[std::size_t(row * columns_ + column)];
}

QString TableAccessible::columnDescription(int column) const
{
    QAccessibleInterface* cell = cellAt(0, column);
    const QList<QAccessibleInterface*> headers =
        cell != nullptr ? cell->tableCellInterface()->columnHeaderCells()
                        : QList<QAccessibleInterface*>{};
    return headers.isEmpty() ? QString() : headers.front()->text(QAccessible::Name);
}

void TableAccessible::Clear()
{
    // Forgotten without an event each: the model change said they are gone.
    for (CellAccessible* c : cells_) {
        c->Detach();
        c->Forget();
        QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(c));
    }
    for (LabelAccessible* l : labels_) {
        l->Detach();
        QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(l));
    }
    cells_.clear();
    labels_.clear();
    caption_ = summary_ = nullptr;
    rows_ = columns_ = 0;
}

void TableAccessible::Fill(const Page& page)
{
    Clear();
    const winsys::PageTable& t = page.reading.table;
    const auto& lines = page.reading.lines;
    const std::size_t titles = t.headerLine >= 0 ? std::size_t(t.headerLine) : t.firstRow;
    const auto opsOf = [&](std::size_t from, std::size_t to) {
        std::vector<std::size_t> ops;
        for (std::size_t i = from; i < to && i < lines.size(); ++i)
            ops.insert(ops.end(), lines[i].texts.begin(), lines[i].texts.end());
        return ops;
    };
    const auto label = [&](QAccessible::Role role, QString name, std::vector<std::size_t> ops,
                           bool focusable = false) {
        auto* l = new LabelAccessible(page_, focusable ? pane_ : this, role, std::move(name),
                                      std::move(ops), focusable);
        labels_.push_back(l);
        return l;
    };
    if (titles > 0)
        caption_ = label(QAccessible::StaticText, page.Lines(0, titles), opsOf(0, titles));
    const std::size_t after = t.firstRow + t.rows;
    if (after < lines.size())
        summary_ = label(QAccessible::StaticText, page.Lines(after, lines.size()),
                         opsOf(after, lines.size()), true);
    std::map<int, LabelAccessible*> headers;
    for (const int op : t.columnHeader)
        if (op >= 0 && headers.count(op) == 0)
            headers[op] = label(QAccessible::ColumnHeader, page.pieces.at(std::size_t(op)).shown,
                                {std::size_t(op)});

    const winsys::Window* w = winsys::Find(page_->Hwnd());
    rows_ = int(t.rows);
    columns_ = int(t.columns);
    for (std::size_t r = 0; r < t.rows; ++r) {
        const QString row = page.Row(r);
        for (std::size_t c = 0; c < t.columns; ++c) {
            const int op = t.cells[r][c];
            const QString name = op >= 0 ? page.pieces.at(std::size_t(op)).shown : QString();
            const int h = t.columnHeader[c];
            auto* cell = new CellAccessible(page_, this, int(r), int(c), op, name,
                                            h >= 0 ? headers[h] : nullptr);
            if (op >= 0 && w != nullptr && w->drawing[std::size_t(op)].tag != 0)
                cell->SetLink(
                    new LinkAccessible(page_, cell, std::size_t(op), LinkName(name), row));
            cells_.push_back(cell);
        }
    }
}

}  // namespace qtdriver
