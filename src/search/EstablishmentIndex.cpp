/*
 * Keeps the list in flat buffers and searches it by scanning folded text. Each kept line adds its
 * original bytes to one buffer, and its folded name, reading and address to another, with 32-bit
 * offsets marking where they lie. The arrays with one entry per record grow together, so a record
 * number fits them all. A search gives each record a state byte, lets each word of the query clear
 * bits or drop the record, and sorts what is left into ranks. It changes only its own vectors, not
 * the index.
 */
#include "search/EstablishmentIndex.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <limits>
#include <unicode/utf8.h>

#include "addresses/FoldingTables.h"
#include "platform/AnsiDecoding.h"
#include "platform/CodePage.h"
#include "platform/Exception.h"

namespace {

// Ends each folded part, so a word without a line break cannot match across two parts or two
// records.
constexpr char Separator = '\n';
// Every record's code takes exactly this many bytes, so the code of record n starts at n * 8 and
// needs no offset.
constexpr std::size_t CodeWidth = 8;

// What is known of a record while the words of a query are looked for, one bit each.
enum State : std::uint8_t {
    // Keeps the state of a record above 0 when the words have cleared its name bits; a state of 0
    // means the record is dropped.
    Candidate = 1,
    AllInName = 2,
    AllInNameOrReading = 4,
    // The three bits above together (1 + 2 + 4), the state a record starts with; words clear the
    // name bits and do not set them again.
    Everything = 7,
    // Set once some word is found in the name or reading.
    SomeInNameOrReading = 8
};

// Searching record by record beats one pass over the whole buffer when few records are left.
constexpr std::size_t RecordByRecordShare = 16;

// A line with too few fields reads as if the missing ones were empty, so each record still gets
// all its parts.
std::string_view FieldOf(const StringList& fields, std::size_t index) {
    return index < fields.Count() ? fields[static_cast<long long>(index)] : std::string_view();
}

// Offsets are stored in 32 bits. This has to run before a size is narrowed, or the offset would
// wrap and point into another record.
void CheckSize(std::size_t size) {
    if (size > std::numeric_limits<std::uint32_t>::max()) {
        throw Exception("一覧が大きすぎて、事業所の検索を用意できません。(the list is too big to search)");
    }
}

} // namespace

EstablishmentIndex::EstablishmentIndex(const StringList& lines) : EstablishmentIndex(lines, LineFilter()) {}

EstablishmentIndex::EstablishmentIndex(const StringList& lines, const LineFilter& keep) {
    spans_.reserve(lines.Count());
    prefectureIds_.reserve(lines.Count());
    lineEnds_.reserve(lines.Count());
    codes_.reserve(lines.Count() * CodeWidth);
    std::size_t listBytes = 0;
    for (const std::string_view line : lines) {
        listBytes += line.size();
    }
    lines_.reserve(listBytes);
    // Only an estimate to spare reallocations; the buffer still grows if the folded text needs
    // more.
    folded_.reserve(listBytes + listBytes / 4);
    TextFolding folding;
    StringList fields;
    std::string utf8Line;
    for (const std::string_view line : lines) {
        Add(line, keep, folding, fields, utf8Line);
    }
    // A sample is enough to tell rare bytes from common ones; a stride prime to the three bytes of
    // a kana or ideograph samples every position in them.
    constexpr std::size_t SampleStride = 7;
    // Runs after the last line is added. The counts only choose the byte a scan looks for, so a
    // poor sample makes a search slower but does not change what it finds.
    for (std::size_t at = 0; at < folded_.size(); at += SampleStride) {
        ++byteCounts_[static_cast<unsigned char>(folded_[at])];
    }
}

