// talvo-scenario: runs the real program on the headless driver with a scripted user and
// prints, as text, what the main window showed.
#include "app/talvo.h"
#include "catalogue/catalogue.h"
#include "escape/escape.h"
#include "platform/core/core.h"
#include "platform/headless/headless.h"
#include "state/display_state.h"
#include "tests/support/talvo_test_support.h"
#include "views/views.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <optional>
#include <sstream>
#include <string>
#include <system_error>
#include <vector>

namespace {

// Printed whole by --help, while Usage prints only a short form. The action list here has to be
// kept in step by hand with the chain of names in QueueLine and with VIRTUAL_KEYS and
// SCROLL_COMMANDS, since the parser never reads this text.
constexpr const char* HELP = R"(usage: talvo-scenario [--screen WxH] DATAFILE SCRIPT

Runs the viewer on the headless test driver. DATAFILE is copied as TALVO.DAT into a
fresh temporary directory, which becomes the current directory; "-" leaves the
directory without a data file. The screen is 1024x768 unless --screen says otherwise.
SCRIPT holds the user's actions, one a line; blank lines and lines starting with "#"
are ignored. The actions are given to the program whenever it waits for input, in the
main window as well as in dialogs and message boxes; when they run out, a message box
is answered OK, a dialog gets Escape and the main window is closed.

Actions:
  key C            press the character key C (no release)
  release C        release the character key C
  char C           press and release C
                   C is one character, "space", or a character code such as 0x4DE0
  ctrl L           Ctrl with the letter L (accelerators: y b t x a)
  enter | escape | f1
  vk NAME [release]
                   press (or release) a virtual key: UP DOWN LEFT RIGHT PAGEUP
                   PAGEDOWN HOME END
  dblclick X Y     double-click in the client window (origin bottom left, y up)
  resize W H       the main frame's new size
  close            the main frame's close button
  invalidate L B R T
                   a part of the client window needs painting again, as when it is
                   uncovered (window coordinates, origin bottom left): the client
                   repaints with that part as its invalid area
  menu ID          choose the menu item with this id (11 Year, 12 Bowl, 13 Team,
                   14 Exit, 15 About, 2 Help)
  scroll v|h CMD   click a scroll bar: LINEUP LINEDOWN PAGEUP PAGEDOWN (v),
                   LINELEFT LINERIGHT PAGELEFT PAGERIGHT (h)
  drag v|h P1 P2 ...
                   drag the slider through these positions, then let it go
  type TEXT        append TEXT (the rest of the line) to the focused entry field
  entry ID TEXT    replace the text of the dialog's entry field ID
  click-item N     click item N of the dialog's list
  dblclick-item N  double-click item N of the dialog's list
  button ID        press the dialog's button ID (1 OK, 2 Cancel)
  answer           press OK on the message box shown
  show             print what the window shows now

Output: for each "show", and once more when the program has ended:
  == show N (line L)     or   == end
  state view=V year=Y bowl=B team=T scrollX=X scrollLine=L
  texts year="..." bowl="..." team="..."
  frame X Y WxH visible|hidden   (or "frame destroyed")
  client WxH paints N            the client's size and how many paints it has had
  the main client window's last paint, one line per filled rectangle, text and line,
  and the scroll bars, as the headless driver describes them
  pick I KIND "TEXT" LEFT BOTTOM RIGHT TOP    for each recorded pick region
followed by what happened since the previous section:
  box "TEXT" caption="..." style=0xSSSS owner=client|other id=N visible=yes|no
  beep FREQUENCY DURATION
  dialog TEMPLATE result=N
The last line is "exit S" with the program's exit status. Bytes outside printable
ASCII are written as \xNN; quotes and backslashes are escaped.

Exit status: 0 when the script ran, 2 for a bad command line or script.
)";

// The surrounding quotes keep an empty text visible and a text with blanks in one piece, and
// escaping inner quotes and backslashes leaves the closing quote unambiguous.
std::string Quote(const char* text)
{
    return '"' +
           escape::Escaped(text,
                           {.nonAscii = true, .backslash = true, .quote = true, .upper = true}) +
           '"';
}

// Goes through c_str(), so a text with a NUL byte inside is printed only up to that byte.
std::string Quote(const std::string& text) { return Quote(text.c_str()); }

// What has been printed of the records so far.
struct Printed {
    // Each count is also the index of the first record not yet printed: after two boxes have been
    // shown it is 2, and the next section starts at boxes[2].
    std::size_t boxes = 0;
    std::size_t beeps = 0;
    std::size_t dialogs = 0;
};

