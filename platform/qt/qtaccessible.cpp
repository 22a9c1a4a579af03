// The client windows for assistive technology. The window system keeps the record of
// each client's last paint; this reads it as a page (winsys::ReadPage) and offers it two
// ways. The client's pane, named after the view, holds the page's text, one line a
// drawn line, which a reader reads on (Say All) and reviews on the screen. Its one
// child, when the page has rows of names to open, is a table: one cell a drawn text, the
// names that open another view links in their cells (their action double-clicks them),
// the titles above the rows its caption and column headers, what stands below them its
// description. Each link carries its row as its description, so a reader that follows
// the focus on the links speaks the game with the name. Lines and fills say nothing to
// a reader and are left out. Nothing is built while no assistive technology asks.
#include "platform/qt/qtaccessible.h"
#include "platform/qt/qtinternal.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QAction>
#include <QFontMetrics>
#include <QMenu>
#include <QMenuBar>
#include <QWidget>

#include <algorithm>
#include <map>
#include <memory>
#include <set>
#include <vector>

namespace qtdriver {
namespace {

constexpr const char* JUMP = "jump";

class PageAccessible;
class TableAccessible;

// One drawn text of the page, as a line of it shows it: its characters, without the
// blanks that pad it, and where its first shown character lies in the drawn bytes.
struct Piece {
    std::size_t op = 0;  // index into the window's drawing
    QString drawn;       // every character drawn
    int lead = 0;        // blanks before the first shown one
    QString shown;
};

// The page read from one record: its lines of text and, where it has one, its table.
struct Page {
    winsys::PageReading reading;
    std::vector<std::pair<std::string, LONG>> texts;  // every text and tag, for sameness
    std::map<std::size_t, Piece> pieces;              // by index into drawing
    std::vector<QString> lines;                       // each line's shown texts, joined
    std::vector<int> lineStart;                       // offset of each line in the text
    QString text;                                     // the lines, each ended by "\n"

    bool HasTable() const { return reading.table.rows > 0; }
    QString Row(std::size_t row) const { return lines[reading.table.firstRow + row]; }
    QString Lines(std::size_t from, std::size_t to) const
    {
        QStringList out;
        for (std::size_t i = from; i < to && i < lines.size(); ++i)
            out << lines[i];
        return out.join(QLatin1Char(' '));
    }
};

std::vector<std::pair<std::string, LONG>> TextsOf(const winsys::Window& window)
{
    std::vector<std::pair<std::string, LONG>> texts;
    for (const winsys::DrawOp& op : window.drawing)
        if (op.type == winsys::DrawOp::Type::Text)
            texts.emplace_back(op.text, op.tag);
    return texts;
}

Page ReadPageOf(const winsys::Window& window)
{
    Page page;
    page.reading = winsys::ReadPage(window);
    page.texts = TextsOf(window);
    for (const winsys::PageLine& line : page.reading.lines) {
        QStringList shown;
        for (const std::size_t i : line.texts) {
            Piece p;
            p.op = i;
            p.drawn = FromCp850(window.drawing[i].text);
            p.shown = p.drawn.trimmed();
            p.lead = int(p.drawn.indexOf(p.shown));
            shown << p.shown;
            page.pieces[i] = p;
        }
        page.lineStart.push_back(int(page.text.size()));
        page.lines.push_back(shown.join(QLatin1Char(' ')));
        page.text += page.lines.back() + QLatin1Char('\n');
    }
    return page;
}

// What the objects of the page share: the client widget and its window.
class PageParts {
public:
    virtual ~PageParts() = default;
    virtual QWidget* Widget() const = 0;
    virtual HWND Hwnd() const = 0;
    virtual const Page& Current() const = 0;

