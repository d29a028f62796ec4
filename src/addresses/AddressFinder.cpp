#include "addresses/AddressFinder.h"

#include <algorithm>
#include <cstdio>
#include <tuple>

#include "addresses/AddressKeys.h"
#include "addresses/AddressText.h"
#include "addresses/TownArea.h"
#include "platform/PostalCode.h"
#include "platform/TextSplit.h"

namespace {

using Index = AddressIndex;
using Note = TownArea::Note;
using Kind = TownArea::Kind;

// How sure a choice is, before the deductions for several fitting places.
constexpr int Certain = 100;
constexpr int NameOnly = 95;
constexpr int BuildingNoFloor = 90;
constexpr int RestOfTown = 85;
constexpr int StreetOnly = 85;
constexpr int NumberShape = 85;
constexpr int ChoAdded = 85;
constexpr int WardLeftOut = 85;
constexpr int FormerName = 75;
constexpr int UnknownWard = 10;
constexpr int PrefectureOnly = 5;
constexpr int UnreadNote = 75;
constexpr int OutOfRange = 50;
constexpr int PartOfName = 50;
constexpr int CityCodeOnly = 40;
// Taken off when another place of the town, or another city's place, fits as well.
constexpr int TiedPlacesDeduction = 15;
constexpr int TiedCitiesDeduction = 20;
constexpr std::size_t MostCandidates = 20;

bool IsBoundary(std::string_view text, std::size_t at) {
    return at >= text.size() || (static_cast<unsigned char>(text[at]) & 0xC0) != 0x80;
}

std::size_t NextBoundary(std::string_view text, std::size_t at) {
    ++at;
    while (!IsBoundary(text, at)) {
        ++at;
    }
    return at;
}

// The longest key in the sorted keys that the text starts with: the keys and its length.
struct KeyMatch {
    std::span<const Index::Key> Keys;
    std::size_t Length = 0;
};

KeyMatch LongestKey(const AddressIndex& index, std::span<const Index::Key> keys, std::string_view text) {
    KeyMatch best;
    const auto less = [&index](const Index::Key& key, std::string_view value) {
        return index.String(key.Text) < value;
    };
    const auto greater = [&index](std::string_view value, const Index::Key& key) {
        return value < index.String(key.Text);
    };
    for (std::size_t length = NextBoundary(text, 0); length <= text.size(); length = NextBoundary(text, length)) {
        const std::string_view prefix = text.substr(0, length);
        const auto first = std::lower_bound(keys.begin(), keys.end(), prefix, less);
        if (first == keys.end() || !index.String(first->Text).starts_with(prefix)) {
            break;
        }
        if (index.String(first->Text) == prefix) {
            const auto last = std::upper_bound(first, keys.end(), prefix, greater);
            best = {
                keys.subspan(static_cast<std::size_t>(first - keys.begin()), static_cast<std::size_t>(last - first)),
                length};
        }
    }
    return best;
}

// What the text after a town area's name says: its first number and what follows that number.
struct StreetNumber {
    std::uint32_t Value = 0;
    bool Present = false;
    bool Chome = false; // followed by 丁目 or a dash, or nothing
};

StreetNumber ReadStreetNumber(std::string_view tail) {
    const AddressText::Number number = AddressText::LeadingNumber(tail);
    if (number.Length == 0) {
        return {};
    }
    const std::string_view after = tail.substr(number.Length);
    return {number.Value, true, after.empty() || after.starts_with("丁目") || after.starts_with('-')};
}

bool InRanges(std::span<const Index::Range> ranges, std::uint32_t value) {
    return std::any_of(ranges.begin(), ranges.end(),
                       [value](const Index::Range& range) { return value >= range.From && value <= range.To; });
}

// The floor written after a building's name: "23階", "23F", or a basement ("地下1階", "B1").
struct Floor {
    std::uint32_t Number = 0;
    // A floor above ground was written (a basement, or none, reads as the building's unknown floor).
    bool AboveGround = false;
};

Floor ReadFloor(std::string_view after) {
    if (after.starts_with("地下") || after.starts_with("B") || after.starts_with("地階")) {
        return {};
    }
    while (!after.empty() && (after.front() == '-' || after.front() == ',')) {
        after.remove_prefix(1);
    }
    const AddressText::Number number = AddressText::LeadingNumber(after);
    const std::string_view unit = after.substr(number.Length);
    if (number.Length != 0 && (unit.starts_with("階") || unit.starts_with("F"))) {
        return {number.Value, true};
    }
    return {};
}

struct Scored {
    std::uint32_t Place;
    int Score;
    const char* Reason;
};

// The building among the places whose name the text holds (the longest such name), and where
// the text after it starts.
struct Building {
    std::string_view Key;
    std::size_t End = 0;
};

Building FindBuilding(const AddressIndex& index, std::span<const Index::Key> group, std::string_view tail) {
    Building found;
    for (const Index::Key& key : group) {
        const std::string_view building = index.String(index.PlaceRecord(key.Target).BuildingKey);
        if (building.size() > found.Key.size()) {
            if (const std::size_t at = tail.find(building); at != std::string_view::npos) {
                found = {building, at + building.size()};
            }
        }
    }
    return found;
}

Scored ScoreBuilding(const AddressIndex& index, std::uint32_t target, std::string_view tail, const Building& building) {
    const Index::Place& place = index.PlaceRecord(target);
    if (building.Key.empty() || index.String(place.BuildingKey) != building.Key) {
        return {target, -1, ""};
    }
    const Floor floor = ReadFloor(tail.substr(building.End));
    if (static_cast<Note>(place.NoteKind) == Note::Floor) {
        const bool same = floor.AboveGround && InRanges(index.RangesOf(place), floor.Number);
        return {target, same ? Certain : -1, "ビルの階で判定"};
    }
    return {target, floor.AboveGround ? BuildingNoFloor - 10 : BuildingNoFloor, "ビルの地階・階層不明の番号"};
}

// The text after a leading 丁目 ("14丁目北1番1号" → "北1番1号"), where a part of the town such as
// 北 or 南 is written; the text itself without one.
std::string_view AfterChome(std::string_view tail) {
    const AddressText::Number number = AddressText::LeadingNumber(tail);
    const std::string_view after = tail.substr(number.Length);
    return number.Length != 0 && after.starts_with("丁目") ? after.substr(std::string_view("丁目").size()) : tail;
}

bool StartsWithSubArea(const AddressIndex& index, const Index::Place& place, std::string_view tail) {
    const std::string_view text = AddressKeys::WithoutAza(tail);
    const std::string_view afterChome = AfterChome(tail);
    for (const std::uint32_t subArea : index.SubAreasOf(place)) {
        const std::string_view key = index.String(subArea);
        if (!key.empty() && (text.starts_with(key) || tail.starts_with(key) || afterChome.starts_with(key))) {
            return true;
        }
    }
    return false;
}

// Whether the numbers after the town are of 丁目 or of 番地, for the records that the list splits so
// ("恒久（丁目）", "恒久（番地）"). A 字's name may stand before them ("御城方5743番地2"). The words
// decide; without them, three numbers are read as 丁目-番-号 and one or two as 番地-号, less surely.
enum class NumberForm { None, Chome, Banchi, ChomeByDashes, BanchiByDashes };

NumberForm ReadNumberForm(std::string_view tail) {
    const std::size_t first = tail.find_first_of("0123456789");
    if (first == std::string_view::npos) {
        return NumberForm::None;
    }
    const std::string_view numbers = tail.substr(first);
    const std::string_view after = numbers.substr(AddressText::LeadingNumber(numbers).Length);
    if (after.starts_with("丁目")) {
        return NumberForm::Chome;
    }
    if (after.starts_with("番")) {
        return NumberForm::Banchi;
    }
    std::size_t dashes = 0;
    for (std::size_t at = 0; at < after.size() && (after[at] == '-' || (after[at] >= '0' && after[at] <= '9')); ++at) {
        dashes += after[at] == '-' ? 1 : 0;
    }
    return dashes >= 2 ? NumberForm::ChomeByDashes : NumberForm::BanchiByDashes;
}

Scored ScoreNumberForm(std::uint32_t target, std::string_view tail, bool chome) {
    switch (ReadNumberForm(tail)) {
    case NumberForm::Chome:
        return {target, chome ? Certain : -1, "丁目か番地かで判定"};
    case NumberForm::Banchi:
        return {target, chome ? -1 : Certain, "丁目か番地かで判定"};
    case NumberForm::ChomeByDashes:
        return {target, chome ? NumberShape : -1, "数字の並びから丁目か番地かを判定"};
    case NumberForm::BanchiByDashes:
        return {target, chome ? -1 : NumberShape, "数字の並びから丁目か番地かを判定"};
    default:
        return {target, UnreadNote, "丁目・番地が書かれていません"};
    }
}

// The part of a street note ("御幸町通錦小路上る") before its first 通: the street the place lies on.
std::string_view StreetOf(std::string_view key) {
    const std::size_t at = key.find("通");
    return at == std::string_view::npos ? std::string_view() : key.substr(0, at);
}

// People leave out 通 (東大路五条下る) where the list writes it, and the other way round.
std::string WithoutTori(std::string_view key) {
    std::string text;
    for (const std::string_view part : SplitOn(key, "通")) {
        text += part;
    }
    return text;
}

// How well the streets written before the town ("御幸町通錦小路上ル") fit one of the place's street
// notes: the same corner and direction, the same street only, or neither.
Scored ScoreStreets(const AddressIndex& index, std::uint32_t target, std::string_view street) {
    if (street.empty()) {
        return {target, UnreadNote, "通り名が書かれていません"};
    }
    const std::string written = AddressKeys::StreetKey(street);
    const std::string note = AddressKeys::StreetKey(AddressText::Fold(index.String(index.PlaceRecord(target).Note)));
    bool sameStreet = false;
    for (const std::string_view item : SplitOn(note, "、")) {
        if (WithoutTori(item) == WithoutTori(written)) {
            return {target, Certain, "通り名と方角で判定"};
        }
        const std::string_view street = StreetOf(item);
        sameStreet = sameStreet || (!street.empty() && street == StreetOf(written));
    }
    return {target, sameStreet ? StreetOnly : UnreadNote,
            sameStreet ? "通り名で判定" : "通り名が町域の注記に当たりません"};
}

// The number of the address that a note's numbered items are about: its 丁目 (written as such, or
// as the first of numbers joined by dashes), 地割, 線 or 条.
AddressText::UnitNumber TailUnitNumber(std::string_view tail) {
    AddressText::UnitNumber number = AddressText::ReadUnitNumber(tail);
    const std::string_view after = tail.substr(number.Length);
    if (number.Length != 0 && number.Unit.empty() && (after.empty() || after.starts_with('-'))) {
        number.Unit = "丁目";
    }
    return number;
}

// A note the list writes in more detail than is read ("３丁目、４丁目３〜９番", "１線〜３線",
// "第９地割〜第１１地割"): where each of its items starts with a numbered 丁目, 地割, 線 or 条 (or a
// range of them), the address's number of that unit decides whether the place fits, and fits
// surely when the item says no more.
Scored ScoreNumberedItems(const AddressIndex& index, std::uint32_t target, std::string_view tail) {
    const std::string_view written = index.String(index.PlaceRecord(target).Note);
    if (written.find("丁目") == std::string_view::npos && written.find("地割") == std::string_view::npos &&
        written.find("線") == std::string_view::npos && written.find("条") == std::string_view::npos) {
        return {target, UnreadNote, "町域の注記は確かめていません"};
    }
    const std::string note = AddressText::Fold(written);
    const AddressText::UnitNumber number = TailUnitNumber(tail);
    Scored scored{target, UnreadNote, "町域の注記は確かめていません"};
    bool allNumbered = true;
    bool found = false;
    for (const std::string_view item : SplitOn(note, "、")) {
        const AddressText::UnitNumber from = AddressText::ReadUnitNumber(item);
        std::string_view rest = item.substr(from.Length);
        std::uint32_t to = from.Value;
        if (rest.starts_with('~')) {
            const AddressText::UnitNumber last = AddressText::ReadUnitNumber(rest.substr(1));
            to = last.Length != 0 && (last.Unit.empty() || last.Unit == from.Unit) ? last.Value : 0;
            rest = rest.substr(1 + last.Length);
        }
        if (from.Unit.empty() || to < from.Value) {
            allNumbered = false;
        } else if (number.Unit == from.Unit && number.Value >= from.Value && number.Value <= to) {
            found = true;
            scored = {target, rest.empty() ? Certain : UnreadNote,
                      rest.empty() ? "注記の番号で判定" : "注記の番号で判定（その先は確かめていません）"};
        }
    }
    if (allNumbered && !found && number.Length != 0) {
        scored.Score = -1;
    }
    return scored;
}

Scored Score(const AddressIndex& index, std::uint32_t target, std::string_view tail, const Building& building,
             std::string_view street) {
    const Index::Place& place = index.PlaceRecord(target);
    if (!index.String(place.BuildingKey).empty()) {
        return ScoreBuilding(index, target, tail, building);
    }
    const StreetNumber number = ReadStreetNumber(tail);
    if (static_cast<Kind>(place.Kind) == Kind::NumberAfterCity) {
        const bool fits =
            number.Present && (index.RangesOf(place).empty() || InRanges(index.RangesOf(place), number.Value));
        return {target, fits ? NameOnly : -1, "町域名の次に番地"};
    }
    switch (static_cast<Note>(place.NoteKind)) {
    case Note::ChomeRanges:
        if (StartsWithSubArea(index, place, tail)) {
            return {target, Certain, "字で判定"};
        }
        return {target, number.Present && number.Chome && InRanges(index.RangesOf(place), number.Value) ? Certain : -1,
                "丁目の範囲で判定"};
    case Note::AnyChome:
        return ScoreNumberForm(target, tail, true);
    case Note::AnyBanchi:
        return ScoreNumberForm(target, tail, false);
    case Note::BanchiRanges:
        if (StartsWithSubArea(index, place, tail)) {
            return {target, Certain, "字で判定"};
        }
        return {target, number.Present && InRanges(index.RangesOf(place), number.Value) ? Certain : -1,
                "番地の範囲で判定"};
    case Note::SubAreas:
        return {target, StartsWithSubArea(index, place, tail) ? Certain : -1, "字で判定"};
    case Note::Others:
        return {target, RestOfTown, "ほかの町域に当たらないため（その他）の番号"};
    case Note::Streets:
        return ScoreStreets(index, target, street);
    case Note::Unread:
        return ScoreNumberedItems(index, target, tail);
    case Note::ExceptBuildings:
        return {target, building.Key.empty() ? NameOnly : -1, "町域名で判定"};
    default:
        return {target, NameOnly, "町域名で判定"};
    }
}

// A place that fits less well than the answer, or as well, and how sure it would be.
struct Alternative {
    std::uint32_t Place = 0;
    int Confidence = 0;
};

struct CityAnswer {
    AddressMatch Match;
    std::vector<Alternative> Alternatives;
    // The town's name stands right after the city's (not found inside the text, nor the city's own).
    bool TownFirst = false;
    // The city's name is in the address as the list writes it, not only alike once folded (鹿島市
    // and 鹿嶋市 fold alike).
    bool CityAsListed = false;
};

std::string CodeText(std::uint32_t code) {
    char text[16];
    std::snprintf(text, sizeof text, "%07u", code % 10000000U);
    return text;
}

// Chooses among the places of one town area's name.
CityAnswer ChooseInGroup(const AddressIndex& index, std::span<const Index::Key> group, std::string_view tail,
                         std::string_view street = {}) {
    const Building building = FindBuilding(index, group, tail);
    std::vector<Scored> scored;
    for (const Index::Key& key : group) {
        scored.push_back(Score(index, key.Target, tail, building, street));
    }
    std::stable_sort(scored.begin(), scored.end(), [](const Scored& a, const Scored& b) { return a.Score > b.Score; });
    CityAnswer answer;
    const Scored& best = scored.front();
    answer.Match.Place = AddressFinder::PlaceAt(index, best.Place);
    if (best.Score < 0) {
        answer.Match.Confidence = OutOfRange;
        answer.Match.Reasons.emplace_back(ReadStreetNumber(tail).Present ? "丁目・番地が町域の注記に当たりません"
                                                                         : "丁目・番地が書かれていません");
    } else {
        answer.Match.Confidence = best.Score;
        answer.Match.Reasons.emplace_back(best.Reason);
        const std::uint32_t code = index.PlaceRecord(best.Place).Code;
        const bool tie = std::any_of(scored.begin() + 1, scored.end(), [&](const Scored& other) {
            return other.Score == best.Score && index.PlaceRecord(other.Place).Code != code;
        });
        if (tie) {
            answer.Match.Confidence -= TiedPlacesDeduction;
            answer.Match.Reasons.emplace_back("同じ町域に当たる番号がほかにもあります");
        }
    }
    for (std::size_t i = 1; i < scored.size(); ++i) {
        if (scored[i].Score >= 0 || best.Score < 0) {
            answer.Alternatives.push_back({scored[i].Place, scored[i].Score < 0 ? OutOfRange : scored[i].Score});
        }
    }
    return answer;
}

// The city's own places: those that name no town area (empty key, first in the city's keys).
std::span<const Index::Key> CityLevel(const AddressIndex& index, std::span<const Index::Key> towns) {
    std::size_t count = 0;
    while (count < towns.size() && index.String(towns[count].Text).empty()) {
        ++count;
    }
    return towns.first(count);
}

std::optional<CityAnswer> ChooseCityLevel(const AddressIndex& index, std::span<const Index::Key> towns,
                                          std::string_view tail) {
    const StreetNumber number = ReadStreetNumber(tail);
    const Index::Key* defaultPlace = nullptr;
    for (const Index::Key& key : CityLevel(index, towns)) {
        const Index::Place& place = index.PlaceRecord(key.Target);
        CityAnswer answer;
        switch (static_cast<Kind>(place.Kind)) {
        case Kind::WholeCity:
            answer.Match = {
                AddressFinder::PlaceAt(index, key.Target), NameOnly, {"市区町村の全域が一つの番号"}, {}, 0, false, {}};
            return answer;
        case Kind::NumberAfterCity:
            if (number.Present && (index.RangesOf(place).empty() || InRanges(index.RangesOf(place), number.Value))) {
                answer.Match = {
                    AddressFinder::PlaceAt(index, key.Target), NameOnly, {"市区町村の次に番地"}, {}, 0, false, {}};
                return answer;
            }
            break;
        case Kind::CityDefault:
            defaultPlace = &key;
            break;
        default:
            break;
        }
    }
    if (defaultPlace == nullptr) {
        return std::nullopt;
    }
    CityAnswer answer;
    answer.Match = {AddressFinder::PlaceAt(index, defaultPlace->Target),
                    CityCodeOnly,
                    {"町域が一覧にないため市区町村の番号"},
                    {},
                    0,
                    true,
                    {}};
    return answer;
}

// A town area named after street directions, as in Kyoto ("烏丸通今出川上る相国寺門前町"): the
// longest name of the city that the text holds anywhere.
std::span<const Index::Key> TownInside(const AddressIndex& index, std::span<const Index::Key> towns,
                                       std::string_view rest, std::size_t& end) {
    std::span<const Index::Key> best;
    std::size_t bestLength = 0;
    for (std::size_t i = 0; i < towns.size();) {
        const std::string_view key = index.String(towns[i].Text);
        std::size_t same = i + 1;
        while (same < towns.size() && index.String(towns[same].Text) == key) {
            ++same;
        }
        // Two characters at least, so a one-letter name does not turn up by chance.
        if (key.size() >= 6 && key.size() > bestLength) {
            if (const std::size_t at = rest.find(key); at != std::string_view::npos) {
                best = towns.subspan(i, same - i);
                bestLength = key.size();
                end = at + key.size();
            }
        }
        i = same;
    }
    return best;
}

// Kyoto's streets and directions before the town ("烏丸通仏光寺上る二帖半敷町"): the town is read
// after them, never in the streets' names, and the streets choose among towns of one name.
std::optional<CityAnswer> FindAfterStreets(const AddressIndex& index, std::span<const Index::Key> towns,
                                           std::string_view rest, std::size_t streetEnd, std::size_t& townEnd) {
    const std::span<const Index::Key> named = towns.subspan(CityLevel(index, towns).size());
    const std::string_view after = rest.substr(streetEnd);
    if (const KeyMatch match = LongestKey(index, named, after); match.Length != 0) {
        townEnd = streetEnd + match.Length;
        return ChooseInGroup(index, match.Keys, after.substr(match.Length), rest.substr(0, streetEnd));
    }
    // A side or a 丁目 between the directions and the town ("上る東側梶井町", "上る２丁目富永町").
    std::size_t inside = 0;
    if (const std::span<const Index::Key> group = TownInside(index, named, after, inside); !group.empty()) {
        townEnd = streetEnd + inside;
        CityAnswer answer = ChooseInGroup(index, group, after.substr(inside), rest.substr(0, streetEnd));
        answer.TownFirst = true;
        return answer;
    }
    townEnd = 0;
    return ChooseCityLevel(index, towns, after);
}

// Where the name before the first number ends ("北白川瓜生山2-116": after 山).
std::size_t NameLength(std::string_view text) {
    return std::min(text.find_first_of("0123456789-"), text.size());
}

// The keys whose text is the name, among sorted keys.
std::span<const Index::Key> KeysEqualTo(const AddressIndex& index, std::span<const Index::Key> keys,
                                        std::string_view name) {
    const auto less = [&index](const Index::Key& key, std::string_view value) {
        return index.String(key.Text) < value;
    };
    const auto first = std::lower_bound(keys.begin(), keys.end(), name, less);
    auto last = first;
    while (last != keys.end() && index.String(last->Text) == name) {
        ++last;
    }
    return keys.subspan(static_cast<std::size_t>(first - keys.begin()), static_cast<std::size_t>(last - first));
}

// The keys equal to the name before the first number with 町 added, which people leave out
// (北白川瓜生山 for 北白川瓜生山町); the length of that name.
KeyMatch KeyWithCho(const AddressIndex& index, std::span<const Index::Key> keys, std::string_view text) {
    const std::size_t length = NameLength(text);
    if (length == 0) {
        return {};
    }
    thread_local std::string name;
    name.assign(text.substr(0, length)).append("町");
    const std::span<const Index::Key> found = KeysEqualTo(index, keys, name);
    return found.empty() ? KeyMatch{} : KeyMatch{found, length};
}

// The name before a numbered 地割 ("湯本" of "湯本30地割", "種市" of "種市第23地割").
std::string_view NameBeforeNumber(std::string_view text) {
    const std::size_t digit = NameLength(text);
    const std::size_t ordinal = text.substr(0, digit).rfind("第");
    return text.substr(0, ordinal == std::string_view::npos ? digit : ordinal);
}

// Whether a town named by its 地割 ("湯本29地割、湯本30地割", "種市第22地割~第23地割") holds the
// name's 地割 of that number.
bool HoldsChiwari(std::string_view key, std::string_view name, std::uint32_t number) {
    if (NameBeforeNumber(key) != name) {
        return false;
    }
    for (const std::string_view item : SplitOn(key, "、")) {
        const std::string_view numbered = item.substr(NameBeforeNumber(item).size());
        const AddressText::UnitNumber from = AddressText::ReadUnitNumber(numbered);
        std::uint32_t to = from.Value;
        if (const std::string_view rest = numbered.substr(from.Length); rest.starts_with('~')) {
            const std::string_view last = rest.substr(1);
            to = AddressText::ReadUnitNumber(last.substr(NameBeforeNumber(last).size())).Value;
        }
        if (from.Unit == "地割" && number >= from.Value && number <= to) {
            return true;
        }
    }
    return false;
}

// The town whose name lists or spans the 地割 written ("湯本30地割" in "湯本29地割、湯本30地割"),
// and the length of the text up to that 地割.
KeyMatch ChiwariKey(const AddressIndex& index, std::span<const Index::Key> named, std::string_view text) {
    const std::string_view name = NameBeforeNumber(text);
    const AddressText::UnitNumber number = AddressText::ReadUnitNumber(text.substr(name.size()));
    if (name.empty() || number.Unit != "地割") {
        return {};
    }
    // The keys that start with the name stand together in their order.
    const auto less = [&index](const Index::Key& key, std::string_view value) {
        return index.String(key.Text) < value;
    };
    const auto first = std::lower_bound(named.begin(), named.end(), name, less);
    for (auto i = static_cast<std::size_t>(first - named.begin());
         i < named.size() && index.String(named[i].Text).starts_with(name); ++i) {
        const std::string_view key = index.String(named[i].Text);
        if (key.find("地割") != std::string_view::npos && HoldsChiwari(key, name, number.Value)) {
            std::size_t same = i + 1;
            while (same < named.size() && index.String(named[same].Text) == key) {
                ++same;
            }
            return {named.subspan(i, same - i), name.size() + number.Length};
        }
    }
    return {};
}

// The town's keys that the text starts with, the length of the text they stand for and what
// follows; ChoAdded when 町 was added to the name written.
struct TownMatch {
    std::span<const Index::Key> Keys;
    std::size_t Length = 0;
    std::string_view Tail;
    bool ChoAdded = false;
};

// The longest of: the name as written, with 町 added, and both without 大字・字 (which may stand
// before any part of the town, where the list writes none; the text as written still counts, for
// the names that hold 字, as 十文字).
TownMatch MatchTown(const AddressIndex& index, std::span<const Index::Key> named, std::string_view rest) {
    const KeyMatch written = LongestKey(index, named, rest);
    TownMatch found{written.Keys, written.Length, rest.substr(written.Length), false};
    // The words these readings look for stand in the name before the first number.
    const std::size_t nameLength = NameLength(rest);
    if (found.Length < nameLength) {
        if (const KeyMatch cho = KeyWithCho(index, named, rest); cho.Length > found.Length) {
            found = {cho.Keys, cho.Length, rest.substr(cho.Length), true};
        }
    }
    if (AddressText::ReadUnitNumber(rest.substr(nameLength)).Unit == "地割") {
        if (const KeyMatch chiwari = ChiwariKey(index, named, rest); chiwari.Length > found.Length) {
            found = {chiwari.Keys, chiwari.Length, rest.substr(chiwari.Length), false};
        }
    }
    if (rest.substr(0, nameLength).find("字") == std::string_view::npos) {
        return found;
    }
    thread_local AddressKeys::WithoutAzaWords bare;
    AddressKeys::DropAzaWords(rest, bare);
    const std::string_view text = bare.Text;
    if (const KeyMatch other = LongestKey(index, named, text);
        other.Length != 0 && bare.SourceLength(other.Length) >= found.Length) {
        found = {other.Keys, bare.SourceLength(other.Length), text.substr(other.Length), false};
    }
    if (const KeyMatch cho = KeyWithCho(index, named, text);
        cho.Length != 0 && bare.SourceLength(cho.Length) > found.Length) {
        found = {cho.Keys, bare.SourceLength(cho.Length), text.substr(cho.Length), true};
    }
    return found;
}

// Whether what the name written has beyond the town's key is an ending that names another,
// newer district (桜台 or 桜ケ丘 written where the list has only 桜), rather than a 小字, a lot
// letter or a part that the list leaves out (志津川沼田, 長坂町チ, 夜の森北).
bool NamesAnotherDistrict(std::string_view rest) {
    for (const std::string_view ending : {"台", "丘", "ケ丘", "の丘", "新田", "団地", "ニュータウン"}) {
        if (rest == ending) {
            return true;
        }
    }
    return false;
}

// The number of numbers joined by dashes at the start of folded text ("5-3-1-1": 4).
std::size_t DashedNumbers(std::string_view text) {
    std::size_t count = 0;
    for (AddressText::Number number = AddressText::LeadingNumber(text); number.Length != 0;
         number = AddressText::LeadingNumber(text)) {
        ++count;
        text.remove_prefix(number.Length);
        if (!text.starts_with('-')) {
            break;
        }
        text.remove_prefix(1);
    }
    return count;
}

// A 条 or 線 of the town written as a bare first number, as Sapporo's addresses are shortened
// ("北郷5-3-1-1" for 北郷5条3丁目1-1): that town's keys and where the text after its number starts.
struct UnitLeftOut {
    std::span<const Index::Key> Keys;
    std::size_t TailStart = 0;
};

UnitLeftOut TownOfUnitLeftOut(const AddressIndex& index, std::span<const Index::Key> named, std::string_view rest,
                              std::size_t townLength) {
    const std::string_view tail = rest.substr(townLength);
    const AddressText::Number number = AddressText::LeadingNumber(tail);
    if (number.Length == 0 || tail.substr(number.Length, 1) != "-") {
        return {};
    }
    thread_local std::string name;
    for (const std::string_view unit : {"条", "線"}) {
        name.assign(rest.substr(0, townLength)).append(tail.substr(0, number.Length)).append(unit);
        if (const std::span<const Index::Key> keys = KeysEqualTo(index, named, name); !keys.empty()) {
            return {keys, townLength + number.Length + 1};
        }
    }
    return {};
}

// Whether the key after the town's in the sorted keys is the town's name and a number ("北郷5条"
// after "北郷": digits sort before kanji), so that a 条 left out is worth looking for.
bool NumberedTownFollows(const AddressIndex& index, std::span<const Index::Key> named,
                         std::span<const Index::Key> town) {
    const auto after = static_cast<std::size_t>(town.data() + town.size() - named.data());
    if (town.empty() || after >= named.size()) {
        return false;
    }
    const std::string_view name = index.String(town.front().Text);
    const std::string_view next = index.String(named[after].Text);
    return next.size() > name.size() && next.starts_with(name) && next[name.size()] >= '0' && next[name.size()] <= '9';
}

// Four numbers read as 条, 丁目, 番 and 号: the town of that 条. Fewer: the town as written, with the
// town of the 条 among the candidates and the confidence lowered, since either reading fits.
void ReadUnitLeftOut(const AddressIndex& index, const UnitLeftOut& unit, std::string_view rest, CityAnswer& answer) {
    if (DashedNumbers(rest.substr(unit.TailStart)) >= 3) {
        const bool chosen = answer.TownFirst;
        answer = ChooseInGroup(index, unit.Keys, rest.substr(unit.TailStart));
        answer.TownFirst = chosen;
        answer.Match.Confidence = std::min(answer.Match.Confidence, NumberShape);
        answer.Match.Reasons.insert(answer.Match.Reasons.begin(), "条を省いた番号で判定");
        return;
    }
    answer.Match.Confidence = std::max(0, answer.Match.Confidence - TiedPlacesDeduction);
    for (const Index::Key& key : unit.Keys) {
        answer.Alternatives.push_back({key.Target, answer.Match.Confidence});
    }
    answer.Match.Reasons.emplace_back("条を省いた番号とも読めます");
}

// The answer for a town found by its name at the start of the text, the name's whole word and a
// 条 left out taken into account.
CityAnswer AnswerTownMatch(const AddressIndex& index, std::span<const Index::Key> named, std::string_view rest,
                           const TownMatch& match) {
    CityAnswer answer = ChooseInGroup(index, match.Keys, match.Tail);
    answer.TownFirst = true;
    if (match.ChoAdded) {
        answer.Match.Confidence = std::min(answer.Match.Confidence, ChoAdded);
        answer.Match.Reasons.insert(answer.Match.Reasons.begin(), "町を補って町域名で判定");
    }
    const std::size_t nameLength = NameLength(rest);
    if (match.Length < nameLength && answer.Match.Confidence < Certain &&
        NamesAnotherDistrict(rest.substr(match.Length, nameLength - match.Length))) {
        answer.Match.Confidence = std::min(answer.Match.Confidence, PartOfName);
        answer.Match.Reasons.insert(answer.Match.Reasons.begin(), "町域名の続き（台・丘など）が一覧にありません");
    } else if (const UnitLeftOut unit = NumberedTownFollows(index, named, match.Keys)
                                            ? TownOfUnitLeftOut(index, named, rest, match.Length)
                                            : UnitLeftOut{};
               !unit.Keys.empty()) {
        ReadUnitLeftOut(index, unit, rest, answer);
    }
    return answer;
}

// The first end of a municipality's name within the first few characters ("中区", "浜北市").
std::size_t MunicipalityEnd(std::string_view text, std::initializer_list<std::string_view> ends) {
    constexpr std::size_t MostBytes = 5 * 3;
    std::size_t found = std::string_view::npos;
    for (const std::string_view end : ends) {
        if (const std::size_t at = text.find(end); at != std::string_view::npos && at != 0 && at < MostBytes) {
            found = std::min(found, at + end.size());
        }
    }
    return found;
}

// The city's names that the list writes with a 区 ("安塚区和田") that the text starts with, written
// without that 区 ("安塚和田") or without the whole name of the 区 ("和田"): those of the longest
// such text (one name under several 区: 原町区本町, 小高区本町) and the length of that text.
struct LocalWardMatch {
    std::vector<std::span<const Index::Key>> Groups;
    std::size_t Length = 0;
};

LocalWardMatch KeysWithoutLocalWard(const AddressIndex& index, std::span<const Index::Key> named,
                                    std::string_view rest) {
    LocalWardMatch best;
    thread_local std::string joined;
    for (std::size_t i = 0; i < named.size(); ++i) {
        const std::string_view key = index.String(named[i].Text);
        const std::size_t ward = MunicipalityEnd(key, {"区"});
        if (ward == std::string_view::npos || (i > 0 && index.String(named[i - 1].Text) == key)) {
            continue;
        }
        const std::string_view town = key.substr(ward);
        joined.assign(key.substr(0, ward - std::string_view("区").size())).append(town);
        // Two characters at least of the town alone, so a short name does not turn up by chance.
        for (const std::string_view form : {std::string_view(joined), town}) {
            if (form.size() < 6 || form.size() < best.Length || !rest.starts_with(form)) {
                continue;
            }
            if (form.size() > best.Length) {
                best = {{}, form.size()};
            }
            best.Groups.push_back(KeysEqualTo(index, named, key));
            break;
        }
    }
    return best;
}

// A 区 of a city without wards, the name of a 地域自治区 or a former town: written where the list
// has none (〇〇市△△区□□ for □□), or left out where the list writes it (上越市安塚和田 for 安塚区和田).
std::optional<CityAnswer> FindAcrossLocalWard(const AddressIndex& index, const Index::City& city,
                                              std::span<const Index::Key> named, std::string_view rest,
                                              std::size_t& townEnd) {
    if (index.String(city.Name).ends_with("区")) {
        return std::nullopt;
    }
    std::optional<CityAnswer> answer;
    if (const std::size_t ward = MunicipalityEnd(rest, {"区"}); ward != std::string_view::npos) {
        if (const TownMatch match = MatchTown(index, named, rest.substr(ward)); match.Length != 0) {
            townEnd = ward + match.Length;
            answer = AnswerTownMatch(index, named, rest.substr(ward), match);
            answer->Match.Reasons.insert(answer->Match.Reasons.begin(), "地域自治区などの区名を除いて判定");
        }
    } else if (const LocalWardMatch match = KeysWithoutLocalWard(index, named, rest); match.Length != 0) {
        townEnd = match.Length;
        answer = ChooseInGroup(index, match.Groups.front(), rest.substr(match.Length));
        answer->TownFirst = true;
        answer->Match.Reasons.insert(answer->Match.Reasons.begin(), "区名を補って判定");
        if (match.Groups.size() > 1) {
            answer->Match.Confidence -= TiedPlacesDeduction;
            answer->Match.Reasons.emplace_back("同じ町域名がほかの区にもあります");
        }
        for (std::size_t group = 1; group < match.Groups.size(); ++group) {
            for (const Index::Key& key : match.Groups[group]) {
                answer->Alternatives.push_back({key.Target, answer->Match.Confidence});
            }
        }
    }
    if (answer) {
        answer->Match.Confidence = std::min(answer->Match.Confidence, WardLeftOut);
    }
    return answer;
}

std::optional<CityAnswer> FindInCity(const AddressIndex& index, const Index::City& city, std::string_view rest,
                                     std::size_t& townEnd) {
    const std::span<const Index::Key> towns = index.TownKeysOf(city);
    if (towns.empty() && city.TownCount != 0) {
        return std::nullopt;
    }
    const std::span<const Index::Key> named = towns.subspan(CityLevel(index, towns).size());
    const TownMatch match = MatchTown(index, named, rest);
    if (const std::size_t streetEnd = AddressKeys::StreetDirectionsEnd(rest); match.Length < streetEnd) {
        return FindAfterStreets(index, towns, rest, streetEnd, townEnd);
    }
    if (match.Length != 0) {
        townEnd = match.Length;
        return AnswerTownMatch(index, named, rest, match);
    }
    if (std::optional<CityAnswer> answer = FindAcrossLocalWard(index, city, named, rest, townEnd)) {
        return answer;
    }
    std::size_t inside = 0;
    if (const std::span<const Index::Key> group = TownInside(index, named, rest, inside); !group.empty()) {
        townEnd = inside;
        CityAnswer answer = ChooseInGroup(index, group, rest.substr(inside));
        answer.Match.Confidence = std::min(answer.Match.Confidence, UnreadNote);
        answer.Match.Reasons.insert(answer.Match.Reasons.begin(), "通り名などを除いて町域名で判定");
        return answer;
    }
    townEnd = 0;
    return ChooseCityLevel(index, towns, rest);
}

// A candidate beside the answer, never surer than the answer itself.
void AddCandidate(AddressPlace place, int confidence, AddressMatch& match) {
    if (match.Candidates.size() < MostCandidates) {
        match.Candidates.push_back(std::move(place));
        match.CandidateConfidences.push_back(std::min(confidence, match.Confidence));
    }
}

// The best answer first, lowered when another city's fits as well, the others as its candidates.
AddressMatch Best(const AddressIndex& index, std::vector<CityAnswer>& answers) {
    std::stable_sort(answers.begin(), answers.end(), [](const CityAnswer& a, const CityAnswer& b) {
        return a.Match.Confidence != b.Match.Confidence ? a.Match.Confidence > b.Match.Confidence
                                                        : a.CityAsListed && !b.CityAsListed;
    });
    AddressMatch match = answers.front().Match;
    if (answers.size() > 1 && (!answers[1].Match.CityDefault || answers[1].Match.Confidence == match.Confidence)) {
        match.Confidence = std::max(0, match.Confidence - TiedCitiesDeduction);
        match.Reasons.emplace_back("同じ名前の市区町村がほかの都道府県にもあります");
    }
    for (std::size_t i = 1; i < answers.size(); ++i) {
        AddCandidate(std::move(answers[i].Match.Place), answers[i].Match.Confidence, match);
    }
    for (const CityAnswer& answer : answers) {
        for (const Alternative& other : answer.Alternatives) {
            AddCandidate(AddressFinder::PlaceAt(index, other.Place),
                         std::min(other.Confidence, answer.Match.Confidence), match);
        }
    }
    return match;
}

// Whether one of the prefecture's cities is named at the start of the text.
bool StartsWithCityOf(const AddressIndex& index, std::string_view prefecture, std::string_view text) {
    for (const Index::Key& key : LongestKey(index, index.CityKeys(), text).Keys) {
        if (key.Target < index.Cities().size() && index.String(index.Cities()[key.Target].Prefecture) == prefecture) {
            return true;
        }
    }
    return false;
}

// The prefecture the text starts with, written whole, and where its city starts. Written without
// 都, 府 or 県, it is read when one of its cities follows (東京千代田区, 岩手盛岡市; not 京都 of 京都市).
std::pair<std::string_view, std::size_t> ReadPrefecture(const AddressIndex& index, std::string_view text) {
    for (const std::uint32_t name : index.Prefectures()) {
        if (const std::string_view candidate = index.String(name); !candidate.empty() && text.starts_with(candidate)) {
            return {candidate, candidate.size()};
        }
    }
    return {{}, 0};
}

// A prefecture written without 都, 府 or 県, read only where the text names no city at its start.
std::pair<std::string_view, std::size_t> ReadShortPrefecture(const AddressIndex& index, std::string_view text) {
    for (const std::uint32_t name : index.Prefectures()) {
        const std::string_view candidate = index.String(name);
        if (!candidate.ends_with("都") && !candidate.ends_with("府") && !candidate.ends_with("県")) {
            continue;
        }
        const std::string_view bare = candidate.substr(0, candidate.size() - std::string_view("県").size());
        if (!bare.empty() && text.starts_with(bare) && StartsWithCityOf(index, candidate, text.substr(bare.size()))) {
            return {candidate, bare.size()};
        }
    }
    return {{}, 0};
}

// The cities an address names only in part: a city of wards written without its ward or with a
// ward it no longer has (福岡市博多駅東, 浜松市中区城北), or a city the list no longer has in a
// known prefecture (浜北市…). Where the part of the text they leave for the town starts.
struct PartlyNamed {
    std::vector<std::uint32_t> Cities;
    std::size_t TownStart = 0;
    bool Wards = false;
    // A ward the city no longer has was written (浜松市中区), rather than none.
    bool FormerWard = false;
};

PartlyNamed FindPartlyNamed(const AddressIndex& index, std::string_view prefecture, std::string_view text,
                            std::size_t cityStart) {
    PartlyNamed found;
    const std::span<const Index::Key> keys = index.CityKeys();
    const auto inPrefecture = [&](std::uint32_t city) {
        return city < index.Cities().size() &&
               (prefecture.empty() || index.String(index.Cities()[city].Prefecture) == prefecture);
    };
    const std::string_view rest = text.substr(cityStart);
    if (const std::size_t cityEnd = rest.find("市"); cityEnd != std::string_view::npos) {
        const std::string_view city = rest.substr(0, cityEnd + std::string_view("市").size());
        const auto less = [&index](const Index::Key& key, std::string_view value) {
            return index.String(key.Text) < value;
        };
        for (auto key = std::lower_bound(keys.begin(), keys.end(), city, less);
             key != keys.end() && index.String(key->Text).starts_with(city); ++key) {
            if (inPrefecture(key->Target)) {
                found.Cities.push_back(key->Target);
            }
        }
        if (!found.Cities.empty()) {
            found.Wards = true;
            const std::size_t ward = MunicipalityEnd(rest.substr(city.size()), {"区"});
            found.FormerWard = ward != std::string_view::npos;
            found.TownStart = cityStart + city.size() + (found.FormerWard ? ward : 0);
            return found;
        }
    }
    if (prefecture.empty()) {
        return found;
    }
    const std::size_t county = MunicipalityEnd(rest, {"郡"});
    const std::size_t afterCounty = county == std::string_view::npos ? 0 : county;
    const std::size_t end = MunicipalityEnd(rest.substr(afterCounty), {"市", "町", "村"});
    if (end == std::string_view::npos) {
        return found;
    }
    for (std::uint32_t city = 0; city < index.Cities().size(); ++city) {
        if (inPrefecture(city)) {
            found.Cities.push_back(city);
        }
    }
    found.TownStart = cityStart + afterCounty + end;
    return found;
}

// A city's own code as a guess for an address whose city is not known in full: low, and marked as
// the city's default so that no one takes it for the address's town.
void AddGuess(const AddressIndex& index, std::uint32_t city, int confidence, const char* reason, std::size_t end,
              std::vector<CityAnswer>& answers) {
    std::size_t townEnd = 0;
    if (city >= index.Cities().size()) {
        return;
    }
    if (std::optional<CityAnswer> answer = FindInCity(index, index.Cities()[city], "", townEnd)) {
        answer->Match.TownEnd = end;
        answer->Match.Confidence = std::min(answer->Match.Confidence, confidence);
        answer->Match.Reasons.insert(answer->Match.Reasons.begin(), reason);
        answer->Match.CityDefault = true;
        answers.push_back(std::move(*answer));
    }
}

// The town looked up in the cities the address names in part; only a town found by its name
// counts. Nothing found: the first such city's own code, at a low confidence.
std::vector<CityAnswer> FindWithoutTheCity(const AddressIndex& index, std::string_view prefecture,
                                           const AddressText::Folded& folded, std::size_t cityStart) {
    const PartlyNamed partly = FindPartlyNamed(index, prefecture, folded.Text, cityStart);
    const bool wardLeftOut = partly.Wards && !partly.FormerWard;
    std::vector<CityAnswer> answers;
    for (const std::uint32_t city : partly.Cities) {
        std::size_t townEnd = 0;
        std::optional<CityAnswer> answer =
            FindInCity(index, index.Cities()[city], std::string_view(folded.Text).substr(partly.TownStart), townEnd);
        if (answer && answer->TownFirst) {
            answer->Match.TownEnd = folded.SourceEndOf(partly.TownStart + townEnd);
            answer->Match.Confidence = std::min(answer->Match.Confidence, wardLeftOut ? WardLeftOut : FormerName);
            answer->Match.Reasons.insert(answer->Match.Reasons.begin(),
                                         wardLeftOut ? "区を補って判定" : "旧市区町村名");
            answers.push_back(std::move(*answer));
        }
    }
    if (!answers.empty()) {
        return answers;
    }
    if (partly.Wards) {
        AddGuess(index, partly.Cities.front(), UnknownWard, "区が分からないため最初の区の番号",
                 folded.SourceEndOf(partly.TownStart), answers);
    } else if (!prefecture.empty()) {
        // The prefecture's first city in the list's order, its seat.
        const auto first = std::find_if(index.Cities().begin(), index.Cities().end(), [&](const Index::City& city) {
            return index.String(city.Prefecture) == prefecture;
        });
        AddGuess(index, static_cast<std::uint32_t>(first - index.Cities().begin()), PrefectureOnly,
                 "市区町村が分からないため都道府県の最初の市区町村の番号", folded.SourceEndOf(cityStart), answers);
    }
    return answers;
}

// The current cities of a former name that the text names where its city stands: each answered
// for the town after that name, as no more than a former name can say.
std::vector<CityAnswer> FindByFormerName(const AddressIndex& index, std::string_view prefecture,
                                         const AddressText::Folded& folded, std::size_t cityStart,
                                         std::span<const FormerCityName> former) {
    const std::string_view text = std::string_view(folded.Text).substr(cityStart);
    std::vector<CityAnswer> answers;
    for (const FormerCityName& name : former) {
        const std::string formerName = AddressText::Fold(name.Former);
        if (formerName.empty() || !text.starts_with(formerName) ||
            (!prefecture.empty() && name.Prefecture != prefecture)) {
            continue;
        }
        for (const Index::City& city : index.Cities()) {
            if (index.String(city.Name) != name.Current || index.String(city.Prefecture) != name.Prefecture) {
                continue;
            }
            std::size_t townEnd = 0;
            std::optional<CityAnswer> answer = FindInCity(index, city, text.substr(formerName.size()), townEnd);
            if (answer) {
                answer->Match.TownEnd = folded.SourceEndOf(cityStart + formerName.size() + townEnd);
                answer->Match.Confidence = std::min(answer->Match.Confidence, FormerName);
                answer->Match.Reasons.insert(answer->Match.Reasons.begin(), "旧市区町村名");
                answers.push_back(std::move(*answer));
            }
        }
    }
    return answers;
}

std::uint32_t ReadCode(std::string_view code) {
    const std::string digits = PostalCode::SevenDigits(code);
    return digits.empty() ? UINT32_MAX : static_cast<std::uint32_t>(std::stoul(digits));
}

} // namespace

