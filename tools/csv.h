// CSV as RFC 4180 has it and spreadsheets save it, read into records of cells.
#pragma once

#include <string>
#include <vector>

struct CsvRecord {
    long row;  // 1-based, the header being row 1
    std::vector<std::string> cells;
    bool unclosed = false;  // ends inside a quoted cell
};

// The separator the header row uses: a comma, or a semicolon or a tab as spreadsheets
// of some locales write, when the header holds no comma.
char SeparatorOf(const std::string& bytes);

// Records as RFC 4180 has them: cells quoted or not, "" for a quote inside quotes, line
// ends inside quotes kept; a record ends at a line feed, a carriage return and line
// feed, or a carriage return alone.
std::vector<CsvRecord> ParseCsv(const std::string& bytes, char separator);
