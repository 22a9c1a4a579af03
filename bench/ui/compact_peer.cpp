// The third peer of the viewer in the benchmarks: the viewer's window written compactly
// with Qt Widgets for large files. TALVO.DAT is read with read(2) in 4 MiB pieces; each
// bowl and team name is interned once (its bytes hashed into a small table, its text
// made once); a game is an 8-byte record in one vector reserved from the file's size; a
// season is the range of its (last) run of lines; each team's first game of each season
// is kept in a 100 x 20 table filled while reading. It shows the title screen, the year
// view and the team view (n and p step the season or the team; Ctrl+Y and Ctrl+T choose
// one), painting only the rows that show. The paint hook times it as it times the viewer.
#include "bench/ui/paint_hook.h"
#include "bench/ui/peer_window.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QDialogButtonBox>
#include <QFont>
#include <QFontMetrics>
#include <QInputDialog>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPainter>
#include <QPushButton>
#include <QScrollBar>
#include <QString>
#include <QStringList>
#include <QTimer>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <functional>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

namespace {

using peer::FIRST_SEASON;
using peer::SEASONS;
constexpr int MAX_TEAMS = 100;

struct Game {
    std::uint8_t bowl, team1, team2;
    std::int8_t score1, score2;
    std::uint8_t month, day, year;
};
static_assert(sizeof(Game) == 8);

// Names kept once: found by their (at most 16) bytes, each with its text.
class Names {
public:
    explicit Names(int most) : most_(most) { slots_.fill(Slot{}); }

    // The number of the name of `length` bytes (at most 16) at `bytes`, which may be
    // read 16 bytes far; -1 when the table is full.
    int Of(const char* bytes, int length)
    {
        std::uint64_t a = 0, b = 0;
        std::memcpy(&a, bytes, 8);
        std::memcpy(&b, bytes + 8, 8);
        a &= length >= 8 ? ~0ull : (1ull << (8 * length)) - 1;
        b &= length >= 16 ? ~0ull : length <= 8 ? 0 : (1ull << (8 * (length - 8))) - 1;
        const std::uint64_t h = (a ^ (b * 0xBF58476D1CE4E5B9ull)) * 0x9E3779B97F4A7C15ull;
        for (std::size_t s = h >> 55;; s = (s + 1) & (slots_.size() - 1)) {
            Slot& slot = slots_[s];
            if (slot.a == a && slot.b == b && slot.number >= 0)
                return slot.number;
            if (slot.number < 0) {
                if (static_cast<int>(texts.size()) >= most_)
                    return -1;
                slot = {a, b, static_cast<int>(texts.size())};
                texts.push_back(QString::fromLatin1(bytes, length));
                bytes_.emplace_back(bytes, static_cast<std::size_t>(length));
                return slot.number;
            }
        }
    }

    // The numbers in the order of the names' bytes.
    std::vector<int> Sorted() const
    {
        std::vector<int> order(texts.size());
        for (std::size_t k = 0; k < order.size(); ++k)
            order[k] = static_cast<int>(k);
        std::sort(order.begin(), order.end(), [this](int x, int y) {
            return bytes_[static_cast<std::size_t>(x)] < bytes_[static_cast<std::size_t>(y)];
        });
        return order;
    }

    std::vector<QString> texts;

private:
    struct Slot {
        std::uint64_t a = 0, b = 0;
        int number = -1;
    };
    std::array<Slot, 512> slots_;
    std::vector<std::string> bytes_;
    int most_;
};

// The games, by season and by team.
struct Catalogue {
    std::vector<Game> games;
    struct Range {
        std::uint32_t begin = 0, end = 0;
    };
    std::array<Range, SEASONS> seasons{};
    std::int32_t firstGame[MAX_TEAMS][SEASONS];  // a team's first game of a season, or -1
    Names bowls{50};
    Names teams{MAX_TEAMS};
    int seasonCount = 0;  // seasons from 1980 up to the last one with games

    static int Two(const char* p, bool& ok)
    {
        int value = 0;
        int digits = 0;
        bool minus = false;
        for (int k = 0; k < 2; ++k) {
            if (p[k] >= '0' && p[k] <= '9') {
                value = value * 10 + (p[k] - '0');
                ++digits;
            } else if (p[k] == '-' && k == 0) {
                minus = true;
            } else if (p[k] != ' ' || digits > 0) {
                ok = false;
                return 0;
            }
        }
        return minus ? -value : value;
    }

