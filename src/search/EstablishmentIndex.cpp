#include "search/EstablishmentIndex.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <limits>

#include "platform/AnsiDecoding.h"
#include "platform/CodePage.h"
#include "platform/Exception.h"

namespace {

constexpr char Separator = '\n';
constexpr std::size_t CodeWidth = 8;

// What is known of a record while the words of a query are looked for, one bit each.
enum State : std::uint8_t { Candidate = 1, AllInName = 2, AllInNameOrReading = 4, Everything = 7 };

// Searching record by record beats one pass over the whole buffer when few records are left.
constexpr std::size_t RecordByRecordShare = 16;

std::string_view FieldOf(const StringList& fields, std::size_t index) {
    return index < fields.Count() ? fields[static_cast<long long>(index)] : std::string_view();
}

} // namespace

EstablishmentIndex::EstablishmentIndex(const StringList& lines) : lines_(lines) {
    spans_.reserve(lines.Count());
    prefectureIds_.reserve(lines.Count());
    codes_.reserve(lines.Count() * CodeWidth);
    std::size_t listBytes = 0;
    for (const std::string_view line : lines) {
        listBytes += line.size();
    }
    folded_.reserve(listBytes + listBytes / 4);
    StringList fields;
    std::string address;
    for (const std::string_view line : lines) {
        Add(line, fields, address);
    }
    // A sample is enough to tell rare bytes from common ones; a stride prime to the three bytes of
    // a kana or ideograph samples every position in them.
    constexpr std::size_t SampleStride = 7;
    for (std::size_t at = 0; at < folded_.size(); at += SampleStride) {
        ++byteCounts_[static_cast<unsigned char>(folded_[at])];
    }
}

void EstablishmentIndex::Add(std::string_view line, StringList& fields, std::string& address) {
    AnsiDecoding::Table().Decode(line, utf8Line_);
    fields.SetCommaText(utf8Line_, Establishment::FieldCount);
    folding_.AppendWithoutLegalForms(FieldOf(fields, Establishment::Name), folded_);
    folded_ += Separator;
    const std::size_t reading = folded_.size();
    folding_.AppendWithoutLegalForms(FieldOf(fields, Establishment::Reading), folded_);
    folded_ += Separator;
    const std::size_t addressStart = folded_.size();
    address.clear();
    for (const auto field :
         {Establishment::Prefecture, Establishment::City, Establishment::TownArea, Establishment::AddressDetail}) {
        address += FieldOf(fields, field);
    }
    folding_.Append(address, folded_);
    folded_ += Separator;
    if (folded_.size() > std::numeric_limits<std::uint32_t>::max()) {
        throw Exception("一覧が大きすぎて、事業所の検索を用意できません。(the list is too big to search)");
    }
    spans_.push_back({static_cast<std::uint32_t>(reading), static_cast<std::uint32_t>(addressStart),
                      static_cast<std::uint32_t>(folded_.size())});
    std::string code(FieldOf(fields, Establishment::Code).substr(0, CodeWidth));
    code.resize(CodeWidth, '\0');
    codes_ += code;
    prefectureIds_.push_back(PrefectureId(FieldOf(fields, Establishment::Prefecture)));
}

std::uint32_t EstablishmentIndex::PrefectureId(std::string_view prefecture) {
    // Records of one prefecture come in runs, so the last one seen is nearly always the one.
    if (!prefectureIds_.empty() && prefectures_[prefectureIds_.back()] == prefecture) {
        return prefectureIds_.back();
    }
    const auto [known, added] =
        prefectureIdOf_.try_emplace(std::string(prefecture), static_cast<std::uint32_t>(prefectures_.size()));
    if (added) {
        prefectures_.emplace_back(prefecture);
    }
    return known->second;
}

std::string_view EstablishmentIndex::FoldedName(std::size_t record) const {
    const std::uint32_t start = NameStart(record);
    return std::string_view(folded_).substr(start, spans_[record].Reading - 1 - start);
}

std::string_view EstablishmentIndex::FoldedReading(std::size_t record) const {
    const Spans& spans = spans_[record];
    return std::string_view(folded_).substr(spans.Reading, spans.Address - 1 - spans.Reading);
}

bool EstablishmentIndex::CodeStartsWith(std::size_t record, std::string_view digits) const {
    return std::string_view(codes_).substr(record * CodeWidth, CodeWidth).starts_with(digits);
}

Establishment EstablishmentIndex::Record(std::size_t record) const {
    StringList fields;
    fields.SetCommaText(lines_[static_cast<long long>(record)], Establishment::FieldCount);
    Establishment establishment;
    for (std::size_t i = 0; i < fields.Count() && i < Establishment::FieldCount; ++i) {
        establishment.Fields[i] = CodePage::AnsiToUtf8(fields[static_cast<long long>(i)]);
    }
    return establishment;
}

std::vector<std::uint8_t> EstablishmentIndex::Candidates(const SearchOptions& options) const {
    if (options.Prefecture.empty()) {
        return std::vector<std::uint8_t>(Count(), Everything);
    }
    std::vector<std::uint8_t> states(Count(), 0);
    const auto known = prefectureIdOf_.find(options.Prefecture);
    if (known != prefectureIdOf_.end()) {
        const std::uint32_t id = known->second;
        for (std::size_t i = 0; i < Count(); ++i) {
            states[i] = prefectureIds_[i] == id ? Everything : 0;
        }
    }
    return states;
}

