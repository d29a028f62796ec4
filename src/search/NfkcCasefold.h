#pragma once

#include <string>
#include <string_view>

// Unicode NFKC with case folding, by ICU's normaliser. Kept apart from the rest of the search so
// that a program loads ICU only when it folds text the folding tables do not cover.
namespace NfkcCasefold {

// Appends the normalised text; a text beyond ICU's length limit is appended as it stands. Throws
// Exception when the Unicode data cannot be loaded.
void Append(std::string_view utf8, std::string& out);

} // namespace NfkcCasefold
