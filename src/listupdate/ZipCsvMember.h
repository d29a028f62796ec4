#pragma once

#include <algorithm>
#include <cctype>
#include <cstddef>
#include <ctime>
#include <optional>
#include <string>
#include <string_view>

// The one CSV member of a ZIP held in memory, read with libzip. Kept apart from the rest of the list
// update so that a program loads libzip only when it opens a ZIP. Every failure throws
// EListUpdateError with a Japanese message.
namespace ZipCsvMember {

inline constexpr const char* NotZip = "ZIP ファイルとして読めません。";

struct Member {
    std::string Bytes;
    // The member's modification time, when the archive records one.
    std::optional<std::time_t> Time;
};

// The member whose name ends in .csv (without regard to case); a member above the limit, or one
// that gives other than the size its archive claims, is refused.
Member Read(std::string_view archive, std::size_t maxMemberBytes);

// The size in whole megabytes, rounded up, as the messages write it.
inline std::string MegaBytes(std::size_t bytes) {
    return std::to_string((bytes + (1 << 20) - 1) >> 20) + " MB";
}

inline bool EndsWithNoCase(std::string_view text, std::string_view suffix) {
    return text.size() >= suffix.size() &&
           std::equal(suffix.begin(), suffix.end(), text.end() - static_cast<std::ptrdiff_t>(suffix.size()),
                      [](char a, char b) { return a == std::tolower(static_cast<unsigned char>(b)); });
}

} // namespace ZipCsvMember
