#include "tools/cells.h"

#include <string_view>

#include "codepage/cp850.h"
#include "escape/escape.h"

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

}  // namespace

std::string Cp850ToUtf8(const char* bytes, std::size_t length)
{
    std::string out;
    for (std::size_t k = 0; k < length; ++k) {
        auto b = static_cast<unsigned char>(bytes[k]);
        AppendUtf8(out, codepage::Cp850ToUnicode(b));
    }
    return out;
}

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
