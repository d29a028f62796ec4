#include "addresses/AddressIndex.h"

#include <algorithm>
#include <cerrno>
#include <condition_variable>
#include <cstring>
#include <exception>
#include <functional>
#include <map>
#include <mutex>
#include <sched.h>
#include <span>
#include <system_error>
#include <thread>
#include <unistd.h>
#include <utility>

#include "addresses/AddressKeys.h"
#include "addresses/AddressListError.h"
#include "addresses/AddressText.h"
#include "addresses/TownArea.h"

namespace {

constexpr char Magic[8] = {'M', 'L', 'T', 'A', 'D', 'D', 'R', '\n'};
// Raised whenever the layout of the block or the folding of its keys changes; an index of another
// version is rebuilt.
constexpr std::uint32_t FormatVersion = 8;
// The body is checked in blocks of this size, each against its own checksum.
constexpr std::size_t BlockSize = 4096;
static_assert(BlockSize == std::size_t{1} << 12);

enum Section : std::size_t {
    PlacesSection,
    CodeOrderSection,
    CitiesSection,
    CityKeysSection,
    TownKeysSection,
    PrefecturesSection,
    RangesSection,
    SubAreasSection,
    StringsSection,
    SectionCount
};

struct SectionPlace {
    std::uint64_t Offset;
    std::uint64_t Count;
};

// The block: this header, the checksums of the body's blocks, then the body holding the sections
// (their offsets count from the body's start). The header's checksum covers the header itself (with
// the checksum as zero) and the table of block checksums.
struct Header {
    char Magic[8];
    std::uint32_t Version;
    std::uint32_t HeaderSize;
    ListIdentity Identity;
    std::uint64_t ImageSize;
    std::uint64_t Checksum;
    std::uint64_t BodyOffset;
    std::uint64_t BlockCount;
    std::uint64_t BlockSize;
    SectionPlace Sections[SectionCount];
};

std::uint64_t HeaderChecksum(Header header, std::string_view blockSums) {
    header.Checksum = 0;
    return HashBytes(blockSums, HashBytes(std::string_view(reinterpret_cast<const char*>(&header), sizeof header)));
}

// Eight bytes at a time, each word mixed in by one multiply; the last few bytes as one word.
std::uint32_t TextHash(std::string_view text) {
    constexpr std::uint64_t Multiplier = 0x9E3779B97F4A7C15ULL;
    std::uint64_t hash = text.size() * Multiplier;
    const char* at = text.data();
    std::size_t left = text.size();
    for (; left >= 8; at += 8, left -= 8) {
        std::uint64_t word;
        std::memcpy(&word, at, 8);
        hash = (hash ^ word) * Multiplier;
        hash ^= hash >> 29;
    }
    // The last bytes by whole loads, not byte by byte: the last 8 of a longer text
    // (overlapping what was mixed in), or the first and last 4, or 3 of the bytes.
    if (left != 0) {
        std::uint64_t word = 0;
        if (text.size() >= 8) {
            std::memcpy(&word, text.data() + text.size() - 8, 8);
        } else if (left >= 4) {
            std::uint32_t first;
            std::uint32_t last;
            std::memcpy(&first, at, 4);
            std::memcpy(&last, at + left - 4, 4);
            word = (std::uint64_t{first} << 32) | last;
        } else {
            word = (std::uint64_t{static_cast<unsigned char>(at[0])} << 16) |
                   (std::uint64_t{static_cast<unsigned char>(at[left / 2])} << 8) |
                   static_cast<unsigned char>(at[left - 1]);
        }
        hash = (hash ^ word) * Multiplier;
    }
    hash ^= hash >> 32;
    hash *= 0xBF58476D1CE4E5B9ULL;
    // Tables have fewer than 2^32 slots: the low half picks one and is kept in it.
    return static_cast<std::uint32_t>(hash ^ (hash >> 29));
}

// The texts of a table of strings found again by their hash: an open-addressing table whose slots
// hold a text's hash beside its name in the table (a reference or a number), so a probe reads a
// text only when it may match.
class TextSlots {
public:
    TextSlots() : slots_(1 << 10) {}

    // The name of this text: one found through textOf (the text of a name), or else the one added()
    // gives when it has added the text.
    template <typename TextOf, typename Added>
    std::uint32_t FindOrAdd(std::string_view text, std::uint32_t hash, const TextOf& textOf, const Added& added) {
        std::size_t slot = hash & (slots_.size() - 1);
        for (; slots_[slot].Name != AddressIndex::NoString; slot = (slot + 1) & (slots_.size() - 1)) {
            if (slots_[slot].Hash == hash && textOf(slots_[slot].Name) == text) {
                return slots_[slot].Name;
            }
        }
        const std::uint32_t name = added();
        slots_[slot] = {hash, name};
        if (++used_ * 2 > slots_.size()) {
            Grow();
        }
        return name;
    }
    // Fetches the slot of a text of this hash into the cache, so the texts about to be added wait
    // for memory together rather than one after the other.
    void Prefetch(std::uint32_t hash) const { __builtin_prefetch(&slots_[hash & (slots_.size() - 1)]); }
    // Room for about this many texts before the table grows; only while it is empty.
    void Reserve(std::size_t texts) {
        std::size_t slots = slots_.size();
        while (slots < texts * 2) {
            slots *= 2;
        }
        if (slots != slots_.size() && used_ == 0) {
            slots_.assign(slots, Slot{});
        }
    }
    // Emptied, with its room kept.
    void Clear() {
        std::fill(slots_.begin(), slots_.end(), Slot{});
        used_ = 0;
    }

private:
    void Grow() {
        std::vector<Slot> old(slots_.size() * 2);
        old.swap(slots_);
        for (const Slot& entry : old) {
            if (entry.Name != AddressIndex::NoString) {
                std::size_t slot = entry.Hash & (slots_.size() - 1);
                while (slots_[slot].Name != AddressIndex::NoString) {
                    slot = (slot + 1) & (slots_.size() - 1);
                }
                slots_[slot] = entry;
            }
        }
    }

    struct Slot {
        std::uint32_t Hash = 0;
        std::uint32_t Name = AddressIndex::NoString;
    };
    std::vector<Slot> slots_;
    std::size_t used_ = 0;
};

// The strings of the block, each stored once: a 16-bit length and its bytes, found again through
// their slots, so adding a string allocates nothing.
class StringTable {
public:
    // Room for this many bytes of strings and about this many strings, so neither the bytes nor
    // the slots are moved while they grow.
    void Reserve(std::size_t bytes, std::size_t strings) {
        bytes_.reserve(bytes);
        slots_.Reserve(strings);
    }