    // A text's box in the client widget's coordinates (y down), from the last record.
    QRect WidgetBox(std::size_t op) const
    {
        const winsys::Window* w = winsys::Find(Hwnd());
        if (w == nullptr || op >= w->drawing.size())
            return {};
        const RECTL box = winsys::TextBox(*w, w->drawing[op]);
        return QRect(box.xLeft, Widget()->height() - box.yTop, box.xRight - box.xLeft,
                     box.yTop - box.yBottom);
    }
    QRect ScreenRect(const QRect& widgetRect) const
    {
        if (widgetRect.isNull())
            return {};
        return QRect(Widget()->mapToGlobal(widgetRect.topLeft()), widgetRect.size());
    }
    bool Shows(const QRect& widgetRect) const { return widgetRect.intersects(Widget()->rect()); }
};

// The state of a read-only object of the page whose texts lie in box (the client widget's
// coordinates): invalid once its page has gone, not showing where it is outside the window.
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

// The link a drawn name is: inside its cell.
class LinkAccessible final : public QAccessibleInterface, public QAccessibleActionInterface {
public:
    LinkAccessible(PageParts* page, QAccessibleInterface* cell, std::size_t op, QString name,
                   QString row)
        : page_(page), cell_(cell), op_(op), name_(std::move(name)), row_(std::move(row))
    {
    }
    std::size_t Op() const { return op_; }
    void Detach() { page_ = nullptr; }

    bool isValid() const override { return page_ != nullptr; }
    QObject* object() const override { return nullptr; }
    QWindow* window() const override;
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }
    QAccessibleInterface* parent() const override { return page_ != nullptr ? cell_ : nullptr; }
    QAccessibleInterface* child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    QString text(QAccessible::Text t) const override
    {
        switch (t) {
        case QAccessible::Name: return name_;
        case QAccessible::Description: return row_;
        default: return {};
        }
    }
    void setText(QAccessible::Text, const QString&) override {}
    QRect rect() const override
    {
        return page_ != nullptr ? page_->ScreenRect(page_->WidgetBox(op_)) : QRect();
    }
    QAccessible::Role role() const override { return QAccessible::Link; }
    QAccessible::State state() const override;
    void* interface_cast(QAccessible::InterfaceType type) override
    {
        return type == QAccessible::ActionInterface ? static_cast<QAccessibleActionInterface*>(this)
                                                    : nullptr;
    }

    QStringList actionNames() const override { return {QString::fromLatin1(JUMP)}; }
    QString localizedActionName(const QString& name) const override { return name; }
    QString localizedActionDescription(const QString& name) const override
    {
        return name == QLatin1String(JUMP) ? QStringLiteral("Shows what a double-click on it shows")
                                           : QString();
    }
    void doAction(const QString& name) override;
    QStringList keyBindingsForAction(const QString&) const override { return {}; }

private:
    PageParts* page_;
    QAccessibleInterface* cell_;
    std::size_t op_;
    QString name_;
    QString row_;
};

// A title of the page outside its rows: the table's caption, a column's header, what
// is said after the rows. Part of the table, not one of its cells.
class LabelAccessible final : public QAccessibleInterface {
public:
    LabelAccessible(PageParts* page, QAccessibleInterface* table, QAccessible::Role role,
                    QString name, std::vector<std::size_t> ops)
        : page_(page), table_(table), role_(role), name_(std::move(name)), ops_(std::move(ops))
    {
    }
    void Detach() { page_ = nullptr; }

    bool isValid() const override { return page_ != nullptr; }
    QObject* object() const override { return nullptr; }
    QWindow* window() const override { return table_->window(); }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }
    QAccessibleInterface* parent() const override { return page_ != nullptr ? table_ : nullptr; }
    QAccessibleInterface* child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    QString text(QAccessible::Text t) const override
    {
        return t == QAccessible::Name ? name_ : QString();
    }
    void setText(QAccessible::Text, const QString&) override {}
    QRect rect() const override
    {
        if (page_ == nullptr)
            return {};
        QRect r;
        for (const std::size_t op : ops_)
            r = r.united(page_->WidgetBox(op));
        return page_->ScreenRect(r);
    }
    QAccessible::Role role() const override { return role_; }
    QAccessible::State state() const override
    {
        QRect r;
        if (page_ != nullptr)
            for (const std::size_t op : ops_)
                r = r.united(page_->WidgetBox(op));
        return PageObjectState(page_, r);
    }

private:
    PageParts* page_;
    QAccessibleInterface* table_;
    QAccessible::Role role_;
    QString name_;
    std::vector<std::size_t> ops_;
};

// A cell of the table: one drawn text, or none where a row has no text in the column.
class CellAccessible final : public QAccessibleInterface, public QAccessibleTableCellInterface {
public:
    CellAccessible(PageParts* page, QAccessibleInterface* table, int row, int column, int op,
                   QString name, QAccessibleInterface* header)
        : page_(page),
          table_(table),
          row_(row),
          column_(column),
          op_(op),
          name_(std::move(name)),
          header_(header)
    {
    }
    ~CellAccessible() override { Forget(); }