// Advances the counts in printed as it goes, so a record appears in one section only. Records are
// grouped as boxes, beeps, then dialogs; the output therefore doesn't tell whether a beep came
// before or after a box.
void PrintEvents(Printed& printed, HWND client)
{
    const auto& boxes = headless::Boxes();
    for (; printed.boxes < boxes.size(); ++printed.boxes) {
        const headless::Box& b = boxes[printed.boxes];
        // Four digits at least, more if the value needs them: 0x30 becomes "0x0030". Even eight
        // hex digits with the prefix and the NUL take 11 bytes of the 16.
        char style[16];
        std::snprintf(style, sizeof style, "0x%04X", static_cast<unsigned>(b.style));
        std::cout << "box " << Quote(b.text) << " caption=" << Quote(b.caption)
                  << " style=" << style << " owner=" << (b.owner == client ? "client" : "other")
                  << " id=" << b.id << " visible=" << (b.mainWindowVisible ? "yes" : "no") << "\n";
    }
    const auto& beeps = headless::Beeps();
    for (; printed.beeps < beeps.size(); ++printed.beeps)
        std::cout << "beep " << beeps[printed.beeps].frequency << " "
                  << beeps[printed.beeps].duration << "\n";
    const auto& dialogs = headless::Dialogs();
    for (; printed.dialogs < dialogs.size(); ++printed.dialogs)
        std::cout << "dialog " << dialogs[printed.dialogs].templateId
                  << " result=" << dialogs[printed.dialogs].result << "\n";
}

// Reads the program's own global variables and window handles at the moment of the call. It is
// used both while the program runs and after it has ended, so each window is looked up before its
// fields are read.
void PrintState()
{
    std::cout << "state view=" << static_cast<int>(viewMode) << " year=" << currentYear
              << " bowl=" << currentBowl << " team=" << currentTeam << " scrollX=" << scrollX
              << " scrollLine=" << scrollLine << "\n";
    std::cout << "texts year=" << Quote(yearText) << " bowl=" << Quote(bowlText)
              << " team=" << Quote(teamText) << "\n";
    // The client line is nested under the frame: once the frame is gone, "frame destroyed" stands
    // for both.
    if (const winsys::Window* frame = winsys::Find(hwndFrame)) {
        std::cout << "frame " << frame->x << " " << frame->y << " " << frame->cx << "x" << frame->cy
                  << (frame->visible ? " visible" : " hidden") << "\n";
        if (const winsys::Window* client = winsys::Find(hwndClient))
            std::cout << "client " << client->cx << "x" << client->cy << " paints "
                      << headless::Paints(hwndClient) << "\n";
    } else {
        std::cout << "frame destroyed\n";
    }
    // A newline is added only when the description lacks one, so the pick lines start on a line of
    // their own; an empty description prints nothing at all.
    std::string drawing = headless::DescribeDrawing();
    std::cout << drawing;
    if (!drawing.empty() && drawing.back() != '\n')
        std::cout << "\n";
    // The null test is part of the loop condition, so without a table no pick line is printed,
    // whatever pickCount holds.
    for (SHORT i = 0; pickTable != nullptr && i < pickCount; ++i) {
        const PickRegion& r = pickTable[i];
        std::cout << "pick " << i << " " << static_cast<int>(r.kind) << " " << Quote(r.text) << " "
                  << r.rect.xLeft << " " << r.rect.yBottom << " " << r.rect.xRight << " "
                  << r.rect.yTop << "\n";
    }
}

// Thrown by QueueLine and caught in main, which prints it as file:line: message. The line is
// counted from 1. It doesn't derive from std::exception, so a handler for that type would not
// catch it.
struct ScriptError {
    int line;
    std::string message;
};

// Accepts a whole word or nothing. Base 0 lets the prefix choose the notation: "16", "0x10" and
// "020" all give 16.
std::optional<long> Number(const std::string& word)
{
    if (word.empty())
        return std::nullopt;
    char* end = nullptr;
    // strtol sets errno on overflow but never clears it, so an old error would otherwise reject a
    // good number.
    errno = 0;
    long value = std::strtol(word.c_str(), &end, 0);
    // A word that isn't used up to its end, such as "12x", is refused, as is one with no digits,
    // where end stays at the start.
    if (*end != '\0' || errno != 0)
        return std::nullopt;
    return value;
}

