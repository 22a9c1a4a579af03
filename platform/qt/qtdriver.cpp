// The Qt driver: mirrors the core's windows in Qt widgets and reports the user's input
// through winsys::input. The core holds all state; whatever a widget shows comes from
// it, and whatever the user does goes back to it as input.
#include "qtdriver.h"
#include "beep.h"
#include "qtwidgets.h"

#include <QApplication>
#include <QFontDatabase>
#include <QFontInfo>
#include <QFontMetrics>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <QToolButton>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <map>
#include <optional>
#include <set>
#include <string_view>
#include <unordered_map>
#include <utility>

namespace qtdriver {
namespace {

using winsys::Change;
using winsys::Window;
using winsys::WindowKind;

// Values the core has been told of but may not have taken yet. When the core reports a
// value that the user has already gone past, the widget keeps what the user did. They
// are forgotten whenever the core is idle again: it has taken everything by then.
template <typename T>
class Echoes {
public:
    void Sent(const T& value) { sent_.push_back(value); }
    // True when `value` is one that was sent: the core is catching up, nothing to show.
    bool Consume(const T& value)
    {
        const auto it = std::find(sent_.begin(), sent_.end(), value);
        if (it == sent_.end()) {
            sent_.clear();
            return false;
        }
        sent_.erase(sent_.begin(), it + 1);
        return true;
    }

private:
    std::deque<T> sent_;
};

struct Shown {
    QPointer<QWidget> widget;
    WindowKind kind = WindowKind::Client;
    Echoes<std::string> texts;     // entry texts typed
    Echoes<SHORT> rows;            // list rows chosen
    SHORT lastRow = LIT_NONE;      // the row the list last reported or was shown
    bool answered = false;         // message boxes
};

constexpr int kDialogBorder = 3;   // what the drawn border of a dialog takes
constexpr int kSmallestIcon = 16;

bool IsTopLevel(WindowKind kind)
{
    return kind == WindowKind::Frame || kind == WindowKind::Dialog || kind == WindowKind::MessageBox;
}

// "~" marks a mnemonic; a literal "&" must not become one.
QString MnemonicText(const char* text)
{
    QString out;
    if (text == nullptr)
        return out;
    const QString in = FromCp850(text, static_cast<int>(std::strlen(text)));
    for (const QChar ch : in) {
        if (ch == QLatin1Char('~'))
            out += QLatin1Char('&');
        else if (ch == QLatin1Char('&'))
            out += QStringLiteral("&&");
        else
            out += ch;
    }
    return out;
}

const ICONDEF* IconById(ULONG id)
{
    for (LONG i = 0; i < moduleResources.iconCount; ++i)
        if (moduleResources.icons[i].id == id)
            return &moduleResources.icons[i];
    return nullptr;
}

// The icon a static icon control names: its text is 0xFF and the id, low byte first.
const ICONDEF* IconOfControl(const Window& w)
{
    if (w.icon != nullptr)
        return w.icon;
    ULONG id = 1;
    if (w.text.size() >= 2 && static_cast<unsigned char>(w.text[0]) == 0xFF) {
        id = static_cast<unsigned char>(w.text[1]);
        if (w.text.size() >= 3)
            id |= static_cast<ULONG>(static_cast<unsigned char>(w.text[2])) << 8;
    }
    return IconById(id);
}

ULONG StaticKind(const Window& w)
{
    return w.style & 0xFF;
}

// One font's metrics and the widths of texts in it. The views measure the same few
// hundred names and numbers on every paint; each is shaped once and then looked up.
class FontMeasure {
public:
    // Measures `font` from now on; what was kept for another font is forgotten.
    void Use(const QFont& font)
    {
        if (font_ && *font_ == font)
            return;
        Reset();
        font_ = font;
        metrics_.emplace(font);
    }

    void Reset()
    {
        widths_.clear();
        fontMetrics_.reset();
        metrics_.reset();
        font_.reset();
    }

    const FONTMETRICS& Metrics()
    {
        if (!fontMetrics_)
            fontMetrics_ = Measure();
        return *fontMetrics_;
    }

    LONG Width(const char* text, LONG count)
    {
        const std::string_view bytes(text, static_cast<std::size_t>(count));
        const auto it = widths_.find(bytes);
        if (it != widths_.end())
            return it->second;
        if (widths_.size() >= kMostWidths)
            widths_.clear();   // not the usual few hundred texts: start again
        const LONG width = metrics_->horizontalAdvance(FromCp850(text, count));
        widths_.emplace(std::string(bytes), width);
        return width;
    }

private:
    static constexpr std::size_t kMostWidths = 4096;

    struct BytesHash {
        using is_transparent = void;
        std::size_t operator()(std::string_view bytes) const { return std::hash<std::string_view>{}(bytes); }
    };

