// The second peer of the viewer in the benchmarks: the viewer's window as the first peer
// shows it (peer_window.h), written as one would write it for large files. It reads
// TALVO.DAT line by line with QFile::readLine into a buffer of its own, keeps each bowl
// and team name once (a QHash from the name's bytes to its index, the name's text made
// once) and each game as a few small numbers, and paints only the rows of the season that
// lie in the viewport. The paint hook times it as it times the viewer.
#include "bench/ui/peer_window.h"

#include <QApplication>
#include <QByteArray>
#include <QFile>
#include <QHash>
#include <QMessageBox>
#include <QPainter>
#include <QString>
#include <QStringList>
#include <QVector>

#include <algorithm>
#include <array>
#include <cstdint>

namespace {

using peer::FIRST_SEASON;
using peer::SEASONS;

struct Game {
    std::uint16_t bowl;
    std::uint16_t team1;
    std::uint16_t team2;
    std::int16_t score1;
    std::int16_t score2;
    std::uint8_t month;
    std::uint8_t day;
    std::uint8_t year;
};

// Bowl or team names, each kept once: its text, found by its bytes.
struct Names {
    QVector<QString> texts;
    QHash<QByteArray, std::uint16_t> index;

    // The index of the name in columns [from, from + width) of the line, blanks at its
    // end left out, looked up by its bytes where they stand in the line.
    std::uint16_t Of(const char* line, int length, int from, int width)
    {
        int end = std::min(length, from + width);
        while (end > from && (line[end - 1] == ' ' || line[end - 1] == '\t'))
            --end;
        const QByteArray bytes = QByteArray::fromRawData(line + from, std::max(0, end - from));
        const auto found = index.constFind(bytes);
        if (found != index.constEnd())
            return found.value();
        const auto id = static_cast<std::uint16_t>(texts.size());
        texts.append(QString::fromLatin1(bytes));
        index.insert(QByteArray(bytes.constData(), bytes.size()), id);
        return id;
    }

    QStringList Sorted() const
    {
        QStringList list(texts.begin(), texts.end());
        list.sort();
        return list;
    }
};

// The games by season.
struct Games {
    std::array<QVector<Game>, SEASONS> seasons;
    Names bowls;
    Names teams;
    int seasonCount = 0;

    static int Number(const char* line, int length, int from, int width, bool* ok)
    {
        int value = 0;
        bool digits = false;
        bool minus = false;
        for (int i = from; i < std::min(length, from + width); ++i) {
            const char c = line[i];
            if (c >= '0' && c <= '9') {
                value = value * 10 + (c - '0');
                digits = true;
            } else if (c == '-' && !digits) {
                minus = true;
            } else if (c != ' ') {
                *ok = false;
                return 0;
            }
        }
        *ok = digits;
        return minus ? -value : value;
    }

    bool Load(const QString& path)
    {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            return false;
        char line[256];
        for (;;) {
            const qint64 read = file.readLine(line, sizeof line);
            if (read <= 0)
                break;
            int length = static_cast<int>(read);
            if (line[length - 1] != '\n') {
                // Longer than any game line: the rest of it is not a game either.
                char rest[256];
                qint64 more = 0;
                while ((more = file.readLine(rest, sizeof rest)) > 0 && rest[more - 1] != '\n') {}
                continue;
            }
            while (length > 0 && (line[length - 1] == '\n' || line[length - 1] == '\r'))
                --length;
            if (length < 24 || line[0] == ';' || line[18] != '/' || line[21] != '/')
                continue;
            bool okMonth = false, okDay = false, okYear = false;
            const int month = Number(line, length, 16, 2, &okMonth);
            const int day = Number(line, length, 19, 2, &okDay);
            const int year = Number(line, length, 22, 2, &okYear);
            if (!okMonth || !okDay || !okYear)
                continue;
            // January and February of the year 00 are those of 2000, season 1999.
            const int season = year == 0 && month < 3 ? 1999 : 1900 + year - (month < 3 ? 1 : 0);
            if (season < FIRST_SEASON || season >= FIRST_SEASON + SEASONS)
                continue;
            bool ok = false;
            Game g{};
            g.bowl = bowls.Of(line, length, 0, 16);
            g.team1 = teams.Of(line, length, 25, 16);
            g.score1 = static_cast<std::int16_t>(Number(line, length, 42, 2, &ok));
            g.team2 = teams.Of(line, length, 45, 16);
            g.score2 = static_cast<std::int16_t>(Number(line, length, 62, 2, &ok));
            g.month = static_cast<std::uint8_t>(month);
            g.day = static_cast<std::uint8_t>(day);
            g.year = static_cast<std::uint8_t>(year);
            seasonCount = std::max(seasonCount, season - FIRST_SEASON + 1);
            seasons[season - FIRST_SEASON].append(g);
        }
        return true;
    }
};

class RowsInViewPage : public peer::Page {
public:
    explicit RowsInViewPage(const Games& games) : games_(games) {}

    int SeasonCount() const override { return games_.seasonCount; }
    bool HasGames(int season) const override
    {
        return !games_.seasons[season - FIRST_SEASON].isEmpty();
    }

protected:
    void PaintSeason(QPainter& p, int season, int y) override
    {
        const QVector<Game>& games = games_.seasons[season - FIRST_SEASON];
        const int line = LineHeight();
        const int height = viewport()->height();
        // Row k (from 1) has its baseline at y + k * line; only rows that reach into the
        // viewport are drawn.
        const int first = std::max(1, line > 0 ? (-line - y) / line : 1);
        const int last = std::min<int>(static_cast<int>(games.size()),
                                       line > 0 ? (height + line - y) / line : 0);
        const QChar zero(QLatin1Char('0'));
        for (int k = first; k <= last; ++k) {
            const Game& g = games[k - 1];
            PaintRow(p, y + k * line,
                     QStringLiteral("%1/%2/%3")
                         .arg(g.month, 2, 10, zero)
                         .arg(g.day, 2, 10, zero)
                         .arg(g.year, 2, 10, zero),
                     games_.bowls.texts[g.bowl], games_.teams.texts[g.team1], g.score1,
                     games_.teams.texts[g.team2], g.score2);
        }
    }

private:
    const Games& games_;
};

}  // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    Games games;
    if (!games.Load(QStringLiteral("TALVO.DAT"))) {
        QMessageBox::warning(nullptr, QStringLiteral("Talvo"),
                             QStringLiteral("Unable to access TALVO.DAT"));
        return 1;
    }
    peer::Window window(new RowsInViewPage(games), games.bowls.Sorted(), games.teams.Sorted());
    return peer::Run(window);
}
