#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/AnsiString.h"

// The text of data/about.dat with its data line set. The About box reads the file's non-empty
// lines, the first as the version and the second as the data text; only the second one changes,
// every other byte stays as it was. A text with a single line gets the data line after it; an
// empty text stays empty.
std::string WithDataLine(std::string_view aboutText, const AnsiString& dataLine);

// The line that ties about.dat to the list it describes: "JIGYOSYO.CSV <bytes> <hash>". It lies
// after the lines the About box shows. A reader that finds it and a list it does not name knows
// the data line is not the list's: an update was stopped between placing the two files.
std::string ListMark(std::string_view listBytes);
// The text with its mark line set (replaced, or added at the end).
std::string WithListMark(std::string_view aboutText, std::string_view mark);
// The mark line of the text, when it has one.
std::optional<std::string> MarkOf(std::string_view aboutText);
