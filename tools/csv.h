// CSV as RFC 4180 has it and spreadsheets save it, read record by record from an input,
// so that no more than one record is held at a time.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

class InputStream;

// The most bytes a record may have (its line ends inside quotes counted): far more than
// a row of games needs, even with other columns beside them.
constexpr std::size_t CSV_RECORD_LIMIT = 65536;

struct CsvRecord {
    long line = 0;  // the file's line on which the record starts, from 1
    std::vector<std::string> cells;
    bool unclosed = false;  // ends inside a quoted cell: the file ends in it
    bool tooLong = false;   // longer than CSV_RECORD_LIMIT bytes: its cells are not kept
};

// Records as RFC 4180 has them: cells quoted or not, "" for a quote inside quotes, line
// ends inside quotes kept; a record ends at a line feed, a carriage return and line
// feed, or a carriage return alone. Each of these counts as one line of the file, inside
// quotes too, as an editor counts them.
class CsvReader {
public:
    explicit CsvReader(InputStream& in) : in_(in) {}

    // Reads the file's start: a UTF-8 byte-order mark is skipped, and the header line
    // chooses the separator (a comma, or a semicolon or a tab as spreadsheets of some
    // locales write, when the header holds no comma). False when reading failed.
    bool Begin();
    // Whether the file starts as UTF-16 does (a byte-order mark of its own).
    bool Utf16() const { return utf16_; }

    // The next record; false at the end of the file or when reading failed.
    bool Next(CsvRecord& record);
    // Whether reading failed (the input has said why).
    bool Failed() const { return failed_; }

private:
    int Get();
    int Peek();
    bool Fill();

    InputStream& in_;
    std::vector<char> buffer_ = std::vector<char>(CSV_RECORD_LIMIT);
    std::size_t pos_ = 0, end_ = 0;
    bool atEnd_ = false, failed_ = false, utf16_ = false;
    bool lastWasCr_ = false;
    char separator_ = ',';
    long line_ = 1;
};
