#include "app/command_line.h"

#include <string_view>

#include "escape/escape.h"
#include "platform/api/winsys.h"

#if !defined(TALVO_VERSION) || !defined(TALVO_APP_ID) || !defined(TALVO_APP_NAME)
#error "TALVO_VERSION, TALVO_APP_ID and TALVO_APP_NAME must be defined by the build"
#endif

const char* const APPLICATION_NAME = TALVO_APP_NAME;
const char* const DESKTOP_ENTRY = TALVO_APP_ID;

namespace {

// Bytes outside printable ASCII as \xhh, so that the message stays one line.
std::string Shown(const char* text) { return escape::Escaped(text, {.nonAscii = true}); }

CommandLine Fail(std::string text)
{
    CommandLine result;
    result.action = CommandLine::Error;
    result.message = "talvo: " + std::move(text) + " (talvo --help lists the options)";
    return result;
}

}  // namespace

CommandLine ReadCommandLine(int argc, char** argv)
{
    CommandLine result;
    for (int k = 1; k < argc; ++k) {
        std::string_view arg = argv[k];
        if (arg == "--") {
            // The end of the options; what follows would be a file, and there is none.
            if (k + 1 < argc)
                return Fail("unexpected argument " + Shown(argv[k + 1]) +
                            " after --: Talvo takes no file, it reads TALVO.DAT from the "
                            "current directory");
            break;
        }
        if (arg == "--help" || arg == "-h") {
            result.action = CommandLine::Help;
            return result;
        }
        if (arg == "--version" || arg == "-v") {
            result.action = CommandLine::Version;
            return result;
        }
        if (arg.size() < 2 || arg[0] != '-')
            return Fail("unexpected argument " + Shown(argv[k]) +
                        ": Talvo takes no file, it reads TALVO.DAT from the current directory");
        const LONG length = WinQueryCommandLineOption(argc, argv, k);
        if (length == 0)
            return Fail("unknown option " + Shown(argv[k]));
        if (length < 0)
            return Fail("the option " + Shown(argv[k]) + " needs a value");
        k += static_cast<int>(length) - 1;
    }
    return result;
}

std::string HelpText()
{
    return "Usage: talvo [TOOLKIT OPTIONS] [--]\n"
           "       talvo --help | --version\n"
           "\n"
           "Shows college-football bowl-game results, 1980 to 1999, by season, bowl and\n"
           "team. The games are read from the file TALVO.DAT in the current directory;\n"
           "Talvo takes no file name. talvo-check(1) checks such a file. The menus, keys\n"
           "and the file's format are described in talvo(1).\n"
           "\n"
           "  -h, --help      print this text and exit\n"
           "  -v, --version   print the version and exit\n"
           "  --              end the options (nothing may follow it)\n"
           "\n"
           "The toolkit's standard options are passed on to it, among them\n"
           "-platform NAME, -display HOST:SCREEN, -name NAME, -style NAME,\n"
           "-stylesheet FILE, -geometry WxH+X+Y, -qwindowgeometry WxH+X+Y, -reverse.\n"
           "\n"
           "Exit status: 0 after a normal end, 1 when TALVO.DAT could not be loaded or\n"
           "this text could not be written, 2 for a wrong command line.\n";
}

std::string VersionText()
{
    return "talvo " TALVO_VERSION "\n"
           "Copyright 2026 The Talvo developers\n"
           "Licence: MIT\n"
           "This is free software: you are free to change and redistribute it.\n"
           "There is NO WARRANTY, to the extent permitted by law.\n";
}
