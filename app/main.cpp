// The viewer's entry. Its own options are answered here, before any window or display
// is touched; the command line goes on to the window system, whose Qt driver gives it
// to the QApplication it creates, which takes the toolkit's standard options from it.
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include "app/command_line.h"
#include "app/talvo.h"
#include "platform/api/winsys.h"
#include "process/standard_descriptors.h"

namespace {

// Writes the text on out, standard output; a write that fails is told on standard error.
int Print(const std::string& text, std::FILE* out)
{
    errno = 0;
    const bool written = std::fputs(text.c_str(), out) >= 0;
    if (std::fflush(out) == 0 && written && !std::ferror(out))
        return 0;
    const int error = errno;
    std::fprintf(stderr, "talvo: cannot write to standard output: %s\n",
                 error != 0 ? std::strerror(error) : "write error");
    return 1;
}

}  // namespace

int main(int argc, char** argv, char** envp)
{
    // First of all: a closed standard error would otherwise be the X connection's number,
    // and the program's messages and Qt's warnings would go into that socket.
    const int closed = OpenStandardDescriptors("talvo");
    if (closed < 0)
        return 1;
    const CommandLine line = ReadCommandLine(argc, argv);
    switch (line.action) {
    case CommandLine::Help: return Print(HelpText(), ProgramOutput(closed));
    case CommandLine::Version: return Print(VersionText(), ProgramOutput(closed));
    case CommandLine::Error: std::fprintf(stderr, "%s\n", line.message.c_str()); return 2;
    case CommandLine::Run: break;
    }
    WinSetApplicationName(APPLICATION_NAME, DESKTOP_ENTRY);
    WinSetCommandLine(argc, argv);
    return TalvoMain(argc, argv, envp);
}