    FONTMETRICS Measure() const
    {
        const QFontMetrics& fm = *metrics_;
        const QFontInfo info(*font_);
        FONTMETRICS m{};
        const std::string face = ToCp850(info.family());
        std::strncpy(m.szFacename, face.c_str(), sizeof m.szFacename - 1);
        m.lEmHeight = info.pixelSize();
        m.lXHeight = fm.xHeight();
        m.lMaxAscender = fm.ascent();
        m.lMaxDescender = fm.descent();
        m.lInternalLeading = std::max(0, fm.ascent() + fm.descent() - info.pixelSize());
        m.lExternalLeading = fm.leading();
        m.lAveCharWidth = info.fixedPitch() ? fm.horizontalAdvance(QLatin1Char('x')) : fm.averageCharWidth();
        m.lMaxCharInc = fm.maxWidth();
        m.lMaxBaselineExt = fm.lineSpacing();
        return m;
    }

    std::optional<QFont> font_;
    std::optional<QFontMetrics> metrics_;
    std::optional<FONTMETRICS> fontMetrics_;
    std::unordered_map<std::string, LONG, BytesHash, std::equal_to<>> widths_;
};

class QtDriver final : public winsys::Driver, public QObject {
public:
    void Start() override;
    void Stop() override;
    LONG ScreenWidth() override;
    LONG ScreenHeight() override;
    winsys::FrameMetrics QueryFrameMetrics(const Window& frame) override;
    FONTMETRICS QueryFontMetrics(const Window& window) override;
    LONG TextWidth(const Window& window, const char* text, LONG count) override;
    void DialogFontUnits(LONG& avgCharWidth, LONG& charHeight) override;
    void Created(const Window& window) override;
    void Destroyed(const Window& window) override;
    void Changed(const Window& window, Change what) override;
    void ModalStarted(const Window& window) override;
    void ModalEnded(const Window& window) override;
    bool WaitForInput() override;
    void Beep(ULONG frequency, ULONG durationMs) override;
    void SetPointer(LONG systemPointerId) override;


    QWidget* Widget(HWND hwnd) const;
    const QFont& Font();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void EnsureApplication();
    QWidget* Make(const Window& w, QWidget* parent);
    QMenuBar* MakeMenuBar(const MENUDEF* menu, HWND frame, QWidget* parent);
    void Sync(const Window& w);
    void Place(const Window& w);
    void PlaceChildren(const Window& w);
    void PlaceIcon(const Window& w, QLabel* label);
    void ShowVisibility(const Window& w);
    void ShowText(const Window& w);
    void ShowEnabled(const Window& w);
    void ShowItems(const Window& w);
    void ShowSelection(const Window& w);
    void ShowFocus();
    void CentreOverMainWindow(QWidget* box);
    QRect QtRect(const Window& w);
    QWidget* OwnerWindow(const Window& w) const;
    void ReportFrameGeometry();
    void ReportRow(HWND list, int row, bool doubleClick);
    void ReportEntry(HWND entry, const QString& text);
    void Answer(HWND box);
    int MenuHeight(const Window& frame);
    FontMeasure& MeasureFor(const Window& window);