// Marks in where_ the part of each record in which the word occurs, for the candidate records
// whose folded text lies in [from, to); `record` is the first of them.
void EstablishmentIndex::Scan(std::string_view word, std::size_t rare, std::size_t from, std::size_t to,
                              std::size_t record, const std::vector<std::uint8_t>& states) const {
    while (from < to) {
        const std::size_t at = Find(word, rare, from, to);
        if (at == std::string_view::npos) {
            return;
        }
        while (spans_[record].End <= at) {
            ++record;
        }
        const Spans& spans = spans_[record];
        if (states[record] == 0) {
            from = spans.End;
        } else if (at < spans.Reading) {
            where_[record] |= InName;
            from = spans.Reading;
        } else if (at < spans.Address) {
            where_[record] |= InReading;
            from = spans.Address;
        } else {
            where_[record] |= InAddress;
            from = spans.End;
        }
    }
}

// Where the word first starts in [from, to) of the buffer, or npos. Looks for the word's byte at
// `rare` with memchr and compares the whole word only there: with the word's rarest byte, far
// faster than a general substring search on text where a few byte values (the lead bytes of kana)
// are everywhere.
std::size_t EstablishmentIndex::Find(std::string_view word, std::size_t rare, std::size_t from, std::size_t to) const {
    if (to < from + word.size()) {
        return std::string_view::npos;
    }
    const char* const base = folded_.data();
    const char* at = base + from + rare;
    const char* const last = base + to - word.size() + rare;
    while (at <= last) {
        at = static_cast<const char*>(std::memchr(at, word[rare], static_cast<std::size_t>(last - at) + 1));
        if (at == nullptr) {
            return std::string_view::npos;
        }
        const char* const start = at - rare;
        if (std::memcmp(start, word.data(), word.size()) == 0) {
            return static_cast<std::size_t>(start - base);
        }
        ++at;
    }
    return std::string_view::npos;
}

std::size_t EstablishmentIndex::RarestByte(std::string_view word) const {
    std::size_t rarest = 0;
    for (std::size_t i = 1; i < word.size(); ++i) {
        if (byteCounts_[static_cast<unsigned char>(word[i])] < byteCounts_[static_cast<unsigned char>(word[rarest])]) {
            rarest = i;
        }
    }
    return rarest;
}

void EstablishmentIndex::FindWord(const QueryWord& word, std::vector<std::uint8_t>& states) const {
    where_.assign(Count(), 0);
    const std::size_t rare = RarestByte(word.Text);
    const std::size_t left = Count() - static_cast<std::size_t>(std::count(states.begin(), states.end(), 0));
    if (left * RecordByRecordShare < Count()) {
        for (std::size_t i = 0; i < Count(); ++i) {
            if (states[i] != 0) {
                Scan(word.Text, rare, NameStart(i), spans_[i].End, i, states);
            }
        }
    } else {
        Scan(word.Text, rare, 0, folded_.size(), 0, states);
    }
    for (std::size_t i = 0; i < Count(); ++i) {
        if (states[i] == 0) {
            continue;
        }
        std::uint8_t where = where_[i];
        if (!word.CodeDigits.empty() && CodeStartsWith(i, word.CodeDigits)) {
            where |= InCode;
        }
        if (where == 0) {
            states[i] = 0;
            continue;
        }
        if ((where & InName) == 0) {
            states[i] &= ~AllInName;
        }
        if ((where & (InName | InReading)) == 0) {
            states[i] &= ~AllInNameOrReading;
        }
    }
}

MatchRank EstablishmentIndex::RankOf(std::size_t record, std::uint8_t state, const SearchQuery& query) const {
    if ((state & AllInNameOrReading) == 0) {
        return MatchRank::AddressOrCode;
    }
    const std::string_view name = FoldedName(record);
    if (name == query.Joined() || FoldedReading(record) == query.Joined()) {
        return MatchRank::WholeName;
    }
    if ((state & AllInName) == 0) {
        return MatchRank::Reading;
    }
    return name.starts_with(query.Joined()) ? MatchRank::NameStart : MatchRank::Name;
}

SearchResult EstablishmentIndex::Search(std::string_view query, const SearchOptions& options) const {
    const SearchQuery parsed(query, folding_);
    if (parsed.Empty()) {
        return {};
    }
    std::vector<std::uint8_t> states = Candidates(options);
    // The longest word first: it is likely to leave the fewest records for the others.
    std::vector<const QueryWord*> words;
    for (const QueryWord& word : parsed.Words()) {
        words.push_back(&word);
    }
    std::stable_sort(words.begin(), words.end(),
                     [](const QueryWord* a, const QueryWord* b) { return a->Text.size() > b->Text.size(); });
    for (const QueryWord* word : words) {
        FindWord(*word, states);
    }

    std::array<std::vector<std::size_t>, MatchRankCount> byRank;
    for (std::size_t i = 0; i < Count(); ++i) {
        if (states[i] != 0) {
            byRank[static_cast<std::size_t>(RankOf(i, states[i], parsed))].push_back(i);
        }
    }
    SearchResult result;
    for (const std::vector<std::size_t>& records : byRank) {
        result.Total += records.size();
    }
    result.Hits.reserve(options.Limit != 0 ? std::min(options.Limit, result.Total) : result.Total);
    for (std::size_t rank = 0; rank < MatchRankCount; ++rank) {
        for (const std::size_t record : byRank[rank]) {
            if (options.Limit != 0 && result.Hits.size() >= options.Limit) {
                break;
            }
            result.Hits.push_back({record, static_cast<MatchRank>(rank)});
        }
    }
    return result;
}
