// Texts as talvo-check's messages and dump show them: every byte that would not show,
// or would break the line, as \xhh, and a backslash as \\.
#pragma once

#include <cstddef>
#include <string>

// A text as the dump writes it inside quotes: \\ for a backslash, \" for a double
// quote (when quote is set) and \xhh for every byte outside 0x20 to 0x7E.
std::string EscapeText(const char* bytes, std::size_t length, bool quote);

// A zero-terminated text in double quotes, escaped as above.
std::string Quoted(const char* text);

// A file's name as a message gives it: escaped, without quotes.
std::string ShownName(const char* name);
