// miltea-lookup history, run as a separate program on a folder of its own: past editions added
// from ZIPs, a code's events in text and JSON, the editions kept, the changes since a date, the
// batch line, refused input, and the editions an update keeps.

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <fcntl.h>
#include <sys/stat.h>

#include "EditionLists.h"
#include "platform/CodePage.h"
#include "support/RealAddressLists.h"
#include "support/RealList.h"
#include "support/ToolProcess.h"
#include "support/ZipBuilder.h"

namespace {

namespace fs = std::filesystem;
using Json = nlohmann::ordered_json;

// January to March: 1000001 renamed in February, 1000002 gone in March.
const std::string January = ListBytes({Est("1000001", "Ａ"), Est("1000002", "Ｂ")});
const std::string February = ListBytes({Est("1000001", "Ａ２"), Est("1000002", "Ｂ")});
const std::string March = ListBytes({Est("1000001", "Ａ２")});

// One record of the ordinary codes' list in its 15-field form, as UTF-8 text.
std::string Place(std::string_view code, std::string_view town) {
    std::string line = "13101,\"100  \",\"";
    line.append(code).append("\",\"ﾄｳｷｮｳﾄ\",\"ﾁﾖﾀﾞｸ\",\"ﾏﾁ\",\"東京都\",\"千代田区\",\"");
    return line.append(town).append("\",0,0,0,0,0,0");
}

// The record as the tool's JSON writes establishments.
Json RecordJson(const std::string& name) {
    return {{"municipality_code", "13101"},
            {"reading", "ｶﾅ"},
            {"name", name},
            {"prefecture", "東京都"},
            {"city", "千代田区"},
            {"town_area", "丸の内"},
            {"address_detail", "１丁目"},
            {"code", "1000001"},
            {"old_code", "100  "},
            {"handling_office", "銀座"},
            {"kind", "0"},
            {"several_codes", "0"},
            {"change", "0"},
            {"address", "東京都千代田区丸の内１丁目"}};
}

class HistoryToolTest : public testing::Test {
protected:
    void SetUp() override {
        WriteBytes(folder_.Data() / "JIGYOSYO.CSV", January);
        int month = 1;
        for (const std::string* list : {&January, &February, &March}) {
            BuildZip(Zip(month), {{"JIGYOSYO.CSV", *list, LocalNoon(2026, month, 20)}});
            ++month;
        }
    }
    std::string Zip(int month) const { return folder_ / ("month" + std::to_string(month) + ".zip"); }
    ToolResult Run(std::vector<std::string> arguments, const std::string& input = "") {
        arguments.insert(arguments.begin(), {"--dir", folder_.Path().string()});
        return RunTool(arguments, input);
    }

