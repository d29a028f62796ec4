#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// Reading UTF-8 text one character at a time, and writing it.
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

// Appends the UTF-8 bytes of a code point (at most U+10FFFF) and returns how many there are: 1 to 4.
// Written here in the header because text folding calls it for every character.
inline std::size_t Append(char32_t c, std::string& out) {
    char bytes[4];
    std::size_t length = 0;
    if (c < 0x80) {
        bytes[length++] = static_cast<char>(c);
    } else if (c < 0x800) {
        bytes[length++] = static_cast<char>(0xC0 | (c >> 6));
        bytes[length++] = static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        bytes[length++] = static_cast<char>(0xE0 | (c >> 12));
        bytes[length++] = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        bytes[length++] = static_cast<char>(0x80 | (c & 0x3F));
    } else {
        bytes[length++] = static_cast<char>(0xF0 | (c >> 18));
        bytes[length++] = static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        bytes[length++] = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        bytes[length++] = static_cast<char>(0x80 | (c & 0x3F));
    }
    out.append(bytes, length);
    return length;
}

} // namespace Utf8
