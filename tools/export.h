// talvo-check's exports: every game the viewer keeps, in the order of the file, as CSV
// or as JSON, with the names converted from code page 850 to UTF-8.
#pragma once

#include <cstdio>

enum class ExportFormat { Csv, Json };

// Loads the file at path (called name in messages) and writes its games to out.
// Returns a check exit status.
int ExportFile(const char* path, const char* name, ExportFormat format, std::FILE* out,
               std::FILE* err);
