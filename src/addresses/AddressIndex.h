#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "addresses/AddressList.h"
#include "addresses/ListIdentity.h"

// The list of ordinary postal codes as one block of bytes that is read where it lies (mapped from
// its file or held in memory): the places in the list's order, the places ordered by code, the
// cities with their search keys, the town areas' search keys ordered within each city, and one
// table of strings. Every reference is checked before use, so a damaged block gives empty text,
// never a read outside it.
class AddressIndex {
public:
    static constexpr std::uint32_t NoString = 0xFFFFFFFF;

    struct Place {
        std::uint32_t Code;
        std::uint32_t City;
        std::uint32_t Town;
        std::uint32_t Base;
        std::uint32_t Note;
        std::uint32_t ReadingTown;
        std::uint32_t TownKey;
        std::uint32_t BuildingKey;
        std::uint32_t RangeFirst;
        std::uint32_t SubAreaFirst;
        std::uint16_t RangeCount;
        std::uint16_t SubAreaCount;
        std::uint8_t Kind;
        std::uint8_t NoteKind;
        std::uint8_t Padding[2];
    };
    struct City {
        std::uint32_t Prefecture;
        std::uint32_t Name;
        std::uint32_t ReadingPrefecture;
        std::uint32_t ReadingName;
        std::uint32_t TownFirst;
        std::uint32_t TownCount;
    };
    // A search key: a city's name or a town area's, and what it leads to.
    struct Key {
        std::uint32_t Text;
        std::uint32_t Target;
    };
    struct Range {
        std::uint32_t From;
        std::uint32_t To;
    };

    // Builds the block from the list's records.
    static std::string BuildImage(const std::vector<AddressRecord>& records, const ListIdentity& identity);
    // Checks the block's header, size and checksum; nothing when it is not a whole index of this
    // format for the list of that identity.
    static std::unique_ptr<AddressIndex> FromImage(std::shared_ptr<const void> owner, std::string_view image,
                                                   const ListIdentity& identity);

    std::span<const Place> Places() const { return places_; }
    // The place at a position; an empty place (code 0) outside the places.
    const Place& PlaceRecord(std::uint32_t at) const;
    std::span<const std::uint32_t> CodeOrder() const { return codeOrder_; }
    std::span<const City> Cities() const { return cities_; }
    std::span<const Key> CityKeys() const { return cityKeys_; }
    // Per city, keys of its town areas (Target: a place); the key of the places that name no town
    // area is empty and sorts first.
    std::span<const Key> TownKeys() const { return townKeys_; }
    std::span<const std::uint32_t> Prefectures() const { return prefectures_; }
    std::span<const Range> RangesOf(const Place& place) const;
    std::span<const std::uint32_t> SubAreasOf(const Place& place) const;
    std::string_view String(std::uint32_t reference) const;
    const City* CityOf(const Place& place) const {
        return place.City < cities_.size() ? &cities_[place.City] : nullptr;
    }
    std::size_t ImageSize() const { return image_.size(); }

private:
    AddressIndex() = default;

    std::shared_ptr<const void> owner_;
    std::string_view image_;
    std::span<const Place> places_;
    std::span<const std::uint32_t> codeOrder_;
    std::span<const City> cities_;
    std::span<const Key> cityKeys_;
    std::span<const Key> townKeys_;
    std::span<const std::uint32_t> prefectures_;
    std::span<const Range> ranges_;
    std::span<const std::uint32_t> subAreas_;
    std::string_view strings_;
};
