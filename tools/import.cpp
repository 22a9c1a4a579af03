#include "tools/import.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "catalogue/catalogue.h"
#include "catalogue/catalogue_reader.h"
#include "catalogue/season.h"
#include "catalogue/sides.h"
#include "codepage/cp850.h"
#include "escape/escape.h"
#include "tools/cells.h"
#include "tools/csv.h"
#include "tools/input.h"
#include "tools/shown.h"
#include "tools/status.h"

namespace {

// ------------------------------------------------------------------ texts
// The character of the UTF-8 sequence at text[k]: its length, or 0 for bytes that are
// no UTF-8 (a stray continuation byte, a sequence cut short, an overlong form, a
// surrogate).
std::size_t DecodeUtf8(const std::string& text, std::size_t k, char32_t& code)
{
    auto lead = static_cast<unsigned char>(text[k]);
    int more = lead < 0x80                    ? 0
               : lead >= 0xC2 && lead <= 0xDF ? 1
               : lead >= 0xE0 && lead <= 0xEF ? 2
               : lead >= 0xF0 && lead <= 0xF4 ? 3
                                              : -1;
    if (more < 0 || text.size() - k <= static_cast<std::size_t>(more))
        return 0;
    code = more == 0 ? lead : lead & (0x3F >> more);
    for (int m = 1; m <= more; ++m) {
        auto next = static_cast<unsigned char>(text[k + static_cast<std::size_t>(m)]);
        if ((next & 0xC0) != 0x80)
            return 0;
        code = (code << 6) | (next & 0x3F);
    }
    const char32_t least[] = {0, 0x80, 0x800, 0x10000};
    if (code < least[more] || (code >= 0xD800 && code <= 0xDFFF) || code > 0x10FFFF)
        return 0;
    return static_cast<std::size_t>(more) + 1;
}

// A cell as the messages show it: in quotes, control characters and bytes that are no
// UTF-8 as \xhh.
std::string Shown(const std::string& text)
{
    std::string out = "\"";
    for (std::size_t k = 0; k < text.size();) {
        char32_t code = 0;
        std::size_t n = DecodeUtf8(text, k, code);
        if (n == 0 || code < 0x20 || code == 0x7F) {
            escape::AppendByte(out, static_cast<unsigned char>(text[k]));
            n = 1;
        } else {
            out.append(text, k, n);
        }
        k += n;
    }
    return out + "\"";
}

// UTF-8 to code page 850. False, with why, for a text that is no UTF-8 or holds a
// character code page 850 does not have.
bool ToCp850(const std::string& text, std::string& bytes, std::string& why)
{
    bytes.clear();
    for (std::size_t k = 0; k < text.size();) {
        char32_t code = 0;
        std::size_t n = DecodeUtf8(text, k, code);
        if (n == 0) {
            why = "is not UTF-8 text (save the CSV as UTF-8)";
            return false;
        }
        int b = codepage::UnicodeToCp850(code);
        if (b < 0) {
            why = "holds " + Shown(text.substr(k, n)) + ", which code page 850 does not have";
            return false;
        }
        bytes += static_cast<char>(b);
        k += n;
    }
    return true;
}

// A name of the file from its cell: code page 850, at most 16 bytes, and nothing the
// reader would take otherwise than written.
bool TakeName(const std::string& cell, const char* what, bool bowl, std::string& bytes,
              std::string& why)
{
    const std::string text = FromSpreadsheetText(cell);
    const std::string shown = std::string(what) + " " + Shown(text);
    if (!ToCp850(text, bytes, why)) {
        why = shown + " " + why;
        return false;
    }
    if (bytes.size() > static_cast<std::size_t>(WIDTH_TEAM)) {
        why = shown + " is " + std::to_string(bytes.size()) +
              " bytes long in code page 850; a name holds at most 16";
        return false;
    }
    for (char c : bytes) {
        const char* held = c == '\0'     ? "a zero byte, which ends a name"
                           : c == '\n'   ? "a line feed, which ends the line"
                           : c == '\x1a' ? "a Ctrl-Z, which ends the file for the viewer"
                                         : nullptr;
        if (held != nullptr) {
            why = shown + " holds " + held;
            return false;
        }
    }
    if (!bytes.empty() && (bytes.back() == ' ' || bytes.back() == '\t')) {
        why = shown + " ends in a blank, which the viewer drops";
        return false;
    }
    if (bowl && !bytes.empty() && bytes.front() == ';') {
        why = shown + " starts with a semicolon: the viewer would take the line for a comment";
        return false;
    }
    return true;
}

bool AllDigits(const std::string& text, std::size_t from, std::size_t to)
{
    if (from >= to)
        return false;
    for (std::size_t k = from; k < to; ++k)
        if (text[k] < '0' || text[k] > '9')
            return false;
    return true;
}

// A score: empty (given = false), or a whole number of -9 to 99, which the file's two
// columns hold.
bool TakeScore(const std::string& cell, const char* what, bool& given, int& value, std::string& why)
{
    const std::string text = FromSpreadsheetText(cell);
    given = !text.empty();
    if (!given)
        return true;
    std::size_t from = text[0] == '-' || text[0] == '+' ? 1 : 0;
    if (!AllDigits(text, from, text.size()) || text.size() > 6) {
        why = std::string(what) + " " + Shown(text) + " is not a whole number";
        return false;
    }
    value = std::stoi(text);
    if (value < -9 || value > 99) {
        why = std::string(what) + " " + Shown(text) +
              " does not fit the file's two columns: a score is -9 to 99";
        return false;
    }
    return true;
}

// A date as the file writes it: month, day and two-digit year, and the text of the
// file's eight date columns.
struct FileDate {
    int month = 0, day = 0, year = 0;
    std::string text;
};

// YYYY-MM-DD (what --csv writes) or M/D/YYYY (what a spreadsheet may save), a calendar
// date; or the file's own MM/DD/YY, as the reader reads it (--csv writes a date that
// is no calendar date, such as 02/30/88, so). The season must be one of 1980 to 1999.
bool TakeDate(const std::string& cell, FileDate& date, std::string& why)
{
    const std::string text = FromSpreadsheetText(cell);
    int year = -1;
    int month = 0, day = 0;
    std::size_t a = text.find('-'), b = text.rfind('-');
    std::size_t c = text.find('/'), d = text.rfind('/');
    if (a == 4 && b > a + 1 && b - a <= 3 && AllDigits(text, 0, 4) && AllDigits(text, a + 1, b) &&
        AllDigits(text, b + 1, text.size()) && text.size() - b <= 3) {
        year = std::stoi(text.substr(0, 4));
        month = std::stoi(text.substr(a + 1, b - a - 1));
        day = std::stoi(text.substr(b + 1));
    } else if (c != std::string::npos && d > c + 1 && c <= 2 && d - c <= 3 &&
               text.size() - d == 5 && AllDigits(text, 0, c) && AllDigits(text, c + 1, d) &&
               AllDigits(text, d + 1, text.size())) {
        month = std::stoi(text.substr(0, c));
        day = std::stoi(text.substr(c + 1, d - c - 1));
        year = std::stoi(text.substr(d + 1));
    }
    if (year >= 0) {
        if (!IsCalendarDate(year, month, day)) {
            why = "the date " + Shown(text) + " is no calendar date";
            return false;
        }
        // The file's two-digit years stand for 1980 to 1999, and 00 for 2000 in
        // January and February.
        date = {month, day, year == 2000 ? 0 : year - 1900, {}};
        int season = year >= 1900 && year <= 2000 ? SeasonOf(month, date.year) : 0;
        if (season < FIRST_SEASON || season >= FIRST_SEASON + SEASON_SLOTS ||
            CalendarYearOf(month, date.year) != year) {
            why = "the date " + Shown(text) + " lies outside the seasons 1980 to 1999 (" +
                  "1980-03-01 to 2000-02-29: a game in January or February counts to the " +
                  "season before)";
            return false;
        }
        char packed[40];
        std::snprintf(packed, sizeof packed, "%02d/%02d/%02d", month, day, date.year);
        date.text = packed;
        return true;
    }
    // The file's own form, read as the viewer reads the date columns.
    bool ascii =
        std::all_of(text.begin(), text.end(), [](char ch) { return ch >= 0x20 && ch <= 0x7E; });
    if (!text.empty() && ascii && text.size() <= static_cast<std::size_t>(WIDTH_DATE)) {
        char line[LINE_BUFFER] = {};
        std::memset(line, 'x', COL_DATE);
        std::memcpy(line + COL_DATE, text.data(), text.size());
        LineFields f{};
        LineReason reason = LineReason::None;
        if (ReadStageOne(line, f, reason) == LineOutcome::Accepted) {
            date = {f.month, f.day, f.year, text};
            return true;
        }
        if (reason == LineReason::SeasonTooEarly || reason == LineReason::SeasonTooLate) {
            why = "the date " + Shown(text) + " falls in season " + std::to_string(f.season) +
                  ", outside 1980 to 1999";
            return false;
        }
    }
    why = "the date " + Shown(text) + " is neither YYYY-MM-DD nor the file's MM/DD/YY";
    return false;
}

// ------------------------------------------------------------------ rows
const char* const COLUMNS[] = {"season",       "date",  "bowl",        "winner",
                               "winner_score", "loser", "loser_score", "played"};
enum Column { SEASON, DATE, BOWL, WINNER, WINNER_SCORE, LOSER, LOSER_SCORE, PLAYED, COLUMN_COUNT };

// One game ready for the file.
struct Game {
    long csvLine;  // the line of the CSV where its row starts
    int season;
    std::tuple<int, int, int> calendar;  // calendar year, month, day: the order in a season
    std::string bowl, team1, team2;
    std::string line;  // as written, without its line feed
};

std::string Padded(const std::string& text, std::size_t width)
{
    std::string out = text;
    out.resize(std::max(width, text.size()), ' ');
    return out;
}

// The line of a game in the fixed columns; the reader's own stages must give back every
// field as written.
bool WriteLine(const FileDate& date, const std::string& bowl, const std::string& team1, bool played,
               int score1, const std::string& team2, int score2, std::string& line,
               std::string& why)
{
    char scores[2][8];
    std::snprintf(scores[0], sizeof scores[0], "%2d", score1);
    std::snprintf(scores[1], sizeof scores[1], "%2d", score2);
    line = Padded(bowl, 16) + Padded(date.text, 8) + " " + Padded(team1, 16) + " " +
           (played ? scores[0] : "  ") + " " + Padded(team2, 16) + " " + (played ? scores[1] : "");
    while (!line.empty() && line.back() == ' ')
        line.pop_back();
    // A carriage return before the line feed would be taken as part of the line end.
    if (!line.empty() && line.back() == '\r')
        line += ' ';

    char buffer[LINE_BUFFER] = {};
    std::memcpy(buffer, line.data(), std::min(line.size(), sizeof buffer - 1));
    LineFields f{};
    LineReason reason = LineReason::None;
    LineOutcome outcome = ReadStageOne(buffer, f, reason);
    if (outcome == LineOutcome::Accepted)
        outcome = ReadStageTwo(buffer, f, reason);
    bool same = outcome == LineOutcome::Accepted && bowl == f.bowl && team1 == f.team1 &&
                team2 == f.team2 && f.month == date.month && f.day == date.day &&
                f.year == date.year && f.score1 == (played ? score1 : 0) &&
                f.score2 == (played ? score2 : 0);
    if (same)
        return true;
    why = outcome == LineOutcome::Rejected && reason == LineReason::FirstScoreMissing
              ? "the viewer rejects a game not played without a second team (its line ends "
                "before the scores)"
              : "the viewer would not read the line back as written";
    return false;
}

const char* const UNCLOSED = "a quoted cell is not closed: the file ends inside it";
const std::string TOO_LONG = "the row is longer than " + std::to_string(CSV_RECORD_LIMIT) +
                             " bytes, far more than a row of games needs";

class Importer {
public:
    Importer(std::string shownPath, std::FILE* err) : path_(std::move(shownPath)), err_(err) {}

