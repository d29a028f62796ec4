#include "addresses/AddressList.h"

#include "addresses/AddressListError.h"
#include "addresses/ListDecoding.h"
#include "platform/CommaText.h"
#include "platform/TextSplit.h"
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

std::vector<AddressRecord> ReadAddressList(std::string_view bytes, const std::string& shownPath) {
    const std::string text = Utf8::IsValid(bytes) ? std::string(bytes) : ListDecoding::Cp932ToUtf8(bytes);
    std::vector<AddressRecord> records;
    records.reserve(text.size() / 100);
    CommaText::Fields fields;
    bool continues = false;
    std::string previousReading;
    std::size_t lineNumber = 0;
    for (std::string_view line : TerminatedItems(text, '\n')) {
        ++lineNumber;
        if (line.ends_with('\r')) {
            line.remove_suffix(1);
        }
        if (line.empty()) {
            continue;
        }
        fields.Split(line, FieldCount);
        if (fields.Count() < 9 || !IsCode(fields[2])) {
            BadRecord(shownPath, lineNumber);
        }
        AddressRecord* last = records.empty() ? nullptr : &records.back();
        if (continues && last->Code == fields[2] && last->City == fields[7]) {
            last->Town += fields[8];
            if (fields[5] != previousReading) {
                last->ReadingTown += fields[5];
            }
        } else {
            records.push_back({std::string(fields[2]), std::string(fields[3]), std::string(fields[4]),
                               std::string(fields[5]), std::string(fields[6]), std::string(fields[7]),
                               std::string(fields[8])});
        }
        previousReading = fields[5];
        continues = LeftOpen(records.back().Town);
    }
    if (records.empty()) {
        throw EAddressListError("郵便番号データ（住所）" + shownPath +
                                " に住所がありません。日本郵便から取得したファイルを置き直してください。");
    }
    return records;
}
