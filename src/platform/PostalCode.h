#pragma once

#include <string>
#include <string_view>

// A postal code read as people and spreadsheets write it, by one table of accepted forms: digits
// of either width, the postal mark 〒 (or 〶), hyphens and dashes of every width (and the long
// vowel marks ー and ｰ typed for one), and blanks of either width, anywhere. Every caller that
// reads a code a person wrote reads it here.
namespace PostalCode {

// Where the text came from: typed (or read from a CSV file), or a spreadsheet's number, which has
// lost the leading zeros of 北海道's codes (001-0010 becomes 10010).
enum class Source { Text, Number };

struct Reading {
    // The digits in ASCII, with a lost leading zero put back.
    std::string Digits;
    // False when the text holds anything but the accepted forms.
    bool OnlyCodeCharacters = true;
};

// The digits of the text. Padded to seven: a number of 6 or 5 digits (no code begins 000), and 6
// digits written with nothing else, as a spreadsheet saving a number to CSV writes it (no code
// was ever written with six digits). Five digits as text are kept: they are a code from before
// 1998 (123-45).
Reading Read(std::string_view written, Source source = Source::Text);

// The code as seven ASCII digits, or empty when the text is not one.
std::string SevenDigits(std::string_view written, Source source = Source::Text);

} // namespace PostalCode
