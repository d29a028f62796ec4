#include "addresses/AddressList.h"

#include <algorithm>

#include "addresses/AddressListError.h"
#include "addresses/ListDecoding.h"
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

void ReadAddressList(std::string_view bytes, const std::string& shownPath, AddressListText& list) {
    std::string_view text = bytes;
    if (!Utf8::IsValid(bytes)) {
        list.Decoded = ListDecoding::Cp932ToUtf8(bytes);
        text = list.Decoded;
    }
    std::vector<AddressRecordView>& records = list.Records;
    records.reserve(text.size() / 90);
    CommaText::Fields fields;
    bool continues = false;
    std::string_view previousReading;
    std::size_t lineNumber = 0;
    // Line by line where the line feeds are, without a list of the lines.
    for (std::size_t start = 0; start < text.size();) {
        const std::size_t feed = std::min(text.find('\n', start), text.size());
        std::string_view line = text.substr(start, feed - start);
        start = feed + 1;
        ++lineNumber;
        if (line.ends_with('\r')) {
            line.remove_suffix(1);
        }
        if (line.empty()) {
            continue;
        }
        // The fields look into the line itself, unless a quote is doubled; then into a copy that
        // the next line replaces, so the fields are kept in the list's own texts.
        fields.Split(line, FieldCount);
        if (fields.Count() < 9 || !IsCode(fields[2])) {
            BadRecord(shownPath, lineNumber);
        }
        const auto kept = [&list, line](std::string_view field) {
            if (field.empty() ||
                (field.data() >= line.data() && field.data() + field.size() <= line.data() + line.size())) {
                return field;
            }
            return std::string_view(list.Joined.emplace_back(field));
        };
        AddressRecordView* last = records.empty() ? nullptr : &records.back();
        if (continues && last->Code == fields[2] && last->City == fields[7]) {
            last->Town = list.Joined.emplace_back(std::string(last->Town) + std::string(fields[8]));
            if (fields[5] != previousReading) {
                last->ReadingTown = list.Joined.emplace_back(std::string(last->ReadingTown) + std::string(fields[5]));
            }
        } else {
            records.push_back({kept(fields[2]), kept(fields[3]), kept(fields[4]), kept(fields[5]), kept(fields[6]),
                               kept(fields[7]), kept(fields[8])});
        }
        previousReading = kept(fields[5]);
        continues = LeftOpen(records.back().Town);
    }
    if (records.empty()) {
        throw EAddressListError("郵便番号データ（住所）" + shownPath +
                                " に住所がありません。日本郵便から取得したファイルを置き直してください。");
    }
}

std::vector<AddressRecord> ReadAddressList(std::string_view bytes, const std::string& shownPath) {
    AddressListText list;
    ReadAddressList(bytes, shownPath, list);
    std::vector<AddressRecord> records;
    records.reserve(list.Records.size());
    for (const AddressRecordView& record : list.Records) {
        records.push_back({std::string(record.Code), std::string(record.ReadingPrefecture),
                           std::string(record.ReadingCity), std::string(record.ReadingTown),
                           std::string(record.Prefecture), std::string(record.City), std::string(record.Town)});
    }
    return records;
}