    // The name in it opens another view.
    void SetLink(LinkAccessible* link) { link_ = link; }
    LinkAccessible* Link() const { return link_; }
    int Op() const { return op_; }
    void Detach()
    {
        page_ = nullptr;
        if (link_ != nullptr)
            link_->Detach();
    }
    void Forget()
    {
        if (link_ != nullptr)
            QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(link_));
        link_ = nullptr;
    }

    bool isValid() const override { return page_ != nullptr; }
    QObject* object() const override { return nullptr; }
    QWindow* window() const override { return table_->window(); }
    QAccessibleInterface* childAt(int x, int y) const override
    {
        return link_ != nullptr && link_->rect().contains(x, y) ? link_ : nullptr;
    }
    QAccessibleInterface* parent() const override { return page_ != nullptr ? table_ : nullptr; }
    QAccessibleInterface* child(int index) const override { return index == 0 ? link_ : nullptr; }
    int childCount() const override { return link_ != nullptr ? 1 : 0; }
    int indexOfChild(const QAccessibleInterface* child) const override
    {
        return child != nullptr && child == link_ ? 0 : -1;
    }
    QString text(QAccessible::Text t) const override
    {
        return t == QAccessible::Name ? name_ : QString();
    }
    void setText(QAccessible::Text, const QString&) override {}
    QRect rect() const override
    {
        return page_ != nullptr && op_ >= 0 ? page_->ScreenRect(page_->WidgetBox(std::size_t(op_)))
                                            : QRect();
    }
    QAccessible::Role role() const override { return QAccessible::Cell; }
    QAccessible::State state() const override
    {
        // A text drawn outside the window (the page goes on below or to the right), or
        // none (an empty box): not showing.
        const QRect box =
            page_ != nullptr && op_ >= 0 ? page_->WidgetBox(std::size_t(op_)) : QRect();
        return PageObjectState(page_, box);
    }
    void* interface_cast(QAccessible::InterfaceType type) override
    {
        return type == QAccessible::TableCellInterface
                   ? static_cast<QAccessibleTableCellInterface*>(this)
                   : nullptr;
    }

    bool isSelected() const override { return false; }
    QList<QAccessibleInterface*> columnHeaderCells() const override
    {
        return header_ != nullptr ? QList<QAccessibleInterface*>{header_}
                                  : QList<QAccessibleInterface*>{};
    }
    QList<QAccessibleInterface*> rowHeaderCells() const override { return {}; }
    int columnIndex() const override { return column_; }
    int rowIndex() const override { return row_; }
    int columnExtent() const override { return 1; }
    int rowExtent() const override { return 1; }
    QAccessibleInterface* table() const override { return table_; }

private:
    PageParts* page_;
    QAccessibleInterface* table_;
    int row_, column_;
    int op_;
    QString name_;
    QAccessibleInterface* header_;
    LinkAccessible* link_ = nullptr;
};

// The page's rows. Every row has every column's cell, empty ones included: the bridge
// to assistive technology relies on a cell for each index below the counts.
class TableAccessible final : public QAccessibleInterface, public QAccessibleTableInterface {
public:
    TableAccessible(PageParts* page, QAccessibleInterface* pane) : page_(page), pane_(pane) {}
    ~TableAccessible() override { Clear(); }

    // The cells of the page now shown.
    void Fill(const Page& page);
    void Detach()
    {
        page_ = nullptr;
        for (CellAccessible* c : cells_)
            c->Detach();
        for (LabelAccessible* l : labels_)
            l->Detach();
    }
    LinkAccessible* LinkOf(std::size_t op) const
    {
        for (CellAccessible* c : cells_)
            if (c->Link() != nullptr && c->Link()->Op() == op)
                return c->Link();
        return nullptr;
    }