    TempFolder folder_;
};

TEST_F(HistoryToolTest, AddedEditionsAnswerForACode) {
    // The list in use is March's: no edition after it is kept.
    WriteBytes(folder_.Data() / "JIGYOSYO.CSV", March);
    const ToolResult added = Run({"history", "add", Zip(3), Zip(1), Zip(2), Zip(1)});
    EXPECT_EQ(added.Status, 0) << added.Err;
    EXPECT_NE(added.Err.find("飛ばしました"), std::string::npos) << added.Err;

    const ToolResult json = Run({"history", "1000001", "--json"});
    EXPECT_EQ(json.Status, 0);
    const Json expected = {{"code", "1000001"},
                           {"editions_known", 3},
                           {"first_edition", "2026-01-20"},
                           {"last_edition", "2026-03-20"},
                           {"events",
                            {{{"edition", "2026-02-20"},
                              {"change", "changed"},
                              {"before", {RecordJson("Ａ")}},
                              {"after", {RecordJson("Ａ２")}},
                              {"list", "jigyosyo"}}}},
                           {"lists",
                            {{{"list", "jigyosyo"},
                              {"editions_known", 3},
                              {"first_edition", "2026-01-20"},
                              {"last_edition", "2026-03-20"}}}}};
    EXPECT_EQ(Json::parse(json.Out), expected);

    EXPECT_EQ(Run({"history", "1000001"}).Out,
              "2026-02-20\tchanged\tbefore\t1000001\tＡ\t東京都千代田区丸の内１丁目\tjigyosyo\n"
              "2026-02-20\tchanged\tafter\t1000001\tＡ２\t東京都千代田区丸の内１丁目\tjigyosyo\n");
    EXPECT_EQ(Run({"history", "--editions"}).Out,
              "2026-01-20\t2\tjigyosyo\n2026-02-20\t2\tjigyosyo\n2026-03-20\t1\tjigyosyo\n");
    EXPECT_EQ(Run({"history", "--since", "2026-03-01"}).Out,
              "2026-03-20\tremoved\tbefore\t1000002\tＢ\t東京都千代田区丸の内１丁目\tjigyosyo\n");
    const ToolResult unchanged = Run({"history", "9999999"});
    EXPECT_EQ(unchanged.Status, 1);
    EXPECT_NE(unchanged.Err.find("記録されていません"), std::string::npos);

    const ToolResult batch = Run({"--json", "batch"}, "history\t1000002\n");
    const Json answer = Json::parse(batch.Out);
    EXPECT_EQ(answer["operation"], "history");
    ASSERT_EQ(answer["items"].size(), 1u);
    EXPECT_EQ(answer["items"][0]["edition"], "2026-03-20");
    EXPECT_EQ(answer["items"][0]["event"], "removed");
    EXPECT_EQ(answer["items"][0]["side"], "before");
    EXPECT_EQ(answer["items"][0]["name"], "Ｂ");
    EXPECT_EQ(answer["items"][0]["list"], "jigyosyo");
}

struct RefusedCase {
    std::vector<std::string> Arguments;
    std::string Message;
};

TEST_F(HistoryToolTest, RefusedInputSaysWhyAndChangesNothing) {
    WriteBytes(folder_.Path() / "broken.zip", ReadBytes(Zip(2)).substr(0, 200));
    for (const RefusedCase& row : std::vector<RefusedCase>{
             {{"history", "12345"}, "7 桁"},
             {{"history", "--since", "2026-02-30"}, "YYYY-MM-DD"},
             {{"history"}, "どれか一つ"},
             {{"history", "1000001", "--editions"}, "どれか一つ"},
             {{"history", "add", (folder_ / "broken.zip")}, "ZIP"},
         }) {
        const ToolResult result = Run(row.Arguments);
        EXPECT_EQ(result.Status, 2) << row.Arguments.back();
        EXPECT_NE(result.Err.find(row.Message), std::string::npos) << result.Err;
    }
    EXPECT_FALSE(fs::exists(folder_.Data() / "editions/jigyosyo/index"));
    const ToolResult empty = Run({"history", "1000001", "--json"});
    EXPECT_EQ(Json::parse(empty.Out)["editions_known"], 0);
    EXPECT_NE(empty.Err.find("history add"), std::string::npos);
}

// about.dat's data line for an edition of the small lists, in code page 932.
std::string AboutFor(const std::string& line) {
    return CodePage::Utf8ToAnsi("Version 5.0.0\r\n" + line + "\r\n");
}

// An update keeps the new list, and the list it replaced as the edition about.dat names.
TEST_F(HistoryToolTest, UpdateKeepsTheReplacedListAsTheEditionAboutDatNames) {
    WriteBytes(folder_.Data() / "about.dat", AboutFor("データ：日本郵便 2026年1月20日版（2件）"));
    const ToolResult update = Run({"update", Zip(2)});
    ASSERT_EQ(update.Status, 0) << update.Err;
    EXPECT_EQ(update.Err.find("記録できませんでした"), std::string::npos) << update.Err;
    EXPECT_EQ(Run({"history", "--editions"}).Out, "2026-01-20\t2\tjigyosyo\n2026-02-20\t2\tjigyosyo\n");
    EXPECT_EQ(Run({"history", "1000001"}).Status, 0);
    // The next update finds its replaced list kept already. March drops half the records, which an
    // update takes only when told to.
    EXPECT_EQ(Run({"update", "--force", Zip(3)}).Status, 0);
    EXPECT_EQ(Run({"history", "--editions"}).Out,
              "2026-01-20\t2\tjigyosyo\n2026-02-20\t2\tjigyosyo\n2026-03-20\t1\tjigyosyo\n");
}

// Past editions added after the list in use reach up to it: the list in use is kept too, dated by
// about.dat; one of no known date is named with the way to add it.
TEST_F(HistoryToolTest, TheListInUseCountsAsAnEdition) {
    WriteBytes(folder_.Data() / "JIGYOSYO.CSV", March);
    WriteBytes(folder_.Data() / "about.dat", AboutFor("データ：日本郵便 2026年3月20日版（1件）"));
    const std::string kenAll = (folder_.Data() / "KEN_ALL.CSV").string();
    WriteBytes(kenAll, ListBytes({Place("1000001", "千代田（１～３丁目）")}));
    BuildZip(folder_ / "ken_all.zip",
             {{"KEN_ALL.CSV", ListBytes({Place("1000001", "千代田"), Place("1000002", "皇居外苑")}),
               LocalNoon(2026, 2, 27)}});

    const ToolResult added = Run({"history", "add", Zip(1), Zip(2), folder_ / "ken_all.zip"});
    EXPECT_EQ(added.Status, 0) << added.Err;
    EXPECT_NE(added.Err.find("使用中の事業所の個別郵便番号のデータ（2026-03-20 版）も履歴に記録しました。"),
              std::string::npos)
        << added.Err;
    EXPECT_NE(added.Err.find("使用中の地域の郵便番号のデータ（" + kenAll +
                             "）は版の日付がわからないため、履歴に含めていません。"),
              std::string::npos)
        << added.Err;
    EXPECT_NE(added.Err.find("history add --date YYYY-MM-DD " + kenAll), std::string::npos) << added.Err;
    EXPECT_EQ(Run({"history", "1000002"}).Out,
              "2026-03-20\tremoved\tbefore\t1000002\tＢ\t東京都千代田区丸の内１丁目\tjigyosyo\n");

    // Dated as asked, the ordinary list in use answers too, and is not named again.
    const ToolResult dated = Run({"history", "add", "--date", "2026-03-31", kenAll});
    EXPECT_EQ(dated.Status, 0) << dated.Err;
    EXPECT_EQ(dated.Err.find("使用中の"), std::string::npos) << dated.Err;
    const Json ordinary = Json::parse(Run({"history", "1000002", "--json"}).Out)["events"];
    ASSERT_EQ(ordinary.size(), 2u) << ordinary;
    EXPECT_EQ(ordinary[1]["edition"], "2026-03-31");
    EXPECT_EQ(ordinary[1]["list"], "ken_all");
    // Each list's editions are counted apart.
    EXPECT_NE(
        Run({"history", "9999999"})
            .Err.find("事業所の個別郵便番号の 2026-01-20 から 2026-03-20 までの 3 版、地域の郵便番号の 2026-02-27 から "
                      "2026-03-31 までの 2 版で、9999999 の変更は記録されていません。"),
        std::string::npos);
}

// A code carried by two records: the update and the editions kept count the records alike, and the
// update names the codes apart.
TEST_F(HistoryToolTest, TheUpdateAndTheEditionsCountTheOrdinaryListAlike) {
    BuildZip(folder_ / "ken_all.zip",
             {{"KEN_ALL.CSV",
               ListBytes({Place("1000001", "千代田"), Place("1000001", "大手町"), Place("1000002", "皇居外苑")}),
               LocalNoon(2026, 2, 27)}});
    const ToolResult update = Run({"update", folder_ / "ken_all.zip"});
    ASSERT_EQ(update.Status, 0) << update.Err;
    EXPECT_NE(update.Out.find("（全 3 件、2 番号）"), std::string::npos) << update.Out;
    EXPECT_NE(update.Out.find("3 records, 2 codes"), std::string::npos) << update.Out;
    EXPECT_EQ(Run({"history", "--editions"}).Out, "2026-02-27\t3\tken_all\n");
}

// A replaced list of no known edition is not dated by its file's time: the update says so and how
// to add it. A plain list is added with the date stated, which a ZIP's own date overrules, and no
// edition after the list in use is kept.
TEST_F(HistoryToolTest, AListOfNoKnownDateIsAddedOnlyWithTheDateStated) {
    const ToolResult update = Run({"update", Zip(2)});
    ASSERT_EQ(update.Status, 0) << update.Err;
    const std::string previous = (folder_.Data() / "JIGYOSYO.previous.CSV").string();
    EXPECT_NE(update.Err.find("置き換える前のデータ（" + previous + "）は履歴に記録できませんでした。"),
              std::string::npos)
        << update.Err;
    EXPECT_NE(update.Err.find("--date YYYY-MM-DD"), std::string::npos) << update.Err;
    EXPECT_EQ(Run({"history", "--editions"}).Out, "2026-02-20\t2\tjigyosyo\n");

    for (const RefusedCase& row : std::vector<RefusedCase>{
             {{"history", "add", previous}, "--date YYYY-MM-DD"},
             {{"history", "add", "--date", "2026-02-30", previous}, "YYYY-MM-DD"},
             {{"history", "add", "--date", "2026-01-01", Zip(1)},
              "2026年1月20日です。指定された日付（2026年1月1日）とは違います"},
             {{"history", "add", Zip(3)}, "2026-03-20 の版は、使用中のデータ（2026-02-20 の版）より後の日付です。"},
         }) {
        const ToolResult result = Run(row.Arguments);
        EXPECT_EQ(result.Status, 2) << row.Arguments.back();
        EXPECT_NE(result.Err.find(row.Message), std::string::npos) << result.Err;
    }
    const ToolResult added = Run({"history", "add", "--date", "2026-01-20", previous});
    EXPECT_EQ(added.Status, 0) << added.Err;
    EXPECT_EQ(Run({"history", "--editions"}).Out, "2026-01-20\t2\tjigyosyo\n2026-02-20\t2\tjigyosyo\n");
}

// The first update of a new user replaces the bundled samples: they are never editions, so the
// history holds Japan Post's lists only and no code is said to be removed.
TEST_F(HistoryToolTest, TheBundledSamplesAreNeverEditions) {
    for (const char* name : {"JIGYOSYO.CSV", "KEN_ALL.CSV", "about.dat"}) {
        fs::copy_file(fs::path(MILTEA_SAMPLE_DATA) / name, folder_.Data() / name, fs::copy_options::overwrite_existing);
    }
    const std::string codes = ListBytes({Place("1000001", "千代田"), Place("1000002", "皇居外苑")});
    BuildZip(folder_ / "ken_all.zip", {{"KEN_ALL.CSV", codes, LocalNoon(2026, 2, 27)}});
    for (const std::string& source : {Zip(2), folder_ / "ken_all.zip"}) {
        const ToolResult update = Run({"update", "--force", source});
        ASSERT_EQ(update.Status, 0) << update.Err;
        EXPECT_EQ(update.Err.find("履歴"), std::string::npos) << update.Err;
    }
    EXPECT_EQ(Run({"history", "--editions"}).Out, "2026-02-20\t2\tjigyosyo\n2026-02-27\t2\tken_all\n");
    const ToolResult since = Run({"history", "--since", "2000-01-01"});
    EXPECT_EQ(since.Out, "");
    EXPECT_EQ(since.Status, 1);
}

// Another content under a date kept is refused, and said once.
TEST_F(HistoryToolTest, AnotherContentUnderAKeptDateIsRefusedOnce) {
    ASSERT_EQ(Run({"history", "add", Zip(1)}).Status, 0);
    BuildZip(folder_ / "other.zip", {{"JIGYOSYO.CSV", February, LocalNoon(2026, 1, 20)}});
    const ToolResult refused = Run({"history", "add", folder_ / "other.zip"});
    EXPECT_EQ(refused.Status, 2);
    const std::string word = "追加しませんでした";
    const std::size_t first = refused.Err.find(word);
    ASSERT_NE(first, std::string::npos) << refused.Err;
    EXPECT_EQ(refused.Err.find(word, first + 1), std::string::npos) << refused.Err;
}

// A damaged events file is named and the answer comes from the others, marked incomplete; adding
// any edition again writes it anew.
TEST_F(HistoryToolTest, ADamagedFileIsNamedAndWrittenAgain) {
    WriteBytes(folder_.Data() / "JIGYOSYO.CSV", March);
    ASSERT_EQ(Run({"history", "add", Zip(1), Zip(2), Zip(3)}).Status, 0);
    const std::string index = ReadBytes(folder_.Data() / "editions/jigyosyo/index");
    const auto content = [&index](int line) {
        std::size_t start = 0;
        for (int i = 0; i < line; ++i) {
            start = index.find('\n', start) + 1;
        }
        const std::size_t tab = index.find('\t', start) + 1;
        return index.substr(tab, index.find('\t', tab) - tab);
    };
    const fs::path events = folder_.Data() / "editions/jigyosyo/events" / (content(1) + "_" + content(2) + ".z");
    std::string bytes = ReadBytes(events);
    bytes[bytes.size() - 6] ^= 0x20;
    WriteBytes(events, bytes);

    const ToolResult damaged = Run({"history", "1000002"});
    EXPECT_EQ(damaged.Status, 2);
    EXPECT_EQ(damaged.Out, "2026-03-20\tremoved\tbefore\t1000002\tＢ\t東京都千代田区丸の内１丁目\tjigyosyo\n");
    EXPECT_NE(damaged.Err.find("2026-02-20 の版（事業所の個別郵便番号）の変更は読めなかった"), std::string::npos)
        << damaged.Err;
    EXPECT_NE(damaged.Err.find(events.string()), std::string::npos) << damaged.Err;
    const Json json = Json::parse(Run({"history", "1000001", "--json"}).Out);
    EXPECT_EQ(json["unread"][0]["edition"], "2026-02-20") << json;

    const ToolResult again = Run({"history", "add", Zip(3)});
    EXPECT_EQ(again.Status, 0);
    EXPECT_NE(again.Err.find("作り直しました"), std::string::npos) << again.Err;
    EXPECT_EQ(Run({"history", "1000001"}).Status, 0);
}

} // namespace

