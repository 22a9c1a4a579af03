#include "tools/export.h"

#include <cstdint>
#include <cstring>
#include <string_view>
#include <vector>

#include "catalogue/catalogue.h"
#include "catalogue/catalogue_reader.h"
#include "catalogue/season.h"
#include "catalogue/sides.h"
#include "codepage/cp850.h"
#include "escape/escape.h"
#include "tools/check.h"

namespace {

void AppendUtf8(std::string& out, char32_t c)
{
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

// One kept game with the date's parts as the file wrote them.
struct Row {
    const GameRecord* record;
    int season, month, day, year;
};

class Collector : public LoadObserver {
public:
    void OnLine(const LineReport& r) override
    {
        if (r.outcome == LineOutcome::Accepted && r.record != nullptr)
            rows.push_back(
                {r.record, r.fields->season, r.fields->month, r.fields->day, r.fields->year});
    }
    void OnEnd(const ReadSummary& s) override { summary = s; }

    std::vector<Row> rows;
    ReadSummary summary{};
};

// The date as ISO 8601; one that is no calendar date (the viewer keeps 02/30/88 or
// 13/01/88 too) as its numbers in the file's order, month/day/year.
std::string DateText(const Row& row)
{
    char text[40];
    int year = CalendarYearOf(row.month, row.year);
    if (IsCalendarDate(year, row.month, row.day))
        std::snprintf(text, sizeof text, "%04d-%02d-%02d", year, row.month, row.day);
    else
        std::snprintf(text, sizeof text, "%02d/%02d/%02d", row.month, row.day, row.year);
    return text;
}

// A game as the viewer shows it: winner first; both scores 0 is a game not played.
struct Shown {
    const char* winner;
    int winnerScore;
    const char* loser;
    int loserScore;
    bool played;
};

Shown AsShown(const GameRecord& g)
{
    const Sides sides = WinnerFirst(g);
    return {sides.leadTeam, sides.leadScore, sides.otherTeam, sides.otherScore, !Unscored(g)};
}

std::string Name(const char* name) { return Cp850ToUtf8(name, std::strlen(name)); }

// A CSV field, quoted when it holds a comma, a quote, a line end or blanks at an end.
std::string CsvField(const std::string& text)
{
    bool quote = text.find_first_of(",\"\r\n") != std::string::npos ||
                 (!text.empty() && (text.front() == ' ' || text.back() == ' '));
    if (!quote)
        return text;
    std::string out = "\"";
    for (char c : text) {
        if (c == '"')
            out += '"';
        out += c;
    }
    return out + "\"";
}

std::string JsonString(const std::string& text)
{
    std::string out = "\"";
    for (char c : text) {
        auto u = static_cast<unsigned char>(c);
        if (c == '"' || c == '\\') {
            out += '\\';
            out += c;
        } else if (u < 0x20 || u == 0x7F) {
            out += "\\u00";
            escape::AppendHex(out, u);
        } else {
            out += c;
        }
    }
    return out + "\"";
}

// A cell of the CSV: safe for a spreadsheet, then quoted where CSV needs it.
std::string CsvCell(const std::string& text) { return CsvField(SpreadsheetText(text)); }

void WriteCsv(const std::vector<Row>& rows, std::FILE* out)
{
    std::fputs("season,date,bowl,winner,winner_score,loser,loser_score,played\n", out);
    for (const Row& row : rows) {
        Shown s = AsShown(*row.record);
        std::string line = std::to_string(row.season) + "," + CsvCell(DateText(row)) + "," +
                           CsvCell(Name(row.record->bowl()->name)) + "," + CsvCell(Name(s.winner)) +
                           "," + (s.played ? CsvCell(std::to_string(s.winnerScore)) : "") + "," +
                           CsvCell(Name(s.loser)) + "," +
                           (s.played ? CsvCell(std::to_string(s.loserScore)) : "") + "," +
                           (s.played ? "yes" : "no") + "\n";
        std::fputs(line.c_str(), out);
    }
}

void WriteJson(const std::vector<Row>& rows, std::FILE* out)
{
    std::fputs("[", out);
    const char* separator = "\n";
    for (const Row& row : rows) {
        Shown s = AsShown(*row.record);
        std::string item =
            std::string(separator) + "  {\"season\": " + std::to_string(row.season) +
            ", \"date\": " + JsonString(DateText(row)) +
            ", \"bowl\": " + JsonString(Name(row.record->bowl()->name)) +
            ", \"winner\": " + JsonString(Name(s.winner)) +
            ", \"winner_score\": " + (s.played ? std::to_string(s.winnerScore) : "null") +
            ", \"loser\": " + JsonString(Name(s.loser)) +
            ", \"loser_score\": " + (s.played ? std::to_string(s.loserScore) : "null") +
            ", \"played\": " + (s.played ? "true" : "false") + "}";
        std::fputs(item.c_str(), out);
        separator = ",\n";
    }
    std::fputs(rows.empty() ? "]\n" : "\n]\n", out);
}

}  // namespace

bool IsCalendarDate(int year, int month, int day)
{
    static const int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (month < 1 || month > 12 || day < 1)
        return false;
    bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    return day <= days[month - 1] + (month == 2 && leap ? 1 : 0);
}

std::string SpreadsheetText(const std::string& text)
{
    std::string out;
    if (!text.empty() && std::string_view("=+-@\t\r'").find(text.front()) != std::string_view::npos)
        out += '\'';
    escape::AppendEscaped(out, text, {.backslash = true});
    return out;
}

std::string FromSpreadsheetText(const std::string& cell)
{
    auto hexValue = [](char c) {
        return c >= '0' && c <= '9'   ? c - '0'
               : c >= 'a' && c <= 'f' ? c - 'a' + 10
               : c >= 'A' && c <= 'F' ? c - 'A' + 10
                                      : -1;
    };
    std::size_t k = !cell.empty() && cell.front() == '\'' ? 1 : 0;
    std::string out;
    for (; k < cell.size(); ++k) {
        if (cell[k] == '\\' && k + 1 < cell.size() && cell[k + 1] == '\\') {
            out += '\\';
            ++k;
        } else if (cell[k] == '\\' && k + 3 < cell.size() && cell[k + 1] == 'x' &&
                   hexValue(cell[k + 2]) >= 0 && hexValue(cell[k + 3]) >= 0) {
            out += static_cast<char>(hexValue(cell[k + 2]) * 16 + hexValue(cell[k + 3]));
            k += 3;
        } else {
            out += cell[k];
        }
    }
    return out;
}

std::string Cp850ToUtf8(const char* bytes, std::size_t length)
{
    std::string out;
    for (std::size_t k = 0; k < length; ++k) {
        auto b = static_cast<unsigned char>(bytes[k]);
        AppendUtf8(out, codepage::Cp850ToUnicode(b));
    }
    return out;
}

int ExportFile(const char* path, const char* name, ExportFormat format, std::FILE* out,
               std::FILE* err)
{
    Collector collector;
    if (!LoadForCheck(path, name, &collector, err))
        return CHECK_UNREADABLE;
    int status = CHECK_CLEAN;
    if (collector.summary.end == ReadEnd::ReadError) {
        std::fprintf(err, "talvo-check: %s: read error at line %ld: %s\n",
                     EscapeText(name, std::strlen(name), false).c_str(), collector.summary.endLine,
                     std::strerror(collector.summary.error));
        status = CHECK_UNREADABLE;
    } else if (format == ExportFormat::Csv) {
        WriteCsv(collector.rows, out);
    } else {
        WriteJson(collector.rows, out);
    }
    ResetCatalogue();
    return status;
}