    bool isValid() const override { return page_ != nullptr; }
    QObject* object() const override { return nullptr; }
    QWindow* window() const override { return pane_->window(); }
    QAccessibleInterface* childAt(int x, int y) const override
    {
        for (CellAccessible* c : cells_)
            if (c->rect().contains(x, y))
                return c;
        return nullptr;
    }
    QAccessibleInterface* parent() const override { return page_ != nullptr ? pane_ : nullptr; }
    QAccessibleInterface* child(int index) const override
    {
        return index >= 0 && index < int(cells_.size()) ? cells_[std::size_t(index)] : nullptr;
    }
    int childCount() const override { return int(cells_.size()); }
    int indexOfChild(const QAccessibleInterface* child) const override
    {
        const auto it = std::find(cells_.begin(), cells_.end(), child);
        return it == cells_.end() ? -1 : int(it - cells_.begin());
    }
    QString text(QAccessible::Text t) const override
    {
        switch (t) {
        case QAccessible::Name: return caption_ != nullptr ? caption_->text(t) : QString();
        case QAccessible::Description:
            return summary_ != nullptr ? summary_->text(QAccessible::Name) : QString();
        default: return {};
        }
    }
    void setText(QAccessible::Text, const QString&) override {}
    QRect rect() const override
    {
        QRect r;
        for (CellAccessible* c : cells_)
            r = r.united(c->rect());
        return r;
    }
    QAccessible::Role role() const override { return QAccessible::Table; }
    QAccessible::State state() const override
    {
        // The page's text is what a reader reviews on the screen, line by line; the table
        // is its structure, reached through the focus on its links. Said to show, the
        // table would be reviewed too and every row read twice.
        QAccessible::State s;
        s.readOnly = true;
        s.offscreen = true;
        s.invalid = page_ == nullptr;
        return s;
    }
    void* interface_cast(QAccessible::InterfaceType type) override
    {
        return type == QAccessible::TableInterface ? static_cast<QAccessibleTableInterface*>(this)
                                                   : nullptr;
    }

    QAccessibleInterface* caption() const override { return caption_; }
    QAccessibleInterface* summary() const override { return summary_; }
    QAccessibleInterface* cellAt(int row, int column) const override
    {
        if (row < 0 || row >= rows_ || column < 0 || column >= columns_)
            return nullptr;
        return cells_[std::size_t(row * columns_ + column)];
    }
    int selectedCellCount() const override { return 0; }
    QList<QAccessibleInterface*> selectedCells() const override { return {}; }
    QString columnDescription(int column) const override
    {
        QAccessibleInterface* cell = cellAt(0, column);
        const QList<QAccessibleInterface*> headers =
            cell != nullptr ? cell->tableCellInterface()->columnHeaderCells()
                            : QList<QAccessibleInterface*>{};
        return headers.isEmpty() ? QString() : headers.front()->text(QAccessible::Name);
    }
    QString rowDescription(int) const override { return {}; }
    int selectedColumnCount() const override { return 0; }
    int selectedRowCount() const override { return 0; }
    int columnCount() const override { return columns_; }
    int rowCount() const override { return rows_; }
    QList<int> selectedColumns() const override { return {}; }
    QList<int> selectedRows() const override { return {}; }
    bool isColumnSelected(int) const override { return false; }
    bool isRowSelected(int) const override { return false; }
    bool selectRow(int) override { return false; }
    bool selectColumn(int) override { return false; }
    bool unselectRow(int) override { return false; }
    bool unselectColumn(int) override { return false; }
    // The cells are filled from the record when a new page is painted (Fill).
    void modelChange(QAccessibleTableModelChangeEvent*) override {}

private:
    void Clear();

    PageParts* page_;
    QAccessibleInterface* pane_;
    int rows_ = 0, columns_ = 0;
    std::vector<CellAccessible*> cells_;
    std::vector<LabelAccessible*> labels_;  // caption, headers, summary: owned here
    LabelAccessible* caption_ = nullptr;
    LabelAccessible* summary_ = nullptr;
};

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
    const auto label = [&](QAccessible::Role role, QString name, std::vector<std::size_t> ops) {
        auto* l = new LabelAccessible(page_, this, role, std::move(name), std::move(ops));
        labels_.push_back(l);
        return l;
    };
    if (titles > 0)
        caption_ = label(QAccessible::StaticText, page.Lines(0, titles), opsOf(0, titles));
    const std::size_t after = t.firstRow + t.rows;
    if (after < lines.size())
        summary_ = label(QAccessible::StaticText, page.Lines(after, lines.size()),
                         opsOf(after, lines.size()));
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
                cell->SetLink(new LinkAccessible(page_, cell, std::size_t(op), name, row));
            cells_.push_back(cell);
        }
    }
}

