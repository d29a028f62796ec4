/*
 * Runs the checker over a messy customer list derived from the real establishment list and
 * measures two shares: how many of the individual codes given are right, and how many
 * establishments are found. MessyRows takes every fifth record, distorts its name, address and
 * code, and adds two rows at the same address that are no establishment. The test counts the
 * answers against each row's expected code. The helpers work on UTF-8 text, so each line is
 * converted from the ANSI code page first.
 */
#include <gtest/gtest.h>

#include <string>
#include <unordered_set>
#include <vector>

#include "FakeAreaCodes.h"
#include "listcheck/ListChecker.h"
#include "platform/CodePage.h"
#include "platform/CommaText.h"
#include "platform/StringList.h"
#include "search/Establishment.h"
#include "support/RealList.h"

namespace {

// Replaces in place from left to right. The search resumes after the inserted text, so a
// replacement that contains the searched text is not replaced again. The searched text must not be
// empty, as an empty one is found at every position and the loop would not end.
void ReplaceAll(std::string& text, std::string_view from, std::string_view to) {
    for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size())) {
        text.replace(at, from.size(), to);
    }
}

// Full-width digits and Latin letters as ASCII, as people type them.
std::string Narrow(std::string text) {
    // Strings rather than characters, because each full-width digit takes three bytes in UTF-8.
    static const std::string Digits[] = {"０", "１", "２", "３", "４", "５", "６", "７", "８", "９"};
    for (int digit = 0; digit < 10; ++digit) {
        ReplaceAll(text, Digits[digit], std::string(1, static_cast<char>('0' + digit)));
    }
    ReplaceAll(text, "－", "-");
    return text;
}

// 丁目, 番地, 番 and 号 written with hyphens: "６丁目１－２" as "6-1-2".
std::string Hyphenated(std::string detail) {
    detail = Narrow(detail);
    // 番地 must come before 番: the other way round, "12番地3" would become "12-地3".
    for (const char* word : {"丁目", "番地", "番"}) {
        ReplaceAll(detail, word, "-");
    }
    ReplaceAll(detail, "号", "-");
    // A closing 号 or 番地 leaves a hyphen with nothing after it. "６丁目１番２号" becomes "6-1-2-" and ends
    // as "6-1-2".
    while (detail.ends_with('-')) {
        detail.pop_back();
    }
    return detail;
}

// The single-digit 丁目 in kanji: "６丁目" as "六丁目".
std::string KanjiChome(std::string detail) {
    static const std::string Kanji[] = {"〇", "一", "二", "三", "四", "五", "六", "七", "八", "九"};
    static const std::string Digits[] = {"０", "１", "２", "３", "４", "５", "６", "７", "８", "９"};
    // Starts at 1; the entry for zero only keeps the index equal to the digit. "１０丁目" stays as it
    // is, since its first digit is not followed directly by 丁目.
    for (int digit = 1; digit < 10; ++digit) {
        if (detail.starts_with(Digits[digit] + "丁目")) {
            detail.replace(0, Digits[digit].size(), Kanji[digit]);
        }
    }
    return detail;
}

struct Row {
    std::string Name;
    std::string Address;
    std::string Given;
    // The establishment's code; empty for a row that is no establishment.
    std::string Expected;
    // Set only when the given code was made up and is in no record of the list.
    bool Gone = false;
};

