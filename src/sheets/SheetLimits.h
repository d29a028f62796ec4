#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

// What a customer file may cost, stated once: every limit is what the largest list we accept
// needs (Excel's largest sheet, cells as long as Excel allows), so a real list never meets one,
// and a file beyond one is refused before it is read whole.
namespace SheetLimits {

// A file is read into memory and its cells are kept by 31-bit offsets.
constexpr std::uint64_t FileBytes = (std::uint64_t{1} << 31) - 1;
// Excel's longest cell, in characters.
constexpr std::size_t CellCharacters = 32767;
// Excel's largest sheet.
constexpr std::size_t Rows = 1048576;
constexpr std::size_t Columns = 16384;
// The cells a sheet's table may hold, empty ones between cells included: Excel's rows at 64
// columns each, far beyond any customer list.
constexpr std::size_t Cells = Rows * 64;
// The XML of a sheet of that size: its text (within FileBytes) and the markup around each cell
// (a workbook we write ourselves takes about 540 MB for a million rows).
constexpr std::uint64_t PartBytes = std::uint64_t{4} << 30;
// One row, or one shared string, of a sheet's XML.
constexpr std::size_t ItemBytes = std::size_t{64} << 20;
// Deflate packs real XML ten or twenty times; a part that would grow more than this from its
// compressed bytes is a bomb, not a sheet. Small parts may be any shape.
constexpr std::uint64_t InflationRatio = 100;
constexpr std::uint64_t InflationGrace = std::uint64_t{1} << 20;

// True when the UTF-8 text has more characters than a cell may hold (continuation bytes are not
// counted, so malformed text is measured too).
inline bool IsCellTooLong(std::string_view utf8) {
    if (utf8.size() <= CellCharacters) {
        return false;
    }
    std::size_t characters = 0;
    for (const char c : utf8) {
        characters += (static_cast<unsigned char>(c) & 0xC0) != 0x80 ? 1 : 0;
    }
    return characters > CellCharacters;
}

} // namespace SheetLimits
