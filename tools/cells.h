// A game's names and dates as the exports write them and --from-csv reads them back:
// UTF-8 from the file's code page 850, cells safe in a spreadsheet, calendar dates.
#pragma once

#include <cstddef>
#include <string>

// A text in code page 850 as UTF-8.
std::string Cp850ToUtf8(const char* bytes, std::size_t length);

// Whether month and day of the year make a date of the calendar.
bool IsCalendarDate(int year, int month, int day);

// A CSV cell's text as a spreadsheet may open it: an apostrophe before a text that
// starts with =, +, -, @, a tab, a carriage return or an apostrophe, so that it is not
// taken for a formula; each control character (0x00 to 0x1F, 0x7F) as \xhh and a
// backslash as \\, so that the cell holds printable characters only.
std::string SpreadsheetText(const std::string& text);
// The reverse, for --from-csv: one leading apostrophe dropped, \\ and \xhh decoded; any
// other backslash is kept as it stands.
std::string FromSpreadsheetText(const std::string& cell);
