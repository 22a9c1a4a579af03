// The year, bowl and team views of the main window. Each paints the whole page through
// paintPS onto the client area that the paint has already filled black, and records
// every year, bowl and team name it draws in the pick table, in drawing order. A season
// or bowl far longer than the window stops where nothing more could show or be clicked
// (RowsEndHere), so that a paint costs what can be seen, not what the season holds.
#include "views/views.h"

#include "catalogue/catalogue.h"
#include "catalogue/season.h"
#include "catalogue/sides.h"
#include "state/display_state.h"

#include <cstdio>
#include <cstring>

namespace {

LONG TextLength(const char* text) { return static_cast<LONG>(std::strlen(text)); }

// A text at a column of the current line, not recorded.
void DrawAtColumn(POINTL& point, SHORT column, const char* text)
{
    point.x = ColumnX(column);
    GpiCharStringAt(paintPS, &point, TextLength(text), text);
}

// A recorded (or, with PICK_NONE, only drawn) text at a column of the current line.
void DrawPickAtColumn(POINTL& point, SHORT column, const char* text, std::uint8_t kind)
{
    point.x = ColumnX(column);
    DrawPickText(point, TextLength(text), text, kind);
}

// The two digits of a value from 0 to 99 at `text`.
void PutTwoDigits(char* text, int value)
{
    text[0] = static_cast<char>('0' + value / 10);
    text[1] = static_cast<char>('0' + value % 10);
}

// A score as "%2d" would write it; the scores of real games, 0 to 99, without snprintf.
void FormatScore(char (&digits)[12], SHORT score)
{
    if (score < 0 || score > 99) {
        std::snprintf(digits, sizeof digits, "%2d", score);
        return;
    }
    PutTwoDigits(digits, score);
    if (score < 10)
        digits[0] = ' ';
    digits[2] = '\0';
}

// A packed date as "%02d/%02d/%02d" would write its month, day and two-digit year.
void FormatDate(char (&text)[40], LONG date)
{
    const int month = static_cast<int>((date % 10000) / 100);
    const int day = static_cast<int>(date % 100);
    const int year = static_cast<int>(date / 10000);
    if (date < 0 || year > 99) {
        std::snprintf(text, sizeof text, "%02d/%02d/%02d", month, day, year);
        return;
    }
    PutTwoDigits(text, month);
    text[2] = '/';
    PutTwoDigits(text + 3, day);
    text[5] = '/';
    PutTwoDigits(text + 6, year);
    text[8] = '\0';
}

// A season year as "%4d:" would write it.
void FormatSeasonLabel(char (&text)[40], int season)
{
    if (season < 1000 || season > 9999) {
        std::snprintf(text, sizeof text, "%4d:", season);
        return;
    }
    PutTwoDigits(text, season / 100);
    PutTwoDigits(text + 2, season % 100);
    text[4] = ':';
    text[5] = '\0';
}

// A score, "%2d", ending at a column of the current line.
void DrawScoreEndingAt(POINTL& point, SHORT column, SHORT score)
{
    char digits[12];
    FormatScore(digits, score);
    point.x = ColumnX(column);
    DrawRightAligned(paintPS, &point, TextLength(digits), digits);
}

// An underline from a column, some columns long, on the current line.
void UnderlineColumns(const POINTL& point, SHORT column, SHORT length)
{
    POINTL from{ColumnX(column), point.y};
    POINTL to{from.x + length * charWidth, point.y};
    GpiMove(paintPS, &from);
    GpiLine(paintPS, &to);
}

// Bounded copy of a catalogue name into a 20-byte display text.
void CopyName(char (&target)[20], const char* name)
{
    const void* end = std::memchr(name, '\0', sizeof target - 1);
    const std::size_t length =
        end ? static_cast<std::size_t>(static_cast<const char*>(end) - name) : sizeof target - 1;
    std::memcpy(target, name, length);
    target[length] = '\0';
}

// Whether the row on this baseline, and every row below it, may be left out: nothing of
// them could show or be reached. That holds once the pick table is full (it records no
// more names), the row lies below the window, and the window system keeps nothing more
// that is drawn there (the paint is past its first operations, which it keeps wherever
// they lie). The row's rectangle has a line's room above the baseline and below it, so
// that the tallest character and its descender lie inside.
bool RowsEndHere(LONG baseline)
{
    if (pickCount < PICK_CAPACITY)
        return false;
    const RECTL row{ColumnX(0), baseline - lineHeight, ColumnX(0) + pageWidth,
                    baseline + 2 * lineHeight};
    return row.yTop <= 0 && !GpiQueryRectKept(paintPS, &row);
}

// The view was asked for a bowl or team that the catalogue does not hold.
void PaintTitleInstead()
{
    RECTL rect{};
    WinQueryWindowRect(hwndClient, &rect);
    PaintTitleScreen(paintPS, rect);
}

void RefuseSeason()
{
    DosBeep(700, 100);
    std::snprintf(yearText, sizeof yearText, "%d", currentYear);
    WinMessageBox(HWND_DESKTOP, hwndClient, "No bowl games on file for this year", yearText, 1,
                  MB_OK | MB_ICONEXCLAMATION);
    viewMode = VIEW_TITLE;
    ScrollToPageTop();
    WinInvalidateRect(hwndClient, nullptr, FALSE);
}

}  // namespace

