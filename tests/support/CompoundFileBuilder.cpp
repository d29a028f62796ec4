/*
 * Composes a compound file in memory as a header, one allocation table sector and as many
 * directory sectors as the names need. Entry makes the 128-byte directory records and Put writes
 * the numbers in them, in the header and in the table. The single table sector has 128 slots, one
 * of them its own, which leaves room for 127 directory sectors, or 507 names beside the root.
 */
#include "CompoundFileBuilder.h"

#include <algorithm>
#include <cstdint>

namespace {

constexpr std::size_t SectorBytes = 512;
constexpr std::uint32_t EndOfChain = 0xFFFFFFFEu;
constexpr std::uint32_t TableSector = 0xFFFFFFFDu;
constexpr std::uint32_t Free = 0xFFFFFFFFu;

// Writes the low bytes of the value, least significant first: 0xFFFE in two bytes becomes FE FF.
// The string must already reach to at + width, as nothing is appended.
void Put(std::string& bytes, std::size_t at, std::uint64_t value, std::size_t width) {
    for (std::size_t i = 0; i < width; ++i) {
        bytes[at + i] = static_cast<char>(value >> (8 * i) & 0xFF);
    }
}

// Each name byte becomes the low half of a UTF-16 unit, which is right for ASCII names only. Names
// are cut at 31 characters to leave room for the terminator, which the length field counts too:
// "Root Entry" gives (10 + 1) * 2 = 22.
std::string Entry(const std::string& name, int type) {
    std::string entry(128, '\0');
    for (std::size_t i = 0; i < name.size() && i < 31; ++i) {
        entry[i * 2] = name[i];
    }
    Put(entry, 64, (std::min<std::size_t>(name.size(), 31) + 1) * 2, 2);
    entry[66] = static_cast<char>(type);
    Put(entry, 68, Free, 4);
    Put(entry, 72, Free, 4);
    Put(entry, 76, Free, 4);
    return entry;
}

} // namespace

std::string BuildCompoundFile(const std::vector<std::string>& streamNames) {
    std::vector<std::string> entries{Entry("Root Entry", 5)};
    for (const std::string& name : streamNames) {
        entries.push_back(Entry(name, 2));
    }
    // Rounds up to whole sectors of four entries: a root and four streams make five entries, so (5
    // + 3) / 4 = 2 sectors.
    const std::size_t directorySectors = (entries.size() + 3) / 4;
    std::string header(SectorBytes, '\0');
    header.replace(0, 8, "\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1");
    Put(header, 0x18, 0x3E, 2);
    Put(header, 0x1A, 3, 2);
    Put(header, 0x1C, 0xFFFE, 2);
    Put(header, 0x1E, 9, 2);
    Put(header, 0x20, 6, 2);
    Put(header, 0x2C, 1, 4);
    Put(header, 0x30, 1, 4);
    Put(header, 0x38, 4096, 4);
    Put(header, 0x3C, EndOfChain, 4);
    Put(header, 0x44, EndOfChain, 4);
    for (std::size_t i = 0; i < 109; ++i) {
        Put(header, 0x4C + i * 4, i == 0 ? 0 : Free, 4);
    }
    // Sector 0 is the allocation table; the directory follows from sector 1, one chain.
    std::string table(SectorBytes, '\xFF');
    Put(table, 0, TableSector, 4);
    // Each slot names the sector that follows. With two directory sectors, slot 1 holds 2 and slot
    // 2 holds EndOfChain; the slots after them keep the 0xFF fill, which reads as Free.
    for (std::size_t sector = 1; sector <= directorySectors; ++sector) {
        Put(table, sector * 4, sector == directorySectors ? EndOfChain : sector + 1, 4);
    }
    std::string directory;
    for (const std::string& entry : entries) {
        directory += entry;
    }
    directory.resize(directorySectors * SectorBytes, '\0');
    return header + table + directory;
}
