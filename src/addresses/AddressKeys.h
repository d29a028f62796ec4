#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "addresses/TownArea.h"

// The search keys that the list's names become, in AddressText's folded form, so that an
// address folded the same way finds them by its start.
namespace AddressKeys {

// A town area's name without a leading 大字 or 字, which people write or leave out.
std::string TownKey(std::string_view name);
// The same into key, whose room is used again.
void TownKey(std::string_view name, std::string& key);
// The folded text without a leading 大字 or 字.
std::string_view WithoutAza(std::string_view folded);
// Folded text without the words 大字, 小字 and 字 wherever they stand ("本庄町大字本庄" as
// "本庄町本庄"): the list leaves them out, people write them before any part of the town. End holds,
// for each byte kept, where its character ends in the text given.
struct WithoutAzaWords {
    std::string Text;
    std::vector<std::uint32_t> End;
    // The length of the text given that the first `length` bytes kept stand for.
    std::size_t SourceLength(std::size_t length) const { return length == 0 ? 0 : End[length - 1]; }
};
void DropAzaWords(std::string_view folded, WithoutAzaWords& bare);
// Kyoto's way of giving a place by the streets that cross there ("新町通四条上ル船屋町"): where the
// last direction word (上る, 下る, 東入, 西入 and their other spellings) ends, or 0 when there is
// none after a street's name.
std::size_t StreetDirectionsEnd(std::string_view folded);
// Street directions in one spelling, as the list's notes write them: 上ル, 上がる, あがる as 上る;
// 下ル, 下がる, さがる as 下る; 東入ル, 東入る as 東入 (西 alike); 通り as 通.
std::string StreetKey(std::string_view folded);
// A building's name without brackets ("ミッドランドスクエア（高層棟）" as "ミッドランドスクエア高層棟").
std::string BuildingKey(std::string_view folded);
// The city's name, and for a town or village of a county (郡) also its name without the county,
// for a ward of a city also its name without 市 (横浜鶴見区).
std::vector<std::string> CityKeys(std::string_view city);
// True for the notes of one building's floors.
inline bool IsBuildingFloor(TownArea::Note note) {
    return note == TownArea::Note::Floor || note == TownArea::Note::FloorUnknown;
}
// The length of the longest of the names (sorted) that is a proper prefix of the key, or 0.
std::size_t LongestNamePrefix(std::string_view key, std::span<const std::string_view> names);

} // namespace AddressKeys
