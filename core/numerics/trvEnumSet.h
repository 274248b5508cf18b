#pragma once

#include <cstdint>
#include <initializer_list>

namespace trv {

// A set of the values of a plain enumeration whose ordinals lie in 0..63,
// stored as a bit mask (bit n for ordinal n), like the bit sets of the
// stored formats and flag bytes it stands for.
template <typename E> class TEnumSet
{
public:
    constexpr TEnumSet() = default;
    constexpr TEnumSet(std::initializer_list<E> values)
    {
        for (E v : values)
            FBits |= Bit(v);
    }
    static constexpr TEnumSet FromBits(uint64_t bits)
    {
        TEnumSet s;
        s.FBits = bits;
        return s;
    }

    constexpr bool Contains(E v) const
    {
        return (static_cast<int>(v) >= 0 && static_cast<int>(v) < 64) && (FBits & Bit(v)) != 0;
    }
    constexpr void Include(E v) { FBits |= Bit(v); }
    constexpr void Exclude(E v) { FBits &= ~Bit(v); }
    constexpr bool IsEmpty() const { return FBits == 0; }
    constexpr uint64_t Bits() const { return FBits; }
    // True when every member of Other is in this set.
    constexpr bool ContainsAll(TEnumSet other) const { return (FBits & other.FBits) == other.FBits; }

    constexpr TEnumSet operator|(TEnumSet o) const { return FromBits(FBits | o.FBits); }
    constexpr TEnumSet operator&(TEnumSet o) const { return FromBits(FBits & o.FBits); }
    constexpr bool operator==(const TEnumSet&) const = default;

private:
    static constexpr uint64_t Bit(E v) { return uint64_t(1) << static_cast<int>(v); }
    uint64_t FBits = 0;
};

} // namespace trv
