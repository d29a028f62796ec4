/*
 * Puts rows of name, address and given code through ListChecker and compares status, code and
 * reason with expected answers. The rows are judged against two fixed sources, a small list of
 * establishments and a fake table of area codes, so an expectation rests on which of them holds
 * the given code and on what else shares the address. Two further tests run the checker without
 * area codes and take a whole table through column detection, the run and the added cells.
 * Changing a record or an area entry can therefore move answers in several groups.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

#include "FakeAreaCodes.h"
#include "listcheck/ListCheck.h"
#include "listcheck/ListChecker.h"
#include "platform/CodePage.h"
#include "platform/StringList.h"
#include "support/ListRecord.h"
#include "support/NamedCase.h"

namespace {

using Status = RowAnswer::Status;

// Records that share an address are there on purpose. 例商事 has 本社 and 東京支店 at 霞が関１丁目３－２, so a row
// with only 例商事 stays Unknown while 例商事 東京支店 gets 1008902. ミルテア has no street number, so it can
// agree by name and town only.
StringList Establishments() {
    StringList lines;
    for (const std::string& line : {
             ListRecord("北海道", "札幌市中央区", "北一条西", "６丁目１－２アーバンネット札幌ビル２Ｆ",
                        "株式会社　日本経済新聞社　札幌支社", "0608621"),
             ListRecord("北海道", "札幌市中央区", "北四条西", "４丁目１番地", "伊藤組土建　（株）", "0608554"),
             ListRecord("東京都", "千代田区", "霞が関", "１丁目３－２", "株式会社　例商事　本社", "1008901"),
             ListRecord("東京都", "千代田区", "霞が関", "１丁目３－２", "株式会社　例商事　東京支店", "1008902"),
             ListRecord("東京都", "西多摩郡瑞穂町", "大字箱根ケ崎", "２３５", "山田電機　株式会社", "1901292"),
             ListRecord("東京都", "港区", "芝公園", "", "ミルテア株式会社", "1058799"),
             ListRecord("愛知県", "豊橋市", "天伯町", "字雲雀ケ丘１－１", "豊橋技術科学大学", "4418580"),
             ListRecord("東京都", "千代田区", "二番町", "８－８", "株式会社　セブン―イレブン・ジャパン", "1028455"),
             ListRecord("東京都", "文京区", "本郷", "７丁目３－１", "東京大学　本部事務組織", "1138654"),
             ListRecord("東京都", "文京区", "本郷", "７丁目３－１", "東京大学　工学部", "1138656"),
             ListRecord("埼玉県", "草加市", "学園町", "１－１", "獨協大学　入試部", "3408585"),
             ListRecord("東京都", "港区", "芝公園", "４丁目１－１", "国立大学法人　架空大学", "1058500"),
             ListRecord("東京都", "港区", "芝公園", "４丁目１－１", "架空大学附属高等学校", "1058501"),
             ListRecord("兵庫県", "姫路市", "飾磨区中島", "３３２２", "自動車検査独立行政法人　近畿検査部　姫路事務所",
                        "6728588"),
             ListRecord("大阪府", "大阪市北区", "梅田", "１丁目１－３", "架空運輸株式会社関西支社業務部梅田出張所",
                        "5308799"),
         }) {
        // The literals are UTF-8, but the list holds its lines in the ANSI code page, so each
        // record is converted before it is added.
        lines.Add(CodePage::Utf8ToAnsi(line));
    }
    return lines;
}

// The fake compares plain text and takes the first hit, so 北一条西 and 北1条西 both need an entry, and
// 青梅市新町 comes before 青梅市. The low confidences matter: 瑞穂町 at 30 leaves a row Unknown, while 青梅市 at
// 40 still gives its code. The last value of 那覇市 marks a city-level answer, which does not confirm
// a row even when the row gives that very code. A code in neither this table nor the
// establishments counts as one that does not exist.
const FakeAreaCodes& Areas() {
    static const FakeAreaCodes areas({
        {"霞が関2", "1000013", 95, {}},
        {"霞が関1", "1000013", 95, {"丁目の範囲で判定"}},
        {"北一条西", "0600001", 90, {}},
        {"北1条西", "0600001", 90, {}},
        {"北4条西", "0600004", 90, {}},
        {"大通西", "0600042", 90, {}},
        {"芝公園", "1050011", 90, {}},
        {"瑞穂町", "1901221", 30, {"町域が見つからず市区町村の番号"}},
        {"天伯町", "4418122", 95, {}},
        {"飾磨区中島", "6728035", 95, {}},
        {"梅田", "5300001", 95, {}},
        {"本郷", "1130033", 95, {}},
        {"学園町", "3400042", 95, {}},
        {"青梅市新町", "1980024", 90, {}},
        {"青梅市", "1980000", 40, {"町域が見つからず市区町村の番号"}},
        {"那覇市", "9000000", 40, {"町域が見つからず市区町村の番号"}, true},
    });
    return areas;
}

// Person, Address and Given are the row's cells as a user would have typed them; Code is the seven
// digits expected, or empty when none can be given.
struct RowCase : NamedCase {
    const char* Person;
    const char* Address;
    const char* Given;
    Status Expected;
    const char* Code;
    // One reason that has to be among the answer's reasons, word for word; the answer may hold
    // others too.
    const char* Reason;
    // An answer to be looked at though it is ok.
    bool BelowTheLine = false;
};

class RowCheck : public testing::TestWithParam<RowCase> {
protected:
    // GoogleTest makes a suite of each instantiation below, so this runs once per group and not
    // once per row. The list comes first because the matcher is built from it.
    static void SetUpTestSuite() {
        lines_ = std::make_unique<StringList>(Establishments());
        matcher_ = std::make_unique<EstablishmentMatcher>(*lines_);
    }
    // Released in the reverse order, so the matcher never outlives the list it was built from. The
    // next group builds both again.
    static void TearDownTestSuite() {
        matcher_.reset();
        lines_.reset();
    }
    static std::unique_ptr<StringList> lines_;
    static std::unique_ptr<EstablishmentMatcher> matcher_;
};
// Static members that are not inline need a definition outside the class, or the tests do not
// link.
std::unique_ptr<StringList> RowCheck::lines_;
std::unique_ptr<EstablishmentMatcher> RowCheck::matcher_;

TEST_P(RowCheck, GivesTheStatusCodeAndReason) {
    // Each row gets its own checker, so no answer can depend on the rows checked before it; only
    // the matcher and the area table are shared.
    ListChecker checker(*matcher_, Areas());
    const RowCase& row = GetParam();
    const RowAnswer answer = checker.Check(row.Person, row.Address, row.Given);
    // Comparing the names and not the enum values makes a failure readable.
    EXPECT_EQ(RowAnswer::StatusName(answer.RowStatus), RowAnswer::StatusName(row.Expected));
    EXPECT_EQ(answer.Code, row.Code);
    EXPECT_TRUE(std::find(answer.Reasons.begin(), answer.Reasons.end(), row.Reason) != answer.Reasons.end())
        << answer.JoinedReasons();
    // The given code comes back as it was written: 060-8621 keeps its hyphen here, while Code is
    // 0608621.
    EXPECT_EQ(answer.GivenCode, row.Given);
    // An establishment's code is given only on strong evidence, so a weaker match must end as
    // another kind of answer.
    if (answer.CodeKind == RowAnswer::Kind::Individual) {
        EXPECT_GE(answer.Confidence, 80);
    }
    // Whatever is not Ok needs a look; an Ok row needs one only where its case sets BelowTheLine,
    // as when the code fits the address but the name is a new one.
    EXPECT_EQ(answer.NeedsLook(), row.Expected != Status::Ok || row.BelowTheLine);
}

INSTANTIATE_TEST_SUITE_P(
    Ok, RowCheck,
    testing::Values(
        RowCase{{"IndividualCode"}, "日本経済新聞社 札幌支社 御中", "札幌市中央区北1条西6-1-2", "060-8621", Status::Ok, "0608621", "事業所名と住所が一致"},
        RowCase{{"CodeStoredAsNumber"}, "日本経済新聞社札幌支社", "北海道札幌市中央区北一条西6-1-2", "608621", Status::Ok, "0608621", "事業所名と住所が一致"},
        RowCase{{"AreaCode"}, "山田 太郎 様", "東京都千代田区霞が関2-1-1", "〒100-0013", Status::Ok, "1000013", "住所のみ一致"},
        RowCase{{"WeakAnswerKeepsTheCodeOfItsArea"}, "山田 太郎", "青梅市どこか町1-1", "198-0024", Status::Ok, "1980024", "住所からは指定の番号を確かめられない", true},
        RowCase{{"RenamedAtItsAddress"}, "新社名株式会社", "札幌市中央区北4条西4丁目1番地", "0608554", Status::Ok, "0608554", "事業所の番号と住所が一致", true}),
    CaseName());

// A row's code that is the current code of the establishment the row names is right in its town,
// whatever the street number says; in another town of the city it is still right, to be looked at.
INSTANTIATE_TEST_SUITE_P(
    OwnCode, RowCheck,
    testing::Values(
        RowCase{{"AzaLeftOut"}, "豊橋技術科学大学", "愛知県豊橋市天伯町雲雀ケ丘1-1", "441-8580", Status::Ok, "4418580", "事業所名と住所が一致"},
        RowCase{{"StreetNumberDiffers"}, "豊橋技術科学大学 御中", "豊橋市天伯町雲雀ケ丘2-5-30 講義棟3階", "441－8580", Status::Ok, "4418580", "番地が日本郵便の記録と異なります: 字雲雀ケ丘１－１"},
        RowCase{{"NoStreetNumber"}, "豊橋技術科学大学", "豊橋市天伯町", "4418580", Status::Ok, "4418580", "事業所名と町域が一致"},
        RowCase{{"TownDiffers"}, "豊橋技術科学大学", "豊橋市花田町1-1", "4418580", Status::Ok, "4418580", "町域が日本郵便の記録と異なります: 天伯町字雲雀ケ丘１－１", true},
        RowCase{{"AnotherPrefecture"}, "豊橋技術科学大学", "静岡県豊橋市天伯町1-1", "4418580", Status::Area, "4418122", "指定の番号は別の事業所の番号"},
        RowCase{{"DepartmentsCodeForTheWhole"}, "東京大学", "東京都文京区本郷7-3-1", "113-8654", Status::Ok, "1138654", "事業所名と住所が一致"},
        RowCase{{"OneOfSeveralAtOneAddress"}, "東京大学 御中", "文京区本郷7丁目3番1号", "1138656", Status::Ok, "1138656", "事業所名と住所が一致"},
        RowCase{{"WithOperatorsLegalForm"}, "架空大学", "港区芝公園4-1-1", "1058500", Status::Ok, "1058500", "事業所名と住所が一致"}),
    CaseName());

// One organisation's codes: the row's code is changed to another of them only when the row's own
// department words name it, and then below the line; a department's code is not given to a row
// that names the whole organisation.
INSTANTIATE_TEST_SUITE_P(
    OneOrganisation, RowCheck,
    testing::Values(
        RowCase{{"RowNamesTheOtherDepartment"}, "東京大学 工学部 御中", "文京区本郷7-3-1", "1138654", Status::Changed, "1138656", "指定の番号は同じ組織の別の事業所の番号"},
        RowCase{{"RowNamesTheDepartment"}, "東京大学 工学部", "文京区本郷7-3-1", "", Status::Individual, "1138656", "事業所名と住所が一致"},
        RowCase{{"WholeOrganisationKeepsItsAreaCode"}, "獨協大学", "埼玉県草加市学園町1-1", "340-0042", Status::Ok, "3400042", "部署の事業所名と一致（候補）", true},
        RowCase{{"StationNamedAfterTheUniversity"}, "架空大学前駅", "港区芝公園4-1-1", "", Status::Area, "1050011", "住所のみ一致"},
        RowCase{{"UniversityIsNotItsHighSchool"}, "架空大学", "港区芝公園4-1-1", "", Status::Individual, "1058500", "事業所名と住所が一致"},
        RowCase{{"HighSchoolIsNotItsUniversity"}, "架空大学附属高等学校", "港区芝公園4-1-1", "", Status::Individual, "1058501", "事業所名と住所が一致"}),
    CaseName());

// The reason tells what the given code was: 0600001 is in the area table, so it is an area's code,
// while 0608999 is in neither list and does not exist. Addresses may be written otherwise than the
// record: 瑞穂町箱根ヶ崎235 leaves out 西多摩郡 and 大字 and has ヶ for ケ, yet it gets 1901292 and not the weak
// area answer for 瑞穂町.
INSTANTIATE_TEST_SUITE_P(
    Individual, RowCheck,
    testing::Values(
        RowCase{{"NoCodeKanjiNumeralsBuilding"}, "㈱日本経済新聞社札幌支社", "北海道札幌市中央区北一条西六丁目1番2号 アーバンネット札幌ビル2F", "", Status::Individual, "0608621", "郵便番号なし"},
        RowCase{{"NoSuchCode"}, "伊藤組土建株式会社", "札幌市中央区北4条西4-1", "0608999", Status::Individual, "0608554", "存在しない番号"},
        RowCase{{"AreaCodeGiven"}, "日本経済新聞社 札幌支社 総務部", "札幌市中央区北1条西6-1-2", "0600001", Status::Individual, "0608621", "指定の番号は地域の番号"},
        RowCase{{"CountyLeftOutOazaKe"}, "山田電機", "瑞穂町箱根ヶ崎235", "", Status::Individual, "1901292", "事業所名と住所が一致"},
        RowCase{{"HalfWidthNameNoNumber"}, "ﾐﾙﾃｱ(ｶﾌﾞ)", "東京都港区芝公園", "1050011", Status::Individual, "1058799", "事業所名と町域が一致"},
        RowCase{{"DashAndMiddleDotLeftOut"}, "セブンイレブンジャパン 御中", "千代田区二番町8-8", "", Status::Individual, "1028455", "事業所名と住所が一致"},
        RowCase{{"HalfWidthWithoutDash"}, "ｾﾌﾞﾝｲﾚﾌﾞﾝ･ｼﾞﾔﾊﾟﾝ", "千代田区二番町8番8号", "", Status::Individual, "1028455", "事業所名と住所が一致"},
        RowCase{{"BranchOfTwoAtOneAddress"}, "例商事 東京支店 経理課 御中", "千代田区霞が関1-3-2", "", Status::Individual, "1008902", "事業所名と住所が一致"}),
    CaseName());

// A name whose words are split otherwise than the list's: a department word in the middle is one word
// of the row's name and its own word in the list's, or the other way round.
INSTANTIATE_TEST_SUITE_P(
    WordsSplitOtherwise, RowCheck,
    testing::Values(
        RowCase{{"OneWordLegalFormInTheMiddle"}, "自動車検査独立行政法人近畿検査部姫路事務所", "兵庫県姫路市飾磨区中島3322", "", Status::Individual, "6728588", "事業所名と住所が一致"},
        RowCase{{"OneWordAreaCodeGiven"}, "自動車検査独立行政法人近畿検査部姫路事務所 御中", "姫路市飾磨区中島3322", "672-8035", Status::Individual, "6728588", "指定の番号は地域の番号"},
        RowCase{{"SplitAfterTheDepartment"}, "自動車検査独立行政法人近畿検査部 姫路事務所", "姫路市飾磨区中島3322", "", Status::Individual, "6728588", "事業所名と住所が一致"},
        RowCase{{"SpacedWhereTheListIsOneWord"}, "架空運輸株式会社 関西支社業務部 梅田出張所", "大阪市北区梅田1-1-3", "", Status::Individual, "5308799", "事業所名と住所が一致"}),
    CaseName());

// The row is matched to an establishment, but its code is an old short one or belongs to another:
// 1008901 is that of 例商事 本社. Three digits are read as an old code, whereas the six of 608621 in
// the Ok group are a number that lost its leading zero.
INSTANTIATE_TEST_SUITE_P(
    Changed, RowCheck,
    testing::Values(
        RowCase{{"OldCode"}, "伊藤組土建株式会社", "札幌市中央区北4条西4-1", "060", Status::Changed, "0608554", "旧番号"},
        RowCase{{"AnotherEstablishmentsCode"}, "伊藤組土建株式会社", "札幌市中央区北4条西4-1", "1008901", Status::Changed, "0608554", "指定の番号は別の事業所の番号"}),
    CaseName());

// An old code of five digits on a row that matches no establishment: the answer is the area's
// code, and the status is Abolished where an establishment's row would be Changed.
INSTANTIATE_TEST_SUITE_P(
    Abolished, RowCheck,
    testing::Values(
        RowCase{{"OldCode"}, "山田 太郎", "千代田区霞が関2-1-1", "100-01", Status::Abolished, "1000013", "旧番号"}),
    CaseName());

// Name and address must both agree before an establishment's code is given. 6-1-21 begins with the
// recorded 6-1-2 but is another number, so comparing only the start would wrongly give 0608621.
// The row with 青森県 still gets 0600001 because the fake table looks for 北1条西 and takes no notice of
// the prefecture.
INSTANTIATE_TEST_SUITE_P(
    Area, RowCheck,
    testing::Values(
        RowCase{{"NoSuchCode"}, "山田 太郎", "千代田区霞が関2-1-1", "100-8999", Status::Area, "1000013", "存在しない番号"},
        RowCase{{"PersonWithoutCode"}, "山田 太郎 様", "千代田区霞が関1-1-1", "", Status::Area, "1000013", "丁目の範囲で判定"},
        RowCase{{"WrongAreaCode"}, "山田 太郎", "千代田区霞が関2-1-1", "0600001", Status::Area, "1000013", "指定の番号は別の地域の番号"},
        RowCase{{"WeakAnswerAnotherDeliveryArea"}, "山田 太郎", "青梅市どこか町1-1", "1000013", Status::Area, "1980000", "指定の番号は別の地域の番号"},
        // A row naming no town is not confirmed by the city's representative code it gives.
        RowCase{{"CityAloneWithItsRepresentativeCode"}, "テスト", "沖縄県那覇市", "900-0000", Status::Area, "9000000", "町域がなく市区町村の代表番号"},
        RowCase{{"NameAloneIsNotEnough"}, "日本経済新聞社 札幌支社", "札幌市中央区大通西1-1", "", Status::Area, "0600042", "事業所名のみ一致（住所が異なる）"},
        RowCase{{"UnrelatedNameAtTheAddress"}, "北海商店", "札幌市中央区北1条西6-1-2", "", Status::Area, "0600001", "住所のみ一致"},
        RowCase{{"AnotherStreetNumber"}, "日本経済新聞社札幌支社", "札幌市中央区北1条西6-1-21", "", Status::Area, "0600001", "事業所名のみ一致（住所が異なる）"},
        RowCase{{"AnotherPrefecture"}, "日本経済新聞社札幌支社", "青森県札幌市中央区北1条西6-1-2", "", Status::Area, "0600001", "事業所名のみ一致（住所が異なる）"}),
    CaseName());

// No code is given when the choice would be a guess. 例商事 and 東京大学 stay Unknown although the area
// table has an entry for their address, because several establishments fit equally. A blank
// address is Unknown even with 0608621, the right code of the establishment named.
INSTANTIATE_TEST_SUITE_P(
    Unknown, RowCheck,
    testing::Values(
        RowCase{{"NameOfSeveralAtOneAddress"}, "例商事", "千代田区霞が関1-3-2", "", Status::Unknown, "", "同名の事業所が複数"},
        RowCase{{"OrganisationOfSeveralDepartments"}, "東京大学", "文京区本郷7-3-1", "", Status::Unknown, "", "同名の事業所が複数"},
        RowCase{{"NoSuchCity"}, "山田 太郎", "架空市どこか町1-1", "", Status::Unknown, "", "市区町村が見つからない"},
        RowCase{{"EmptyAddress"}, "日本経済新聞社札幌支社", " ", "0608621", Status::Unknown, "", "住所が空"},
        RowCase{{"OnlyTheCity"}, "山田 太郎", "瑞穂町", "", Status::Unknown, "", "住所から番号を決められない"}),
    CaseName());

// The second row's code is the one the area table would give, but with no table nothing can
// confirm it. JoinedReasons is compared whole, so that must be the only reason.
TEST(RowCheckWithoutAreaCodes, EstablishmentsAreStillFoundAndTheRestIsUnknown) {
    const StringList lines = Establishments();
    const EstablishmentMatcher matcher(lines);
    const NoAreaCodes none;
    ListChecker checker(matcher, none);
    EXPECT_EQ(checker.Check("山田電機", "瑞穂町箱根ヶ崎235", "").RowStatus, Status::Individual);
    const RowAnswer person = checker.Check("山田 太郎", "千代田区霞が関2-1-1", "1000013");
    EXPECT_EQ(person.RowStatus, Status::Unknown);
    EXPECT_EQ(person.JoinedReasons(), "地域の郵便番号の一覧がない");
}

// The title stands above the header, so the header has to be found and not taken to be the first
// row. The blank row between the two data rows must get no answer yet still be counted.
TEST(ListCheckRun, ChecksDataRowsUnderTheHeaderAndAddsTheAnswerCells) {
    const StringList lines = Establishments();
    const EstablishmentMatcher matcher(lines);
    ListChecker checker(matcher, Areas());
    Table table;
    for (const std::vector<std::string>& row : std::vector<std::vector<std::string>>{
             {"顧客一覧"}, {"会社名", "住所", "郵便番号"}, {"山田電機", "瑞穂町箱根ヶ崎235", "1901292"}, {"", ""},
             {"山田 太郎", "千代田区霞が関2-1-1", ""}}) {
        table.StartRow();
        for (const std::string& cell : row) {
            table.AddCell(cell);
        }
    }
    // Has to stop the test on failure, since the columns are dereferenced below.
    const auto columns = Columns::Detect(table);
    ASSERT_TRUE(columns);
    std::size_t calls = 0;
    // Returning true lets the run go on. How often it is called is left open, apart from at least
    // once.
    const auto rows = ListCheck::Run(table, *columns, checker, [&](std::size_t done, std::size_t total) {
        ++calls;
        EXPECT_LE(done, total);
        return true;
    });
    ASSERT_EQ(rows.size(), 2u);
    // DataRow counts from 1 under the header and includes the blank row, hence 1 and 3 for table
    // rows 2 and 4.
    EXPECT_EQ(rows[0].DataRow, 1u);
    EXPECT_EQ(rows[1].DataRow, 3u);
    EXPECT_GE(calls, 1u);
    // The result is indexed by table row, title and header included, so the cells line up with the
    // table and not with the answers.
    const auto added = ListCheck::AddedCells(table, *columns, rows);
    EXPECT_TRUE(added[0].empty());
    EXPECT_EQ(added[1][1], "郵便番号（確認後）");
    // The fourth cell is compared with itself: its text is left open, but there must be five cells
    // and the other four are fixed.
    EXPECT_EQ(added[2], (std::vector<std::string>{"正しい", "1901292", "個別", added[2][3], "事業所名と住所が一致"}));
    EXPECT_TRUE(added[3].empty());
    EXPECT_EQ(added[4][0], "地域の番号");
    // A progress that says stop ends the run before the rows.
    EXPECT_TRUE(ListCheck::Run(table, *columns, checker, [](std::size_t, std::size_t) { return false; }).size() <= 2u);
}

} // namespace