    static int Trimmed(const char* p, int from, int width, int length)
    {
        int end = std::min(length, from + width);
        while (end > from && (p[end - 1] == ' ' || p[end - 1] == '\t'))
            --end;
        return std::max(0, end - from);
    }

    int currentSeason = -1;
    bool runStarted = false;

    void Line(const char* p, int length)
    {
        if (length > 0 && p[length - 1] == '\r')
            --length;
        if (length < 43 || p[0] == ';' || p[18] != '/' || p[21] != '/')
            return;
        bool ok = true;
        const int month = Two(p + 16, ok);
        const int day = Two(p + 19, ok);
        const int year = Two(p + 22, ok);
        if (!ok)
            return;
        const int season = year == 0 && month < 3 ? 1999 : 1900 + year - (month < 3 ? 1 : 0);
        if (season < FIRST_SEASON || season >= FIRST_SEASON + SEASONS)
            return;
        const int slot = season - FIRST_SEASON;
        if (slot != currentSeason) {
            currentSeason = slot;
            runStarted = false;
        }
        const int score1 = p[42] == ' ' && p[43] == ' ' ? 0 : Two(p + 42, ok);
        const int score2 = length > 62 ? Two(p + 62, ok) : 0;
        if (!ok)
            return;
        const int bowl = bowls.Of(p, Trimmed(p, 0, 16, length));
        const int team1 = teams.Of(p + 25, Trimmed(p, 25, 16, length));
        const int team2 = teams.Of(p + 45, Trimmed(p, 45, 16, length));
        if (bowl < 0 || team1 < 0 || team2 < 0)
            return;
        const auto number = static_cast<std::uint32_t>(games.size());
        if (!runStarted) {
            // A later run of a season replaces the earlier one.
            runStarted = true;
            seasons[static_cast<std::size_t>(slot)] = {number, number};
            for (auto& team : firstGame)
                team[slot] = -1;
        }
        games.push_back({static_cast<std::uint8_t>(bowl), static_cast<std::uint8_t>(team1),
                         static_cast<std::uint8_t>(team2), static_cast<std::int8_t>(score1),
                         static_cast<std::int8_t>(score2), static_cast<std::uint8_t>(month),
                         static_cast<std::uint8_t>(day), static_cast<std::uint8_t>(year % 100)});
        ++seasons[static_cast<std::size_t>(slot)].end;
        for (const int team : {team1, team2})
            if (firstGame[team][slot] < 0)
                firstGame[team][slot] = static_cast<std::int32_t>(number);
        seasonCount = std::max(seasonCount, slot + 1);
    }

    bool Load(const char* path)
    {
        for (auto& team : firstGame)
            std::fill(std::begin(team), std::end(team), -1);
        const int fd = ::open(path, O_RDONLY | O_CLOEXEC);
        if (fd < 0)
            return false;
        const off_t size = ::lseek(fd, 0, SEEK_END);
        ::lseek(fd, 0, SEEK_SET);
        games.reserve(static_cast<std::size_t>(std::max<off_t>(size, 0) / 60 + 16));
        constexpr std::size_t PIECE = 4 << 20;
        std::vector<char> buffer(PIECE + 256);
        std::size_t kept = 0;  // bytes of an unfinished line at the buffer's start
        for (;;) {
            const ssize_t got = ::read(fd, buffer.data() + kept, PIECE);
            if (got < 0) {
                ::close(fd);
                return false;
            }
            const std::size_t end = kept + static_cast<std::size_t>(got);
            std::size_t at = 0;
            for (;;) {
                const void* lf = std::memchr(buffer.data() + at, '\n', end - at);
                if (lf == nullptr)
                    break;
                const std::size_t stop =
                    static_cast<std::size_t>(static_cast<const char*>(lf) - buffer.data());
                if (stop - at < 200)
                    Line(buffer.data() + at, static_cast<int>(stop - at));
                at = stop + 1;
            }
            if (got == 0) {
                if (end > at && end - at < 200)
                    Line(buffer.data() + at, static_cast<int>(end - at));
                break;
            }
            kept = end - at;
            if (kept > 200)
                kept = 0;  // longer than any game line: not a game
            std::memmove(buffer.data(), buffer.data() + at, kept);
        }
        ::close(fd);
        return true;
    }
};

Catalogue catalogue;

class Page : public QAbstractScrollArea {
public:
    Page()
    {
        const peer::Metrics m = peer::SetUpPage(*this);
        charWidth_ = m.charWidth;
        lineHeight_ = m.lineHeight;
        descent_ = m.descent;
        sortedTeams_ = catalogue.teams.Sorted();
    }

