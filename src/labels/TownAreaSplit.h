#pragma once

#include <cstddef>
#include <optional>
#include <string_view>

// How an address was split after its town area: by the list of ordinary codes, or before its first
// numeral (where the list does not know the town, or is the bundled sample).
enum class SplitWay { TownList, FirstNumeral };

// The name the tool writes: "town-list" or "first-numeral".
std::string_view SplitWayName(SplitWay way);

// Where a town area ends: the byte offset in the UTF-8 address after which the street number,
// building and room follow, and how that was found.
struct TownAreaEnd {
    std::size_t Offset;
    SplitWay Way;
};

// Where the town area of an address ends; empty when the address cannot be split.
class TownAreaSplit {
public:
    virtual ~TownAreaSplit() = default;
    virtual std::optional<TownAreaEnd> TownEnd(std::string_view address) const = 0;
};

// The split without the ordinary-codes list: the town area ends before the first Arabic numeral
// (half or full width) or before a kanji numeral that stands before 丁目, 丁, 番地, 番, 号, 地割 or
// 線. It takes a town area whose name holds such a numeral (札幌の「南4条西」) for its street number;
// the ordinary-codes lookup knows better and is used where it is there.
class PlainTownAreaSplit : public TownAreaSplit {
public:
    std::optional<TownAreaEnd> TownEnd(std::string_view address) const override;
};