    // False when the header lacks a column (said on err).
    bool Header(const CsvRecord& header)
    {
        if (header.tooLong) {
            std::fprintf(err_,
                         "talvo-check: %s: the first row is longer than %zu bytes: it must be the "
                         "header that --csv writes, "
                         "season,date,bowl,winner,winner_score,loser,loser_score,played\n",
                         path_.c_str(), CSV_RECORD_LIMIT);
            return false;
        }
        for (int k = 0; k < COLUMN_COUNT; ++k)
            index_[k] = -1;
        for (std::size_t k = 0; k < header.cells.size(); ++k) {
            std::string name = header.cells[k];
            std::transform(name.begin(), name.end(), name.begin(), [](char ch) {
                return ch >= 'A' && ch <= 'Z' ? static_cast<char>(ch - 'A' + 'a') : ch;
            });
            while (!name.empty() && name.back() == ' ')
                name.pop_back();
            while (!name.empty() && name.front() == ' ')
                name.erase(0, 1);
            for (int c = 0; c < COLUMN_COUNT; ++c)
                if (name == COLUMNS[c] && index_[c] < 0)
                    index_[c] = static_cast<int>(k);
        }
        for (int c = DATE; c <= LOSER_SCORE; ++c) {
            if (index_[c] < 0) {
                std::fprintf(err_,
                             "talvo-check: %s: the first row names no column %s: it must be the "
                             "header that --csv writes, "
                             "season,date,bowl,winner,winner_score,loser,loser_score,played\n",
                             path_.c_str(), COLUMNS[c]);
                return false;
            }
        }
        return true;
    }

