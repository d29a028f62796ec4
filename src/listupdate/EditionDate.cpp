/*
 * Converts edition dates to and from text. EditionText writes the data line and EditionOfText
 * reads it back, so their wording must stay in step. Both work in UTF-8 and convert to or from the
 * ANSI code page only at the edge.
 */
#include "listupdate/EditionDate.h"

#include <charconv>
#include <string_view>

#include "platform/CodePage.h"

namespace {

// The month must be 1 to 12, as it indexes the table. February has 29 days in 2000 but 28 in 1900.
int DaysInMonth(int year, int month) {
    static constexpr int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    return month == 2 && leap ? 29 : days[month - 1];
}

// EditionText spells out the same words, so a change to one needs the other.
constexpr std::string_view DataStart = "データ：日本郵便 ";

// The number at the start of the text, followed by the word, which both leave the text.
bool TakeNumber(std::string_view& text, std::string_view word, int& number) {
    // Fails on no digits, an overflowing number or another word after it, and then leaves the text
    // as it was.
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), number);
    const std::string_view rest = text.substr(static_cast<std::size_t>(end - text.data()));
    if (error != std::errc() || end == text.data() || !rest.starts_with(word)) {
        return false;
    }
    text = rest.substr(word.size());
    return true;
}

} // namespace

bool EditionDate::Valid() const noexcept {
    // The month's range is tested before DaysInMonth uses it as an index.
    return Year >= 1 && Year <= 9999 && Month >= 1 && Month <= 12 && Day >= 1 && Day <= DaysInMonth(Year, Month);
}

std::string GroupedDigits(std::size_t number) {
    const std::string digits = std::to_string(number);
    std::string grouped;
    for (std::size_t i = 0; i < digits.size(); ++i) {
        // A comma goes in where a multiple of three digits remains: in 22416 that is before index
        // 2, giving 22,416.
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
    // tm_year counts from 1900 and tm_mon from 0.
    return {local.tm_year + 1900, local.tm_mon + 1, local.tm_mday};
}

std::string JapaneseDateText(const EditionDate& date) {
    return std::to_string(date.Year) + "年" + std::to_string(date.Month) + "月" + std::to_string(date.Day) + "日";
}

AnsiString EditionText(const EditionDate& date, std::size_t records) {
    return CodePage::Utf8ToAnsi("データ：日本郵便 " + JapaneseDateText(date) + "版（" + GroupedDigits(records) +
                                "件）");
}

std::optional<EditionDate> EditionOfText(const AnsiString& dataLine) {
    const std::string utf8 = CodePage::AnsiToUtf8(dataLine);
    std::string_view text = utf8;
    if (!text.starts_with(DataStart)) {
        return std::nullopt;
    }
    text.remove_prefix(DataStart.size());
    EditionDate date;
    // The record count after 日版 is not looked at. Valid turns away dates such as 2月30日.
    if (!TakeNumber(text, "年", date.Year) || !TakeNumber(text, "月", date.Month) ||
        !TakeNumber(text, "日版", date.Day) || !date.Valid()) {
        return std::nullopt;
    }
    return date;
}
