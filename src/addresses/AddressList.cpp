#include "addresses/AddressList.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <deque>

#include "addresses/AddressListError.h"
#include "platform/AnsiDecoding.h"
#include "platform/CommaText.h"
#include "platform/Utf8.h"

namespace {

// The fields of a line: the code (2), the readings of prefecture, city and town (3..5), and the
// prefecture, city and town (6..8) are read; the flags after them are only counted, so a record
// cut short or run into the next is refused rather than read as whole.
constexpr std::size_t UsedFieldCount = 9;
constexpr std::size_t FieldCount = 15;

// The longest run of records that continue one town area whose bracket is left open. Japan Post's
// longest is 9 lines; a run far longer is no list of theirs, and refusing it bounds what one
// town area may cost.
constexpr std::size_t LongestContinuedRun = 100;

bool IsCode(std::string_view code) {
    return code.size() == 7 && code.find_first_not_of("0123456789") == std::string_view::npos;
}

// Opening less closing brackets of a town area's text: above zero, the town area goes on in the
// next record. Counted line by line, a joined town area is read once however long it grows.
std::ptrdiff_t BracketBalance(std::string_view town) {
    std::ptrdiff_t balance = 0;
    for (std::size_t at = town.find("（"); at != std::string_view::npos; at = town.find("（", at + 1)) {
        ++balance;
    }
    for (std::size_t at = town.find("）"); at != std::string_view::npos; at = town.find("）", at + 1)) {
        --balance;
    }
    return balance;
}

// The line starting at that byte named by its number in the whole list, counted only here, so a
// part of the list read on its own names it as the whole list would.
[[noreturn]] void BadLine(const std::string& shownPath, std::string_view bytes, std::size_t lineStart,
                          const std::string& what) {
    const auto line = static_cast<std::size_t>(
                          std::count(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(lineStart), '\n')) +
                      1;
    throw EAddressListError("郵便番号データ（住所）" + shownPath + " の " + std::to_string(line) + " 行目" + what +
                            "日本郵便から取得したファイルを置き直してください。");
}

[[noreturn]] void BadRecord(const std::string& shownPath, std::string_view bytes, std::size_t lineStart) {
    BadLine(shownPath, bytes, lineStart, "は、日本郵便の KEN_ALL.CSV / utf_ken_all.csv の形式ではありません。");
}

// Records are handed over a few at a time, so whoever takes them can fetch what they need of
// memory for several at once.
constexpr std::size_t BatchSize = 32;
// Room for the decoded fields of one batch; a batch is handed over early rather than moved.
constexpr std::size_t TextRoom = 64 * 1024;

// The records of one batch, with the texts they look into while they are handed over.
class Batch {
public:
    // The fields most lines repeat from the line before: readings of prefecture and city, the
    // prefecture and the city.
    static constexpr std::size_t RepeatedCount = 4;

    Batch() { text_.reserve(TextRoom); }

    // Room to decode the fields of a line of this many bytes without moving the texts already
    // decoded (code page 932 takes at most three bytes of UTF-8 for one of its own).
    bool HasRoomFor(std::size_t lineSize) const { return text_.capacity() - text_.size() >= lineSize * 3 + 8; }
    // Makes room for the fields of a line longer than an empty batch holds.
    void MakeRoomFor(std::size_t lineSize) {
        if (text_.empty() && !HasRoomFor(lineSize)) {
            text_.reserve(lineSize * 3 + 8);
            // An empty field decoded before looks into the text's old place.
            repeated_ = {};
        }
    }
    // The decoded field, after the texts before it. A character of code page 932 never holds a
    // separator of the line, so a field decodes as it would within its line.
    std::string_view Decode(std::string_view field) {
        const std::size_t start = text_.size();
        AnsiDecoding::Table().Append(field, text_);
        return std::string_view(text_).substr(start);
    }
    // The same for a field that is likely the same as in the line before: its text then is the
    // one decoded then, within the batch. `lasting` says the field lies in the list's bytes, so it
    // can be compared with the next line's.
    std::string_view DecodeRepeated(std::size_t slot, std::string_view field, bool lasting) {
        Repeated& last = repeated_[slot];
        if (last.Known && field == last.Raw) {
            return last.Decoded;
        }
        const std::string_view decoded = Decode(field);
        last = {lasting, field, decoded};
        return decoded;
    }
    // A text kept for as long as the batch (a field copied out of a doubled quote, a joined town).
    std::string_view Keep(std::string_view text) { return kept_.emplace_back(text); }
    void Add(const AddressRecordView& record) { records_.push_back(record); }
    bool HasRoomForRecords(std::size_t count) const { return records_.size() + count <= BatchSize; }
    // Hands the records over and empties the batch; returns how many there were.
    std::size_t Hand(const std::function<void(std::span<const AddressRecordView>)>& take) {
        const std::size_t count = records_.size();
        if (count != 0) {
            take(records_);
        }
        records_.clear();
        text_.clear();
        kept_.clear();
        repeated_ = {};
        return count;
    }

private:
    struct Repeated {
        bool Known = false;
        std::string_view Raw;
        std::string_view Decoded;
    };

