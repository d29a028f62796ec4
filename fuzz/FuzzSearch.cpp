// Fuzzes the establishment search: the input's first line is a query, the rest a list in code page
// 932. The list is indexed and searched with the query, with a limit and a prefecture, and by the
// names of its first records. Besides the sanitizers' findings, these stop it: the folding tables
// disagreeing with the Unicode normaliser, folded text holding a blank or a line feed, hits out of
// rank order or beyond the limit, the whole-text and the record-by-record scans disagreeing, the
// index of the query's records finding other records than the whole index, and a record not found
// by its own name.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "search/EstablishmentIndex.h"

namespace {

constexpr std::size_t NamesSearched = 4;

void Check(bool condition, const char* what) {
    if (!condition) {
        std::fprintf(stderr, "invariant broken: %s\n", what);
        std::abort();
    }
}

void CheckFolding(TextFolding& folding, std::string_view text) {
    std::string byTable;
    if (folding.AppendByTable(text, byTable)) {
        std::string byNormalizer;
        folding.AppendByNormalizer(text, byNormalizer);
        Check(byTable == byNormalizer, "the folding tables and the normaliser disagree");
    }
    const std::string folded = folding.FoldWithoutLegalForms(text);
    Check(folded.find_first_of(std::string_view("\n \t\0", 4)) == std::string::npos, "a blank in folded text");
    std::string address;
    folding.AppendAddress(text, address);
    Check(address.find_first_of(std::string_view("\n \t\0", 4)) == std::string::npos, "a blank in an address");
}

void CheckScansAgree(const EstablishmentIndex& index, std::string_view query, const std::string& prefecture) {
    const SearchResult whole = index.Search(query, {prefecture, 0, ScanStrategy::WholeText});
    const SearchResult byRecord = index.Search(query, {prefecture, 0, ScanStrategy::RecordByRecord});
    Check(whole.Total == byRecord.Total, "the scans find different counts");
    for (std::size_t i = 0; i < whole.Hits.size(); ++i) {
        Check(whole.Hits[i].Record == byRecord.Hits[i].Record && whole.Hits[i].Rank == byRecord.Hits[i].Rank,
              "the scans find different hits");
    }
}

void CheckQueryIndexAgrees(const EstablishmentIndex& index, const StringList& lines, std::string_view query) {
    const EstablishmentIndex forQuery = EstablishmentIndex::ForQuery(lines, query);
    const SearchResult whole = index.Search(query);
    const SearchResult found = forQuery.Search(query);
    Check(whole.Total == found.Total, "the query's index finds a different count");
    for (std::size_t i = 0; i < found.Hits.size(); ++i) {
        Check(forQuery.Record(found.Hits[i].Record).Fields == index.Record(whole.Hits[i].Record).Fields,
              "the query's index finds other records");
    }
}

void CheckOrder(const SearchResult& result, std::size_t limit) {
    Check(result.Hits.size() <= result.Total, "more hits than matches");
    Check(limit == 0 || result.Hits.size() <= limit, "more hits than the limit");
    for (std::size_t i = 1; i < result.Hits.size(); ++i) {
        const SearchHit& before = result.Hits[i - 1];
        const SearchHit& after = result.Hits[i];
        Check(before.Rank < after.Rank || (before.Rank == after.Rank && before.Record < after.Record),
              "hits out of rank and list order");
    }
}

void CheckFoundByName(const EstablishmentIndex& index, TextFolding& folding, std::size_t record) {
    const std::string name = index.Record(record)[Establishment::Name];
    if (SearchQuery(name, folding).Empty()) {
        return;
    }
    const SearchResult result = index.Search(name);
    CheckOrder(result, 0);
    bool found = false;
    for (const SearchHit& hit : result.Hits) {
        found = found || hit.Record == record;
    }
    Check(found, "a record not found by its own name");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    const std::size_t lineEnd = std::min(input.find('\n'), input.size());
    const std::string_view query = input.substr(0, lineEnd);
    StringList lines;
    lines.SetText(input.substr(std::min(lineEnd + 1, input.size())));

    static TextFolding folding;
    CheckFolding(folding, query);
    const EstablishmentIndex index(lines);
    CheckOrder(index.Search(query), 0);
    CheckOrder(index.Search(query, {"", 2}), 2);
    CheckScansAgree(index, query, {});
    CheckQueryIndexAgrees(index, lines, query);
    // An empty prefecture stands for all of them.
    if (index.Count() > 0 && !index.Record(0)[Establishment::Prefecture].empty()) {
        const std::string prefecture = index.Record(0)[Establishment::Prefecture];
        const SearchResult result = index.Search(query, {prefecture, 0});
        CheckOrder(result, 0);
        CheckScansAgree(index, query, prefecture);
        for (const SearchHit& hit : result.Hits) {
            Check(index.Record(hit.Record)[Establishment::Prefecture] == prefecture, "a hit outside the prefecture");
        }
    }
    for (std::size_t record = 0; record < index.Count() && record < NamesSearched; ++record) {
        CheckFolding(folding, index.Record(record)[Establishment::Name]);
        CheckFoundByName(index, folding, record);
    }
    return 0;
}