void PaintYearView()
{
    ClearPicks();

    const GameRecord* game = nullptr;
    if (currentYear >= FIRST_SEASON && currentYear < FIRST_SEASON + SEASON_SLOTS && yearIndex)
        game = yearIndex[currentYear - FIRST_SEASON];
    if (game == nullptr) {
        RefuseSeason();
        return;
    }

    char text[40];
    std::snprintf(text, sizeof text, "%d season", currentYear);
    NameView(text);
    std::snprintf(text, sizeof text, "%d %s", currentYear, "TALVORAMA");
    POINTL point{0, FirstBaseline()};
    GpiSetColor(paintPS, CLR_DARKPINK);
    DrawAtColumn(point, 18, text);

    GpiSetColor(paintPS, CLR_BROWN);
    point.y -= 2 * lineHeight;
    DrawAtColumn(point, 6, "Date");
    DrawAtColumn(point, 17, "Bowl");
    DrawAtColumn(point, 45, "Game Result");

    point.y -= HalfLine();
    UnderlineColumns(point, 4, 9);
    UnderlineColumns(point, 15, 16);
    UnderlineColumns(point, 33, 43);

    for (; game != nullptr; game = game->nextInSeason()) {
        point.y -= lineHeight;
        if (RowsEndHere(point.y))
            break;
        const Sides sides = WinnerFirst(*game);
        FormatDate(text, game->date());

        GpiSetColor(paintPS, CLR_DARKCYAN);
        DrawAtColumn(point, 4, text);
        DrawPickAtColumn(point, 15, game->bowl()->name, VIEW_BOWL);

        GpiSetColor(paintPS, CLR_DARKGREEN);
        DrawPickAtColumn(point, 33, sides.leadTeam, VIEW_TEAM);
        DrawPickAtColumn(point, 56, sides.otherTeam, VIEW_TEAM);

        if (Unscored(*game)) {
            GpiSetColor(paintPS, CLR_DARKCYAN);
            DrawAtColumn(point, 52, "vs");
        } else {
            GpiSetColor(paintPS, CLR_YELLOW);
            DrawScoreEndingAt(point, 54, sides.leadScore);
            DrawScoreEndingAt(point, 76, sides.otherScore);
        }
    }
}

void PaintBowlView()
{
    ClearPicks();
    if (bowlList == nullptr || currentBowl < 0 || currentBowl >= bowlCount ||
        bowlList[currentBowl] == nullptr) {
        PaintTitleInstead();
        return;
    }

    const BowlEntry& bowl = *bowlList[currentBowl];
    CopyName(bowlText, bowl.name);

    char text[40];
    std::snprintf(text, sizeof text, "%s Bowl results", bowlText);
    NameView(text);
    std::snprintf(text, sizeof text, "%s Bowl Results", bowlText);
    POINTL point{0, FirstBaseline()};
    GpiSetColor(paintPS, CLR_DARKCYAN);
    DrawAtColumn(point, 28, text);

    // The underline is exactly as wide as the title.
    point.y -= HalfLine();
    POINTL box[TXTBOX_COUNT] = {};
    GpiQueryTextBox(paintPS, TextLength(text), text, TXTBOX_COUNT, box);
    POINTL from{ColumnX(28), point.y};
    POINTL to{from.x + box[TXTBOX_BOTTOMRIGHT].x, point.y};
    GpiMove(paintPS, &from);
    GpiLine(paintPS, &to);

    point.y -= lineHeight;

    for (const GameRecord* game = bowl.firstGame; game != nullptr; game = game->nextInBowl()) {
        point.y -= lineHeight;
        if (RowsEndHere(point.y))
            break;
        const Sides sides = WinnerFirst(*game);

        GpiSetColor(paintPS, CLR_DARKGREEN);
        FormatSeasonLabel(text, SeasonOfDate(game->date()));
        DrawPickAtColumn(point, 13, text, VIEW_YEAR);

        GpiSetColor(paintPS, CLR_DARKPINK);
        DrawPickAtColumn(point, 20, sides.leadTeam, VIEW_TEAM);
        DrawPickAtColumn(point, 44, sides.otherTeam, VIEW_TEAM);

        if (Unscored(*game)) {
            DrawAtColumn(point, 38, "vs");  // still dark pink, as the names
        } else {
            GpiSetColor(paintPS, CLR_YELLOW);
            DrawScoreEndingAt(point, 40, sides.leadScore);
            DrawScoreEndingAt(point, 64, sides.otherScore);
        }
    }
}

