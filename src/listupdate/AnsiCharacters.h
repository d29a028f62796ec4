#pragma once

#include <string_view>

// Whether bytes are characters of the ANSI code page (932), as its conversion to Unicode decodes
// them. The answer comes from the code page's one table (AnsiDecoding), so long texts are checked
// without converting them.
namespace AnsiCharacters {

bool AllDecode(std::string_view text);

} // namespace AnsiCharacters
