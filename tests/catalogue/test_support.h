// Helpers of the catalogue and checker tests, on top of the shared test helpers: data
// files loaded, and what the catalogue holds as plain lists and text.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "catalogue/catalogue.h"
#include "catalogue/catalogue_reader.h"
#include "tests/support/talvo_test_support.h"

namespace talvo_test {

// Writes TALVO.DAT into the current directory and loads it.
inline int LoadText(const std::string& bytes)
{
    WriteBytes("TALVO.DAT", bytes);
    return LoadCatalogue();
}

// The accepted records, in file order, as the loader reports them.
class RecordOrder : public LoadObserver {
public:
    void OnLine(const LineReport& report) override
    {
        if (report.record != nullptr)
            records.push_back(report.record);
        reports.push_back({report.lineNumber, report.firstColumn, report.outcome, report.reason});
    }
    void OnEnd(const ReadSummary& s) override { summary = s; }

    struct Seen {
        long lineNumber;
        int firstColumn;
        LineOutcome outcome;
        LineReason reason;
    };
    std::vector<const GameRecord*> records;
    std::vector<Seen> reports;
    ReadSummary summary{};
};

inline std::vector<std::string> BowlNames()
{
    std::vector<std::string> names;
    for (int b = 0; b < bowlCount; ++b)
        names.emplace_back(bowlList[b]->name);
    return names;
}

inline std::vector<std::string> TeamNames()
{
    std::vector<std::string> names;
    for (int t = 0; t < teamCount; ++t)
        names.emplace_back(teamTable[t]);
    return names;
}

inline std::vector<std::int32_t> SeasonDates(int season)
{
    std::vector<std::int32_t> dates;
    for (const GameRecord* g = yearIndex[season - FIRST_SEASON]; g != nullptr;
         g = g->nextInSeason())
        dates.push_back(g->date());
    return dates;
}

inline std::vector<std::string> BowlTeams(int slot)
{
    std::vector<std::string> teams;
    for (const GameRecord* g = bowlList[slot]->firstGame; g != nullptr; g = g->nextInBowl())
        teams.emplace_back(g->team1());
    return teams;
}

// Everything the catalogue holds, as one text, to compare two loads.
inline std::string Snapshot()
{
    std::string out = "bowls " + std::to_string(bowlCount) + " seasons " +
                      std::to_string(seasonCount) + " teams " + std::to_string(teamCount) + "\n";
    auto game = [&out](const GameRecord* g) {
        out += "  " + std::string(g->bowl()->name) + "|" + std::to_string(g->date()) + "|" +
               g->team1() + "|" + std::to_string(g->score1()) + "|" + g->team2() + "|" +
               std::to_string(g->score2()) + "\n";
    };
    for (int b = 0; b < bowlCount; ++b) {
        out += std::string("bowl ") + bowlList[b]->name + "\n";
        for (const GameRecord* g = bowlList[b]->firstGame; g != nullptr; g = g->nextInBowl())
            game(g);
    }
    for (int s = 0; s < SEASON_SLOTS; ++s) {
        out += "season " + std::to_string(s) + "\n";
        for (const GameRecord* g = yearIndex[s]; g != nullptr; g = g->nextInSeason())
            game(g);
    }
    for (int t = 0; t < teamCount; ++t)
        out += std::string("team ") + teamTable[t] + "\n";
    return out;
}

}  // namespace talvo_test