void PaintTeamView()
{
    ClearPicks();
    if (teamTable == nullptr || currentTeam < 0 || currentTeam >= teamCount) {
        PaintTitleInstead();
        return;
    }

    CopyName(teamText, teamTable[currentTeam]);
    NameView(teamText);

    static constexpr char heading[] = "BOWL GAME PARTICIPATION FOR";
    POINTL point{0, FirstBaseline()};
    GpiSetColor(paintPS, CLR_DARKRED);
    DrawAtColumn(point, 24, heading);

    // The name starts half its length in columns, plus one column, left of the
    // heading's middle; the half length drops its remainder.
    point.y -= lineHeight;
    POINTL box[TXTBOX_COUNT] = {};
    GpiQueryTextBox(paintPS, TextLength(heading), heading, TXTBOX_COUNT, box);
    const LONG headingWidth = box[TXTBOX_BOTTOMRIGHT].x;
    const SHORT nameLength = static_cast<SHORT>(std::strlen(teamText));
    point.x += headingWidth / 2 - (nameLength / 2) * charWidth - charWidth;
    GpiSetColor(paintPS, CLR_WHITE);
    GpiCharStringAt(paintPS, &point, nameLength, teamText);

    GpiSetColor(paintPS, CLR_DARKBLUE);
    point.y -= 2 * lineHeight;
    DrawAtColumn(point, 23, "Bowl");
    DrawAtColumn(point, 41, "Opponent");
    DrawAtColumn(point, 59, "Score");

    point.y -= HalfLine();
    UnderlineColumns(point, 18, 20);
    UnderlineColumns(point, 41, 16);
    UnderlineColumns(point, 58, 8);

    SHORT wins = 0;
    SHORT losses = 0;
    SHORT ties = 0;
    char text[40];

    for (SHORT slot = 0; slot < SEASON_SLOTS; ++slot) {
        // The season's first game in which the team plays is its game that season; the
        // catalogue keeps it for each team and season, so no chain is walked here.
        const GameRecord* game = TeamGameOfSeason(currentTeam, slot);
        if (game == nullptr)
            continue;
        // The first team is compared first, as a game of a team against itself shows it.
        const bool first = std::strncmp(game->team1(), teamText, sizeof teamText) == 0;
        const char* opponent = first ? game->team2() : game->team1();
        const SHORT own = first ? game->score1() : game->score2();
        const SHORT theirs = first ? game->score2() : game->score1();

        GpiSetColor(paintPS, CLR_DARKCYAN);
        std::snprintf(text, sizeof text, "%4d", FIRST_SEASON + slot);
        point.y -= lineHeight;
        DrawPickAtColumn(point, 18, text, VIEW_YEAR);
        DrawPickAtColumn(point, 24, game->bowl()->name, VIEW_BOWL);

        GpiSetColor(paintPS, CLR_DARKPINK);
        DrawPickAtColumn(point, 41, opponent, VIEW_TEAM);

        if (Unscored(*game))
            continue;

        if (own > theirs)
            ++wins;
        else if (own < theirs)
            ++losses;
        else
            ++ties;
        GpiSetColor(paintPS, CLR_YELLOW);
        DrawScoreEndingAt(point, 61, own);
        DrawAtColumn(point, 62, "-");
        DrawScoreEndingAt(point, 66, theirs);
    }

    std::snprintf(text, sizeof text, "Bowl Record: %d-%d-%d", wins, losses, ties);
    GpiSetColor(paintPS, CLR_DARKGREEN);
    point.x = ColumnX(32);
    point.y -= 2 * lineHeight;
    GpiCharStringAt(paintPS, &point, TextLength(text), text);
}
