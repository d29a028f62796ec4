#include "addresses/AddressList.h"

#include <algorithm>

#include "addresses/AddressListError.h"
#include "platform/AnsiDecoding.h"
#include "platform/CommaText.h"
#include "platform/Utf8.h"

namespace {

constexpr std::size_t FieldCount = 15;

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

[[noreturn]] void BadRecord(const std::string& shownPath, std::size_t line) {
    throw EAddressListError("郵便番号データ（住所）" + shownPath + " の " + std::to_string(line) +
                            " 行目は、日本郵便の KEN_ALL.CSV / utf_ken_all.csv の形式ではありません。"
                            "日本郵便から取得したファイルを置き直してください。");
}

} // namespace

void ReadAddressRecords(std::string_view bytes, const std::string& shownPath,
                        const std::function<void(const AddressRecordView&)>& take) {
    const bool decoded = !Utf8::IsValid(bytes);
    const AnsiDecoding& decoding = AnsiDecoding::Table();
    std::string lineText;
    CommaText::Fields fields;
    // A record whose town area is left open, held with texts of its own until a line that does
    // not continue it: every other record is handed over from its line as it is read.
    struct Open {
        std::string Code, ReadingPrefecture, ReadingCity, ReadingTown, Prefecture, City, Town;
        // The reading of the last line joined, which a continuing line may repeat.
        std::string LastReading;
        AddressRecordView View() const {
            return {Code, ReadingPrefecture, ReadingCity, ReadingTown, Prefecture, City, Town};
        }
    } open;
    bool isOpen = false;
    bool any = false;
    std::size_t lineNumber = 0;
    const auto hand = [&](const AddressRecordView& record) {
        any = true;
        take(record);
    };
    // Line by line where the line feeds are, without a list of the lines. A line feed is never
    // part of a character of code page 932, so its lines are decoded one at a time.
    for (std::size_t start = 0; start < bytes.size();) {
        const std::size_t feed = std::min(bytes.find('\n', start), bytes.size());
        std::string_view line = bytes.substr(start, feed - start);
        start = feed + 1;
        ++lineNumber;
        if (line.ends_with('\r')) {
            line.remove_suffix(1);
        }
        if (line.empty()) {
            continue;
        }
        if (decoded) {
            decoding.Decode(line, lineText);
            line = lineText;
        }
        fields.Split(line, FieldCount);
        if (fields.Count() < 9 || !IsCode(fields[2])) {
            BadRecord(shownPath, lineNumber);
        }
        if (isOpen && open.Code == fields[2] && open.City == fields[7]) {
            open.Town += fields[8];
            if (fields[5] != open.LastReading) {
                open.ReadingTown += fields[5];
            }
            open.LastReading = fields[5];
            if (!LeftOpen(open.Town)) {
                isOpen = false;
                hand(open.View());
            }
            continue;
        }
        if (isOpen) {
            // Left open to the list's end or to a record of another town: kept as it stands.
            isOpen = false;
            hand(open.View());
        }
        const AddressRecordView record{fields[2], fields[3], fields[4], fields[5], fields[6], fields[7], fields[8]};
        if (LeftOpen(record.Town)) {
            open = {std::string(record.Code),     std::string(record.ReadingPrefecture),
                    std::string(record.ReadingCity), std::string(record.ReadingTown),
                    std::string(record.Prefecture), std::string(record.City),
                    std::string(record.Town),       std::string(record.ReadingTown)};
            isOpen = true;
        } else {
            hand(record);
        }
    }
    if (isOpen) {
        hand(open.View());
    }
    if (!any) {
        throw EAddressListError("郵便番号データ（住所）" + shownPath +
                                " に住所がありません。日本郵便から取得したファイルを置き直してください。");
    }
}

std::vector<AddressRecord> ReadAddressList(std::string_view bytes, const std::string& shownPath) {
    std::vector<AddressRecord> records;
    ReadAddressRecords(bytes, shownPath, [&records](const AddressRecordView& record) {
        records.push_back({std::string(record.Code), std::string(record.ReadingPrefecture),
                           std::string(record.ReadingCity), std::string(record.ReadingTown),
                           std::string(record.Prefecture), std::string(record.City), std::string(record.Town)});
    });
    return records;
}