// The client window: a pane named after what it shows, holding the page's text.
class PageAccessible final : public QAccessibleWidget,
                             public QAccessibleTextInterface,
                             public PageParts {
public:
    PageAccessible(QWidget* widget, HWND hwnd)
        : QAccessibleWidget(widget, QAccessible::Pane), hwnd_(hwnd), key_(widget)
    {
        Pages()[key_] = this;
    }
    ~PageAccessible() override
    {
        Pages().erase(key_);  // the widget may be gone already
        DropTable(false);
    }

    static std::map<const QWidget*, PageAccessible*>& Pages()
    {
        static std::map<const QWidget*, PageAccessible*> pages;
        return pages;
    }
    static PageAccessible* Of(const QWidget* widget)
    {
        const auto it = Pages().find(widget);
        return it == Pages().end() ? nullptr : it->second;
    }

    QWidget* Widget() const override { return widget(); }
    HWND Hwnd() const override { return hwnd_; }
    const Page& Current() const override
    {
        Build();
        return page_;
    }

    // ---------------------------------------------------------- the tree
    int childCount() const override
    {
        Build();
        return table_ != nullptr ? 1 : 0;
    }
    QAccessibleInterface* child(int index) const override
    {
        Build();
        return index == 0 ? table_ : nullptr;
    }
    int indexOfChild(const QAccessibleInterface* child) const override
    {
        Build();
        return child != nullptr && child == table_ ? 0 : -1;
    }
    QAccessibleInterface* childAt(int x, int y) const override
    {
        Build();
        if (table_ == nullptr)
            return nullptr;
        if (QAccessibleInterface* cell = table_->childAt(x, y))
            return cell;
        return nullptr;
    }
    QAccessibleInterface* focusChild() const override { return FocusedLinkObject(); }
    QAccessible::State state() const override
    {
        QAccessible::State s = QAccessibleWidget::state();
        s.focusable = true;
        return s;
    }
    void* interface_cast(QAccessible::InterfaceType type) override
    {
        if (type == QAccessible::TextInterface)
            return static_cast<QAccessibleTextInterface*>(this);
        return QAccessibleWidget::interface_cast(type);
    }

    // The link object of the focused link, or nullptr.
    LinkAccessible* FocusedLinkObject() const
    {
        Build();
        const winsys::Window* w = winsys::Find(hwnd_);
        const winsys::DrawOp* op = w != nullptr ? winsys::FocusedLink(*w) : nullptr;
        if (op == nullptr || table_ == nullptr)
            return nullptr;
        return table_->LinkOf(std::size_t(op - w->drawing.data()));
    }

    // A new record: the same page moved (nothing to tell: places are read from the
    // record), or a new page, told as a new model of the table.
    void Painted(const winsys::Window& window)
    {
        if (!built_)
            return;                // built from the record when asked
        charactersFresh_ = false;  // the page may have moved
        if (TextsOf(window) == page_.texts)
            return;
        const bool had = table_ != nullptr;
        page_ = ReadPageOf(window);
        if (page_.HasTable() && had) {
            table_->Fill(page_);
            QAccessibleTableModelChangeEvent reset(table_,
                                                   QAccessibleTableModelChangeEvent::ModelReset);
            QAccessible::updateAccessibility(&reset);
            return;
        }
        DropTable(had);
        if (page_.HasTable()) {
            MakeTable();
            QAccessibleEvent added(table_, QAccessible::ObjectCreated);
            QAccessible::updateAccessibility(&added);
        }
    }

    // ---------------------------------------------------------- the text
    void selection(int, int* startOffset, int* endOffset) const override
    {
        *startOffset = *endOffset = 0;
    }
    int selectionCount() const override { return 0; }
    void addSelection(int, int) override {}
    void removeSelection(int) override {}
    void setSelection(int, int, int) override {}
    // At the line of the focused name, else at the top of the page: where reading on
    // starts.
    int cursorPosition() const override
    {
        Build();
        const winsys::Window* w = winsys::Find(hwnd_);
        const winsys::DrawOp* op = w != nullptr ? winsys::FocusedLink(*w) : nullptr;
        if (op == nullptr)
            return 0;
        const std::size_t index = std::size_t(op - w->drawing.data());
        const auto& lines = page_.reading.lines;
        for (std::size_t i = 0; i < lines.size(); ++i)
            if (std::find(lines[i].texts.begin(), lines[i].texts.end(), index) !=
                lines[i].texts.end())
                return page_.lineStart[i];
        return 0;
    }
    void setCursorPosition(int) override {}
    QString text(int startOffset, int endOffset) const override
    {
        Build();
        const int n = int(page_.text.size());
        startOffset = std::clamp(startOffset, 0, n);
        endOffset = endOffset < 0 ? n : std::clamp(endOffset, startOffset, n);
        return page_.text.mid(startOffset, endOffset - startOffset);
    }
    QString textAtOffset(int offset, QAccessible::TextBoundaryType boundary, int* startOffset,
                         int* endOffset) const override
    {
        Build();
        if (!ByLine(boundary))
            return QAccessibleTextInterface::textAtOffset(offset, boundary, startOffset, endOffset);
        return LineText(LineAt(offset), startOffset, endOffset);
    }
    QString textBeforeOffset(int offset, QAccessible::TextBoundaryType boundary, int* startOffset,
                             int* endOffset) const override
    {
        Build();
        if (!ByLine(boundary))
            return QAccessibleTextInterface::textBeforeOffset(offset, boundary, startOffset,
                                                              endOffset);
        return LineText(LineAt(offset) - 1, startOffset, endOffset);
    }
    QString textAfterOffset(int offset, QAccessible::TextBoundaryType boundary, int* startOffset,
                            int* endOffset) const override
    {
        Build();
        if (!ByLine(boundary))
            return QAccessibleTextInterface::textAfterOffset(offset, boundary, startOffset,
                                                             endOffset);
        return LineText(LineAt(offset) + 1, startOffset, endOffset);
    }
    int characterCount() const override
    {
        Build();
        return int(page_.text.size());
    }
    QRect characterRect(int offset) const override;
    int offsetAtPoint(const QPoint& point) const override;
    void scrollToSubstring(int, int) override {}
    QString attributes(int offset, int* startOffset, int* endOffset) const override
    {
        *startOffset = *endOffset = offset;
        return {};
    }

private:
    static bool ByLine(QAccessible::TextBoundaryType boundary)
    {
        // A line is a row or a title: a sentence and a paragraph of the page too.
        return boundary == QAccessible::LineBoundary || boundary == QAccessible::SentenceBoundary ||
               boundary == QAccessible::ParagraphBoundary;
    }
    int LineAt(int offset) const
    {
        const auto& starts = page_.lineStart;
        const auto it = std::upper_bound(starts.begin(), starts.end(), offset);
        return int(it - starts.begin()) - 1;
    }
    QString LineText(int line, int* startOffset, int* endOffset) const
    {
        if (line < 0 || line >= int(page_.lines.size())) {
            *startOffset = *endOffset = -1;
            return {};
        }
        // Without the line's end: the bridge counts the character at the end offset to a
        // range's extents, and the line end has none, where the next line's first has.
        *startOffset = page_.lineStart[std::size_t(line)];
        *endOffset = *startOffset + int(page_.lines[std::size_t(line)].size());
        return page_.text.mid(*startOffset, *endOffset - *startOffset);
    }
    // Where each character of the text stands in the widget, from the last record: a
    // text's characters by their advances; a line's end nowhere.
    const std::vector<QRect>& Characters() const;

    void Build() const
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
    void MakeTable()
    {
        table_ = new TableAccessible(this, this);
        table_->Fill(page_);
    }
    // Forgets the table; a reader that may hold it is told, when asked to.
    void DropTable(bool announce)
    {
        if (table_ == nullptr)
            return;
        const QAccessible::Id id = QAccessible::uniqueId(table_);
        if (announce) {
            QAccessibleEvent gone(table_, QAccessible::ObjectDestroyed);
            QAccessible::updateAccessibility(&gone);
        }
        table_->Detach();
        QAccessible::deleteAccessibleInterface(id);
        table_ = nullptr;
    }

    HWND hwnd_;
    const QWidget* key_;
    mutable Page page_;
    mutable bool built_ = false;
    TableAccessible* table_ = nullptr;
    mutable std::vector<QRect> characters_;
    mutable bool charactersFresh_ = false;
};

