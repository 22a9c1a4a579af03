// talvo-check --dump: the catalogue the viewer builds, one item a line.
#pragma once

#include <cstdio>

// Loads the file at path (called name in messages) and prints its catalogue to out.
// Returns a check exit status.
int DumpFile(const char* path, const char* name, std::FILE* out, std::FILE* err);

// Prints the loaded catalogue in the dump form.
void WriteDump(std::FILE* out);
