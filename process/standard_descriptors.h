// Descriptors 0, 1 and 2 as a program expects to find them. A launcher may start a
// program with some of them closed; the next file or socket opened would then get that
// number, and a message meant for standard error, say, would be written into it.
#pragma once

#include <cstdio>

// Opens /dev/null on each of the descriptors 0, 1 and 2 that is closed (reading on 0,
// writing on 1 and 2), so that what is written there is dropped and nothing opened
// later gets one of them. To be called first in main, before anything opens a file.
// Returns the descriptors that were closed, bit k for descriptor k, or -1 when one of
// them could not be opened, which it tells on standard error as
// "program: cannot open /dev/null for a closed standard input, output or error: why".
int OpenStandardDescriptors(const char* program);

// The stream for the program's output, given what OpenStandardDescriptors returned:
// standard output, or where that was closed a stream whose every write fails with
// EBADF, as it did on the closed descriptor, so that the output's loss is told rather
// than taken for success while /dev/null stands in for it (standard output itself when
// that stream cannot be made, for want of memory).
std::FILE* ProgramOutput(int closed);
