#include "bench/ui/peer_window.h"

#include "bench/ui/paint_hook.h"

#include <QAction>
#include <QApplication>
#include <QFont>
#include <QFontMetrics>
#include <QInputDialog>
#include <QKeyEvent>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPainter>
#include <QScrollBar>
#include <QTimer>
#include <QToolButton>

#include <algorithm>

namespace peer {

Page::Page(QWidget* parent) : QAbstractScrollArea(parent)
{
    const Metrics m = SetUpPage(*this);
    charWidth_ = m.charWidth;
    lineHeight_ = m.lineHeight;
    descent_ = m.descent;
}

void Page::ShowYear(int year)
{
    if (year < FIRST_SEASON || year >= FIRST_SEASON + SEASONS || !HasGames(year)) {
        QMessageBox::warning(this, QString::number(year),
                             tr("No bowl games on file for this year"));
        year_ = 0;
    } else {
        year_ = year;
    }
    horizontalScrollBar()->setValue(0);
    verticalScrollBar()->setValue(0);
    viewport()->update();
}

void Page::PaintRow(QPainter& p, int baseline, const QString& date, const QString& bowl,
                    const QString& team1, int score1, const QString& team2, int score2) const
{
    const QFontMetrics fm(viewport()->font());
    const auto right = [&](int column, const QString& text) {
        p.drawText(Column(column) - fm.horizontalAdvance(text), baseline, text);
    };
    const bool second = static_cast<unsigned short>(score1) < static_cast<unsigned short>(score2);
    p.setPen(QColor(0x00, 0x80, 0x80));
    p.drawText(Column(4), baseline, date);
    p.drawText(Column(15), baseline, bowl);
    p.setPen(QColor(0x00, 0x80, 0x00));
    p.drawText(Column(33), baseline, second ? team2 : team1);
    p.drawText(Column(56), baseline, second ? team1 : team2);
    if (score1 == 0 && score2 == 0) {
        p.setPen(QColor(0x00, 0x80, 0x80));
        p.drawText(Column(52), baseline, QStringLiteral("vs"));
    } else {
        p.setPen(QColor(0xFF, 0xFF, 0x00));
        right(54, QStringLiteral("%1").arg(second ? score2 : score1, 2));
        right(76, QStringLiteral("%1").arg(second ? score1 : score2, 2));
    }
}

int Page::Column(int c) const { return c * charWidth_ - horizontalScrollBar()->value(); }

void Page::resizeEvent(QResizeEvent* event)
{
    QAbstractScrollArea::resizeEvent(event);
    SetPageRanges(*this, {charWidth_, lineHeight_, descent_});
}

void Page::scrollContentsBy(int, int) { viewport()->update(); }

void Page::keyPressEvent(QKeyEvent* event)
{
    if (year_ == 0 || SeasonCount() == 0) {
        QAbstractScrollArea::keyPressEvent(event);
        return;
    }
    const int last = FIRST_SEASON + SeasonCount() - 1;
    switch (event->key()) {
    case Qt::Key_N:
    case Qt::Key_Space: year_ = year_ >= last ? FIRST_SEASON : year_ + 1; break;
    case Qt::Key_P: year_ = year_ <= FIRST_SEASON ? last : year_ - 1; break;
    default: QAbstractScrollArea::keyPressEvent(event); return;
    }
    viewport()->update();
}

void Page::paintEvent(QPaintEvent*)
{
    QPainter p(viewport());
    p.fillRect(viewport()->rect(), Qt::black);
    if (year_ == 0) {
        p.setPen(Qt::white);
        p.drawText(viewport()->rect(), Qt::AlignCenter, QStringLiteral("Talvorama"));
        return;
    }
    if (!HasGames(year_))
        return;
    int y = (2 - verticalScrollBar()->value()) * lineHeight_ - descent_;
    p.setPen(QColor(0x80, 0x00, 0x80));
    p.drawText(Column(18), y, QStringLiteral("%1 TALVORAMA").arg(year_));
    y += 2 * lineHeight_;
    p.setPen(QColor(0x80, 0x80, 0x00));
    p.drawText(Column(6), y, tr("Date"));
    p.drawText(Column(17), y, tr("Bowl"));
    p.drawText(Column(45), y, tr("Game Result"));
    y += lineHeight_ / 2;
    p.drawLine(Column(4), y - 1, Column(13), y - 1);
    p.drawLine(Column(15), y - 1, Column(31), y - 1);
    p.drawLine(Column(33), y - 1, Column(76), y - 1);
    PaintSeason(p, year_, y);
}

Window::Window(Page* page, const QStringList& bowls, const QStringList& teams)
    : page_(page), bowls_(bowls), teams_(teams)
{
    page_->setParent(this);
    setCentralWidget(page_);
    QMenu* options = menuBar()->addMenu(tr("&Options"));
    options->addAction(tr("&Year..."), QKeySequence(Qt::CTRL | Qt::Key_Y), this,
                       [this] { ChooseYear(); });
    options->addAction(tr("&Bowl..."), QKeySequence(Qt::CTRL | Qt::Key_B), this,
                       [this] { ChooseName(tr("Bowl"), bowls_); });
    options->addAction(tr("&Team..."), QKeySequence(Qt::CTRL | Qt::Key_T), this,
                       [this] { ChooseName(tr("Team"), teams_); });
    options->addSeparator();
    options->addAction(tr("&About..."), QKeySequence(Qt::CTRL | Qt::Key_A), this, [this] {
        QMessageBox::about(this, tr("About"), tr("Talvorama\nBowl games 1980 to 1999"));
    });
    QAction* exit = menuBar()->addAction(tr("E&xit"), this, &QWidget::close);
    exit->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_X));
    addAction(exit);
    auto* help = new QToolButton(menuBar());
    help->setText(tr("F1=Help"));
    help->setAutoRaise(true);
    help->setFocusPolicy(Qt::NoFocus);
    connect(help, &QToolButton::clicked, this, [this] { Help(); });
    menuBar()->setCornerWidget(help, Qt::TopRightCorner);
    auto* helpKey = new QAction(this);
    helpKey->setShortcut(QKeySequence(Qt::Key_F1));
    connect(helpKey, &QAction::triggered, this, [this] { Help(); });
    addAction(helpKey);
    page_->setFocus();
}

