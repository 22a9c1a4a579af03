// The viewer's command line: its own options, --help and --version, and the toolkit's
// standard options, which are left for the toolkit. Anything else is an error.
#pragma once

#include <string>

struct CommandLine {
    enum Action { Run, Help, Version, Error };
    Action action = Run;
    std::string message;  // for Error: the one line to show on standard error
};

// Reads argv[1] to argv[argc - 1]; argv itself is left as it is, for the toolkit.
CommandLine ReadCommandLine(int argc, char** argv);

// The texts --help and --version print; the version is the project's.
std::string HelpText();
std::string VersionText();
