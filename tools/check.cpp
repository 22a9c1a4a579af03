// talvo-check's check: what the viewer will skip, refuse or show surprisingly.
#include "tools/check.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

#include "catalogue/catalogue.h"
#include "catalogue/catalogue_reader.h"
#include "catalogue/season.h"
#include "tools/cells.h"
#include "tools/load.h"
#include "tools/shown.h"
#include "tools/status.h"

namespace {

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
    return "\"" + EscapeText(text.data(), text.size(), true) + "\"";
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
        int length = r.rawLength;
        if (length > 0 && r.raw[length - 1] == '\n')
            --length;
        const std::string shown = EscapeText(r.raw, static_cast<std::size_t>(length), false);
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

}  // namespace

int CheckFile(const char* path, const char* name, std::FILE* out, std::FILE* err)
{
    Checker checker(ShownName(name), out);
    if (!LoadForCheck(path, name, &checker, err))
        return CHECK_UNREADABLE;
    int status = checker.Finish(err);
    ResetCatalogue();
    return status;
}
