// Bytes shown as text in messages, dumps and reports: a byte's hexadecimal digits, and a
// text with the bytes that would not show (or would break its line or its quotes) as
// \xhh. Standard library only, so that every layer may use it.
#pragma once

#include <string>
#include <string_view>

namespace escape {

// Appends the byte's two hexadecimal digits.
inline void AppendHex(std::string& out, unsigned char byte, bool upper = false)
{
    const char* digits = upper ? "0123456789ABCDEF" : "0123456789abcdef";
    out += digits[byte >> 4];
    out += digits[byte & 15];
}

// Appends the byte as \xhh.
inline void AppendByte(std::string& out, unsigned char byte, bool upper = false)
{
    out += "\\x";
    AppendHex(out, byte, upper);
}

// Which bytes Escaped changes. The control characters (below 0x20, and 0x7F) always
// become \xhh; the rest only as asked.
struct Rule {
    bool nonAscii = false;   // bytes above 0x7F as \xhh too (else kept as they are)
    bool backslash = false;  // a backslash as two
    bool quote = false;      // a double quote as \"
    bool upper = false;      // \xHH rather than \xhh
};

inline void AppendEscaped(std::string& out, std::string_view bytes, Rule rule)
{
    for (const char c : bytes) {
        const auto b = static_cast<unsigned char>(c);
        if (b < 0x20 || b == 0x7F || (rule.nonAscii && b > 0x7F)) {
            AppendByte(out, b, rule.upper);
        } else if ((rule.backslash && c == '\\') || (rule.quote && c == '"')) {
            out += '\\';
            out += c;
        } else {
            out += c;
        }
    }
}

inline std::string Escaped(std::string_view bytes, Rule rule)
{
    std::string out;
    AppendEscaped(out, bytes, rule);
    return out;
}

}  // namespace escape
