#pragma once

#include <string>

#include "platform/AnsiString.h"

// The name on disk (UTF-8, ".dat" appended) of a prefecture's cache file. Distinct prefecture
// byte strings always give distinct names: a name that could leave the cache folder or name the
// folder itself (a separator, a NUL, "." or ".."), that holds "%", or that holds a character code
// page 932 cannot carry to UTF-8 and back unchanged (an undefined byte, a lead byte without its
// trail, one of two codes for the same character) is percent-encoded: "%", "/", NUL, "." and
// every byte of such a character as %XX. Every other name, Japanese included, is kept.
std::string PrefectureFileName(const AnsiString& prefecture);
