/*
 * Settles the honorific a label is drawn with and cuts the building off an address. A choice read
 * by ParseHonorific goes through LabelHonorific, which resolves Auto for the label at hand, before
 * HonorificText turns it into text.
 */
#include "labels/LabelRecord.h"

#include "platform/Utf8.h"

std::string_view HonorificText(Honorific honorific) {
    switch (honorific) {
    case Honorific::Onchu:
        return "御中";
    case Honorific::Sama:
        return "様";
    case Honorific::None:
    case Honorific::Auto:
        break;
    }
    return {};
}

bool ParseHonorific(std::string_view name, Honorific& honorific) {
    if (name == "御中") {
        honorific = Honorific::Onchu;
    } else if (name == "様") {
        honorific = Honorific::Sama;
    } else if (name == "none" || name == "なし") {
        honorific = Honorific::None;
    } else if (name == "auto" || name == "自動") {
        honorific = Honorific::Auto;
    } else {
        // The caller's honorific keeps its old value for an unknown name.
        return false;
    }
    return true;
}

Honorific LabelHonorific(const LabelRecord& label, Honorific chosen) {
    if (chosen != Honorific::Auto) {
        return chosen;
    }
    return label.Organisation || !label.Department.empty() ? Honorific::Onchu : Honorific::Sama;
}

namespace {

// The counters 丁目, 番地 and 号 pass as numerals too, so that the blank in 「2号 郵便プラザ」 is seen as
// following a street number.
bool IsNumeral(char32_t c) {
    return (c >= U'0' && c <= U'9') || (c >= U'\uFF10' && c <= U'\uFF19') ||
           std::u32string_view(U"〇一二三四五六七八九十丁目番地号").find(c) != std::u32string_view::npos;
}

std::string_view Trimmed(std::string_view text) {
    for (;;) {
        if (text.starts_with(' ')) {
            text.remove_prefix(1);
        } else if (text.starts_with("\u3000")) {
            // The full-width blank takes three bytes in UTF-8.
            text.remove_prefix(3);
        } else if (text.ends_with(' ')) {
            text.remove_suffix(1);
        } else if (text.ends_with("\u3000")) {
            text.remove_suffix(3);
        } else {
            return text;
        }
    }
}

} // namespace

std::pair<std::string, std::string> SplitBuilding(std::string_view address) {
    // With the blanks at the end gone, a blank found below has text after it, so a cut never gives
    // an empty building.
    address = Trimmed(address);
    bool afterNumeral = false;
    for (std::size_t at = 0; at < address.size();) {
        const Utf8::Character character = Utf8::Decode(address.substr(at));
        // A Length of 0 still moves on by one byte, or the loop would not end.
        const std::size_t length = character.Length == 0 ? 1 : character.Length;
        const bool blank = character.CodePoint == U' ' || character.CodePoint == U'\u3000';
        if (blank && afterNumeral && character.Length != 0) {
            return {std::string(address.substr(0, at)), std::string(Trimmed(address.substr(at)))};
        }
        // Set after the blank test, which needs to know about the character before the blank.
        afterNumeral = character.Length != 0 && IsNumeral(character.CodePoint);
        at += length;
    }
    return {std::string(address), {}};
}
