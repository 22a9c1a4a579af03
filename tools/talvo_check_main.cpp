// talvo-check [--dump | --csv | --json | --from-csv] [FILE]: see talvo-check --help.
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "process/standard_descriptors.h"
#include "tools/command.h"
#include "tools/status.h"

int main(int argc, char** argv)
{
    // First of all, so that no file opened later takes a closed descriptor's number and
    // the report or a message goes into it.
    const int closed = OpenStandardDescriptors();
    if (closed < 0) {
        std::fprintf(stderr,
                     "talvo-check: cannot open /dev/null for a closed standard input, "
                     "output or error: %s\n",
                     std::strerror(errno));
        return CHECK_UNREADABLE;
    }
    // A closed standard output fails the writes of the output, as it did before /dev/null
    // stood in for it; a closed standard error drops the messages.
    std::FILE* out = (closed & 2) != 0 ? OpenClosedOutput() : nullptr;
    return CheckMain(argc, argv, out != nullptr ? out : stdout, stderr, (closed & 1) != 0);
}
