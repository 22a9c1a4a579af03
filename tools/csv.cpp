#include "tools/csv.h"

char SeparatorOf(const std::string& bytes)
{
    std::string first = bytes.substr(0, bytes.find_first_of("\r\n"));
    if (first.find(',') != std::string::npos)
        return ',';
    if (first.find(';') != std::string::npos)
        return ';';
    if (first.find('\t') != std::string::npos)
        return '\t';
    return ',';
}

std::vector<CsvRecord> ParseCsv(const std::string& bytes, char separator)
{
    std::vector<CsvRecord> records;
    CsvRecord record{1, {}, false};
    std::string cell;
    bool quoted = false;
    bool any = false;  // something of the current record was read
    for (std::size_t k = 0; k < bytes.size(); ++k) {
        char c = bytes[k];
        if (quoted) {
            if (c == '"' && k + 1 < bytes.size() && bytes[k + 1] == '"') {
                cell += '"';
                ++k;
            } else if (c == '"') {
                quoted = false;
            } else {
                cell += c;
            }
        } else if (c == '"' && cell.empty()) {
            quoted = true;
            any = true;
        } else if (c == separator) {
            record.cells.push_back(cell);
            cell.clear();
            any = true;
        } else if (c == '\n' || c == '\r') {
            if (c == '\r' && k + 1 < bytes.size() && bytes[k + 1] == '\n')
                ++k;
            record.cells.push_back(cell);
            records.push_back(record);
            cell.clear();
            record = CsvRecord{record.row + 1, {}, false};
            any = false;
        } else {
            cell += c;
            any = true;
        }
    }
    if (any || !cell.empty() || quoted) {
        record.cells.push_back(cell);
        record.unclosed = quoted;
        records.push_back(record);
    }
    return records;
}