// A character argument: one byte, "space", or a numeric code.
std::optional<USHORT> Character(const std::string& word)
{
    if (word == "space")
        return USHORT{0x20};
    // Tested before the numeric form, so "5" is the digit character 0x35; code 5 has to be written
    // "0x5". The step through unsigned char keeps a byte such as 0xE9 at 0x00E9 where char is
    // signed, instead of 0xFFE9.
    if (word.size() == 1)
        return static_cast<USHORT>(static_cast<unsigned char>(word[0]));
    std::optional<long> n = Number(word);
    if (!n || *n < 0 || *n > 0xFFFF)
        return std::nullopt;
    return static_cast<USHORT>(*n);
}

// A key name as written in the script, with its virtual key code and the scan code that QueueLine
// also builds into the character code.
struct VirtualKey {
    const char* name;
    USHORT code;
    UCHAR scan;
};

constexpr VirtualKey VIRTUAL_KEYS[] = {
    {"UP", VK_UP, 0x48},       {"DOWN", VK_DOWN, 0x50},     {"LEFT", VK_LEFT, 0x4B},
    {"RIGHT", VK_RIGHT, 0x4D}, {"PAGEUP", VK_PAGEUP, 0x49}, {"PAGEDOWN", VK_PAGEDOWN, 0x51},
    {"HOME", VK_HOME, 0x47},   {"END", VK_END, 0x4F},
};

// The name is tied to one bar, so that QueueLine can refuse a pair such as "h LINEUP".
struct ScrollCommand {
    const char* name;
    bool vertical;
    USHORT command;
};

constexpr ScrollCommand SCROLL_COMMANDS[] = {
    {"LINEUP", true, SB_LINEUP},      {"LINEDOWN", true, SB_LINEDOWN},
    {"PAGEUP", true, SB_PAGEUP},      {"PAGEDOWN", true, SB_PAGEDOWN},
    {"LINELEFT", false, SB_LINELEFT}, {"LINERIGHT", false, SB_LINERIGHT},
    {"PAGELEFT", false, SB_PAGELEFT}, {"PAGERIGHT", false, SB_PAGERIGHT},
};

// Everything after the first `words` words of the line, one separating blank dropped.
std::string RestOfLine(const std::string& line, int words)
{
    // Works on the raw line because splitting into words would lose the blanks inside a text. For
    // "entry 5  two words" and two words to skip, pos ends at 7, the first blank after "5", and
    // the result is " two words" with the second blank kept. A line that ends with the last
    // skipped word gives an empty string.
    std::size_t pos = 0;
    for (int i = 0; i < words; ++i) {
        pos = line.find_first_not_of(" \t", pos);
        pos = line.find_first_of(" \t", pos);
        if (pos == std::string::npos)
            return {};
    }
    return line.substr(pos + 1);
}

// Shared by the queued "show" actions, which hold a reference to it and run during TalvoMain, and
// by the final section in main. It has to outlive the program's run.
struct Runner {
    Printed printed;
    int shows = 0;
};