    // A text about to be added, with its hash.
    struct Pending {
        std::string_view Text;
        std::uint32_t Hash;
    };
    void Prefetch(std::uint32_t hash) const { slots_.Prefetch(hash); }

    // Texts are cut to 65,535 bytes.
    std::uint32_t Add(std::string_view text) {
        text = text.substr(0, 0xFFFF);
        return Add(Pending{text, TextHash(text)});
    }
    std::uint32_t Add(const Pending& pending) {
        const std::string_view text = pending.Text;
        if (text.empty()) {
            return AddressIndex::NoString;
        }
        return slots_.FindOrAdd(
            text, pending.Hash, [this](std::uint32_t reference) { return Get(reference); },
            [this, text] {
                const auto reference = static_cast<std::uint32_t>(bytes_.size());
                const auto length = static_cast<std::uint16_t>(text.size());
                bytes_.append(reinterpret_cast<const char*>(&length), sizeof length);
                bytes_.append(text);
                return reference;
            });
    }
    std::string_view Get(std::uint32_t reference) const {
        if (reference == AddressIndex::NoString) {
            return {};
        }
        std::uint16_t length;
        std::memcpy(&length, bytes_.data() + reference, sizeof length);
        return std::string_view(bytes_).substr(reference + sizeof length, length);
    }
    const std::string& Bytes() const { return bytes_; }

private:
    TextSlots slots_;
    std::string bytes_;
};

// The strings of a part of the list read on its own, each stored once and numbered. The block's
// table takes each when a place of the part first uses it, so it holds every text once and in the
// order the list first uses it, however the list was cut.
class PartStrings {
public:
    // The number of the text, or NoString for an empty one. Texts are cut to 65,535 bytes, as the
    // block's table cuts them.
    std::uint32_t Add(std::string_view text) {
        text = text.substr(0, 0xFFFF);
        if (text.empty()) {
            return AddressIndex::NoString;
        }
        const std::uint32_t hash = TextHash(text);
        return slots_.FindOrAdd(
            text, hash, [this](std::uint32_t number) { return Get(number); },
            [this, text, hash] {
                const auto number = static_cast<std::uint32_t>(hashes_.size());
                bytes_.append(text);
                ends_.push_back(static_cast<std::uint32_t>(bytes_.size()));
                hashes_.push_back(hash);
                return number;
            });
    }
    std::string_view Get(std::uint32_t number) const {
        if (number >= hashes_.size()) {
            return {};
        }
        const std::uint32_t start = number == 0 ? 0 : ends_[number - 1];
        return std::string_view(bytes_).substr(start, ends_[number] - start);
    }
    std::size_t Count() const { return hashes_.size(); }
    // The text of that number with its hash, to be added to the block's table.
    StringTable::Pending At(std::uint32_t number) const { return {Get(number), hashes_[number]}; }
    std::uint32_t HashAt(std::uint32_t number) const { return hashes_[number]; }
    // Emptied, with its room kept.
    void Clear() {
        slots_.Clear();
        bytes_.clear();
        ends_.clear();
        hashes_.clear();
    }

private:
    TextSlots slots_;
    std::string bytes_;
    std::vector<std::uint32_t> ends_;
    std::vector<std::uint32_t> hashes_;
};

// The places of one part of the list, read on any thread, with its own strings: every text a
// place refers to is a number of the part's strings, and its city one of the part's cities.
// Adding the part to the index is then adding the places with their cities and references
// looked up, each string of the part added to the block's table once.
struct PreparedPart {
    struct City {
        std::uint32_t Prefecture, Name, ReadingPrefecture, ReadingName;
    };
    PartStrings Strings;
    std::vector<AddressIndex::Place> Places;
    std::vector<City> Cities;
    std::vector<AddressIndex::Range> Ranges;
    std::vector<std::uint32_t> SubAreas;
    // As the index keeps them for all its places.
    std::vector<std::uint64_t> KeyPrefixes;
    std::vector<std::pair<std::uint32_t, std::string>> FloorKeys;
    // What reading the part threw, thrown again when the part's turn comes.
    std::exception_ptr Error;

