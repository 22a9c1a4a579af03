// The catalogue's memory. Every piece of it is one calloc (or the replaced call): the C
// library maps a large block of records on its own, and only the pages touched count.
// The blocks stay in the system's ordinary pages: asking for huge pages made a fresh
// process's load of a large file slower and less even (the kernel clears each huge page
// at its first touch) and rounded each block up to whole 2 MB pages.
#include "catalogue/record_store.h"

#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <limits>

#include "catalogue/catalogue_reader.h"

void* (*catalogueReserve)(std::size_t size) = nullptr;

namespace catalogue_detail {

RecordTables recordTables;

static_assert(sizeof(GameRecord) == 12, "a game in 12 bytes");

namespace {

constexpr unsigned SMALLEST_SHIFT = 6;  // 64 records
constexpr unsigned LARGEST_SHIFT = 28;
constexpr long long BLOCKS_A_FILE = 16;

std::size_t BlockSize() { return std::size_t{1} << recordTables.blockShift; }

// Records whose pages are made present at once, a part of a block at a time, ahead of
// the writes.
constexpr std::size_t READY_RECORDS = std::size_t{1} << 16;

// The pages of these bytes made present at once, where the system can: one call instead
// of a fault at the first write to each page. Only an advice; without it the pages come
// one by one as before.
void Prefault(void* block, std::size_t bytes)
{
#if defined(MADV_POPULATE_WRITE)
    const auto page = static_cast<std::uintptr_t>(::sysconf(_SC_PAGESIZE));
    const auto from = (reinterpret_cast<std::uintptr_t>(block) + page - 1) & ~(page - 1);
    const auto to = (reinterpret_cast<std::uintptr_t>(block) + bytes) & ~(page - 1);
    if (to > from)
        ::madvise(reinterpret_cast<void*>(from), to - from, MADV_POPULATE_WRITE);
#else
    (void)block;
    (void)bytes;
#endif
}

}  // namespace

void* ReserveMemory(std::size_t bytes)
{
    if (catalogueReserve != nullptr) {
        return catalogueReserve(bytes);
    }
    return std::calloc(1, bytes);
}

void RecordStore::Plan(long long most)
{
    unsigned shift = SMALLEST_SHIFT;
    while (shift < LARGEST_SHIFT && (static_cast<long long>(1) << shift) * BLOCKS_A_FILE < most)
        ++shift;
    recordTables.blockShift = shift;
    if (spareCount_ > 0 && spareSize_ != BlockSize())
        DropSpares();
    blocks_ = 0;
    current_ = nullptr;
    used_ = capacity_ = ready_ = 0;
    count_ = 0;
}

void RecordStore::Ready()
{
    const std::size_t upTo = std::min(capacity_, ready_ + READY_RECORDS);
    Prefault(current_ + ready_, (upTo - ready_) * sizeof(GameRecord));
    ready_ = upTo;
}

GameRecord* RecordStore::TakeFurther(std::uint32_t& number, bool& lastInBlock)
{
    if (used_ < capacity_) {
        Ready();
        return Take(number, lastInBlock);
    }
    // The numbers stay below the largest, which a bowl link keeps as none.
    if (blocks_ == MAX_RECORD_BLOCKS || count_ == std::numeric_limits<std::uint32_t>::max() - 1)
        return nullptr;
    const std::size_t size = BlockSize();
    GameRecord* block = nullptr;
    if (spareCount_ > 0) {
        // Every record is written whole when it is taken: the old bytes need no clearing.
        block = spares_[0];
        std::memmove(spares_, spares_ + 1,
                     sizeof spares_[0] * static_cast<std::size_t>(--spareCount_));
        spares_[spareCount_] = nullptr;
    } else {
        block = static_cast<GameRecord*>(ReserveMemory(size * sizeof(GameRecord)));
        if (block == nullptr)
            return nullptr;
    }
    recordTables.blocks[blocks_++] = block;
    current_ = block;
    used_ = 0;
    capacity_ = size;
    ready_ = 0;
    Ready();
    return Take(number, lastInBlock);
}

void RecordStore::GiveBack()
{
    --used_;
    --count_;
}

void RecordStore::Clear()
{
    for (int k = 0; k < blocks_; ++k) {
        std::free(recordTables.blocks[k]);
        recordTables.blocks[k] = nullptr;
    }
    blocks_ = 0;
    DropSpares();
    current_ = nullptr;
    used_ = capacity_ = ready_ = 0;
    count_ = 0;
}

void RecordStore::Recycle()
{
    // The load's blocks go after any spares still kept, in the order they were made.
    for (int k = 0; k < blocks_; ++k) {
        if (spareCount_ < MAX_RECORD_BLOCKS && (spareCount_ == 0 || spareSize_ == BlockSize())) {
            spares_[spareCount_++] = recordTables.blocks[k];
            spareSize_ = BlockSize();
        } else {
            std::free(recordTables.blocks[k]);
        }
        recordTables.blocks[k] = nullptr;
    }
    blocks_ = 0;
    current_ = nullptr;
    used_ = capacity_ = ready_ = 0;
    count_ = 0;
}

void RecordStore::DropSpares()
{
    for (int k = 0; k < spareCount_; ++k) {
        std::free(spares_[k]);
        spares_[k] = nullptr;
    }
    spareCount_ = 0;
}

}  // namespace catalogue_detail

const GameRecord* GameRecord::FirstOfNextBlock() const
{
    // This is the last record of its block: the first of the next block follows it.
    using catalogue_detail::recordTables;
    const std::size_t last = (std::size_t{1} << recordTables.blockShift) - 1;
    for (int k = 0; k + 1 < catalogue_detail::MAX_RECORD_BLOCKS; ++k)
        if (recordTables.blocks[k] != nullptr && recordTables.blocks[k] + last == this)
            return recordTables.blocks[k + 1];
    return nullptr;
}
