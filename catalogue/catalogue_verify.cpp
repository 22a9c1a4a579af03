// Consistency checks of a loaded catalogue, for tests, the fuzzer and talvo-check.
#include <cstring>
#include <string>
#include <unordered_map>
#include <vector>

#include "catalogue/catalogue_reader.h"

namespace {

bool Bounded(const char* name) { return std::memchr(name, '\0', 17) != nullptr; }

}  // namespace

std::string VerifyCatalogue(const std::vector<const GameRecord*>* fileOrder)
{
    if (bowlCount < 0 || bowlCount > MAX_BOWLS)
        return "bowlCount out of range";
    if (teamCount < 0 || teamCount > MAX_TEAMS)
        return "teamCount out of range";
    if (seasonCount < 0)
        return "seasonCount negative";
    if (bowlList == nullptr || yearIndex == nullptr || teamTable == nullptr)
        return "tables missing";

    std::unordered_map<const GameRecord*, std::size_t> position;
    if (fileOrder != nullptr) {
        for (std::size_t k = 0; k < fileOrder->size(); ++k)
            position[(*fileOrder)[k]] = k;
    }

    std::size_t inChains = 0;
    for (int b = 0; b < bowlCount; ++b) {
        const BowlEntry* entry = bowlList[b];
        if (entry == nullptr)
            return "bowlList slot " + std::to_string(b) + " empty";
        if (!Bounded(entry->name))
            return "bowl name longer than 16 bytes";
        if (b > 0 && CompareNames(bowlList[b - 1]->name, entry->name) >= 0)
            return "bowl names not strictly ascending at " + std::to_string(b);
        if (entry->firstGame == nullptr)
            return "bowl without games at " + std::to_string(b);
        std::size_t last = 0;
        bool firstOne = true;
        for (const GameRecord* g = entry->firstGame; g != nullptr; g = g->nextInBowl()) {
            if (g->bowl() != entry)
                return "bowl chain record refers to another bowl";
            ++inChains;
            if (fileOrder != nullptr) {
                auto it = position.find(g);
                if (it == position.end())
                    return "bowl chain holds an unknown record";
                if (!firstOne && it->second <= last)
                    return "bowl chain not in file order";
                last = it->second;
                firstOne = false;
            }
        }
    }
    if (fileOrder != nullptr && inChains != fileOrder->size())
        return "bowl chains hold " + std::to_string(inChains) + " records, file gave " +
               std::to_string(fileOrder->size());

    for (int s = 0; s < SEASON_SLOTS; ++s) {
        std::size_t last = 0;
        bool firstOne = true;
        for (const GameRecord* g = yearIndex[s]; g != nullptr; g = g->nextInSeason()) {
            // The season the reader gave the game. Its packed date alone cannot always
            // tell it: a negative day borrows from the month there (3/-1/88 packs as
            // 880299, which reads back as month 2), as the packing rule has it.
            if (g->seasonSlot() != s)
                return "season chain " + std::to_string(FIRST_SEASON + s) + " holds another season";
            if (fileOrder != nullptr) {
                auto it = position.find(g);
                if (it == position.end())
                    return "season chain holds an unknown record";
                if (!firstOne && it->second <= last)
                    return "season chain not in file order";
                last = it->second;
                firstOne = false;
            }
        }
    }

    for (int t = 0; t < teamCount; ++t) {
        if (!Bounded(teamTable[t]))
            return "team name longer than 16 bytes";
        if (t > 0 && CompareNames(teamTable[t - 1], teamTable[t]) >= 0)
            return "team names not strictly ascending at " + std::to_string(t);
    }
    if (static_cast<unsigned char>(teamTable[teamCount][0]) != 0xFF ||
        teamTable[teamCount][1] != '\0')
        return "end marker missing after the last team";

    std::vector<bool> used(static_cast<std::size_t>(teamCount), false);
    auto find = [](const char* name) {
        for (int t = 0; t < teamCount; ++t)
            if (std::strcmp(teamTable[t], name) == 0)
                return t;
        return -1;
    };
    for (int b = 0; b < bowlCount; ++b) {
        for (const GameRecord* g = bowlList[b]->firstGame; g != nullptr; g = g->nextInBowl()) {
            if (g->seasonSlot() < 0 || g->seasonSlot() >= SEASON_SLOTS)
                return "record outside the seasons 1980 to 1999";
            if (!Bounded(g->team1()) || !Bounded(g->team2()))
                return "record team name too long";
            int t1 = find(g->team1());
            int t2 = find(g->team2());
            if (t1 < 0 || t2 < 0)
                return "record team missing from teamTable";
            used[static_cast<std::size_t>(t1)] = true;
            used[static_cast<std::size_t>(t2)] = true;
        }
    }
    for (int t = 0; t < teamCount; ++t)
        if (!used[static_cast<std::size_t>(t)])
            return "team without a game at " + std::to_string(t);

    // The team view's game of each team and season: the first of the season's chain in
    // which the team plays.
    for (int s = 0; s < SEASON_SLOTS; ++s) {
        std::vector<const GameRecord*> first(static_cast<std::size_t>(teamCount), nullptr);
        for (const GameRecord* g = yearIndex[s]; g != nullptr; g = g->nextInSeason()) {
            for (const int t : {find(g->team1()), find(g->team2())})
                if (first[static_cast<std::size_t>(t)] == nullptr)
                    first[static_cast<std::size_t>(t)] = g;
        }
        for (int t = 0; t < teamCount; ++t)
            if (TeamGameOfSeason(static_cast<std::int16_t>(t), static_cast<std::int16_t>(s)) !=
                first[static_cast<std::size_t>(t)])
                return "the game of team " + std::to_string(t) + " in season " +
                       std::to_string(FIRST_SEASON + s) + " is not its first there";
    }
    return {};
}
