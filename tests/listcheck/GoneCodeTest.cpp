// A row's code that is gone: with the kept editions the check says when it went and, for an
// establishment given a new code, that code; without them the answer is as before.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <vector>

#include "FakeAreaCodes.h"
#include "editions/EditionStore.h"
#include "listcheck/ListChecker.h"
#include "listcheck/StoreCodeHistory.h"
#include "platform/CodePage.h"
#include "platform/StringList.h"
#include "support/NamedCase.h"
#include "support/SmallLists.h"
#include "support/ZipBuilder.h"

namespace {

using Status = RowAnswer::Status;

bool HasReason(const RowAnswer& answer, std::string_view reason) {
    return std::find(answer.Reasons.begin(), answer.Reasons.end(), reason) != answer.Reasons.end();
}

bool MentionsNewCode(const RowAnswer& answer) {
    return std::any_of(answer.Reasons.begin(), answer.Reasons.end(),
                       [](const std::string& reason) { return reason.starts_with("新しい番号"); });
}

StringList Lines(const std::string& bytes) {
    StringList lines;
    lines.LoadFromBytes(bytes);
    return lines;
}

// Today's list: the establishments the rows are matched against.
const std::string& TodaysList() {
    static const std::string bytes =
        ListBytes({Record("北海道", "札幌市中央区", "北四条西", "４丁目１番地", "伊藤組土建　（株）", "0608554"),
                   Record("東京都", "西多摩郡瑞穂町", "大字箱根ケ崎", "２３５", "山田電機　株式会社", "1901292")});
    return bytes;
}

class FakeHistory final : public CodeHistoryLookup {
public:
    std::optional<Gone> WhenGone(std::string_view code) const override {
        const auto found = gone_.find(std::string(code));
        return found == gone_.end() ? std::nullopt : std::optional<Gone>(found->second);
    }

private:
    std::map<std::string, Gone> gone_{
        {"0608999", {2026, 1, 27, "0608554"}},
        {"1009999", {2025, 12, 24, ""}},
        {"1009998", {2026, 2, 25, "1901292"}},
        {"1009997", {2026, 2, 25, "1009996"}},
        // Kept editions may say a code went that today's list has again: today's list wins.
        {"0608554", {2026, 1, 27, ""}},
    };
};

struct GoneCase : NamedCase {
    const char* Person;
    const char* Address;
    const char* Given;
    Status Expected;
    const char* Code;
    std::vector<const char*> Reasons;
    bool NewCodeMentioned;
    bool WithAreaList = true;
};

class GoneCode : public testing::TestWithParam<GoneCase> {};

TEST_P(GoneCode, SaysWhenItWentAndWhatReplacedIt) {
    const StringList lines = Lines(TodaysList());
    const EstablishmentMatcher matcher(lines);
    const FakeAreaCodes areaList({{"霞が関", "1000013", 95, {}}, {"北4条西", "0600004", 90, {}}});
    const NoAreaCodes noAreaList;
    const GoneCase& row = GetParam();
    const FakeHistory history;
    ListChecker checker(matcher, row.WithAreaList ? static_cast<const AreaCodeLookup&>(areaList) : noAreaList, history);
    const RowAnswer answer = checker.Check(row.Person, row.Address, row.Given);
    EXPECT_EQ(RowAnswer::StatusName(answer.RowStatus), RowAnswer::StatusName(row.Expected));
    EXPECT_EQ(answer.Code, row.Code);
    for (const char* reason : row.Reasons) {
        EXPECT_TRUE(HasReason(answer, reason)) << reason << " / " << answer.JoinedReasons();
    }
    EXPECT_EQ(MentionsNewCode(answer), row.NewCodeMentioned) << answer.JoinedReasons();
    // A code the kept editions had as an establishment's is never said not to be one.
    if (answer.RowStatus == Status::Changed) {
        EXPECT_FALSE(HasReason(answer, "指定の番号は事業所の番号ではない")) << answer.JoinedReasons();
    }
}

INSTANTIATE_TEST_SUITE_P(
    Rows, GoneCode,
    testing::Values(
        GoneCase{{"EstablishmentWithNewCode"}, "伊藤組土建株式会社", "札幌市中央区北4条西4-1", "060-8999", Status::Changed, "0608554",
                 {"指定の番号は現在ない番号", "2026年1月27日版でなくなった番号", "新しい番号 〒060-8554"}, true},
        GoneCase{{"AreaRowCodeGoneWithoutSuccessor"}, "山田 太郎", "千代田区霞が関2-1-1", "1009999", Status::Abolished, "1000013",
                 {"指定の番号は現在ない番号", "2025年12月24日版でなくなった番号"}, false},
        // The row's address finds nothing, but the kept editions know whose code it was.
        GoneCase{{"UnmatchedRowTakesTheNewCode"}, "旧社名株式会社", "架空市どこか町1-1", "1009998", Status::Changed, "1901292",
                 {"市区町村が見つからない", "2026年2月25日版でなくなった番号", "新しい番号 〒190-1292"}, true},
        // A new code that today's list does not have is told, not given.
        GoneCase{{"NewCodeNotInTodaysList"}, "旧社名株式会社", "架空市どこか町1-1", "1009997", Status::Unknown, "",
                 {"2026年2月25日版でなくなった番号", "新しい番号 〒100-9996"}, true},
        GoneCase{{"CodeInTodaysList"}, "伊藤組土建株式会社", "札幌市中央区北4条西4-1", "0608554", Status::Ok, "0608554", {}, false},
        // Without the area codes a code no establishment has is first taken for another kind; the
        // kept editions then say it was an establishment's and is gone.
        GoneCase{{"EstablishmentWithNewCodeWithoutAreaList"}, "伊藤組土建株式会社", "札幌市中央区北4条西4-1", "060-8999",
                 Status::Changed, "0608554", {"2026年1月27日版でなくなった番号", "新しい番号 〒060-8554"}, true, false},
        // A code no edition had never was one: a wrong code, not a changed one.
        GoneCase{{"CodeNoEditionHad"}, "伊藤組土建株式会社", "札幌市中央区北4条西4-1", "0608777", Status::Individual, "0608554",
                 {"存在しない番号"}, false},
        GoneCase{{"AreaRowCodeNoEditionHad"}, "山田 太郎", "千代田区霞が関2-1-1", "100-8999", Status::Area, "1000013",
                 {"存在しない番号"}, false}),
    CaseName());

TEST(GoneCodeWithoutHistory, AnswersAsBefore) {
    const StringList lines = Lines(TodaysList());
    const EstablishmentMatcher matcher(lines);
    const FakeAreaCodes areas({{"北4条西", "0600004", 90, {}}});
    ListChecker checker(matcher, areas);
    const RowAnswer answer = checker.Check("旧社名株式会社", "架空市どこか町1-1", "1009998");
    EXPECT_EQ(answer.RowStatus, Status::Unknown);
    EXPECT_EQ(answer.JoinedReasons(), "市区町村が見つからない");
}

// A store of three monthly editions made from ZIPs as Japan Post packs them: Ｂ moves from
// 1000002 to 1000005 in February, Ｄ's 1000004 goes in March with no successor, and in March an
// establishment of another name takes an address like Ｄ's.
class StoredHistory : public testing::Test {
protected:
    static std::string Est(std::string_view code, std::string_view name, std::string_view detail) {
        return Record("東京都", "千代田区", "丸の内", detail, name, code);
    }
    void SetUp() override {
        const std::vector<std::string> months{
            ListBytes({Est("1000001", "株式会社Ａ", "１丁目"), Est("1000002", "株式会社Ｂ", "２丁目"),
                       Est("1000004", "株式会社Ｄ", "４丁目")}),
            ListBytes({Est("1000001", "株式会社Ａ", "１丁目"), Est("1000005", "株式会社Ｂ", "２丁目"),
                       Est("1000004", "株式会社Ｄ", "４丁目")}),
            ListBytes({Est("1000001", "株式会社Ａ", "１丁目"), Est("1000005", "株式会社Ｂ", "２丁目"),
                       Est("1000006", "株式会社Ｅ", "４丁目")}),
        };
        // Added out of order, as a user's folder of kept ZIPs may be.
        for (const std::size_t month : {2u, 0u, 1u}) {
            const std::filesystem::path zip = folder_.Path() / ("month" + std::to_string(month) + ".zip");
            BuildZip(zip, {{"JIGYOSYO.CSV", months[month], LocalNoon(2026, static_cast<int>(month) + 1, 10)}});
            store_.AddFile(zip.string());
        }
        today_ = months.back();
    }

