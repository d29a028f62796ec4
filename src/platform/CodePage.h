#pragma once

#include <string>
#include <string_view>

#include "AnsiString.h"

// Conversions between the ANSI code page (Windows code page 932, through iconv's CP932) and
// Unicode. Bytes that code page 932 cannot decode become U+FFFD; characters that it cannot
// encode become "?". Every conversion takes time linear in the length of its text.
namespace CodePage {

std::string AnsiToUtf8(std::string_view ansi);
AnsiString Utf8ToAnsi(std::string_view utf8);
AnsiString Utf16LeToAnsi(std::string_view bytes);
AnsiString Utf16BeToAnsi(std::string_view bytes);

// UTF-16 without its byte-order mark as UTF-8; a unit that starts no character becomes U+FFFD.
std::string Utf16ToUtf8(std::string_view bytes, bool bigEndian);

// True when the text is valid UTF-8 and every character of it exists in code page 932.
bool Utf8FitsAnsi(std::string_view utf8);

} // namespace CodePage