void Window::ChooseYear()
{
    bool ok = false;
    const int year = QInputDialog::getInt(this, tr("Year"), tr("Season year:"),
                                          page_->Year() != 0 ? page_->Year() : FIRST_SEASON,
                                          FIRST_SEASON, FIRST_SEASON + SEASONS - 1, 1, &ok);
    if (ok)
        page_->ShowYear(year);
}

// The peers draw only the year view; the lists are offered as the viewer offers them.
void Window::ChooseName(const QString& title, const QStringList& names)
{
    QInputDialog::getItem(this, title, title + QLatin1Char(':'), names, 0, false);
}

void Window::Help()
{
    QMessageBox::information(this, tr("Help"),
                             tr("Ctrl+Y: a season. n, p: the next or previous season."));
}

namespace {
Window* timed = nullptr;
}

int Run(Window& window)
{
    timed = &window;
    window.setGeometry(80, 100, 500, 370);
    window.show();
    return QApplication::exec();
}

}  // namespace peer

namespace benchhook {
QWidget* Target()
{
    return peer::timed != nullptr ? peer::timed->TimedPage()->viewport() : nullptr;
}
bool ShowsView() { return true; }
std::string Shown()
{
    return peer::timed != nullptr ? std::to_string(peer::timed->TimedPage()->Year())
                                  : std::string();
}
void Prepare(const std::string& view, std::function<void()> ready)
{
    // The peers show only the year view; the harness asks them for no other.
    if (view != "year")
        return;
    peer::timed->TimedPage()->ShowYear(1987);
    QTimer::singleShot(50, std::move(ready));
}
// The peers have no team view; the harness asks them for no choice.
void Choose(const std::string&, std::function<void()>) {}
}  // namespace benchhook
