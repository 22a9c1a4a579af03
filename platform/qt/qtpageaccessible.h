// The objects assistive technology reads of a client window's page, and what they share.
// The window system keeps the record of each client's last paint; it is read as a page
// (winsys::ReadPage) and offered two ways. The client's pane (PageAccessible), named
// after the view, holds the page's text, one line a drawn line, which a reader reads on
// (Say All) and reviews on the screen. Its one child, when the page has rows of names to
// open, is a table (TableAccessible): one cell a drawn text, the names that open another
// view links in their cells (LinkAccessible, whose action double-clicks them), the titles
// above the rows its caption and column headers, what stands below them its description
// (LabelAccessible). Lines and fills say nothing to a reader and are left out. Nothing
// is built while no assistive technology asks. Internal to the Qt driver.
//
// Files: qtpagetext.cpp the page read as text and the pane's text interface,
// qtpagetable.cpp the table with its cells, headers and labels, qtpagelink.cpp the links,
// qtpageaccessible.cpp the pane's tree and life and the events of a client's page.
#pragma once

#include "platform/core/core.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QRect>
#include <QString>

#include <cstddef>
#include <map>
#include <string>
#include <utility>
#include <vector>

class QWidget;

namespace qtdriver {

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
    // The lines from `from` up to `to`, joined by a blank.
    QString Lines(std::size_t from, std::size_t to) const;
};

// Every text the record holds, with its tag: two records show the same page when these
// are equal.
std::vector<std::pair<std::string, LONG>> TextsOf(const winsys::Window& window);
Page ReadPageOf(const winsys::Window& window);

// What the objects of the page share: the client widget and its window.
class PageParts {
public:
    virtual ~PageParts() = default;
    virtual QWidget* Widget() const = 0;
    virtual HWND Hwnd() const = 0;
    virtual const Page& Current() const = 0;

    // A text's box in the client widget's coordinates (y down), from the last record.
    QRect WidgetBox(std::size_t op) const;
    QRect ScreenRect(const QRect& widgetRect) const;
    bool Shows(const QRect& widgetRect) const;
};

// The state of a read-only object of the page whose texts lie in box (the client widget's
// coordinates): invalid once its page has gone, not showing where it is outside the window.
QAccessible::State PageObjectState(const PageParts* page, const QRect& box);

// An object of the page with no children of its own, inside `parent`; gone (invalid,
// parentless) once its page has been detached.
class PageLeaf : public QAccessibleInterface {
public:
    PageLeaf(PageParts* page, QAccessibleInterface* parent) : page_(page), parent_(parent) {}
    void Detach() { page_ = nullptr; }

    bool isValid() const override { return page_ != nullptr; }
    QObject* object() const override { return nullptr; }
    QWindow* window() const override { return parent_->window(); }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }
    QAccessibleInterface* parent() const override { return page_ != nullptr ? parent_ : nullptr; }
    QAccessibleInterface* child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    void setText(QAccessible::Text, const QString&) override {}

protected:
    PageParts* page_;
    QAccessibleInterface* parent_;
};

// The link a drawn name is: inside its cell.
class LinkAccessible final : public PageLeaf, public QAccessibleActionInterface {
public:
    LinkAccessible(PageParts* page, QAccessibleInterface* cell, std::size_t op, QString name,
                   QString row);
    std::size_t Op() const { return op_; }

    QString text(QAccessible::Text t) const override;
    QRect rect() const override;
    QAccessible::Role role() const override { return QAccessible::Link; }
    QAccessible::State state() const override;
    void* interface_cast(QAccessible::InterfaceType type) override;

    QStringList actionNames() const override;
    QString localizedActionName(const QString& name) const override { return name; }
    QString localizedActionDescription(const QString& name) const override;
    void doAction(const QString& name) override;
    QStringList keyBindingsForAction(const QString&) const override { return {}; }

private:
    std::size_t op_;
    QString name_;
    QString row_;
};