    std::vector<AddressRecordView> records_;
    std::string text_;
    std::deque<std::string> kept_;
    std::array<Repeated, RepeatedCount> repeated_;
};

// The six flags after the town area as the list writes them, ",0,0,1,0,0,0": commas with one
// character of 0x30 to 0x3F (digits and a few signs, none a separator) between them, told by
// two loads. Any other form (or another byte order) is left to the byte-by-byte count.
bool AreOneDigitFlags(std::string_view flags) {
    if (flags.size() != 12) {
        return false;
    }
    std::uint64_t first;
    std::uint32_t last;
    std::memcpy(&first, flags.data(), sizeof first);
    std::memcpy(&last, flags.data() + sizeof first, sizeof last);
    return (first & 0xF0FFF0FFF0FFF0FFULL) == 0x302C302C302C302CULL && (last & 0xF0FFF0FFU) == 0x302C302CU;
}

// Reads the fields of a line into a record, refusing a line that is no record of the list.
class RecordReader {
public:
    RecordReader(std::string_view bytes, bool ansi, const std::string& shownPath)
        : bytes_(bytes), ansi_(ansi), shownPath_(shownPath) {}

    // The record of a line (not empty, without its line end) starting at lineStart in the list;
    // its fields look into the line, the reader's copy of it, or the batch's texts.
    AddressRecordView Read(std::string_view line, std::size_t lineStart, Batch& batch) {
        if (!SplitRecord(line)) {
            // Split whole to say how many there are.
            fields_.Split(line);
            BadLine(shownPath_, bytes_, lineStart,
                    "は、項目が " + std::to_string(FieldCount) + " 個ありません（" + std::to_string(fields_.Count()) +
                        " 個）。");
        }
        if (!IsCode(fields_[2])) {
            BadRecord(shownPath_, bytes_, lineStart);
        }
        // A field holding a doubled quote lies in the splitter's own copy of the line, which the
        // next line replaces.
        const auto inLine = [line](std::string_view field) {
            return field.data() >= line.data() && field.data() + field.size() <= line.data() + line.size();
        };
        const auto kept = [&batch, &inLine](std::string_view field) {
            return field.empty() || inLine(field) ? field : batch.Keep(field);
        };
        if (!ansi_) {
            return {kept(fields_[2]), kept(fields_[3]), kept(fields_[4]), kept(fields_[5]),
                    kept(fields_[6]), kept(fields_[7]), kept(fields_[8])};
        }
        // In code page 932 the line is split as it stands, since no character holds a comma, a
        // quote or a blank, and only the fields read are decoded.
        batch.MakeRoomFor(line.size());
        const auto repeated = [&batch, &inLine](std::size_t slot, std::string_view field) {
            return batch.DecodeRepeated(slot, field, inLine(field));
        };
        return {kept(fields_[2]),        repeated(0, fields_[3]), repeated(1, fields_[4]), batch.Decode(fields_[5]),
                repeated(2, fields_[6]), repeated(3, fields_[7]), batch.Decode(fields_[8])};
    }

private:
    // Splits the line up to the town area, and tells whether it has all the fields of a record and
    // no more. The flags after the town area are counted by their commas where they are plain (no
    // quote, no blank), as the list writes them; otherwise the line is split to one field past the
    // last.
    bool SplitRecord(std::string_view line) {
        fields_.Split(line, UsedFieldCount);
        if (fields_.Count() == UsedFieldCount) {
            const std::string_view town = fields_[UsedFieldCount - 1];
            if (town.data() >= line.data() && town.data() + town.size() <= line.data() + line.size()) {
                // After a quoted field, its closing quote; a plain one never ends at a quote.
                const auto end = static_cast<std::size_t>(town.data() + town.size() - line.data());
                const std::string_view flags = line.substr(end < line.size() && line[end] == '"' ? end + 1 : end);
                if (AreOneDigitFlags(flags)) {
                    return true;
                }
                std::size_t commas = 0;
                bool plain = flags.starts_with(',');
                for (const char c : flags) {
                    commas += c == ',' ? 1 : 0;
                    plain = plain && c != '"' && !(c >= 1 && c <= 32);
                }
                if (plain) {
                    return commas == FieldCount - UsedFieldCount;
                }
            }
        }
        fields_.Split(line, FieldCount + 1);
        return fields_.Count() == FieldCount;
    }

