#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "listupdate/EditionDate.h"
#include "platform/FileSystem.h"

// A new list as read from its source: the bytes that are to lie in data/JIGYOSYO.CSV, and the
// date of its edition: the ZIP member's date, or the date a person states for a plain CSV file,
// which carries none (its file's time says when it was copied, not which edition it is).
struct ListSource {
    std::string Bytes;
    EditionDate Date;
};

// Reads a new list from a ZIP as Japan Post ships it or from a plain CSV file. Every failure
// throws EListUpdateError with a Japanese message.
namespace ListSourceReader {

// The largest list accepted: a ZIP member or a CSV file above it is refused unread.
inline constexpr std::size_t MaxListBytes = std::size_t{64} << 20;

// A ZIP (by its name ending in .zip or by its first bytes) or else a CSV file.
ListSource ReadFile(const FileSystem::Path& path);
// The one CSV member of a ZIP held in memory. The member's name is compared without case; a
// member above the limit, or one that gives other than the size its archive claims, is refused.
ListSource FromZip(std::string_view archive, std::size_t maxMemberBytes = MaxListBytes);
// True when the bytes start as a ZIP archive does.
bool LooksLikeZip(std::string_view bytes);
// The source dated by the date a person states, when it has none of its own; a stated date other
// than Japan Post's own is refused. An unknown stated date changes nothing.
ListSource WithStatedDate(ListSource source, const EditionDate& stated);
// Throws EListUpdateError, asking for the date, when the source has none.
void RequireDate(const ListSource& source);

} // namespace ListSourceReader