namespace {

// An update with ken_all.zip keeps the list of ordinary codes it replaced and the new one in a
// store of their own; history answers for an area code from it, and the UTF-8 form of a kept
// edition is the same edition.
TEST_F(HistoryToolTest, OrdinaryCodesUpdatesAreKeptAndAnswered) {
    WriteBytes(folder_.Data() / "KEN_ALL.CSV", ListBytes({Place("1000001", "千代田"), Place("1000002", "皇居外苑")}));
    // The list in use, put in place by hand, is kept with the date stated: March, between the
    // business lists and April's list.
    ASSERT_EQ(Run({"history", "add", "--date", "2026-03-20", folder_.Data() / "KEN_ALL.CSV"}).Status, 0);
    const std::string april = ListBytes({Place("1000001", "千代田（１～３丁目）"), Place("1000003", "大手町")});
    BuildZip(folder_ / "ken_all.zip", {{"KEN_ALL.CSV", april, LocalNoon(2026, 4, 30)}});
    std::string utf8 = CodePage::AnsiToUtf8(april);
    std::erase(utf8, '\r');
    BuildZip(folder_ / "utf_ken_all.zip", {{"utf_ken_all.csv", utf8, LocalNoon(2026, 5, 1)}});
    ASSERT_EQ(Run({"update", Zip(1)}).Status, 0);
    const ToolResult update = Run({"update", folder_ / "ken_all.zip"});
    ASSERT_EQ(update.Status, 0) << update.Err;

    const Json editions = Json::parse(Run({"history", "--editions", "--json"}).Out)["editions"];
    ASSERT_EQ(editions.size(), 3u) << editions;
    EXPECT_EQ(editions[0]["list"], "jigyosyo");
    EXPECT_EQ(editions[2], (Json{{"edition", "2026-04-30"}, {"records", 2}, {"list", "ken_all"}}));

    const ToolResult added = Run({"history", "add", "--json", folder_ / "utf_ken_all.zip"});
    EXPECT_EQ(Json::parse(added.Out)["kept_as"], "2026-04-30") << added.Out;
    EXPECT_EQ(Json::parse(added.Out)["list"], "ken_all");

    const Json changed = Json::parse(Run({"history", "1000001", "--json"}).Out);
    EXPECT_EQ(changed["editions_known"], 3);
    ASSERT_EQ(changed["events"].size(), 1u) << changed;
    EXPECT_EQ(changed["events"][0]["change"], "changed");
    EXPECT_EQ(changed["events"][0]["list"], "ken_all");
    EXPECT_EQ(changed["events"][0]["before"][0], (Json{{"code", "1000001"},
                                                       {"prefecture", "東京都"},
                                                       {"city", "千代田区"},
                                                       {"town", "千代田"},
                                                       {"address", "東京都千代田区千代田"}}));
    EXPECT_EQ(changed["events"][0]["after"][0]["town"], "千代田（１〜３丁目）");
    EXPECT_EQ(changed["lists"][1]["list"], "ken_all");

    const std::string since = Run({"history", "--since", "2026-04-01"}).Out;
    EXPECT_NE(since.find("2026-04-30\tremoved\tbefore\t1000002\t皇居外苑\t東京都千代田区皇居外苑\tken_all\n"),
              std::string::npos)
        << since;
    EXPECT_NE(since.find("2026-04-30\tadded\tafter\t1000003\t大手町\t東京都千代田区大手町\tken_all\n"),
              std::string::npos);

    const Json batch = Json::parse(Run({"--json", "batch"}, "history\t1000002\n").Out);
    ASSERT_EQ(batch["items"].size(), 1u) << batch;
    EXPECT_EQ(batch["items"][0]["event"], "removed");
    EXPECT_EQ(batch["items"][0]["town_area"], "皇居外苑");
    EXPECT_EQ(batch["items"][0]["address"], "東京都千代田区皇居外苑");
    EXPECT_EQ(batch["items"][0]["list"], "ken_all");
}

} // namespace