    // Emptied for another part, its room kept: fresh memory for each part would cost a page
    // fault per page, more than the part's reading.
    void Clear() {
        Strings.Clear();
        Places.clear();
        Cities.clear();
        Ranges.clear();
        SubAreas.clear();
        KeyPrefixes.clear();
        FloorKeys.clear();
        Error = nullptr;
    }
};

// The 7 digits of a code, which the list's reader has checked.
std::uint32_t CodeValue(std::string_view code) {
    std::uint32_t value = 0;
    for (const char digit : code) {
        value = value * 10 + static_cast<std::uint32_t>(digit - '0');
    }
    return value;
}

// The first 8 bytes of a key as a big-endian number (0 after the key's end).
std::uint64_t PrefixOf(std::string_view text) {
    std::uint64_t prefix = 0;
    for (std::size_t i = 0; i < 8; ++i) {
        prefix = (prefix << 8) | (i < text.size() ? static_cast<unsigned char>(text[i]) : 0U);
    }
    return prefix;
}

// Reads one part of the list into its places: town areas read, keys made, texts added to the
// part's table. Touches nothing shared but the list's bytes, so parts are prepared side by side.
void PreparePart(std::string_view listBytes, AddressListPart part, bool ansi, const std::string& shownPath,
                 PreparedPart& prepared) {
    TownArea area;
    std::string key;
    std::string subKey;
    PartStrings& strings = prepared.Strings;
    prepared.Places.reserve((part.End - part.Begin) / 90);
    prepared.KeyPrefixes.reserve((part.End - part.Begin) / 90);
    ReadAddressRecords(listBytes, part, ansi, shownPath, [&](std::span<const AddressRecordView> records) {
        for (const AddressRecordView& record : records) {
            ParseTownArea(record.Town, record.City, area);
            if (area.Base.empty()) {
                key.clear();
            } else {
                AddressKeys::TownKey(area.Base, key);
            }
            // The list keeps each city's records together: most records are of the city before.
            // Its texts are added first, then the place's, as the block's table takes them.
            if (prepared.Cities.empty() || strings.Get(prepared.Cities.back().Name) != record.City ||
                strings.Get(prepared.Cities.back().Prefecture) != record.Prefecture) {
                prepared.Cities.push_back({strings.Add(record.Prefecture), strings.Add(record.City),
                                           strings.Add(record.ReadingPrefecture), strings.Add(record.ReadingCity)});
            }
            AddressIndex::Place place{};
            place.Code = CodeValue(record.Code);
            place.City = static_cast<std::uint32_t>(prepared.Cities.size() - 1);
            place.Town = strings.Add(record.Town);
            place.Base = area.Base == record.Town ? place.Town : strings.Add(area.Base);
            place.Note = strings.Add(area.NoteText);
            place.ReadingTown = strings.Add(record.ReadingTown);
            place.TownKey = AddressIndex::NoString;
            place.BuildingKey = AddressIndex::NoString;
            place.RangeFirst = static_cast<std::uint32_t>(prepared.Ranges.size());
            place.RangeCount = static_cast<std::uint16_t>(std::min<std::size_t>(area.Ranges.size(), 0xFFFF));
            for (std::size_t i = 0; i < place.RangeCount; ++i) {
                prepared.Ranges.push_back({area.Ranges[i].From, area.Ranges[i].To});
            }
            place.SubAreaFirst = static_cast<std::uint32_t>(prepared.SubAreas.size());
            place.SubAreaCount = static_cast<std::uint16_t>(std::min<std::size_t>(area.SubAreas.size(), 0xFFFF));
            for (std::size_t i = 0; i < place.SubAreaCount; ++i) {
                AddressKeys::TownKey(area.SubAreas[i], subKey);
                prepared.SubAreas.push_back(strings.Add(subKey));
            }
            place.Kind = static_cast<std::uint8_t>(area.TownKind);
            place.NoteKind = static_cast<std::uint8_t>(area.NoteKind);
            if (AddressKeys::IsBuildingFloor(area.NoteKind)) {
                prepared.FloorKeys.emplace_back(static_cast<std::uint32_t>(prepared.Places.size()), key);
                prepared.KeyPrefixes.push_back(0);
            } else {
                place.TownKey = key == area.Base ? place.Base : strings.Add(key);
                prepared.KeyPrefixes.push_back(PrefixOf(key));
            }
            prepared.Places.push_back(place);
        }
    });
}

// Runs here on this thread and there on another at the same time, when threads allow more than
// one and one can be had, else one after the other; returns when both are done, throwing what
// either threw.
void RunBothAtOnce(std::size_t threads, const std::function<void()>& here, const std::function<void()>& there) {
    std::exception_ptr thrown;
    std::jthread other;
    if (threads > 1) {
        try {
            other = std::jthread([&there, &thrown] {
                try {
                    there();
                } catch (...) {
                    thrown = std::current_exception();
                }
            });
        } catch (const std::system_error&) {
            // No thread to be had: both run here.
        }
    }
    here();
    if (other.joinable()) {
        other.join();
    } else {
        there();
    }
    if (thrown) {
        std::rethrow_exception(thrown);
    }
}

struct Builder {
    StringTable Strings;
    std::vector<AddressIndex::Place> Places;
    std::vector<AddressIndex::City> Cities;
    std::vector<AddressIndex::Range> Ranges;
    std::vector<std::uint32_t> SubAreas;
    std::vector<AddressIndex::Key> CityKeys;
    std::vector<AddressIndex::Key> TownKeys;
    std::vector<std::uint32_t> Prefectures;
    std::vector<std::uint32_t> CodeOrder;
    // Per place, the first 8 bytes of its town key as a big-endian number (0 after the key's
    // end): a number comparison orders most pairs of keys as their bytes do, without reading them.
    std::vector<std::uint64_t> KeyPrefixes;
    // The places of buildings' floors and their whole keys, whose town part is known only once
    // every town area of their city is.
    std::vector<std::pair<std::uint32_t, std::string>> FloorKeys;

    // Cities by prefecture and name.
    std::map<std::pair<std::string, std::string>, std::uint32_t> KnownCities;
    // Scratch room of AddPart: the reference in the block's table of each of a part's strings,
    // NoString until it is first used.
    std::vector<std::uint32_t> PartReferences;

    // The reference of a part's string, added to the table when it is first used. The texts are
    // thus added as the list first uses them, however it was cut: a part also holds texts no
    // place takes (the readings of a city that goes on from the part before), which are left out.
    std::uint32_t Reference(const PreparedPart& part, std::uint32_t number) {
        if (number == AddressIndex::NoString) {
            return number;
        }
        std::uint32_t& reference = PartReferences[number];
        if (reference == AddressIndex::NoString) {
            reference = Strings.Add(part.Strings.At(number));
        }
        return reference;
    }

    // The city of a part's place, as the place is added: that of the place before when it has the
    // same prefecture and name (the list keeps each city's records together), else one of those
    // met before, else a new one with the texts of this first place of it.
    std::uint32_t CityOf(const PreparedPart& part, const PreparedPart::City& city) {
        const std::string_view prefecture = part.Strings.Get(city.Prefecture);
        const std::string_view name = part.Strings.Get(city.Name);
        if (!Places.empty()) {
            const AddressIndex::City& last = Cities[Places.back().City];
            if (Strings.Get(last.Name) == name && Strings.Get(last.Prefecture) == prefecture) {
                return Places.back().City;
            }
        }
        const auto [found, added] = KnownCities.try_emplace({std::string(prefecture), std::string(name)}, 0);
        if (added) {
            found->second = static_cast<std::uint32_t>(Cities.size());
            Cities.push_back({Reference(part, city.Prefecture), Reference(part, city.Name),
                              Reference(part, city.ReadingPrefecture), Reference(part, city.ReadingName), 0, 0});
            if (std::find(Prefectures.begin(), Prefectures.end(), Cities.back().Prefecture) == Prefectures.end()) {
                Prefectures.push_back(Cities.back().Prefecture);
            }
        }
        return found->second;
    }

