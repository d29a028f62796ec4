#pragma once

#include <string>
#include <string_view>

namespace ListDecoding {

// Code page 932 to UTF-8 in one pass, giving exactly what CodePage::AnsiToUtf8 gives: each
// character the list uses is looked up with the platform's converter once and then copied from a
// table, so a 12 MB list costs one converter call per distinct character rather than a pass
// through the converter.
std::string Cp932ToUtf8(std::string_view bytes);

} // namespace ListDecoding