    // What the page shows: "year N", "team NAME" or the title.
    std::string Shown() const
    {
        if (year_ != 0)
            return "year " + std::to_string(year_);
        if (team_ >= 0)
            return "team " + catalogue.teams.texts[static_cast<std::size_t>(team_)].toStdString();
        return "title";
    }

    void ShowYear(int year)
    {
        const bool held =
            year >= FIRST_SEASON && year < FIRST_SEASON + SEASONS &&
            catalogue.seasons[static_cast<std::size_t>(year - FIRST_SEASON)].end >
                catalogue.seasons[static_cast<std::size_t>(year - FIRST_SEASON)].begin;
        if (!held)
            QMessageBox::warning(this, QString::number(year),
                                 tr("No bowl games on file for this year"));
        year_ = held ? year : 0;
        team_ = -1;
        Reset();
    }

    // The team of this name; false when there is none.
    bool ShowTeam(const QString& name)
    {
        for (std::size_t k = 0; k < sortedTeams_.size(); ++k)
            if (catalogue.teams.texts[static_cast<std::size_t>(sortedTeams_[k])] == name) {
                year_ = 0;
                team_ = sortedTeams_[k];
                teamPlace_ = static_cast<int>(k);
                Reset();
                return true;
            }
        QMessageBox::warning(this, name, tr("Team not on file"));
        return false;
    }

    QStringList TeamNames() const
    {
        QStringList names;
        for (int t : sortedTeams_)
            names << catalogue.teams.texts[static_cast<std::size_t>(t)];
        return names;
    }

protected:
    void resizeEvent(QResizeEvent* event) override
    {
        QAbstractScrollArea::resizeEvent(event);
        peer::SetPageRanges(*this, {charWidth_, lineHeight_, descent_});
    }

    void scrollContentsBy(int, int) override { viewport()->update(); }

    void keyPressEvent(QKeyEvent* event) override
    {
        const bool next = event->key() == Qt::Key_N || event->key() == Qt::Key_Space;
        const bool previous = event->key() == Qt::Key_P;
        if (!next && !previous) {
            QAbstractScrollArea::keyPressEvent(event);
            return;
        }
        if (year_ != 0 && catalogue.seasonCount > 0) {
            const int last = FIRST_SEASON + catalogue.seasonCount - 1;
            year_ = next ? (year_ >= last ? FIRST_SEASON : year_ + 1)
                         : (year_ <= FIRST_SEASON ? last : year_ - 1);
        } else if (team_ >= 0) {
            const int count = static_cast<int>(sortedTeams_.size());
            teamPlace_ = (teamPlace_ + (next ? 1 : count - 1)) % count;
            team_ = sortedTeams_[static_cast<std::size_t>(teamPlace_)];
        } else {
            return;
        }
        viewport()->update();
    }

    void paintEvent(QPaintEvent*) override
    {
        QPainter p(viewport());
        p.fillRect(viewport()->rect(), Qt::black);
        if (year_ != 0) {
            PaintYear(p);
        } else if (team_ >= 0) {
            PaintTeam(p);
        } else {
            p.setPen(Qt::white);
            p.drawText(viewport()->rect(), Qt::AlignCenter, QStringLiteral("Talvorama"));
        }
    }

private:
    int Column(int c) const { return c * charWidth_ - horizontalScrollBar()->value(); }
    int Top() const { return (2 - verticalScrollBar()->value()) * lineHeight_ - descent_; }

    void Reset()
    {
        horizontalScrollBar()->setValue(0);
        verticalScrollBar()->setValue(0);
        viewport()->update();
    }

    void Right(QPainter& p, int column, int baseline, const QString& text) const
    {
        p.drawText(Column(column) - p.fontMetrics().horizontalAdvance(text), baseline, text);
    }

    // Column titles on the baseline y, then half a line down their underlines: a column
    // and its end each.
    void Titles(QPainter& p, int& y, const QColor& colour,
                std::initializer_list<std::pair<int, const char*>> titles,
                std::initializer_list<std::pair<int, int>> lines) const
    {
        p.setPen(colour);
        for (const auto& [column, text] : titles)
            p.drawText(Column(column), y, tr(text));
        y += lineHeight_ / 2;
        for (const auto& [from, to] : lines)
            p.drawLine(Column(from), y - 1, Column(to), y - 1);
    }