    // The places of a part, in its order, each with its texts added as a place of the whole list
    // would add them. The table's slots of the texts of the places a few ahead are fetched
    // meanwhile, so they are waited for together, not one by one.
    void AddPart(const PreparedPart& part) {
        constexpr std::size_t Ahead = 8;
        PartReferences.assign(part.Strings.Count(), AddressIndex::NoString);
        const auto fetch = [this, &part](std::size_t at) {
            if (at >= part.Places.size()) {
                return;
            }
            const AddressIndex::Place& place = part.Places[at];
            for (const std::uint32_t number : {place.Town, place.Base, place.Note, place.ReadingTown, place.TownKey}) {
                if (number != AddressIndex::NoString && PartReferences[number] == AddressIndex::NoString) {
                    Strings.Prefetch(part.Strings.HashAt(number));
                }
            }
        };
        for (std::size_t at = 0; at < Ahead; ++at) {
            fetch(at);
        }
        const auto placesBefore = static_cast<std::uint32_t>(Places.size());
        const auto rangesBefore = static_cast<std::uint32_t>(Ranges.size());
        std::uint32_t localCity = AddressIndex::NoString;
        std::uint32_t city = 0;
        for (std::size_t at = 0; at < part.Places.size(); ++at) {
            fetch(at + Ahead);
            AddressIndex::Place place = part.Places[at];
            if (place.City != localCity) {
                localCity = place.City;
                city = CityOf(part, part.Cities[localCity]);
            }
            place.City = city;
            place.Town = Reference(part, place.Town);
            place.Base = Reference(part, place.Base);
            place.Note = Reference(part, place.Note);
            place.ReadingTown = Reference(part, place.ReadingTown);
            place.RangeFirst += rangesBefore;
            const std::uint32_t subAreas = place.SubAreaFirst;
            place.SubAreaFirst = static_cast<std::uint32_t>(SubAreas.size());
            for (std::uint32_t i = 0; i < place.SubAreaCount; ++i) {
                SubAreas.push_back(Reference(part, part.SubAreas[subAreas + i]));
            }
            place.TownKey = Reference(part, place.TownKey);
            Places.push_back(place);
        }
        Ranges.insert(Ranges.end(), part.Ranges.begin(), part.Ranges.end());
        KeyPrefixes.insert(KeyPrefixes.end(), part.KeyPrefixes.begin(), part.KeyPrefixes.end());
        for (const auto& [at, key] : part.FloorKeys) {
            FloorKeys.emplace_back(placesBefore + at, key);
        }
    }

    // Per city with buildings' floors, the names of its town areas other than those floors, sorted
    // and each once, and where each city's names start (one more than the cities). Placed by city
    // first (counted), so each sort is of one city's few names; the other cities' names are never
    // looked at, so they are left out. Views into the table's texts, which stay put while no text
    // is added.
    std::vector<std::string_view> NamesBesideFloors(std::vector<std::uint32_t>& namesFirst) const {
        std::vector<std::uint8_t> withFloors(Cities.size(), 0);
        for (const auto& [at, key] : FloorKeys) {
            withFloors[Places[at].City] = 1;
        }
        const auto named = [&withFloors](const AddressIndex::Place& place) {
            return withFloors[place.City] != 0 && place.TownKey != AddressIndex::NoString;
        };
        namesFirst.assign(Cities.size() + 1, 0);
        for (const AddressIndex::Place& place : Places) {
            namesFirst[place.City + 1] += named(place) ? 1 : 0;
        }
        for (std::size_t city = 0; city < Cities.size(); ++city) {
            namesFirst[city + 1] += namesFirst[city];
        }
        std::vector<std::string_view> sortedNames(namesFirst.back());
        std::vector<std::uint32_t> nextName(namesFirst.begin(), namesFirst.end() - 1);
        for (const AddressIndex::Place& place : Places) {
            if (named(place)) {
                sortedNames[nextName[place.City]++] = Strings.Get(place.TownKey);
            }
        }
        std::size_t keptNames = 0;
        for (std::size_t city = 0; city < Cities.size(); ++city) {
            const auto first = sortedNames.begin() + namesFirst[city];
            const auto last = sortedNames.begin() + namesFirst[city + 1];
            std::sort(first, last);
            const auto unique = std::unique(first, last);
            namesFirst[city] = static_cast<std::uint32_t>(keptNames);
            // Moved down over the duplicates of the cities before; in place when there were none.
            const auto kept = sortedNames.begin() + static_cast<std::ptrdiff_t>(keptNames);
            if (kept != first) {
                std::move(first, unique, kept);
            }
            keptNames += static_cast<std::size_t>(unique - first);
        }
        namesFirst[Cities.size()] = static_cast<std::uint32_t>(keptNames);
        sortedNames.resize(keptNames);
        return sortedNames;
    }

    // Where each floor's town name ends in its key: the longest of its city's names it starts with.
    // A building's floors follow one another with the same key: it is looked up once.
    std::vector<std::size_t> FloorTownLengths(std::span<const std::string_view> names,
                                              const std::vector<std::uint32_t>& namesFirst) const {
        std::vector<std::size_t> townLengths;
        townLengths.reserve(FloorKeys.size());
        std::uint32_t lastCity = UINT32_MAX;
        std::string_view lastKey;
        std::size_t lastLength = 0;
        for (const auto& [at, key] : FloorKeys) {
            const std::uint32_t city = Places[at].City;
            if (city != lastCity || key != lastKey) {
                lastLength = AddressKeys::LongestNamePrefix(
                    key, names.subspan(namesFirst[city], namesFirst[city + 1] - namesFirst[city]));
                lastCity = city;
                lastKey = key;
            }
            townLengths.push_back(lastLength);
        }
        return townLengths;
    }

    // The search keys of buildings' floors. A building's record names its town area and the
    // building in one ("霞が関霞が関ビル"): the town area is the longest other name of the city it
    // starts with. The lengths are found while the names are looked at; the texts added after.
    void AddFloorKeys() {
        std::vector<std::uint32_t> namesFirst;
        const std::vector<std::size_t> townLengths = FloorTownLengths(NamesBesideFloors(namesFirst), namesFirst);
        for (std::size_t i = 0; i < FloorKeys.size(); ++i) {
            const auto& [at, key] = FloorKeys[i];
            AddressIndex::Place& place = Places[at];
            std::string_view townKey = key;
            if (const std::size_t town = townLengths[i]; town != 0) {
                place.BuildingKey = Strings.Add(AddressKeys::BuildingKey(townKey.substr(town)));
                townKey = townKey.substr(0, town);
                place.TownKey = Strings.Add(townKey);
            } else {
                place.TownKey = key == Strings.Get(place.Base) ? place.Base : Strings.Add(key);
            }
            KeyPrefixes[at] = PrefixOf(townKey);
        }
    }

    // A place to sort by its town key: the key's first bytes, the key and the place.
    struct SortedPlace {
        std::uint64_t Prefix;
        std::uint32_t Key;
        std::uint32_t Place;
    };

