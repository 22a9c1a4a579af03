// What LoadCatalogue builds: orders, chains, season runs, limits, file handling.
#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "catalogue/catalogue.h"
#include "catalogue/catalogue_reader.h"
#include "catalogue/season.h"
#include "tests/catalogue/test_support.h"

using talvo_test::BowlNames;
using talvo_test::BowlTeams;
using talvo_test::Game;
using talvo_test::Lines;
using talvo_test::LoadText;
using talvo_test::SeasonDates;
using talvo_test::TeamNames;
using ::testing::ElementsAre;

namespace {

class Catalogue : public ::testing::Test {
protected:
    void SetUp() override
    {
        ResetCatalogue();
        catalogueHooks = CatalogueHooks{};
    }
    void TearDown() override
    {
        ResetCatalogue();
        catalogueHooks = CatalogueHooks{};
        catalogueReserve = nullptr;
    }
    // Loads through the observer and checks every invariant of the result.
    int LoadChecked(const std::string& bytes)
    {
        talvo_test::WriteBytes(dir_.File("TALVO.DAT"), bytes);
        order_ = talvo_test::RecordOrder{};
        int result = LoadCatalogueFrom("TALVO.DAT", &order_);
        if (result == 1) {
            std::string problem = VerifyCatalogue(&order_.records);
            EXPECT_EQ(problem, "");
        }
        return result;
    }
    talvo_test::TempDir dir_;
    talvo_test::RecordOrder order_;
};

std::string G(const std::string& bowl, const std::string& date, const std::string& t1,
              const std::string& t2 = "Other")
{
    return Game(bowl, date, t1, "1", t2, "2");
}

TEST_F(Catalogue, BowlsAreInsertedInNameOrderAndChainsKeepFileOrder)
{
    ASSERT_EQ(LoadChecked(Lines({G("Thistle", "1/1/86", "A"), G("Pinecrest", "1/1/86", "B"),
                                 G("Juniper", "1/1/86", "C"), G("Pinecrest", "1/1/87", "D")})),
              1);
    EXPECT_THAT(BowlNames(), ElementsAre("Juniper", "Pinecrest", "Thistle"));
    EXPECT_EQ(bowlCount, 3);
    EXPECT_THAT(BowlTeams(1), ElementsAre("B", "D"));
    for (int b = 0; b < bowlCount; ++b)
        for (const GameRecord* g = bowlList[b]->firstGame; g != nullptr; g = g->nextInBowl())
            EXPECT_EQ(g->bowl(), bowlList[b]);
}

TEST_F(Catalogue, BlankBowlNameIsAnEmptyNameFirstInOrder)
{
    ASSERT_EQ(LoadChecked(Lines({G("Rose", "1/1/86", "A"), G("", "1/1/86", "B")})), 1);
    EXPECT_THAT(BowlNames(), ElementsAre("", "Rose"));
}

TEST_F(Catalogue, RecordHoldsPackedDateNamesAndScores)
{
    ASSERT_EQ(LoadChecked(Lines({Game("Rose", "01/01/88", "Iowa", "21", "Auburn", "-3")})), 1);
    const GameRecord* g = yearIndex[1987 - 1980];
    ASSERT_NE(g, nullptr);
    EXPECT_EQ(g->date(), 880101);
    EXPECT_STREQ(g->team1(), "Iowa");
    EXPECT_STREQ(g->team2(), "Auburn");
    EXPECT_EQ(g->score1(), 21);
    EXPECT_EQ(g->score2(), -3);
    EXPECT_EQ(g->nextInSeason(), nullptr);
    EXPECT_EQ(g->nextInBowl(), nullptr);
}

// Every month, day and score the number rule gives (-9 to 99) is kept as read: the
// packed date comes back exact, a month of 13 included, and the game stands in the
// season the reader gave it. A negative day in March borrows from the month in the packed
// date (3/-1/88 packs as 880299, month 2 when read back), yet the game is of 1988.
TEST_F(Catalogue, EveryValueTheNumberRuleGivesIsKept)
{
    struct Case {
        const char* date;
        std::int32_t packed;
        int score1, score2;
        int season;
    } cases[] = {
        {"13/05/91", 911305, -9, 99, 1991}, {"99/99/99", 999999, 99, -9, 1999},
        {"-9/-9/81", 809091, 0, 7, 1980},   {"12/00/80", 801200, 14, 14, 1980},
        {"02/31/00", 231, -1, -9, 1999},    {" 4/-9/90", 900391, 99, 99, 1990},
        {"01/01/88", 880101, 21, 17, 1987}, {" 3/-1/88", 880299, 3, 0, 1988},
    };
    std::vector<std::string> lines;
    for (const Case& c : cases)
        lines.push_back(Game("Rose", c.date, "A", c.score1, "B", c.score2));
    ASSERT_EQ(LoadChecked(Lines(lines)), 1);
    ASSERT_EQ(order_.records.size(), std::size(cases));
    for (std::size_t k = 0; k < std::size(cases); ++k) {
        const GameRecord* g = order_.records[k];
        EXPECT_EQ(g->date(), cases[k].packed) << cases[k].date;
        EXPECT_EQ(g->score1(), cases[k].score1) << cases[k].date;
        EXPECT_EQ(g->score2(), cases[k].score2) << cases[k].date;
        EXPECT_EQ(FIRST_SEASON + g->seasonSlot(), cases[k].season) << cases[k].date;
    }
}

TEST_F(Catalogue, TheTeamViewsGameIsTheTeamsFirstInTheLastRunOfItsSeason)
{
    ASSERT_EQ(LoadChecked(Lines({G("Rose", "12/1/85", "A", "B"), G("Rose", "12/2/85", "C", "A"),
                                 G("Rose", "12/3/86", "A", "B"), G("Rose", "12/4/85", "B", "C"),
                                 G("Rose", "12/5/85", "C", "A"), G("Rose", "12/6/85", "A", "A"),
                                 G("Sun", "12/30/99", "Z", "Y")})),
              1);
    ASSERT_THAT(TeamNames(), ElementsAre("A", "B", "C", "Y", "Z"));
    const auto& r = order_.records;
    ASSERT_EQ(r.size(), 7u);
    struct Case {
        std::int16_t team, season;
        const GameRecord* game;
    } cases[] = {
        {0, 5, r[4]},  // A: the second run of 1985, where it is second team
        {1, 5, r[3]},     {2, 5, r[3]},    {0, 6, r[2]},     {1, 6, r[2]},
        {2, 6, nullptr},  // C plays in 1986's chain no game
        {4, 19, r[6]},    {3, 19, r[6]},   {4, 5, nullptr},  {0, 0, nullptr},
        {-1, 5, nullptr}, {5, 5, nullptr}, {0, -1, nullptr}, {0, 20, nullptr},
    };
    for (const Case& c : cases)
        EXPECT_EQ(TeamGameOfSeason(c.team, c.season), c.game) << c.team << " " << c.season;
}

// More games than a block of records holds for a file of this size: the season and bowl
// chains go on from each block into the next.
TEST_F(Catalogue, ChainsRunOnAcrossTheBlocksOfRecords)
{
    std::vector<std::string> lines;
    std::vector<std::int32_t> dates;
    std::vector<std::string> rose;
    for (int k = 0; k < 200; ++k) {
        const std::string team = "T" + std::to_string(k % 60);
        lines.push_back(G(k % 3 == 0 ? "Sun" : "Rose", "12/" + std::to_string(k % 28 + 1) + "/85",
                          team, "T" + std::to_string((k + 1) % 60)));
        dates.push_back(851200 + k % 28 + 1);
        if (k % 3 != 0)
            rose.push_back(team);
    }
    ASSERT_EQ(LoadChecked(Lines(lines)), 1);
    EXPECT_EQ(SeasonDates(1985), dates);
    ASSERT_THAT(BowlNames(), ElementsAre("Rose", "Sun"));
    EXPECT_EQ(BowlTeams(0), rose);
    EXPECT_EQ(BowlTeams(1).size(), 67u);
}

TEST_F(Catalogue, OnlyTheLastRunOfASeasonIsInTheYearIndex)
{
    ASSERT_EQ(LoadChecked(Lines({G("Rose", "12/1/85", "A"), G("Rose", "12/2/85", "B"),
                                 G("Rose", "12/3/86", "C"), G("Rose", "12/4/85", "D")})),
              1);
    EXPECT_EQ(seasonCount, 3);
    EXPECT_THAT(SeasonDates(1985), ElementsAre(851204));
    EXPECT_THAT(SeasonDates(1986), ElementsAre(861203));
    EXPECT_THAT(BowlTeams(0), ElementsAre("A", "B", "C", "D"));
}

TEST_F(Catalogue, ARejectedLineOfAnotherSeasonStillSplitsTheRun)
{
    std::string bad86 = Game("Rose", "12/9/86", "X", "x1", "Y", "2");
    ASSERT_EQ(LoadChecked(Lines({G("Rose", "12/1/86", "P"), G("Rose", "12/1/85", "A"),
                                 G("Rose", "12/2/85", "B"), bad86, G("Rose", "12/3/85", "C"),
                                 G("Rose", "12/4/85", "D")})),
              1);
    EXPECT_EQ(seasonCount, 4);
    EXPECT_THAT(SeasonDates(1986), ElementsAre(861201));
    EXPECT_THAT(SeasonDates(1985), ElementsAre(851203, 851204));
}

TEST_F(Catalogue, ARunOfRejectedLinesCountsButLeavesItsSlot)
{
    std::string bad = Game("Rose", "12/9/85", "X", "x1", "Y", "2");
    ASSERT_EQ(LoadChecked(Lines({G("Rose", "12/1/85", "A"), G("Rose", "12/1/86", "B"), bad, bad})),
              1);
    EXPECT_EQ(seasonCount, 3);
    EXPECT_THAT(SeasonDates(1985), ElementsAre(851201));
}

TEST_F(Catalogue, SeasonChainsFollowFileOrderAndJanuaryCountsToTheYearBefore)
{
    ASSERT_EQ(LoadChecked(Lines({G("Sun", "12/20/87", "A"), G("Rose", "1/1/88", "B"),
                                 G("Fiesta", "1/2/88", "C"), G("Rose", "12/30/88", "D")})),
              1);
    EXPECT_EQ(seasonCount, 2);
    EXPECT_THAT(SeasonDates(1987), ElementsAre(871220, 880101, 880102));
    EXPECT_THAT(SeasonDates(1988), ElementsAre(881230));
    for (int s = 1980; s < 2000; ++s)
        if (s != 1987 && s != 1988) {
            EXPECT_EQ(yearIndex[s - 1980], nullptr) << s;
        }
}

TEST_F(Catalogue, TheJanuary2000GamesOfTheYear00EndSeason1999)
{
    // Their packed dates (101, 229, -909 for month -9, day -9) lie below every other
    // date of 1999, yet each is of season 1999; 03/01/00 is of 1900 and skipped.
    ASSERT_EQ(LoadChecked(Lines({G("Sun", "12/30/99", "A"), G("Rose", "01/01/00", "B"),
                                 G("Fiesta", " 2/29/ 0", "C"), G("Odd", "-9/-9/-0", "D"),
                                 G("Late", "03/01/00", "E")})),
              1);
    EXPECT_EQ(seasonCount, 1);
    EXPECT_THAT(SeasonDates(1999), ElementsAre(991230, 101, 229, -909));
    EXPECT_THAT(BowlNames(), ElementsAre("Fiesta", "Odd", "Rose", "Sun"));
}

TEST_F(Catalogue, AYear00LineApartFromSeason1999StartsARunThatReplacesIt)
{
    ASSERT_EQ(LoadChecked(Lines({G("Sun", "12/30/99", "A"), G("Rose", "12/31/98", "B"),
                                 G("Sugar", "01/04/00", "C")})),
              1);
    EXPECT_EQ(seasonCount, 3);
    EXPECT_THAT(SeasonDates(1999), ElementsAre(104));
    EXPECT_THAT(SeasonDates(1998), ElementsAre(981231));
    // The bowl view still shows the 1999 game the year view lost.
    ASSERT_THAT(BowlNames(), ElementsAre("Rose", "Sugar", "Sun"));
    EXPECT_THAT(BowlTeams(2), ElementsAre("A"));
}

TEST_F(Catalogue, TeamsAreSortedByteWiseOnce)
{
    ASSERT_EQ(LoadChecked(Lines(
                  {G("Rose", "1/1/86", "Zephyr", "alpha"), G("Rose", "1/1/86", "Alpha", "9 Elms"),
                   G("Rose", "1/1/86", "", "Zephyr"), G("Rose", "1/1/86", "Thistle", "juniper")})),
              1);
    EXPECT_THAT(TeamNames(),
                ElementsAre("", "9 Elms", "Alpha", "Thistle", "Zephyr", "alpha", "juniper"));
}

TEST_F(Catalogue, ATeamOnBothSidesOrInManyGamesStandsOnce)
{
    ASSERT_EQ(
        LoadChecked(Lines({G("Rose", "1/1/86", "Iowa", "Iowa"), G("Sun", "1/1/87", "Iowa", "Ohio"),
                           G("Sun", "1/1/88", "Ohio", "Iowa")})),
        1);
    EXPECT_THAT(TeamNames(), ElementsAre("Iowa", "Ohio"));
}

TEST_F(Catalogue, CommentsOnlyGiveAnEmptyCatalogueWithTheMarkerInSlotZero)
{
    ASSERT_EQ(LoadChecked("; one\n;two\n\n   \n"), 1);
    EXPECT_EQ(bowlCount, 0);
    EXPECT_EQ(teamCount, 0);
    EXPECT_EQ(seasonCount, 0);
    for (int s = 0; s < SEASON_SLOTS; ++s)
        EXPECT_EQ(yearIndex[s], nullptr);
    EXPECT_EQ(static_cast<unsigned char>(teamTable[0][0]), 0xFF);
    EXPECT_EQ(teamTable[0][1], '\0');
}

TEST_F(Catalogue, RejectedLinesOnlyCountTheirRun)
{
    ASSERT_EQ(LoadChecked(Lines({Game("Rose", "1/1/86", "A", "zz", "B", "1")})), 1);
    EXPECT_EQ(bowlCount, 0);
    EXPECT_EQ(seasonCount, 1);
}

std::string TeamName(int k) { return "Team " + std::to_string(1000 + k); }

TEST_F(Catalogue, ExactlyHundredTeamsLoadWithTheMarkerInTheLastSlot)
{
    std::vector<std::string> lines;
    for (int k = 99; k >= 0; k -= 2)
        lines.push_back(G("Rose", "1/1/90", TeamName(k), TeamName(k - 1)));
    ASSERT_EQ(LoadChecked(Lines(lines)), 1);
    ASSERT_EQ(teamCount, 100);
    for (int k = 0; k < 100; ++k)
        EXPECT_EQ(TeamNames()[static_cast<std::size_t>(k)], TeamName(k));
    EXPECT_EQ(static_cast<unsigned char>(teamTable[100][0]), 0xFF);
}

TEST_F(Catalogue, ALineNeedingTheHundredFirstTeamIsRefusedWhole)
{
    std::vector<std::string> lines;
    for (int k = 0; k < 99; ++k)
        lines.push_back(G("Rose", "1/1/90", TeamName(k), TeamName(k)));
    lines.push_back(G("Late", "1/1/91", TeamName(99), TeamName(100)));  // needs two new names
    lines.push_back(G("Rose", "1/1/91", TeamName(3), TeamName(99)));    // one new name: fits
    lines.push_back(G("Rose", "1/1/91", TeamName(101), TeamName(4)));   // refused
    ASSERT_EQ(LoadChecked(Lines(lines)), 1);
    EXPECT_EQ(teamCount, 100);
    EXPECT_THAT(BowlNames(), ElementsAre("Rose"));  // the refused line made no bowl
    EXPECT_EQ(seasonCount, 2);                      // its season step stays
    EXPECT_THAT(SeasonDates(1990), ElementsAre(910101));
    ASSERT_EQ(order_.reports.size(), 102u);
    EXPECT_EQ(order_.reports[99].reason, LineReason::NoRoomForTeam);
    EXPECT_EQ(order_.reports[101].reason, LineReason::NoRoomForTeam);
}

TEST_F(Catalogue, ALineNeedingTheFiftyFirstBowlIsRefusedWhole)
{
    std::vector<std::string> lines;
    for (int k = 0; k < 50; ++k)
        lines.push_back(G("Bowl " + std::to_string(100 + k), "1/1/90", "A", "B"));
    lines.push_back(G("Extra", "12/1/90", "NewTeam", "B"));
    lines.push_back(G("Bowl 100", "12/2/90", "A", "B"));
    ASSERT_EQ(LoadChecked(Lines(lines)), 1);
    EXPECT_EQ(bowlCount, 50);
    EXPECT_THAT(TeamNames(), ElementsAre("A", "B"));  // the refused line added no team
    EXPECT_EQ(seasonCount, 2);
    EXPECT_THAT(SeasonDates(1990), ElementsAre(901202));
    EXPECT_THAT(BowlTeams(0), ElementsAre("A", "A"));
}

TEST_F(Catalogue, NamesBeginningWithFFSortWithinTheTable)
{
    const std::string ff = "\xFF";
    ASSERT_EQ(
        LoadChecked(Lines({G("Rose", "1/1/86", ff + "b", "a"), G("Rose", "1/1/86", ff, ff + ff),
                           G("Rose", "1/1/86", ff + "a", "\xFE")})),
        1);
    EXPECT_THAT(TeamNames(), ElementsAre("a", "\xFE", ff, ff + "a", ff + "b", ff + ff));
}

TEST_F(Catalogue, SortTeamsOrdersHundredFFNamesWithoutPassingTheMarker)
{
    // All names are greater than the marker, so only an explicit bound stops the scan.
    std::vector<std::string> lines;
    for (int k = 0; k < 100; k += 2) {
        std::string a = "\xFF" + std::to_string((k * 37) % 100 + 100);
        std::string b = "\xFF" + std::to_string(((k + 1) * 37) % 100 + 100);
        lines.push_back(G("Rose", "1/1/86", a, b));
    }
    ASSERT_EQ(LoadChecked(Lines(lines)), 1);
    ASSERT_EQ(teamCount, 100);
    for (int k = 0; k < 100; ++k)
        EXPECT_EQ(TeamNames()[static_cast<std::size_t>(k)], "\xFF" + std::to_string(100 + k));
}

TEST_F(Catalogue, SortTeamsSortsAnyOrderInPlace)
{
    ASSERT_EQ(LoadChecked(Lines({G("Rose", "1/1/86", "x", "y")})), 1);  // reserves the table
    unsigned seed = 12345;
    for (int round = 0; round < 200; ++round) {
        int count = 1 + round % 100;
        std::vector<std::string> names;
        for (int k = 0; k < count; ++k)
            names.push_back(std::string(1, static_cast<char>(k % 3 == 0 ? 0xFF : 'A')) +
                            std::to_string(k));
        for (int k = count - 1; k > 0; --k) {
            seed = seed * 1103515245u + 12345u;
            std::swap(names[static_cast<std::size_t>(k)],
                      names[(seed >> 8) % static_cast<unsigned>(k + 1)]);
        }
        for (int k = 0; k <= MAX_TEAMS; ++k)
            std::memset(teamTable[k], 0, 20);
        for (int k = 0; k < count; ++k)
            std::strcpy(teamTable[k], names[static_cast<std::size_t>(k)].c_str());
        teamTable[count][0] = static_cast<char>(0xFF);
        teamCount = static_cast<std::int16_t>(count);
        SortTeams(0, static_cast<std::int16_t>(count - 1));
        std::vector<std::string> sorted = names;
        std::sort(sorted.begin(), sorted.end(), [](const std::string& a, const std::string& b) {
            return CompareNames(a.c_str(), b.c_str()) < 0;
        });
        ASSERT_EQ(TeamNames(), sorted) << "round " << round;
        ASSERT_STREQ(teamTable[count], "\xFF");
    }
    teamCount = 0;  // the table now holds no games' names
}

TEST(SwapTeamNames, ExchangesWholeSlots)
{
    char a[20] = "Iowa";
    char b[20] = "Ohio State";
    SwapTeamNames(a, b);
    EXPECT_STREQ(a, "Ohio State");
    EXPECT_STREQ(b, "Iowa");
}

}  // namespace
