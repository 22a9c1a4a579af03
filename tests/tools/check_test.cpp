// talvo-check: what it reports, warns and dumps, and its exit statuses.
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <unistd.h>

#include "catalogue/catalogue_reader.h"
#include "tests/catalogue/test_support.h"
#include "tools/command.h"
#include "tools/input.h"
#include "tools/status.h"

using talvo_test::Game;
using talvo_test::Lines;
using ::testing::HasSubstr;
using ::testing::Not;

namespace {

struct CheckRun {
    int status;
    std::string out;
    std::string err;
};

std::string Slurp(std::FILE* f)
{
    std::rewind(f);
    std::string text;
    char buffer[4096];
    std::size_t n = 0;
    while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0)
        text.append(buffer, n);
    std::fclose(f);
    return text;
}

CheckRun Check(std::vector<std::string> args)
{
    args.insert(args.begin(), "talvo-check");
    std::vector<char*> argv;
    for (auto& a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    std::FILE* out = std::tmpfile();
    std::FILE* err = std::tmpfile();
    CheckRun run;
    run.status = CheckMain(static_cast<int>(args.size()), argv.data(), out, err);
    run.out = Slurp(out);
    run.err = Slurp(err);
    return run;
}

class TalvoCheck : public ::testing::Test {
protected:
    CheckRun CheckText(const std::string& bytes, std::vector<std::string> args = {})
    {
        talvo_test::WriteBytes(dir_.File("TALVO.DAT"), bytes);
        return Check(args);
    }
    talvo_test::TempDir dir_;
};

const std::string GOOD1 = Game("Rose", "1/1/88", "Iowa", "21", "Auburn", "17");
const std::string GOOD2 = Game("Sun", "12/24/88", "Texas", "3", "Ohio State", "");

TEST(TalvoCheckBundled, TheBundledDataLoadsWithoutAReport)
{
    CheckRun run = Check({TALVO_BUNDLED_DATA});
    EXPECT_EQ(run.status, CHECK_CLEAN) << run.out;
    EXPECT_THAT(run.out, HasSubstr(": 364 games, 29 bowls, 99 teams, 20 seasons\n"));
    EXPECT_EQ(std::count(run.out.begin(), run.out.end(), '\n'), 1) << run.out;
    EXPECT_EQ(run.err, "");
}

TEST_F(TalvoCheck, ACleanFileGivesOnlyTheSummary)
{
    // A 79-byte comment and a line whose rest past 79 bytes is blank give blank pieces;
    // a Ctrl-Z as the very last byte hides nothing.
    std::string comment79 = ";";
    comment79.resize(79, '-');
    CheckRun run = CheckText("; comment\n\n   \n" + comment79 + "\n" +
                             Lines({GOOD1 + std::string(40, ' '), GOOD2}) + "\x1A");
    EXPECT_EQ(run.status, CHECK_CLEAN);
    EXPECT_EQ(run.out, "TALVO.DAT: 2 games, 2 bowls, 4 teams, 2 seasons\n");
}

struct ReportCase {
    const char* name;
    std::string line;      // put between two good lines: it is line 2
    std::string expected;  // the report's first line, after "TALVO.DAT:2: "
};

TEST_F(TalvoCheck, EachSkippedOrRejectedLineIsReportedWithItsColumns)
{
    std::string tooLong = ";";
    tooLong.resize(79, '-');
    tooLong += "Thistle         12/30/89 Eastvale State   xx";
    const ReportCase cases[] = {
        {"dashes", Game("Rose", "12-31-87", "Iowa", "1", "Ohio", "2"),
         "skipped: the date in columns 17-24, \"12-31-87\", is not month/day/year"},
        {"short line", "Rose", "skipped: the line ends before the date (columns 17-24)"},
        {"January 1980", Game("Rose", "01/01/80", "Iowa", "1", "Ohio", "2"),
         "skipped: the date \"01/01/80\" in columns 17-24 falls in season 1979, before 1980 (only "
         "1980 to 1999 "
         "are kept; games in January and February count to the season before)"},
        {"year 00", Game("Rose", "12/01/00", "Iowa", "1", "Ohio", "2"),
         "skipped: the date \"12/01/00\" in columns 17-24 falls in season 1900, before 1980 (only "
         "1980 to 1999 are kept; the year 00 is 2000 only in January and February, which count to "
         "season 1999, and 1900 in every other month)"},
        {"March 2000", Game("Rose", " 3/ 1/ 0", "Iowa", "1", "Ohio", "2"),
         "skipped: the date \" 3/ 1/ 0\" in columns 17-24 falls in season 1900, before 1980 (only "
         "1980 to 1999 are kept; the year 00 is 2000 only in January and February, which count to "
         "season 1999, and 1900 in every other month)"},
        {"first score", Game("Rose", "1/1/88", "Iowa", "x1", "Ohio", "2"),
         "rejected: the first score in columns 43-44, \"x1\", is not a number"},
        {"no first score", "Rose            01/01/88 Iowa",
         "rejected: the line ends before the first score (columns 43-44); leave two blanks there "
         "for a game "
         "without a result"},
        {"second score", Game("Rose", "1/1/88", "Iowa", "1", "Ohio", "?"),
         "rejected: the second score in columns 63-64, \" ?\", is not a number"},
        {"cut line", tooLong,
         "longer than 79 bytes: from column 80 on it is read as a line of its own, which is "
         "rejected: the first "
         "score in columns 122-123, \"xx\", is not a number"},
    };
    for (const ReportCase& c : cases) {
        CheckRun run = CheckText(Lines({GOOD1, c.line, GOOD2}));
        EXPECT_EQ(run.status, CHECK_REPORTED) << c.name;
        EXPECT_THAT(run.out, HasSubstr("TALVO.DAT:2: " + c.expected + "\n")) << c.name << "\n"
                                                                             << run.out;
        EXPECT_EQ(std::count(run.out.begin(), run.out.end(), '\n'), 3) << c.name << "\n" << run.out;
    }
}

TEST_F(TalvoCheck, BowlsAndTeamsWithoutRoomAreReported)
{
    std::vector<std::string> lines;
    for (int k = 0; k < 50; ++k)
        lines.push_back(Game("Bowl " + std::to_string(k), "12/1/90", "T" + std::to_string(2 * k),
                             "1", "T" + std::to_string(2 * k + 1), "2"));
    lines.push_back(Game("Bowl 0", "12/1/90", "New A", "1", "New B", "2"));
    lines.push_back(Game("Extra", "12/1/90", "T0", "1", "T1", "2"));
    CheckRun run = CheckText(Lines(lines));
    EXPECT_EQ(run.status, CHECK_REPORTED);
    EXPECT_THAT(
        run.out,
        HasSubstr("TALVO.DAT:51: refused: no room for the team \"New A\" (columns 26-41) and "
                  "\"New B\" (columns 46-61): 100 of 100 teams are known already\n"));
    EXPECT_THAT(
        run.out,
        HasSubstr("TALVO.DAT:52: refused: no room for the bowl \"Extra\" (columns 1-16): 50 "
                  "bowls are known already\n"));
}

TEST_F(TalvoCheck, SurprisesAreWarned)
{
    struct Case {
        const char* name;
        std::string bytes;
        std::string expected;
    } cases[] = {
        {"season runs",
         Lines({Game("Rose", "12/1/85", "A", "1", "B", "2"),
                Game("Sun", "12/2/85", "C", "1", "D", "2"),
                Game("Rose", "12/1/86", "E", "1", "F", "2"),
                Game("Sun", "12/5/85", "G", "1", "H", "2")}),
         "TALVO.DAT: warning: the lines of season 1985 do not stand together: the year and team "
         "views show only "
         "its last run, line 4, and will not show lines 1-2 (the bowl view shows them all)\n"},
        {"January 2000 apart from 1999",
         Lines({Game("Sun", "12/30/99", "A", "1", "B", "2"),
                Game("Rose", "12/31/98", "C", "1", "D", "2"),
                Game("Sugar", "01/04/00", "E", "1", "F", "2")}),
         "TALVO.DAT: warning: the lines of season 1999 do not stand together: the year and team "
         "views show only its last run, line 3, and will not show line 1 (the bowl view shows them "
         "all); line 3 is a game of January or February 2000 (the year 00), which counts to season "
         "1999: put it right after the December 1999 lines\n"},
        {"letter case",
         Lines({Game("Rose", "12/1/85", "Iowa", "1", "B", "2"),
                Game("Rose", "12/1/86", "IOWA", "1", "C", "2")}),
         "TALVO.DAT: warning: teams \"IOWA\" (line 2) and \"Iowa\" (line 1) differ only in letter "
         "case, leading or "
         "trailing blanks or a carriage return: probably one team written two ways\n"},
        {"leading blank and CR",
         Lines({Game("Rose", "12/1/85", " Iowa", "1", "B", "2"),
                Game("Rose", "12/1/86", "C", "1", "Iowa", "") + "\r\r",
                Game("Rose", "12/1/87", "Iowa", "1", "C", "2")}),
         "TALVO.DAT: warning: teams \" Iowa\" (line 1), \"Iowa\" (line 3) and \"Iowa\\x0d\" (line "
         "2) differ only"},
        {"bowl names",
         Lines({Game("Rose", "12/1/85", "A", "1", "B", "2"),
                Game("rose", "12/1/86", "A", "1", "B", "2")}),
         "TALVO.DAT: warning: bowls \"Rose\" (line 1) and \"rose\" (line 2) differ only"},
        {"two games in a season",
         Lines({Game("Rose", "12/1/85", "Iowa", "1", "B", "2"),
                Game("Sun", "1/1/86", "C", "1", "Iowa", "2")}),
         "TALVO.DAT: warning: the team \"Iowa\" has 2 games in season 1985 (lines 1-2): the team "
         "view shows only "
         "the first, line 1\n"},
        {"Ctrl-Z", Lines({GOOD1}) + "\x1A" + GOOD2 + "\n",
         "TALVO.DAT:2: warning: a Ctrl-Z (byte 66) ends the file for the viewer: the 56 bytes "
         "after it are not "
         "read\n"},
    };
    for (const Case& c : cases) {
        CheckRun run = CheckText(c.bytes);
        EXPECT_EQ(run.status, CHECK_REPORTED) << c.name;
        EXPECT_THAT(run.out, HasSubstr(c.expected)) << c.name << "\n" << run.out;
    }
}

TEST_F(TalvoCheck, LongListsOfLinesAreCut)
{
    // Every other line is of season 1985, between them lines of 1986: many short runs.
    std::vector<std::string> lines;
    for (int k = 0; k < 40; ++k) {
        lines.push_back(Game("Rose", "12/1/85", "A", "1", "B", "2"));
        lines.push_back(Game("Sun", "12/1/86", "C", "1", "D", "2"));
    }
    CheckRun run = CheckText(Lines(lines));
    EXPECT_EQ(run.status, CHECK_REPORTED);
    EXPECT_THAT(run.out, HasSubstr("the year and team views show only its last run, line 79, and "
                                   "will not show lines 1, 3, 5, "
                                   "7, 9, 11, 13, 15, 17, 19, 21, 23, ... (39 lines in all)"));
}

TEST_F(TalvoCheck, LinesAreShownWithUnprintableBytesEscaped)
{
    std::string line = Game("Ro\x1b[2Jse", "1/1/88", "Io\\wa", "x1", "Ohio\xe9", "2") + "\r";
    CheckRun run = CheckText(line + "\n");
    EXPECT_EQ(run.status, CHECK_REPORTED);
    EXPECT_THAT(run.out, HasSubstr("\n    Ro\\x1b[2Jse"));
    EXPECT_THAT(run.out, HasSubstr("Io\\\\wa"));
    EXPECT_THAT(run.out, HasSubstr("Ohio\\xe9"));
    for (char c : run.out)
        EXPECT_TRUE(c == '\n' || (c >= 0x20 && c <= 0x7E)) << static_cast<int>(c);
}

TEST_F(TalvoCheck, CannotReadGivesTwoAndNamesTheFile)
{
    struct Case {
        std::vector<std::string> args;
        std::string message;
    } cases[] = {
        {{}, "talvo-check: cannot read TALVO.DAT: No such file or directory\n"},
        {{"missing.dat"}, "talvo-check: cannot read missing.dat: No such file or directory\n"},
        {{"--dump", "missing.dat"},
         "talvo-check: cannot read missing.dat: No such file or directory\n"},
        {{"."}, "talvo-check: cannot read .: it is a directory\n"},
        {{"--bogus"},
         "talvo-check: unknown option --bogus (talvo-check --help lists the options)\n"},
        {{"--csv", "--dump"},
         "talvo-check: --dump, --csv, --json and --from-csv exclude one another"},
        {{"--from-csv", "a.csv", "--json"},
         "talvo-check: --dump, --csv, --json and --from-csv exclude one another"},
        {{"--from-csv"}, "talvo-check: --from-csv needs the CSV file to read"},
        {{"--from-csv", "missing.csv"},
         "talvo-check: cannot read missing.csv: No such file or directory\n"},
        {{"--from-csv", "."}, "talvo-check: cannot read .: it is a directory\n"},
        {{"a", "b"}, "talvo-check: one file at a time"},
        {{"--csv", "missing.dat"},
         "talvo-check: cannot read missing.dat: No such file or directory\n"},
        {{"--json", "."}, "talvo-check: cannot read .: it is a directory\n"},
        {{"--csv", "--output", "x.dat"}, "talvo-check: --output goes with --from-csv"},
        {{"--from-csv", "a.csv", "--output"}, "talvo-check: --output needs the file to write"},
        {{"--from-csv", "a.csv", "--output="}, "talvo-check: --output needs the file to write"},
    };
    for (const Case& c : cases) {
        CheckRun run = Check(c.args);
        EXPECT_EQ(run.status, CHECK_UNREADABLE) << c.message;
        EXPECT_THAT(run.err, HasSubstr(c.message));
        EXPECT_EQ(run.out, "");
    }
}

int readsLeft = 0;

TEST_F(TalvoCheck, AReadErrorGivesTwoAndTheReason)
{
    std::string bytes;
    for (int k = 0; k < 2000; ++k)
        bytes += GOOD1 + "\n";
    // The first read gives part of the file, the second fails as a disk does.
    catalogueRead = [](int fd, void* buffer, std::size_t size) -> ssize_t {
        if (readsLeft-- > 0)
            return ::read(fd, buffer, size < 4096 ? size : 4096);
        errno = EIO;
        return -1;
    };
    for (std::vector<std::string> args : {std::vector<std::string>{}, {"--dump"}}) {
        readsLeft = 1;
        CheckRun run = CheckText(bytes, args);
        EXPECT_EQ(run.status, CHECK_UNREADABLE);
        EXPECT_THAT(run.err, HasSubstr("talvo-check: cannot read TALVO.DAT: Input/output error\n"));
        EXPECT_THAT(run.out, Not(HasSubstr("games,")));
        EXPECT_THAT(run.out, Not(HasSubstr("bowlCount")));
    }
    catalogueRead = nullptr;
}

TEST_F(TalvoCheck, DumpPrintsTheCatalogueWithEscapes)
{
    std::string bytes = Lines({
        Game("Sun", "12/24/87", "Back\\slash", "3", "Say \"hi\"", ""),
        Game("Rose", "1/1/88", "Iowa", "21", "Auburn", "-7"),
        Game("Rose", "12/1/86", "Tab\there", "1",
             "\xff"
             "Hi",
             "2"),
        Game("Sun", "1/2/88", "Iowa", "", "Ohio", "") + "\r\r",
        Game("Rose", "1/1/88", "Iowa", "x", "Auburn", "7"),
    });
    CheckRun run = CheckText(bytes, {"--dump"});
    EXPECT_EQ(run.status, CHECK_CLEAN);
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(run.out, "bowlCount 2\n"
                       "bowl 0 \"Rose\"\n"
                       "  game 880101 \"Iowa\" 21 \"Auburn\" -7\n"
                       "  game 861201 \"Tab\\x09here\" 1 \"\\xffHi\" 2\n"
                       "bowl 1 \"Sun\"\n"
                       "  game 871224 \"Back\\\\slash\" 3 \"Say \\\"hi\\\"\" 0\n"
                       "  game 880102 \"Iowa\" 0 \"Ohio\\x0d\" 0\n"
                       "seasonCount 3\n"
                       "season 1986\n"
                       "  game 861201 \"Rose\" \"Tab\\x09here\" 1 \"\\xffHi\" 2\n"
                       "season 1987\n"
                       "  game 880102 \"Sun\" \"Iowa\" 0 \"Ohio\\x0d\" 0\n"
                       "teamCount 7\n"
                       "team 0 \"Auburn\"\n"
                       "team 1 \"Back\\\\slash\"\n"
                       "team 2 \"Iowa\"\n"
                       "team 3 \"Ohio\\x0d\"\n"
                       "team 4 \"Say \\\"hi\\\"\"\n"
                       "team 5 \"Tab\\x09here\"\n"
                       "team 6 \"\\xffHi\"\n");
}

TEST_F(TalvoCheck, DumpOfAnEmptyFile)
{
    CheckRun run = CheckText("", {"--dump"});
    EXPECT_EQ(run.status, CHECK_CLEAN);
    EXPECT_EQ(run.out, "bowlCount 0\nseasonCount 0\nteamCount 0\n");
}

TEST_F(TalvoCheck, LineEndsTheViewerDoesNotKnowGiveOneWarningInsteadOfAListOfPieces)
{
    const std::string game = Game("Rose", "1/1/88", "Iowa", "21", "Auburn", "17");
    std::string crOnly;
    for (int k = 0; k < 80; ++k)
        crOnly += game + "\r";  // about 5 KiB, past the window
    std::string noLineEnd(6000, 'x');
    std::string longFirstLine = std::string(200, 'y') + "\n" + game + "\n";
    struct Case {
        const char* name;
        std::string bytes;
        std::string warning;  // empty: none of the two warnings
        bool piecesListed;
    } cases[] = {
        {"carriage returns alone", game + "\r" + game + "\r" + game + "\r",
         "TALVO.DAT: warning: the lines end in carriage returns alone", false},
        {"carriage returns alone, longer than the window", crOnly,
         "TALVO.DAT: warning: the lines end in carriage returns alone", false},
        {"no line end at all", noLineEnd, "TALVO.DAT: warning: no line end in the first 4096 bytes",
         false},
        {"a long first line that ends", longFirstLine, "", true},
        {"one line without a line end", game, "", false},
        {"carriage return and line feed", game + "\r\n" + game + "\r\n", "", false},
    };
    for (const Case& c : cases) {
        CheckRun run = CheckText(c.bytes);
        if (c.warning.empty()) {
            EXPECT_THAT(run.out, Not(HasSubstr("carriage returns alone"))) << c.name;
            EXPECT_THAT(run.out, Not(HasSubstr("no line end"))) << c.name;
        } else {
            EXPECT_EQ(run.status, CHECK_REPORTED) << c.name;
            EXPECT_THAT(run.out, HasSubstr(c.warning)) << c.name << "\n" << run.out;
            // The one warning and the summary, no line of pieces.
            EXPECT_EQ(std::count(run.out.begin(), run.out.end(), '\n'), 2) << c.name << "\n"
                                                                           << run.out;
        }
        EXPECT_EQ(run.out.find("longer than 79 bytes") != std::string::npos, c.piecesListed)
            << c.name << "\n"
            << run.out;
    }
    // The pieces are counted, with those that still load as games.
    CheckRun run = CheckText(game + "\r" + game + "\r");
    EXPECT_THAT(run.out, HasSubstr("in 2 pieces of 79 bytes, 1 of them loaded as a game"));
}

TEST_F(TalvoCheck, NamesInUtf8AreWarnedWithTheirLines)
{
    CheckRun run = CheckText(Lines({
        Game("Rose", "1/1/88", "Jos\xc3\xa9 State", "21", "Auburn", "17"),
        "; a comment in UTF-8 is no matter: \xc3\xa9",
        Game("Sun", "12/24/88", "Iowa", "3", "Ohio State", "0"),
        Game("Sun", "12/24/89", "S\xc3\xa3o Paulo", "3", "M\xc3\xbcnchen", "0"),
    }));
    EXPECT_EQ(run.status, CHECK_REPORTED);
    EXPECT_THAT(run.out,
                HasSubstr("TALVO.DAT: warning: lines 1, 4 hold UTF-8 multi-byte sequences"));
    EXPECT_THAT(run.out, HasSubstr("\"\xc3\xa9\" (\\xc3\\xa9) shows as \"\xe2\x94\x9c\xc2\xae\""));
    EXPECT_THAT(run.out, HasSubstr("code page 850"));

    // Code page 850 letters (0x82 is e with an acute accent there) are what the viewer
    // expects, and a lone high byte is no UTF-8.
    run = CheckText(Lines({Game("Rose", "1/1/88", "Jos\x82 State", "21", "Auburn\xe9", "17")}));
    EXPECT_EQ(run.status, CHECK_CLEAN) << run.out;
}

TEST_F(TalvoCheck, ExportsGiveEveryKeptGameInFileOrderAsTheViewerShowsIt)
{
    std::string bytes = Lines({
        Game("Rose", "1/1/88", "Iowa", "17", "Auburn", "21"),      // the second side won
        Game("Sun", "12/24/86", "Texas", "7", "Ohio State", "7"),  // a tie keeps the order
        Game("Rose", "1/1/89", "A, \"B\"", "", "Caf\x82", ""),     // not played; CP850 e-acute
        Game("Sun", "2/30/88", "Iowa", "3", "Texas", "1"),         // no calendar date
        Game("Rose", "1/1/1970", "Iowa", "3", "Texas", "1"),       // skipped: not kept
    });
    CheckRun csv = CheckText(bytes, {"--csv"});
    EXPECT_EQ(csv.status, CHECK_CLEAN);
    EXPECT_EQ(csv.err, "");
    EXPECT_EQ(csv.out, "season,date,bowl,winner,winner_score,loser,loser_score,played\n"
                       "1987,1988-01-01,Rose,Auburn,21,Iowa,17,yes\n"
                       "1986,1986-12-24,Sun,Texas,7,Ohio State,7,yes\n"
                       "1988,1989-01-01,Rose,\"A, \"\"B\"\"\",,Caf\xc3\xa9,,no\n"
                       "1987,02/30/88,Sun,Iowa,3,Texas,1,yes\n");

    CheckRun json = CheckText(bytes, {"--json"});
    EXPECT_EQ(json.status, CHECK_CLEAN);
    EXPECT_EQ(
        json.out,
        "[\n"
        "  {\"season\": 1987, \"date\": \"1988-01-01\", \"bowl\": \"Rose\", \"winner\": "
        "\"Auburn\", "
        "\"winner_score\": 21, \"loser\": \"Iowa\", \"loser_score\": 17, \"played\": true},\n"
        "  {\"season\": 1986, \"date\": \"1986-12-24\", \"bowl\": \"Sun\", \"winner\": \"Texas\", "
        "\"winner_score\": 7, \"loser\": \"Ohio State\", \"loser_score\": 7, \"played\": true},\n"
        "  {\"season\": 1988, \"date\": \"1989-01-01\", \"bowl\": \"Rose\", \"winner\": \"A, "
        "\\\"B\\\"\", "
        "\"winner_score\": null, \"loser\": \"Caf\xc3\xa9\", \"loser_score\": null, \"played\": "
        "false},\n"
        "  {\"season\": 1987, \"date\": \"02/30/88\", \"bowl\": \"Sun\", \"winner\": \"Iowa\", "
        "\"winner_score\": 3, \"loser\": \"Texas\", \"loser_score\": 1, \"played\": true}\n"
        "]\n");

    EXPECT_EQ(CheckText("", {"--json"}).out, "[]\n");
    EXPECT_EQ(CheckText("", {"--csv"}).out,
              "season,date,bowl,winner,winner_score,loser,loser_score,played\n");
}

TEST_F(TalvoCheck, ExportsDateTheYear00InJanuaryAndFebruaryAs2000)
{
    std::string bytes =
        Lines({Game("Sun", "12/31/99", "Oregon", "24", "Minnesota", "20"),
               Game("Sugar", "01/04/00", "Florida State", "46", "Virginia Tech", "29"),
               Game("Odd", "02/29/00", "A", "1", "B", "0"),     // 2000 is a leap year
               Game("Late", "03/01/00", "C", "1", "D", "0")});  // 1900: not kept
    EXPECT_EQ(CheckText(bytes, {"--csv"}).out,
              "season,date,bowl,winner,winner_score,loser,loser_score,played\n"
              "1999,1999-12-31,Sun,Oregon,24,Minnesota,20,yes\n"
              "1999,2000-01-04,Sugar,Florida State,46,Virginia Tech,29,yes\n"
              "1999,2000-02-29,Odd,A,1,B,0,yes\n");
    EXPECT_THAT(CheckText(bytes, {"--json"}).out,
                HasSubstr("{\"season\": 1999, \"date\": \"2000-01-04\", \"bowl\": \"Sugar\""));
}

// What a spreadsheet would take for a formula gets an apostrophe before it; control
// characters are escaped. --from-csv gives back the same bytes.
TEST_F(TalvoCheck, ExportedCellsAreSafeInASpreadsheetAndComeBackAsTheyWere)
{
    struct Case {
        std::string name;  // in the data file
        std::string cell;  // in the CSV
    } cases[] = {
        {"=1+1", "'=1+1"},
        {"=cmd|'/C calc'!A", "'=cmd|'/C calc'!A"},
        {"+Plus", "'+Plus"},
        {"-Minus", "'-Minus"},
        {"@SUM(A1)", "'@SUM(A1)"},
        {"\tTab first", "'\\x09Tab first"},
        {"\rCR first", "'\\x0dCR first"},
        {"'Apostrophe", "''Apostrophe"},
        {"Esc\x1b[2J", "Esc\\x1b[2J"},
        {"Bel\x07 Del\x7f", "Bel\\x07 Del\\x7f"},
        {"Back\\slash", "Back\\\\slash"},
        {"Lit\\x41", "Lit\\\\x41"},
        {"A=1 inside", "A=1 inside"},
        {"Caf\x82", "Caf\xc3\xa9"},
    };
    for (const Case& c : cases) {
        std::string bytes = Lines({Game("Rose", "01/01/88", c.name, "21", "Auburn", "17")});
        CheckRun csv = CheckText(bytes, {"--csv"});
        ASSERT_EQ(csv.status, CHECK_CLEAN) << c.cell;
        EXPECT_EQ(csv.out, "season,date,bowl,winner,winner_score,loser,loser_score,played\n"
                           "1987,1988-01-01,Rose," +
                               c.cell + ",21,Auburn,17,yes\n");
        for (char ch : csv.out)
            EXPECT_TRUE(ch == '\n' || static_cast<unsigned char>(ch) >= 0x20) << c.cell;
        talvo_test::WriteBytes("games.csv", csv.out);
        CheckRun back = Check({"--from-csv", "games.csv"});
        EXPECT_EQ(back.status, CHECK_CLEAN) << c.cell << "\n" << back.err;
        EXPECT_EQ(back.out, bytes) << c.cell;
    }
    // A negative score is a cell that starts with a minus (and counts as higher, the
    // scores compared as unsigned values); a carriage return that ends the last name of a
    // line is kept off the line end by a blank.
    std::string bytes = Lines({Game("Rose", "1/1/88", "Iowa", "-3", "Auburn", "-7"),
                               Game("Sun", "12/24/88", "Texas", "", "Ohio State\r", "") + " "});
    CheckRun csv = CheckText(bytes, {"--csv"});
    EXPECT_THAT(csv.out, HasSubstr("\n1987,1988-01-01,Rose,Iowa,'-3,Auburn,'-7,yes\n"));
    EXPECT_THAT(csv.out, HasSubstr("\n1988,1988-12-24,Sun,Texas,,Ohio State\\x0d,,no\n"));
    talvo_test::WriteBytes("games.csv", csv.out);
    CheckRun back = Check({"--from-csv", "games.csv"});
    EXPECT_EQ(back.status, CHECK_CLEAN) << back.err;
    talvo_test::WriteBytes("back.dat", back.out);
    EXPECT_EQ(Check({"--dump", "back.dat"}).out, CheckText(bytes, {"--dump"}).out);
}

const std::string CSV_HEADER = "season,date,bowl,winner,winner_score,loser,loser_score,played\n";

// The written file: fixed columns, the winner first, the seasons in order, each
// together and by date (January 2000 after December 1999), games of one day in the
// order of their rows.
TEST_F(TalvoCheck, FromCsvWritesSeasonsTogetherInCalendarOrderWinnerFirst)
{
    talvo_test::WriteBytes(
        "games.csv", CSV_HEADER + "1999,2000-01-04,Sugar,Florida State,46,Virginia Tech,29,yes\n"
                                  "1987,1988-01-01,Rose,USC,17,Michigan State,20,yes\n"
                                  "1999,1999-12-31,Sun,Oregon,24,Minnesota,20,yes\n"
                                  "1987,1987-12-31,Gator,LSU,30,South Carolina,13,yes\n"
                                  "1987,1988-01-01,Cotton,Texas A&M,35,Notre Dame,10,yes\n"
                                  "1989,1989-12-30,Pinecrest,Northmoor Tech,,Eastvale,,no\n"
                                  "1987,1987-12-25,Aloha,UCLA,20,Florida,16,yes\n"
                                  "1988,1989-01-02,Sun,Alabama,29,Army,28,yes\n"
                                  "1986,1986-12-24,Holiday,Iowa,39,San Diego St.,38,yes\n"
                                  "1986,1986-12-27,Tie,Tulane,7,Navy,7,yes\n"
                                  "1999,2000-01-01,Rose,Wisconsin,17,Stanford,9,yes\n"
                                  "1988,1989-02-30x,Odd,A,1,B,0,yes\n");
    CheckRun bad = Check({"--from-csv", "games.csv"});
    EXPECT_EQ(bad.status, CHECK_REPORTED);
    EXPECT_EQ(bad.out, "");
    EXPECT_EQ(bad.err, "games.csv:13: refused: the date \"1989-02-30x\" is neither YYYY-MM-DD nor "
                       "the file's MM/DD/YY\n"
                       "talvo-check: nothing written: 1 row of games.csv refused\n");

    std::string csv = talvo_test::ReadBytes("games.csv");
    csv.replace(csv.find("1989-02-30x"), 11, "02/30/89");  // as --csv writes no calendar date
    talvo_test::WriteBytes("games.csv", csv);
    CheckRun run = Check({"--from-csv", "games.csv"});
    EXPECT_EQ(run.status, CHECK_CLEAN) << run.err;
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(run.out, Lines({
                           Game("Holiday", "12/24/86", "Iowa", "39", "San Diego St.", "38"),
                           Game("Tie", "12/27/86", "Tulane", "7", "Navy", "7"),
                           Game("Aloha", "12/25/87", "UCLA", "20", "Florida", "16"),
                           Game("Gator", "12/31/87", "LSU", "30", "South Carolina", "13"),
                           Game("Rose", "01/01/88", "Michigan State", "20", "USC", "17"),
                           Game("Cotton", "01/01/88", "Texas A&M", "35", "Notre Dame", "10"),
                           Game("Sun", "01/02/89", "Alabama", "29", "Army", "28"),
                           Game("Odd", "02/30/89", "A", "1", "B", "0"),
                           Game("Pinecrest", "12/30/89", "Northmoor Tech", "", "Eastvale", ""),
                           Game("Sun", "12/31/99", "Oregon", "24", "Minnesota", "20"),
                           Game("Rose", "01/01/00", "Wisconsin", "17", "Stanford", "9"),
                           Game("Sugar", "01/04/00", "Florida State", "46", "Virginia Tech", "29"),
                       }));
    talvo_test::WriteBytes("TALVO.DAT", run.out);
    EXPECT_EQ(Check({}).status, CHECK_CLEAN);
}

// What spreadsheets save: a byte-order mark, CRLF line ends, every cell quoted, a row
// added in the middle without season or played, blank rows, another order of columns,
// dates as M/D/YYYY, a semicolon as the separator.
TEST_F(TalvoCheck, FromCsvReadsWhatSpreadsheetsSave)
{
    const std::string expected =
        Lines({Game("Sun", "12/24/86", "Texas", "7", "Ohio State", "7"),
               Game("Caf\x82", "12/28/86", "M\x81nster", "3", "S\xc6o Paulo", "0"),
               Game("Rose", "01/01/88", "Auburn, \"AU\"", "21", "Iowa", "17")});
    const std::string forms[] = {
        "\xef\xbb\xbf\"season\",\"date\",\"bowl\",\"winner\",\"winner_score\",\"loser\","
        "\"loser_score\",\"played\"\r\n"
        "\"1986\",\"1986-12-24\",\"Sun\",\"Texas\",\"7\",\"Ohio State\",\"7\",\"yes\"\r\n"
        "\"\",\"12/28/1986\",\"Caf\xc3\xa9\",\"M\xc3\xbcnster\",\"3\",\"S\xc3\xa3o Paulo\",\"0\","
        "\"\"\r\n"
        ",,,,,,,\r\n"
        "\"1987\",\"1988-01-01\",\"Rose\",\"Iowa\",\"17\",\"Auburn, "
        "\"\"AU\"\"\",\"21\",\"yes\"\r\n",
        "loser_score;loser;winner_score;winner;bowl;date\n"
        "7;Ohio State;7;Texas;Sun;1986-12-24\n"
        "0;S\xc3\xa3o Paulo;3;M\xc3\xbcnster;Caf\xc3\xa9;1986-12-28\n"
        "\n"
        "21;\"Auburn, \"\"AU\"\"\";17;Iowa;Rose;1/1/1988",
    };
    for (const std::string& csv : forms) {
        talvo_test::WriteBytes("games.csv", csv);
        CheckRun run = Check({"--from-csv", "games.csv"});
        EXPECT_EQ(run.status, CHECK_CLEAN) << run.err;
        EXPECT_EQ(run.out, expected) << csv;
    }
}

TEST_F(TalvoCheck, FromCsvRefusesEachRowThatWouldNotLoadAsWritten)
{
    const std::string good = "1987,1988-01-01,Rose,Iowa,21,Auburn,17,yes\n";
    struct Case {
        std::string row;
        std::string reason;  // after "games.csv:3: refused: "
    } cases[] = {
        {",1988-01-01,Rose,Northern Illinois,21,Auburn,17,",
         "the winner \"Northern Illinois\" is 17 bytes long in code page 850; a name holds at most "
         "16"},
        {",1988-01-01,Rose,Caf\xe2\x82\xac,21,Auburn,17,",
         "the winner \"Caf\xe2\x82\xac\" holds \"\xe2\x82\xac\", which code page 850 does not "
         "have"},
        {",1988-01-01,Rose,Iowa,21,Caf\xe9,17,",
         "the loser \"Caf\\xe9\" is not UTF-8 text (save the CSV as UTF-8)"},
        {",1988-01-01,Rose ,Iowa,21,Auburn,17,",
         "the bowl \"Rose \" ends in a blank, which the viewer drops"},
        {",1988-01-01,;Rose,Iowa,21,Auburn,17,",
         "the bowl \";Rose\" starts with a semicolon: the viewer would take the line for a "
         "comment"},
        {",1988-01-01,Rose,\"Io\nwa\",21,Auburn,17,",
         "the winner \"Io\\x0awa\" holds a line feed, which ends the line"},
        {",1988-01-01,Rose,Io\\x1awa,21,Auburn,17,",
         "the winner \"Io\\x1awa\" holds a Ctrl-Z, which ends the file for the viewer"},
        {",1988-02-30,Rose,Iowa,21,Auburn,17,", "the date \"1988-02-30\" is no calendar date"},
        {",2000-03-01,Rose,Iowa,21,Auburn,17,",
         "the date \"2000-03-01\" lies outside the seasons 1980 to 1999 (1980-03-01 to "
         "2000-02-29: a game in January or February counts to the season before)"},
        {",1980-02-29,Rose,Iowa,21,Auburn,17,",
         "the date \"1980-02-29\" lies outside the seasons 1980 to 1999"},
        {",1/1/80,Rose,Iowa,21,Auburn,17,",
         "the date \"1/1/80\" falls in season 1979, outside 1980 to 1999"},
        {",,Rose,Iowa,21,Auburn,17,",
         "the date \"\" is neither YYYY-MM-DD nor the file's MM/DD/YY"},
        {",1988-01-01,Rose,Iowa,100,Auburn,17,",
         "the winner's score \"100\" does not fit the file's two columns: a score is -9 to 99"},
        {",1988-01-01,Rose,Iowa,21,Auburn,-10,",
         "the loser's score \"-10\" does not fit the file's two columns: a score is -9 to 99"},
        {",1988-01-01,Rose,Iowa,7.5,Auburn,7,", "the winner's score \"7.5\" is not a whole number"},
        {",1988-01-01,Rose,Iowa,21,Auburn,,",
         "only the winner's score is given: give both, or neither for a game not played"},
        {",1988-01-01,Rose,Iowa,0,Auburn,0,",
         "the viewer shows a score of 0 to 0 as a game not played: leave both scores empty for a "
         "game not played"},
        {",1988-01-01,Rose,Iowa,,Auburn,,yes", "played is yes, but the scores are empty"},
        {",1988-01-01,Rose,Iowa,3,Auburn,1,no", "played is no, but the scores are given"},
        {",1988-01-01,Rose,Iowa,3,Auburn,1,maybe", "played is \"maybe\": yes, no or empty"},
        {"1988,1988-01-01,Rose,Iowa,3,Auburn,1,",
         "the season \"1988\" is not that of the date \"1988-01-01\", 1987"},
        {",1988-01-01,Rose,Iowa,,,,",
         "the viewer rejects a game not played without a second team (its line ends before the "
         "scores)"},
        {",1988-01-01,Rose,\"Iowa,21,Auburn,17,",
         "a quoted cell is not closed: the file ends inside it"},
        // A cell of 100 KB is not held to be measured: the row is refused by its length.
        {",1988-01-01,Rose," + std::string(100000, 'x') + ",21,Auburn,17,",
         "the row is longer than 65536 bytes, far more than a row of games needs"},
    };
    for (const Case& c : cases) {
        talvo_test::WriteBytes("games.csv", CSV_HEADER + good + c.row + "\n");
        CheckRun run = Check({"--from-csv", "games.csv"});
        EXPECT_EQ(run.status, CHECK_REPORTED) << c.row;
        EXPECT_EQ(run.out, "") << c.row;
        EXPECT_THAT(run.err, HasSubstr("games.csv:3: refused: " + c.reason)) << run.err;
        EXPECT_THAT(run.err,
                    HasSubstr("talvo-check: nothing written: 1 row of games.csv refused\n"))
            << c.row;
    }

    // The tables' limits, counted in the order of the rows.
    std::string bowls = CSV_HEADER, teams = CSV_HEADER;
    for (int k = 0; k < 51; ++k)
        bowls += ",1988-01-01,Bowl " + std::to_string(k) + ",Iowa,21,Auburn,17,\n";
    for (int k = 0; k < 51; ++k)
        teams += ",1988-01-01,Rose,T" + std::to_string(2 * k) + ",21,T" +
                 std::to_string(2 * k + 1) + ",17,\n";
    talvo_test::WriteBytes("games.csv", bowls);
    EXPECT_EQ(Check({"--from-csv", "games.csv"}).err,
              "games.csv:52: refused: the bowl \"Bowl 50\" would be the 51st: the viewer holds at "
              "most 50 bowls\n"
              "talvo-check: nothing written: 1 row of games.csv refused\n");
    talvo_test::WriteBytes("games.csv", teams);
    EXPECT_EQ(Check({"--from-csv", "games.csv"}).err,
              "games.csv:52: refused: the team \"T100\" would be the 101st: the viewer holds at "
              "most 100 teams\n"
              "games.csv:52: refused: the team \"T101\" would be the 102nd: the viewer holds at "
              "most 100 teams\n"
              "talvo-check: nothing written: 2 rows of games.csv refused\n");
}

// A refusal names the line of the file where its row starts, as an editor counts lines:
// a quoted cell may span lines, and a carriage return alone ends one too.
TEST_F(TalvoCheck, FromCsvRefusalsNameTheLineOfTheFile)
{
    const std::string bad = ",1988-02-30,Rose,Iowa,21,Auburn,17,\n";
    const std::string refusal = ": refused: the date \"1988-02-30\" is no calendar date\n";
    struct Case {
        const char* name;
        std::string before;  // rows between the header and the refused row
        long line;
    } cases[] = {
        {"one row a line", "1987,1988-01-01,Rose,Iowa,21,Auburn,17,yes\n", 3},
        {"a cell over two lines", "1987,1988-01-01,Rose,Iowa,21,Auburn,17,yes,\"a\nnote\"\n", 4},
        {"a cell over three lines, CRLF",
         "1987,1988-01-01,Rose,Iowa,21,Auburn,17,yes,\"a\r\nlong\r\nnote\"\r\n", 5},
        {"a carriage return alone", "1987,1988-01-01,Rose,Iowa,21,Auburn,17,yes,\"a\rnote\"\r", 4},
        {"blank lines", "\n\n,,,,,,,\n", 5},
    };
    for (const Case& c : cases) {
        talvo_test::WriteBytes("notes.csv",
                               "season,date,bowl,winner,winner_score,loser,loser_score,"
                               "played,notes\n" +
                                   c.before + bad);
        CheckRun run = Check({"--from-csv", "notes.csv"});
        EXPECT_EQ(run.status, CHECK_REPORTED) << c.name;
        EXPECT_EQ(run.err, "notes.csv:" + std::to_string(c.line) + refusal +
                               "talvo-check: nothing written: 1 row of notes.csv refused\n")
            << c.name;
    }
}

// A data file may hold empty names, and an exported file must import to the same games.
TEST_F(TalvoCheck, FromCsvTakesEmptyNamesAsTheDataFileDoes)
{
    const std::string games = Lines({
        Game("", "01/01/88", "Michigan", "20", "USC", "17"),
        Game("Rose", "01/02/88", "", "20", "Iowa", "17"),
        Game("Sun", "01/01/89", "Iowa", "20", "", "17"),
        Game("Sun", "01/01/90", "", "21", "", "17"),
    });
    CheckRun csv = CheckText(games, {"--csv"});
    ASSERT_EQ(csv.status, CHECK_CLEAN) << csv.err;
    EXPECT_THAT(csv.out, HasSubstr("\n1987,1988-01-01,,Michigan,20,USC,17,yes\n"));
    talvo_test::WriteBytes("games.csv", csv.out);
    CheckRun back = Check({"--from-csv", "games.csv"});
    EXPECT_EQ(back.status, CHECK_CLEAN) << back.err;
    EXPECT_EQ(back.out, games);
}

TEST_F(TalvoCheck, FromCsvWithoutItsHeaderCannotBeRead)
{
    struct Case {
        std::string bytes;
        std::string message;
    } cases[] = {
        {"", "talvo-check: games.csv is empty: it must start with the header that --csv writes\n"},
        {"1987,1988-01-01,Rose,Iowa,21,Auburn,17,yes\n",
         "talvo-check: games.csv: the first row names no column date"},
        {"season,date,bowl,winner,winner score,loser,loser_score\n",
         "talvo-check: games.csv: the first row names no column winner_score"},
        {std::string("\xff\xfes\0e\0", 6),
         "talvo-check: games.csv is in UTF-16: save the CSV as UTF-8\n"},
    };
    for (const Case& c : cases) {
        talvo_test::WriteBytes("games.csv", c.bytes);
        CheckRun run = Check({"--from-csv", "games.csv"});
        EXPECT_EQ(run.status, CHECK_UNREADABLE) << c.message;
        EXPECT_THAT(run.err, HasSubstr(c.message));
        EXPECT_EQ(run.out, "");
    }
}

TEST(TalvoCheckVersion, VersionIsPrinted)
{
    CheckRun run = Check({"--version"});
    EXPECT_EQ(run.status, CHECK_CLEAN);
    EXPECT_THAT(run.out, ::testing::StartsWith("talvo-check " TALVO_VERSION "\n"
                                               "Copyright 2026 The Talvo developers\n"
                                               "Licence: MIT\n"));
}

TEST(TalvoCheckHelp, HelpAndManualPageTellTheSameOptionsAndStatuses)
{
    CheckRun run = Check({"--help"});
    EXPECT_EQ(run.status, CHECK_CLEAN);
    std::string manual = talvo_test::ReadBytes(TALVO_MANUAL_PAGE);
    ASSERT_FALSE(manual.empty());
    for (const char* option :
         {"--dump", "--csv", "--json", "--from-csv", "--output", "--help", "--version"}) {
        EXPECT_THAT(run.out, HasSubstr(option));
        std::string roff;  // every hyphen escaped, as roff wants it in an option
        for (const char* c = option; *c != '\0'; ++c)
            roff += *c == '-' ? std::string("\\-") : std::string(1, *c);
        EXPECT_THAT(manual, HasSubstr(roff)) << option;
    }
    for (const char* words : {"0 when every data line loads", "1 when anything was reported",
                              "2 when the file cannot be read"})
        EXPECT_THAT(run.out, HasSubstr(words));
    for (const char* words : {"Every data line loads and nothing is warned",
                              "Something was reported or warned", "The file cannot be read"})
        EXPECT_THAT(manual, HasSubstr(words));
    // The bound of standard input, as the program has it.
    const std::string bound = std::to_string(STANDARD_INPUT_LIMIT >> 20) + " MiB";
    EXPECT_THAT(run.out, HasSubstr(bound));
    EXPECT_THAT(manual, HasSubstr(bound));
}

}  // namespace
