// Dialogs and their controls: the dialog window, static texts, icons and background
// rectangles, entry fields, list boxes and push buttons, and what they show.
#include "platform/qt/qtdialog.h"
#include "platform/qt/qtaccessible.h"
#include "platform/qt/qtinternal.h"

#include <QCloseEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPaintEvent>
#include <QPainter>
#include <QPushButton>
#include <QStyle>
#include <QStyleOptionFocusRect>

namespace qtdriver {
namespace {

constexpr int DIALOG_BORDER = 3;  // what the drawn border of a dialog takes
constexpr int SMALLEST_ICON = 16;

// An entry field or a list is named after the text control just before it in the
// dialog ("Year:", "Bowls"), as a reader announces it, and that label points at it.
void NameByLabel(const Window& control, QWidget* widget)
{
    const Window* dialog = winsys::Find(control.parent);
    if (dialog == nullptr)
        return;
    const auto at = std::find(dialog->children.begin(), dialog->children.end(), control.hwnd);
    for (auto it = at; it != dialog->children.begin();) {
        const Window* c = winsys::Find(*--it);
        if (c == nullptr)
            continue;
        if (c->kind != WindowKind::Static)
            return;  // the text before another control is that one's
        if (StaticKind(*c) != SS_TEXT)
            continue;
        widget->setAccessibleName(FromCp850(c->text).remove(QLatin1Char('~')));
        if (auto* label = qobject_cast<QLabel*>(WidgetFor(c->hwnd)))
            label->setBuddy(widget);
        return;
    }
}

}  // namespace

ULONG StaticKind(const Window& w) { return w.style & 0xFF; }

QWidget* QtDriver::MakeControl(const Window& w, QWidget* parent)
{
    const HWND hwnd = w.hwnd;
    switch (w.kind) {
    case WindowKind::Static: {
        if (StaticKind(w) == SS_BKGNDRECT) {
            auto* background = new BackgroundWidget(parent);
            background->lower();
            SetHandle(background, hwnd);
            return background;
        }
        auto* label = new QLabel(parent);
        SetHandle(label, hwnd);
        label->setTextFormat(Qt::PlainText);
        label->setWordWrap(false);
        if (StaticKind(w) != SS_ICON) {
            label->setAlignment(((w.style & DT_CENTER) ? Qt::AlignHCenter : Qt::AlignLeft) |
                                Qt::AlignTop);
        }
        return label;
    }
    case WindowKind::Entry: {
        auto* edit = new QLineEdit(parent);
        SetHandle(edit, hwnd);
        QObject::connect(edit, &QLineEdit::textEdited, edit,
                         [this, hwnd](const QString& text) { ReportEntry(hwnd, text); });
        NameByLabel(w, edit);
        return edit;
    }
    case WindowKind::ListBox: {
        auto* list = new ListWidget(hwnd, parent, [this, hwnd](int row, bool doubleClick) {
            ReportRow(hwnd, row, doubleClick);
        });
        NameByLabel(w, list);
        return list;
    }
    case WindowKind::Button: {
        auto* button = new QPushButton(parent);
        SetHandle(button, hwnd);
        button->setAutoDefault(false);
        button->setDefault(false);
        QObject::connect(button, &QPushButton::clicked, button,
                         [hwnd] { winsys::input::ButtonPressed(hwnd); });
        return button;
    }
    default: return nullptr;
    }
}

void QtDriver::PlaceIcon(const Window& w, QLabel* label)
{
    // The icon at its own size, its bottom-left corner where the window's is. Where the
    // dialog has no room for that above the corner (small dialog units), it is shown
    // smaller, so that it stays inside the dialog's border.
    const ICONDEF* icon = w.icon;  // which icon, the core has decided
    if (icon == nullptr)
        return;
    int side = std::max<int>(icon->cx, icon->cy);
    if (const Window* dialog = winsys::Find(w.parent)) {
        const int room = dialog->cy - DIALOG_BORDER - w.y;
        side = std::clamp(room, std::min(side, SMALLEST_ICON), side);
    }
    QImage image = IconImage(*icon);
    if (side != std::max<int>(icon->cx, icon->cy))
        image = image.scaled(side, side, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    label->setPixmap(QPixmap::fromImage(image));
    const QRect r = QtRect(w);
    label->setGeometry(QRect(QPoint(r.left(), r.bottom() + 1 - image.height()), image.size()));
}

void QtDriver::ShowItems(const Window& w)
{
    auto* list = static_cast<QListWidget*>(Widget(w.hwnd));
    if (list == nullptr)
        return;
    {
        const QSignalBlocker block(list);
        list->clear();
        QStringList items;
        items.reserve(static_cast<qsizetype>(w.items.size()));
        for (const std::string& item : w.items)
            items.append(FromCp850(item));
        list->addItems(items);
    }
    shown_[w.hwnd].rows = Echoes<SHORT>{};
    ShowSelection(w);
}

void QtDriver::ShowSelection(const Window& w)
{
    auto* list = static_cast<QListWidget*>(Widget(w.hwnd));
    if (list == nullptr)
        return;
    Shown& shown = shown_[w.hwnd];
    if (shown.rows.Consume(w.selection))
        return;
    const QSignalBlocker block(list);
    shown.lastRow = w.selection;
    if (w.selection >= 0 && w.selection < list->count()) {
        list->setCurrentRow(w.selection);
        list->scrollToItem(list->item(w.selection));
    } else {
        list->clearSelection();
        list->setCurrentItem(nullptr);
    }
}

// ----------------------------------------------------------------- dialog
namespace {

Qt::WindowFlags DialogFlags(bool titleBar, bool systemMenu)
{
    if (!titleBar)
        return Qt::Dialog | Qt::FramelessWindowHint;
    if (systemMenu)
        return Qt::Dialog;
    // A title bar alone: no close button (Escape cancels).
    return Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint;
}

}  // namespace

DialogWidget::DialogWidget(HWND hwnd, bool titleBar, bool systemMenu, QWidget* parent)
    : UnmappedOnHide<QDialog>(parent, DialogFlags(titleBar, systemMenu)),
      hwnd_(hwnd),
      titleBar_(titleBar)
{
    SetHandle(this, hwnd);
    InstallDialogAccessibility();
    setWindowModality(Qt::ApplicationModal);
    setSizeGripEnabled(false);
    setAttribute(Qt::WA_QuitOnClose, false);
}

void DialogWidget::closeEvent(QCloseEvent* event)
{
    event->ignore();
    winsys::input::Close(hwnd_);
}

void DialogWidget::paintEvent(QPaintEvent* event)
{
    QDialog::paintEvent(event);
    if (titleBar_)
        return;
    // No title bar, so no decoration from the desktop either: draw a dialog border.
    QPainter painter(this);
    const QPalette& pal = palette();
    painter.setPen(QPen(pal.color(QPalette::Dark), 1));
    painter.drawRect(rect().adjusted(0, 0, -1, -1));
    painter.setPen(QPen(pal.color(QPalette::Mid), 1));
    painter.drawRect(rect().adjusted(2, 2, -3, -3));
}

// -------------------------------------------------------------------- list
ListWidget::ListWidget(HWND hwnd, QWidget* parent,
                       std::function<void(int row, bool doubleClick)> chosen)
    : QListWidget(parent), chosen_(std::move(chosen))
{
    SetHandle(this, hwnd);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setUniformItemSizes(true);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    connect(this, &QAbstractItemView::doubleClicked, this, [this](const QModelIndex& index) {
        if (index.isValid())
            chosen_(index.row(), true);
    });
}

void ListWidget::Chosen()
{
    const int row = currentRow();
    if (row >= 0 && currentItem() != nullptr && currentItem()->isSelected())
        chosen_(row, false);
}

void ListWidget::keyPressEvent(QKeyEvent* event)
{
    QListWidget::keyPressEvent(event);
    Chosen();
}

void ListWidget::mousePressEvent(QMouseEvent* event)
{
    QListWidget::mousePressEvent(event);
    Chosen();
}

void ListWidget::mouseMoveEvent(QMouseEvent* event)
{
    QListWidget::mouseMoveEvent(event);
    if (event->buttons() & Qt::LeftButton)
        Chosen();
}

void ListWidget::mouseReleaseEvent(QMouseEvent* event)
{
    QListWidget::mouseReleaseEvent(event);
    Chosen();
}

void ListWidget::focusInEvent(QFocusEvent* event)
{
    // Taking the focus, Qt makes the first row current; with nothing selected, the
    // first key down should reach the first row, as the core's list has it.
    const bool hadCurrent = currentIndex().isValid();
    QListWidget::focusInEvent(event);
    if (!hadCurrent && selectedItems().isEmpty() && selectionModel() != nullptr) {
        const QSignalBlocker block(this);
        selectionModel()->setCurrentIndex(QModelIndex(), QItemSelectionModel::NoUpdate);
    }
    viewport()->update();
}

void ListWidget::focusOutEvent(QFocusEvent* event)
{
    QListWidget::focusOutEvent(event);
    viewport()->update();
}

void ListWidget::paintEvent(QPaintEvent* event)
{
    QListWidget::paintEvent(event);
    // The style marks the focus on the current row; with no current row it would mark
    // nothing. The focus then shows on the first row, where the first key goes (on the
    // whole list when it is empty), as the style draws a focus frame.
    if (!hasFocus() || currentIndex().isValid())
        return;
    QPainter painter(viewport());
    QStyleOptionFocusRect option;
    option.initFrom(this);
    option.rect = count() > 0 ? visualItemRect(item(0)) : viewport()->rect();
    option.backgroundColor = palette().color(QPalette::Base);
    style()->drawPrimitive(QStyle::PE_FrameFocusRect, &option, &painter, this);
}

BackgroundWidget::BackgroundWidget(QWidget* parent) : QWidget(parent)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void BackgroundWidget::paintEvent(QPaintEvent* event)
{
    QPainter painter(this);
    painter.fillRect(event->rect(), palette().color(QPalette::Window));
}

}  // namespace qtdriver
