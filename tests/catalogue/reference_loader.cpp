#include "tests/catalogue/reference_loader.h"

#include <cstdint>
#include <cstring>
#include <string>
#include <unordered_map>
#include <vector>

namespace talvo_test {

namespace {

// ---------------------------------------------------------------- the dump's form

void Bytes(std::string& out, const char* bytes, std::size_t length)
{
    static const char hex[] = "0123456789abcdef";
    // Pieces and fields are short: escaped into a buffer here, appended once.
    char text[4 * 80 + 2];
    std::size_t n = 0;
    text[n++] = '"';
    for (std::size_t k = 0; k < length; ++k) {
        auto c = static_cast<unsigned char>(bytes[k]);
        if (n + 5 > sizeof text) {
            out.append(text, n);
            n = 0;
        }
        if (c < 0x20 || c > 0x7E || c == '\\' || c == '"') {
            text[n++] = '\\';
            text[n++] = 'x';
            text[n++] = hex[c >> 4];
            text[n++] = hex[c & 15];
        } else {
            text[n++] = static_cast<char>(c);
        }
    }
    text[n++] = '"';
    out.append(text, n);
}

// A 20-byte field, every byte of it (the bytes after the text too).
std::string Field(const char* name)
{
    std::string out;
    Bytes(out, name, 20);
    return out;
}

const char* OutcomeName(LineOutcome o)
{
    switch (o) {
    case LineOutcome::Blank: return "blank";
    case LineOutcome::Comment: return "comment";
    case LineOutcome::Skipped: return "skipped";
    case LineOutcome::Rejected: return "rejected";
    case LineOutcome::Refused: return "refused";
    case LineOutcome::Accepted: return "accepted";
    }
    return "?";
}

std::string FieldsText(const LineFields& f)
{
    return " bowl " + Field(f.bowl) + " date " + std::to_string(f.month) + "/" +
           std::to_string(f.day) + "/" + std::to_string(f.year) + " season " +
           std::to_string(f.season) + " team1 " + Field(f.team1) + " " + std::to_string(f.score1) +
           " team2 " + Field(f.team2) + " " + std::to_string(f.score2);
}

std::string PieceText(long line, int column, bool continued, const char* raw, int length,
                      LineOutcome outcome, LineReason reason, const LineFields* fields, long record)
{
    std::string out = "piece " + std::to_string(line) + ":" + std::to_string(column) +
                      (continued ? " more " : " ");
    Bytes(out, raw, static_cast<std::size_t>(length));
    out += std::string(" ") + OutcomeName(outcome) + " reason " +
           std::to_string(static_cast<int>(reason));
    if (fields != nullptr)
        out += FieldsText(*fields);
    if (record >= 0)
        out += " record " + std::to_string(record);
    return out + "\n";
}

std::string Ref(long index) { return index < 0 ? "none" : "#" + std::to_string(index); }

// One record, by number in file order, with its links as numbers.
struct RecordText {
    long bowl;
    std::int32_t date;
    const char* team1;
    const char* team2;
    int score1, score2;
    long nextInSeason, nextInBowl;
};

std::string RecordLine(long index, const RecordText& r)
{
    return "record #" + std::to_string(index) + " bowl " + Ref(r.bowl) + " date " +
           std::to_string(r.date) + " " + Field(r.team1) + " " + std::to_string(r.score1) + " " +
           Field(r.team2) + " " + std::to_string(r.score2) + " season-next " + Ref(r.nextInSeason) +
           " bowl-next " + Ref(r.nextInBowl) + "\n";
}

// ---------------------------------------------------------------- the reference

constexpr int NAME_BYTES = 20;

struct Name {
    char bytes[NAME_BYTES] = {};
};

int Compare(const char* a, const char* b)
{
    for (int k = 0;; ++k) {
        auto x = static_cast<unsigned char>(a[k]);
        auto y = static_cast<unsigned char>(b[k]);
        if (x != y)
            return x < y ? -1 : 1;
        if (x == 0)
            return 0;
    }
}

bool Blank(char c) { return c == ' ' || c == '\t' || c == '\n'; }
bool White(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

// "%2d" over line[from] to line[from + width - 1].
bool Number(const char* line, int from, int width, int& pos, int& value)
{
    const int end = from + width;
    while (pos < end && line[pos] != '\0' && White(line[pos]))
        ++pos;
    int taken = 0;
    int sign = 1;
    if (pos < end && (line[pos] == '+' || line[pos] == '-')) {
        sign = line[pos] == '-' ? -1 : 1;
        ++pos;
        ++taken;
    }
    int digits = 0, number = 0;
    while (taken < 2 && pos < end && line[pos] >= '0' && line[pos] <= '9') {
        number = number * 10 + (line[pos] - '0');
        ++pos;
        ++taken;
        ++digits;
    }
    if (digits == 0)
        return false;
    value = sign * number;
    return true;
}

// Columns col to col + 15 of the line, trailing blanks removed.
void TakeName(const char* line, int col, char (&name)[NAME_BYTES])
{
    std::memset(name, 0, NAME_BYTES);
    int n = 0;
    while (n < 16 && line[col + n] != '\0') {
        name[n] = line[col + n];
        ++n;
    }
    while (n > 0 && Blank(name[n - 1]))
        name[--n] = '\0';
}

struct Record {
    long bowl;
    std::int32_t date;
    Name team1, team2;
    int score1, score2;
    long nextInSeason = -1, nextInBowl = -1;
};

struct Bowl {
    Name name;
    long firstGame = -1;
};

}  // namespace

std::string ReferenceDump(const std::string& file)
{
    // Text mode: carriage return + line feed is a line feed, Ctrl-Z ends the file.
    std::string text;
    std::size_t at = 0;
    bool ctrlZ = false;
    for (; at < file.size(); ++at) {
        char c = file[at];
        if (c == '\x1A') {
            ctrlZ = true;
            break;
        }
        if (c == '\r' && at + 1 < file.size() && file[at + 1] == '\n')
            continue;
        text += c;
    }

    std::vector<Record> records;
    std::vector<Bowl> bowls;     // every entry ever made
    std::vector<long> bowlList;  // entries, ascending by name
    long yearIndex[20];
    for (long& slot : yearIndex)
        slot = -1;
    Name teamTable[101];
    int teamCount = 0;
    int seasonCount = 0;
    int currentSeason = 0;
    long previousInRun = -1;

    std::string out = "result 1\n";
    long lineNumber = 1;
    int column = 0;
    for (std::size_t start = 0; start < text.size();) {
        std::size_t length = 0;
        while (length < 79 && start + length < text.size()) {
            ++length;
            if (text[start + length - 1] == '\n')
                break;
        }
        const char* raw = text.data() + start;
        const bool endsLine = raw[length - 1] == '\n';
        const bool continued = !endsLine && length == 79;
        start += length;

        // The line ends at its first zero byte; every byte after it reads as zero.
        char line[80] = {};
        for (std::size_t k = 0; k < length && raw[k] != '\0'; ++k)
            line[k] = raw[k];
        int end = static_cast<int>(std::strlen(line));
        while (end > 0 && Blank(line[end - 1]))
            line[--end] = '\0';

        LineFields f;
        std::memset(&f, 0, sizeof f);
        LineOutcome outcome = LineOutcome::Accepted;
        LineReason reason = LineReason::None;
        long stored = -1;
        if (end == 0) {
            outcome = LineOutcome::Blank;
        } else if (line[0] == ';') {
            outcome = LineOutcome::Comment;
        } else {
            TakeName(line, 0, f.bowl);
            int pos = 16;
            bool date = Number(line, 16, 8, pos, f.month) && pos < 24 && line[pos++] == '/' &&
                        Number(line, 16, 8, pos, f.day) && pos < 24 && line[pos++] == '/' &&
                        Number(line, 16, 8, pos, f.year);
            if (!date) {
                outcome = LineOutcome::Skipped;
                reason = LineReason::DateNotRead;
            } else {
                // January and February of the year 00 are those of 2000, season 1999.
                f.season =
                    f.year == 0 && f.month < 3 ? 1999 : 1900 + f.year - (f.month < 3 ? 1 : 0);
                if (f.season < 1980 || f.season > 1999) {
                    outcome = LineOutcome::Skipped;
                    reason =
                        f.season < 1980 ? LineReason::SeasonTooEarly : LineReason::SeasonTooLate;
                }
            }
        }
        if (outcome == LineOutcome::Accepted) {
            if (f.season != currentSeason) {
                currentSeason = f.season;
                previousInRun = -1;
                if (seasonCount < 32767)
                    ++seasonCount;
            }
            TakeName(line, 25, f.team1);
            int pos = 42;
            if (!(line[42] == ' ' && line[43] == ' ') && !Number(line, 42, 2, pos, f.score1)) {
                outcome = LineOutcome::Rejected;
                reason =
                    line[42] == '\0' ? LineReason::FirstScoreMissing : LineReason::FirstScoreBad;
            } else {
                TakeName(line, 45, f.team2);
                pos = 62;
                if (line[62] != '\0' && !Number(line, 62, 2, pos, f.score2)) {
                    outcome = LineOutcome::Rejected;
                    reason = LineReason::SecondScoreBad;
                }
            }
        }
        if (outcome == LineOutcome::Accepted) {
            // The bowl: its place in the ascending list, or where a new one goes.
            std::size_t slot = 0;
            bool found = false;
            for (; slot < bowlList.size(); ++slot) {
                int order = Compare(f.bowl, bowls[bowlList[slot]].name.bytes);
                if (order == 0)
                    found = true;
                if (order <= 0)
                    break;
            }
            bool new1 = true, new2 = true;
            for (int t = 0; t < teamCount; ++t) {
                if (Compare(teamTable[t].bytes, f.team1) == 0)
                    new1 = false;
                if (Compare(teamTable[t].bytes, f.team2) == 0)
                    new2 = false;
            }
            if (Compare(f.team1, f.team2) == 0)
                new2 = false;
            if (!found && bowlList.size() == 50) {
                outcome = LineOutcome::Refused;
                reason = LineReason::NoRoomForBowl;
            } else if (teamCount + new1 + new2 > 100) {
                outcome = LineOutcome::Refused;
                reason = LineReason::NoRoomForTeam;
            } else {
                if (!found) {
                    Bowl b;
                    std::memcpy(b.name.bytes, f.bowl, NAME_BYTES);
                    bowls.push_back(b);
                    bowlList.insert(bowlList.begin() + static_cast<long>(slot),
                                    static_cast<long>(bowls.size() - 1));
                }
                long entry = bowlList[slot];
                Record r;
                r.bowl = entry;
                r.date = (f.month + 100 * f.year) * 100 + f.day;
                std::memcpy(r.team1.bytes, f.team1, NAME_BYTES);
                std::memcpy(r.team2.bytes, f.team2, NAME_BYTES);
                r.score1 = f.score1;
                r.score2 = f.score2;
                records.push_back(r);
                stored = static_cast<long>(records.size() - 1);
                if (previousInRun < 0)
                    yearIndex[f.season - 1980] = stored;
                else
                    records[static_cast<std::size_t>(previousInRun)].nextInSeason = stored;
                previousInRun = stored;
                // Walk the bowl's chain to its end.
                if (bowls[static_cast<std::size_t>(entry)].firstGame < 0) {
                    bowls[static_cast<std::size_t>(entry)].firstGame = stored;
                } else {
                    long g = bowls[static_cast<std::size_t>(entry)].firstGame;
                    while (records[static_cast<std::size_t>(g)].nextInBowl >= 0)
                        g = records[static_cast<std::size_t>(g)].nextInBowl;
                    records[static_cast<std::size_t>(g)].nextInBowl = stored;
                }
                if (new1)
                    std::memcpy(teamTable[teamCount++].bytes, f.team1, NAME_BYTES);
                if (new2)
                    std::memcpy(teamTable[teamCount++].bytes, f.team2, NAME_BYTES);
            }
        }
        const bool hasFields = outcome != LineOutcome::Blank && outcome != LineOutcome::Comment;
        out += PieceText(lineNumber, column, continued, raw, static_cast<int>(length), outcome,
                         reason, hasFields ? &f : nullptr, stored);
        if (endsLine) {
            ++lineNumber;
            column = 0;
        } else {
            column += static_cast<int>(length);
        }
    }
    out += std::string("end ") + (ctrlZ ? "ctrl-z" : "end-of-file") + " offset " +
           std::to_string(at) + " size " + std::to_string(file.size()) + " line " +
           std::to_string(lineNumber) + "\n";

    // The end marker, then the names sorted in place.
    teamTable[teamCount].bytes[0] = '\xFF';
    struct Sorter {
        Name* slots;
        void Sort(int first, int last)
        {
            if (last <= first)
                return;
            Name pivot = slots[first];
            int i = first, j = last + 1;
            do {
                do
                    ++i;
                while (i <= last && Compare(slots[i].bytes, pivot.bytes) < 0);
                do
                    --j;
                while (Compare(slots[j].bytes, pivot.bytes) > 0);
                if (j > i)
                    std::swap(slots[i], slots[j]);
            } while (j > i);
            std::swap(slots[first], slots[j]);
            Sort(first, j - 1);
            Sort(j + 1, last);
        }
    } sorter{teamTable};
    sorter.Sort(0, teamCount - 1);

    // Bowls are numbered by their place in the list.
    std::vector<long> place(bowls.size());
    for (std::size_t k = 0; k < bowlList.size(); ++k)
        place[static_cast<std::size_t>(bowlList[k])] = static_cast<long>(k);

    out += "bowlCount " + std::to_string(bowlList.size()) + "\n";
    for (std::size_t k = 0; k < bowlList.size(); ++k) {
        const Bowl& b = bowls[static_cast<std::size_t>(bowlList[k])];
        out += "bowl " + std::to_string(k) + " " + Field(b.name.bytes) + " first " +
               Ref(b.firstGame) + "\n";
    }
    out += "seasonCount " + std::to_string(seasonCount) + "\n";
    for (int s = 0; s < 20; ++s)
        out += "season " + std::to_string(1980 + s) + " " + Ref(yearIndex[s]) + "\n";
    out += "teamCount " + std::to_string(teamCount) + "\n";
    for (int t = 0; t < 101; ++t)
        out += "slot " + std::to_string(t) + " " + Field(teamTable[t].bytes) + "\n";
    for (std::size_t k = 0; k < records.size(); ++k) {
        const Record& r = records[k];
        out += RecordLine(static_cast<long>(k),
                          {place[static_cast<std::size_t>(r.bowl)], r.date, r.team1.bytes,
                           r.team2.bytes, r.score1, r.score2, r.nextInSeason, r.nextInBowl});
    }
    return out;
}

void ReportLog::OnLine(const LineReport& r)
{
    long stored = -1;
    if (r.record != nullptr) {
        records.push_back(r.record);
        stored = static_cast<long>(records.size() - 1);
    }
    lines += PieceText(r.lineNumber, r.firstColumn, r.continued, r.raw, r.rawLength, r.outcome,
                       r.reason, r.fields, stored);
}

void ReportLog::OnEnd(const ReadSummary& s)
{
    summary = s;
    ended = true;
}

std::string LoadedDump(int result, const ReportLog& log)
{
    std::string out = "result " + std::to_string(result) + "\n" + log.lines;
    if (log.ended) {
        const ReadSummary& s = log.summary;
        out += std::string("end ") +
               (s.end == ReadEnd::CtrlZ       ? "ctrl-z"
                : s.end == ReadEnd::EndOfFile ? "end-of-file"
                                              : "read-error") +
               " offset " + std::to_string(s.endOffset) + " size " + std::to_string(s.fileSize) +
               " line " + std::to_string(s.endLine) + "\n";
    } else {
        out += "no end\n";
    }
    if (result != 1)
        return out;

    std::unordered_map<const void*, long> number;
    for (std::size_t k = 0; k < log.records.size(); ++k)
        number[log.records[k]] = static_cast<long>(k);
    auto ref = [&number](const void* p) -> long {
        if (p == nullptr)
            return -1;
        auto found = number.find(p);
        return found == number.end() ? -2 : found->second;  // -2: a record the log never saw
    };
    std::unordered_map<const BowlEntry*, long> place;
    for (int b = 0; b < bowlCount; ++b)
        place[bowlList[b]] = b;

    out += "bowlCount " + std::to_string(bowlCount) + "\n";
    for (int b = 0; b < bowlCount; ++b)
        out += "bowl " + std::to_string(b) + " " + Field(bowlList[b]->name) + " first " +
               Ref(ref(bowlList[b]->firstGame)) + "\n";
    out += "seasonCount " + std::to_string(seasonCount) + "\n";
    for (int s = 0; s < SEASON_SLOTS; ++s)
        out += "season " + std::to_string(FIRST_SEASON + s) + " " + Ref(ref(yearIndex[s])) + "\n";
    out += "teamCount " + std::to_string(teamCount) + "\n";
    for (int t = 0; t < MAX_TEAMS + 1; ++t)
        out += "slot " + std::to_string(t) + " " + Field(teamTable[t]) + "\n";
    for (std::size_t k = 0; k < log.records.size(); ++k) {
        const GameRecord* g = log.records[k];
        auto bowl = place.find(g->bowl());
        out += RecordLine(static_cast<long>(k), {bowl == place.end() ? -2 : bowl->second, g->date(),
                                                 g->team1(), g->team2(), g->score1(), g->score2(),
                                                 ref(g->nextInSeason()), ref(g->nextInBowl())});
    }
    return out;
}

std::string LoadAndDump(const std::string& path)
{
    ReportLog log;
    int result = LoadCatalogueFrom(path.c_str(), &log);
    return LoadedDump(result, log);
}

}  // namespace talvo_test