namespace {

// Japan Post's three real editions kept, the last one in use: ニチバン's Bunkyo code went by
// 2026-01-27, so only --gone finds it, marked with the last edition it was in.
TEST(GoneSearchTool, RealEditionsFindAGoneEstablishmentOnlyWhenAsked) {
    const fs::path real = RealListPath().parent_path();
    const std::vector<std::string> dates{"2025-12-24", "2026-01-27", "2026-02-25"};
    for (const std::string& date : dates) {
        if (!fs::exists(real / ("jigyosyo-" + date + ".zip"))) {
            GTEST_SKIP() << "the real editions are not there";
        }
    }
    TempFolder folder;
    folder.MakeDataFolder();
    ExtractOnlyMember(real / "jigyosyo-2026-02-25.zip", folder.Data());
    std::vector<std::string> add{"--dir", folder.Path().string(), "history", "add"};
    for (const std::string& date : dates) {
        add.push_back((real / ("jigyosyo-" + date + ".zip")).string());
    }
    ASSERT_EQ(RunTool(add).Status, 0);

    const std::vector<std::string> search{"--dir", folder.Path().string(), "--json", "search", "ニチバン"};
    const auto codes = [](const Json& answer) {
        std::vector<std::string> found;
        for (const Json& item : answer["items"]) {
            found.push_back(item["code"].get<std::string>());
        }
        return found;
    };
    EXPECT_EQ(codes(Json::parse(RunTool(search).Out)), (std::vector<std::string>{"1028811", "5838563"}));
    std::vector<std::string> withGone = search;
    withGone.push_back("--gone");
    const Json answer = Json::parse(RunTool(withGone).Out);
    EXPECT_EQ(codes(answer), (std::vector<std::string>{"1028811", "5838563", "1128663"}));
    EXPECT_EQ(answer["items"][0]["gone"], nullptr);
    EXPECT_EQ(answer["items"][2]["gone"], "2025-12-24");
    EXPECT_EQ(answer["items"][2]["kind"], "廃止");
    EXPECT_EQ(answer["items"][2]["address"], "東京都文京区関口２丁目３－３");

    const ToolResult text = RunTool({"--dir", folder.Path().string(), "search", "--gone", "ＥＮＥＯＳ　株式会社",
                                     "--kind", "office", "--pref", "東京都"});
    EXPECT_NE(text.Out.find("1088005\tＥＮＥＯＳ　株式会社\t東京都港区港南１－８－１５Ｗビル\t高輪\t2026-01-27\n"),
              std::string::npos)
        << text.Out;
}

} // namespace
