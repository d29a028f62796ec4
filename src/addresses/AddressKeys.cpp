/*
 * Turns names and address text into the spellings they are compared by, and measures how much of a
 * text a street direction or a known name covers. TownKey and CityKeys fold the raw name
 * themselves; the other functions work on the text as given and expect it folded already. The two
 * street functions read one table of spellings, so a spelling added there changes both. The only
 * state kept between calls is TownKey's buffer, one for each thread.
 */
#include "addresses/AddressKeys.h"

#include <algorithm>

#include "addresses/AddressText.h"

namespace {

struct Spelling {
    std::string_view Written;
    std::string_view Key;
};

// Longer spellings first, so that 東入ル is read whole rather than as 東入.
constexpr Spelling StreetSpellings[] = {
    {"東入る", "東入"}, {"東入ル", "東入"}, {"西入る", "西入"}, {"西入ル", "西入"}, {"上がる", "上る"},
    {"下がる", "下る"}, {"あがる", "上る"}, {"さがる", "下る"}, {"上ル", "上る"},   {"下ル", "下る"},
    {"東入", "東入"},   {"西入", "西入"},   {"上る", "上る"},   {"下る", "下る"},   {"通り", "通"},
};

// The spelling at the start of the text, or none.
const Spelling* SpellingAt(std::string_view text) {
    for (const Spelling& spelling : StreetSpellings) {
        if (text.starts_with(spelling.Written)) {
            return &spelling;
        }
    }
    return nullptr;
}

// Counts the UTF-8 continuation bytes (10xxxxxx) after the first, so 郡 gives 3. The result is at
// least 1, which keeps the loops below moving even on a stray byte; `at` must lie inside the text.
std::size_t CharacterLength(std::string_view text, std::size_t at) {
    std::size_t end = at + 1;
    while (end < text.size() && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) {
        ++end;
    }
    return end - at;
}

} // namespace

namespace AddressKeys {

std::size_t StreetDirectionsEnd(std::string_view folded) {
    // Every spelling holds one of these: most addresses are passed over without a closer look.
    if (folded.find("上") == std::string_view::npos && folded.find("下") == std::string_view::npos &&
        folded.find("入") == std::string_view::npos && folded.find("がる") == std::string_view::npos) {
        return 0;
    }
    std::size_t end = 0;
    for (std::size_t at = 0; at < folded.size();) {
        const Spelling* spelling = SpellingAt(folded.substr(at));
        // A direction at the very start follows no street, and 通 is part of a street's name, so
        // neither sets the end. In 新町通四条上ル船屋町 the match at byte 15 sets it to 21; a later
        // direction would replace it.
        if (spelling != nullptr && at != 0 && spelling->Key != "通") {
            end = at + spelling->Written.size();
            at = end;
            continue;
        }
        at += spelling != nullptr ? spelling->Written.size() : CharacterLength(folded, at);
    }
    return end;
}

// Unlike StreetDirectionsEnd, this replaces a spelling at the very start too: 四条通り上がる becomes
// 四条通上る.
std::string StreetKey(std::string_view folded) {
    std::string key;
    for (std::size_t at = 0; at < folded.size();) {
        if (const Spelling* spelling = SpellingAt(folded.substr(at)); spelling != nullptr) {
            key += spelling->Key;
            at += spelling->Written.size();
            continue;
        }
        const std::size_t length = CharacterLength(folded, at);
        key += folded.substr(at, length);
        at += length;
    }
    return key;
}

std::string_view WithoutAza(std::string_view folded) {
    for (const std::string_view prefix : {std::string_view("大字"), std::string_view("字")}) {
        // A text that is nothing but the prefix is kept whole, so a non-empty text never becomes
        // empty. The result looks into the text given.
        if (folded.starts_with(prefix) && folded.size() > prefix.size()) {
            return folded.substr(prefix.size());
        }
    }
    return folded;
}

void DropAzaWords(std::string_view folded, WithoutAzaWords& bare) {
    bare.Text.clear();
    bare.End.clear();
    for (std::size_t at = 0; at < folded.size();) {
        std::size_t skip = 0;
        for (const std::string_view word :
             {std::string_view("大字"), std::string_view("小字"), std::string_view("字")}) {
            if (folded.substr(at).starts_with(word)) {
                skip = word.size();
                break;
            }
        }
        if (skip != 0) {
            at += skip;
            continue;
        }
        const std::size_t end = at + CharacterLength(folded, at);
        bare.Text += folded.substr(at, end - at);
        // The character's end is repeated for each of its bytes: 大字本庄 keeps 本庄 with ends 9, 9, 9,
        // 12, 12, 12, so SourceLength(3) is 9, the dropped word included.
        bare.End.insert(bare.End.end(), end - at, static_cast<std::uint32_t>(end));
        at = end;
    }
}

void TownKey(std::string_view name, std::string& key) {
    // Kept between calls: a key is made for every town area of the list.
    thread_local AddressText::Folded folded = [] {
        AddressText::Folded textOnly;
        textOnly.KeepSources = false;
        return textOnly;
    }();
    AddressText::Fold(name, folded);
    // Copied, since the view looks into the buffer that this thread's next call refills.
    key.assign(WithoutAza(folded.Text));
}

std::string TownKey(std::string_view name) {
    std::string key;
    TownKey(name, key);
    return key;
}

// Going byte by byte cannot split a character, as no byte of a multi-byte UTF-8 character equals
// an ASCII bracket.
std::string BuildingKey(std::string_view folded) {
    std::string key;
    for (const char c : folded) {
        if (c != '(' && c != ')') {
            key += c;
        }
    }
    return key;
}

std::vector<std::string> CityKeys(std::string_view city) {
    std::vector<std::string> keys{AddressText::Fold(city)};
    constexpr std::string_view County = "郡";
    // Only a town or village has a county: 小郡市 is a city whose name holds 郡.
    const bool townOrVillage = keys.front().ends_with("町") || keys.front().ends_with("村");
    // Something must stand on both sides of 郡, so the shorter key is never empty: 愛知郡東郷町 adds 東郷町.
    if (const std::size_t at = keys.front().find(County);
        townOrVillage && at != std::string::npos && at != 0 && at + County.size() < keys.front().size()) {
        keys.push_back(keys.front().substr(at + County.size()));
    }
    // A ward of a city written without 市 (横浜鶴見区 for 横浜市鶴見区).
    constexpr std::string_view City = "市";
    if (const std::size_t at = keys.front().find(City);
        at != std::string::npos && at != 0 && keys.front().ends_with("区") && at + City.size() < keys.front().size()) {
        keys.push_back(keys.front().substr(0, at) + keys.front().substr(at + City.size()));
    }
    return keys;
}

std::size_t LongestNamePrefix(std::string_view key, std::span<const std::string_view> names) {
    // Tries lengths from one byte short of the key down to 1, so an empty key gives 0 at once.
    // Lengths that would cut a character are passed over without a search: a key of three kanji is
    // looked up at 6 and 3 bytes only. The names must be in byte order for the binary search.
    for (std::size_t length = key.size(); length-- > 1;) {
        if ((static_cast<unsigned char>(key[length]) & 0xC0) != 0x80 &&
            std::binary_search(names.begin(), names.end(), key.substr(0, length))) {
            return length;
        }
    }
    return 0;
}

} // namespace AddressKeys
