#pragma once

#include <cstddef>
#include <string_view>

// Reading UTF-8 text one character at a time.
namespace Utf8 {

// The character at the start of a text: its code point and its length in bytes. The length is 0
// when the text does not start with a well-formed sequence (a stray or missing continuation byte,
// an overlong form, a surrogate or a value above U+10FFFF).
struct Character {
    char32_t CodePoint = 0;
    std::size_t Length = 0;
};
Character Decode(std::string_view text) noexcept;

// True when the whole text is well-formed UTF-8.
bool IsValid(std::string_view text) noexcept;

} // namespace Utf8
