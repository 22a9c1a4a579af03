// The window both peers of the viewer show, written the way one would write it with Qt
// Widgets alone: a QMainWindow of 500 x 370 with the viewer's menu bar (Options with
// Year, Bowl, Team and About; Exit; F1=Help at the right) around a page, a
// QAbstractScrollArea with both bars that shows the title screen or a season's year view
// in the viewer's fixed-pitch font, n and p stepping the year. Each peer reads TALVO.DAT
// its own way and paints the season its own way (PaintSeason); the rest is this.
#pragma once

#include <QAbstractScrollArea>
#include <QMainWindow>
#include <QStringList>

class QPainter;

namespace peer {

constexpr int FIRST_SEASON = 1980;
constexpr int SEASONS = 20;
constexpr int PAGE_COLUMNS = 80;
constexpr int PAGE_LINES = 30;

// The font and the metrics every peer's page paints with.
struct Metrics {
    int charWidth = 0;
    int lineHeight = 0;
    int descent = 0;
};
// Gives the page the viewer's font (DejaVu Sans Mono 10), both bars always on and the
// keyboard focus; the metrics of that font.
Metrics SetUpPage(QAbstractScrollArea& page);
// The bars' ranges for the page's 80 columns and 30 lines at the viewport's size.
void SetPageRanges(QAbstractScrollArea& page, const Metrics& m);

// The page: 80 columns by 30 lines, the title screen or one season's games.
class Page : public QAbstractScrollArea {
public:
    explicit Page(QWidget* parent = nullptr);

    int Year() const { return year_; }
    void ShowYear(int year);

    // Seasons from 1980 up to the last one with games.
    virtual int SeasonCount() const = 0;
    virtual bool HasGames(int season) const = 0;

protected:
    // Paints the year view of `season` with its first heading's baseline at `y`.
    virtual void PaintSeason(QPainter& p, int season, int y) = 0;

    // One game's row on the baseline: date, bowl, the winner first, the scores or "vs".
    void PaintRow(QPainter& p, int baseline, const QString& date, const QString& bowl,
                  const QString& team1, int score1, const QString& team2, int score2) const;

    int Column(int c) const;
    int CharWidth() const { return charWidth_; }
    int LineHeight() const { return lineHeight_; }

    void resizeEvent(QResizeEvent* event) override;
    void scrollContentsBy(int, int) override;
    void keyPressEvent(QKeyEvent* event) override;
    void paintEvent(QPaintEvent*) override;

private:
    int charWidth_ = 0;
    int lineHeight_ = 0;
    int descent_ = 0;
    int year_ = 0;  // 0: the title screen
};

class Window : public QMainWindow {
public:
    Window(Page* page, const QStringList& bowls, const QStringList& teams);

    Page* TimedPage() const { return page_; }

private:
    void ChooseYear();
    void ChooseName(const QString& title, const QStringList& names);
    void Help();

    Page* page_;
    QStringList bowls_;
    QStringList teams_;
};

// Shows the window at the viewer's place and size, makes it the one the benchmark hook
// times, and runs the application.
int Run(Window& window);

}  // namespace peer
