/*
 * Answers character lookups from two sorted tables taken in at build time. Bitmaps derived from
 * them at compile time answer for characters below U+10000; those above are looked for in the
 * tables themselves. StandardKanji uses both: the bitmap rules out characters that are no variant,
 * and a binary search finds the standard one for the rest.
 */
#include "addresses/FoldingTables.h"

#include <algorithm>
#include <array>
#include <cstdint>

namespace FoldingTables {
namespace {

constexpr char32_t Dashes[] = {
#include "DashCharacters.inc"
};

constexpr std::pair<char32_t, char32_t> Variants[] = {
#include "VariantKanji.inc"
};

// One bit per character of the Basic Multilingual Plane, so the common case costs one load.
using PlaneBits = std::array<std::uint64_t, 0x10000 / 64>;

// Entries from U+10000 up are left out, so callers must look in the table for those. As a key, 髙
// (U+9AD9, 39641) sets bit 25 of word 619.
template <typename Table, typename Key> constexpr PlaneBits BitsOf(const Table& table, Key key) {
    PlaneBits bits{};
    for (const auto& entry : table) {
        const char32_t c = key(entry);
        if (c < 0x10000) {
            bits[c / 64] |= std::uint64_t{1} << (c % 64);
        }
    }
    return bits;
}

constexpr PlaneBits DashBits = BitsOf(Dashes, [](char32_t c) { return c; });
constexpr PlaneBits VariantBits = BitsOf(Variants, [](const auto& entry) { return entry.first; });
constexpr PlaneBits StandardBits = BitsOf(Variants, [](const auto& entry) { return entry.second; });

constexpr bool InBits(const PlaneBits& bits, char32_t c) {
    return ((bits[c / 64] >> (c % 64)) & 1) != 0;
}

// The binary searches below rely on this order; a table out of order stops the build.
static_assert(std::is_sorted(std::begin(Dashes), std::end(Dashes)));
static_assert(std::is_sorted(std::begin(Variants), std::end(Variants)));

} // namespace

bool IsDash(char32_t c) {
    return c < 0x10000 ? InBits(DashBits, c) : std::binary_search(std::begin(Dashes), std::end(Dashes), c);
}

char32_t StandardKanji(char32_t c) {
    if (c < 0x10000 && !InBits(VariantBits, c)) {
        return c;
    }
    const auto* found = std::lower_bound(std::begin(Variants), std::end(Variants), c,
                                         [](const auto& entry, char32_t key) { return entry.first < key; });
    // The search stops at the first variant not below c, which may be another character, hence the
    // comparison.
    return found != std::end(Variants) && found->first == c ? found->second : c;
}

bool HasVariants(char32_t c) {
    if (c < 0x10000) {
        return InBits(StandardBits, c);
    }
    // The table is ordered by variant, so a standard character needs a pass through it.
    return std::any_of(std::begin(Variants), std::end(Variants), [c](const auto& entry) { return entry.second == c; });
}

std::span<const std::pair<char32_t, char32_t>> VariantKanji() {
    return Variants;
}

} // namespace FoldingTables
