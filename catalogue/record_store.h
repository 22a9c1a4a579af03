// The catalogue's memory: its tables, bowl entries and the game records, which come
// from blocks of one size for a load, chosen from the file's size. Internal to the
// catalogue.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "catalogue/catalogue.h"

namespace catalogue_detail {

// Zero-filled memory of the given size that std::free releases, or nullptr: the one
// call through which the catalogue reserves any memory (catalogueReserve, where a test
// replaced it).
void* ReserveMemory(std::size_t bytes);

// The fewest file bytes an accepted game takes: its line reaches the first score's
// first column. So a file of n bytes holds at most n / this many games.
constexpr long long LEAST_GAME_BYTES = 43;

// Writes a record, and reads the numbers it keeps, for the loader.
struct RecordAccess {
    struct Fields {
        int bowl, team1, team2;  // numbers of the names in the order first met
        int score1, score2;
        int season;  // yearIndex slot
        int month, day;
    };
    static void Write(GameRecord& r, const Fields& f, bool lastInBlock)
    {
        // Made whole in registers, then stored at once: the record's memory is fresh.
        GameRecord made;
        made.bowl_ = static_cast<std::uint32_t>(f.bowl) & 0x3Fu;
        made.team1_ = static_cast<std::uint32_t>(f.team1) & 0x7Fu;
        made.team2_ = static_cast<std::uint32_t>(f.team2) & 0x7Fu;
        made.score1_ = static_cast<std::uint32_t>(f.score1 + 9) & 0x7Fu;
        made.season_ = static_cast<std::uint32_t>(f.season) & 0x1Fu;
        made.score2_ = static_cast<std::uint32_t>(f.score2 + 9) & 0x7Fu;
        made.month_ = static_cast<std::uint32_t>(f.month + 9) & 0x7Fu;
        made.day_ = static_cast<std::uint32_t>(f.day + 9) & 0x7Fu;
        made.continues_ = 0;
        made.lastInBlock_ = lastInBlock ? 1u : 0u;
        made.nextInBowl_ = 0;
        std::memcpy(static_cast<void*>(&r), &made, sizeof made);
    }
    static void Continue(GameRecord& r) { r.continues_ = 1; }
    static void LinkBowl(GameRecord& r, std::uint32_t next) { r.nextInBowl_ = next + 1; }
    static int Team1(const GameRecord& r) { return static_cast<int>(r.team1_); }
    static int Team2(const GameRecord& r) { return static_cast<int>(r.team2_); }
};

// The records of a load, handed out one at a time in file order from blocks of
// 1 << recordTables.blockShift records; a record's number is its place in that order.
// They live until Clear: the viewer's catalogue lives until the process ends, so the
// store has no destructor to run at exit.
class RecordStore {
public:
    // Chooses the block size for a load of at most `most` records: about a sixteenth
    // of them, at least 64. Blocks kept from the load before of another size go.
    void Plan(long long most);
    // The next record, to be written whole, and its number; nullptr when there is no
    // memory for it.
    GameRecord* Take(std::uint32_t& number, bool& lastInBlock)
    {
        if (used_ < ready_) {
            number = count_++;
            lastInBlock = used_ + 1 == capacity_;
            return &current_[used_++];
        }
        return TakeFurther(number, lastInBlock);
    }
    // Gives back the record taken last, when nothing came of it.
    void GiveBack();
    // Records handed out.
    std::uint32_t count() const { return count_; }
    // Releases every record.
    void Clear();
    // Keeps the blocks for the next load to fill again, in the order they were made: a
    // load after a load reuses the pages the one before had faulted in.
    void Recycle();
    // Releases the blocks kept that the load did not fill again.
    void DropSpares();

private:
    GameRecord* TakeFurther(std::uint32_t& number, bool& lastInBlock);
    // The next part of the current block's pages made present.
    void Ready();

    int blocks_ = 0;                              // blocks in recordTables.blocks
    GameRecord* spares_[MAX_RECORD_BLOCKS] = {};  // kept by Recycle, in order
    int spareCount_ = 0;
    std::size_t spareSize_ = 0;  // records of each spare block
    GameRecord* current_ = nullptr;
    std::size_t used_ = 0;
    std::size_t capacity_ = 0;
    std::size_t ready_ = 0;  // records of the block whose pages are present
    std::uint32_t count_ = 0;
};

}  // namespace catalogue_detail