    // The places placed by city (counted, in the list's order), and where each city's start (one
    // more than the cities).
    std::vector<SortedPlace> PlacedByCity(std::vector<std::uint32_t>& cityFirst) const {
        cityFirst.assign(Cities.size() + 1, 0);
        for (const AddressIndex::Place& place : Places) {
            ++cityFirst[place.City + 1];
        }
        for (std::size_t city = 0; city < Cities.size(); ++city) {
            cityFirst[city + 1] += cityFirst[city];
        }
        std::vector<SortedPlace> sorted(Places.size());
        std::vector<std::uint32_t> next(cityFirst.begin(), cityFirst.end() - 1);
        for (std::size_t i = 0; i < Places.size(); ++i) {
            sorted[next[Places[i].City]++] = {KeyPrefixes[i], Places[i].TownKey, static_cast<std::uint32_t>(i)};
        }
        return sorted;
    }

    // The town keys in order, the city keys in order and the places ordered by code.
    void OrderKeys(std::size_t threads) {
        // Ordered by city, then key, then position in the list: placed by city first, then each
        // city's few places sorted on the keys' first bytes, their texts looked up only where those
        // are the same and the keys are two texts (the table holds each text once, so one
        // reference is one text).
        using Sorted = SortedPlace;
        std::vector<std::uint32_t> cityFirst;
        std::vector<Sorted> sorted = PlacedByCity(cityFirst);
        const auto before = [this](const Sorted& a, const Sorted& b) {
            if (a.Prefix != b.Prefix) {
                return a.Prefix < b.Prefix;
            }
            if (a.Key == b.Key) {
                return a.Place < b.Place;
            }
            const std::string_view textA = Strings.Get(a.Key);
            const std::string_view textB = Strings.Get(b.Key);
            return textA != textB ? textA < textB : a.Place < b.Place;
        };
        // Each city's places sorted, and its keys placed, on their own, so two halves of the
        // cities go side by side; with them the city keys sorted and the places ordered by code,
        // which read what no half writes.
        TownKeys.resize(sorted.size());
        const auto sortCities = [&](std::size_t first, std::size_t last) {
            for (std::size_t city = first; city < last; ++city) {
                const auto from = sorted.begin() + cityFirst[city];
                const auto to = sorted.begin() + cityFirst[city + 1];
                std::sort(from, to, before);
                for (auto entry = from; entry != to; ++entry) {
                    TownKeys[static_cast<std::size_t>(entry - sorted.begin())] = {Places[entry->Place].TownKey,
                                                                                  entry->Place};
                }
                if (to != from) {
                    Cities[city].TownFirst = cityFirst[city];
                    Cities[city].TownCount = cityFirst[city + 1] - cityFirst[city];
                }
            }
        };
        // The city where about half the places are behind.
        const auto half = static_cast<std::size_t>(
            std::lower_bound(cityFirst.begin(), cityFirst.end(), Places.size() / 2) - cityFirst.begin());
        const std::size_t middle = std::min(half, Cities.size());
        RunBothAtOnce(
            threads,
            [&] {
                sortCities(0, middle);
                SortCityKeys();
            },
            [&] {
                sortCities(middle, Cities.size());
                AddCodeOrder();
            });
    }

    void AddCityKeys() {
        for (std::size_t i = 0; i < Cities.size(); ++i) {
            const std::string name(Strings.Get(Cities[i].Name));
            for (const std::string& key : AddressKeys::CityKeys(name)) {
                CityKeys.push_back({Strings.Add(key), static_cast<std::uint32_t>(i)});
            }
        }
    }
    void SortCityKeys() {
        std::stable_sort(CityKeys.begin(), CityKeys.end(),
                         [this](const auto& a, const auto& b) { return Strings.Get(a.Text) < Strings.Get(b.Text); });
    }

    void AddCodeOrder() {
        // By code, then by the list's order: a stable counting sort on the code's low 12 bits,
        // then on its high 12 bits (a code of 7 digits is below 2^24), each pass in one sweep.
        constexpr std::size_t Bits = 12;
        constexpr std::uint32_t Mask = (1U << Bits) - 1;
        std::vector<std::uint32_t> byLow(Places.size());
        CodeOrder.resize(Places.size());
        std::vector<std::uint32_t> first(std::size_t{1} << Bits);
        const auto pass = [&](auto&& digit, auto&& source, std::vector<std::uint32_t>& target) {
            std::fill(first.begin(), first.end(), 0);
            for (std::size_t i = 0; i < Places.size(); ++i) {
                ++first[digit(source(i))];
            }
            std::uint32_t sum = 0;
            for (std::uint32_t& count : first) {
                sum += std::exchange(count, sum);
            }
            for (std::size_t i = 0; i < Places.size(); ++i) {
                const std::uint32_t place = source(i);
                target[first[digit(place)]++] = place;
            }
        };
        // The codes side by side, so the second pass's look-ups in random order stay in the cache.
        std::vector<std::uint32_t> codes(Places.size());
        for (std::size_t i = 0; i < Places.size(); ++i) {
            codes[i] = Places[i].Code;
        }
        const auto low = [&codes](std::uint32_t place) { return codes[place] & Mask; };
        const auto high = [&codes](std::uint32_t place) { return (codes[place] >> Bits) & Mask; };
        const auto inListOrder = [](std::size_t i) { return static_cast<std::uint32_t>(i); };
        const auto inLowOrder = [&byLow](std::size_t i) { return byLow[i]; };
        pass(low, inListOrder, byLow);
        pass(high, inLowOrder, CodeOrder);
    }
};

// The parts of the list prepared side by side, on this thread and on a few others when the list is
// long enough to be worth them, and handed to add one by one in the list's order on this thread,
// which prepares parts too while the next one to add is not ready. A part that could not be read
// throws here when its turn comes, so the first bad line of the list is the one named.
class PartsReading {
public:
    // The list is cut into parts of about partBytes each, however many threads read them, so the
    // block is the same whatever their number.
    PartsReading(std::string_view listBytes, const std::string& shownPath, std::size_t threads, std::size_t partBytes)
        : listBytes_(listBytes), shownPath_(shownPath), ansi_(IsAnsiAddressList(listBytes)),
          parts_(AddressListParts(listBytes,
                                  std::max<std::size_t>(listBytes.size() / std::max<std::size_t>(partBytes, 1), 1))),
          prepared_(parts_.size()), ready_(parts_.size(), false), mostBuffers_(threads * 2) {
        try {
            for (std::size_t i = 1; i < std::min(threads, parts_.size()); ++i) {
                helpers_.emplace_back([this] { Help(); });
            }
        } catch (...) {
            // No more threads to be had: the parts are prepared by those there are.
        }
    }
    // Stops the other threads and waits for them, however the parts were handed over.
    ~PartsReading() {
        {
            const std::lock_guard lock(mutex_);
            stop_ = true;
        }
        changed_.notify_all();
        helpers_.clear();
    }
    PartsReading(const PartsReading&) = delete;
    PartsReading& operator=(const PartsReading&) = delete;

