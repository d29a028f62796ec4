#include "addresses/AddressList.h"

#include <algorithm>
#include <array>
#include <deque>

#include "addresses/AddressListError.h"
#include "platform/AnsiDecoding.h"
#include "platform/CommaText.h"
#include "platform/Utf8.h"

namespace {

// The fields of a line up to the last one read: the code (2), the readings of prefecture, city and
// town (3..5), and the prefecture, city and town (6..8). A line has 15; those after are not read.
constexpr std::size_t UsedFieldCount = 9;

bool IsCode(std::string_view code) {
    return code.size() == 7 && code.find_first_not_of("0123456789") == std::string_view::npos;
}

// More opening than closing brackets: the town area goes on in the next record.
bool LeftOpen(std::string_view town) {
    std::size_t open = 0;
    std::size_t close = 0;
    for (std::size_t at = town.find("（"); at != std::string_view::npos; at = town.find("（", at + 1)) {
        ++open;
    }
    for (std::size_t at = town.find("）"); at != std::string_view::npos; at = town.find("）", at + 1)) {
        ++close;
    }
    return open > close;
}

// The line starting at that byte named by its number in the whole list, counted only here, so a
// part of the list read on its own names it as the whole list would.
[[noreturn]] void BadRecord(const std::string& shownPath, std::string_view bytes, std::size_t lineStart) {
    const auto line = static_cast<std::size_t>(
                          std::count(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(lineStart), '\n')) +
                      1;
    throw EAddressListError("郵便番号データ（住所）" + shownPath + " の " + std::to_string(line) +
                            " 行目は、日本郵便の KEN_ALL.CSV / utf_ken_all.csv の形式ではありません。"
                            "日本郵便から取得したファイルを置き直してください。");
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
    CommaText::Fields fields;
    // A record whose town area is left open, held with texts of its own until a line that does
    // not continue it: every other record looks into its line.
    struct Open {
        std::string Code, ReadingPrefecture, ReadingCity, ReadingTown, Prefecture, City, Town;
        // The reading of the last line joined, which a continuing line may repeat.
        std::string LastReading;
    } open;
    bool isOpen = false;
    const auto close = [&] {
        isOpen = false;
        batch.Add({batch.Keep(open.Code), batch.Keep(open.ReadingPrefecture), batch.Keep(open.ReadingCity),
                   batch.Keep(open.ReadingTown), batch.Keep(open.Prefecture), batch.Keep(open.City),
                   batch.Keep(open.Town)});
    };
    // Line by line where the line feeds are, without a list of the lines. A line feed is never
    // part of a character of code page 932, so the lines are found in its bytes as they stand.
    const std::size_t end = std::min(part.End, bytes.size());
    for (std::size_t start = part.Begin; start < end;) {
        const std::size_t lineStart = start;
        const std::size_t feed = std::min(bytes.find('\n', start), bytes.size());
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
        if (!batch.HasRoomForRecords(isOpen ? 2 : 1) || (ansi && !batch.HasRoomFor(line.size()))) {
            handed += batch.Hand(take);
        }
        // Only the fields read here; in code page 932 the line is split as it stands, since no
        // character holds a comma, a quote or a blank, and only those fields are decoded.
        fields.Split(line, UsedFieldCount);
        if (fields.Count() < UsedFieldCount || !IsCode(fields[2])) {
            BadRecord(shownPath, bytes, lineStart);
        }
        // A field holding a doubled quote lies in the splitter's own copy of the line, which the
        // next line replaces.
        const auto inLine = [line](std::string_view field) {
            return field.data() >= line.data() && field.data() + field.size() <= line.data() + line.size();
        };
        const auto kept = [&batch, &inLine](std::string_view field) {
            return field.empty() || inLine(field) ? field : batch.Keep(field);
        };
        AddressRecordView record;
        if (ansi) {
            batch.MakeRoomFor(line.size());
            const auto repeated = [&batch, &inLine](std::size_t slot, std::string_view field) {
                return batch.DecodeRepeated(slot, field, inLine(field));
            };
            record = {kept(fields[2]),        repeated(0, fields[3]), repeated(1, fields[4]), batch.Decode(fields[5]),
                      repeated(2, fields[6]), repeated(3, fields[7]), batch.Decode(fields[8])};
        } else {
            record = {kept(fields[2]), kept(fields[3]), kept(fields[4]), kept(fields[5]),
                      kept(fields[6]), kept(fields[7]), kept(fields[8])};
        }
        if (isOpen && open.Code == record.Code && open.City == record.City) {
            open.Town += record.Town;
            if (record.ReadingTown != open.LastReading) {
                open.ReadingTown += record.ReadingTown;
            }
            open.LastReading = record.ReadingTown;
            if (!LeftOpen(open.Town)) {
                close();
            }
            continue;
        }
        if (isOpen) {
            // Left open to the list's end or to a record of another town: kept as it stands.
            close();
        }
        if (LeftOpen(record.Town)) {
            open = {std::string(record.Code),        std::string(record.ReadingPrefecture),
                    std::string(record.ReadingCity), std::string(record.ReadingTown),
                    std::string(record.Prefecture),  std::string(record.City),
                    std::string(record.Town),        std::string(record.ReadingTown)};
            isOpen = true;
        } else {
            batch.Add(record);
        }
    }
    if (isOpen) {
        close();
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
