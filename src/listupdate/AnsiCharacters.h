#pragma once

#include <string_view>

// Whether bytes are characters of the ANSI code page (932), as its conversion to Unicode decodes
// them. The answer comes from a table of every one- and two-byte sequence, filled once from the
// conversion itself, so long texts are checked without converting them.
namespace AnsiCharacters {

bool AllDecode(std::string_view text);

} // namespace AnsiCharacters