    void Row(const CsvRecord& record)
    {
        if (record.tooLong) {  // its cells were not kept
            Refuse(record.line, record.unclosed ? UNCLOSED : TOO_LONG);
            return;
        }
        if (std::all_of(record.cells.begin(), record.cells.end(),
                        [](const std::string& cell) { return cell.empty(); }))
            return;  // a blank row, as spreadsheets leave them
        if (record.unclosed) {
            Refuse(record.line, UNCLOSED);
            return;
        }
        auto cell = [&](Column c) {
            int k = index_[c];
            return k >= 0 && static_cast<std::size_t>(k) < record.cells.size()
                       ? record.cells[static_cast<std::size_t>(k)]
                       : std::string();
        };
        std::string why;
        FileDate date;
        std::string bowl, winner, loser;
        bool winnerGiven = false, loserGiven = false;
        int winnerScore = 0, loserScore = 0;
        if (!TakeDate(cell(DATE), date, why) ||
            !TakeName(cell(BOWL), "the bowl", true, bowl, why) ||
            !TakeName(cell(WINNER), "the winner", false, winner, why) ||
            !TakeName(cell(LOSER), "the loser", false, loser, why) ||
            !TakeScore(cell(WINNER_SCORE), "the winner's score", winnerGiven, winnerScore, why) ||
            !TakeScore(cell(LOSER_SCORE), "the loser's score", loserGiven, loserScore, why)) {
            Refuse(record.line, why);
            return;
        }
        const int season = SeasonOf(date.month, date.year);
        const std::string seasonCell = FromSpreadsheetText(cell(SEASON));
        if (!seasonCell.empty() && seasonCell != std::to_string(season)) {
            Refuse(record.line, "the season " + Shown(seasonCell) + " is not that of the date " +
                                    Shown(FromSpreadsheetText(cell(DATE))) + ", " +
                                    std::to_string(season));
            return;
        }
        std::string played = FromSpreadsheetText(cell(PLAYED));
        std::transform(played.begin(), played.end(), played.begin(), [](char ch) {
            return ch >= 'A' && ch <= 'Z' ? static_cast<char>(ch - 'A' + 'a') : ch;
        });
        if (!played.empty() && played != "yes" && played != "no") {
            Refuse(record.line, "played is " + Shown(played) + ": yes, no or empty");
            return;
        }
        if (winnerGiven != loserGiven) {
            Refuse(record.line, std::string("only ") +
                                    (winnerGiven ? "the winner's" : "the loser's") +
                                    " score is given: give both, or neither for a game not played");
            return;
        }
        const bool isPlayed = winnerGiven;
        if (played == "yes" && !isPlayed) {
            Refuse(record.line, "played is yes, but the scores are empty");
            return;
        }
        if (played == "no" && isPlayed) {
            Refuse(record.line, "played is no, but the scores are given");
            return;
        }
        if (isPlayed && winnerScore == 0 && loserScore == 0) {
            Refuse(record.line, "the viewer shows a score of 0 to 0 as a game not played: leave "
                                "both scores empty for a game not played");
            return;
        }

        // The winner first, as the viewer orders the sides; a tie and a game not played
        // keep the row's order. The names are at most 16 bytes: checked above.
        char team1[20] = {};
        char team2[20] = {};
        std::memcpy(team1, winner.data(), winner.size());
        std::memcpy(team2, loser.data(), loser.size());
        const Sides shown = WinnerFirst(team1, static_cast<std::int16_t>(winnerScore), team2,
                                        static_cast<std::int16_t>(loserScore));
        Game game{record.line,
                  season,
                  {CalendarYearOf(date.month, date.year), date.month, date.day},
                  bowl,
                  shown.leadTeam,
                  shown.otherTeam,
                  {}};
        if (!WriteLine(date, bowl, game.team1, isPlayed, shown.leadScore, game.team2,
                       shown.otherScore, game.line, why)) {
            Refuse(record.line, why);
            return;
        }
        games_.push_back(game);
    }

