#include "addresses/AddressKeys.h"

#include <algorithm>

#include "addresses/AddressText.h"

namespace AddressKeys {

std::string_view WithoutAza(std::string_view folded) {
    for (const std::string_view prefix : {std::string_view("大字"), std::string_view("字")}) {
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
        bare.Text += folded[at];
        std::size_t end = at + 1;
        while (end < folded.size() && (static_cast<unsigned char>(folded[end]) & 0xC0) == 0x80) {
            bare.Text += folded[end++];
        }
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
    key.assign(WithoutAza(folded.Text));
}

std::string TownKey(std::string_view name) {
    std::string key;
    TownKey(name, key);
    return key;
}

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
    if (const std::size_t at = keys.front().find(County);
        at != std::string::npos && at != 0 && at + County.size() < keys.front().size()) {
        keys.push_back(keys.front().substr(at + County.size()));
    }
    return keys;
}

std::size_t LongestNamePrefix(std::string_view key, std::span<const std::string_view> names) {
    for (std::size_t length = key.size(); length-- > 1;) {
        if ((static_cast<unsigned char>(key[length]) & 0xC0) != 0x80 &&
            std::binary_search(names.begin(), names.end(), key.substr(0, length))) {
            return length;
        }
    }
    return 0;
}

} // namespace AddressKeys
