/*
 * Checks how a table's name, address and postal code columns are found, either from the words of
 * its header row or from header names the caller gives. Each table is built in memory from nested
 * lists of strings and handed straight to Columns, so no file is involved. Expected columns are
 * zero-based indexes, and an empty optional stands for a column that was not found.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "sheets/Columns.h"
#include "sheets/SheetError.h"
#include "support/NamedCase.h"

namespace {

// StartRow runs even for an empty inner list, so a blank row keeps its place: in TitleRowsFirst
// the header is expected at row 2, after the title and the blank row.
Table TableOf(const std::vector<std::vector<std::string>>& rows) {
    Table table;
    for (const auto& row : rows) {
        table.StartRow();
        for (const std::string& cell : row) {
            table.AddCell(cell);
        }
    }
    return table;
}

struct HeaderCase : NamedCase {
    std::vector<std::vector<std::string>> Rows;
    std::size_t HeaderRow;
    std::optional<std::size_t> NameColumn;
    std::vector<std::size_t> Address;
    std::optional<std::size_t> Code;
};

class ColumnDetection : public testing::TestWithParam<HeaderCase> {};

TEST_P(ColumnDetection, FindsTheColumnsFromTheHeader) {
    const std::optional<Columns> columns = Columns::Detect(TableOf(GetParam().Rows));
    // The lines below dereference the optional, so the test must stop here when nothing was
    // detected.
    ASSERT_TRUE(columns);
    EXPECT_EQ(columns->HeaderRow, GetParam().HeaderRow);
    EXPECT_EQ(columns->Name, GetParam().NameColumn);
    EXPECT_EQ(columns->Address, GetParam().Address);
    EXPECT_EQ(columns->Code, GetParam().Code);
}

// In CompanyBeforePerson the company at 1 is taken although the person's name comes first at 0,
// and no code column is found.
INSTANTIATE_TEST_SUITE_P(
    Headers, ColumnDetection,
    testing::Values(
        HeaderCase{{"Simple"}, {{"会社名", "住所", "郵便番号"}}, 0, 0, {1}, 2},
        HeaderCase{{"PartsInOrder"},
                   {{"〒", "都道府県", "市区町村", "番地", "建物名", "氏名", "電話"}},
                   0, 5, {1, 2, 3, 4}, 0},
        HeaderCase{{"AddressOneAndTwo"}, {{"No", "宛名", "部署", "住所１", "住所２", "ＺＩＰ"}}, 0, 1, {3, 4}, 5},
        HeaderCase{{"CompanyBeforePerson"}, {{"担当者氏名", "会社名", "所在地"}}, 0, 1, {2}, std::nullopt},
        HeaderCase{{"ReadingsAndMailAreNotText"},
                   {{"会社名フリガナ", "会社名", "メールアドレス", "住所", "住所カナ", "郵便番号"}},
                   0, 1, {3}, 5},
        HeaderCase{{"TitleRowsFirst"}, {{"顧客一覧 2026年4月"}, {}, {"得意先名", "送付先住所", "Zip Code"}}, 2, 0, {1}, 2},
        HeaderCase{{"CustomerNumberIsNoName"}, {{"顧客番号", "顧客", "所在地", "〒"}}, 0, 1, {2}, 3},
        HeaderCase{{"BlanksAndWidth"}, {{"会 社 名", "住　所", "Ｐｏｓｔａｌ"}}, 0, 0, {1}, 2}),
    CaseName());

TEST(ColumnDetection, NothingWithoutAnAddressHeader) {
    EXPECT_FALSE(Columns::Detect(TableOf({{"株式会社例", "東京都港区1-1", "1050001"}})));
    EXPECT_FALSE(Columns::Detect(Table()));
}

TEST(NamedColumns, TakesTheNamedHeadersAndDetectsTheRest) {
    const Table table = TableOf({{"メモ"}, {"取引先", "県", "市", "町", "郵便番号"}, {"例", "東京都", "港区", "芝公園", ""}});
    // The empty last name leaves the code column to detection, which finds it at 4.
    const Columns columns = Columns::Named(table, "取引先", {"県", "市", "町"}, "");
    EXPECT_EQ(columns.HeaderRow, 1u);
    EXPECT_EQ(columns.Name, 0u);
    EXPECT_EQ(columns.Address, (std::vector<std::size_t>{1, 2, 3}));
    EXPECT_EQ(columns.Code, 4u);
    // The address parts are joined in column order with a space between them.
    EXPECT_EQ(columns.AddressOf(table, 2), "東京都 港区 芝公園");
    try {
        Columns::Named(table, "取引先", {"所在地"}, "");
        FAIL() << "no error";
    } catch (const ESheetError& error) {
        EXPECT_NE(error.Message().find("「所在地」"), std::string::npos) << error.Message();
    }
}

} // namespace
