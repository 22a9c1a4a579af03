// talvo-check's check: reads a data file with the viewer's own reader and tells what
// the viewer will skip, refuse or show surprisingly.
#pragma once

#include <cstdio>

// Checks the file at path (called name in messages); what it prints goes to out, a
// failure to read it to err. Returns a check exit status.
int CheckFile(const char* path, const char* name, std::FILE* out, std::FILE* err);
