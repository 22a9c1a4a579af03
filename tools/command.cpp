// talvo-check's command line: the mode, the file, and what reached the output.
#include "tools/command.h"

#include <cerrno>
#include <cstring>
#include <string>

#include "tools/check.h"
#include "tools/dump.h"
#include "tools/export.h"
#include "tools/import.h"
#include "tools/input.h"
#include "tools/output.h"
#include "tools/shown.h"
#include "tools/status.h"

#ifndef TALVO_VERSION
#error "TALVO_VERSION must be defined by the build"
#endif

namespace {

const char* const USAGE =
    "Usage: talvo-check [FILE]\n"
    "       talvo-check --dump | --csv | --json [FILE]\n"
    "       talvo-check --from-csv FILE.csv [--output TALVO.DAT]\n"
    "       talvo-check --help | --version\n"
    "\n"
    "Reads a Talvo data file (by default TALVO.DAT in the current directory) with the\n"
    "viewer's own reader and tells what the viewer will make of it.\n"
    "\n"
    "For every line the viewer skips or refuses it prints the line number, the line\n"
    "and the reason, with the columns concerned numbered from 1 as a text editor\n"
    "numbers them: a date that is not month/day/year, a season outside 1980 to 1999,\n"
    "a score that is not a number, a line longer than 79 bytes whose rest is read as a\n"
    "line of its own, a bowl or team for which the tables (50 bowls, 100 teams) have\n"
    "no room. Blank lines and comment lines (a semicolon in column 1) are fine.\n"
    "\n"
    "Then it warns about what loads but will surprise: a season whose lines do not\n"
    "stand together (the year and team views show only its last run), names that\n"
    "differ only in letter case, leading or trailing blanks or a carriage return\n"
    "(probably one team or bowl written two ways), a team with two games in one\n"
    "season (the team view shows only the first), a Ctrl-Z before the end of the file\n"
    "(the viewer reads nothing after it), names written in UTF-8 (the viewer reads\n"
    "code page 850: such a name shows other characters and shifts the columns after\n"
    "it), a file whose lines end in carriage returns alone or that has no line end in\n"
    "its first 4096 bytes (the viewer reads it as one long line).\n"
    "\n"
    "Last comes one summary line: games, bowls, teams and seasons loaded.\n"
    "Bytes that cannot be shown are printed as \\xhh, a backslash as \\\\.\n"
    "\n"
    "  --dump     print the catalogue the viewer builds, one item a line, instead:\n"
    "               bowlCount N / bowl I \"NAME\" /   game DATE \"TEAM1\" S1 \"TEAM2\" S2\n"
    "               seasonCount N / season YEAR /   game DATE \"BOWL\" \"TEAM1\" S1 \"TEAM2\" S2\n"
    "               teamCount N / team I \"NAME\"\n"
    "             (DATE is the packed date, two-digit year * 10000 + month * 100 + day)\n"
    "  --csv      print every game the viewer keeps as CSV instead, in the order of\n"
    "             the file, with the header\n"
    "               season,date,bowl,winner,winner_score,loser,loser_score,played\n"
    "             dates as YYYY-MM-DD (the year 00 in January and February is 2000),\n"
    "             names converted to UTF-8, the winner first as the viewer shows it;\n"
    "             a game not played has empty scores, played \"no\". A cell that\n"
    "             starts with =, +, -, @, a tab, a carriage return or an apostrophe\n"
    "             gets an apostrophe before it, so that no spreadsheet takes it for\n"
    "             a formula; control characters are written as \\xhh, a backslash\n"
    "             as \\\\\n"
    "  --json     the same games as a JSON array of objects with those keys (scores\n"
    "             null for a game not played, played true or false)\n"
    "  --from-csv the way back: read such a CSV (as --csv writes it, or as a\n"
    "             spreadsheet saves it: cells quoted or not, CRLF line ends, a UTF-8\n"
    "             byte-order mark, ; as separator) and write a data file (the one\n"
    "             --output names, or standard output) in the fixed columns and code\n"
    "             page 850, the winner first, the seasons in order, each season's\n"
    "             games together and by date.\n"
    "             Dates as YYYY-MM-DD, M/D/YYYY or the file's MM/DD/YY; the season\n"
    "             and played columns may be empty. A row that would not load as\n"
    "             written (a name over 16 bytes or not in code page 850, a bad date,\n"
    "             a score that does not fit, a 51st bowl, a 101st team) is told on\n"
    "             standard error as FILE:LINE:, the line of the CSV where the row\n"
    "             starts, and then nothing is written\n"
    "  --output TALVO.DAT\n"
    "             with --from-csv, the data file to write, whole or not at all: the\n"
    "             games go to a new file in its folder, flushed to the disk, which\n"
    "             takes its mode and is renamed over it once all is written (over the\n"
    "             file a symbolic link names); on any failure it is as it was.\n"
    "             Without it (or with -) the data file goes to standard output, for\n"
    "             a pipe\n"
    "  --help     print this text\n"
    "  --version  print the version\n"
    "\n"
    "A FILE of - reads standard input, to 16 MiB at most (give a larger file by its\n"
    "name); a FILE given by its name must be a regular file.\n"
    "\n"
    "Exit status: 0 when every data line loads and nothing is warned (and after\n"
    "--dump, --csv, --json or --from-csv), 1 when anything was reported (with\n"
    "--from-csv: a row refused), 2 when the file cannot be read, the output cannot\n"
    "be written or the command line is wrong.\n";

int Run(int argc, char** argv, std::FILE* out, std::FILE* err, bool inputClosed)
{
    enum class Mode { Check, Dump, Csv, Json, FromCsv } mode = Mode::Check;
    auto setMode = [&mode](Mode wanted) {
        if (mode != Mode::Check && mode != wanted)
            return false;
        mode = wanted;
        return true;
    };
    bool options = true;
    const char* path = nullptr;
    const char* output = nullptr;  // --output's file
    for (int k = 1; k < argc; ++k) {
        const char* arg = argv[k];
        if (options && std::strcmp(arg, "--") == 0) {
            options = false;
        } else if (options &&
                   (std::strcmp(arg, "--output") == 0 || std::strncmp(arg, "--output=", 9) == 0)) {
            output = arg[8] == '=' ? arg + 9 : k + 1 < argc ? argv[++k] : "";
            if (output[0] == '\0') {
                std::fprintf(err, "talvo-check: --output needs the file to write "
                                  "(talvo-check --help tells more)\n");
                return CHECK_UNREADABLE;
            }
        } else if (options && std::strcmp(arg, "--help") == 0) {
            std::fputs(USAGE, out);
            return CHECK_CLEAN;
        } else if (options && std::strcmp(arg, "--version") == 0) {
            std::fputs("talvo-check " TALVO_VERSION "\n"
                       "Copyright 2026 The Talvo developers\n"
                       "Licence: MIT\n"
                       "This is free software: you are free to change and redistribute it.\n"
                       "There is NO WARRANTY, to the extent permitted by law.\n",
                       out);
            return CHECK_CLEAN;
        } else if (options &&
                   (std::strcmp(arg, "--dump") == 0 || std::strcmp(arg, "--csv") == 0 ||
                    std::strcmp(arg, "--json") == 0 || std::strcmp(arg, "--from-csv") == 0)) {
            Mode wanted = arg[2] == 'd'   ? Mode::Dump
                          : arg[2] == 'c' ? Mode::Csv
                          : arg[2] == 'j' ? Mode::Json
                                          : Mode::FromCsv;
            if (!setMode(wanted)) {
                std::fprintf(err, "talvo-check: --dump, --csv, --json and --from-csv exclude one "
                                  "another (talvo-check --help tells more)\n");
                return CHECK_UNREADABLE;
            }
        } else if (options && arg[0] == '-' && arg[1] != '\0') {
            std::fprintf(err,
                         "talvo-check: unknown option %s (talvo-check --help lists the options)\n",
                         ShownName(arg).c_str());
            return CHECK_UNREADABLE;
        } else if (path == nullptr) {
            path = arg;
        } else {
            std::fprintf(err, "talvo-check: one file at a time (talvo-check --help tells more)\n");
            return CHECK_UNREADABLE;
        }
    }
    if (path == nullptr && mode == Mode::FromCsv) {
        std::fprintf(err, "talvo-check: --from-csv needs the CSV file to read "
                          "(talvo-check --help tells more)\n");
        return CHECK_UNREADABLE;
    }
    if (output != nullptr && mode != Mode::FromCsv) {
        std::fprintf(err, "talvo-check: --output goes with --from-csv, whose data file it "
                          "writes (talvo-check --help tells more)\n");
        return CHECK_UNREADABLE;
    }
    if (path == nullptr)
        path = "TALVO.DAT";
    // "-" is standard input, as for other tools; a file of that name is "./-".
    const bool standardInput = std::strcmp(path, "-") == 0;
    InputStream input(err);
    if (mode == Mode::FromCsv) {
        if (standardInput ? !input.OpenStandardInput(inputClosed) : !input.OpenFile(path, path))
            return CHECK_UNREADABLE;
        std::string file;
        const int status = ImportCsv(input, err, file);
        if (status != CHECK_CLEAN)
            return status;
        // "-" is standard output, as for the input.
        if (output == nullptr || std::strcmp(output, "-") == 0)
            std::fwrite(file.data(), 1, file.size(), out);
        else if (!WriteWholeFile(output, output, file, err))
            return CHECK_UNREADABLE;
        return status;
    }
    // The reader opens the file by its name: standard input goes through a copy.
    const char* name = path;
    StandardInputCopy copy;
    if (standardInput) {
        name = "(standard input)";
        if (!input.OpenStandardInput(inputClosed) || !copy.Copy(input, err))
            return CHECK_UNREADABLE;
        path = copy.Path();
    }
    switch (mode) {
    case Mode::Check: return CheckFile(path, name, out, err);
    case Mode::Dump: return DumpFile(path, name, out, err);
    case Mode::Csv: return ExportFile(path, name, ExportFormat::Csv, out, err);
    case Mode::Json: return ExportFile(path, name, ExportFormat::Json, out, err);
    case Mode::FromCsv: break;
    }
    return CHECK_UNREADABLE;
}

}  // namespace

int CheckMain(int argc, char** argv, std::FILE* out, std::FILE* err, bool inputClosed)
{
    errno = 0;  // what a failed write leaves is the only reason Written can give
    const int status = Run(argc, argv, out, err, inputClosed);
    return Written(out, err) ? status : CHECK_UNREADABLE;
}