// The filter sees the decoded line before anything is stored, so a refused line leaves no trace
// and record numbers count the kept lines only.
void EstablishmentIndex::Add(std::string_view line, const LineFilter& keep, TextFolding& folding, StringList& fields,
                             std::string& utf8Line) {
    AnsiDecoding::Table().Decode(line, utf8Line);
    if (keep && !keep(utf8Line)) {
        return;
    }
    // The line is stored undecoded; Record splits and decodes it when it is asked for.
    lines_ += line;
    CheckSize(lines_.size());
    lineEnds_.push_back(static_cast<std::uint32_t>(lines_.size()));
    fields.SetCommaText(utf8Line, Establishment::FieldCount);
    folding.AppendWithoutLegalForms(FieldOf(fields, Establishment::Name), folded_);
    folded_ += Separator;
    // Offsets point just past the separators. For a record starting at 100 whose name, reading and
    // address fold to 6, 9 and 12 bytes, the reading starts at 107, the address at 117, and the
    // record ends at 130.
    const std::size_t reading = folded_.size();
    folding.AppendWithoutLegalForms(FieldOf(fields, Establishment::Reading), folded_);
    folded_ += Separator;
    const std::size_t addressStart = folded_.size();
    // The four fields are joined before folding, so a word that runs over a field border, such as
    // a city with its town area, is still found.
    std::string address;
    for (const auto field :
         {Establishment::Prefecture, Establishment::City, Establishment::TownArea, Establishment::AddressDetail}) {
        address += FieldOf(fields, field);
    }
    folding.AppendAddress(address, folded_);
    folded_ += Separator;
    // The buffer only grows, so checking its final size covers all three offsets.
    CheckSize(folded_.size());
    spans_.push_back({static_cast<std::uint32_t>(reading), static_cast<std::uint32_t>(addressStart),
                      static_cast<std::uint32_t>(folded_.size())});
    // Longer codes are cut and shorter ones padded with NUL: a seven-digit code gets one. Without
    // the padding, the codes of all later records would shift.
    std::string code(FieldOf(fields, Establishment::Code).substr(0, CodeWidth));
    code.resize(CodeWidth, '\0');
    codes_ += code;
    prefectureIds_.push_back(PrefectureId(FieldOf(fields, Establishment::Prefecture)));
}

namespace {

// Whether folding the text can make a kanji that the text does not hold as it is: only through the
// compatibility, enclosed and radical forms NFKC writes as kanji (㈱ as (株), 〸 as 十).
bool MayMakeKanji(std::string_view utf8) {
    for (std::size_t at = 0; at < utf8.size();) {
        UChar32 c = 0;
        U8_NEXT(utf8.data(), at, utf8.size(), c);
        // 〸 (U+3038) lies just past the second range and ㈱ (U+3231) in none, so both count as able
        // to make kanji. U8_NEXT gives a negative value for malformed bytes, which passes as
        // plain.
        const bool plain = c < 0x2E80 || (c >= 0x3000 && c <= 0x3037) || (c >= 0x3040 && c <= 0x30FF) ||
                           (c >= 0x4E00 && c <= 0x9FFF) || (c >= 0xFF00 && c <= 0xFFEF);
        if (!plain) {
            return true;
        }
    }
    return false;
}

// The kanji of a folded word that every text it is found in holds as they are: those of the word as
// compared with names and with addresses both, into which no variant folds.
std::vector<std::string> KanjiEverySpellingHolds(const QueryWord& word) {
    std::vector<std::string> kanji;
    for (std::size_t at = 0; at < word.Text.size();) {
        const std::size_t from = at;
        UChar32 c = 0;
        U8_NEXT(word.Text.data(), at, word.Text.size(), c);
        const std::string_view character = std::string_view(word.Text).substr(from, at - from);
        // A line will be refused for lacking this character, so it must be one that other
        // spellings do not fold to. If address folding changed it, an address could match the word
        // without holding it.
        if (c >= 0x4E00 && c <= 0x9FFF && !FoldingTables::HasVariants(static_cast<char32_t>(c)) &&
            word.AddressText.find(character) != std::string::npos) {
            kanji.emplace_back(character);
        }
    }
    return kanji;
}

} // namespace