const std::vector<QRect>& PageAccessible::Characters() const
{
    if (charactersFresh_)
        return characters_;
    charactersFresh_ = true;
    characters_.assign(page_.text.size(), QRect());
    const QFontMetrics fm(ClientFont());
    for (std::size_t line = 0; line < page_.reading.lines.size(); ++line) {
        const std::vector<std::size_t>& texts = page_.reading.lines[line].texts;
        int at = page_.lineStart[line];
        for (std::size_t t = 0; t < texts.size(); ++t) {
            const Piece& p = page_.pieces.at(texts[t]);
            const QRect box = WidgetBox(texts[t]);
            int x = box.left() + fm.horizontalAdvance(p.drawn.left(p.lead));
            for (const QChar c : p.shown) {
                const int advance = fm.horizontalAdvance(c);
                characters_[std::size_t(at++)] =
                    QRect(x, box.top(), std::max(1, advance), box.height());
                x += advance;
            }
            if (t + 1 < texts.size()) {
                // The blank that joins two texts spans the gap between them.
                const int right = WidgetBox(texts[t + 1]).left();
                characters_[std::size_t(at++)] =
                    QRect(x, box.top(), std::max(1, right - x), box.height());
            }
        }
    }
    return characters_;
}

QRect PageAccessible::characterRect(int offset) const
{
    Build();
    if (offset < 0 || offset >= int(page_.text.size()))
        return {};
    const int line = LineAt(offset);
    const int column = offset - page_.lineStart[std::size_t(line)];
    if (column >= int(page_.lines[std::size_t(line)].size()))
        return {};  // the line's end
    const QRect r = Characters()[std::size_t(offset)];
    const QRect inside = Widget()->rect();
    if (r.intersects(inside)) {
        const QRect shown = r.intersected(inside);
        return QRect(Widget()->mapToGlobal(shown.topLeft()), shown.size());
    }
    // A character the window does not show has no width, just left of the top-level
    // window and at its own height, so that the lines keep their order: a reader that
    // reviews what the window shows passes it by, whatever lies around the page. (Not
    // of no size at all: a range's extents are its characters' united, which leaves
    // those out.)
    const QWidget* top = Widget()->window();
    const int left = top->mapToGlobal(QPoint(0, 0)).x() - 1;
    return QRect(left, Widget()->mapToGlobal(r.topLeft()).y(), 0, 1);
}