    std::string_view bytes_;
    bool ansi_;
    const std::string& shownPath_;
    CommaText::Fields fields_;
};

// A record whose town area is left open, held with texts of its own until its bracket closes or
// a line does not continue it: every other record looks into its line.
class OpenRecord {
public:
    bool IsOpen() const { return balance_ > 0; }
    // Whether the record goes on with the open town area: the same code and city.
    bool Continues(const AddressRecordView& record) const {
        return IsOpen() && code_ == record.Code && city_ == record.City;
    }
    void Start(const AddressRecordView& record, std::ptrdiff_t balance, std::size_t lineStart) {
        code_ = record.Code;
        readingPrefecture_ = record.ReadingPrefecture;
        readingCity_ = record.ReadingCity;
        readingTown_ = record.ReadingTown;
        prefecture_ = record.Prefecture;
        city_ = record.City;
        town_ = record.Town;
        lastReading_ = record.ReadingTown;
        balance_ = balance;
        lineStart_ = lineStart;
        lines_ = 1;
    }
    // Joins the record's town area, and its reading unless it repeats the last one joined. True
    // when the bracket is closed then.
    bool Join(const AddressRecordView& record) {
        town_ += record.Town;
        if (record.ReadingTown != lastReading_) {
            readingTown_ += record.ReadingTown;
        }
        lastReading_ = record.ReadingTown;
        balance_ += BracketBalance(record.Town);
        ++lines_;
        return balance_ <= 0;
    }
    // Adds the joined record to the batch, which keeps its texts; the record is no longer open.
    void Close(Batch& batch) {
        balance_ = 0;
        batch.Add({batch.Keep(code_), batch.Keep(readingPrefecture_), batch.Keep(readingCity_),
                   batch.Keep(readingTown_), batch.Keep(prefecture_), batch.Keep(city_), batch.Keep(town_)});
    }
    std::size_t Lines() const { return lines_; }
    std::size_t LineStart() const { return lineStart_; }

private:
    std::string code_, readingPrefecture_, readingCity_, readingTown_, prefecture_, city_, town_;
    // The reading of the last line joined, which a continuing line may repeat.
    std::string lastReading_;
    std::ptrdiff_t balance_ = 0;
    std::size_t lineStart_ = 0;
    std::size_t lines_ = 0;
};

} // namespace

bool IsAnsiAddressList(std::string_view bytes) {
    // A code page 932 list shows itself in its first lines; only a list whose start is UTF-8 is
    // read through. The start is cut at a line feed, which no character of either runs over.
    const std::size_t start = bytes.size() <= 65536 ? std::string_view::npos : bytes.rfind('\n', 65536);
    if (start != std::string_view::npos && !Utf8::IsValid(bytes.substr(0, start))) {
        return true;
    }
    return !Utf8::IsValid(bytes);
}

