#include "listcheck/EstablishmentMatcher.h"

#include <algorithm>
#include <limits>

#include "platform/AnsiDecoding.h"
#include "platform/CommaText.h"
#include "platform/Exception.h"
#include "platform/Utf8.h"
#include "search/Establishment.h"

namespace {

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

std::string DigitsOf(std::string_view text) {
    std::string digits;
    for (const char c : text) {
        if (IsDigit(c)) {
            digits += c;
        }
    }
    return digits;
}

// The folded address up to the end of the first number after the town area (a blank, a letter or
// the end ends it), without blanks; hasNumber tells whether there is one.
std::string UpToNumber(const std::string& town, const std::string& full, bool& hasNumber) {
    std::size_t detail = 0;
    while (detail < town.size() && detail < full.size() && town[detail] == full[detail]) {
        ++detail;
    }
    const std::size_t first = full.find_first_of("0123456789", detail);
    hasNumber = first != std::string::npos;
    std::size_t end = full.size();
    if (hasNumber) {
        end = first;
        while (end < full.size() && (IsDigit(full[end]) || full[end] == '-')) {
            ++end;
        }
        while (end > first && full[end - 1] == '-') {
            --end;
        }
    }
    std::string key = full.substr(0, hasNumber ? end : detail);
    std::erase(key, ' ');
    return key;
}

// 字 is written or left out before a small area's name (天伯町字雲雀ケ丘, 天伯町雲雀ケ丘).
std::string WithoutAza(std::string text) {
    constexpr std::string_view Aza = "字";
    for (std::size_t at = text.find(Aza); at != std::string::npos; at = text.find(Aza, at)) {
        text.erase(at, Aza.size());
    }
    return text;
}

// The text after the county (郡), or empty when it has none.
std::string_view AfterCounty(std::string_view text) {
    const std::size_t county = text.find("郡");
    return county == std::string_view::npos ? std::string_view() : text.substr(county + std::string_view("郡").size());
}

void SortBestFirst(std::vector<EstablishmentMatcher::NameMatch>& matches) {
    using NameMatch = EstablishmentMatcher::NameMatch;
    std::sort(matches.begin(), matches.end(), [](const NameMatch& a, const NameMatch& b) {
        return a.NameFit != b.NameFit         ? a.NameFit > b.NameFit
               : a.Similarity != b.Similarity ? a.Similarity > b.Similarity
                                              : a.Index < b.Index;
    });
}

} // namespace

EstablishmentMatcher::EstablishmentMatcher(const StringList& lines) {
    records_.reserve(lines.Count());
    std::string utf8;
    for (const std::string_view line : lines) {
        AnsiDecoding::Table().Decode(line, utf8);
        Add(utf8);
    }
    seen_.assign(records_.size(), 0);
    inRow_.assign(postings_.size(), 0);
    byRarest_.resize(postings_.size());
    for (std::uint32_t index = 0; index < records_.size(); ++index) {
        const auto first = recordPairs_.begin() + recordPairStarts_[index];
        const auto last = recordPairs_.begin() + recordPairStarts_[index + 1];
        const auto rarest = std::min_element(first, last, [this](std::uint32_t a, std::uint32_t b) {
            return postings_[a].size() < postings_[b].size();
        });
        if (rarest != last) {
            byRarest_[*rarest].push_back(index);
        }
    }
}

