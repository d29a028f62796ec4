#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// How well a record matched, best first: its whole name, or its whole reading (the name spelled
// in kana), is the query; its name starts with the query; every word is in its name; every word
// is in its name or reading; some word was found only in its address or code.
enum class MatchRank : std::uint8_t { WholeName, NameStart, Name, Reading, AddressOrCode };

inline constexpr std::size_t MatchRankCount = 5;

struct SearchHit {
    std::size_t Record;
    MatchRank Rank;
};

// The records that matched, best rank first and in list order within a rank, cut at the limit;
// Total counts every match, the ones beyond the limit too.
struct SearchResult {
    std::vector<SearchHit> Hits;
    std::size_t Total = 0;
};

// What narrows a search: a prefecture (UTF-8, exactly as the list writes it; empty for all) and
// the most hits to return (0 for all).
struct SearchOptions {
    std::string Prefecture;
    std::size_t Limit = 0;
};
