// Dialogs for assistive technology, where Qt's own objects would read them wrong.
//
// - An entry field answers its text as one run of attributes. Qt's line edit answers an
//   empty run at every offset, from which a reader that builds a line from the runs
//   (Orca) reads it one character short ("1" for "19").
// - The static texts that stand on one line (the same height and place up the dialog)
//   read as that line: the first of them carries the line's texts, left to right, as its
//   name; the others are hidden from the reader, which would otherwise skip them (a key
//   hint beside its line) or read them apart from the line.
// - A dialog whose loose texts (those that label no control) are short is described by
//   them, so that a reader speaks them with the dialog's name when it opens; a reader
//   speaks loose texts of three words or more by themselves.
#include "platform/qt/qtaccessible.h"
#include "platform/qt/qtdialog.h"
#include "platform/qt/qtinternal.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QDialog>
#include <QFontMetrics>
#include <QLabel>
#include <QLineEdit>
#include <QStringList>
#include <QVariant>

#include <algorithm>
#include <vector>

namespace qtdriver {
namespace {

// Loose texts this short describe their dialog.
constexpr int FEWEST_WORDS_READ_ALONE = 3;

// ------------------------------------------------------------- entry fields
class EntryAccessible final : public QAccessibleWidget,
                              public QAccessibleTextInterface,
                              public QAccessibleEditableTextInterface {
public:
    explicit EntryAccessible(QLineEdit* edit) : QAccessibleWidget(edit, QAccessible::EditableText)
    {
        addControllingSignal(QStringLiteral("textChanged(const QString&)"));
        addControllingSignal(QStringLiteral("returnPressed()"));
    }

    QString text(QAccessible::Text t) const override
    {
        if (t == QAccessible::Value)
            return Edit()->text();
        return QAccessibleWidget::text(t);
    }
    void setText(QAccessible::Text t, const QString& text) override
    {
        if (t != QAccessible::Value) {
            QAccessibleWidget::setText(t, text);
            return;
        }
        Edit()->selectAll();
        Edit()->insert(text);
    }
    QAccessible::State state() const override
    {
        QAccessible::State s = QAccessibleWidget::state();
        if (Edit()->isReadOnly())
            s.readOnly = true;
        else
            s.editable = true;
        s.selectableText = true;
        return s;
    }
    void* interface_cast(QAccessible::InterfaceType type) override
    {
        if (type == QAccessible::TextInterface)
            return static_cast<QAccessibleTextInterface*>(this);
        if (type == QAccessible::EditableTextInterface)
            return static_cast<QAccessibleEditableTextInterface*>(this);
        return QAccessibleWidget::interface_cast(type);
    }

    // ------------------------------------------------------ the text
    void selection(int index, int* startOffset, int* endOffset) const override
    {
        *startOffset = *endOffset = 0;
        if (index != 0 || !Edit()->hasSelectedText())
            return;
        *startOffset = Edit()->selectionStart();
        *endOffset = *startOffset + int(Edit()->selectedText().size());
    }
    int selectionCount() const override { return Edit()->hasSelectedText() ? 1 : 0; }
    void addSelection(int startOffset, int endOffset) override
    {
        setSelection(0, startOffset, endOffset);
    }
    void removeSelection(int index) override
    {
        if (index == 0)
            Edit()->deselect();
    }
    void setSelection(int index, int startOffset, int endOffset) override
    {
        if (index == 0)
            Edit()->setSelection(startOffset, endOffset - startOffset);
    }
    int cursorPosition() const override { return Edit()->cursorPosition(); }
    void setCursorPosition(int position) override { Edit()->setCursorPosition(position); }
    QString text(int startOffset, int endOffset) const override
    {
        if (startOffset > endOffset)
            return {};
        return Edit()->text().mid(startOffset, endOffset - startOffset);
    }
    QString textBeforeOffset(int offset, QAccessible::TextBoundaryType boundary, int* startOffset,
                             int* endOffset) const override
    {
        return QAccessibleTextInterface::textBeforeOffset(AtCursor(offset), boundary, startOffset,
                                                          endOffset);
    }
    QString textAfterOffset(int offset, QAccessible::TextBoundaryType boundary, int* startOffset,
                            int* endOffset) const override
    {
        return QAccessibleTextInterface::textAfterOffset(AtCursor(offset), boundary, startOffset,
                                                         endOffset);
    }
    QString textAtOffset(int offset, QAccessible::TextBoundaryType boundary, int* startOffset,
                         int* endOffset) const override
    {
        return QAccessibleTextInterface::textAtOffset(AtCursor(offset), boundary, startOffset,
                                                      endOffset);
    }
    int characterCount() const override { return int(Edit()->text().size()); }
    QRect characterRect(int offset) const override
    {
        // From where the line edit shows its cursor (scrolled as the text is), by the
        // advances of the characters between the cursor and the offset.
        const QString text = Edit()->text();
        if (offset < 0 || offset >= text.size())
            return {};
        const QFontMetrics fm(Edit()->font());
        const QRect cursor = Edit()->inputMethodQuery(Qt::ImCursorRectangle).toRect();
        const int cursorAt = Edit()->cursorPosition();
        const int x = cursor.center().x() + fm.horizontalAdvance(text.left(offset)) -
                      fm.horizontalAdvance(text.left(cursorAt));
        const QRect r(x, cursor.top(), fm.horizontalAdvance(text.at(offset)), cursor.height());
        return QRect(Edit()->mapToGlobal(r.topLeft()), r.size());
    }
    int offsetAtPoint(const QPoint& point) const override
    {
        return Edit()->cursorPositionAt(Edit()->mapFromGlobal(point));
    }
    void scrollToSubstring(int startIndex, int endIndex) override
    {
        Edit()->setCursorPosition(endIndex);
        Edit()->setCursorPosition(startIndex);
    }
    // One run over the whole text: the field has no attributes, and a run must still
    // span the characters it covers.
    QString attributes(int, int* startOffset, int* endOffset) const override
    {
        *startOffset = 0;
        *endOffset = characterCount();
        return {};
    }

    // ------------------------------------------------------ editing, as typing does
    // (the line edit tells the window system of an edit, not of a text set).
    void deleteText(int startOffset, int endOffset) override
    {
        Edit()->setSelection(startOffset, endOffset - startOffset);
        Edit()->del();
    }
    void insertText(int offset, const QString& text) override
    {
        Edit()->setCursorPosition(offset);
        Edit()->insert(text);
    }
    void replaceText(int startOffset, int endOffset, const QString& text) override
    {
        Edit()->setSelection(startOffset, endOffset - startOffset);
        Edit()->insert(text);
    }

private:
    QLineEdit* Edit() const { return static_cast<QLineEdit*>(widget()); }
    // The bridge names the cursor's place -2.
    int AtCursor(int offset) const { return offset == -2 ? cursorPosition() : offset; }
};

// ------------------------------------------------------------- static texts
bool IsText(const Window* w)
{
    return w != nullptr && w->kind == WindowKind::Static && StaticKind(*w) == SS_TEXT;
}

// The dialog's texts on the line of `text` (the same height and place up the dialog),
// left to right.
std::vector<const Window*> LineOf(const Window& text)
{
    std::vector<const Window*> line;
    const Window* dialog = winsys::Find(text.parent);
    if (dialog == nullptr)
        return {&text};
    for (const HWND child : dialog->children) {
        const Window* c = winsys::Find(child);
        if (IsText(c) && c->y == text.y && c->cy == text.cy)
            line.push_back(c);
    }
    std::stable_sort(line.begin(), line.end(),
                     [](const Window* a, const Window* b) { return a->x < b->x; });
    return line;
}

QString Shown(const Window& text) { return FromCp850(text.text); }

QString LineText(const std::vector<const Window*>& line)
{
    QStringList texts;
    for (const Window* w : line)
        texts << Shown(*w);
    return texts.join(QLatin1Char(' '));
}

class DialogTextAccessible final : public QAccessibleWidget {
public:
    explicit DialogTextAccessible(QLabel* label) : QAccessibleWidget(label, QAccessible::StaticText)
    {
    }