void EstablishmentMatcher::Add(std::string_view utf8Line) {
    CommaText::Fields fields;
    fields.Split(utf8Line, Establishment::FieldCount);
    if (fields.Count() < Establishment::FieldCount) {
        return;
    }
    if (records_.size() >= std::numeric_limits<std::uint32_t>::max()) {
        throw Exception("一覧が大きすぎて、顧客リストの確認を用意できません。");
    }
    const auto index = static_cast<std::uint32_t>(records_.size());
    Record& record = records_.emplace_back();
    record.Name = fields[Establishment::Name];
    record.Code = fields[Establishment::Code];
    record.OldCode = DigitsOf(fields[Establishment::OldCode]);
    record.Address = std::string(fields[Establishment::Prefecture]) + std::string(fields[Establishment::City]) +
                     std::string(fields[Establishment::TownArea]) + std::string(fields[Establishment::AddressDetail]);
    record.Prefecture = addresses_.Fold(fields[Establishment::Prefecture]);
    // The parts are folded together, so a number that runs from the town area into the detail
    // (四丁目 + ５－２６) folds as in a row that writes them as one.
    const std::string town = std::string(fields[Establishment::City]) + std::string(fields[Establishment::TownArea]);
    const std::string townFolded = addresses_.Fold(town);
    const std::string full = addresses_.Fold(town + std::string(fields[Establishment::AddressDetail]));
    record.Street = UpToNumber(townFolded, full, record.HasNumber);
    record.StreetWithoutCounty = AfterCounty(record.Street);
    record.TownArea = fields[Establishment::TownArea];
    record.Detail = fields[Establishment::AddressDetail];
    record.City = addresses_.Fold(fields[Establishment::City]);
    std::erase(record.City, ' ');
    record.Town = WithoutAza(townFolded);
    std::erase(record.Town, ' ');
    names_.Fold(record.Name, keys_);
    record.WholeName = keys_.Whole;
    for (const std::uint64_t pair : Pairs(keys_.Base)) {
        const auto [id, added] = pairIds_.try_emplace(pair, static_cast<std::uint32_t>(postings_.size()));
        if (added) {
            postings_.emplace_back();
        }
        postings_[id->second].push_back(index);
        recordPairs_.push_back(id->second);
    }
    recordPairStarts_.push_back(static_cast<std::uint32_t>(recordPairs_.size()));
    byCode_[record.Code].push_back(index);
    if (!record.WholeName.empty()) {
        byWholeName_[record.WholeName].push_back(index);
    }
    if (!record.OldCode.empty()) {
        byOldCode_[record.OldCode].push_back(index);
    }
}

std::vector<std::uint64_t> EstablishmentMatcher::Pairs(std::string_view key) {
    std::vector<std::uint64_t> pairs;
    AppendPairs(key, pairs);
    return pairs;
}

// The pairs are made as the characters are read, one behind the other, so no list of characters
// is needed.
void EstablishmentMatcher::AppendPairs(std::string_view key, std::vector<std::uint64_t>& pairs) {
    const std::size_t start = pairs.size();
    char32_t previous = 0;
    bool first = true;
    while (!key.empty()) {
        const Utf8::Character c = Utf8::Decode(key);
        const char32_t character = c.Length == 0 ? U'\uFFFD' : c.CodePoint;
        key.remove_prefix(c.Length == 0 ? 1 : c.Length);
        if (!first) {
            pairs.push_back(static_cast<std::uint64_t>(previous) << 32 | character);
        } else if (key.empty()) {
            // A name of one character is its own pair.
            pairs.push_back(static_cast<std::uint64_t>(character) << 32);
        }
        previous = character;
        first = false;
    }
    std::sort(pairs.begin() + static_cast<std::ptrdiff_t>(start), pairs.end());
    pairs.erase(std::unique(pairs.begin() + static_cast<std::ptrdiff_t>(start), pairs.end()), pairs.end());
}

