// talvo-check --from-csv: games in CSV, as --csv writes them or a spreadsheet saves
// them, written as a data file in the viewer's fixed columns.
#pragma once

#include <cstdio>
#include <string>

class InputStream;

// Reads the CSV from in and makes the data file of its games in file: code page 850,
// the winner first, the seasons in ascending order, each season's games together in
// calendar order. A row that would not load as written is reported on err with the
// line of the file where it starts and the reason; then file is left empty. Returns a check exit
// status.
int ImportCsv(InputStream& in, std::FILE* err, std::string& file);