// Builds an index of just the lines this query might match, sparing the others the folding. The
// filter may keep too many lines, which Search then drops. Record numbers are those of the smaller
// index, and another query would miss the lines left out.
EstablishmentIndex EstablishmentIndex::ForQuery(const StringList& lines, std::string_view query) {
    TextFolding folding;
    std::vector<std::string> kanji;
    const SearchQuery parsed(query, folding);
    for (const QueryWord& word : parsed.Words()) {
        for (std::string& character : KanjiEverySpellingHolds(word)) {
            kanji.push_back(std::move(character));
        }
    }
    // A word of kana or digits alone offers nothing to test for, so the whole list is indexed.
    if (kanji.empty()) {
        return EstablishmentIndex(lines);
    }
    // Capturing by reference is enough, because the constructor uses the filter only while it
    // runs.
    return EstablishmentIndex(lines, [&kanji](std::string_view utf8Line) {
        const bool holdsAll = std::all_of(kanji.begin(), kanji.end(), [&](const std::string& character) {
            return utf8Line.find(character) != std::string_view::npos;
        });
        // A line holding 〸 can match 十 without containing it, so lines whose folding may make
        // kanji are kept whatever they lack.
        return holdsAll || MayMakeKanji(utf8Line);
    });
}

std::uint32_t EstablishmentIndex::PrefectureId(std::string_view prefecture) {
    // Records of one prefecture come in runs, so the last one seen is nearly always the one.
    if (!prefectureIds_.empty() && prefectures_[prefectureIds_.back()] == prefecture) {
        return prefectureIds_.back();
    }
    // The new id is the number of names so far, which makes it the name's index in prefectures_.
    // The name must therefore be appended exactly when the map gains an entry.
    const auto [known, added] =
        prefectureIdOf_.try_emplace(std::string(prefecture), static_cast<std::uint32_t>(prefectures_.size()));
    if (added) {
        prefectures_.emplace_back(prefecture);
    }
    return known->second;
}

std::string_view EstablishmentIndex::FoldedName(std::size_t record) const {
    const std::uint32_t start = NameStart(record);
    // The 1 taken off leaves out the separator: with the reading at 107 and the start at 100, the
    // name is 6 bytes long.
    return std::string_view(folded_).substr(start, spans_[record].Reading - 1 - start);
}

std::string_view EstablishmentIndex::FoldedReading(std::size_t record) const {
    const Spans& spans = spans_[record];
    return std::string_view(folded_).substr(spans.Reading, spans.Address - 1 - spans.Reading);
}

// Works on the record's own eight bytes, so digits cannot run on into the next code: 100 matches
// 1000001, and more than eight digits match nothing.
bool EstablishmentIndex::CodeStartsWith(std::size_t record, std::string_view digits) const {
    return std::string_view(codes_).substr(record * CodeWidth, CodeWidth).starts_with(digits);
}

std::string_view EstablishmentIndex::Line(std::size_t record) const {
    // Lines lie end to end with nothing between them, so each one starts where the line before it
    // ended.
    const std::uint32_t start = record == 0 ? 0 : lineEnds_[record - 1];
    return std::string_view(lines_).substr(start, lineEnds_[record] - start);
}

Establishment EstablishmentIndex::Record(std::size_t record) const {
    StringList fields;
    // Splitting undecoded bytes at commas cuts no character: the second byte of a code page 932
    // character is at least 0x40, and a comma is 0x2C. Fields the line lacks stay empty.
    fields.SetCommaText(Line(record), Establishment::FieldCount);
    Establishment establishment;
    for (std::size_t i = 0; i < fields.Count() && i < Establishment::FieldCount; ++i) {
        establishment.Fields[i] = CodePage::AnsiToUtf8(fields[static_cast<long long>(i)]);
    }
    return establishment;
}

// The prefecture is compared as written, without folding. A name the index does not know leaves
// every state at 0, so the search finds nothing.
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

