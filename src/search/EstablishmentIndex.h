#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/StringList.h"
#include "search/Establishment.h"
#include "search/SearchQuery.h"
#include "search/SearchResult.h"
#include "search/TextFolding.h"

// The search over the establishment list: finds records by words of their name, reading or
// address, or by their code, and ranks them.
//
// Built once from the loaded list (its lines in code page 932, one record a line), it keeps each
// record's folded name, reading and address end to end in one buffer, so a search is one pass of
// a substring search per word. It keeps its own copy of the lines, so the list it was built from
// may go at any time. Once built it does not change: any number of threads may search it at once.
class EstablishmentIndex {
public:
    // Throws Exception when the Unicode data cannot be loaded or the list is too big to index.
    explicit EstablishmentIndex(const StringList& lines);

    // An index of only the records that may match the query, for answering it once: a record that
    // lacks a kanji every spelling of a word must hold is left out before it is folded. Its search
    // for that query finds what the whole list's index finds, numbered among the records it keeps.
    static EstablishmentIndex ForQuery(const StringList& lines, std::string_view query);

    SearchResult Search(std::string_view query, const SearchOptions& options = {}) const;

    std::size_t Count() const { return spans_.size(); }
    // The thirteen fields of a record as UTF-8; missing fields are empty.
    Establishment Record(std::size_t record) const;
    // The record's reading folded, legal forms left out (full-width katakana, large kana): what
    // names are put in order by, as Japanese lists order them.
    std::string_view SortReading(std::size_t record) const { return FoldedReading(record); }
    // The prefectures of the list as UTF-8, in order of first appearance.
    const std::vector<std::string>& Prefectures() const { return prefectures_; }

private:
    // Where a record's folded texts end in the buffer; its name starts where the previous record ends.
    struct Spans {
        std::uint32_t Reading;
        std::uint32_t Address;
        std::uint32_t End;
    };
    enum Where : std::uint8_t { InName = 1, InReading = 2, InAddress = 4, InCode = 8 };
    // The parts of each record a word was found in, for one word of one search.
    using Places = std::vector<std::uint8_t>;

    using LineFilter = std::function<bool(std::string_view utf8Line)>;
    // Indexes the lines the filter keeps (every line without one).
    EstablishmentIndex(const StringList& lines, const LineFilter& keep);

    void Add(std::string_view line, const LineFilter& keep, TextFolding& folding, StringList& fields,
             std::string& utf8Line);
    std::uint32_t PrefectureId(std::string_view prefecture);
    std::uint32_t NameStart(std::size_t record) const { return record == 0 ? 0 : spans_[record - 1].End; }
    std::string_view FoldedName(std::size_t record) const;
    std::string_view FoldedReading(std::size_t record) const;
    std::string_view Line(std::size_t record) const;
    bool CodeStartsWith(std::size_t record, std::string_view digits) const;

    std::vector<std::uint8_t> Candidates(const SearchOptions& options) const;
    void FindWord(const QueryWord& word, ScanStrategy strategy, std::vector<std::uint8_t>& states) const;
    void FindText(std::string_view text, std::uint8_t parts, bool recordByRecord,
                  const std::vector<std::uint8_t>& states, Places& where) const;
    std::size_t Find(std::string_view word, std::size_t rare, std::size_t from, std::size_t to) const;
    std::size_t RarestByte(std::string_view word) const;
    void Scan(std::string_view word, std::uint8_t parts, std::size_t from, std::size_t to, std::size_t record,
              const std::vector<std::uint8_t>& states, Places& where) const;
    MatchRank RankOf(std::size_t record, std::uint8_t state, const SearchQuery& query) const;

    // The list's lines end to end, and where each ends.
    std::string lines_;
    std::vector<std::uint32_t> lineEnds_;
    std::string folded_;
    std::vector<Spans> spans_;
    // Each record's code field, first eight bytes, zero-padded.
    std::string codes_;
    std::vector<std::uint32_t> prefectureIds_;
    // How often each byte value occurs in the buffer.
    std::array<std::size_t, 256> byteCounts_{};
    std::vector<std::string> prefectures_;
    std::unordered_map<std::string, std::uint32_t> prefectureIdOf_;
};
