// The baseline of the key benchmark: a plain QWidget that paints the year view's texts
// and lines for a season straight from the data file with QPainter, and steps between
// 1987 and 1988 on the n and p keys. Argument: the path of TALVO.DAT.
#include "bench/ui/paint_hook.h"

#include <QApplication>
#include <QFont>
#include <QFontDatabase>
#include <QFontInfo>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QPainter>
#include <QWidget>

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

namespace {

struct Game {
    std::string date;
    std::string bowl;
    std::string lead;
    std::string other;
    int leadScore = 0;
    int otherScore = 0;
};

std::string Field(const std::string& line, std::size_t from, std::size_t width)
{
    if (line.size() <= from)
        return {};
    std::string text = line.substr(from, width);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\r'))
        text.pop_back();
    return text;
}

// The games of one season, read plainly from the fixed columns.
std::vector<Game> Season(const char* path, int season)
{
    std::vector<Game> games;
    std::ifstream in(path);
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == ';' || line.size() < 43)
            continue;
        int month = 0, day = 0, year = 0;
        if (std::sscanf(Field(line, 16, 8).c_str(), "%d/%d/%d", &month, &day, &year) != 3)
            continue;
        // January and February of the year 00 are those of 2000, season 1999.
        if ((year == 0 && month < 3 ? 1999 : 1900 + year - (month < 3 ? 1 : 0)) != season)
            continue;
        Game g;
        char date[16];
        std::snprintf(date, sizeof date, "%02d/%02d/%02d", month % 100, day % 100, year % 100);
        g.date = date;
        g.bowl = Field(line, 0, 16);
        std::string team1 = Field(line, 25, 16);
        std::string team2 = Field(line, 45, 16);
        int s1 = std::atoi(Field(line, 42, 2).c_str());
        int s2 = std::atoi(Field(line, 62, 2).c_str());
        bool second = s1 < s2;
        g.lead = second ? team2 : team1;
        g.other = second ? team1 : team2;
        g.leadScore = second ? s2 : s1;
        g.otherScore = second ? s1 : s2;
        games.push_back(g);
    }
    return games;
}

class YearWidget : public QWidget {
public:
    explicit YearWidget(const char* path) : y1987_(Season(path, 1987)), y1988_(Season(path, 1988))
    {
        QFont font(QStringLiteral("DejaVu Sans Mono"));
        font.setPointSize(10);
        font.setStyleHint(QFont::Monospace);
        font.setFixedPitch(true);
        if (!QFontInfo(font).fixedPitch())
            font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
        setFont(font);
        setFocusPolicy(Qt::StrongFocus);
    }

    int Year() const { return year_; }

protected:
    void keyPressEvent(QKeyEvent* event) override
    {
        if (event->key() == Qt::Key_N)
            year_ = 1988;
        else if (event->key() == Qt::Key_P)
            year_ = 1987;
        update();
    }

    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.fillRect(rect(), Qt::black);
        QFontMetrics fm(font());
        const int cw = fm.horizontalAdvance(QLatin1Char('0'));
        const int lh = fm.lineSpacing();
        auto col = [cw](int c) { return c * cw; };
        int y = lh + fm.ascent();
        auto text = [&p](int x, int baseline, const QColor& colour, const QString& s) {
            p.setPen(colour);
            p.drawText(x, baseline, s);
        };
        auto right = [&](int c, int baseline, const QColor& colour, const QString& s) {
            text(col(c) - fm.horizontalAdvance(s), baseline, colour, s);
        };
        text(col(18), y, QColor(0x80, 0x00, 0x80), QStringLiteral("%1 TALVORAMA").arg(year_));
        y += 2 * lh;
        const QColor brown(0x80, 0x50, 0x20);
        text(col(6), y, brown, QStringLiteral("Date"));
        text(col(17), y, brown, QStringLiteral("Bowl"));
        text(col(45), y, brown, QStringLiteral("Game Result"));
        y += lh / 2;
        p.setPen(brown);
        p.drawLine(col(4), y, col(13), y);
        p.drawLine(col(15), y, col(31), y);
        p.drawLine(col(33), y, col(76), y);
        const QColor cyan(0x00, 0x80, 0x80), green(0x00, 0x80, 0x00), yellow(0xFF, 0xFF, 0x00);
        for (const Game& g : year_ == 1987 ? y1987_ : y1988_) {
            y += lh;
            text(col(4), y, cyan, QString::fromLatin1(g.date.c_str()));
            text(col(15), y, cyan, QString::fromLatin1(g.bowl.c_str()));
            text(col(33), y, green, QString::fromLatin1(g.lead.c_str()));
            text(col(56), y, green, QString::fromLatin1(g.other.c_str()));
            if (g.leadScore == 0 && g.otherScore == 0) {
                text(col(52), y, cyan, QStringLiteral("vs"));
            } else {
                right(54, y, yellow, QStringLiteral("%1").arg(g.leadScore, 2));
                right(76, y, yellow, QStringLiteral("%1").arg(g.otherScore, 2));
            }
        }
    }

private:
    std::vector<Game> y1987_;
    std::vector<Game> y1988_;
    int year_ = 1987;
};

YearWidget* window = nullptr;

}  // namespace

namespace benchhook {
QWidget* Target() { return window; }
bool ShowsView() { return true; }
std::string Shown() { return window != nullptr ? std::to_string(window->Year()) : std::string(); }
void Prepare(const std::string&, std::function<void()> ready) { ready(); }
void Choose(const std::string&, std::function<void()>) {}
}  // namespace benchhook

int main(int argc, char** argv)
{
    if (argc < 2) {
        std::fputs("usage: keys_baseline TALVO.DAT\n", stderr);
        return 2;
    }
    QApplication app(argc, argv);
    YearWidget w(argv[1]);
    window = &w;
    w.setGeometry(80, 100, 500, 370);
    w.show();
    return QApplication::exec();
}