    TempFolder folder_;
    EditionStore store_{(folder_.Path() / "editions").string()};
    std::string today_;
};

TEST_F(StoredHistory, FindsTheEditionAndTheSameEstablishmentsNewCode) {
    const StoreCodeHistory history(store_);
    const auto moved = history.WhenGone("1000002");
    ASSERT_TRUE(moved);
    EXPECT_EQ((std::vector<int>{moved->Year, moved->Month, moved->Day}), (std::vector<int>{2026, 2, 10}));
    EXPECT_EQ(moved->NewCode, "1000005");
    const auto closed = history.WhenGone("1000004");
    ASSERT_TRUE(closed);
    EXPECT_EQ(closed->Month, 3);
    EXPECT_EQ(closed->NewCode, "") << "another name at a like address is not the same establishment";
    EXPECT_FALSE(history.WhenGone("1000001")) << "still in the latest edition";
    EXPECT_FALSE(history.WhenGone("1000005"));
    EXPECT_FALSE(history.WhenGone("9999999"));
    // Asked again, the kept answer is the same.
    EXPECT_EQ(history.WhenGone("1000002")->NewCode, "1000005");
}

TEST_F(StoredHistory, CheckerReportsIt) {
    const StoreCodeHistory history(store_);
    const StringList lines = Lines(today_);
    const EstablishmentMatcher matcher(lines);
    const NoAreaCodes none;
    ListChecker checker(matcher, none, history);
    // Found by name and address; without the area codes only the kept editions say the code is gone.
    const RowAnswer found = checker.Check("株式会社Ｂ", "東京都千代田区丸の内2丁目", "100-0002");
    EXPECT_EQ(found.RowStatus, Status::Changed);
    EXPECT_EQ(found.Code, "1000005");
    EXPECT_TRUE(HasReason(found, "2026年2月10日版でなくなった番号")) << found.JoinedReasons();
    EXPECT_TRUE(HasReason(found, "新しい番号 〒100-0005")) << found.JoinedReasons();
    // Not found by name or address: the kept editions give the code.
    const RowAnswer renamed = checker.Check("Ｂホールディングス", "", "1000002");
    EXPECT_EQ(renamed.RowStatus, Status::Changed);
    EXPECT_EQ(renamed.Code, "1000005");
}

TEST(StoreCodeHistoryWithoutStore, KnowsNothing) {
    const TempFolder folder;
    const EditionStore store((folder.Path() / "none").string());
    const StoreCodeHistory history(store);
    EXPECT_FALSE(history.WhenGone("1000002"));
}

} // namespace
