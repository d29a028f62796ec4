/*
 * Reads one town area text into a kind, a base name and a classified note. ParseTownArea resets
 * the area, tries the forms that take up the whole text, then splits off the last bracketed note
 * for ReadNote. ReadNote tests the folded note for fixed words, then ranges, then ranges mixed
 * with names, then street directions and plain names, so its order decides between forms that
 * overlap. A range reader that fails leaves Ranges empty, which lets the next attempt start on the
 * same area.
 */
#include "addresses/TownArea.h"

#include <cstdint>

#include "addresses/AddressText.h"
#include "platform/TextSplit.h"

namespace {

constexpr std::string_view Open = "（";
constexpr std::string_view Close = "）";
constexpr std::string_view ListComma = "、";

bool EndsWith(std::string_view text, std::string_view end) {
    return text.ends_with(end);
}

// The caller has checked that text ends with end; with a longer end the unsigned subtraction would
// wrap.
std::string_view DropEnd(std::string_view text, std::string_view end) {
    return text.substr(0, text.size() - end.size());
}

// "N", "N~M" or "N~" of folded text, where a number may carry "-K" (a 番地's 号), which the range
// ignores.
bool ReadRange(std::string_view item, TownArea::Range& range) {
    const AddressText::Number from = AddressText::LeadingNumber(item);
    if (from.Length == 0) {
        return false;
    }
    // The -K is skipped at both ends, so "12-3~15-2" gives 12 to 15. A number standing alone gives
    // a range of just itself.
    item.remove_prefix(from.Length);
    if (item.starts_with('-')) {
        item.remove_prefix(1 + AddressText::LeadingNumber(item.substr(1)).Length);
    }
    range = {from.Value, from.Value};
    if (item.empty()) {
        return true;
    }
    if (!item.starts_with('~')) {
        return false;
    }
    item.remove_prefix(1);
    if (item.empty()) {
        range.To = UINT32_MAX;
        return true;
    }
    const AddressText::Number to = AddressText::LeadingNumber(item);
    item.remove_prefix(to.Length);
    if (item.starts_with('-')) {
        item.remove_prefix(1 + AddressText::LeadingNumber(item.substr(1)).Length);
    }
    range.To = to.Value;
    // A reversed range such as "9~3" or any text left over fails. The range has been written by
    // then, so it counts only when the result is true.
    return to.Length != 0 && item.empty() && to.Value >= from.Value;
}

// A list of ranges separated by 、 and ending in the unit ("1~3、5丁目", "1700番地~").
bool ReadRanges(std::string_view folded, std::string_view unit, std::vector<TownArea::Range>& ranges) {
    std::string text(folded);
    // In an open range the unit stands before the ~: "1700番地~" becomes "1700~", which ReadRange
    // takes as 1700 and above.
    if (const std::size_t at = text.rfind(unit);
        at != std::string::npos && at + unit.size() == text.size() - 1 && text.back() == '~') {
        text.erase(at, unit.size());
    } else if (EndsWith(text, unit)) {
        text.erase(text.size() - unit.size());
    } else {
        return false;
    }
    // One unreadable item fails the whole list and drops the ranges gathered so far, as ReadNote
    // passes the same vector to its next attempt. Only the final unit was removed, so "1番地、3番地"
    // stops at its first item.
    for (const std::string_view item : SplitOn(text, ListComma)) {
        TownArea::Range range;
        if (!ReadRange(item, range)) {
            ranges.clear();
            return false;
        }
        ranges.push_back(range);
    }
    return !ranges.empty();
}

// Needs 通 together with a direction, so that a name with 通 alone is left to the name list.
bool IsStreetDirections(std::string_view note) {
    return note.find("通") != std::string_view::npos &&
           (note.find("上る") != std::string_view::npos || note.find("下る") != std::string_view::npos ||
            note.find("入") != std::string_view::npos);
}

constexpr std::string_view ExceptOpen = "「";

// A 字 of the list with the numbers it leaves to another record ("下久保「１７４を除く」"): the 字.
std::string_view NameBeforeExceptions(std::string_view item) {
    const std::size_t at = item.find(ExceptOpen);
    // An item that begins with 「 or does not end with 」 comes back unchanged, and IsNameList turns
    // it down for the 「 still in it.
    return at == std::string_view::npos || at == 0 || !item.ends_with("」") ? item : item.substr(0, at);
}

// The items of a note separated by 、 outside 「」 ("坪毛沢「２５、６３７を除く」、堀切沢": two).
std::vector<std::string_view> NoteItems(std::string_view note) {
    // The items are views into note, which has to outlive them. An empty note gives one empty
    // item.
    std::vector<std::string_view> items;
    std::size_t start = 0;
    int depth = 0;
    for (std::size_t at = 0; at < note.size();) {
        const std::string_view rest = note.substr(at);
        if (rest.starts_with(ListComma) && depth == 0) {
            items.push_back(note.substr(start, at - start));
            at += ListComma.size();
            start = at;
            continue;
        }
        // A 」 with no 「 open is ignored, which keeps depth from falling below 0 and hiding later
        // separators.
        depth += rest.starts_with(ExceptOpen) ? 1 : rest.starts_with("」") && depth > 0 ? -1 : 0;
        // Steps of one byte are enough: in UTF-8 no character's bytes begin inside another's, so
        // the marks match only where they really stand.
        ++at;
    }
    items.push_back(note.substr(start));
    return items;
}

bool IsNameList(std::string_view note) {
    for (std::string_view item : NoteItems(note)) {
        // The exception is cut off before the digit test, so 下久保「174を除く」 passes as a name although
        // digits elsewhere fail the list.
        item = NameBeforeExceptions(item);
        if (item.empty() || item.find_first_of("0123456789~") != std::string_view::npos ||
            item.find(ExceptOpen) != std::string_view::npos || item.find("～") != std::string_view::npos ||
            item.find("〜") != std::string_view::npos) {
            return false;
        }
    }
    return true;
}

// A list of 番地 or 丁目 ranges and 字 names ("１７００番地～、内川内", "１〜４丁目、北山"): both kept.
bool ReadRangesAndNames(std::string_view folded, std::string_view unit, TownArea& area) {
    std::string numbers;
    std::vector<std::string> names;
    for (const std::string_view item : SplitOn(folded, ListComma)) {
        if (item.empty() || item.find(ExceptOpen) != std::string_view::npos) {
            return false;
        }
        if (item.find_first_of("0123456789") == std::string_view::npos) {
            names.emplace_back(item);
        } else {
            // Numeric items are joined again so that ReadRanges sees one list ending in the unit:
            // "1~4丁目、北山" gives "1~4丁目" here and 北山 in names.
            numbers += numbers.empty() ? "" : ListComma;
            numbers += item;
        }
    }
    if (names.empty() || numbers.empty() || !ReadRanges(numbers, unit, area.Ranges)) {
        return false;
    }
    // Stored only after the ranges have been read, so a failed attempt leaves no names behind for
    // the next one.
    area.SubAreas = std::move(names);
    return true;
}

void ReadNote(TownArea& area) {
    const std::string folded = AddressText::Fold(area.NoteText);
    // The fixed words have to be compared before the name list is tried, since その他 or 丁目 would
    // pass as a name.
    const AddressText::Number floor = AddressText::LeadingNumber(folded);
    using Note = TownArea::Note;
    if (floor.Length != 0 && folded.substr(floor.Length) == "階") {
        area.NoteKind = Note::Floor;
        area.Ranges.push_back({floor.Value, floor.Value});
    } else if (folded == "地階・階層不明") {
        area.NoteKind = Note::FloorUnknown;
    } else if (folded == "次のビルを除く") {
        area.NoteKind = Note::ExceptBuildings;
    } else if (folded == "その他") {
        area.NoteKind = Note::Others;
    } else if (folded == "丁目") {
        area.NoteKind = Note::AnyChome;
    } else if (folded == "番地") {
        area.NoteKind = Note::AnyBanchi;
    } else if (ReadRanges(folded, "丁目", area.Ranges)) {
        area.NoteKind = Note::ChomeRanges;
    } else if (ReadRanges(folded, "番地", area.Ranges) || ReadRanges(folded, "番", area.Ranges)) {
        area.NoteKind = Note::BanchiRanges;
    } else if (ReadRangesAndNames(folded, "番地", area)) {
        area.NoteKind = Note::BanchiRanges;
    } else if (ReadRangesAndNames(folded, "丁目", area)) {
        area.NoteKind = Note::ChomeRanges;
    } else if (IsStreetDirections(area.NoteText)) {
        // Tested before the name list, because directions without digits, such as 烏丸通上る, would
        // pass IsNameList as well.
        area.NoteKind = Note::Streets;
    } else if (IsNameList(folded)) {
        area.NoteKind = Note::SubAreas;
        // The note as written is split, not the folded text that was tested, so the names keep the
        // list's own characters.
        for (const std::string_view item : NoteItems(area.NoteText)) {
            area.SubAreas.emplace_back(NameBeforeExceptions(item));
        }
    } else {
        area.NoteKind = Note::Unread;
    }
}

// Where the last bracketed note starts when the text ends with one; npos otherwise.
std::size_t LastNoteStart(std::string_view town) {
    if (!EndsWith(town, Close)) {
        return std::string_view::npos;
    }
    // Counting brackets from the end keeps nested ones inside the note: for "A（B（C）D）" the depth
    // goes 1, 2, 1, 0, and the first （ is the start.
    int depth = 0;
    for (std::size_t at = town.size(); at > 0;) {
        const std::string_view before = town.substr(0, at);
        if (EndsWith(before, Close)) {
            ++depth;
            at -= Close.size();
        } else if (EndsWith(before, Open)) {
            if (--depth == 0) {
                return at - Open.size();
            }
            at -= Open.size();
        } else {
            --at;
        }
    }
    // Reached when closing brackets outnumber the opening ones; ParseTownArea then looks for the
    // first （ by itself.
    return std::string_view::npos;
}

// The "…一円" of a city whose name ends with what precedes it ("利島村一円" of 利島村).
bool IsWholeCity(std::string_view town, std::string_view city) {
    constexpr std::string_view Whole = "一円";
    // 一円 alone is refused, as the empty name before it would match the end of every city.
    if (!EndsWith(town, Whole) || town.size() == Whole.size()) {
        return false;
    }
    return EndsWith(city, DropEnd(town, Whole));
}

// "…の次に番地がくる場合", "…の次に１〜６６３番地がくる場合": the ranges between 次に and がくる;
// the name before の次に when it is a town's rather than the city's.
void ReadNumberAfterCity(TownArea& area, std::string_view city) {
    constexpr std::string_view Next = "の次に";
    constexpr std::string_view Comes = "がくる場合";
    const std::size_t named = area.NoteText.find(Next);
    // "大島町の次に番地がくる場合" of 西海市: a town of the city, whose name the number follows.
    if (const std::string_view before = std::string_view(area.NoteText).substr(0, named); !EndsWith(city, before)) {
        area.Base = before;
    }
    // What lies between the two phrases is read: "岡谷市の次に番地がくる場合" leaves 番地 and no range, while
    // １〜６６３番地 gives 1 to 663.
    const std::size_t from = named + Next.size();
    const std::string folded =
        AddressText::Fold(std::string_view(area.NoteText).substr(from, area.NoteText.size() - Comes.size() - from));
    if (folded != "番地" && !ReadRanges(folded, "番地", area.Ranges)) {
        // "664番地以降"
        const AddressText::Number first = AddressText::LeadingNumber(folded);
        if (first.Length != 0) {
            // Only the first number is used here, as the lower end of an open range; text without
            // a leading number leaves Ranges empty.
            area.Ranges.push_back({first.Value, UINT32_MAX});
        }
    }
}

} // namespace