    QString text(QAccessible::Text t) const override
    {
        if (t != QAccessible::Name)
            return QAccessibleWidget::text(t);
        if (!widget()->accessibleName().isEmpty())
            return widget()->accessibleName();
        const Window* w = Self();
        if (w == nullptr)
            return Label()->text();
        const std::vector<const Window*> line = LineOf(*w);
        return line.front() == w ? LineText(line) : Shown(*w);
    }
    QAccessible::State state() const override
    {
        QAccessible::State s = QAccessibleWidget::state();
        const Window* w = Self();
        if (w != nullptr && LineOf(*w).front() != w)
            s.invisible = s.offscreen = true;  // read with its line
        return s;
    }
    QList<QPair<QAccessibleInterface*, QAccessible::Relation>>
    relations(QAccessible::Relation match) const override
    {
        auto relations = QAccessibleWidget::relations(match);
        if ((match & QAccessible::Labelled) && Label()->buddy() != nullptr)
            if (QAccessibleInterface* buddy =
                    QAccessible::queryAccessibleInterface(Label()->buddy()))
                relations.append({buddy, QAccessible::Labelled});
        return relations;
    }

private:
    QLabel* Label() const { return static_cast<QLabel*>(widget()); }
    const Window* Self() const
    {
        const Window* w = winsys::Find(HandleOf(widget()));
        return IsText(w) ? w : nullptr;
    }
};

// ------------------------------------------------------------------ dialogs
int Words(const QString& text)
{
    return int(text.split(QLatin1Char(' '), Qt::SkipEmptyParts).size());
}

// The lines of the dialog's texts that label no control, top to bottom.
QStringList LooseLines(const Window& dialog)
{
    std::vector<const Window*> leaders;
    for (const HWND child : dialog.children) {
        const Window* c = winsys::Find(child);
        if (!IsText(c))
            continue;
        const auto* label = qobject_cast<QLabel*>(WidgetFor(child));
        if (label != nullptr && label->buddy() != nullptr)
            continue;
        if (LineOf(*c).front() == c)
            leaders.push_back(c);
    }
    std::stable_sort(leaders.begin(), leaders.end(),
                     [](const Window* a, const Window* b) { return a->y > b->y; });
    QStringList lines;
    for (const Window* w : leaders)
        if (const QString text = LineText(LineOf(*w)).simplified(); !text.isEmpty())
            lines << text;
    return lines;
}

class DialogAccessible final : public QAccessibleWidget {
public:
    explicit DialogAccessible(QWidget* dialog) : QAccessibleWidget(dialog, QAccessible::Dialog) {}