std::vector<EstablishmentMatcher::NameMatch> EstablishmentMatcher::MatchName(std::string_view nameKey) const {
    // Names this much alike are taken as one written with a slip.
    constexpr double NearlyTheSame = 0.75;
    std::vector<std::uint64_t>& pairs = rowPairs_;
    pairs.clear();
    AppendPairs(nameKey, pairs);
    std::vector<NameMatch> matches;
    if (pairs.empty()) {
        return matches;
    }
    // A name nearly the same (Dice's coefficient 0.75 or more) or holding the row's whole shares at
    // least three in five of the row's pairs; so it is in one of the lists of the row's rarest
    // pairs, one more than the pairs it may lack, and only those are walked. A name the row holds
    // whole has its own rarest pair among the row's, and is listed under that pair.
    const std::size_t rowPairs = pairs.size();
    const std::size_t leastShared = (3 * rowPairs + 4) / 5;
    std::size_t walked = rowPairs - leastShared + 1;
    rowIds_.clear();
    for (const std::uint64_t pair : pairs) {
        const auto id = pairIds_.find(pair);
        if (id != pairIds_.end()) {
            rowIds_.push_back(id->second);
        }
    }
    // A pair no name has is the rarest of all and shared by none.
    walked -= std::min(walked, rowPairs - rowIds_.size());
    std::sort(rowIds_.begin(), rowIds_.end(), [this](std::uint32_t a, std::uint32_t b) {
        return postings_[a].size() != postings_[b].size() ? postings_[a].size() < postings_[b].size() : a < b;
    });
    touched_.clear();
    const auto touch = [this](std::uint32_t index) {
        if (seen_[index] == 0) {
            seen_[index] = 1;
            touched_.push_back(index);
        }
    };
    for (std::size_t i = 0; i < std::min(walked, rowIds_.size()); ++i) {
        for (const std::uint32_t index : postings_[rowIds_[i]]) {
            touch(index);
        }
    }
    for (const std::uint32_t id : rowIds_) {
        for (const std::uint32_t index : byRarest_[id]) {
            touch(index);
        }
    }
    // The pairs a name shares with the row are counted by marks on the row's pairs: a load per
    // pair, where walking two sorted runs side by side would mispredict at nearly every step.
    for (const std::uint32_t id : rowIds_) {
        inRow_[id] = 1;
    }
    for (const std::uint32_t index : touched_) {
        seen_[index] = 0;
        const std::uint32_t* first = recordPairs_.data() + recordPairStarts_[index];
        const std::uint32_t* last = recordPairs_.data() + recordPairStarts_[index + 1];
        std::size_t common = 0;
        for (const std::uint32_t* pair = first; pair != last; ++pair) {
            common += inRow_[*pair];
        }
        const auto ownPairs = static_cast<std::size_t>(last - first);
        // One pair in common agrees only for names of one pair each; most names touched share one.
        if (common < 2 && rowPairs + ownPairs > 2) {
            continue;
        }
        const double similarity = 2.0 * static_cast<double>(common) / static_cast<double>(rowPairs + ownPairs);
        // One name holding the other whole counts when the held name is more than two characters:
        // a row "トヨタ自動車 東京本社" holds the establishment "トヨタ自動車"; a short word is too common.
        const bool holdsOwn = common == ownPairs && ownPairs >= 2;
        const bool heldByOwn = common == rowPairs && rowPairs >= 2;
        const Fit fit = common == ownPairs && common == rowPairs ? Fit::Same
                        : holdsOwn                               ? Fit::HoldsOwn
                        : similarity >= NearlyTheSame            ? Fit::Near
                                                                 : Fit::WithinOwn;
        if (similarity >= NearlyTheSame || holdsOwn || heldByOwn) {
            matches.push_back({index, fit, similarity});
        }
    }
    for (const std::uint32_t id : rowIds_) {
        inRow_[id] = 0;
    }
    SortBestFirst(matches);
    return matches;
}

std::vector<EstablishmentMatcher::NameMatch> EstablishmentMatcher::MatchName(const NameKey::Keys& keys) const {
    std::vector<NameMatch> matches = MatchName(keys.Base);
    const auto sameWhole = byWholeName_.find(keys.Whole);
    if (sameWhole == byWholeName_.end()) {
        return matches;
    }
    for (const std::uint32_t index : sameWhole->second) {
        const auto found = std::find_if(matches.begin(), matches.end(),
                                        [index](const NameMatch& match) { return match.Index == index; });
        if (found == matches.end()) {
            matches.push_back({index, Fit::Same, 1.0});
        } else {
            *found = {index, Fit::Same, 1.0};
        }
    }
    SortBestFirst(matches);
    return matches;
}

