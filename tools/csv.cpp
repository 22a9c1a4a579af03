#include "tools/csv.h"

#include <algorithm>
#include <cstring>

#include "tools/input.h"

bool CsvReader::Fill()
{
    if (atEnd_ || failed_)
        return false;
    if (pos_ == end_)
        pos_ = end_ = 0;
    const long got = in_.Read(buffer_.data() + end_, buffer_.size() - end_);
    if (got < 0)
        failed_ = true;
    else if (got == 0)
        atEnd_ = true;
    else
        end_ += static_cast<std::size_t>(got);
    return got > 0;
}

int CsvReader::Peek()
{
    if (pos_ == end_ && !Fill())
        return -1;
    return static_cast<unsigned char>(buffer_[pos_]);
}

int CsvReader::Get()
{
    const int c = Peek();
    if (c < 0)
        return c;
    ++pos_;
    // A line feed after a carriage return ends the same line.
    if (c == '\r' || (c == '\n' && !lastWasCr_))
        ++line_;
    lastWasCr_ = c == '\r';
    return c;
}

bool CsvReader::Begin()
{
    // The header line, or as much of it as the buffer holds.
    auto lineEnd = [this] {
        return std::find_if(buffer_.begin(), buffer_.begin() + static_cast<long>(end_),
                            [](char c) { return c == '\r' || c == '\n'; });
    };
    while (end_ < buffer_.size() && lineEnd() == buffer_.begin() + static_cast<long>(end_) &&
           Fill()) {}
    if (failed_)
        return false;
    const char* bytes = buffer_.data();
    if (end_ >= 3 && std::memcmp(bytes, "\xEF\xBB\xBF", 3) == 0)
        pos_ = 3;  // the byte-order mark some spreadsheets write
    utf16_ = end_ >= 2 &&
             (std::memcmp(bytes, "\xFF\xFE", 2) == 0 || std::memcmp(bytes, "\xFE\xFF", 2) == 0);
    const std::string first(buffer_.begin() + static_cast<long>(pos_), lineEnd());
    separator_ = first.find(',') != std::string::npos    ? ','
                 : first.find(';') != std::string::npos  ? ';'
                 : first.find('\t') != std::string::npos ? '\t'
                                                         : ',';
    return true;
}

bool CsvReader::Next(CsvRecord& record)
{
    record = CsvRecord{line_, {}, false, false};
    std::string cell;
    std::size_t cellLength = 0;  // bytes of the cell, kept or not
    std::size_t length = 0;      // bytes of the record
    bool quoted = false;
    bool any = false;  // something of the current record was read
    auto add = [&](char c) {
        if (!record.tooLong)
            cell += c;
        ++cellLength;
    };
    auto endCell = [&] {
        if (!record.tooLong)
            record.cells.push_back(cell);
        cell.clear();
        cellLength = 0;
    };
    for (;;) {
        const int got = Get();
        if (got < 0)
            break;
        const char c = static_cast<char>(got);
        if (++length > CSV_RECORD_LIMIT && !record.tooLong) {
            record.tooLong = true;
            record.cells.clear();
            record.cells.shrink_to_fit();
            std::string().swap(cell);
        }
        if (quoted) {
            if (c == '"' && Peek() == '"') {
                add('"');
                Get();
                ++length;
            } else if (c == '"') {
                quoted = false;
            } else {
                add(c);
            }
        } else if (c == '"' && cellLength == 0) {
            quoted = true;
            any = true;
        } else if (c == separator_) {
            endCell();
            any = true;
        } else if (c == '\n' || c == '\r') {
            if (c == '\r' && Peek() == '\n')
                Get();
            endCell();
            return true;
        } else {
            add(c);
            any = true;
        }
    }
    if (failed_)
        return false;
    if (any || cellLength > 0 || quoted) {
        endCell();
        record.unclosed = quoted;
        return true;
    }
    return false;
}
