#pragma once

#include <string>
#include <string_view>

namespace ListDecoding {

// Code page 932 to UTF-8 in one pass through the platform's table (AnsiDecoding), giving exactly
// what CodePage::AnsiToUtf8 gives.
std::string Cp932ToUtf8(std::string_view bytes);

} // namespace ListDecoding