    // The tables' limits, over the rows in their order.
    void Limits()
    {
        std::set<std::string> bowls, teams;
        for (const Game& g : games_) {
            if (bowls.insert(g.bowl).second && bowls.size() > static_cast<std::size_t>(MAX_BOWLS))
                Refuse(g.csvLine, "the bowl " + Shown(Utf8(g.bowl)) + " would be the " +
                                      Ordinal(bowls.size()) +
                                      ": the viewer holds at most 50 bowls");
            for (const std::string* team : {&g.team1, &g.team2})
                if (teams.insert(*team).second &&
                    teams.size() > static_cast<std::size_t>(MAX_TEAMS))
                    Refuse(g.csvLine, "the team " + Shown(Utf8(*team)) + " would be the " +
                                          Ordinal(teams.size()) +
                                          ": the viewer holds at most 100 teams");
        }
    }

    // The file: seasons in ascending order, each in calendar order, games of one day in
    // the order of their rows.
    std::string File()
    {
        std::stable_sort(games_.begin(), games_.end(), [](const Game& a, const Game& b) {
            return std::tie(a.season, a.calendar) < std::tie(b.season, b.calendar);
        });
        std::string file;
        for (const Game& g : games_)
            file += g.line + "\n";
        return file;
    }

    long refused() const { return refused_; }

private:
    static std::string Ordinal(std::size_t n)
    {
        const char* suffix = n % 100 >= 11 && n % 100 <= 13 ? "th"
                             : n % 10 == 1                  ? "st"
                             : n % 10 == 2                  ? "nd"
                             : n % 10 == 3                  ? "rd"
                                                            : "th";
        return std::to_string(n) + suffix;
    }
    static std::string Utf8(const std::string& bytes)
    {
        return Cp850ToUtf8(bytes.data(), bytes.size());
    }