    QString text(QAccessible::Text t) const override
    {
        if (t != QAccessible::Description || !widget()->accessibleDescription().isEmpty())
            return QAccessibleWidget::text(t);
        const Window* dialog = winsys::Find(HandleOf(widget()));
        if (dialog == nullptr)
            return {};
        const QStringList lines = LooseLines(*dialog);
        const bool allShort = std::all_of(lines.begin(), lines.end(), [](const QString& line) {
            return Words(line) < FEWEST_WORDS_READ_ALONE;
        });
        return allShort ? lines.join(QLatin1Char(' ')) : QString();
    }
};

// ------------------------------------------------------------------ factory
QAccessibleInterface* MakeDialogInterface(const QString& className, QObject* object)
{
    if (object == nullptr || !object->isWidgetType())
        return nullptr;
    auto* widget = static_cast<QWidget*>(object);
    const HWND hwnd = HandleOf(widget);
    const Window* w = winsys::Find(hwnd);
    // Asked while its widget is being made, before the driver has recorded it as the
    // window's.
    const QWidget* shown = WidgetFor(hwnd);
    if (w == nullptr || (shown != nullptr && shown != widget))
        return nullptr;
    if (className == QLatin1String("QLineEdit") && w->kind == WindowKind::Entry)
        return new EntryAccessible(static_cast<QLineEdit*>(widget));
    if (className == QLatin1String("QLabel") && IsText(w))
        return new DialogTextAccessible(static_cast<QLabel*>(widget));
    if (className == QLatin1String("QDialog") && w->kind == WindowKind::Dialog)
        return new DialogAccessible(widget);
    return nullptr;
}

}  // namespace

void InstallDialogAccessibility()
{
    // Asked before Qt's own factory, which the application installed first.
    QAccessible::installFactory(MakeDialogInterface);
}

}  // namespace qtdriver