// A messy customer list made from the real records: legal forms abbreviated, departments and
// honorifics added, 丁目 as hyphens or kanji, no prefecture, old, area-like, gone or missing
// codes; and people and unrelated names at the establishments' addresses.
std::vector<Row> MessyRows(const StringList& lines, const std::unordered_set<std::string>& codes) {
    std::vector<Row> rows;
    std::string utf8;
    CommaText::Fields fields;
    std::size_t n = 0;
    for (const std::string_view line : lines) {
        // The records kept leave n at 1, 6, 11, 16 and so on, and the three switches below read
        // different parts of it so that the variations mix. With n = 6 the name takes case 2, the
        // address 6 / 4 % 4 = case 1, and the code 6 / 16 % 5 = case 0.
        if (n++ % 5 != 0) {
            continue;
        }
        utf8 = CodePage::AnsiToUtf8(line);
        fields.Split(utf8, Establishment::FieldCount);
        const std::string name(fields[Establishment::Name]);
        const std::string prefecture(fields[Establishment::Prefecture]);
        const std::string town = std::string(fields[Establishment::City]) + std::string(fields[Establishment::TownArea]);
        const std::string detail(fields[Establishment::AddressDetail]);
        const std::string code(fields[Establishment::Code]);
        Row row;
        row.Expected = code;
        row.Name = name;
        switch (n % 4) {
        case 1:
            ReplaceAll(row.Name, "株式会社", "(株)");
            ReplaceAll(row.Name, "　", "");
            break;
        case 2:
            ReplaceAll(row.Name, "株式会社", "㈱");
            row.Name += " 総務部 御中";
            break;
        case 3:
            row.Name = Narrow(row.Name) + " 様";
            break;
        default:
            break;
        }
        switch (n / 4 % 4) {
        case 1:
            row.Address = town + Hyphenated(detail);
            break;
        case 2:
            row.Address = prefecture + town + KanjiChome(detail);
            break;
        case 3:
            row.Address = prefecture + " " + town + " " + Narrow(detail);
            break;
        default:
            row.Address = prefecture + town + detail;
            break;
        }
        switch (n / 16 % 5) {
        case 0:
            row.Given = code.substr(0, 3) + "-" + code.substr(3);
            break;
        case 1:
            // Keeps the first three digits and zeroes the rest: "1008001" is given as "1000000".
            row.Given = code.substr(0, 3) + "0000";
            break;
        case 2:
            row.Given = std::string(fields[Establishment::OldCode]);
            break;
        case 3:
            // If the list does have this code, it is no gone code, and the row goes in with an
            // empty one instead.
            if (!codes.contains(code.substr(0, 3) + "9999")) {
                row.Given = code.substr(0, 3) + "9999";
                row.Gone = true;
            }
            break;
        default:
            break;
        }
        rows.push_back(row);
        // A person and an unrelated shop where the establishment is.
        rows.push_back({"山田 花子 様", town + Narrow(detail), "", "", false});
        // Expected is empty for these rows, so any individual code given to them counts as wrong.
        rows.push_back({"有限会社 架空商店", prefecture + town + detail, "", "", false});
    }
    return rows;
}

TEST(RealListCheck, IndividualCodesAreRightAndFoundForAMessyList) {
    if (!HasRealList()) {
        GTEST_SKIP() << "Japan Post's list is not at " << RealListPath();
    }
    StringList lines;
    lines.LoadFromFile(RealListPath().string());
    const EstablishmentMatcher matcher(lines);
    // Holds the codes of all the matcher's records, not just the sampled ones, so that a made-up
    // code cannot belong to a record left out of the sample.
    std::unordered_set<std::string> codes;
    for (std::size_t i = 0; i < matcher.Count(); ++i) {
        codes.insert(matcher[i].Code);
    }
    const std::vector<Row> rows = MessyRows(lines, codes);
    const NoAreaCodes areas;
    ListChecker checker(matcher, areas);
    std::size_t given = 0, wrong = 0, establishments = 0, found = 0, gone = 0, goneFlagged = 0;
    for (const Row& row : rows) {
        const RowAnswer answer = checker.Check(row.Name, row.Address, row.Given);
        if (answer.CodeKind == RowAnswer::Kind::Individual) {
            ++given;
            if (answer.Code != row.Expected) {
                ++wrong;
                ADD_FAILURE_AT(__FILE__, __LINE__) << "wrong code " << answer.Code << " for " << row.Name << " / "
                                                   << row.Address << " (" << row.Expected << ")";
            }
        }
        if (!row.Expected.empty()) {
            ++establishments;
            // Compares the code alone, whatever kind the answer has, while the precision above
            // looks only at individual codes.
            found += answer.Code == row.Expected ? 1 : 0;
        }
        if (row.Gone) {
            ++gone;
            goneFlagged += answer.RowStatus != RowAnswer::Status::Ok ? 1 : 0;
        }
    }
    // If no individual code were given at all, this would be 0 / 0, and the comparison with 0.995
    // would fail rather than pass unnoticed.
    const double precision = 1.0 - static_cast<double>(wrong) / static_cast<double>(given);
    const double recall = static_cast<double>(found) / static_cast<double>(establishments);
    std::cout << rows.size() << " rows; individual codes given " << given << ", wrong " << wrong << " (precision "
              << precision << "); establishments " << establishments << ", found " << found << " (recall " << recall
              << ")" << std::endl;
    EXPECT_GE(precision, 0.995);
    EXPECT_GE(recall, 0.97);
    EXPECT_EQ(goneFlagged, gone);
}

} // namespace
