#include "tools/export.h"

#include <cstdint>
#include <cstring>
#include <vector>

#include "catalogue/catalogue.h"
#include "catalogue/catalogue_reader.h"
#include "catalogue/season.h"
#include "catalogue/sides.h"
#include "escape/escape.h"
#include "tools/cells.h"
#include "tools/load.h"
#include "tools/shown.h"
#include "tools/status.h"

namespace {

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

int ExportFile(const char* path, const char* name, ExportFormat format, std::FILE* out,
               std::FILE* err)
{
    Collector collector;
    if (!LoadForCheck(path, name, &collector, err))
        return CHECK_UNREADABLE;
    int status = CHECK_CLEAN;
    if (collector.summary.end == ReadEnd::ReadError) {
        std::fprintf(err, "talvo-check: %s: read error at line %ld: %s\n", ShownName(name).c_str(),
                     collector.summary.endLine, std::strerror(collector.summary.error));
        status = CHECK_UNREADABLE;
    } else if (format == ExportFormat::Csv) {
        WriteCsv(collector.rows, out);
    } else {
        WriteJson(collector.rows, out);
    }
    ResetCatalogue();
    return status;
}