void ParseTownArea(std::string_view town, std::string_view city, TownArea& area) {
    // Every field is reset first, since the area may still hold an earlier record.
    area.TownKind = TownArea::Kind::Named;
    area.NoteKind = TownArea::Note::None;
    area.Base.clear();
    area.NoteText.clear();
    area.Ranges.clear();
    area.SubAreas.clear();
    if (town == "以下に掲載がない場合") {
        area.TownKind = TownArea::Kind::CityDefault;
        area.NoteText = town;
        return;
    }
    if (town.find("の次に") != std::string_view::npos && EndsWith(town, "がくる場合")) {
        area.TownKind = TownArea::Kind::NumberAfterCity;
        area.NoteText = town;
        ReadNumberAfterCity(area, city);
        return;
    }
    if (IsWholeCity(town, city)) {
        area.TownKind = TownArea::Kind::WholeCity;
        area.NoteText = town;
        return;
    }
    const std::size_t noteStart = LastNoteStart(town);
    // A text that begins with its bracket has no name to split off, so it goes whole into Base
    // through the last branch.
    if (noteStart != std::string_view::npos && noteStart != 0) {
        area.Base = town.substr(0, noteStart);
        area.NoteText = town.substr(noteStart + Open.size(), town.size() - noteStart - Open.size() - Close.size());
        ReadNote(area);
    } else if (const std::size_t open = town.find(Open); open != std::string_view::npos && open != 0) {
        // A bracket left open (a record cut short): the name before it, the rest unread.
        area.Base = town.substr(0, open);
        area.NoteText = town.substr(open + Open.size());
        area.NoteKind = TownArea::Note::Unread;
    } else {
        area.Base = town;
    }
}

TownArea ParseTownArea(std::string_view town, std::string_view city) {
    TownArea area;
    ParseTownArea(town, city, area);
    return area;
}
