/*
 * The tests build indexes from small in-memory lists and compare what a search returns with record
 * numbers and ranks written out by hand. Rows become code page 932 lines through ListOf, and
 * Fixture keeps one shared list of ten whose positions are the record numbers in the tables. Each
 * case in the three tables runs through both parameterized tests: one checks hits and ranks under
 * every scan strategy named there, the other compares a full index with one made for the query.
 * The remaining tests cover limits, prefectures, field decoding, malformed lines and threads,
 * mostly with lists of their own.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "platform/CodePage.h"
#include "search/EstablishmentIndex.h"
#include "support/NamedCase.h"

namespace {

// Members stand in the order of the columns ListOf writes, and the rows below are initialized by
// position, so reordering them would silently swap columns. The views do not own their text; the
// rows here use string literals, which outlive them.
struct Row {
    std::string_view Reading;
    std::string_view Name;
    std::string_view Prefecture;
    std::string_view City;
    std::string_view Town;
    std::string_view Detail;
    std::string_view Code;
};

// A small list in code page 932, one record a line as Japan Post writes them.
StringList ListOf(const std::vector<Row>& rows) {
    StringList lines;
    for (const Row& row : rows) {
        // The values go between quotes unescaped, so a row must not contain a quotation mark
        // itself. The columns around them are the same in every line, 13101 even for Osaka or
        // Hokkaido, and GivesEveryFieldInUtf8 expects these constants back.
        const std::string line = "13101,\"" + std::string(row.Reading) + "\",\"" + std::string(row.Name) + "\",\"" +
                                 std::string(row.Prefecture) + "\",\"" + std::string(row.City) + "\",\"" +
                                 std::string(row.Town) + "\",\"" + std::string(row.Detail) + "\",\"" +
                                 std::string(row.Code) + "\",\"100  \",\"銀座\",0,1,0";
        // The literals are UTF-8 while the index reads code page 932, so a row can only use
        // characters that code page has; 髙, 﨑 and ㍻ are among them.
        lines.Add(CodePage::Utf8ToAnsi(line));
    }
    return lines;
}

// Built on the first call and shared from then on. Expected results name records by their position
// here, counted from 0, so inserting or moving a row shifts them; even a row added at the end can
// turn up in existing queries.
const StringList& Fixture() {
    static const StringList lines = ListOf({
        {"ﾆﾎﾝﾕｳﾋﾞﾝｷﾖｳﾘﾖｸｶｲ", "日本郵便協力会", "東京都", "千代田区", "大手町", "２丁目３－１", "1008799"},
        {"ﾄｳｷﾖｳﾆﾎﾝﾕｳﾋﾞﾝｾﾝﾀ-", "東京日本郵便センター", "東京都", "千代田区", "丸の内", "１丁目", "1008798"},
        {"ﾆﾎﾝﾕｳﾋﾞﾝ ｶﾌﾞｼｷｶﾞｲｼﾔ", "株式会社　日本郵便", "東京都", "千代田区", "大手町", "２丁目３－１", "1008792"},
        {"ｼﾞｴｲﾋﾟ-ﾋﾞﾙｶﾝﾘ", "ＪＰビル管理", "東京都", "中央区", "日本橋", "日本郵便ビル５階", "1038001"},
        {"ｻｸﾗｼﾖｳﾃﾝ (ﾕｳ)", "有限会社　さくら商店", "大阪府", "大阪市北区", "梅田", "１－１", "5308799"},
        {"ｻｸﾗﾔﾂｷﾖｸ", "サクラ薬局", "北海道", "札幌市中央区", "北一条西", "２丁目", "0608799"},
        {"ｻｸﾗｲｺｳｷﾞﾖｳ(ｶﾌﾞ)", "桜井工業（株）", "大阪府", "堺市堺区", "南瓦町", "３－１", "5900001"},
        {"ｻｸﾗﾔﾂｷﾖｸﾎﾝﾃﾝ", "サクラヤッキョク本店", "沖縄県", "那覇市", "泉崎", "１－２", "9000001"},
        {"ｶﾌﾞｼｷｶﾞｲｼﾔ ｾﾌﾞﾝ-ｲﾚﾌﾞﾝ･ｼﾞﾔﾊﾟﾝ", "株式会社　セブン―イレブン・ジャパン", "東京都", "千代田区", "二番町", "８－８", "1028455"},
        {"ﾀｶｼﾏﾔﾅｶﾞｻｷﾃﾝ", "株式会社髙島屋長﨑店", "長崎県", "長崎市", "浜町", "１－１", "8508799"},
    });
    return lines;
}

// An aggregate with a base: the first initializer of a case names the test, then come the query,
// the expected hits and, if given, the prefecture.
struct SearchCase : NamedCase {
    std::string_view Query;
    // Record position and rank in the exact order the search must return them. An empty list means
    // that nothing may match.
    std::vector<std::pair<std::size_t, MatchRank>> Expected;
    // Left empty, it does not filter: さくら then finds records in Osaka, Hokkaido and Okinawa.
    std::string_view Prefecture = {};
};

// This rank is also given when the query equals the whole reading: さくらいこうぎょう ranks 桜井工業（株） here,
// with the legal form left out of both name and reading.
constexpr MatchRank Whole = MatchRank::WholeName;
constexpr MatchRank Start = MatchRank::NameStart;
constexpr MatchRank InName = MatchRank::Name;
// One word that only the reading holds is enough for this rank: 桜井 こうぎょう has its first word in the
// name and its second in the reading.
constexpr MatchRank InReading = MatchRank::Reading;
constexpr MatchRank Partly = MatchRank::PartlyName;
constexpr MatchRank Elsewhere = MatchRank::AddressOrCode;

class SearchTest : public testing::TestWithParam<SearchCase> {};

// Each way of looking for the words gives the same answer, the record-by-record one included.
// The index of one query's records finds the same records, in the same order and ranks.
TEST_P(SearchTest, IndexForTheQueryFindsTheSame) {
    const EstablishmentIndex whole(Fixture());
    const EstablishmentIndex forQuery = EstablishmentIndex::ForQuery(Fixture(), GetParam().Query);
    // A limit of 0 leaves the hits uncut, so the loop below compares every match.
    const SearchOptions options{std::string(GetParam().Prefecture), 0};
    const SearchResult expected = whole.Search(GetParam().Query, options);
    const SearchResult found = forQuery.Search(GetParam().Query, options);
    // This has to stop the test on a mismatch, because the loop runs over the found hits and uses
    // the same positions in the expected ones.
    ASSERT_EQ(found.Total, expected.Total);
    for (std::size_t i = 0; i < found.Hits.size(); ++i) {
        // The smaller index numbers its own records from 0, so the same record can have different
        // numbers in the two; only the fields can be compared.
        EXPECT_EQ(forQuery.Record(found.Hits[i].Record).Fields, whole.Record(expected.Hits[i].Record).Fields);
        EXPECT_EQ(found.Hits[i].Rank, expected.Hits[i].Rank);
    }
    EXPECT_LE(forQuery.Count(), whole.Count());
}

// Records whose kanji only folding makes (㍻ as 平成, 髙 as 高) are kept; the others are left out.
TEST(IndexForQueryTest, KeepsKanjiThatFoldingMakes) {
    const StringList lines = ListOf({{"ﾍｲｾｲｼﾖｳｼﾞ", "㍻商事", "東京都", "千代田区", "大手町", "１丁目", "1000001"},
                                     {"ﾀｶｼﾏﾔ", "髙島屋", "東京都", "中央区", "日本橋", "２丁目", "1030027"},
                                     {"ｻｸﾗｼﾖｳﾃﾝ", "さくら商店", "大阪府", "大阪市北区", "梅田", "１－１", "5308799"}});
    for (const std::string_view query : {"平成 商事", "高島屋", "商店", "１丁目"}) {
        // This index may hold records that do not match, since Search still decides. What it must
        // not do is leave out one that matches, which the equal totals check.
        const EstablishmentIndex forQuery = EstablishmentIndex::ForQuery(lines, query);
        EXPECT_EQ(forQuery.Search(query).Total, EstablishmentIndex(lines).Search(query).Total) << query;
    }
    // 髙島屋 lacks 店; ㍻商事 may make kanji, so it is kept.
    EXPECT_EQ(EstablishmentIndex::ForQuery(lines, "商店").Count(), 2u);
}

TEST_P(SearchTest, FindsAndRanks) {
    const EstablishmentIndex index(Fixture());
    // Auto leaves the choice to the index, and the other two force one way of scanning, so a case
    // also fails when the ways disagree in hits, order or rank.
    for (const ScanStrategy scan : {ScanStrategy::Auto, ScanStrategy::WholeText, ScanStrategy::RecordByRecord}) {
        const SearchResult result = index.Search(GetParam().Query, {std::string(GetParam().Prefecture), 0, scan});
        std::vector<std::pair<std::size_t, MatchRank>> found;
        for (const SearchHit& hit : result.Hits) {
            found.emplace_back(hit.Record, hit.Rank);
        }
        EXPECT_EQ(found, GetParam().Expected) << "scan " << static_cast<int>(scan);
        EXPECT_EQ(result.Total, GetParam().Expected.size());
    }
}

// Every word must be found somewhere in a record, and the rank tells where. For 日本郵便, record 2 is
// the whole name once 株式会社 is ignored, record 0 starts with it, record 1 has it after 東京, and
// record 3 only in its address, 日本郵便ビル５階. Word order counts too: サクラ 薬局 end to end is the whole
// name, 薬局 サクラ merely lies in it. 日本郵便 大阪 finds nothing, as no record holds both words.
INSTANTIATE_TEST_SUITE_P(
    Ranking, SearchTest,
    testing::Values(
        SearchCase{"EqualThenStartThenContainedThenAddress",
                   "日本郵便",
                   {{2, Whole}, {0, Start}, {1, InName}, {3, Elsewhere}}},
        SearchCase{"LegalFormWordIgnored", "株式会社 日本郵便", {{2, Whole}, {0, Start}, {1, InName}, {3, Elsewhere}}},
        SearchCase{
            "WholeReadingThenReadingsInListOrder", "にほんゆうびん", {{2, Whole}, {0, InReading}, {1, InReading}}},
        SearchCase{"NameBeforeReading", "さくら", {{4, Start}, {5, Start}, {7, Start}, {6, InReading}}},
        SearchCase{"WholeReadingWithWholeName", "さくらいこうぎょう", {{6, Whole}}},
        SearchCase{"WholeReadingBeforeNameStart", "サクラ ヤッキョク", {{5, Whole}, {7, Start}}},
        SearchCase{"WordsEndToEndAreTheWholeName", "サクラ 薬局", {{5, Whole}}},
        SearchCase{"WordsAnywhereInTheName", "薬局 サクラ", {{5, InName}}},
        SearchCase{"OneWordOnlyInTheAddress", "サクラ 札幌", {{5, Partly}}},
        SearchCase{
            "NameWordAboveAddressOnly", "日本郵便 東京", {{1, InName}, {0, Partly}, {2, Partly}, {3, Elsewhere}}},
        SearchCase{"OneWordOnlyInTheReading", "さくら てん", {{4, InReading}, {7, InReading}}},
        SearchCase{"WordInNameOtherInReading", "桜井 こうぎょう", {{6, InReading}}},
        SearchCase{"HalfWidthQuery", "ｻｸﾗ商店", {{4, Whole}}}, SearchCase{"FullWidthLatin", "ｊｐびる", {{3, Start}}},
        SearchCase{"AddressWithDashes", "大手町 ３ー１", {{0, Elsewhere}, {2, Elsewhere}}},
        SearchCase{"AddressNumbersAsHyphens", "大手町2-3-1", {{0, Elsewhere}, {2, Elsewhere}}},
        SearchCase{"AddressKanjiChome", "大手町二丁目", {{0, Elsewhere}, {2, Elsewhere}}},
        SearchCase{"AddressBanchiGo", "大手町２番地３号", {{0, Elsewhere}, {2, Elsewhere}}},
        SearchCase{"ChomeAloneAfterNumber", "北一条西2丁目", {{5, Elsewhere}}},
        SearchCase{"NumberWordInANameStays", "5階", {{3, Elsewhere}}},
        SearchCase{"DashInNameAnySpelling", "セブン－イレブン", {{8, Start}}},
        SearchCase{"DashLeftOut", "セブンイレブン", {{8, Start}}},
        SearchCase{"DashLeftOutHalfWidth", "ｾﾌﾞﾝｲﾚﾌﾞﾝ", {{8, Start}}},
        SearchCase{"HalfWidthDashAsInTheReading", "ｾﾌﾞﾝ-ｲﾚﾌﾞﾝ ｼﾞﾔﾊﾟﾝ", {{8, Whole}}},
        SearchCase{"MiddleDotTyped", "イレブン・ジャパン", {{8, InName}}},
        SearchCase{"LongVowelLeftOut", "じぇいぴびる", {{3, InReading}}},
        SearchCase{"VariantKanjiInTheName", "高島屋 﨑", {{9, InName}}},
        SearchCase{"VariantKanjiInTheQuery", "髙島屋 長崎", {{9, Start}}},
        SearchCase{"PrefectureCityAcrossFields", "東京都千代田区丸の内", {{1, Elsewhere}}},
        SearchCase{"NoMatch", "日本郵便 大阪", {}}, SearchCase{"OnlyLegalForms", "株式会社 （株） ㈱", {}},
        SearchCase{"Blank", " \u3000 ", {}}),
    CaseName());

// Digits match from the start of a code: 100-87 finds the three codes beginning with 10087. Two
// digits are too few, although 53 begins 5308799, and eight are too many. In 100 東京, the code word
// leaves records 0, 1 and 2, and record 1 comes first because its name holds 東京.
INSTANTIATE_TEST_SUITE_P(
    Codes, SearchTest,
    testing::Values(SearchCase{"Whole", "1008799", {{0, Elsewhere}}},
                    SearchCase{"WithHyphen", "100-8798", {{1, Elsewhere}}},
                    SearchCase{"FullWidthWithMark", "〒１００－８７９２", {{2, Elsewhere}}},
                    SearchCase{"MarkApart", "〒 100-8792", {{2, Elsewhere}}},
                    SearchCase{"Start", "〒100-87", {{0, Elsewhere}, {1, Elsewhere}, {2, Elsewhere}}},
                    SearchCase{"ThreeDigits", "530", {{4, Elsewhere}}},
                    SearchCase{"CodeAndText", "100 東京", {{1, Partly}, {0, Elsewhere}, {2, Elsewhere}}},
                    SearchCase{"TooShort", "53", {}}, SearchCase{"TooLong", "53087990", {}},
                    SearchCase{"Absent", "999-9999", {}}),
    CaseName());

// The filter removes records without changing the ranks of the rest: さくら gives 4, 5, 7, 6
// unfiltered, and 4 and 6 for 大阪府. A prefecture that is not in the list gives no hits instead of
// switching the filter off.
INSTANTIATE_TEST_SUITE_P(Prefecture, SearchTest,
                         testing::Values(SearchCase{"Osaka", "さくら", {{4, Start}, {6, InReading}}, "大阪府"},
                                         SearchCase{"Hokkaido", "さくら", {{5, Start}}, "北海道"},
                                         SearchCase{"NoneThere", "日本郵便", {}, "北海道"},
                                         SearchCase{"UnknownPrefecture", "さくら", {}, "火星"}),
                         CaseName());

// A query of nothing but legal forms finds nothing, and says so; one of blanks or dots does not.
TEST(SearchQueryOnlyLegalFormsTest, IsToldApart) {
    const EstablishmentIndex index(Fixture());
    EXPECT_TRUE(index.Search("株式会社").OnlyLegalForms);
    EXPECT_TRUE(index.Search("（株） ㈱ 有限会社").OnlyLegalForms);
    EXPECT_FALSE(index.Search("・ 〒").OnlyLegalForms);
    EXPECT_FALSE(index.Search("株式会社 日本郵便").OnlyLegalForms);
    // The flag describes the query, not the result: a word that simply matches nothing must leave
    // it false.
    EXPECT_FALSE(index.Search("存在しない").OnlyLegalForms);
}

// With a prefecture that leaves few records, the search goes record by record; it must still look
// in every part of each record, the address and the code included.
TEST(SearchPrefectureTest, FewRecordsLeftAreSearchedWhole) {
    // Forty Tokyo records take positions 0 to 39, so the filter leaves 3 of 43, at positions 40 to
    // 42.
    std::vector<Row> rows(40, Row{"ﾄｳｷﾖｳｼﾖｳｼﾞ", "東京商事", "東京都", "千代田区", "丸の内", "１丁目", "1000005"});
    rows.push_back({"ﾎﾂｶｲﾄﾞｳｼﾝﾌﾞﾝ", "北海道新聞", "北海道", "札幌市中央区", "大通西", "３丁目６", "0608711"});
    rows.push_back({"ｻﾂﾎﾟﾛﾋﾞｰﾙ", "サッポロビール", "北海道", "札幌市東区", "北七条東", "９丁目", "0658633"});
    rows.push_back({"ｱｻﾋｶﾜｼﾖｳｺｳ", "旭川商工", "北海道", "旭川市", "常盤通", "１丁目", "0708540"});
    const StringList lines = ListOf(rows);
    const EstablishmentIndex index(lines);
    const auto records = [&](std::string_view query) {
        std::vector<std::size_t> found;
        for (const SearchHit& hit : index.Search(query, {"北海道", 0}).Hits) {
            found.push_back(hit.Record);
        }
        return found;
    };
    // Each query needs another part of the record: 札幌 the city, 大通西3-6 the town joined to the
    // detail ３丁目６, 065 the start of the code, ほっかいどう the reading, and 商工 旭川 the name with its
    // words reversed.
    EXPECT_EQ(records("札幌"), (std::vector<std::size_t>{40, 41}));
    EXPECT_EQ(records("大通西3-6"), (std::vector<std::size_t>{40}));
    EXPECT_EQ(records("065"), (std::vector<std::size_t>{41}));
    EXPECT_EQ(records("ほっかいどう"), (std::vector<std::size_t>{40}));
    EXPECT_EQ(records("商工 旭川"), (std::vector<std::size_t>{42}));
}

TEST(SearchLimitTest, CutsTheHitsButCountsEveryMatch) {
    const EstablishmentIndex index(Fixture());
    // Uncut, the order is 2, 0, 1, 3. The limit must keep the best two of that order, not the
    // first two of the list, while Total still counts all four.
    const SearchResult result = index.Search("日本郵便", {"", 2});
    ASSERT_EQ(result.Hits.size(), 2u);
    EXPECT_EQ(result.Hits[0].Record, 2u);
    EXPECT_EQ(result.Hits[1].Record, 0u);
    EXPECT_EQ(result.Total, 4u);
}

TEST(EstablishmentRecordTest, GivesEveryFieldInUtf8) {
    const EstablishmentIndex index(Fixture());
    const Establishment record = index.Record(2);
    EXPECT_EQ(record[Establishment::MunicipalityCode], "13101");
    EXPECT_EQ(record[Establishment::Reading], "ﾆﾎﾝﾕｳﾋﾞﾝ ｶﾌﾞｼｷｶﾞｲｼﾔ");
    EXPECT_EQ(record[Establishment::Name], "株式会社　日本郵便");
    // The address is prefecture, city, town and detail joined without separators. Its full-width
    // digits stay as written, because the folding used for searching must not show in the record.
    EXPECT_EQ(record.Address(), "東京都千代田区大手町２丁目３－１");
    EXPECT_EQ(record[Establishment::Code], "1008792");
    EXPECT_EQ(record[Establishment::OldCode], "100  ");
    EXPECT_EQ(record[Establishment::HandlingOffice], "銀座");
    EXPECT_EQ(record[Establishment::SeveralCodes], "1");
    EXPECT_EQ(record[Establishment::Change], "0");
    // Prefectures come once each, in the order they first appear in the list, not sorted.
    EXPECT_EQ(index.Prefectures(), (std::vector<std::string>{"東京都", "大阪府", "北海道", "沖縄県", "長崎県"}));
}

// Lines too short, empty or undecodable are indexed as far as they go and never break a search.
TEST(EstablishmentIndexTest, BearsMalformedLines) {
    StringList lines;
    lines.Add("");
    // The byte 0x82 starts a two-byte character in code page 932 but nothing follows it, and the
    // quote is never closed. It decodes to U+FFFD, which the search for that character below
    // finds.
    lines.Add("13101,\"\x82");
    lines.Add(CodePage::Utf8ToAnsi("13101,ｻｸﾗ,さくら"));
    // Seven commas put the digits in the code column. The code is longer than usual, yet its first
    // seven digits must still find it.
    lines.Add(",,,,,,,\"1234567890\"");
    const EstablishmentIndex index(lines);
    EXPECT_EQ(index.Search("さくら").Total, 1u);
    EXPECT_EQ(index.Search("1234567").Total, 1u);
    EXPECT_EQ(index.Search("\uFFFD").Total, 1u);
    EXPECT_EQ(index.Record(0)[Establishment::Name], "");
    EXPECT_EQ(index.Record(2)[Establishment::Name], "さくら");
}

// The index keeps what it read: the list it was built from may go, and threads may search at once.
TEST(EstablishmentIndexTest, OutlivesItsListAndSearchesOnManyThreads) {
    auto lines = std::make_unique<StringList>(
        ListOf({{"ｻｸﾗﾔﾂｷﾖｸ", "サクラ薬局", "北海道", "札幌市中央区", "北一条西", "２丁目", "0608799"},
                {"ｻｸﾗｼﾖｳﾃﾝ", "さくら商店", "大阪府", "大阪市北区", "梅田", "１－１", "5308799"}}));
    const EstablishmentIndex index(*lines);
    // From here on, anything the index had merely borrowed from the list would dangle, so the
    // searches and the record read below depend on its own copy.
    lines.reset();
    EXPECT_EQ(index.Record(1)[Establishment::Name], "さくら商店");
    std::vector<std::size_t> totals(4);
    std::vector<std::thread> threads;
    for (std::size_t i = 0; i < totals.size(); ++i) {
        // Each thread adds only to its own element, and the vector is sized beforehand, so the
        // totals need no lock. The number i is captured by value because the loop goes on changing
        // it.
        threads.emplace_back([&index, &totals, i] {
            for (int round = 0; round < 200; ++round) {
                totals[i] += index.Search(i % 2 == 0 ? "さくら" : "札幌 2-").Total;
            }
        });
    }
    // Joining must come before the totals are read, and before the thread objects are destroyed,
    // since destroying a joinable thread ends the program.
    for (std::thread& thread : threads) {
        thread.join();
    }
    // さくら matches both records, giving 2 × 200 = 400 on even threads; 札幌 2- matches only the
    // first, giving 200 on odd ones.
    EXPECT_EQ(totals, (std::vector<std::size_t>{400, 200, 400, 200}));
}

// With no records at all, building the index and searching it must both still work.
TEST(EstablishmentIndexTest, EmptyListFindsNothing) {
    const StringList lines;
    const EstablishmentIndex index(lines);
    EXPECT_EQ(index.Search("さくら").Total, 0u);
    EXPECT_TRUE(index.Prefectures().empty());
}

} // namespace