    // FILE:LINE:, as editors read it: the line of the file where the row starts.
    void Refuse(long line, const std::string& why)
    {
        std::fprintf(err_, "%s:%ld: refused: %s\n", path_.c_str(), line, why.c_str());
        ++refused_;
    }

    std::string path_;
    std::FILE* err_;
    int index_[COLUMN_COUNT] = {};
    std::vector<Game> games_;
    long refused_ = 0;
};

}  // namespace

int ImportCsv(InputStream& in, std::FILE* err, std::string& file)
{
    const std::string& shown = in.Name();
    CsvReader reader(in);
    if (!reader.Begin())
        return CHECK_UNREADABLE;
    if (reader.Utf16()) {
        std::fprintf(err, "talvo-check: %s is in UTF-16: save the CSV as UTF-8\n", shown.c_str());
        return CHECK_UNREADABLE;
    }
    Importer importer(shown, err);
    CsvRecord record;
    if (!reader.Next(record)) {
        if (!reader.Failed())
            std::fprintf(err,
                         "talvo-check: %s is empty: it must start with the header that "
                         "--csv writes\n",
                         shown.c_str());
        return CHECK_UNREADABLE;
    }
    if (!importer.Header(record))
        return CHECK_UNREADABLE;
    while (reader.Next(record))
        importer.Row(record);
    if (reader.Failed())
        return CHECK_UNREADABLE;
    importer.Limits();
    if (importer.refused() > 0) {
        std::fprintf(err, "talvo-check: nothing written: %ld %s of %s refused\n",
                     importer.refused(), importer.refused() == 1 ? "row" : "rows", shown.c_str());
        return CHECK_REPORTED;
    }
    file = importer.File();
    return CHECK_CLEAN;
}