    void Add(const std::function<void(const PreparedPart&)>& add) {
        for (std::size_t next = 0; next < parts_.size(); ++next) {
            std::unique_ptr<PreparedPart> part;
            for (;;) {
                {
                    std::unique_lock lock(mutex_);
                    if (ready_[next]) {
                        part = std::move(prepared_[next]);
                        break;
                    }
                }
                // Nothing to prepare, or no buffer to prepare it in: the part is being prepared.
                if (!PrepareNext(false)) {
                    std::unique_lock lock(mutex_);
                    changed_.wait(lock, [this, next] { return ready_[next]; });
                    part = std::move(prepared_[next]);
                    break;
                }
            }
            if (part->Error) {
                std::rethrow_exception(part->Error);
            }
            add(*part);
            part->Clear();
            {
                const std::lock_guard lock(mutex_);
                freeBuffers_.push_back(std::move(part));
            }
            changed_.notify_all();
        }
    }

private:
    void Help() {
        try {
            while (PrepareNext(true)) {
            }
        } catch (...) {
            // No buffer to be had (nothing was taken): the other threads prepare the rest.
        }
    }

    // Takes the next part no thread has taken and prepares it; false when none is left. A buffer for
    // it is taken first: a free one, a new one while there are fewer than the most, or else one
    // waited for, except on the thread that adds, as the buffers may all hold parts waiting for it.
    // Every part taken is thus prepared and handed over.
    bool PrepareNext(bool wait) {
        std::unique_ptr<PreparedPart> part;
        std::size_t at = 0;
        {
            std::unique_lock lock(mutex_);
            for (;;) {
                if (stop_ || unclaimed_ >= parts_.size()) {
                    return false;
                }
                if (!freeBuffers_.empty()) {
                    part = std::move(freeBuffers_.back());
                    freeBuffers_.pop_back();
                    break;
                }
                if (buffersMade_ < mostBuffers_) {
                    part = std::make_unique<PreparedPart>();
                    ++buffersMade_;
                    break;
                }
                if (!wait) {
                    return false;
                }
                changed_.wait(lock);
            }
            at = unclaimed_++;
        }
        try {
            PreparePart(listBytes_, parts_[at], ansi_, shownPath_, *part);
        } catch (...) {
            part->Error = std::current_exception();
        }
        {
            const std::lock_guard lock(mutex_);
            prepared_[at] = std::move(part);
            ready_[at] = true;
        }
        changed_.notify_all();
        return true;
    }

    const std::string_view listBytes_;
    const std::string& shownPath_;
    const bool ansi_;
    const std::vector<AddressListPart> parts_;
    std::mutex mutex_;
    std::condition_variable changed_;
    // Guarded by the mutex: the parts prepared and not yet added, the buffers of those added (to
    // reuse), how many buffers there are, and the first part no thread has taken.
    std::vector<std::unique_ptr<PreparedPart>> prepared_;
    std::vector<bool> ready_;
    std::vector<std::unique_ptr<PreparedPart>> freeBuffers_;
    std::size_t buffersMade_ = 0;
    const std::size_t mostBuffers_;
    std::size_t unclaimed_ = 0;
    bool stop_ = false;
    // Last, so they are stopped before anything they use is gone.
    std::vector<std::jthread> helpers_;
};

// As many threads as the processors this process may run on, up to 4, and only for a list long
// enough to be worth them.
std::size_t ThreadsFor(std::size_t listSize) {
    constexpr std::size_t MaxThreads = 4;
    // Below this, starting threads would cost more than they save.
    constexpr std::size_t BytesPerThread = 1 << 20;
    // A process held to fewer processors than the machine has (a container, taskset) counts those.
    std::size_t processors = std::thread::hardware_concurrency();
    cpu_set_t allowed;
    CPU_ZERO(&allowed);
    if (::sched_getaffinity(0, sizeof allowed, &allowed) == 0 && CPU_COUNT(&allowed) > 0) {
        processors = static_cast<std::size_t>(CPU_COUNT(&allowed));
    }
    return std::clamp<std::size_t>(std::min(processors, MaxThreads), 1,
                                   std::max<std::size_t>(listSize / BytesPerThread, 1));
}

// Where a section goes in the body: after the one before, at a multiple of 8 bytes.
template <typename Items>
void PlaceSection(std::size_t& bodySize, Header& header, Section section, const Items& items) {
    bodySize = (bodySize + 7) / 8 * 8;
    header.Sections[section] = {bodySize, items.size()};
    bodySize += items.size() * sizeof(items[0]);
}

// The bytes of a section that fall in [from, to) of the body.
template <typename Items>
void CopySection(char* body, std::size_t from, std::size_t to, const Header& header, Section section,
                 const Items& items) {
    const std::size_t start = header.Sections[section].Offset;
    const std::size_t low = std::max(start, from);
    const std::size_t high = std::min(start + items.size() * sizeof(items[0]), to);
    if (low < high) {
        std::memcpy(body + low, reinterpret_cast<const char*>(items.data()) + (low - start), high - low);
    }
}

// Every section of the image with what it holds, in the order they are laid out.
template <typename Visit> void EachSection(const Builder& builder, Visit&& visit) {
    visit(PlacesSection, builder.Places);
    visit(CodeOrderSection, builder.CodeOrder);
    visit(CitiesSection, builder.Cities);
    visit(CityKeysSection, builder.CityKeys);
    visit(TownKeysSection, builder.TownKeys);
    visit(PrefecturesSection, builder.Prefectures);
    visit(RangesSection, builder.Ranges);
    visit(SubAreasSection, builder.SubAreas);
    visit(StringsSection, builder.Strings.Bytes());
}

template <typename T>
bool SectionSpan(std::string_view image, const Header& header, Section section, std::span<const T>& span) {
    const SectionPlace place = header.Sections[section];
    if (place.Offset % alignof(T) != 0 || place.Offset > image.size() || place.Count > image.size() / sizeof(T) ||
        place.Count * sizeof(T) > image.size() - place.Offset) {
        return false;
    }
    span = std::span<const T>(reinterpret_cast<const T*>(image.data() + place.Offset), place.Count);
    return true;
}

// Reads that many bytes at that offset; false when the file holds fewer (it was cut short).
bool ReadFully(int descriptor, char* into, std::size_t size, std::size_t offset) {
    while (size != 0) {
        const ssize_t got = ::pread(descriptor, into, size, static_cast<off_t>(offset));
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got <= 0) {
            return false;
        }
        into += got;
        size -= static_cast<std::size_t>(got);
        offset += static_cast<std::size_t>(got);
    }
    return true;
}