std::vector<AddressListPart> AddressListParts(std::string_view bytes, std::size_t count) {
    std::vector<AddressListPart> parts;
    CommaText::Fields fields;
    // The code of a line as the reader takes it; none for a line too short to hold one, which
    // the reader refuses wherever it lies.
    const auto codeOf = [&fields](std::string_view line) {
        fields.Split(line, 3);
        return fields.Count() < 3 ? std::string_view() : fields[2];
    };
    std::size_t begin = 0;
    for (std::size_t i = 1; i < count && begin < bytes.size(); ++i) {
        // From the first line after the even cut, to the first line whose code is not that of the
        // line before it (empty lines, which the reader skips, are passed over).
        std::size_t at = bytes.find('\n', std::max(begin, bytes.size() / count * i));
        std::string previous;
        bool first = true;
        std::size_t cut = bytes.size();
        while (at != std::string_view::npos && at + 1 < bytes.size()) {
            const std::size_t start = at + 1;
            at = bytes.find('\n', start);
            std::string_view line = bytes.substr(start, std::min(at, bytes.size()) - start);
            if (line.ends_with('\r')) {
                line.remove_suffix(1);
            }
            if (line.empty()) {
                continue;
            }
            const std::string_view code = codeOf(line);
            if (!first && code != previous) {
                cut = start;
                break;
            }
            previous = code;
            first = false;
        }
        if (cut >= bytes.size()) {
            break;
        }
        parts.push_back({begin, cut});
        begin = cut;
    }
    parts.push_back({begin, bytes.size()});
    return parts;
}

void ReadAddressRecords(std::string_view bytes, const std::string& shownPath,
                        const std::function<void(std::span<const AddressRecordView>)>& take) {
    if (ReadAddressRecords(bytes, {0, bytes.size()}, IsAnsiAddressList(bytes), shownPath, take) == 0) {
        throw EAddressListError("郵便番号データ（住所）" + shownPath +
                                " に住所がありません。日本郵便から取得したファイルを置き直してください。");
    }
}

std::size_t ReadAddressRecords(std::string_view bytes, AddressListPart part, bool ansi, const std::string& shownPath,
                               const std::function<void(std::span<const AddressRecordView>)>& take) {
    std::size_t handed = 0;
    Batch batch;
    RecordReader reader(bytes, ansi, shownPath);
    OpenRecord open;
    // Line by line where the line feeds are, without a list of the lines. A line feed is never
    // part of a character of code page 932, so the lines are found in its bytes as they stand.
    const std::size_t end = std::min(part.End, bytes.size());
    for (std::size_t start = part.Begin; start < end;) {
        const std::size_t lineStart = start;
        const std::size_t feed = bytes.find('\n', start);
        if (feed == std::string_view::npos) {
            BadLine(shownPath, bytes, lineStart, "が改行で終わっていません。ファイルが途中で切れています。");
        }
        std::string_view line = bytes.substr(start, feed - start);
        start = feed + 1;
        if (line.ends_with('\r')) {
            line.remove_suffix(1);
        }
        if (line.empty()) {
            continue;
        }
        // Handed over before the line is read, with room for the record of this line and for the
        // open one it may end, so the line's texts stay where they are until they are handed over.
        if (!batch.HasRoomForRecords(open.IsOpen() ? 2 : 1) || (ansi && !batch.HasRoomFor(line.size()))) {
            handed += batch.Hand(take);
        }
        const AddressRecordView record = reader.Read(line, lineStart, batch);
        if (open.Continues(record)) {
            if (open.Join(record)) {
                open.Close(batch);
            } else if (open.Lines() >= LongestContinuedRun) {
                BadLine(shownPath, bytes, open.LineStart(),
                        "から始まる町域の括弧「（」が、" + std::to_string(LongestContinuedRun) +
                            " 行続けて読んでも閉じていません。");
            }
            continue;
        }
        if (open.IsOpen()) {
            // Left open to the list's end or to a record of another town: kept as it stands.
            open.Close(batch);
        }
        if (const std::ptrdiff_t balance = BracketBalance(record.Town); balance > 0) {
            open.Start(record, balance, lineStart);
        } else {
            batch.Add(record);
        }
    }
    if (open.IsOpen()) {
        open.Close(batch);
    }
    return handed + batch.Hand(take);
}

std::vector<AddressRecord> ReadAddressList(std::string_view bytes, const std::string& shownPath) {
    std::vector<AddressRecord> records;
    ReadAddressRecords(bytes, shownPath, [&records](std::span<const AddressRecordView> batch) {
        for (const AddressRecordView& record : batch) {
            records.push_back({std::string(record.Code), std::string(record.ReadingPrefecture),
                               std::string(record.ReadingCity), std::string(record.ReadingTown),
                               std::string(record.Prefecture), std::string(record.City), std::string(record.Town)});
        }
    });
    return records;
}
