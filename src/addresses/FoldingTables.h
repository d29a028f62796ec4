#pragma once

#include <span>
#include <utility>

// The character tables of the folding of addresses and of the search, made at build time from
// maintained data.
namespace FoldingTables {

// Whether the character is read as a hyphen: Unicode's dashes and the hyphen-minus look-alikes
// (the long-vowel mark and the box-drawing bar among them).
bool IsDash(char32_t c);

// The standard character a variant kanji is written for (髙 → 高, 國 → 国), or the character itself.
char32_t StandardKanji(char32_t c);

// Whether some variant kanji folds into the character.
bool HasVariants(char32_t c);

// Every variant kanji with its standard character, by variant.
std::span<const std::pair<char32_t, char32_t>> VariantKanji();

} // namespace FoldingTables
