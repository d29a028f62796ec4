#include "listupdate/EditionDate.h"

#include "platform/CodePage.h"

std::string GroupedDigits(std::size_t number) {
    const std::string digits = std::to_string(number);
    std::string grouped;
    for (std::size_t i = 0; i < digits.size(); ++i) {
        if (i > 0 && (digits.size() - i) % 3 == 0) {
            grouped += ',';
        }
        grouped += digits[i];
    }
    return grouped;
}

EditionDate EditionDate::FromTime(std::time_t time) {
    std::tm local{};
    if (::localtime_r(&time, &local) == nullptr) {
        return {};
    }
    return {local.tm_year + 1900, local.tm_mon + 1, local.tm_mday};
}

std::string JapaneseDateText(const EditionDate& date) {
    return std::to_string(date.Year) + "年" + std::to_string(date.Month) + "月" + std::to_string(date.Day) + "日";
}

AnsiString EditionText(const EditionDate& date, std::size_t records) {
    return CodePage::Utf8ToAnsi("データ：日本郵便 " + JapaneseDateText(date) + "版（" + GroupedDigits(records) + "件）");
}
