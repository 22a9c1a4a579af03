// The catalogue loaded from a file for talvo-check, with the viewer's own reader: the
// one place where talvo-check's modes load it, and say why when it cannot be loaded.
#pragma once

#include <cstdio>

class LoadObserver;

// Loads the file at path (called name in messages) into the catalogue, telling observer
// (when given) about every line; on failure says why on err and returns false.
bool LoadForCheck(const char* path, const char* name, LoadObserver* observer, std::FILE* err);