// Marks in `where` the part of each record in which the word occurs, among `parts`, for the
// candidate records whose folded text lies in [from, to); `record` is the first of them.
void EstablishmentIndex::Scan(std::string_view word, std::uint8_t parts, std::size_t from, std::size_t to,
                              std::size_t record, const std::vector<std::uint8_t>& states, Places& where) const {
    const std::size_t rare = RarestByte(word);
    // One hit settles a part, so the scan resumes at the start of the next part and passes over
    // the text once.
    while (from < to) {
        const std::size_t at = Find(word, rare, from, to);
        if (at == std::string_view::npos) {
            return;
        }
        // Hits come in rising order, so the record never has to go back. End is exclusive: with
        // End at 130, a hit at 130 belongs to the next record.
        while (spans_[record].End <= at) {
            ++record;
        }
        const Spans& spans = spans_[record];
        std::uint8_t part = InAddress;
        // A dropped record cannot come back, so the rest of its text is skipped.
        if (states[record] == 0) {
            from = spans.End;
            continue;
        }
        // With a reading at 107 and an address at 117, a hit at 110 lies in the reading and the
        // scan goes on from 117. It moves on even when the part is not among those asked for; the
        // mask below then drops the mark.
        if (at < spans.Reading) {
            part = InName;
            from = spans.Reading;
        } else if (at < spans.Address) {
            part = InReading;
            from = spans.Address;
        } else {
            from = spans.End;
        }
        where[record] |= part & parts;
    }
}

// Where the word first starts in [from, to) of the buffer, or npos. Looks for the word's byte at
// `rare` with memchr and compares the whole word only there: with the word's rarest byte, far
// faster than a general substring search on text where a few byte values (the lead bytes of kana)
// are everywhere.
std::size_t EstablishmentIndex::Find(std::string_view word, std::size_t rare, std::size_t from, std::size_t to) const {
    // Added up rather than subtracted, since to - word.size() would wrap round when the word is
    // longer than the range.
    if (to < from + word.size()) {
        return std::string_view::npos;
    }
    const char* const base = folded_.data();
    const char* at = base + from + rare;
    // The last spot where the rare byte can stand with the whole word still inside the range. For
    // a six-byte word with its rare byte at 2 and a range of 0 to 20, that is 16: the word then
    // starts at 14 and ends at 20.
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
        // Moves on by one byte only, so a word overlapping the failed candidate is not missed.
        ++at;
    }
    return std::string_view::npos;
}

// Ties keep the earliest byte. The result is a position in the word, which Find needs to step back
// from the byte to the word's start.
std::size_t EstablishmentIndex::RarestByte(std::string_view word) const {
    std::size_t rarest = 0;
    for (std::size_t i = 1; i < word.size(); ++i) {
        if (byteCounts_[static_cast<unsigned char>(word[i])] < byteCounts_[static_cast<unsigned char>(word[rarest])]) {
            rarest = i;
        }
    }
    return rarest;
}

// Both ways leave the same marks on candidate records. The single pass works out which record each
// hit is in, while the other hands Scan one record's text at a time and never touches the dropped
// ones.
void EstablishmentIndex::FindText(std::string_view text, std::uint8_t parts, bool recordByRecord,
                                  const std::vector<std::uint8_t>& states, Places& where) const {
    if (!recordByRecord) {
        Scan(text, parts, 0, folded_.size(), 0, states, where);
        return;
    }
    for (std::size_t i = 0; i < Count(); ++i) {
        if (states[i] != 0) {
            Scan(text, parts, NameStart(i), spans_[i].End, i, states, where);
        }
    }
}

