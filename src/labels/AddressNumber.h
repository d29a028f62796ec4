#pragma once

#include <string>
#include <string_view>

// The address number of the customer barcode: the street number, building number, floor and room
// that follow the town area, reduced to Arabic numerals, single capital letters and hyphens.
// Lower case is raised; & / ・ . are dropped; a kanji numeral before 丁目, 丁, 番地, 番, 号, 地割,
// 線, の or ノ, or after の or ノ, becomes Arabic; an F after a number (a floor) counts as a separator; everything else
// (kanji, kana, blanks, runs of two or more letters) before a kept character becomes one hyphen;
// hyphens are merged, and none is kept at either end or between a number and a following letter.
// Full-width digits, letters and dashes count as their ASCII forms. The text is UTF-8; a byte that
// is not well-formed UTF-8 counts as a separator.
std::string AddressNumber(std::string_view afterTownArea);
