#pragma once

#include <cstddef>
#include <ctime>
#include <optional>
#include <string>

#include "platform/AnsiString.h"

// The date of a list's edition, as Japan Post's data gives it (the date its ZIP member was written,
// by local time) or a person states it; all zero while unknown.
struct EditionDate {
    int Year = 0;
    int Month = 0;
    int Day = 0;

    static EditionDate FromTime(std::time_t time);
    bool Known() const noexcept { return Year != 0; }
    // A day of the calendar.
    bool Valid() const noexcept;
    bool operator==(const EditionDate&) const = default;
};

// A count with a comma between each group of three digits, as the program writes counts: "22,416".
std::string GroupedDigits(std::size_t number);

// The date as a Japanese reader writes it: "2026年5月26日".
std::string JapaneseDateText(const EditionDate& date);

// The data text the About box shows for a list of Japan Post's, in code page 932:
// "データ：日本郵便 2026年5月26日版（22,416件）".
AnsiString EditionText(const EditionDate& date, std::size_t records);
// The date such a data text names, or nothing for any other text (the sample's "データ：同梱の見本 …").
std::optional<EditionDate> EditionOfText(const AnsiString& dataLine);
