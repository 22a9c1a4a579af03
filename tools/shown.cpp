#include "tools/shown.h"

#include <cstring>
#include <string_view>

#include "escape/escape.h"

std::string EscapeText(const char* bytes, std::size_t length, bool quote)
{
    return escape::Escaped(std::string_view(bytes, length),
                           {.nonAscii = true, .backslash = true, .quote = quote});
}

std::string Quoted(const char* text)
{
    return "\"" + EscapeText(text, std::strlen(text), true) + "\"";
}

std::string ShownName(const char* name) { return EscapeText(name, std::strlen(name), false); }