    // Whether a row on this baseline reaches into the viewport.
    bool InView(int baseline) const
    {
        return baseline + descent_ >= 0 && baseline - lineHeight_ <= viewport()->height();
    }

    void PaintYear(QPainter& p) const
    {
        const auto& range = catalogue.seasons[static_cast<std::size_t>(year_ - FIRST_SEASON)];
        int y = Top();
        p.setPen(QColor(0x80, 0x00, 0x80));
        p.drawText(Column(18), y, QStringLiteral("%1 TALVORAMA").arg(year_));
        y += 2 * lineHeight_;
        Titles(p, y, QColor(0x80, 0x80, 0x00), {{6, "Date"}, {17, "Bowl"}, {45, "Game Result"}},
               {{4, 13}, {15, 31}, {33, 76}});
        // Row k (from 1) has its baseline at y + k * line: only those in view are drawn.
        const int line = lineHeight_;
        const auto rows = static_cast<int>(range.end - range.begin);
        const int first = std::max(1, (-line - y) / line);
        const int last = std::min(rows, (viewport()->height() + line - y) / line);
        const QChar zero(QLatin1Char('0'));
        for (int k = first; k <= last; ++k) {
            const Game& g = catalogue.games[range.begin + static_cast<std::uint32_t>(k) - 1];
            const int baseline = y + k * line;
            const bool second =
                static_cast<std::uint8_t>(g.score1) < static_cast<std::uint8_t>(g.score2);
            p.setPen(QColor(0x00, 0x80, 0x80));
            p.drawText(Column(4), baseline,
                       QStringLiteral("%1/%2/%3")
                           .arg(g.month, 2, 10, zero)
                           .arg(g.day, 2, 10, zero)
                           .arg(g.year, 2, 10, zero));
            p.drawText(Column(15), baseline, catalogue.bowls.texts[g.bowl]);
            p.setPen(QColor(0x00, 0x80, 0x00));
            p.drawText(Column(33), baseline, catalogue.teams.texts[second ? g.team2 : g.team1]);
            p.drawText(Column(56), baseline, catalogue.teams.texts[second ? g.team1 : g.team2]);
            if (g.score1 == 0 && g.score2 == 0) {
                p.setPen(QColor(0x00, 0x80, 0x80));
                p.drawText(Column(52), baseline, QStringLiteral("vs"));
            } else {
                p.setPen(QColor(0xFF, 0xFF, 0x00));
                Right(p, 54, baseline, QStringLiteral("%1").arg(second ? g.score2 : g.score1, 2));
                Right(p, 76, baseline, QStringLiteral("%1").arg(second ? g.score1 : g.score2, 2));
            }
        }
    }

    void PaintTeam(QPainter& p) const
    {
        const QString& name = catalogue.teams.texts[static_cast<std::size_t>(team_)];
        int y = Top();
        p.setPen(QColor(0x80, 0x00, 0x00));
        p.drawText(Column(24), y, QStringLiteral("BOWL GAME PARTICIPATION FOR"));
        y += lineHeight_;
        p.setPen(Qt::white);
        p.drawText(Column(38) - static_cast<int>(name.size() / 2) * charWidth_, y, name);
        y += 2 * lineHeight_;
        Titles(p, y, QColor(0x00, 0x00, 0x80), {{23, "Bowl"}, {41, "Opponent"}, {59, "Score"}},
               {{18, 38}, {41, 57}, {58, 66}});
        int wins = 0, losses = 0, ties = 0;
        for (int s = 0; s < SEASONS; ++s) {
            const std::int32_t number = catalogue.firstGame[team_][s];
            if (number < 0)
                continue;
            const Game& g = catalogue.games[static_cast<std::size_t>(number)];
            const bool first = g.team1 == team_;
            const int own = first ? g.score1 : g.score2;
            const int theirs = first ? g.score2 : g.score1;
            y += lineHeight_;
            const bool scored = g.score1 != 0 || g.score2 != 0;
            if (scored)
                (own > theirs ? wins : own < theirs ? losses : ties) += 1;
            if (!InView(y))
                continue;
            p.setPen(QColor(0x00, 0x80, 0x80));
            p.drawText(Column(18), y, QString::number(FIRST_SEASON + s));
            p.drawText(Column(24), y, catalogue.bowls.texts[g.bowl]);
            p.setPen(QColor(0x80, 0x00, 0x80));
            p.drawText(Column(41), y, catalogue.teams.texts[first ? g.team2 : g.team1]);
            if (scored) {
                p.setPen(QColor(0xFF, 0xFF, 0x00));
                Right(p, 61, y, QStringLiteral("%1").arg(own, 2));
                p.drawText(Column(62), y, QStringLiteral("-"));
                Right(p, 66, y, QStringLiteral("%1").arg(theirs, 2));
            }
        }
        p.setPen(QColor(0x00, 0x80, 0x00));
        p.drawText(Column(32), y + 2 * lineHeight_,
                   QStringLiteral("Bowl Record: %1-%2-%3").arg(wins).arg(losses).arg(ties));
    }

