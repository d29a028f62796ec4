#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "listcheck/AddressKey.h"
#include "listcheck/NameKey.h"
#include "listcheck/NameWords.h"
#include "platform/StringList.h"

// The establishment list prepared for checking customer rows: each establishment's folded name,
// its address as keys to compare with a row's, and its codes. Names are found through an index of
// their character pairs, so a row costs a few lists of its own pairs, not a pass over the list:
// the rarest of them, as a name agreeing closely must share one of those, and a short list of the
// names whose rarest pair the row has, as a name the row holds whole must have that pair.
// Matching uses scratch space: one thread at a time.
class EstablishmentMatcher {
public:
    struct Record {
        std::string Name;
        std::string Address;
        std::string Code;
        // The five-digit (or three-digit) code before 1998, digits only.
        std::string OldCode;
        std::string Prefecture;
        // City, town area and the street number up to its last digit, folded (city and town area
        // alone when there is no number); and the same without the county (郡), which people often
        // leave out.
        std::string Street;
        std::string StreetWithoutCounty;
        bool HasNumber = false;
        // The whole name folded as NameKey folds it, department words kept.
        std::string WholeName;
        // The town area and the rest of the address as the list writes them, for reasons.
        std::string TownArea;
        std::string Detail;
        // For PlaceAgreement, folded: the city, and the city and town area without 字.
        std::string City, Town;
    };
    enum class Agreement { None, Town, Street };
    // How far a row's address agrees with the establishment's when small differences are let
    // pass: 字 written or not, the city written under its former name (a town of the city
    // written), the street number given or not.
    enum class Place { None, City, Town, Street };
    // How a name agrees, from least to most telling: the row's name is part of the establishment's
    // (a company's name for one of its offices), nearly the same, the establishment's name is part
    // of the row's (the row adds a department or a branch), the same.
    enum class Fit { WithinOwn, Near, HoldsOwn, Same };
    struct NameMatch {
        std::uint32_t Index;
        Fit NameFit;
        // Dice's coefficient of the two names' character pairs, 1 for the same name.
        double Similarity;
    };

    // The list's lines in code page 932, one establishment each, as loaded.
    explicit EstablishmentMatcher(const StringList& lines);

    std::size_t Count() const { return records_.size(); }
    const Record& operator[](std::size_t index) const { return records_[index]; }

    // The establishments whose name agrees with the folded name: the same, one holding the other
    // whole, or nearly the same; best first.
    std::vector<NameMatch> MatchName(std::string_view nameKey) const;
    // The same for a row's keys: through its name without department words, and the establishments
    // whose whole name is the row's whole name, however either splits its words (a row written as
    // one word keeps the department words in the middle that the list's spaced name leaves out).
    std::vector<NameMatch> MatchName(const NameKey::Keys& keys) const;
    // How far a row's address agrees with the establishment's.
    Agreement AddressAgreement(std::size_t index, const AddressKey::Parts& row) const;
    Place PlaceAgreement(std::size_t index, const AddressKey::Parts& row) const;
    // How the row's whole name (NameKey::Keys::Whole) relates to the establishment's.
    NameWords::Relation Relate(std::size_t index, std::string_view rowWhole) const;
    // The establishments with the code, current or old.
    const std::vector<std::uint32_t>* WithCode(std::string_view code) const;
    const std::vector<std::uint32_t>* WithOldCode(std::string_view code) const;

    // A name's character pairs, each once, ordered.
    static std::vector<std::uint64_t> Pairs(std::string_view key);
    static void AppendPairs(std::string_view key, std::vector<std::uint64_t>& pairs);

private:
    void Add(std::string_view utf8Line);

    // Codes and names are looked up as they come in a row, without making a string of them.
    struct TextHash {
        using is_transparent = void;
        std::size_t operator()(std::string_view text) const { return std::hash<std::string_view>{}(text); }
    };
    using CodeIndex = std::unordered_map<std::string, std::vector<std::uint32_t>, TextHash, std::equal_to<>>;

    std::vector<Record> records_;
    // Character pairs are numbered as they are first met. By pair: the establishments with it,
    // and those whose rarest pair it is. By establishment: its pairs' numbers end to end, and
    // where each establishment's start (one more than there are establishments).
    std::unordered_map<std::uint64_t, std::uint32_t> pairIds_;
    std::vector<std::vector<std::uint32_t>> postings_;
    std::vector<std::vector<std::uint32_t>> byRarest_;
    std::vector<std::uint32_t> recordPairs_;
    std::vector<std::uint32_t> recordPairStarts_{0};
    CodeIndex byCode_;
    CodeIndex byOldCode_;
    CodeIndex byWholeName_;
    NameKey names_;
    NameKey::Keys keys_;
    AddressKey addresses_;
    mutable std::vector<std::uint8_t> seen_;
    mutable std::vector<std::uint32_t> touched_;
    mutable std::vector<std::uint32_t> rowIds_;
    mutable std::vector<std::uint64_t> rowPairs_;
    mutable std::vector<std::uint8_t> inRow_;
    mutable std::string relatedRow_;
    mutable std::vector<std::uint64_t> relatedRowPairs_;
    mutable std::vector<std::uint64_t> ownPairs_;
    mutable std::string placeRow_;
    mutable std::string placeRest_;
    mutable std::string placeStreet_;
};
