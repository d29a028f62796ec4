#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// How well a record matched, best first: its whole name, or its whole reading (the name spelled
// in kana), is the query; its name starts with the query; every word is in its name; every word
// is in its name or reading; some word is in its name or reading and the others only in its
// address or code; every word was found only in its address or code.
enum class MatchRank : std::uint8_t { WholeName, NameStart, Name, Reading, PartlyName, AddressOrCode };

inline constexpr std::size_t MatchRankCount = 6;

struct SearchHit {
    std::size_t Record;
    MatchRank Rank;
};

// The records that matched, best rank first and in list order within a rank, cut at the limit;
// Total counts every match, the ones beyond the limit too.
struct SearchResult {
    std::vector<SearchHit> Hits;
    std::size_t Total = 0;
    // True when the query was nothing but legal forms (株式会社), which are left out of every name.
    bool OnlyLegalForms = false;
};

// How the words are looked for: chosen by how many records are left (Auto), one pass over all
// records' text, or record by record. The results never depend on it; tests and benchmarks choose.
enum class ScanStrategy : std::uint8_t { Auto, WholeText, RecordByRecord };

// What narrows a search: a prefecture (UTF-8, exactly as the list writes it; empty for all) and
// the most hits to return (0 for all).
struct SearchOptions {
    std::string Prefecture;
    std::size_t Limit = 0;
    ScanStrategy Scan = ScanStrategy::Auto;
};