// A title of the page outside its rows: the table's caption, a column's header, what
// is said after the rows. Part of the table, not one of its cells. What is said after
// the rows takes the keyboard focus, as Tab reaches it after the links; it is a child of
// the pane, after the table, and like the table not said to show: the page's text is
// what a reader reviews.
class LabelAccessible final : public PageLeaf {
public:
    LabelAccessible(PageParts* page, QAccessibleInterface* parent, QAccessible::Role role,
                    QString name, std::vector<std::size_t> ops, bool focusable = false);
    // One of its texts is the drawn text `op`, and it can take the focus.
    bool Focusable(std::size_t op) const;

    QString text(QAccessible::Text t) const override;
    QRect rect() const override;
    QAccessible::Role role() const override { return role_; }
    QAccessible::State state() const override;

private:
    QRect Box() const;  // where its texts lie, in the client widget

    QAccessible::Role role_;
    QString name_;
    std::vector<std::size_t> ops_;
    bool focusable_;
};

// A cell of the table: one drawn text, or none where a row has no text in the column.
class CellAccessible final : public QAccessibleInterface, public QAccessibleTableCellInterface {
public:
    CellAccessible(PageParts* page, QAccessibleInterface* table, int row, int column, int op,
                   QString name, QAccessibleInterface* header);
    ~CellAccessible() override { Forget(); }

    // The name in it opens another view.
    void SetLink(LinkAccessible* link) { link_ = link; }
    LinkAccessible* Link() const { return link_; }
    int Op() const { return op_; }
    void Detach();
    void Forget();

    bool isValid() const override { return page_ != nullptr; }
    QObject* object() const override { return nullptr; }
    QWindow* window() const override { return table_->window(); }
    QAccessibleInterface* childAt(int x, int y) const override;
    QAccessibleInterface* parent() const override { return page_ != nullptr ? table_ : nullptr; }
    QAccessibleInterface* child(int index) const override { return index == 0 ? link_ : nullptr; }
    int childCount() const override { return link_ != nullptr ? 1 : 0; }
    int indexOfChild(const QAccessibleInterface* child) const override;
    QString text(QAccessible::Text t) const override;
    void setText(QAccessible::Text, const QString&) override {}
    QRect rect() const override;
    QAccessible::Role role() const override { return QAccessible::Cell; }
    QAccessible::State state() const override;
    void* interface_cast(QAccessible::InterfaceType type) override;

    bool isSelected() const override { return false; }
    QList<QAccessibleInterface*> columnHeaderCells() const override;
    QList<QAccessibleInterface*> rowHeaderCells() const override { return {}; }
    int columnIndex() const override { return column_; }
    int rowIndex() const override { return row_; }
    int columnExtent() const override { return 1; }
    int rowExtent() const override { return 1; }
    QAccessibleInterface* table() const override { return table_; }

private:
    QRect Box() const;  // where its text lies, in the client widget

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
    void Detach();
    // The object that takes the keyboard focus when the drawn text `op` has it: its
    // link, or what is said after the rows; nullptr for none.
    QAccessibleInterface* FocusOf(std::size_t op) const;

    bool isValid() const override { return page_ != nullptr; }
    QObject* object() const override { return nullptr; }
    QWindow* window() const override { return pane_->window(); }
    QAccessibleInterface* childAt(int x, int y) const override;
    QAccessibleInterface* parent() const override { return page_ != nullptr ? pane_ : nullptr; }
    QAccessibleInterface* child(int index) const override;
    int childCount() const override { return int(cells_.size()); }
    int indexOfChild(const QAccessibleInterface* child) const override;
    QString text(QAccessible::Text t) const override;
    void setText(QAccessible::Text, const QString&) override {}
    QRect rect() const override;
    QAccessible::Role role() const override { return QAccessible::Table; }
    QAccessible::State state() const override;
    void* interface_cast(QAccessible::InterfaceType type) override;

