// talvo-check [--dump | --csv | --json | --from-csv] [FILE]: see talvo-check --help.
#include <cstdio>

#include "process/standard_descriptors.h"
#include "tools/command.h"
#include "tools/status.h"

int main(int argc, char** argv)
{
    // First of all, so that no file opened later takes a closed descriptor's number and
    // the report or a message goes into it.
    const int closed = OpenStandardDescriptors("talvo-check");
    if (closed < 0)
        return CHECK_UNREADABLE;
    // A closed standard output fails the writes of the output; a closed standard error
    // drops the messages.
    return CheckMain(argc, argv, ProgramOutput(closed), stderr, (closed & 1) != 0);
}