EstablishmentMatcher::Agreement EstablishmentMatcher::AddressAgreement(std::size_t index,
                                                                       const AddressKey::Parts& row) const {
    const Record& record = records_[index];
    if (!row.Prefecture.empty() && row.Prefecture != record.Prefecture) {
        return Agreement::None;
    }
    for (const std::string* street : {&record.Street, &record.StreetWithoutCounty}) {
        if (street->empty() || !AddressKey::StartsWith(row.Rest, *street)) {
            continue;
        }
        return record.HasNumber ? Agreement::Street : Agreement::Town;
    }
    return Agreement::None;
}

EstablishmentMatcher::Place EstablishmentMatcher::PlaceAgreement(std::size_t index,
                                                                 const AddressKey::Parts& row) const {
    const Record& record = records_[index];
    if (!row.Prefecture.empty() && row.Prefecture != record.Prefecture) {
        return Place::None;
    }
    // The row's address is made ready once for all the establishments it is compared with.
    if (row.Rest != placeRow_) {
        placeRow_ = row.Rest;
        placeRest_ = WithoutAza(row.Rest);
        std::erase(placeRest_, ' ');
    }
    const std::string_view rest = placeRest_;
    // Each key also without the county, which people often leave out.
    const auto startsWith = [&](std::string_view key) {
        const std::string_view withoutCounty = AfterCounty(key);
        return (!key.empty() && rest.starts_with(key)) || (!withoutCounty.empty() && rest.starts_with(withoutCounty));
    };
    std::string_view street = record.Street;
    if (street.find("字") != std::string_view::npos) {
        placeStreet_ = WithoutAza(record.Street);
        street = placeStreet_;
    }
    for (const std::string_view key : {street, AfterCounty(street)}) {
        if (record.HasNumber && !key.empty() && AddressKey::StartsWith(rest, key)) {
            return Place::Street;
        }
    }
    if (startsWith(record.Town)) {
        return Place::Town;
    }
    if (startsWith(record.City)) {
        return Place::City;
    }
    // A city renamed or merged: the row writes the town area under the city's former name.
    const std::string_view town = record.Town.starts_with(record.City)
                                      ? std::string_view(record.Town).substr(record.City.size())
                                      : std::string_view();
    return town.size() >= 6 && rest.find(town) != std::string::npos ? Place::City : Place::None;
}

NameWords::Relation EstablishmentMatcher::Relate(std::size_t index, std::string_view rowWhole) const {
    const std::string& own = records_[index].WholeName;
    if (rowWhole.empty() || own.empty()) {
        return NameWords::Relation::Other;
    }
    // A row is related to several establishments: its pairs are made once.
    if (rowWhole != relatedRow_) {
        relatedRow_ = rowWhole;
        relatedRowPairs_.clear();
        AppendPairs(rowWhole, relatedRowPairs_);
    }
    const std::vector<std::uint64_t>& row = relatedRowPairs_;
    ownPairs_.clear();
    AppendPairs(own, ownPairs_);
    const std::vector<std::uint64_t>& pairs = ownPairs_;
    std::size_t common = 0;
    for (auto a = row.begin(), b = pairs.begin(); a != row.end() && b != pairs.end();) {
        if (*a == *b) {
            ++common;
            ++a;
            ++b;
        } else if (*a < *b) {
            ++a;
        } else {
            ++b;
        }
    }
    const double similarity = 2.0 * static_cast<double>(common) / static_cast<double>(row.size() + pairs.size());
    return NameWords::Relate(rowWhole, own, similarity);
}

const std::vector<std::uint32_t>* EstablishmentMatcher::WithCode(std::string_view code) const {
    const auto found = byCode_.find(code);
    return found == byCode_.end() ? nullptr : &found->second;
}

const std::vector<std::uint32_t>* EstablishmentMatcher::WithOldCode(std::string_view code) const {
    const auto found = byOldCode_.find(code);
    return found == byOldCode_.end() ? nullptr : &found->second;
}