    QApplication* ownApp_ = nullptr;
    std::unordered_map<HWND, Shown> shown_;
    std::set<HWND> modal_;
    Echoes<HWND> focus_;
    std::optional<QFont> font_;
    FontMeasure clientMeasure_;   // the client font
    FontMeasure dialogMeasure_;   // the application's font, as it is now
    std::map<const MENUDEF*, int> menuHeights_;
    bool waitCursor_ = false;
    bool userGeometry_ = false;     // frame geometry reported that the core may not have taken
    std::set<HWND> unsettled_;      // frames whose core geometry came while it was
};

QtDriver& Instance()
{
    static QtDriver driver;
    return driver;
}

// ------------------------------------------------------------ life cycle
void QtDriver::EnsureApplication()
{
    if (QCoreApplication::instance() != nullptr)
        return;
    const auto set = [](const char* name) {
        const char* value = std::getenv(name);
        return value != nullptr && *value != '\0';
    };
    if (!set("DISPLAY") && !set("WAYLAND_DISPLAY") && !set("QT_QPA_PLATFORM")) {
        std::fputs("talvo: no display to show the window on (DISPLAY is not set)\n", stderr);
        std::exit(1);
    }
    static int argc = 1;
    static char name[] = "talvo";
    static char* argv[] = {name, nullptr};
    ownApp_ = new QApplication(argc, argv);
    QApplication::setQuitOnLastWindowClosed(false);
}

void QtDriver::Start()
{
    EnsureApplication();
    qApp->installEventFilter(this);
}

void QtDriver::Stop()
{
    std::vector<QPointer<QWidget>> windows;
    for (auto& [hwnd, shown] : shown_)
        if (shown.widget && shown.widget->isWindow())
            windows.push_back(shown.widget);
    shown_.clear();
    modal_.clear();
    for (const QPointer<QWidget>& w : windows)
        delete w.data();   // a window deleted with its parent is already null
    if (waitCursor_ && qApp != nullptr)
        QGuiApplication::restoreOverrideCursor();
    waitCursor_ = false;
    font_.reset();
    clientMeasure_.Reset();
    dialogMeasure_.Reset();
    menuHeights_.clear();
    if (QCoreApplication::instance() != nullptr)
        QCoreApplication::instance()->removeEventFilter(this);
    delete ownApp_;
    ownApp_ = nullptr;
}

bool QtDriver::WaitForInput()
{
    if (QCoreApplication::instance() == nullptr)
        return false;
    // The core is idle: it has taken every input given so far. No echo of the user's
    // input is still to come, and the frame geometry it holds is what the windows show.
    userGeometry_ = false;
    focus_ = Echoes<HWND>{};
    for (auto& [hwnd, shown] : shown_) {
        shown.texts = Echoes<std::string>{};
        shown.rows = Echoes<SHORT>{};
    }
    for (const HWND frame : std::exchange(unsettled_, {}))
        if (const Window* w = winsys::Find(frame))
            Place(*w);
    QCoreApplication::processEvents(QEventLoop::AllEvents);
    ReportFrameGeometry();
    while (!winsys::HasPendingWork()) {
        if (QCoreApplication::closingDown())
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
        ReportFrameGeometry();
    }
    return true;
}

// ----------------------------------------------------------------- metrics
LONG QtDriver::ScreenWidth()
{
    EnsureApplication();
    const QScreen* screen = QGuiApplication::primaryScreen();
    return screen != nullptr ? screen->geometry().width() : 1024;
}

LONG QtDriver::ScreenHeight()
{
    EnsureApplication();
    const QScreen* screen = QGuiApplication::primaryScreen();
    return screen != nullptr ? screen->geometry().height() : 768;
}

const QFont& QtDriver::Font()
{
    EnsureApplication();
    if (!font_) {
        QFont font(QStringLiteral("DejaVu Sans Mono"));
        font.setPointSize(10);
        font.setStyleHint(QFont::Monospace);
        font.setFixedPitch(true);
        // Whole-pixel advances, so that text keeps to the column grid of the views.
        font.setHintingPreference(QFont::PreferFullHinting);
        if (!QFontInfo(font).fixedPitch())
            font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
        font_ = font;
    }
    return *font_;
}

int QtDriver::MenuHeight(const Window& frame)
{
    const MENUDEF* menu = frame.menu;
    const auto it = menuHeights_.find(menu);
    if (it != menuHeights_.end())
        return it->second;
    int height = -1;
    // The frame's own bar, where it is built already; else one built as it will be.
    if (menu != nullptr) {
        for (const HWND child : frame.children) {
            const Window* c = winsys::Find(child);
            if (c == nullptr || c->kind != WindowKind::Menu || (c->menu != nullptr ? c->menu : menu) != menu)
                continue;
            if (const auto* bar = qobject_cast<const QMenuBar*>(Widget(child)))
                height = bar->sizeHint().height();
            break;
        }
    }
    if (height < 0) {
        QWidget holder;
        QMenuBar* bar = MakeMenuBar(menu, NULLHANDLE, &holder);
        if (menu == nullptr)
            bar->addMenu(QStringLiteral("&Menu"));
        height = bar->sizeHint().height();
    }
    menuHeights_[menu] = height;
    return height;
}

winsys::FrameMetrics QtDriver::QueryFrameMetrics(const Window& frame)
{
    EnsureApplication();
    winsys::FrameMetrics m;
    m.border = 0;        // the desktop's window manager draws borders and title
    m.titleHeight = 0;
    m.menuHeight = MenuHeight(frame);
    m.scrollBarSize = QApplication::style()->pixelMetric(QStyle::PM_ScrollBarExtent);
    return m;
}

FontMeasure& QtDriver::MeasureFor(const Window& window)
{
    EnsureApplication();
    if (window.kind == WindowKind::Client) {
        clientMeasure_.Use(Font());
        return clientMeasure_;
    }
    dialogMeasure_.Use(QApplication::font());
    return dialogMeasure_;
}

FONTMETRICS QtDriver::QueryFontMetrics(const Window& window)
{
    return MeasureFor(window).Metrics();
}

LONG QtDriver::TextWidth(const Window& window, const char* text, LONG count)
{
    if (text == nullptr || count <= 0)
        return 0;
    return MeasureFor(window).Width(text, count);
}

void QtDriver::DialogFontUnits(LONG& avgCharWidth, LONG& charHeight)
{
    EnsureApplication();
    const QFontMetrics fm(QApplication::font());
    avgCharWidth = fm.averageCharWidth();
    charHeight = fm.height();
}

// ----------------------------------------------------------------- windows
QWidget* QtDriver::Widget(HWND hwnd) const
{
    const auto it = shown_.find(hwnd);
    return it == shown_.end() ? nullptr : it->second.widget.data();
}

QWidget* QtDriver::OwnerWindow(const Window& w) const
{
    // Dialogs and boxes stay above the window they belong to: the owner's, else the
    // main window.
    for (const HWND candidate : {w.owner, winsys::MainFrame()}) {
        if (candidate == w.hwnd)
            continue;
        if (QWidget* widget = Widget(candidate))
            return widget->window();
    }
    return nullptr;
}

QRect QtDriver::QtRect(const Window& w)
{
    LONG parentHeight = 0;
    if (IsTopLevel(w.kind)) {
        parentHeight = ScreenHeight();
    } else if (const Window* parent = winsys::Find(w.parent)) {
        parentHeight = parent->cy;
    }
    return QRect(w.x, parentHeight - (w.y + w.cy), std::max<LONG>(w.cx, 0), std::max<LONG>(w.cy, 0));
}

QMenuBar* QtDriver::MakeMenuBar(const MENUDEF* menu, HWND frame, QWidget* parent)
{
    auto* bar = new QMenuBar(parent);
    bar->setNativeMenuBar(false);
    if (menu == nullptr)
        return bar;
    QMenu* pullDown = nullptr;
    const auto choose = [frame](USHORT id) {
        return [frame, id] {
            if (frame != NULLHANDLE)
                winsys::input::MenuChosen(frame, id);
        };
    };
    for (LONG i = 0; i < menu->count; ++i) {
        const MENUITEMDEF& item = menu->items[i];
        const QString text = MnemonicText(item.text);
        const bool enabled = (item.attribute & MIA_DISABLED) == 0;
        if (item.level == 0) {
            pullDown = nullptr;
            if (item.style & MIS_BUTTONSEPARATOR) {
                // A button at the right end of the bar, after a separator bar.
                auto* corner = new QWidget(bar);
                auto* row = new QHBoxLayout(corner);
                row->setContentsMargins(0, 0, 2, 0);
                row->setSpacing(2);
                auto* line = new QFrame(corner);
                line->setFrameShape(QFrame::VLine);
                line->setFrameShadow(QFrame::Sunken);
                auto* button = new QToolButton(corner);
                button->setText(text);
                button->setAutoRaise(true);
                button->setFocusPolicy(Qt::NoFocus);
                button->setEnabled(enabled);
                QObject::connect(button, &QToolButton::clicked, bar, choose(item.id));
                row->addWidget(line);
                row->addWidget(button);
                bar->setCornerWidget(corner, Qt::TopRightCorner);
            } else if (item.style & MIS_SUBMENU) {
                pullDown = bar->addMenu(text);
                pullDown->menuAction()->setEnabled(enabled);
            } else if (item.style & MIS_SEPARATOR) {
                bar->addSeparator();
            } else {
                QAction* action = bar->addAction(text);
                action->setEnabled(enabled);
                QObject::connect(action, &QAction::triggered, bar, choose(item.id));
            }
        } else if (pullDown != nullptr) {
            if (item.style & MIS_SEPARATOR) {
                pullDown->addSeparator();
            } else {
                // The text after "\t" is shown at the right as the key's name; no
                // shortcut is installed: the core handles accelerators.
                QAction* action = pullDown->addAction(text);
                action->setEnabled(enabled);
                QObject::connect(action, &QAction::triggered, bar, choose(item.id));
            }
        }
    }
    return bar;
}

QWidget* QtDriver::Make(const Window& w, QWidget* parent)
{
    const HWND hwnd = w.hwnd;
    switch (w.kind) {
    case WindowKind::Frame: {
        auto* frame = new FrameWidget(hwnd);
        if (w.icon != nullptr)
            frame->setWindowIcon(QIcon(QPixmap::fromImage(IconImage(*w.icon))));
        return frame;
    }
    case WindowKind::Client:
        return new ClientWidget(hwnd, parent);
    case WindowKind::ScrollBar:
        return new ScrollBarWidget(hwnd, w.vertical, parent);
    case WindowKind::Menu: {
        const Window* frame = winsys::Find(w.parent);
        const MENUDEF* menu = w.menu != nullptr ? w.menu : (frame != nullptr ? frame->menu : nullptr);
        QMenuBar* bar = MakeMenuBar(menu, w.parent, parent);
        SetHandle(bar, hwnd);
        return bar;
    }
    case WindowKind::Dialog:
        return new DialogWidget(hwnd, (w.frameFlags & FCF_TITLEBAR) != 0, (w.frameFlags & FCF_SYSMENU) != 0,
                                OwnerWindow(w));
    case WindowKind::MessageBox: {
        auto* box = new QMessageBox(OwnerWindow(w));
        SetHandle(box, hwnd);
        box->setWindowModality(Qt::ApplicationModal);
        box->setTextFormat(Qt::PlainText);
        box->setIcon((w.boxStyle & MB_ICONEXCLAMATION) ? QMessageBox::Warning : QMessageBox::NoIcon);
        box->setStandardButtons(QMessageBox::Ok);
        box->setDefaultButton(QMessageBox::Ok);
        box->setEscapeButton(QMessageBox::Ok);
        QObject::connect(box, &QDialog::finished, box, [this, hwnd] { Answer(hwnd); });
        return box;
    }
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
            label->setAlignment(((w.style & DT_CENTER) ? Qt::AlignHCenter : Qt::AlignLeft) | Qt::AlignTop);
        }
        return label;
    }
    case WindowKind::Entry: {
        auto* edit = new QLineEdit(parent);
        SetHandle(edit, hwnd);
        QObject::connect(edit, &QLineEdit::textEdited, edit,
                         [this, hwnd](const QString& text) { ReportEntry(hwnd, text); });
        return edit;
    }
    case WindowKind::ListBox: {
        return new ListWidget(hwnd, parent,
                              [this, hwnd](int row, bool doubleClick) { ReportRow(hwnd, row, doubleClick); });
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
    case WindowKind::Desktop:
    case WindowKind::TitleBar:
        return nullptr;   // drawn by the desktop
    }
    return nullptr;
}

void QtDriver::Created(const Window& w)
{
    auto it = shown_.find(w.hwnd);
    if (it == shown_.end() || !it->second.widget) {
        QWidget* parent = nullptr;
        if (!IsTopLevel(w.kind)) {
            parent = Widget(w.parent);
            if (parent == nullptr)
                return;   // made with its parent
        }
        if (w.kind == WindowKind::Desktop || w.kind == WindowKind::TitleBar)
            return;
        QWidget* widget = Make(w, parent);
        if (widget == nullptr)
            return;
        Shown& shown = shown_[w.hwnd];
        shown.widget = widget;
        shown.kind = w.kind;
    }
    Sync(w);
    // Children the core already holds get their widgets now.
    for (const HWND child : w.children)
        if (const Window* c = winsys::Find(child))
            if (Widget(child) == nullptr)
                Created(*c);
}

void QtDriver::Destroyed(const Window& w)
{
    const auto it = shown_.find(w.hwnd);
    if (it == shown_.end())
        return;
    QPointer<QWidget> widget = it->second.widget;
    shown_.erase(it);
    modal_.erase(w.hwnd);
    if (widget) {
        widget->blockSignals(true);
        widget->hide();
        delete widget.data();
    }
}

void QtDriver::Sync(const Window& w)
{
    QWidget* widget = Widget(w.hwnd);
    if (widget == nullptr)
        return;
    Place(w);
    ShowText(w);
    ShowEnabled(w);
    switch (w.kind) {
    case WindowKind::ScrollBar:
        static_cast<ScrollBarWidget*>(widget)->ShowState(w);
        break;
    case WindowKind::Entry:
        static_cast<QLineEdit*>(widget)->setMaxLength(std::clamp<int>(w.textLimit, 0, 32767));
        break;
    case WindowKind::ListBox:
        ShowItems(w);
        break;
    case WindowKind::Client:
        if (!w.drawing.empty())
            static_cast<ClientWidget*>(widget)->Render(w);
        break;
    default:
        break;
    }
    ShowVisibility(w);
    if (winsys::FocusWindow() == w.hwnd)
        ShowFocus();
}

void QtDriver::Place(const Window& w)
{
    QWidget* widget = Widget(w.hwnd);
    if (widget == nullptr)
        return;
    QRect r = QtRect(w);
    switch (w.kind) {
    case WindowKind::Frame:
        if (userGeometry_) {
            // The user is moving or sizing the window and the core has not taken all
            // of it yet: what the core ends with is shown once it is idle again.
            unsettled_.insert(w.hwnd);
        } else if (widget->geometry() != r) {
            widget->setGeometry(r);
        }
        ShowVisibility(w);
        break;
    case WindowKind::MessageBox:
        break;   // sized by Qt to its text, placed over the main window when shown
    case WindowKind::Static:
        if (StaticKind(w) == SS_ICON) {
            PlaceIcon(w, static_cast<QLabel*>(widget));
            break;
        }
        [[fallthrough]];
    case WindowKind::Entry:
    case WindowKind::Button: {
        // Dialog units can make a control lower than the widget can be drawn: grow it
        // around its vertical centre.
        const int least = StaticKind(w) == SS_BKGNDRECT && w.kind == WindowKind::Static
                              ? 0
                              : std::max(widget->minimumSizeHint().height(),
                                         w.kind == WindowKind::Static ? widget->sizeHint().height() : 0);
        if (r.height() < least) {
            const int centre2 = 2 * r.top() + r.height();   // twice the centre, exact
            r.setTop((centre2 - least) / 2);
            r.setHeight(least);
        }
        widget->setGeometry(r);
        break;
    }
    default:
        widget->setGeometry(r);
        break;
    }
    if (w.kind == WindowKind::Frame || w.kind == WindowKind::Dialog)
        PlaceChildren(w);
}

void QtDriver::PlaceIcon(const Window& w, QLabel* label)
{
    // The icon at its own size, its bottom-left corner where the window's is. Where the
    // dialog has no room for that above the corner (small dialog units), it is shown
    // smaller, so that it stays inside the dialog's border.
    const ICONDEF* icon = IconOfControl(w);
    if (icon == nullptr)
        return;
    int side = std::max<int>(icon->cx, icon->cy);
    if (const Window* dialog = winsys::Find(w.parent)) {
        const int room = dialog->cy - kDialogBorder - w.y;
        side = std::clamp(room, std::min(side, kSmallestIcon), side);
    }
    QImage image = IconImage(*icon);
    if (side != std::max<int>(icon->cx, icon->cy))
        image = image.scaled(side, side, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    label->setPixmap(QPixmap::fromImage(image));
    const QRect r = QtRect(w);
    label->setGeometry(QRect(QPoint(r.left(), r.bottom() + 1 - image.height()), image.size()));
}

void QtDriver::PlaceChildren(const Window& w)
{
    // Child positions count from the parent's bottom, so a new height moves them all.
    for (const HWND child : w.children)
        if (const Window* c = winsys::Find(child))
            Place(*c);
}

void QtDriver::ShowVisibility(const Window& w)
{
    QWidget* widget = Widget(w.hwnd);
    if (widget == nullptr)
        return;
    if (w.kind == WindowKind::Dialog || w.kind == WindowKind::MessageBox) {
        const bool visible = w.visible || modal_.count(w.hwnd) != 0;
        if (visible && !widget->isVisible()) {
            widget->show();
            widget->raise();
            widget->activateWindow();
            if (w.kind == WindowKind::MessageBox)
                CentreOverMainWindow(widget);
        } else if (!visible && widget->isVisible()) {
            widget->hide();
        }
        return;
    }
    // A frame shows once it has a size: Qt would give a size-less window one of its own.
    widget->setVisible(w.visible && (w.kind != WindowKind::Frame || (w.cx > 0 && w.cy > 0)));
}

void QtDriver::ShowEnabled(const Window& w)
{
    // The core disables the main frame while a dialog runs; the dialog is a Qt child of
    // the frame and would go disabled with it. Qt's own modality keeps input off the
    // frame instead.
    if (IsTopLevel(w.kind))
        return;
    if (QWidget* widget = Widget(w.hwnd))
        widget->setEnabled(w.enabled);
}

void QtDriver::ShowText(const Window& w)
{
    QWidget* widget = Widget(w.hwnd);
    if (widget == nullptr)
        return;
    const QString text = FromCp850(w.text);
    switch (w.kind) {
    case WindowKind::Frame:
        widget->setWindowTitle(text.isEmpty() ? QStringLiteral("Talvo") : text);
        break;
    case WindowKind::Dialog:
        widget->setWindowTitle(text);
        break;
    case WindowKind::MessageBox: {
        auto* box = static_cast<QMessageBox*>(widget);
        box->setWindowTitle(FromCp850(w.caption));
        box->setText(text);
        break;
    }
    case WindowKind::Static:
        if (StaticKind(w) != SS_ICON && StaticKind(w) != SS_BKGNDRECT)
            static_cast<QLabel*>(widget)->setText(text);
        break;
    case WindowKind::Button:
        static_cast<QPushButton*>(widget)->setText(MnemonicText(w.text.c_str()));
        break;
    case WindowKind::Entry: {
        Shown& shown = shown_[w.hwnd];
        if (shown.texts.Consume(w.text))
            break;   // the user's own typing, or typing the core has not taken yet
        auto* edit = static_cast<QLineEdit*>(widget);
        if (edit->text() != text) {
            const QSignalBlocker block(edit);
            edit->setText(text);
        }
        break;
    }
    default:
        break;
    }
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

void QtDriver::ShowFocus()
{
    const HWND focus = winsys::FocusWindow();
    if (focus_.Consume(focus))
        return;
    const Window* w = winsys::Find(focus);
    if (w != nullptr && w->kind == WindowKind::MessageBox)
        return;   // the box keeps the focus on its OK button
    QWidget* widget = Widget(focus);
    if (widget != nullptr && !widget->hasFocus())
        widget->setFocus(Qt::OtherFocusReason);
    // An entry field that gains the focus shows its text selected, as the core holds it.
    if (w != nullptr && w->kind == WindowKind::Entry && w->textSelected && widget != nullptr)
        static_cast<QLineEdit*>(widget)->selectAll();
}

void QtDriver::CentreOverMainWindow(QWidget* box)
{
    QWidget* main = Widget(winsys::MainFrame());
    if (main == nullptr || !main->isVisible())
        return;
    box->adjustSize();
    const QRect over = main->geometry();
    box->move(over.center() - QPoint(box->width() / 2, box->height() / 2));
}

void QtDriver::Changed(const Window& w, Change what)
{
    if (what == Change::Pointer) {
        SetPointer(winsys::CurrentPointer());
        return;
    }
    if (what == Change::Focus) {
        ShowFocus();
        return;
    }
    QWidget* widget = Widget(w.hwnd);
    if (widget == nullptr)
        return;
    switch (what) {
    case Change::Geometry:
        Place(w);
        break;
    case Change::Visibility:
        ShowVisibility(w);
        break;
    case Change::Enabled:
        ShowEnabled(w);
        break;
    case Change::Text:
        ShowText(w);
        break;
    case Change::ScrollBar:
        if (w.kind == WindowKind::ScrollBar)
            static_cast<ScrollBarWidget*>(widget)->ShowState(w);
        break;
    case Change::Items:
        if (w.kind == WindowKind::ListBox)
            ShowItems(w);
        break;
    case Change::Selection:
        if (w.kind == WindowKind::ListBox)
            ShowSelection(w);
        break;
    case Change::TextLimit:
        if (w.kind == WindowKind::Entry)
            static_cast<QLineEdit*>(widget)->setMaxLength(std::clamp<int>(w.textLimit, 0, 32767));
        break;
    case Change::Painted:
        if (w.kind == WindowKind::Client)
            static_cast<ClientWidget*>(widget)->Render(w);
        break;
    case Change::Invalidated:   // the core paints when its queue is empty
    case Change::Focus:
    case Change::Pointer:
        break;
    }
}

void QtDriver::ModalStarted(const Window& w)
{
    modal_.insert(w.hwnd);
    ShowVisibility(w);
    ShowFocus();
}

void QtDriver::ModalEnded(const Window& w)
{
    modal_.erase(w.hwnd);
    ShowVisibility(w);
}

// ------------------------------------------------------------------ input
void QtDriver::ReportFrameGeometry()
{
    // Compared once Qt has delivered a batch of events: the widget then has the last
    // geometry the desktop gave it, and stale steps in between are not reported.
    for (const auto& [hwnd, shown] : shown_) {
        if (shown.kind != WindowKind::Frame || !shown.widget || !shown.widget->isVisible())
            continue;
        const Window* w = winsys::Find(hwnd);
        if (w == nullptr)
            continue;
        const QRect g = shown.widget->geometry();
        const LONG x = g.x();
        const LONG y = ScreenHeight() - (g.y() + g.height());
        if (w->cx != g.width() || w->cy != g.height()) {
            userGeometry_ = true;
            winsys::input::FrameSized(hwnd, g.width(), g.height());
        }
        // The core's origin is the bottom left: a new height alone moves the frame there.
        if (w->x != x || w->y != y) {
            userGeometry_ = true;
            winsys::input::FrameMoved(hwnd, x, y);
        }
    }
}

void QtDriver::ReportRow(HWND list, int row, bool doubleClick)
{
    if (row < 0)
        return;
    Shown& shown = shown_[list];
    const auto index = static_cast<SHORT>(row);
    if (doubleClick) {
        if (index != shown.lastRow)
            shown.rows.Sent(index);   // the core selects it first
        shown.lastRow = index;
        winsys::input::ListDoubleClicked(list, index);
        return;
    }
    if (index == shown.lastRow)
        return;
    shown.lastRow = index;
    shown.rows.Sent(index);
    winsys::input::ListClicked(list, index);
}

void QtDriver::ReportEntry(HWND entry, const QString& text)
{
    const std::string bytes = ToCp850(text);
    shown_[entry].texts.Sent(bytes);
    winsys::input::EntryEdited(entry, bytes);
}

void QtDriver::Answer(HWND box)
{
    const auto it = shown_.find(box);
    if (it == shown_.end() || it->second.answered)
        return;
    it->second.answered = true;
    winsys::input::MessageBoxAnswered(box, MBID_OK);
}

bool QtDriver::eventFilter(QObject* watched, QEvent* event)
{
    const QEvent::Type type = event->type();
    if (type == QEvent::FocusIn) {
        // Focus the user gave with the mouse is news to the core; focus Qt moves on its
        // own (window activation, showing) follows the core's instead.
        const auto* focus = static_cast<QFocusEvent*>(event);
        if (focus->reason() == Qt::MouseFocusReason && watched->isWidgetType()) {
            const HWND hwnd = HandleOf(watched);
            const auto it = shown_.find(hwnd);
            if (it != shown_.end() && it->second.widget == watched && hwnd != winsys::FocusWindow()) {
                focus_.Sent(hwnd);
                winsys::input::Focus(hwnd);
            }
        }
        return false;
    }
    if (type != QEvent::KeyPress && type != QEvent::KeyRelease)
        return false;
    if (!watched->isWidgetType())
        return false;
    auto* dialog = dynamic_cast<DialogWidget*>(static_cast<QWidget*>(watched)->window());
    if (dialog == nullptr)
        return false;
    // In dialogs, Enter, Escape and Tab belong to the core: default button, list enter,
    // cancel, focus moves.
    auto* key = static_cast<QKeyEvent*>(event);
    switch (key->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Escape:
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
        break;
    default:
        return false;
    }
    if (type == QEvent::KeyRelease && key->isAutoRepeat())
        return true;
    KeyReport k;
    if (MapKey(*key, k))
        winsys::input::Key(k.flags, k.repeat, k.scan, k.character, k.virtualKey);
    return true;
}

// ------------------------------------------------------------------ others
void QtDriver::Beep(ULONG frequency, ULONG durationMs)
{
    PlayTone(frequency, durationMs);
}

void QtDriver::SetPointer(LONG systemPointerId)
{
    if (QCoreApplication::instance() == nullptr)
        return;
    if (systemPointerId == SPTR_WAIT) {
        if (!waitCursor_)
            QGuiApplication::setOverrideCursor(Qt::WaitCursor);
        waitCursor_ = true;
    } else if (waitCursor_) {
        QGuiApplication::restoreOverrideCursor();
        waitCursor_ = false;
    }
}

}  // namespace

QWidget* WidgetFor(HWND hwnd)
{
    return Instance().Widget(hwnd);
}

QFont ClientFont()
{
    return Instance().Font();
}

QColor ColourFor(LONG index)
{
    switch (index) {
    case CLR_WHITE: return QColor(0xFF, 0xFF, 0xFF);
    case CLR_BLACK: return QColor(0x00, 0x00, 0x00);
    case CLR_BACKGROUND: return QColor(0xFF, 0xFF, 0xFF);
    case CLR_BLUE: return QColor(0x00, 0x00, 0xFF);
    case CLR_RED: return QColor(0xFF, 0x00, 0x00);
    case CLR_PINK: return QColor(0xFF, 0x00, 0xFF);
    case CLR_GREEN: return QColor(0x00, 0xFF, 0x00);
    case CLR_CYAN: return QColor(0x00, 0xFF, 0xFF);
    case CLR_YELLOW: return QColor(0xFF, 0xFF, 0x00);
    case CLR_NEUTRAL: return QColor(0x00, 0x00, 0x00);
    case CLR_DARKGRAY: return QColor(0x80, 0x80, 0x80);
    // Lightened from 000080, which is hard to read on the black of the views.
    case CLR_DARKBLUE: return QColor(0x30, 0x30, 0xC0);
    case CLR_DARKRED: return QColor(0x80, 0x00, 0x00);
    case CLR_DARKPINK: return QColor(0x80, 0x00, 0x80);
    case CLR_DARKGREEN: return QColor(0x00, 0x80, 0x00);
    case CLR_DARKCYAN: return QColor(0x00, 0x80, 0x80);
    case CLR_BROWN: return QColor(0x80, 0x80, 0x00);
    case CLR_PALEGRAY: return QColor(0xCC, 0xCC, 0xCC);
    default: return QColor(0x00, 0x00, 0x00);
    }
}

QImage IconImage(const ICONDEF& icon)
{
    const int cx = icon.cx;
    const int cy = icon.cy;
    QImage image(cx, cy, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    if (cx == 0 || cy == 0 || icon.colour == nullptr)
        return image;
    const int colourStride = (cx * 4 + 7) / 8;
    const int maskStride = (cx + 7) / 8;
    const auto bit = [&](int row, int x) {
        return (icon.masks[row * maskStride + x / 8] >> (7 - x % 8)) & 1;
    };
    for (int row = 0; row < cy; ++row) {   // row 0 is the bottom one
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(cy - 1 - row));
        for (int x = 0; x < cx; ++x) {
            // AND 1 lets the screen through (with XOR 1 it would be inverted, which an
            // image cannot show): transparent. AND 0 shows the colour pixel.
            if (icon.masks != nullptr && bit(row, x) == 1)
                continue;
            const BYTE pair = icon.colour[row * colourStride + x / 2];
            const int index = (x % 2 == 0) ? (pair >> 4) : (pair & 0x0F);
            line[x] = 0xFF000000u | (icon.palette[index] & 0x00FFFFFFu);
        }
    }
    return image;
}

}  // namespace qtdriver

winsys::Driver& winsys::TheDriver()
{
    return qtdriver::Instance();
}