int PageAccessible::offsetAtPoint(const QPoint& point) const
{
    Build();
    const QPoint p = Widget()->mapFromGlobal(point);
    const std::vector<QRect>& characters = Characters();
    for (std::size_t i = 0; i < characters.size(); ++i)
        if (characters[i].contains(p))
            return int(i);
    return -1;
}

QWindow* LinkAccessible::window() const { return cell_->window(); }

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
    s.focused = pane != nullptr && pane->FocusedLinkObject() == this && page_->Widget()->hasFocus();
    return s;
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

// ------------------------------------------------------------ menu items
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

}  // namespace

QString PageText(const winsys::DrawOp& op) { return FromCp850(op.text).trimmed(); }

void InstallClientAccessibility()
{
    // Qt forgets its factories with the application; a factory given twice counts once.
    QAccessible::installFactory(MakeInterface);
}

void MarkMenuItem(QAction* action, HWND frame, USHORT command, const QString& path)
{
    QAccessible::installFactory(MakeMenuItemInterface);
    action->setProperty(FRAME_PROPERTY, qulonglong(frame));
    action->setProperty(COMMAND_PROPERTY, uint(command));
    action->setProperty(PATH_PROPERTY, path.toLower());
}

namespace {

// Clients whose view changed (their name did) since their page object was made.
std::set<const QWidget*>& Renewing()
{
    static std::set<const QWidget*> renewing;
    return renewing;
}

// Tells assistive technology where the keyboard focus is: the focused link, else the page.
void TellFocus(QWidget* client, const winsys::Window& window)
{
    if (!QAccessible::isActive() || !client->hasFocus())
        return;
    if (PageAccessible* page = PageAccessible::Of(client)) {
        page->Painted(window);
        if (LinkAccessible* link = page->FocusedLinkObject()) {
            QAccessibleEvent focus(link, QAccessible::Focus);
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
