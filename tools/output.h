// Where talvo-check's output goes: standard output, whose writes are checked once it is
// all written; or, for the data file that --from-csv makes, a file replaced whole or not
// at all.
#pragma once

#include <cstdio>
#include <string>

// What was written to out reached it; else says why on err: the reason the failed flush
// gives, or the one an earlier failed write left (a write larger than the buffer fails
// at once and leaves the flush nothing to do).
bool Written(std::FILE* out, std::FILE* err);

// Makes bytes the content of the file at target, whole or not at all: they go to a new
// file in the target's folder, which is flushed to the disk, given the target's mode
// (and its owner, where that is allowed), renamed over the target and its folder
// flushed. A target that is a symbolic link keeps it: the file it names is replaced. A
// target that is there must be a regular file. On any failure, said on err naming the
// target as name, the target is as it was and the new file is gone.
bool WriteWholeFile(const char* target, const char* name, const std::string& bytes, std::FILE* err);
