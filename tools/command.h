// talvo-check [--dump | --csv | --json | --from-csv] [FILE]: its command line, which
// chooses the mode and the input, and the end of its output.
#pragma once

#include <cstdio>

// The whole program: arguments as main gets them, output and messages to the streams;
// inputClosed when the program was started with standard input closed (a "-" then
// cannot be read). Returns the exit status (tools/status.h).
int CheckMain(int argc, char** argv, std::FILE* out, std::FILE* err, bool inputClosed = false);