void EstablishmentIndex::FindWord(const QueryWord& word, ScanStrategy strategy,
                                  std::vector<std::uint8_t>& states) const {
    Places where(Count(), 0);
    // State 0 marks dropped records, so this counts those still in play. Among 160000 records,
    // Auto goes record by record once fewer than 10000 are left.
    const std::size_t left = Count() - static_cast<std::size_t>(std::count(states.begin(), states.end(), 0));
    const bool recordByRecord = strategy == ScanStrategy::RecordByRecord ||
                                (strategy == ScanStrategy::Auto && left * RecordByRecordShare < Count());
    // When the word folds alike for names and addresses, one scan serves all parts. Otherwise each
    // form is looked for only in the parts folded the same way.
    if (word.AddressText == word.Text) {
        FindText(word.Text, InName | InReading | InAddress, recordByRecord, states, where);
    } else {
        FindText(word.Text, InName | InReading, recordByRecord, states, where);
        FindText(word.AddressText, InAddress, recordByRecord, states, where);
    }
    for (std::size_t i = 0; i < Count(); ++i) {
        if (states[i] == 0) {
            continue;
        }
        std::uint8_t found = where[i];
        if (!word.CodeDigits.empty() && CodeStartsWith(i, word.CodeDigits)) {
            found |= InCode;
        }
        // Every word must be found somewhere in the record, so a single miss drops it for good.
        if (found == 0) {
            states[i] = 0;
            continue;
        }
        // Bits cleared here stay cleared for later words. A first word found only in the reading
        // turns 7 into 13 (1 + 4 + 8); a second found only in the address leaves 9, which RankOf
        // ranks as PartlyName.
        if ((found & InName) == 0) {
            states[i] &= ~AllInName;
        }
        if ((found & (InName | InReading)) == 0) {
            states[i] &= ~AllInNameOrReading;
        } else {
            states[i] |= SomeInNameOrReading;
        }
    }
}

MatchRank EstablishmentIndex::RankOf(std::size_t record, std::uint8_t state, const SearchQuery& query) const {
    if ((state & AllInNameOrReading) == 0) {
        return (state & SomeInNameOrReading) != 0 ? MatchRank::PartlyName : MatchRank::AddressOrCode;
    }
    const std::string_view name = FoldedName(record);
    // Tested before the name bit, so a query equal to the whole reading ranks as WholeName rather
    // than Reading.
    if (name == query.Joined() || FoldedReading(record) == query.Joined()) {
        return MatchRank::WholeName;
    }
    if ((state & AllInName) == 0) {
        return MatchRank::Reading;
    }
    return name.starts_with(query.Joined()) ? MatchRank::NameStart : MatchRank::Name;
}

SearchResult EstablishmentIndex::Search(std::string_view query, const SearchOptions& options) const {
    TextFolding folding;
    const SearchQuery parsed(query, folding);
    // Without words nothing would clear the states, and every candidate would come back as a hit.
    if (parsed.Empty()) {
        SearchResult nothing;
        nothing.OnlyLegalForms = parsed.OnlyLegalForms();
        return nothing;
    }
    std::vector<std::uint8_t> states = Candidates(options);
    // The longest word first: it is likely to leave the fewest records for the others.
    std::vector<const QueryWord*> words;
    // The pointers lead into parsed, which must outlive them; sorting them leaves the query's own
    // word order alone.
    for (const QueryWord& word : parsed.Words()) {
        words.push_back(&word);
    }
    std::stable_sort(words.begin(), words.end(),
                     [](const QueryWord* a, const QueryWord* b) { return a->Text.size() > b->Text.size(); });
    for (const QueryWord* word : words) {
        FindWord(*word, options.Scan, states);
    }

    // One bucket per rank stands in for a sort: records are visited in list order, so those of
    // equal rank stay in it.
    std::array<std::vector<std::size_t>, MatchRankCount> byRank;
    for (std::size_t i = 0; i < Count(); ++i) {
        if (states[i] != 0) {
            byRank[static_cast<std::size_t>(RankOf(i, states[i], parsed))].push_back(i);
        }
    }
    SearchResult result;
    for (const std::vector<std::size_t>& records : byRank) {
        // Counted before the limit applies, so Total also covers the hits that are cut off.
        result.Total += records.size();
    }
    result.Hits.reserve(options.Limit != 0 ? std::min(options.Limit, result.Total) : result.Total);
    for (std::size_t rank = 0; rank < MatchRankCount; ++rank) {
        for (const std::size_t record : byRank[rank]) {
            // Leaves only the inner loop; for the ranks after it the same test stops at their
            // first record.
            if (options.Limit != 0 && result.Hits.size() >= options.Limit) {
                break;
            }
            result.Hits.push_back({record, static_cast<MatchRank>(rank)});
        }
    }
    return result;
}