    int charWidth_ = 0;
    int lineHeight_ = 0;
    int descent_ = 0;
    int year_ = 0;       // the year view's season, or 0
    int team_ = -1;      // the team view's team number, or -1
    int teamPlace_ = 0;  // its place in the sorted names
    std::vector<int> sortedTeams_;
};

class Window : public QMainWindow {
public:
    Window()
    {
        page_ = new Page;
        setCentralWidget(page_);
        QMenu* options = menuBar()->addMenu(tr("&Options"));
        options->addAction(tr("&Year..."), QKeySequence(Qt::CTRL | Qt::Key_Y), this, [this] {
            bool ok = false;
            const int year =
                QInputDialog::getInt(this, tr("Year"), tr("Season year:"), FIRST_SEASON,
                                     FIRST_SEASON, FIRST_SEASON + SEASONS - 1, 1, &ok);
            if (ok)
                page_->ShowYear(year);
        });
        options->addAction(tr("&Team..."), QKeySequence(Qt::CTRL | Qt::Key_T), this,
                           [this] { ChooseTeam(); });
        QAction* exit = menuBar()->addAction(tr("E&xit"), this, &QWidget::close);
        exit->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_X));
        addAction(exit);
        page_->setFocus();
    }

    Page* page() const { return page_; }

    // The Team dialog: an editable list of the names.
    void ChooseTeam()
    {
        QInputDialog dialog(this);
        dialog.setWindowTitle(tr("Team"));
        dialog.setLabelText(tr("Team:"));
        dialog.setComboBoxItems(page_->TeamNames());
        dialog.setComboBoxEditable(true);
        dialog.setTextValue(QString());
        dialog_ = &dialog;
        const bool ok = dialog.exec() == QDialog::Accepted;
        dialog_ = nullptr;
        if (ok && !dialog.textValue().isEmpty())
            page_->ShowTeam(dialog.textValue());
    }

    QInputDialog* dialog() const { return dialog_; }

private:
    Page* page_;
    QInputDialog* dialog_ = nullptr;
};

Window* window = nullptr;

}  // namespace

namespace benchhook {
QWidget* Target() { return window != nullptr ? window->page()->viewport() : nullptr; }
bool ShowsView() { return true; }
std::string Shown() { return window != nullptr ? window->page()->Shown() : std::string(); }
void Prepare(const std::string& view, std::function<void()> ready)
{
    if (view.rfind("team:", 0) == 0)
        window->page()->ShowTeam(QString::fromStdString(view.substr(5)));
    else
        window->page()->ShowYear(1987);
    QTimer::singleShot(50, std::move(ready));
}
void Choose(const std::string& team, std::function<void()> beforeEnter)
{
    QTimer::singleShot(0, [] { window->ChooseTeam(); });
    auto* poll = new QTimer(window);
    poll->setInterval(5);
    QObject::connect(poll, &QTimer::timeout, [poll, team, beforeEnter] {
        QInputDialog* dialog = window->dialog();
        if (dialog == nullptr || !dialog->isVisible())
            return;
        auto* entry = dialog->findChild<QLineEdit*>();
        if (entry == nullptr)
            return;
        auto* buttons = dialog->findChild<QDialogButtonBox*>();
        if (buttons == nullptr)
            return;
        poll->stop();
        poll->deleteLater();
        entry->setText(QString::fromStdString(team));
        beforeEnter();
        buttons->button(QDialogButtonBox::Ok)->click();
    });
    poll->start();
}
}  // namespace benchhook

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    if (!catalogue.Load("TALVO.DAT")) {
        QMessageBox::warning(nullptr, QStringLiteral("Talvo"),
                             QStringLiteral("Unable to access TALVO.DAT"));
        return 1;
    }
    Window w;
    window = &w;
    w.setGeometry(80, 100, 500, 370);
    w.show();
    return QApplication::exec();
}
