#pragma once

#include <string>
#include <string_view>

#include "platform/AnsiString.h"

// The text of data/about.dat with its data line set. The About box reads the file's non-empty
// lines, the first as the version and the second as the data text; only the second one changes,
// every other byte stays as it was. A text with a single line gets the data line after it; an
// empty text stays empty.
std::string WithDataLine(std::string_view aboutText, const AnsiString& dataLine);
