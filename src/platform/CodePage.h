#pragma once

#include <string>
#include <string_view>

#include "AnsiString.h"

// Conversions between the ANSI code page (Windows code page 932, through iconv's CP932) and
// Unicode. Bytes that code page 932 cannot decode become U+FFFD; characters that it cannot
// encode become "?".
namespace CodePage {

std::string AnsiToUtf8(std::string_view ansi);
AnsiString Utf8ToAnsi(std::string_view utf8);
AnsiString Utf16LeToAnsi(std::string_view bytes);
AnsiString Utf16BeToAnsi(std::string_view bytes);

// True when the text is valid UTF-8 and every character of it exists in code page 932.
bool Utf8FitsAnsi(std::string_view utf8);

} // namespace CodePage