// Checks one script line and queues its action with the headless driver, or throws ScriptError. As
// main queues the whole script before starting the program, a mistake on the last line is reported
// before any action has run.
void QueueLine(Runner& runner, const std::string& line, int lineNumber)
{
    std::istringstream in(line);
    std::vector<std::string> w;
    for (std::string word; in >> word;)
        w.push_back(word);
    // Extraction with >> never yields an empty word, so w[0][0] exists. Looking at the first word,
    // not the first column, also skips indented comments.
    if (w.empty() || w[0][0] == '#')
        return;

    // Always throws, so code after a failed check can rely on the value it tested, such as a
    // non-null key or command.
    auto fail = [&](const std::string& why) { throw ScriptError{lineNumber, why}; };
    // The count includes the action word itself: need(3) asks for two arguments, and the message
    // says 2.
    auto need = [&](std::size_t count) {
        if (w.size() != count)
            fail("\"" + w[0] + "\" takes " + std::to_string(count - 1) + " argument(s)");
    };
    // Indexes w without a check, as do character and bar; each branch must settle the number of
    // words first.
    auto number = [&](std::size_t i) {
        std::optional<long> n = Number(w[i]);
        if (!n)
            fail("not a number: " + w[i]);
        return *n;
    };
    auto character = [&](std::size_t i) {
        std::optional<USHORT> c = Character(w[i]);
        if (!c)
            fail("not a character: " + w[i]);
        return *c;
    };
    auto bar = [&](std::size_t i) {
        if (w[i] != "v" && w[i] != "h")
            fail("scroll bar must be v or h: " + w[i]);
        return w[i] == "v";
    };

    const std::string& a = w[0];
    if (a == "key") {
        need(2);
        headless::KeyPress(0, character(1), 0, KC_CHAR);
    } else if (a == "release") {
        need(2);
        headless::KeyRelease(0, character(1), 0, KC_CHAR);
    } else if (a == "char") {
        need(2);
        headless::Char(character(1));
    } else if (a == "ctrl") {
        need(2);
        if (w[1].size() != 1)
            fail("ctrl takes one letter");
        headless::Ctrl(w[1][0]);
    } else if (a == "enter") {
        need(1);
        headless::Enter();
    } else if (a == "escape") {
        need(1);
        headless::Escape();
    } else if (a == "f1") {
        need(1);
        headless::F1();
    } else if (a == "vk") {
        if (w.size() != 2 && !(w.size() == 3 && w[2] == "release"))
            fail("vk takes a key name and an optional \"release\"");
        const VirtualKey* key = nullptr;
        for (const VirtualKey& k : VIRTUAL_KEYS)
            if (w[1] == k.name)
                key = &k;
        if (key == nullptr)
            fail("unknown virtual key: " + w[1]);
        // Scan code in the high byte, 0xE0 in the low one: UP, with scan code 0x48, gives 0x48E0.
        // KC_CHAR is left out of the flags, so the key is not marked as a character.
        USHORT code = static_cast<USHORT>((key->scan << 8) | 0xE0);
        USHORT flags = KC_VIRTUALKEY | KC_SCANCODE;
        if (w.size() == 3)
            headless::KeyRelease(key->code, code, key->scan, flags);
        else
            headless::KeyPress(key->code, code, key->scan, flags);
    } else if (a == "dblclick") {
        need(3);
        headless::DoubleClick(number(1), number(2));
    } else if (a == "resize") {
        need(3);
        headless::Resize(number(1), number(2));
    } else if (a == "close") {
        need(1);
        headless::Close();
    } else if (a == "invalidate") {
        need(5);
        // The order of the script's arguments, L B R T, is that of the RECTL fields. The casts are
        // needed because braces refuse a narrowing conversion from long.
        const RECTL part{static_cast<LONG>(number(1)), static_cast<LONG>(number(2)),
                         static_cast<LONG>(number(3)), static_cast<LONG>(number(4))};
        // The rectangle is captured by value because the local is gone when the call runs.
        // hwndClient is a global read only then, since no window exists while the script is being
        // queued.
        headless::Call([part] { WinInvalidateRect(hwndClient, &part, FALSE); });
    } else if (a == "menu") {
        need(2);
        headless::Menu(static_cast<USHORT>(number(1)));
    } else if (a == "scroll") {
        need(3);
        bool vertical = bar(1);
        const ScrollCommand* command = nullptr;
        for (const ScrollCommand& c : SCROLL_COMMANDS)
            if (w[2] == c.name && c.vertical == vertical)
                command = &c;
        if (command == nullptr)
            fail("unknown command for this bar: " + w[2]);
        headless::Scroll(vertical, command->command);
    } else if (a == "drag") {
        if (w.size() < 3)
            fail("drag takes a bar and at least one position");
        bool vertical = bar(1);
        std::vector<SHORT> positions;
        // Positions start at word 2, after the action and the bar, and keep the order of the
        // script.
        for (std::size_t i = 2; i < w.size(); ++i)
            positions.push_back(static_cast<SHORT>(number(i)));
        headless::DragSlider(vertical, positions);
    } else if (a == "type") {
        if (w.size() < 2)
            fail("type takes a text");
        headless::Type(RestOfLine(line, 1));
    } else if (a == "entry") {
        // An id alone is enough: RestOfLine then returns an empty string, which becomes the entry
        // field's text.
        if (w.size() < 2)
            fail("entry takes an id and a text");
        USHORT id = static_cast<USHORT>(number(1));
        headless::SetEntry(id, RestOfLine(line, 2));
    } else if (a == "click-item") {
        need(2);
        headless::ClickItem(static_cast<SHORT>(number(1)));
    } else if (a == "dblclick-item") {
        need(2);
        headless::DoubleClickItem(static_cast<SHORT>(number(1)));
    } else if (a == "button") {
        need(2);
        headless::PressButton(static_cast<USHORT>(number(1)));
    } else if (a == "answer") {
        need(1);
        headless::AnswerBox();
    } else if (a == "show") {
        need(1);
        // Runs when the program reaches this action, so the number is taken then and the state is
        // that of the moment. The line number is copied, as the parameter no longer exists by that
        // time.
        headless::Call([&runner, lineNumber] {
            std::cout << "== show " << ++runner.shows << " (line " << lineNumber << ")\n";
            PrintState();
            PrintEvents(runner.printed, hwndClient);
        });
    } else {
        fail("unknown action: " + a);
    }
}

