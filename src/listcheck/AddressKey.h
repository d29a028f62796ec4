#pragma once

#include <string>
#include <string_view>

#include "search/TextFolding.h"

// Addresses folded so that the ways people write one address compare equal: the search's folding
// (width, kana, blanks), kanji numerals that count (六丁目, 北一条) as Arabic ones, 丁目/番地/番 and
// "の" between numbers as "-", 号 as the end of the number, ケ/ヶ/が as one, 大字 left out. The same rules fold both sides,
// so a place name read as a number (一番町) folds the same way on both. A blank becomes one " ",
// which ends a number.
// One object keeps scratch buffers and is used by one thread at a time.
class AddressKey {
public:
    struct Parts {
        // The prefecture written at the start, folded; empty when none is.
        std::string Prefecture;
        // The rest.
        std::string Rest;
    };

    std::string Fold(std::string_view address);
    Parts Split(std::string_view address);

    // The prefecture that starts the folded text, or empty.
    static std::string_view PrefectureAtStart(std::string_view folded);
    // True when the folded address starts with the folded key, ignoring blanks in the address, and
    // a key ending in a digit is not followed by one (so 1-3-2 does not agree with 1-3-21).
    static bool StartsWith(std::string_view address, std::string_view key);

private:
    TextFolding folding_;
    std::string folded_;
    std::u32string decoded_;
    std::u32string numbered_;
};
