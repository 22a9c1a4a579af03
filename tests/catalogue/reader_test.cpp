// The line format: the number rule, trimming, the date and season rules, the scores.
#include <cstring>
#include <ostream>
#include <string>

#include <gtest/gtest.h>

#include "catalogue/catalogue.h"
#include "catalogue/catalogue_reader.h"
#include "tests/catalogue/test_support.h"

using talvo_test::Game;

namespace {

struct NumberCase {
    const char* field;
    int width;
    bool read;
    int value;
    int end;  // position after the bytes taken
};

void PrintTo(const NumberCase& c, std::ostream* os)
{
    // A tab shown as \t: a test's name is one line of plain text.
    *os << '"';
    for (const char* p = c.field; *p != '\0'; ++p)
        *os << (*p == '\t' ? std::string("\\t") : std::string(1, *p));
    *os << "\" width " << c.width;
}

std::string NumberIndex(const ::testing::TestParamInfo<NumberCase>& info)
{
    return std::to_string(info.index);
}

class NumberRule : public ::testing::TestWithParam<NumberCase> {};

TEST_P(NumberRule, ReadsAsTwoColumnDecimal)
{
    const NumberCase& c = GetParam();
    int pos = 0;
    int value = 12345;
    bool read = ReadNumber(c.field, c.width, pos, value);
    EXPECT_EQ(read, c.read) << '"' << c.field << '"';
    if (c.read) {
        EXPECT_EQ(value, c.value) << '"' << c.field << '"';
        EXPECT_EQ(pos, c.end) << '"' << c.field << '"';
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, NumberRule,
    ::testing::Values(NumberCase{"21", 2, true, 21, 2}, NumberCase{" 7", 2, true, 7, 2},
                      NumberCase{"08", 2, true, 8, 2}, NumberCase{"-3", 2, true, -3, 2},
                      NumberCase{"+4", 2, true, 4, 2}, NumberCase{"-12", 3, true, -1, 2},
                      NumberCase{"123", 3, true, 12, 2}, NumberCase{"7x", 2, true, 7, 1},
                      NumberCase{"x7", 2, false, 0, 0}, NumberCase{"-", 2, false, 0, 0},
                      NumberCase{"- 5", 3, false, 0, 0}, NumberCase{"  ", 2, false, 0, 0},
                      NumberCase{"", 2, false, 0, 0}, NumberCase{"\t\r\v\f9", 6, true, 9, 5},
                      // White space does not count towards the width, the field's end does.
                      NumberCase{"   5", 4, true, 5, 4}, NumberCase{"   5", 3, false, 0, 0},
                      NumberCase{"99", 2, true, 99, 2}, NumberCase{"9", 1, true, 9, 1}),
    NumberIndex);

TEST(TrimRight, RemovesSpaceTabAndLineFeedOnly)
{
    struct {
        const char* in;
        const char* out;
    } cases[] = {{"Iowa  \t\n", "Iowa"}, {"   ", ""},          {"", ""},
                 {" Iowa", " Iowa"},     {"Iowa\r", "Iowa\r"}, {"Iowa\r \n", "Iowa\r"},
                 {"a b  ", "a b"},       {"x\v", "x\v"}};
    for (const auto& c : cases) {
        char buffer[32];
        std::strcpy(buffer, c.in);
        EXPECT_EQ(TrimRight(buffer), buffer);
        EXPECT_STREQ(buffer, c.out) << '"' << c.in << '"';
    }
}

struct LineCase {
    std::string line;
    LineOutcome outcome;
    LineReason reason;
    int season = 0, month = 0, day = 0, year = 0, score1 = 0, score2 = 0;
};

// Runs both stages as the loader does.
LineOutcome RunStages(const std::string& text, LineFields& f, LineReason& reason)
{
    char line[LINE_BUFFER] = {};
    std::memcpy(line, text.data(), std::min<std::size_t>(text.size(), LINE_BYTES));
    LineOutcome o = ReadStageOne(line, f, reason);
    if (o == LineOutcome::Accepted)
        o = ReadStageTwo(line, f, reason);
    return o;
}

void PrintTo(const LineCase& c, std::ostream* os) { *os << '"' << c.line << '"'; }

std::string Index(const ::testing::TestParamInfo<LineCase>& info)
{
    return std::to_string(info.index);
}

class LineRule : public ::testing::TestWithParam<LineCase> {};

TEST_P(LineRule, GivesOutcomeAndFields)
{
    const LineCase& c = GetParam();
    LineFields f{};
    LineReason reason = LineReason::None;
    LineOutcome o = RunStages(c.line, f, reason);
    EXPECT_EQ(static_cast<int>(o), static_cast<int>(c.outcome)) << c.line;
    EXPECT_EQ(static_cast<int>(reason), static_cast<int>(c.reason)) << c.line;
    if (c.outcome == LineOutcome::Accepted) {
        EXPECT_EQ(f.season, c.season) << c.line;
        EXPECT_EQ(f.month, c.month) << c.line;
        EXPECT_EQ(f.day, c.day) << c.line;
        EXPECT_EQ(f.year, c.year) << c.line;
        EXPECT_EQ(f.score1, c.score1) << c.line;
        EXPECT_EQ(f.score2, c.score2) << c.line;
    }
}

constexpr auto A = LineOutcome::Accepted;
constexpr auto S = LineOutcome::Skipped;
constexpr auto R = LineOutcome::Rejected;
constexpr auto N = LineReason::None;

std::string WithDate(const std::string& date)
{
    return Game("Rose", date, "Iowa", "21", "Auburn", "17");
}

// A full line with the given bytes in columns 62-63 and more text after them.
std::string SecondScoreThenMore(const std::string& two)
{
    std::string line = Game("Rose", "01/01/88", "Iowa", "21", "Auburn", "");
    talvo_test::Place(line, 62, two + " extra");
    return line;
}

INSTANTIATE_TEST_SUITE_P(
    Dates, LineRule,
    ::testing::Values(LineCase{WithDate("01/01/88"), A, N, 1987, 1, 1, 88, 21, 17},
                      LineCase{WithDate("1/1/88"), A, N, 1987, 1, 1, 88, 21, 17},
                      LineCase{WithDate(" 1/ 1/88"), A, N, 1987, 1, 1, 88, 21, 17},
                      LineCase{WithDate("12/31/87"), A, N, 1987, 12, 31, 87, 21, 17},
                      LineCase{WithDate("12/31/99"), A, N, 1999, 12, 31, 99, 21, 17},
                      LineCase{WithDate("02/28/88"), A, N, 1987, 2, 28, 88, 21, 17},
                      LineCase{WithDate("03/01/88"), A, N, 1988, 3, 1, 88, 21, 17},
                      LineCase{WithDate("13/45/85"), A, N, 1985, 13, 45, 85, 21, 17},
                      LineCase{WithDate("0/1/86"), A, N, 1985, 0, 1, 86, 21, 17},
                      LineCase{WithDate("-1/1/86"), A, N, 1985, -1, 1, 86, 21, 17},
                      LineCase{WithDate("1/1/88xy"), A, N, 1987, 1, 1, 88, 21, 17},
                      LineCase{WithDate("12/31/79"), S, LineReason::SeasonTooEarly},
                      LineCase{WithDate("01/01/80"), S, LineReason::SeasonTooEarly},
                      LineCase{WithDate("12/31/00"), S, LineReason::SeasonTooEarly},
                      // The year 00 in January and February is 2000: season 1999, by the
                      // January rule's months (below 3) and every form the number rule
                      // reads as 0. In March or later it stays 1900.
                      LineCase{WithDate("01/04/00"), A, N, 1999, 1, 4, 0, 21, 17},
                      LineCase{WithDate(" 1/ 4/ 0"), A, N, 1999, 1, 4, 0, 21, 17},
                      LineCase{WithDate("1/4/0"), A, N, 1999, 1, 4, 0, 21, 17},
                      LineCase{WithDate("1/4/-0"), A, N, 1999, 1, 4, 0, 21, 17},
                      LineCase{WithDate("1/4/+0"), A, N, 1999, 1, 4, 0, 21, 17},
                      LineCase{WithDate("02/29/00"), A, N, 1999, 2, 29, 0, 21, 17},
                      LineCase{WithDate("0/1/00"), A, N, 1999, 0, 1, 0, 21, 17},
                      LineCase{WithDate("-5/1/00"), A, N, 1999, -5, 1, 0, 21, 17},
                      LineCase{WithDate("03/01/00"), S, LineReason::SeasonTooEarly},
                      LineCase{WithDate("13/01/00"), S, LineReason::SeasonTooEarly},
                      LineCase{WithDate("01/01/01"), S, LineReason::SeasonTooEarly},
                      LineCase{WithDate("01/01/79"), S, LineReason::SeasonTooEarly},
                      LineCase{WithDate("1/1/1988"), S, LineReason::SeasonTooEarly},
                      LineCase{WithDate("03/01/-5"), S, LineReason::SeasonTooEarly},
                      LineCase{WithDate("12 /31/87"), S, LineReason::DateNotRead},
                      LineCase{WithDate("12-31-87"), S, LineReason::DateNotRead},
                      LineCase{WithDate("123/1/87"), S, LineReason::DateNotRead},
                      LineCase{WithDate("12/31/"), S, LineReason::DateNotRead},
                      LineCase{WithDate(""), S, LineReason::DateNotRead},
                      LineCase{"Rose", S, LineReason::DateNotRead},
                      LineCase{"Rose            12/31/8", S, LineReason::SeasonTooEarly}),
    Index);

INSTANTIATE_TEST_SUITE_P(
    Scores, LineRule,
    ::testing::Values(
        LineCase{Game("Rose", "1/1/88", "Iowa", "", "Auburn", ""), A, N, 1987, 1, 1, 88, 0, 0},
        LineCase{Game("Rose", "1/1/88", "Iowa", "", "Auburn", "3"), A, N, 1987, 1, 1, 88, 0, 3},
        LineCase{Game("Rose", "1/1/88", "Iowa", "-7", "Auburn", "07"), A, N, 1987, 1, 1, 88, -7, 7},
        LineCase{Game("Rose", "1/1/88", "Iowa", "7x", "Auburn", "1"), A, N, 1987, 1, 1, 88, 7, 1},
        LineCase{Game("Rose", "1/1/88", "Iowa", "x7", "Auburn", "1"), R, LineReason::FirstScoreBad},
        LineCase{Game("Rose", "1/1/88", "Iowa", "21", "Auburn", "ab"), R,
                 LineReason::SecondScoreBad},
        LineCase{Game("Rose", "1/1/88", "Iowa", "", "", ""), R, LineReason::FirstScoreMissing},
        LineCase{"Rose            01/01/88 Eastvale State   2", A, N, 1987, 1, 1, 88, 2, 0},
        LineCase{"Rose            01/01/88 Eastvale State  ", R, LineReason::FirstScoreMissing},
        LineCase{SecondScoreThenMore("  "), R, LineReason::SecondScoreBad},
        LineCase{SecondScoreThenMore(" 7"), A, N, 1987, 1, 1, 88, 21, 7},
        LineCase{SecondScoreThenMore("7 "), A, N, 1987, 1, 1, 88, 21, 7}),
    Index);

TEST(LineRule, WorkedExampleReadsItsFields)
{
    LineFields f{};
    LineReason reason = LineReason::None;
    ASSERT_EQ(
        RunStages("Pinecrest       01/01/88 Eastvale State   21 Northmoor Tech   17", f, reason),
        LineOutcome::Accepted);
    EXPECT_STREQ(f.bowl, "Pinecrest");
    EXPECT_STREQ(f.team1, "Eastvale State");
    EXPECT_STREQ(f.team2, "Northmoor Tech");
    EXPECT_EQ(f.score1, 21);
    EXPECT_EQ(f.score2, 17);
    EXPECT_EQ(f.season, 1987);

    ASSERT_EQ(RunStages("Pinecrest       12/30/89 Eastvale State      Northmoor Tech", f, reason),
              LineOutcome::Accepted);
    EXPECT_EQ(f.score1, 0);
    EXPECT_EQ(f.score2, 0);
    EXPECT_EQ(f.season, 1989);
    EXPECT_STREQ(f.team2, "Northmoor Tech");
}

TEST(LineRule, NamesKeepLeadingAndInnerBlanksAndEndAtTheirColumns)
{
    LineFields f{};
    LineReason reason = LineReason::None;
    std::string line = Game(" Rose of  Texas", "1/1/88", "ABCDEFGHIJKLMNOP", "1", "  x", "2");
    ASSERT_EQ(RunStages(line, f, reason), LineOutcome::Accepted);
    EXPECT_STREQ(f.bowl, " Rose of  Texas");
    EXPECT_STREQ(f.team1, "ABCDEFGHIJKLMNOP");
    EXPECT_STREQ(f.team2, "  x");
}

TEST(LineRule, BlankAndCommentLinesAreSkippedBeforeTheDate)
{
    struct {
        const char* line;
        LineOutcome outcome;
    } cases[] = {{"", LineOutcome::Blank},
                 {"   \t ", LineOutcome::Blank},
                 {"\n", LineOutcome::Blank},
                 {";Rose 01/01/88", LineOutcome::Comment},
                 {" ;x", LineOutcome::Skipped}};
    for (const auto& c : cases) {
        char line[LINE_BUFFER] = {};
        std::strcpy(line, c.line);
        LineFields f{};
        LineReason reason = LineReason::None;
        EXPECT_EQ(ReadStageOne(line, f, reason), c.outcome) << '"' << c.line << '"';
    }
}

TEST(LineRule, AZeroByteEndsTheLine)
{
    std::string line = Game("Rose", "1/1/88", "Iowa", "21", "Auburn", "17");
    line[30] = '\0';  // inside the first team: the scores are beyond the end
    LineFields f{};
    LineReason reason = LineReason::None;
    EXPECT_EQ(RunStages(line, f, reason), LineOutcome::Rejected);
    EXPECT_EQ(reason, LineReason::FirstScoreMissing);
    EXPECT_STREQ(f.team1, "Iowa");
}

}  // namespace