// Closes a descriptor unless it was released to its next owner.
class FileCloser {
public:
    explicit FileCloser(int descriptor) : descriptor_(descriptor) {}
    ~FileCloser() {
        if (descriptor_ >= 0) {
            ::close(descriptor_);
        }
    }
    FileCloser(const FileCloser&) = delete;
    FileCloser& operator=(const FileCloser&) = delete;
    int Release() const { return std::exchange(descriptor_, -1); }

private:
    mutable int descriptor_;
};

} // namespace

namespace {

// The header of the image of the builder's tables, each section placed; the body's size in bodySize.
Header LaidOutHeader(const Builder& builder, const ListIdentity& identity, std::size_t& bodySize) {
    Header header{};
    std::memcpy(header.Magic, Magic, sizeof Magic);
    header.Version = FormatVersion;
    header.HeaderSize = sizeof(Header);
    header.Identity = identity;
    bodySize = 0;
    EachSection(builder, [&](Section section, const auto& items) { PlaceSection(bodySize, header, section, items); });
    bodySize = (bodySize + 7) / 8 * 8;
    header.BlockCount = (bodySize + BlockSize - 1) / BlockSize;
    header.BodyOffset = sizeof(Header) + header.BlockCount * sizeof(std::uint64_t);
    header.BlockSize = BlockSize;
    header.ImageSize = header.BodyOffset + bodySize;
    return header;
}

} // namespace

IndexImage AddressIndex::BuildImage(std::string_view listBytes, const std::string& shownPath,
                                    const ListIdentity& identity, std::size_t threads, std::size_t partBytes) {
    Builder builder;
    // About what the real list takes per record, and what its strings take per place; a list
    // with more or longer ones only grows the tables.
    const std::size_t records = listBytes.size() / 90;
    builder.Places.reserve(records);
    builder.KeyPrefixes.reserve(records);
    builder.Strings.Reserve(records * 64, records * 3 / 2);
    if (threads == 0) {
        threads = ThreadsFor(listBytes.size());
    }
    PartsReading(listBytes, shownPath, threads, partBytes).Add([&builder](const PreparedPart& part) {
        builder.AddPart(part);
    });
    if (builder.Places.empty()) {
        throw EAddressListError("郵便番号データ（住所）" + shownPath +
                                " に住所がありません。日本郵便から取得したファイルを置き直してください。");
    }
    builder.AddFloorKeys();
    builder.AddCityKeys();
    builder.OrderKeys(threads);

    // The sections are placed first, so the image is made once at its size and each section copied
    // straight into it.
    std::size_t bodySize = 0;
    Header header = LaidOutHeader(builder, identity, bodySize);
    // Written in two halves side by side, each zeroed (the gaps between sections stay so), its
    // sections copied in and its blocks summed: a fresh block of memory costs more to touch the
    // first time than to fill, so the halves share that too.
    IndexImage image{std::make_unique_for_overwrite<char[]>(header.ImageSize), header.ImageSize};
    char* const body = image.Bytes.get() + header.BodyOffset;
    char* const sums = image.Bytes.get() + sizeof(Header);
    const auto writeBlocks = [&](std::size_t first, std::size_t last) {
        const std::size_t from = first * BlockSize;
        const std::size_t to = std::min(last * BlockSize, bodySize);
        if (from >= to) {
            return;
        }
        std::memset(body + from, 0, to - from);
        EachSection(builder,
                    [&](Section section, const auto& items) { CopySection(body, from, to, header, section, items); });
        for (std::size_t i = first; i < last; ++i) {
            const std::uint64_t sum =
                HashBytes(std::string_view(body + i * BlockSize, std::min(BlockSize, bodySize - i * BlockSize)));
            std::memcpy(sums + i * sizeof sum, &sum, sizeof sum);
        }
    };
    const std::size_t halfOfBlocks = header.BlockCount / 2;
    RunBothAtOnce(
        threads, [&] { writeBlocks(0, halfOfBlocks); }, [&] { writeBlocks(halfOfBlocks, header.BlockCount); });
    header.Checksum = HeaderChecksum(header, std::string_view(sums, header.BlockCount * sizeof(std::uint64_t)));
    std::memcpy(image.Bytes.get(), &header, sizeof header);
    return image;
}

std::unique_ptr<AddressIndex> AddressIndex::FromImage(std::shared_ptr<const void> owner, std::string_view image,
                                                      const ListIdentity& identity, bool checked) {
    Header header;
    if (image.size() < sizeof header) {
        return nullptr;
    }
    std::memcpy(&header, image.data(), sizeof header);
    if (std::memcmp(header.Magic, Magic, sizeof Magic) != 0 || header.Version != FormatVersion ||
        header.HeaderSize != sizeof header || !(header.Identity == identity) || header.ImageSize != image.size() ||
        header.BlockSize != BlockSize || header.BodyOffset % 8 != 0 || header.BodyOffset > image.size() ||
        header.BlockCount > image.size() / sizeof(std::uint64_t) ||
        header.BodyOffset != sizeof header + header.BlockCount * sizeof(std::uint64_t) ||
        header.BlockCount != (image.size() - header.BodyOffset + BlockSize - 1) / BlockSize) {
        return nullptr;
    }
    const std::string_view table = image.substr(sizeof header, header.BodyOffset - sizeof header);
    if (header.Checksum != HeaderChecksum(header, table)) {
        return nullptr;
    }
    const std::string_view body = image.substr(header.BodyOffset);
    std::unique_ptr<AddressIndex> index(new AddressIndex);
    std::span<const char> strings;
    if (!SectionSpan(body, header, PlacesSection, index->places_) ||
        !SectionSpan(body, header, CodeOrderSection, index->codeOrder_) ||
        !SectionSpan(body, header, CitiesSection, index->cities_) ||
        !SectionSpan(body, header, CityKeysSection, index->cityKeys_) ||
        !SectionSpan(body, header, TownKeysSection, index->townKeys_) ||
        !SectionSpan(body, header, PrefecturesSection, index->prefectures_) ||
        !SectionSpan(body, header, RangesSection, index->ranges_) ||
        !SectionSpan(body, header, SubAreasSection, index->subAreas_) ||
        !SectionSpan(body, header, StringsSection, strings)) {
        return nullptr;
    }
    index->strings_ = std::string_view(strings.data(), strings.size());
    index->owner_ = std::move(owner);
    index->image_ = image;
    index->body_ = body.data();
    index->bodySize_ = body.size();
    index->blockSums_ =
        std::span<const std::uint64_t>(reinterpret_cast<const std::uint64_t*>(table.data()), header.BlockCount);
    index->blocks_ = std::make_unique<std::atomic<std::uint8_t>[]>(header.BlockCount);
    for (std::size_t i = 0; i < header.BlockCount; ++i) {
        index->blocks_[i].store(checked ? Ready : Unread, std::memory_order_relaxed);
    }
    return index;
}

