#pragma once

#include <cstddef>
#include <optional>
#include <string_view>

// Where the town area of an address ends: the byte offset in the UTF-8 address after which the
// street number, building and room follow. Empty when the address cannot be split.
class TownAreaSplit {
public:
    virtual ~TownAreaSplit() = default;
    virtual std::optional<std::size_t> TownEnd(std::string_view address) const = 0;
};

// The split without the ordinary-codes list: the town area ends before the first Arabic numeral
// (half or full width) or before a kanji numeral that stands before 丁目, 丁, 番地, 番, 号, 地割 or
// 線. It takes a town area whose name holds such a numeral (札幌の「南4条西」) for its street number;
// the ordinary-codes lookup knows better and is used where it is there.
class PlainTownAreaSplit : public TownAreaSplit {
public:
    std::optional<std::size_t> TownEnd(std::string_view address) const override;
};
