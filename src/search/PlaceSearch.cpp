/*
 * Parses the query once, then goes through every place in the address book's index and sorts the
 * matching ones into one bucket per rank. City texts are folded up front because many places share
 * them; a town area's text is folded only after a cheap look for the query's kanji in the unfolded
 * text. The buckets are then joined, best rank first, and cut at the limit.
 */
#include "search/PlaceSearch.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <optional>
#include <unicode/utf8.h>

#include "addresses/AddressIndex.h"
#include "addresses/FoldingTables.h"
#include "search/SearchQuery.h"
#include "search/TextFolding.h"

namespace {

// The kanji of a query's words that every place they are found in holds as written: those of a
// word as folded for names and for addresses both, into which no variant folds.
std::vector<std::string> KanjiEveryPlaceHolds(const SearchQuery& query) {
    std::vector<std::string> kanji;
    for (const QueryWord& word : query.Words()) {
        for (std::size_t at = 0; at < word.Text.size();) {
            const std::size_t from = at;
            UChar32 c = 0;
            U8_NEXT(word.Text.data(), at, word.Text.size(), c);
            const std::string character = word.Text.substr(from, at - from);
            // A kanji with variants may be written differently in the list, so its absence proves
            // nothing. One missing from the address form cannot be demanded either: 二丁目 becomes
            // "2-" there, so none of its three kanji is required.
            if (c >= 0x4E00 && c <= 0x9FFF && !FoldingTables::HasVariants(static_cast<char32_t>(c)) &&
                word.AddressText.find(character) != std::string::npos) {
                kanji.push_back(character);
            }
        }
    }
    return kanji;
}

// Seven digits with leading zeros, so that a prefix compares rightly: 600000 becomes "0600000",
// which starts with "060".
std::string CodeText(std::uint32_t code) {
    std::array<char, 16> text{};
    std::snprintf(text.data(), text.size(), "%07u", static_cast<unsigned>(code));
    return text.data();
}

// One city's texts, folded once for all its places.
struct FoldedCity {
    std::string Prefecture;
    std::string Name;
    std::string Reading;
    // Prefecture and city name unfolded, for the kanji check that comes before folding.
    std::string RawText;
};

// One place's texts as they are compared: its address (prefecture, city, town area's name) folded
// as addresses are, where the city's name and the town area's start, and its readings folded.
struct FoldedPlace {
    std::string Address;
    // Byte offsets into Address, which let a query match from the city or the town area on, with
    // the parts before it left out.
    std::size_t CityStart = 0;
    std::size_t TownStart = 0;
    std::string Reading;
    std::string TownReading;
};

// Ranks places against one query. It reuses its buffers from place to place, so one matcher serves
// one thread at a time, and it must not outlive the index and query it refers to.
class PlaceMatcher {
public:
    PlaceMatcher(const AddressIndex& index, const SearchQuery& query)
        : index_(index), query_(query), joinedAddress_(TextFolding::FoldAddressWords(query.Joined())),
          kanji_(KanjiEveryPlaceHolds(query)) {}

    // The rank of the place, or nothing when some word is not in it.
    std::optional<MatchRank> Rank(const AddressIndex::Place& place, const FoldedCity& folded) {
        // Must stay ahead of Fold: it spares the folding of places that cannot match.
        if (!HoldsKanji(place, folded)) {
            return std::nullopt;
        }
        Fold(place, folded);
        const std::string code = CodeText(place.Code);
        bool allInName = true;
        bool allInNameOrReading = true;
        bool someInNameOrReading = false;
        // Each word has to be found somewhere, or the place is out. The flags gather where the
        // words were found: with 札幌 in the address and 060 only in the code, the place ranks as
        // PartlyName.
        for (const QueryWord& word : query_.Words()) {
            const bool inName = place_.Address.find(word.AddressText) != std::string::npos;
            // Addresses are searched for the address form of the word, readings for its plain
            // folded form, because the two texts are folded differently.
            const bool inReading = !inName && place_.Reading.find(word.Text) != std::string::npos;
            const bool inCode = !word.CodeDigits.empty() && code.starts_with(word.CodeDigits);
            if (!inName && !inReading && !inCode) {
                return std::nullopt;
            }
            allInName = allInName && inName;
            allInNameOrReading = allInNameOrReading && (inName || inReading);
            someInNameOrReading = someInNameOrReading || inName || inReading;
        }
        if (!allInNameOrReading) {
            return someInNameOrReading ? MatchRank::PartlyName : MatchRank::AddressOrCode;
        }
        const std::string_view address = place_.Address;
        const std::string_view fromCity = address.substr(place_.CityStart);
        const std::string_view town = address.substr(place_.TownStart);
        // The town area's reading counts as a whole name by itself; the full reading with
        // prefecture and city is not compared here.
        if (address == joinedAddress_ || fromCity == joinedAddress_ || (!town.empty() && town == joinedAddress_) ||
            place_.TownReading == query_.Joined()) {
            return MatchRank::WholeName;
        }
        if (!allInName) {
            return MatchRank::Reading;
        }
        // The words are compared in the order typed: 中央区 札幌市 finds 札幌市中央区 but gets Name, not
        // NameStart.
        const bool start = address.starts_with(joinedAddress_) || fromCity.starts_with(joinedAddress_) ||
                           (!town.empty() && town.starts_with(joinedAddress_));
        return start ? MatchRank::NameStart : MatchRank::Name;
    }

private:
    // Whether the place's text, as written, holds every kanji each spelling of the words holds.
    bool HoldsKanji(const AddressIndex::Place& place, const FoldedCity& folded) const {
        // Fold reads Base while this reads Town, so Town must hold the kanji of Base, or matches
        // would be dropped here.
        const std::string_view town = index_.String(place.Town);
        return std::all_of(kanji_.begin(), kanji_.end(), [&](const std::string& character) {
            return folded.RawText.find(character) != std::string::npos || town.find(character) != std::string::npos;
        });
    }