// Writes to stderr, leaving stdout to the scenario's output, and returns the exit status so that
// main can write "return Usage(...)".
int Usage(const char* message)
{
    std::cerr << "talvo-scenario: " << message << "\n"
              << "usage: talvo-scenario [--screen WxH] DATAFILE SCRIPT (--help for more)\n";
    return 2;
}

}  // namespace

// Everything that can fail for a bad command line or script is done before TalvoMain is called.
// Relative paths are used up before the current directory changes, so they are resolved against
// the caller's directory.
int main(int argc, char** argv)
{
    std::vector<std::string> args(argv + 1, argv + argc);
    LONG screenWidth = 1024, screenHeight = 768;
    std::vector<std::string> files;
    for (std::size_t i = 0; i < args.size(); ++i) {
        if (args[i] == "--help" || args[i] == "-h") {
            std::cout << HELP;
            return 0;
        }
        if (args[i] == "--screen") {
            if (i + 1 == args.size())
                return Usage("--screen needs WxH");
            int w = 0, h = 0;
            char extra = 0;
            // The %c catches trailing text: "1024x768" converts two items and passes, "1024x768a"
            // converts three and "1024" only one. The ++i consumes the value so that it isn't
            // taken for a file.
            if (std::sscanf(args[++i].c_str(), "%dx%d%c", &w, &h, &extra) != 2 || w <= 0 || h <= 0)
                return Usage("--screen needs WxH, two positive numbers");
            screenWidth = w;
            screenHeight = h;
        } else {
            // Any other word counts as a file, including "-" and an unknown option; the latter
            // usually shows up as a wrong number of files.
            files.push_back(args[i]);
        }
    }
    if (files.size() != 2)
        return Usage("needs a data file (or -) and a script");

    std::ifstream scriptFile(files[1]);
    if (!scriptFile)
        return Usage(("cannot read the script " + files[1]).c_str());
    std::vector<std::string> lines;
    for (std::string line; std::getline(scriptFile, line);) {
        // Scripts with CRLF line ends would otherwise carry the carriage return into the text of
        // "type" and "entry", which RestOfLine takes unsplit.
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        // Blank lines are kept, so that index plus one is the line number in the script file.
        lines.push_back(line);
    }

    // The directory is entered only once the script is queued, and left before it goes.
    std::optional<talvo_test::TempDir> dir;
    try {
        dir.emplace("talvo-scenario", talvo_test::TempDir::Cwd::Keep);
    } catch (const std::exception&) {
        return Usage("cannot make a temporary directory");
    }
    if (files[0] != "-") {
        // With an error_code the copy reports failure here instead of throwing, and the reason can
        // go into the message.
        std::error_code error;
        std::filesystem::copy_file(files[0], dir->path() / "TALVO.DAT", error);
        if (error)
            return Usage(
                ("cannot copy the data file " + files[0] + ": " + error.message()).c_str());
    }

    headless::Reset();
    headless::SetScreenSize(screenWidth, screenHeight);
    Runner runner;
    try {
        for (std::size_t i = 0; i < lines.size(); ++i)
            QueueLine(runner, lines[i], static_cast<int>(i + 1));
    } catch (const ScriptError& e) {
        std::cerr << "talvo-scenario: " << files[1] << ":" << e.line << ": " << e.message << "\n";
        return 2;
    }

    std::error_code error;
    std::filesystem::path oldDir = std::filesystem::current_path(error);
    std::filesystem::current_path(dir->path(), error);
    if (error)
        return Usage("cannot enter the temporary directory");

    // The program gets writable arrays ended by a null pointer, as main would, but only a name:
    // neither this tool's arguments nor its environment is passed on.
    char name[] = "talvo";
    char* programArgs[] = {name, nullptr};
    char* programEnv[] = {nullptr};
    // The queued actions, the "show" sections among them, are carried out inside this call.
    int status = TalvoMain(1, programArgs, programEnv);

    // The closing section uses the same Runner, so it lists only the events since the last "show",
    // or all of them if there was none.
    std::cout << "== end\n";
    PrintState();
    PrintEvents(runner.printed, hwndClient);
    std::cout << "exit " << status << "\n";
    std::cout.flush();

    std::filesystem::current_path(oldDir, error);
    // Zero means that the script ran; the program's own status, even a failing one, is found only
    // in the "exit" line.
    return 0;
}
