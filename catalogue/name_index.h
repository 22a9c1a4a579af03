// The loader's private index of names: a name's 16 bytes (a name field holds at most 16,
// zero after the text) hashed into a small open table of slots, each the key and the
// index it stands for. The catalogue's tables and their order are kept exactly as
// without it. Internal to the catalogue.
#pragma once

#include <cstdint>
#include <cstring>

namespace catalogue_detail {

struct NameKey {
    std::uint64_t a, b;
};

inline NameKey KeyOf(const char* name)
{
    NameKey k{};
    std::memcpy(&k.a, name, 8);
    std::memcpy(&k.b, name + 8, 8);
    return k;
}

inline bool SameKey(const NameKey& x, const NameKey& y) { return ((x.a ^ y.a) | (x.b ^ y.b)) == 0; }

// The high half of a multiplicative hash: its top bits depend on every byte of the key.
inline std::uint32_t HashOf(const NameKey& k)
{
    const std::uint64_t h = (k.a + ((k.b << 31) | (k.b >> 33))) * 0x9E3779B97F4A7C15ull;
    return static_cast<std::uint32_t>(h >> 32);
}

// Fewer than Slots names (a power of two), each with the index it was added with.
template <int Slots> class NameIndex {
    static_assert(Slots >= 2 && (Slots & (Slots - 1)) == 0);
    static constexpr int BITS = __builtin_ctz(Slots);
    // A hash's first slot: its top bits.
    static std::uint32_t Start(std::uint32_t hash) { return hash >> (32 - BITS); }

public:
    NameIndex()
    {
        for (Slot& s : slots_)
            s.index = -1;
    }

    // The index stored for the name, or -1.
    int Find(const NameKey& key, std::uint32_t hash) const
    {
        for (std::uint32_t s = Start(hash);; s = (s + 1) & (Slots - 1)) {
            const Slot& slot = slots_[s];
            if (SameKey(slot.key, key))
                return slot.index;
            if (slot.index < 0)
                return -1;
        }
    }
    // Enters a name not yet there.
    void Add(const NameKey& key, std::uint32_t hash, int index)
    {
        std::uint32_t s = Start(hash);
        while (slots_[s].index >= 0)
            s = (s + 1) & (Slots - 1);
        slots_[s].key = key;
        slots_[s].index = index;
    }

private:
    // An empty slot's key is all zero, the key of the empty name: its index, -1, tells.
    struct Slot {
        NameKey key;
        std::int32_t index;
    };
    Slot slots_[Slots] = {};
};

}  // namespace catalogue_detail