    void Fold(const AddressIndex::Place& place, const FoldedCity& city) {
        // The parts are put end to end, so a word may run across the border between city and town
        // area. Each offset is taken just before its part is appended.
        place_.Address = city.Prefecture;
        place_.CityStart = place_.Address.size();
        place_.Address += city.Name;
        place_.TownStart = place_.Address.size();
        folding_.AppendAddress(index_.String(place.Base), place_.Address);
        place_.TownReading.clear();
        folding_.Append(index_.String(place.ReadingTown), place_.TownReading);
        place_.Reading = city.Reading;
        place_.Reading += place_.TownReading;
    }

    const AddressIndex& index_;
    const SearchQuery& query_;
    std::string joinedAddress_;
    std::vector<std::string> kanji_;
    TextFolding folding_;
    FoldedPlace place_;
};

// Keeps the order of index.Cities(), since the search looks up a folded city by its position
// there.
std::vector<FoldedCity> FoldCities(const AddressIndex& index, TextFolding& folding) {
    std::vector<FoldedCity> cities;
    cities.reserve(index.Cities().size());
    for (const AddressIndex::City& city : index.Cities()) {
        FoldedCity folded;
        folding.AppendAddress(index.String(city.Prefecture), folded.Prefecture);
        folding.AppendAddress(index.String(city.Name), folded.Name);
        folding.Append(index.String(city.ReadingPrefecture), folded.Reading);
        folding.Append(index.String(city.ReadingName), folded.Reading);
        folded.RawText = std::string(index.String(city.Prefecture)) + std::string(index.String(city.Name));
        cities.push_back(std::move(folded));
    }
    return cities;
}

} // namespace

SearchResult PlaceSearch::Search(std::string_view query, const SearchOptions& options) const {
    TextFolding folding;
    const SearchQuery parsed(query, folding);
    SearchResult result;
    // With no words the matcher would reject nothing and every place would count as a match.
    if (parsed.Empty()) {
        result.OnlyLegalForms = parsed.OnlyLegalForms();
        return result;
    }
    // A reader that runs again after a rebuild starts from an empty result.
    book_.Read([&](const AddressIndex& index) {
        result.Total = 0;
        result.Hits.clear();
        const std::vector<FoldedCity> cities = FoldCities(index, folding);
        PlaceMatcher matcher(index, parsed);
        // Positions are added in rising order, so joining the buckets gives the final order
        // without a sort.
        std::array<std::vector<std::size_t>, MatchRankCount> byRank;
        for (std::size_t at = 0; at < index.PlaceCount(); ++at) {
            const AddressIndex::Place& place = index.PlaceRecord(static_cast<std::uint32_t>(at));
            const AddressIndex::City* city = index.CityOf(place);
            // Places without a city are skipped and not counted. The prefecture is compared
            // unfolded, so it must be spelled exactly as stored.
            if (city == nullptr ||
                (!options.Prefecture.empty() && index.String(city->Prefecture) != options.Prefecture)) {
                continue;
            }
            // The city pointer must point into the Cities() array; its distance from the start is
            // the position in the folded list.
            const std::size_t cityAt = static_cast<std::size_t>(city - index.Cities().data());
            if (const std::optional<MatchRank> rank = matcher.Rank(place, cities[cityAt])) {
                byRank[static_cast<std::size_t>(*rank)].push_back(at);
            }
        }
        for (std::size_t rank = 0; rank < MatchRankCount; ++rank) {
            // Counted before the cut, and the break below leaves only the inner loop: with a limit
            // of 2 and buckets of 1 and 3, Total is 4 and two hits are kept.
            result.Total += byRank[rank].size();
            for (const std::size_t at : byRank[rank]) {
                if (options.Limit != 0 && result.Hits.size() >= options.Limit) {
                    break;
                }
                result.Hits.push_back({at, static_cast<MatchRank>(rank)});
            }
        }
    });
    return result;
}
