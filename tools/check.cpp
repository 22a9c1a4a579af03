// talvo-check: the data-file checker and the catalogue dump.
#include "tools/check.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <map>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

#include "catalogue/catalogue.h"
#include "catalogue/catalogue_reader.h"
#include "catalogue/season.h"
#include "escape/escape.h"
#include "tools/export.h"
#include "tools/import.h"

#ifndef TALVO_VERSION
#error "TALVO_VERSION must be defined by the build"
#endif

namespace {

const char* const USAGE =
    "Usage: talvo-check [FILE]\n"
    "       talvo-check --dump | --csv | --json [FILE]\n"
    "       talvo-check --from-csv FILE.csv\n"
    "       talvo-check --help | --version\n"
    "\n"
    "Reads a Talvo data file (by default TALVO.DAT in the current directory) with the\n"
    "viewer's own reader and tells what the viewer will make of it.\n"
    "\n"
    "For every line the viewer skips or refuses it prints the line number, the line\n"
    "and the reason, with the columns concerned numbered from 1 as a text editor\n"
    "numbers them: a date that is not month/day/year, a season outside 1980 to 1999,\n"
    "a score that is not a number, a line longer than 79 bytes whose rest is read as a\n"
    "line of its own, a bowl or team for which the tables (50 bowls, 100 teams) have\n"
    "no room. Blank lines and comment lines (a semicolon in column 1) are fine.\n"
    "\n"
    "Then it warns about what loads but will surprise: a season whose lines do not\n"
    "stand together (the year and team views show only its last run), names that\n"
    "differ only in letter case, leading or trailing blanks or a carriage return\n"
    "(probably one team or bowl written two ways), a team with two games in one\n"
    "season (the team view shows only the first), a Ctrl-Z before the end of the file\n"
    "(the viewer reads nothing after it), names written in UTF-8 (the viewer reads\n"
    "code page 850: such a name shows other characters and shifts the columns after\n"
    "it), a file whose lines end in carriage returns alone or that has no line end in\n"
    "its first 4096 bytes (the viewer reads it as one long line).\n"
    "\n"
    "Last comes one summary line: games, bowls, teams and seasons loaded.\n"
    "Bytes that cannot be shown are printed as \\xhh, a backslash as \\\\.\n"
    "\n"
    "  --dump     print the catalogue the viewer builds, one item a line, instead:\n"
    "               bowlCount N / bowl I \"NAME\" /   game DATE \"TEAM1\" S1 \"TEAM2\" S2\n"
    "               seasonCount N / season YEAR /   game DATE \"BOWL\" \"TEAM1\" S1 \"TEAM2\" S2\n"
    "               teamCount N / team I \"NAME\"\n"
    "             (DATE is the packed date, two-digit year * 10000 + month * 100 + day)\n"
    "  --csv      print every game the viewer keeps as CSV instead, in the order of\n"
    "             the file, with the header\n"
    "               season,date,bowl,winner,winner_score,loser,loser_score,played\n"
    "             dates as YYYY-MM-DD (the year 00 in January and February is 2000),\n"
    "             names converted to UTF-8, the winner first as the viewer shows it;\n"
    "             a game not played has empty scores, played \"no\". A cell that\n"
    "             starts with =, +, -, @, a tab, a carriage return or an apostrophe\n"
    "             gets an apostrophe before it, so that no spreadsheet takes it for\n"
    "             a formula; control characters are written as \\xhh, a backslash\n"
    "             as \\\\\n"
    "  --json     the same games as a JSON array of objects with those keys (scores\n"
    "             null for a game not played, played true or false)\n"
    "  --from-csv the way back: read such a CSV (as --csv writes it, or as a\n"
    "             spreadsheet saves it: cells quoted or not, CRLF line ends, a UTF-8\n"
    "             byte-order mark, ; as separator) and write a data file on standard\n"
    "             output, in the fixed columns and code page 850, the winner first,\n"
    "             the seasons in order, each season's games together and by date.\n"
    "             Dates as YYYY-MM-DD, M/D/YYYY or the file's MM/DD/YY; the season\n"
    "             and played columns may be empty. A row that would not load as\n"
    "             written (a name over 16 bytes or not in code page 850, a bad date,\n"
    "             a score that does not fit, a 51st bowl, a 101st team) is told on\n"
    "             standard error with its row number, and then nothing is written\n"
    "  --help     print this text\n"
    "  --version  print the version\n"
    "\n"
    "A FILE of - reads standard input.\n"
    "\n"
    "Exit status: 0 when every data line loads and nothing is warned (and after\n"
    "--dump, --csv, --json or --from-csv), 1 when anything was reported (with\n"
    "--from-csv: a row refused), 2 when the file cannot be read, the output cannot\n"
    "be written or the command line is wrong.\n";

void Escape(std::string& out, const char* bytes, std::size_t length, bool quote)
{
    escape::AppendEscaped(out, std::string_view(bytes, length),
                          {.nonAscii = true, .backslash = true, .quote = quote});
}

std::string Quoted(const char* text)
{
    std::string out = "\"";
    Escape(out, text, std::strlen(text), true);
    out += '"';
    return out;
}

// "columns 17-24" for 0-based columns of a piece that starts at column base.
std::string Columns(int base, int first, int last)
{
    return "columns " + std::to_string(base + first + 1) + "-" + std::to_string(base + last + 1);
}

// The bytes of a field of the piece, as far as the piece holds them.
std::string FieldText(const LineReport& r, int col, int width)
{
    std::string text;
    int length = r.rawLength;
    while (length > 0 && (r.raw[length - 1] == '\n'))
        --length;
    for (int k = col; k < col + width && k < length; ++k)
        text += r.raw[k];
    std::string out = "\"";
    Escape(out, text.data(), text.size(), true);
    return out + "\"";
}

// Line numbers as a short list with ranges, "3-5, 9"; past a dozen ranges the rest
// is only counted.
std::string LineList(const std::vector<long>& lines)
{
    constexpr int MOST_RANGES = 12;
    std::string out;
    int ranges = 0;
    for (std::size_t k = 0; k < lines.size();) {
        if (ranges == MOST_RANGES) {
            out += ", ... (" + std::to_string(lines.size()) + " lines in all)";
            break;
        }
        std::size_t end = k;
        while (end + 1 < lines.size() && lines[end + 1] == lines[end] + 1)
            ++end;
        if (!out.empty())
            out += ", ";
        out += std::to_string(lines[k]);
        if (end > k)
            out += "-" + std::to_string(lines[end]);
        k = end + 1;
        ++ranges;
    }
    return out;
}

std::string Lines(const std::vector<long>& lines)
{
    return (lines.size() == 1 ? "line " : "lines ") + LineList(lines);
}

// Letter case, blanks at either end and carriage returns folded away.
std::string Folded(const char* name)
{
    std::string s(name);
    auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
    std::string out;
    for (char c : s) {
        if (c == '\r')
            continue;
        out += (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
    }
    std::size_t a = 0;
    while (a < out.size() && blank(out[a]))
        ++a;
    std::size_t b = out.size();
    while (b > a && blank(out[b - 1]))
        --b;
    return out.substr(a, b - a);
}

class Checker : public LoadObserver {
public:
    Checker(const std::string& shownPath, std::FILE* out) : path_(shownPath), out_(out) {}

    void OnLine(const LineReport& r) override
    {
        if (r.outcome == LineOutcome::Accepted) {
            ++games_;
            recordLine_[r.record] = r.lineNumber;
            seasonLines_[r.fields->season].push_back(r.lineNumber);
            if (r.fields->year == 0)
                year00Lines_.push_back(r.lineNumber);
            bowlLines_[r.fields->bowl].push_back(r.lineNumber);
            teamLines_[r.fields->team1].push_back(r.lineNumber);
            if (std::strcmp(r.fields->team1, r.fields->team2) != 0)
                teamLines_[r.fields->team2].push_back(r.lineNumber);
        }

        FollowFirstLine(r);
        if (r.outcome != LineOutcome::Blank &&
            !(r.firstColumn == 0 && r.outcome == LineOutcome::Comment))
            NoteUtf8(r);

        if (r.outcome == LineOutcome::Blank)
            return;
        if (r.firstColumn == 0 && r.outcome == LineOutcome::Comment)
            return;
        if (r.firstColumn == 0 && r.outcome == LineOutcome::Accepted)
            return;
        if (r.firstColumn > 0 && r.outcome == LineOutcome::Comment)
            return;

        std::string what;
        if (r.firstColumn > 0) {
            what = "longer than 79 bytes: from column " + std::to_string(r.firstColumn + 1) +
                   " on it is read as a line of its own, which ";
            switch (r.outcome) {
            case LineOutcome::Accepted: what += "loads as a game"; break;
            case LineOutcome::Skipped: what += "is skipped: " + Reason(r); break;
            case LineOutcome::Rejected: what += "is rejected: " + Reason(r); break;
            default: what += "is refused: " + Reason(r); break;
            }
        } else {
            switch (r.outcome) {
            case LineOutcome::Skipped: what = "skipped: "; break;
            case LineOutcome::Rejected: what = "rejected: "; break;
            default: what = "refused: "; break;
            }
            what += Reason(r);
        }
        std::string shown;
        int length = r.rawLength;
        if (length > 0 && r.raw[length - 1] == '\n')
            --length;
        Escape(shown, r.raw, static_cast<std::size_t>(length), false);
        std::string message =
            path_ + ":" + std::to_string(r.lineNumber) + ": " + what + "\n    " + shown + "\n";
        if (firstLine_ == FirstLine::Open && r.lineNumber == 1) {
            held_.push_back(message);
        } else if (!(r.lineNumber == 1 && firstLine_ != FirstLine::Normal)) {
            std::fputs(message.c_str(), out_);
            ++reported_;
        }
    }

    void OnEnd(const ReadSummary& s) override
    {
        summary_ = s;
        if (firstLine_ == FirstLine::Open)
            DecideFirstLine(crThenMore_ && !firstLineEnded_ ? FirstLine::CrOnly
                                                            : FirstLine::Normal);
    }

    // Warnings and the summary, once the catalogue is built. Returns the exit status.
    int Finish(std::FILE* /*err*/)
    {
        WarnLineEnds();
        WarnUtf8();
        // When the whole file is one long line, what its pieces make of seasons and
        // names only repeats the line-end warning.
        bool oneLongLine = firstLine_ != FirstLine::Normal && lastLine_ == 1;
        if (!oneLongLine) {
            WarnSeasonRuns();
            WarnNames("bowls", bowlLines_, "bowl");
            WarnNames("teams", teamLines_, "team");
            WarnTwoGamesInASeason();
        }
        if (summary_.end == ReadEnd::CtrlZ && summary_.endOffset + 1 < summary_.fileSize) {
            long long after = summary_.fileSize - summary_.endOffset - 1;
            Warn(std::to_string(summary_.endLine),
                 "a Ctrl-Z (byte " + std::to_string(summary_.endOffset + 1) +
                     ") ends the file for the viewer: the " + std::to_string(after) +
                     (after == 1 ? " byte" : " bytes") + " after it are not read");
        }

        int seasons = 0;
        for (int s = 0; s < SEASON_SLOTS; ++s)
            if (yearIndex[s] != nullptr)
                ++seasons;
        std::fprintf(out_, "%s: %ld %s, %d %s, %d %s, %d %s\n", path_.c_str(), games_,
                     games_ == 1 ? "game" : "games", bowlCount, bowlCount == 1 ? "bowl" : "bowls",
                     teamCount, teamCount == 1 ? "team" : "teams", seasons,
                     seasons == 1 ? "season" : "seasons");
        return reported_ > 0 ? CHECK_REPORTED : CHECK_CLEAN;
    }

private:
    // The first line's reports wait until it is known whether the file has line ends
    // the viewer knows. With carriage returns alone, or no line end in the first
    // LINE_END_WINDOW bytes, the viewer reads the file as one long line in pieces of 79
    // bytes, and one warning naming the cause says more than a list of the pieces.
    static constexpr long LINE_END_WINDOW = 4096;
    enum class FirstLine { Open, Normal, CrOnly, NoLineEnd };

    void FollowFirstLine(const LineReport& r)
    {
        lastLine_ = r.lineNumber;
        if (r.lineNumber != 1) {
            if (firstLine_ == FirstLine::Open)
                DecideFirstLine(FirstLine::Normal);
            return;
        }
        ++firstLinePieces_;
        if (r.outcome == LineOutcome::Accepted)
            ++firstLineGames_;
        for (int k = 0; k < r.rawLength; ++k) {
            char c = r.raw[k];
            if (c == '\r') {
                sawCr_ = true;
            } else if (c == '\n') {
                firstLineEnded_ = true;
            } else if (sawCr_) {
                crThenMore_ = true;
            }
        }
        if (firstLine_ == FirstLine::Open && !firstLineEnded_ &&
            r.firstColumn + r.rawLength >= LINE_END_WINDOW)
            DecideFirstLine(crThenMore_ ? FirstLine::CrOnly : FirstLine::NoLineEnd);
    }

    void DecideFirstLine(FirstLine verdict)
    {
        firstLine_ = verdict;
        if (verdict == FirstLine::Normal) {
            for (const std::string& message : held_) {
                std::fputs(message.c_str(), out_);
                ++reported_;
            }
        }
        held_.clear();
    }

    void WarnLineEnds()
    {
        if (firstLine_ != FirstLine::CrOnly && firstLine_ != FirstLine::NoLineEnd)
            return;
        std::string pieces = std::to_string(firstLinePieces_) +
                             (firstLinePieces_ == 1 ? " piece" : " pieces") + " of 79 bytes, " +
                             std::to_string(firstLineGames_) + " of them loaded as " +
                             (firstLineGames_ == 1 ? "a game" : "games");
        if (firstLine_ == FirstLine::CrOnly) {
            Warn("the lines end in carriage returns alone (as old Macintosh editors wrote them), "
                 "which the "
                 "viewer does not take as line ends: it reads the file as one long line in " +
                 pieces +
                 "; save the file with line feed or carriage return and line feed line ends");
        } else {
            Warn("no line end in the first " + std::to_string(LINE_END_WINDOW) +
                 " bytes: the viewer reads the file as one long line in " + pieces +
                 "; is this a Talvo data file, one game a line?");
        }
    }

    // Lines holding UTF-8 multi-byte sequences, as a modern editor writes names with
    // letters outside ASCII; the viewer reads every byte as a code page 850 character.
    void NoteUtf8(const LineReport& r)
    {
        for (int k = 0; k < r.rawLength; ++k) {
            auto lead = static_cast<unsigned char>(r.raw[k]);
            int more = lead >= 0xC2 && lead <= 0xDF   ? 1
                       : lead >= 0xE0 && lead <= 0xEF ? 2
                       : lead >= 0xF0 && lead <= 0xF4 ? 3
                                                      : 0;
            if (more == 0 || k + more >= r.rawLength)
                continue;
            bool sequence = true;
            for (int m = 1; m <= more; ++m)
                if ((static_cast<unsigned char>(r.raw[k + m]) & 0xC0) != 0x80)
                    sequence = false;
            if (!sequence)
                continue;
            if (utf8Lines_.empty() || utf8Lines_.back() != r.lineNumber)
                utf8Lines_.push_back(r.lineNumber);
            if (utf8Example_.empty()) {
                std::string bytes(r.raw + k, static_cast<std::size_t>(more + 1));
                char32_t code = lead & (0x3F >> more);
                for (int m = 1; m <= more; ++m)
                    code = (code << 6) | (static_cast<unsigned char>(bytes[m]) & 0x3F);
                utf8Example_ = EscapeText(bytes.data(), bytes.size(), false);
                // The characters themselves only when they are printable ones.
                if (code >= 0xA0)
                    utf8Example_ = "\"" + bytes + "\" (" + utf8Example_ + ") shows as \"" +
                                   Cp850ToUtf8(bytes.data(), bytes.size()) + "\"";
            }
            k += more;
        }
    }

    void WarnUtf8()
    {
        if (utf8Lines_.empty())
            return;
        Warn(Lines(utf8Lines_) + (utf8Lines_.size() == 1 ? " holds" : " hold") +
             " UTF-8 multi-byte sequences, as a modern editor writes letters outside ASCII: the "
             "viewer reads "
             "the file as code page 850, so such a name shows other characters (" +
             utf8Example_ +
             ") and every column after it on its line moves right by one for each extra byte; save "
             "the file "
             "in code page 850, for example with iconv -f UTF-8 -t CP850");
    }

    std::string Reason(const LineReport& r) const
    {
        const int base = r.firstColumn;
        const LineFields& f = *r.fields;
        switch (r.reason) {
        case LineReason::DateNotRead: {
            int length = r.rawLength;
            while (length > 0 && (r.raw[length - 1] == '\n' || r.raw[length - 1] == ' ' ||
                                  r.raw[length - 1] == '\t'))
                --length;
            if (length <= COL_DATE)
                return "the line ends before the date (" +
                       Columns(base, COL_DATE, COL_DATE + WIDTH_DATE - 1) + ")";
            return "the date in " + Columns(base, COL_DATE, COL_DATE + WIDTH_DATE - 1) + ", " +
                   FieldText(r, COL_DATE, WIDTH_DATE) + ", is not month/day/year";
        }
        case LineReason::SeasonTooEarly:
        case LineReason::SeasonTooLate: {
            std::string text =
                "the date " + FieldText(r, COL_DATE, WIDTH_DATE) + " in " +
                Columns(base, COL_DATE, COL_DATE + WIDTH_DATE - 1) + " falls in season " +
                std::to_string(f.season) +
                (r.reason == LineReason::SeasonTooEarly ? ", before 1980" : ", after 1999") +
                " (only 1980 to 1999 are kept";
            if (f.year == 0)
                text += "; the year 00 is 2000 only in January and February, which count to "
                        "season 1999, and 1900 in every other month";
            else if (f.month < 3)
                text += "; games in January and February count to the season before";
            return text + ")";
        }
        case LineReason::FirstScoreMissing:
            return "the line ends before the first score (" +
                   Columns(base, COL_SCORE1, COL_SCORE1 + 1) +
                   "); leave two blanks there for a game without a result";
        case LineReason::FirstScoreBad:
            return "the first score in " + Columns(base, COL_SCORE1, COL_SCORE1 + 1) + ", " +
                   FieldText(r, COL_SCORE1, WIDTH_SCORE) + ", is not a number";
        case LineReason::SecondScoreBad: {
            std::string text = "the second score in " + Columns(base, COL_SCORE2, COL_SCORE2 + 1) +
                               ", " + FieldText(r, COL_SCORE2, WIDTH_SCORE) + ", is not a number";
            if (r.rawLength > COL_SCORE2 && r.raw[COL_SCORE2] == ' ' &&
                r.raw[COL_SCORE2 + 1] == ' ')
                text += " (a blank second score must end the line)";
            return text;
        }
        case LineReason::NoRoomForBowl:
            return "no room for the bowl " + Quoted(f.bowl) + " (" +
                   Columns(base, COL_BOWL, COL_BOWL + 15) + "): 50 bowls are known already";
        case LineReason::NoRoomForTeam: {
            std::string names;
            auto known = [](const char* name) {
                for (int t = 0; t < teamCount; ++t)
                    if (std::strcmp(teamTable[t], name) == 0)
                        return true;
                return false;
            };
            if (!known(f.team1))
                names += Quoted(f.team1) + " (" + Columns(base, COL_TEAM1, COL_TEAM1 + 15) + ")";
            if (!known(f.team2) && std::strcmp(f.team1, f.team2) != 0) {
                if (!names.empty())
                    names += " and ";
                names += Quoted(f.team2) + " (" + Columns(base, COL_TEAM2, COL_TEAM2 + 15) + ")";
            }
            return "no room for the team " + names + ": " + std::to_string(teamCount) +
                   " of 100 teams are known already";
        }
        case LineReason::NoMemory: return "out of memory";
        case LineReason::None: break;
        }
        return "not read";
    }

    void Warn(const std::string& where, const std::string& text)
    {
        std::fprintf(out_, "%s:%s: warning: %s\n", path_.c_str(), where.c_str(), text.c_str());
        ++reported_;
    }
    void Warn(const std::string& text)
    {
        std::fprintf(out_, "%s: warning: %s\n", path_.c_str(), text.c_str());
        ++reported_;
    }

    std::vector<long> ChainLines(const GameRecord* g) const
    {
        std::vector<long> lines;
        for (; g != nullptr; g = g->nextInSeason())
            lines.push_back(recordLine_.at(g));
        return lines;
    }

    void WarnSeasonRuns()
    {
        for (const auto& [season, lines] : seasonLines_) {
            std::vector<long> shown = ChainLines(yearIndex[season - FIRST_SEASON]);
            std::set<long> shownSet(shown.begin(), shown.end());
            std::vector<long> hidden;
            for (long l : lines)
                if (shownSet.count(l) == 0)
                    hidden.push_back(l);
            if (hidden.empty())
                continue;
            std::string text =
                "the lines of season " + std::to_string(season) +
                " do not stand together: the year and team views show only its last run, " +
                Lines(shown) + ", and will not show " + Lines(hidden) +
                " (the bowl view shows them all)";
            // A game of January 2000 put anywhere but right after the December 1999
            // lines is the usual way to split 1999: say so when such lines are among
            // those not shown, or are all the run that is.
            const std::vector<long>& year00 = year00Lines_;
            auto is00 = [&year00](long l) {
                return std::find(year00.begin(), year00.end(), l) != year00.end();
            };
            if (season == SeasonOf(1, 0) && !year00.empty() &&
                (std::any_of(hidden.begin(), hidden.end(), is00) ||
                 std::all_of(shown.begin(), shown.end(), is00))) {
                bool one = year00.size() == 1;
                text += "; " + Lines(year00) + (one ? " is a game" : " are games") +
                        " of January or February 2000 (the year 00), which " +
                        (one ? "counts" : "count") + " to season 1999: put " +
                        (one ? "it" : "them") + " right after the December 1999 lines";
            }
            Warn(text);
        }
    }

    void WarnNames(const char* kinds, const std::map<std::string, std::vector<long>>& names,
                   const char* kind)
    {
        std::map<std::string, std::vector<std::string>> groups;
        for (const auto& [name, lines] : names)
            groups[Folded(name.c_str())].push_back(name);
        for (const auto& [key, members] : groups) {
            if (members.size() < 2)
                continue;
            std::string text;
            for (std::size_t k = 0; k < members.size(); ++k) {
                if (k > 0)
                    text += k + 1 == members.size() ? " and " : ", ";
                text += Quoted(members[k].c_str()) + " (" + Lines(names.at(members[k])) + ")";
            }
            Warn(std::string(kinds) + " " + text +
                 " differ only in letter case, leading or trailing blanks or a carriage return: "
                 "probably one " +
                 kind + " written two ways");
        }
    }

    void WarnTwoGamesInASeason()
    {
        for (int s = 0; s < SEASON_SLOTS; ++s) {
            std::map<std::string, std::vector<long>> games;
            for (const GameRecord* g = yearIndex[s]; g != nullptr; g = g->nextInSeason()) {
                long line = recordLine_.at(g);
                games[g->team1()].push_back(line);
                if (std::strcmp(g->team1(), g->team2()) != 0)
                    games[g->team2()].push_back(line);
            }
            for (const auto& [team, lines] : games) {
                if (lines.size() < 2)
                    continue;
                Warn("the team " + Quoted(team.c_str()) + " has " + std::to_string(lines.size()) +
                     " games in season " + std::to_string(FIRST_SEASON + s) + " (" + Lines(lines) +
                     "): the team view shows only the first, line " + std::to_string(lines[0]));
            }
        }
    }

    std::string path_;
    std::FILE* out_;
    FirstLine firstLine_ = FirstLine::Open;
    long lastLine_ = 0;
    std::vector<std::string> held_;
    long firstLinePieces_ = 0;
    long firstLineGames_ = 0;
    bool sawCr_ = false;
    bool crThenMore_ = false;
    bool firstLineEnded_ = false;
    std::vector<long> utf8Lines_;
    std::string utf8Example_;
    long reported_ = 0;
    long games_ = 0;
    ReadSummary summary_{};
    std::unordered_map<const GameRecord*, long> recordLine_;
    std::map<int, std::vector<long>> seasonLines_;
    std::vector<long> year00Lines_;  // accepted lines dated with the year 00
    std::map<std::string, std::vector<long>> bowlLines_;
    std::map<std::string, std::vector<long>> teamLines_;
};

std::string ShownPath(const char* path)
{
    std::string out;
    Escape(out, path, std::strlen(path), false);
    return out;
}

// Loads path; on failure says why on err, naming it name, and returns false.
bool Load(const char* path, const char* name, LoadObserver* observer, std::FILE* err)
{
    LoadFailure why = LoadFailure::None;
    int error = 0;
    if (LoadCatalogueFrom(path, observer, &why, &error) == 1)
        return true;
    std::string shown = ShownPath(name);
    switch (why) {
    case LoadFailure::CannotOpen:
        std::fprintf(err, "talvo-check: cannot read %s: %s\n", shown.c_str(), std::strerror(error));
        break;
    case LoadFailure::NotRegularFile:
        std::fprintf(err, "talvo-check: cannot read %s: %s\n", shown.c_str(),
                     error == EISDIR ? "it is a directory" : "it is not a regular file");
        break;
    case LoadFailure::ReadError:
        // The viewer refuses such a file as a whole.
        std::fprintf(err, "talvo-check: cannot read %s: %s\n", shown.c_str(), std::strerror(error));
        break;
    case LoadFailure::FileShrank:
        std::fprintf(err, "talvo-check: cannot read %s: file shrank while being read\n",
                     shown.c_str());
        break;
    default:
        std::fprintf(err, "talvo-check: cannot read %s: out of memory\n", shown.c_str());
        break;
    }
    return false;
}

}  // namespace

bool LoadForCheck(const char* path, const char* name, LoadObserver* observer, std::FILE* err)
{
    return Load(path, name, observer, err);
}

std::string EscapeText(const char* bytes, std::size_t length, bool quote)
{
    std::string out;
    Escape(out, bytes, length, quote);
    return out;
}

void WriteDump(std::FILE* out)
{
    std::fprintf(out, "bowlCount %d\n", bowlCount);
    for (int b = 0; b < bowlCount; ++b) {
        std::fprintf(out, "bowl %d %s\n", b, Quoted(bowlList[b]->name).c_str());
        for (const GameRecord* g = bowlList[b]->firstGame; g != nullptr; g = g->nextInBowl())
            std::fprintf(out, "  game %ld %s %d %s %d\n", static_cast<long>(g->date()),
                         Quoted(g->team1()).c_str(), g->score1(), Quoted(g->team2()).c_str(),
                         g->score2());
    }
    std::fprintf(out, "seasonCount %d\n", seasonCount);
    for (int s = 0; s < SEASON_SLOTS; ++s) {
        if (yearIndex[s] == nullptr)
            continue;
        std::fprintf(out, "season %d\n", FIRST_SEASON + s);
        for (const GameRecord* g = yearIndex[s]; g != nullptr; g = g->nextInSeason())
            std::fprintf(out, "  game %ld %s %s %d %s %d\n", static_cast<long>(g->date()),
                         Quoted(g->bowl()->name).c_str(), Quoted(g->team1()).c_str(), g->score1(),
                         Quoted(g->team2()).c_str(), g->score2());
    }
    std::fprintf(out, "teamCount %d\n", teamCount);
    for (int t = 0; t < teamCount; ++t)
        std::fprintf(out, "team %d %s\n", t, Quoted(teamTable[t]).c_str());
}

int CheckFile(const char* path, const char* name, std::FILE* out, std::FILE* err)
{
    Checker checker(ShownPath(name), out);
    if (!Load(path, name, &checker, err))
        return CHECK_UNREADABLE;
    int status = checker.Finish(err);
    ResetCatalogue();
    return status;
}

int DumpFile(const char* path, const char* name, std::FILE* out, std::FILE* err)
{
    if (!Load(path, name, nullptr, err))
        return CHECK_UNREADABLE;
    WriteDump(out);
    ResetCatalogue();
    return CHECK_CLEAN;
}

namespace {

// Standard input as a file the reader can open: the reader measures and reads a regular
// file, so the bytes are copied into an anonymous file in memory and opened by its name
// under /proc/self/fd.
class StandardInput {
public:
    StandardInput() = default;
    StandardInput(const StandardInput&) = delete;
    StandardInput& operator=(const StandardInput&) = delete;
    ~StandardInput()
    {
        if (fd_ >= 0)
            ::close(fd_);
    }

