/*
 * Reduces a written postal code to ASCII digits: Read decodes the text one character at a time,
 * collects digits, passes over separators and notes anything else, then restores lost zeros.
 * SevenDigits accepts that result only when nothing foreign was seen and exactly seven digits came
 * out.
 */
#include "platform/PostalCode.h"

#include <algorithm>
#include <array>

#include "platform/Utf8.h"

namespace PostalCode {
namespace {

// Dashes and the marks typed for them, the postal marks, and blanks: passed over between digits.
constexpr std::array<char32_t, 20> Separators{
    U'-',      U'\u2010', U'\u2011', U'\u2012', U'\u2013', U'\u2014', U'\u2015', U'\u2043', U'\u2212', U'\uFE58',
    U'\uFE63', U'\uFF0D', U'\u30FC', U'\uFF70', U'\u3012', U'\u3036', U' ',      U'\t',     U'\u00A0', U'\u3000'};

constexpr bool IsBlank(char32_t c) {
    return c == U' ' || c == U'\t' || c == U'\u00A0' || c == U'\u3000';
}

// The value of a digit of either width, or -1.
int DigitValue(char32_t c) {
    if (c >= U'0' && c <= U'9') {
        return static_cast<int>(c - U'0');
    }
    return c >= U'\uFF10' && c <= U'\uFF19' ? static_cast<int>(c - U'\uFF10') : -1;
}

} // namespace

Reading Read(std::string_view written, Source source) {
    Reading reading;
    bool digitsOnly = true;
    while (!written.empty()) {
        const Utf8::Character c = Utf8::Decode(written);
        // A Length of 0 still drops one byte, so the loop always advances; the branches below
        // count that byte as foreign.
        written.remove_prefix(c.Length == 0 ? 1 : c.Length);
        if (const int digit = DigitValue(c.CodePoint); c.Length != 0 && digit >= 0) {
            reading.Digits.push_back(static_cast<char>('0' + digit));
        } else if (c.Length != 0 && std::find(Separators.begin(), Separators.end(), c.CodePoint) != Separators.end()) {
            // Blanks leave digitsOnly true, while a dash or postal mark clears it: as text,
            // 60-0001 stays six digits but 600001 becomes 0600001.
            digitsOnly = digitsOnly && IsBlank(c.CodePoint);
        } else {
            reading.OnlyCodeCharacters = false;
        }
    }
    const std::size_t size = reading.Digits.size();
    const bool lostZeros = reading.OnlyCodeCharacters &&
                           ((source == Source::Number && (size == 5 || size == 6)) || (digitsOnly && size == 6));
    // The size is 5 or 6 here, so 7 - size cannot wrap: the number 10010 gains two zeros and
    // becomes 0010010.
    if (lostZeros) {
        reading.Digits.insert(0, 7 - size, '0');
    }
    return reading;
}

std::string SevenDigits(std::string_view written, Source source) {
    Reading reading = Read(written, source);
    return reading.OnlyCodeCharacters && reading.Digits.size() == 7 ? std::move(reading.Digits) : std::string();
}

} // namespace PostalCode