    QAccessibleInterface* caption() const override { return caption_; }
    QAccessibleInterface* summary() const override { return summary_; }
    QAccessibleInterface* cellAt(int row, int column) const override;
    int selectedCellCount() const override { return 0; }
    QList<QAccessibleInterface*> selectedCells() const override { return {}; }
    QString columnDescription(int column) const override;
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

// The client window: a pane named after what it shows, holding the page's text.
class PageAccessible final : public QAccessibleWidget,
                             public QAccessibleTextInterface,
                             public PageParts {
public:
    PageAccessible(QWidget* widget, HWND hwnd);
    ~PageAccessible() override;

    // The pane of a client widget, while assistive technology holds one.
    static PageAccessible* Of(const QWidget* widget);

    QWidget* Widget() const override { return widget(); }
    HWND Hwnd() const override { return hwnd_; }
    const Page& Current() const override
    {
        Build();
        return page_;
    }

    // ---------------------------------------------------------- the tree
    int childCount() const override;
    QAccessibleInterface* child(int index) const override;
    int indexOfChild(const QAccessibleInterface* child) const override;
    QAccessibleInterface* childAt(int x, int y) const override;
    QAccessibleInterface* focusChild() const override { return FocusedObject(); }
    QAccessible::State state() const override;
    void* interface_cast(QAccessible::InterfaceType type) override;

    // The object of the text that has the keyboard focus (a link, or what is said after
    // the rows), or nullptr.
    QAccessibleInterface* FocusedObject() const;

    // A new record: the same page moved (nothing to tell: places are read from the
    // record), or a new page, told as a new model of the table.
    void Painted(const winsys::Window& window);

    // ---------------------------------------------------------- the text
    void selection(int, int* startOffset, int* endOffset) const override
    {
        *startOffset = *endOffset = 0;
    }
    int selectionCount() const override { return 0; }
    void addSelection(int, int) override {}
    void removeSelection(int) override {}
    void setSelection(int, int, int) override {}
    int cursorPosition() const override;
    // A reader puts the caret where it stopped reading (Say All): the page scrolls that
    // line into view, as the arrow keys would.
    void setCursorPosition(int position) override;
    QString text(int startOffset, int endOffset) const override;
    QString textAtOffset(int offset, QAccessible::TextBoundaryType boundary, int* startOffset,
                         int* endOffset) const override;
    QString textBeforeOffset(int offset, QAccessible::TextBoundaryType boundary, int* startOffset,
                             int* endOffset) const override;
    QString textAfterOffset(int offset, QAccessible::TextBoundaryType boundary, int* startOffset,
                            int* endOffset) const override;
    int characterCount() const override;
    QRect characterRect(int offset) const override;
    int offsetAtPoint(const QPoint& point) const override;
    void scrollToSubstring(int, int) override {}
    QString attributes(int offset, int* startOffset, int* endOffset) const override
    {
        *startOffset = *endOffset = offset;
        return {};
    }

private:
    static std::map<const QWidget*, PageAccessible*>& Pages();
    static bool ByLine(QAccessible::TextBoundaryType boundary);
    int LineAt(int offset) const;  // the drawn line an offset lies in
    // A drawn line's text as the boundary (ByLine) takes it, without the line's end.
    QString LineText(int line, QAccessible::TextBoundaryType boundary, int* startOffset,
                     int* endOffset) const;
    // Where each character of the text stands in the widget, from the last record: a
    // text's characters by their advances; a line's end nowhere.
    const std::vector<QRect>& Characters() const;

    void Build() const;
    void MakeTable();
    // Forgets the table; a reader that may hold it is told, when asked to.
    void DropTable(bool announce);

    HWND hwnd_;
    const QWidget* key_;
    mutable Page page_;
    mutable int caret_ = 0;  // where a reader put the caret on this page
    mutable bool built_ = false;
    TableAccessible* table_ = nullptr;
    mutable std::vector<QRect> characters_;
    mutable bool charactersFresh_ = false;
};

}  // namespace qtdriver