    // Copies standard input to its end; false with errno set when it cannot.
    bool Copy()
    {
        // A closed standard input would otherwise be the number the copy gets.
        if (::fcntl(STDIN_FILENO, F_GETFD) < 0)
            return false;
        fd_ = ::memfd_create("talvo-check-stdin", MFD_CLOEXEC);
        if (fd_ < 0)
            return false;
        char buffer[1 << 16];
        for (;;) {
            const ssize_t got = ::read(STDIN_FILENO, buffer, sizeof buffer);
            if (got == 0)
                break;
            if (got < 0) {
                if (errno == EINTR)
                    continue;
                return false;
            }
            for (ssize_t done = 0; done < got;) {
                const ssize_t put =
                    ::write(fd_, buffer + done, static_cast<std::size_t>(got - done));
                if (put < 0 && errno != EINTR)
                    return false;
                done += put > 0 ? put : 0;
            }
        }
        path_ = "/proc/self/fd/" + std::to_string(fd_);
        return true;
    }

    const char* Path() const { return path_.c_str(); }

private:
    int fd_ = -1;
    std::string path_;
};

// What was written to out reached it; else says why on err: the reason the failed flush
// gives, or the one an earlier failed write left (a write larger than the buffer fails
// at once and leaves the flush nothing to do).
bool Written(std::FILE* out, std::FILE* err)
{
    if (std::fflush(out) == 0 && !std::ferror(out))
        return true;
    const int error = errno;
    std::fprintf(err, "talvo-check: cannot write the output: %s\n",
                 error != 0 ? std::strerror(error) : "write error");
    return false;
}

int Run(int argc, char** argv, std::FILE* out, std::FILE* err)
{
    enum class Mode { Check, Dump, Csv, Json, FromCsv } mode = Mode::Check;
    auto setMode = [&mode](Mode wanted) {
        if (mode != Mode::Check && mode != wanted)
            return false;
        mode = wanted;
        return true;
    };
    bool options = true;
    const char* path = nullptr;
    for (int k = 1; k < argc; ++k) {
        const char* arg = argv[k];
        if (options && std::strcmp(arg, "--") == 0) {
            options = false;
        } else if (options && std::strcmp(arg, "--help") == 0) {
            std::fputs(USAGE, out);
            return CHECK_CLEAN;
        } else if (options && std::strcmp(arg, "--version") == 0) {
            std::fputs("talvo-check " TALVO_VERSION "\n"
                       "Copyright 2026 The Talvo developers\n"
                       "Licence: MIT\n"
                       "This is free software: you are free to change and redistribute it.\n"
                       "There is NO WARRANTY, to the extent permitted by law.\n",
                       out);
            return CHECK_CLEAN;
        } else if (options &&
                   (std::strcmp(arg, "--dump") == 0 || std::strcmp(arg, "--csv") == 0 ||
                    std::strcmp(arg, "--json") == 0 || std::strcmp(arg, "--from-csv") == 0)) {
            Mode wanted = arg[2] == 'd'   ? Mode::Dump
                          : arg[2] == 'c' ? Mode::Csv
                          : arg[2] == 'j' ? Mode::Json
                                          : Mode::FromCsv;
            if (!setMode(wanted)) {
                std::fprintf(err, "talvo-check: --dump, --csv, --json and --from-csv exclude one "
                                  "another (talvo-check --help tells more)\n");
                return CHECK_UNREADABLE;
            }
        } else if (options && arg[0] == '-' && arg[1] != '\0') {
            std::fprintf(err,
                         "talvo-check: unknown option %s (talvo-check --help lists the options)\n",
                         ShownPath(arg).c_str());
            return CHECK_UNREADABLE;
        } else if (path == nullptr) {
            path = arg;
        } else {
            std::fprintf(err, "talvo-check: one file at a time (talvo-check --help tells more)\n");
            return CHECK_UNREADABLE;
        }
    }
    if (path == nullptr && mode == Mode::FromCsv) {
        std::fprintf(err, "talvo-check: --from-csv needs the CSV file to read "
                          "(talvo-check --help tells more)\n");
        return CHECK_UNREADABLE;
    }
    if (path == nullptr)
        path = "TALVO.DAT";
    // "-" is standard input, as for other tools; a file of that name is "./-".
    const char* name = path;
    StandardInput input;
    if (std::strcmp(path, "-") == 0) {
        name = "(standard input)";
        if (!input.Copy()) {
            std::fprintf(err, "talvo-check: cannot read standard input: %s\n",
                         std::strerror(errno));
            return CHECK_UNREADABLE;
        }
        path = input.Path();
    }
    switch (mode) {
    case Mode::Check: return CheckFile(path, name, out, err);
    case Mode::Dump: return DumpFile(path, name, out, err);
    case Mode::Csv: return ExportFile(path, name, ExportFormat::Csv, out, err);
    case Mode::Json: return ExportFile(path, name, ExportFormat::Json, out, err);
    case Mode::FromCsv: return ImportCsvFile(path, name, out, err);
    }
    return CHECK_UNREADABLE;
}

}  // namespace

int CheckMain(int argc, char** argv, std::FILE* out, std::FILE* err)
{
    errno = 0;  // what a failed write leaves is the only reason Written can give
    const int status = Run(argc, argv, out, err);
    return Written(out, err) ? status : CHECK_UNREADABLE;
}
