// The game catalogue: every accepted game of TALVO.DAT, reachable by season, by bowl
// and by team. Built once by LoadCatalogue, read-only afterwards.
#pragma once

#include <cstdint>
#include <string>

struct BowlEntry;
class GameRecord;

constexpr std::int16_t MAX_BOWLS = 50;
constexpr std::int16_t MAX_TEAMS = 100;
constexpr std::int16_t SEASON_SLOTS = 20;  // seasons 1980 to 1999
constexpr std::int16_t FIRST_SEASON = 1980;

extern BowlEntry** bowlList;  // MAX_BOWLS references, ascending by name
extern std::int16_t bowlCount;
extern GameRecord** yearIndex;    // SEASON_SLOTS references, slot i is season 1980 + i
extern std::int16_t seasonCount;  // season runs met while loading
extern char (*teamTable)[20];     // MAX_TEAMS + 1 slots: names ascending, then the end marker
extern std::int16_t teamCount;

namespace catalogue_detail {

constexpr int MAX_RECORD_BLOCKS = 32;

// What a record's numbers stand for, kept by the loader: the bowl entry and the
// teamTable slot of each name by the number it was first met with, and the blocks of
// records in file order, each of 1 << blockShift records.
struct RecordTables {
    BowlEntry* bowls[MAX_BOWLS];
    std::int16_t teamSlots[MAX_TEAMS];
    GameRecord* blocks[MAX_RECORD_BLOCKS];
    unsigned blockShift;
};
extern RecordTables recordTables;

// The record of this number, its place in file order (defined after GameRecord).
inline GameRecord* RecordNumbered(std::uint32_t number);

struct RecordAccess;

}  // namespace catalogue_detail

// One accepted game in 12 bytes. Its bowl and teams are the numbers their names were
// first met with (at most 50 and 100); month, day and scores are kept with an offset
// of 9, since the number rule gives -9 to 99; the two-digit year follows from the
// season and the month. The games of a season run follow one another in file order, so
// the season chain is one bit; the bowl chain is the number of the bowl's next game.
class GameRecord {
public:
    const BowlEntry* bowl() const { return catalogue_detail::recordTables.bowls[bowl_]; }
    // Two-digit year * 10000 + month * 100 + day, as the file wrote them.
    std::int32_t date() const
    {
        const std::int32_t month = static_cast<std::int32_t>(month_) - 9;
        const std::int32_t day = static_cast<std::int32_t>(day_) - 9;
        const std::int32_t year =
            (static_cast<std::int32_t>(season_) + FIRST_SEASON - 1900 + (month < 3 ? 1 : 0)) % 100;
        return (month + 100 * year) * 100 + day;
    }
    const char* team1() const { return teamTable[team1Slot()]; }
    const char* team2() const { return teamTable[team2Slot()]; }
    std::int16_t score1() const { return static_cast<std::int16_t>(score1_ - 9); }
    std::int16_t score2() const { return static_cast<std::int16_t>(score2_ - 9); }
    // The next game of the same season run, in file order, or nullptr.
    const GameRecord* nextInSeason() const
    {
        if (!continues_)
            return nullptr;
        return lastInBlock_ ? FirstOfNextBlock() : this + 1;
    }
    // The next game of the same bowl, in file order, or nullptr.
    const GameRecord* nextInBowl() const
    {
        return nextInBowl_ == 0 ? nullptr : catalogue_detail::RecordNumbered(nextInBowl_ - 1);
    }

    // The teams' slots in teamTable, and the season's slot in yearIndex.
    std::int16_t team1Slot() const { return catalogue_detail::recordTables.teamSlots[team1_]; }
    std::int16_t team2Slot() const { return catalogue_detail::recordTables.teamSlots[team2_]; }
    std::int16_t seasonSlot() const { return static_cast<std::int16_t>(season_); }

private:
    friend struct catalogue_detail::RecordAccess;
    const GameRecord* FirstOfNextBlock() const;

    std::uint32_t bowl_ : 6, team1_ : 7, team2_ : 7, score1_ : 7, season_ : 5;
    std::uint32_t score2_ : 7, month_ : 7, day_ : 7, continues_ : 1, lastInBlock_ : 1, : 9;
    std::uint32_t nextInBowl_;  // the next game's number + 1, 0 for none
};

inline GameRecord* catalogue_detail::RecordNumbered(std::uint32_t number)
{
    const unsigned shift = recordTables.blockShift;
    return recordTables.blocks[number >> shift] + (number & ((1u << shift) - 1));
}

struct BowlEntry {
    char name[20];
    GameRecord* firstGame;
};

// The game the team view shows for a team (a teamTable slot) in a season (a yearIndex
// slot): the first game of the season's chain in which it plays, first or second, or
// nullptr. Kept while loading, so that it costs nothing to ask.
const GameRecord* TeamGameOfSeason(std::int16_t team, std::int16_t season);

// The name of entry `index` of bowlList or of teamTable.
inline const char* BowlName(std::int16_t index) { return bowlList[index]->name; }
inline const char* TeamName(std::int16_t index) { return teamTable[index]; }

// Reads "TALVO.DAT" in the current directory; 1 when the catalogue was built, 0 when
// the file cannot be opened or read to its end or the tables cannot be reserved.
int LoadCatalogue();

// After LoadCatalogue returned 0: one line (without its line feed) naming the full path
// tried and the reason as strerror gives it, e.g.
// "cannot read /home/u/bowls/TALVO.DAT: No such file or directory". Empty otherwise.
std::string LoadCatalogueFailure();

char* TrimRight(char* text);
void SortTeams(std::int16_t first, std::int16_t last);
void SwapTeamNames(char* a, char* b);

// What loading asks of the program around it. The catalogue uses only the standard
// library; the program connects these before it loads.
struct CatalogueHooks {
    bool (*reserveTables)() = nullptr;  // further tables to reserve with the catalogue's own
                                        // (the pick table); false fails the load
    void (*setPointer)(int systemPointer) = nullptr;  // 3: the wait pointer, 1: the arrow
    void (*progress)() = nullptr;                     // now and then while the file is read: after
                                                      // each block read from it
};
extern CatalogueHooks catalogueHooks;

// Releases everything and sets the counts to 0, so that a test or tool can load again.
// The viewer never calls it: its catalogue lives until the process ends.
void ResetCatalogue();
