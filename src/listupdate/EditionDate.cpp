#include "listupdate/EditionDate.h"

#include "platform/CodePage.h"

namespace {

// The number with a comma between each group of three digits.
std::string GroupedDigits(std::size_t number) {
    std::string digits = std::to_string(number);
    for (auto position = static_cast<long>(digits.size()) - 3; position > 0; position -= 3) {
        digits.insert(static_cast<std::size_t>(position), ",");
    }
    return digits;
}

} // namespace

EditionDate EditionDate::FromTime(std::time_t time) {
    std::tm local{};
    if (::localtime_r(&time, &local) == nullptr) {
        return {};
    }
    return {local.tm_year + 1900, local.tm_mon + 1, local.tm_mday};
}

AnsiString EditionText(const EditionDate& date, std::size_t records) {
    return CodePage::Utf8ToAnsi("データ：日本郵便 " + std::to_string(date.Year) + "年" + std::to_string(date.Month) +
                                "月" + std::to_string(date.Day) + "日版（" + GroupedDigits(records) + "件）");
}