std::unique_ptr<AddressIndex> AddressIndex::FromFile(int descriptor, std::size_t size, const ListIdentity& identity) {
    const FileCloser closer{descriptor};
    if (size < sizeof(Header)) {
        return nullptr;
    }
    // Memory for the whole image, which the system gives only as its blocks are read into it.
    auto bytes = std::shared_ptr<char[]>(new char[size]);
    Header header;
    if (!ReadFully(descriptor, bytes.get(), sizeof header, 0)) {
        return nullptr;
    }
    std::memcpy(&header, bytes.get(), sizeof header);
    // The table of checksums is read whole; FromImage checks it against the header.
    if (header.BodyOffset < sizeof header || header.BodyOffset > size ||
        !ReadFully(descriptor, bytes.get() + sizeof header, header.BodyOffset - sizeof header, sizeof header)) {
        return nullptr;
    }
    char* const body = bytes.get() + header.BodyOffset;
    std::unique_ptr<AddressIndex> index = FromImage(bytes, std::string_view(bytes.get(), size), identity);
    if (index) {
        index->file_ = closer.Release();
        index->fileBodyOffset_ = header.BodyOffset;
        index->loadedBody_ = body;
    }
    return index;
}

AddressIndex::~AddressIndex() {
    if (file_ >= 0) {
        ::close(file_);
    }
}

bool AddressIndex::IdentityOf(std::string_view start, ListIdentity& identity) {
    Header header;
    if (start.size() < sizeof header) {
        return false;
    }
    std::memcpy(&header, start.data(), sizeof header);
    if (std::memcmp(header.Magic, Magic, sizeof Magic) != 0 || header.Version != FormatVersion ||
        header.HeaderSize != sizeof header) {
        return false;
    }
    identity = header.Identity;
    return true;
}

std::size_t AddressIndex::HeaderSize() {
    return sizeof(Header);
}

bool AddressIndex::LoadBlock(std::size_t block) const {
    const std::size_t from = block * BlockSize;
    const std::size_t size = std::min(BlockSize, bodySize_ - from);
    if (file_ >= 0 && !ReadFully(file_, loadedBody_ + from, size, fileBodyOffset_ + from)) {
        return false;
    }
    return HashBytes(std::string_view(body_ + from, size)) == blockSums_[block];
}

void AddressIndex::CheckBlocks(std::size_t first, std::size_t last) const {
    for (std::size_t block = first; block <= last; ++block) {
        std::atomic<std::uint8_t>& state = blocks_[block];
        for (std::uint8_t seen = state.load(std::memory_order_acquire); seen != Ready;) {
            if (seen == Reading) {
                std::this_thread::yield();
                seen = state.load(std::memory_order_acquire);
            } else if (state.compare_exchange_weak(seen, Reading, std::memory_order_acquire)) {
                const bool whole = LoadBlock(block);
                state.store(whole ? Ready : Unread, std::memory_order_release);
                if (!whole) {
                    throw EIndexDamaged("郵便番号データ（住所）の索引が壊れています。作り直します。");
                }
                seen = Ready;
            }
        }
    }
}

const AddressIndex::Place& AddressIndex::PlaceRecord(std::uint32_t at) const {
    static const Place none{0, NoString, NoString, NoString, NoString, NoString, NoString, NoString,
                            0, 0,        0,        0,        0,        0,        {}};
    if (at >= places_.size()) {
        return none;
    }
    Check(&places_[at], sizeof(Place));
    return places_[at];
}

std::uint32_t AddressIndex::PlaceByCode(std::size_t rank) const {
    if (rank >= codeOrder_.size()) {
        return UINT32_MAX;
    }
    Check(&codeOrder_[rank], sizeof(std::uint32_t));
    return codeOrder_[rank];
}

const AddressIndex::City* AddressIndex::CityOf(const Place& place) const {
    if (place.City >= cities_.size()) {
        return nullptr;
    }
    Check(&cities_[place.City], sizeof(City));
    return &cities_[place.City];
}

std::span<const AddressIndex::Key> AddressIndex::TownKeysOf(const City& city) const {
    if (city.TownFirst > townKeys_.size() || city.TownCount > townKeys_.size() - city.TownFirst) {
        return {};
    }
    return Checked(townKeys_.subspan(city.TownFirst, city.TownCount));
}

std::span<const AddressIndex::Range> AddressIndex::RangesOf(const Place& place) const {
    if (place.RangeFirst > ranges_.size() || place.RangeCount > ranges_.size() - place.RangeFirst) {
        return {};
    }
    return Checked(ranges_.subspan(place.RangeFirst, place.RangeCount));
}

std::span<const std::uint32_t> AddressIndex::SubAreasOf(const Place& place) const {
    if (place.SubAreaFirst > subAreas_.size() || place.SubAreaCount > subAreas_.size() - place.SubAreaFirst) {
        return {};
    }
    return Checked(subAreas_.subspan(place.SubAreaFirst, place.SubAreaCount));
}

std::string_view AddressIndex::String(std::uint32_t reference) const {
    std::uint16_t length;
    if (reference == NoString || reference > strings_.size() || strings_.size() - reference < sizeof length) {
        return {};
    }
    // The length is checked (and read from the file) before it says how far the text goes.
    Check(strings_.data() + reference, sizeof length);
    std::memcpy(&length, strings_.data() + reference, sizeof length);
    const std::string_view text = strings_.substr(reference + sizeof length, length);
    Check(text.data(), text.size());
    return text;
}
