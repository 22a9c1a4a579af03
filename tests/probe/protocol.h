// The probe's protocol, shared by the probe (linked into talvo-probe) and the tests that
// talk to it in C++. A client connects to the socket TALVO_PROBE_SOCKET names, sends one
// request line and reads the answer's lines up to "end"; then the probe closes the
// connection. Requests:
//   report        the state below
//   key SEQUENCE  a key pressed and released where a real key would go (Qt's names:
//                 ctrl+b, Return, Shift+Tab, F1, n)
//   type TEXT     each character of TEXT as a key
//   close         the main window closed as its title bar's close button does
// Any answer may hold "error TEXT" lines. Every request is served only while the core
// waits for input with nothing left to do, so a report never shows a state halfway
// through a message and a key comes after everything given before it.
//
// A report is one item a line: a kind, then NAME=VALUE fields. Texts are their bytes in
// code page 850 as hexadecimal ("-" for none); places on the screen are X,Y,W,H in
// pixels, y downwards; the core's places have their origin at the bottom left, y up.
//   serial n=N                      reports given so far
//   platform name=NAME              Qt's platform
//   frame at=R xid=N core=X,Y,W,H   the main window on the screen, its native window
//   client at=R size=W,H paints=N   its client; the core's size; paint events it had
//   bar side=v|h pos=P first=F last=L enabled=0|1 [at=R up=R down=R slider=R pageup=R
//       pagedown=R]                 the parts where the bar shows
//   menu index=I text=T at=R        the menu bar's items in its order, separators left
//                                   out (the help item last, at the bar's right end)
//   menubar focus=0|1 active=I      whether it holds the keyboard, its highlighted item
//                                   (an index of the items above; -1: none)
//   popup index=I text=T enabled=0|1 at=R active=0|1 exposed=0|1   the items of an open
//                                   pull-down, the highlighted one, whether it is on the
//                                   screen
//   window kind=dialog|messagebox template=ID title=T at=R exposed=0|1
//       transient=main|other|none modal=0|1 fixed=0|1 frameless=0|1 keyboardfocus=0|1
//       xid=N                       each running dialog or box, the innermost last; then
//   control kind=K id=ID text=T at=R focus=0|1 default=0|1   its controls (a box's
//                                   buttons: kind=button id=0), each list followed by
//   item index=I text=T at=R        its visible rows
//   focus kind=K id=ID              the core's focus window
//   drawn colour=C x=X y=Y text=T   the texts of the main client's last paint, in order
//   state view=V year=Y bowl=B team=T scrollline=L scrollx=X pagewidth=W bowls=N
//       teams=N picks=N             the program's display state and counts
//   bowl name=T / team name=T / season year=Y   the catalogue
//   pick kind=K terminated=0|1 text=T   the pick table
//   end
#pragma once

#include "escape/escape.h"

#include <algorithm>
#include <cstddef>
#include <map>
#include <string>
#include <string_view>

namespace talvo_probe {

// The bytes as hexadecimal digits, "-" for none.
inline std::string Hex(std::string_view bytes)
{
    std::string out = bytes.empty() ? "-" : "";
    for (const char c : bytes)
        escape::AppendHex(out, static_cast<unsigned char>(c));
    return out;
}

// The bytes that Hex gave, back.
inline std::string Unhex(std::string_view hex)
{
    const auto value = [](char c) {
        return c >= 'a' ? c - 'a' + 10 : c >= 'A' ? c - 'A' + 10 : c - '0';
    };
    std::string out;
    if (hex == "-")
        return out;
    for (std::size_t i = 0; i + 1 < hex.size(); i += 2)
        out += static_cast<char>(value(hex[i]) * 16 + value(hex[i + 1]));
    return out;
}

// One line of a report: its kind and its fields.
struct Item {
    std::string kind;
    std::map<std::string, std::string> fields;

    bool Has(const std::string& name) const { return fields.count(name) != 0; }
    std::string Text(const std::string& name) const
    {
        const auto it = fields.find(name);
        return it == fields.end() ? std::string() : Unhex(it->second);
    }
    std::string Word(const std::string& name) const
    {
        const auto it = fields.find(name);
        return it == fields.end() ? std::string() : it->second;
    }
    long Number(const std::string& name, long otherwise = 0) const
    {
        const auto it = fields.find(name);
        return it == fields.end() || it->second.empty() ? otherwise
                                                        : std::stol(it->second, nullptr, 10);
    }
};

inline Item ParseItem(std::string_view line)
{
    Item item;
    std::size_t at = 0;
    while (at < line.size()) {
        const std::size_t end = std::min(line.find(' ', at), line.size());
        const std::string_view word = line.substr(at, end - at);
        at = end + 1;
        if (word.empty())
            continue;
        if (item.kind.empty()) {
            item.kind = std::string(word);
            continue;
        }
        const std::size_t equals = word.find('=');
        if (equals != std::string_view::npos)
            item.fields[std::string(word.substr(0, equals))] = std::string(word.substr(equals + 1));
    }
    return item;
}

}  // namespace talvo_probe