namespace AddressFinder {

AddressPlace PlaceAt(const AddressIndex& index, std::uint32_t at) {
    const Index::Place& place = index.PlaceRecord(at);
    AddressPlace answer;
    answer.Code = CodeText(place.Code);
    if (const Index::City* city = index.CityOf(place); city != nullptr) {
        answer.Prefecture = index.String(city->Prefecture);
        answer.City = index.String(city->Name);
        answer.ReadingPrefecture = index.String(city->ReadingPrefecture);
        answer.ReadingCity = index.String(city->ReadingName);
    }
    answer.Town = index.String(place.Town);
    answer.TownBase = index.String(place.Base);
    answer.Note = index.String(place.Note);
    answer.ReadingTown = index.String(place.ReadingTown);
    return answer;
}

std::vector<AddressPlace> Places(const AddressIndex& index, std::string_view code) {
    const std::uint32_t value = ReadCode(code);
    std::vector<AddressPlace> places;
    if (value == UINT32_MAX) {
        return places;
    }
    // The code at a rank of the code order, read through the checked accessors.
    const auto codeAt = [&index](std::size_t rank) {
        const std::uint32_t at = index.PlaceByCode(rank);
        return at < index.PlaceCount() ? index.PlaceRecord(at).Code : UINT32_MAX;
    };
    std::size_t first = 0;
    for (std::size_t count = index.CodeOrderSize(); count > 0;) {
        const std::size_t half = count / 2;
        if (codeAt(first + half) < value) {
            first += half + 1;
            count -= half + 1;
        } else {
            count = half;
        }
    }
    for (std::size_t rank = first; rank < index.CodeOrderSize() && codeAt(rank) == value; ++rank) {
        places.push_back(PlaceAt(index, index.PlaceByCode(rank)));
    }
    return places;
}

std::optional<AddressMatch> Find(const AddressIndex& index, std::string_view utf8Address,
                                 std::span<const FormerCityName> former) {
    AddressText::Folded folded;
    AddressText::Fold(utf8Address, folded);
    const std::string_view text = folded.Text;
    auto [prefecture, cityStart] = ReadPrefecture(index, text);
    KeyMatch cityMatch = LongestKey(index, index.CityKeys(), text.substr(cityStart));
    if (prefecture.empty() && cityMatch.Length == 0) {
        std::tie(prefecture, cityStart) = ReadShortPrefecture(index, text);
        cityMatch = LongestKey(index, index.CityKeys(), text.substr(cityStart));
    }
    std::vector<CityAnswer> answers;
    for (const Index::Key& key : cityMatch.Keys) {
        if (key.Target >= index.Cities().size()) {
            continue;
        }
        const Index::City& city = index.Cities()[key.Target];
        if (!prefecture.empty() && index.String(city.Prefecture) != prefecture) {
            continue;
        }
        const std::size_t cityEnd = cityStart + cityMatch.Length;
        std::size_t townEnd = 0;
        if (std::optional<CityAnswer> answer = FindInCity(index, city, text.substr(cityEnd), townEnd)) {
            answer->Match.TownEnd = folded.SourceEndOf(cityEnd + townEnd);
            answer->CityAsListed =
                cityMatch.Keys.size() > 1 && utf8Address.find(index.String(city.Name)) != std::string_view::npos;
            answers.push_back(std::move(*answer));
        }
    }
    if (answers.empty()) {
        answers = FindByFormerName(index, prefecture, folded, cityStart, former);
    }
    if (answers.empty()) {
        answers = FindWithoutTheCity(index, prefecture, folded, cityStart);
    }
    if (answers.empty()) {
        return std::nullopt;
    }
    return Best(index, answers);
}

} // namespace AddressFinder
