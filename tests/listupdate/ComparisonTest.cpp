/*
 * Checks how CompareLists sorts the records of two lists into unchanged, added, removed, changed
 * and moved. Entry and LineOf write records as CSV lines, and Records turns the lines into bytes,
 * loads them and parses them as a list file would be. One test compares two lists that hold every
 * kind of change at once. The table test compares one record with a copy that differs in one
 * field, or in that field and the code, which shows which fields decide the group.
 */
#include <gtest/gtest.h>

#include "listupdate/ListComparison.h"
#include "platform/EstablishmentFields.h"
#include "platform/StringList.h"
#include "support/SmallLists.h"

namespace {

using F = EstablishmentFields;

// A record with the fields the comparison looks at; the reading is the only other one that varies.
std::string Entry(std::string_view code, std::string_view name, std::string_view detail,
                  std::string_view office = "銀座", std::string_view kind = "0", std::string_view reading = "ｶﾅ") {
    // The fields must stand in the order the parser expects: reading, name, prefecture, city,
    // town, detail, code, old code, office, kind. Office, kind and reading have defaults, so a
    // call names them only where they matter.
    std::string line = "13101,\"";
    line.append(reading).append("\",\"").append(name).append("\",\"東京都\",\"中央区\",\"銀座\",\"").append(detail);
    line.append("\",\"").append(code).append("\",\"104  \",\"").append(office).append("\",").append(kind);
    return line.append(",0,0");
}

// The StringList ends with this function while the tests go on reading the records, so what
// ParseRecords returns must not depend on the list staying alive.
std::vector<ListRecord> Records(std::initializer_list<std::string> lines) {
    StringList list;
    list.LoadFromBytes(ListBytes(lines));
    return ParseRecords(list);
}

// Keeps the order of the records, so the expectations check the order within a group as well as
// its members.
std::vector<std::string> Codes(const std::vector<ListRecord>& records) {
    std::vector<std::string> codes;
    for (const ListRecord& record : records) {
        codes.emplace_back(record.Code());
    }
    return codes;
}

// "old code>new code" for each change.
std::vector<std::string> Codes(const std::vector<RecordChange>& changes) {
    std::vector<std::string> codes;
    for (const RecordChange& change : changes) {
        codes.push_back(std::string(change.Old.Code()) + ">" + std::string(change.New.Code()));
    }
    return codes;
}

// Each list has ten records, and each record is counted once: 3 unchanged, 4 changed and 1 moved
// on both sides, with 2 removed from the old list and 2 added in the new.
TEST(ComparisonTest, SortsEveryRecordIntoOneKindOfChange) {
    const std::vector<ListRecord> oldList = Records({
        Entry("1000001", "Ａ", "１丁目"),                      // unchanged
        Entry("1000002", "Ｂ", "２丁目"),                      // changed: address
        Entry("1000003", "Ｃ", "３丁目"),                      // moved to another code
        Entry("1000004", "Ｄ", "４丁目"),                      // removed
        Entry("1000006", "Ｆ", "６丁目"),                      // one code, one name, two records: one stays,
        Entry("1000006", "Ｆ", "７丁目"),                      // the other gets another address
        Entry("1000007", "Ｇ", "８丁目"),                      // changed: office
        Entry("1000008", "Ｈ", "９丁目"),                      // changed: kind
        Entry("1000009", "Ｉ", "10丁目"),                      // renamed: removed and added
        Entry("1000010", "Ｊ", "11丁目", "銀座", "0", "ｼﾞｪｲ"), // only the reading changes: unchanged
    });
    const std::vector<ListRecord> newList = Records({
        Entry("1000005", "Ｅ", "５丁目"), // added
        Entry("1000001", "Ａ", "１丁目"),
        Entry("1000002", "Ｂ", "２丁目１２"),
        Entry("1000033", "Ｃ", "３丁目"),
        Entry("1000006", "Ｆ", "７丁目"),
        Entry("1000006", "Ｆ", "７丁目２"),
        Entry("1000007", "Ｇ", "８丁目", "京橋"),
        Entry("1000008", "Ｈ", "９丁目", "銀座", "1"),
        Entry("1000009", "Ｉ２", "10丁目"),
        Entry("1000010", "Ｊ", "11丁目", "銀座", "0", "ｼﾞｪｲｴｽ"),
    });
    const ListComparison comparison = CompareLists(oldList, newList);

    EXPECT_EQ(comparison.OldCount, 10u);
    EXPECT_EQ(comparison.NewCount, 10u);
    EXPECT_EQ(comparison.Unchanged, 3u);
    EXPECT_EQ(Codes(comparison.Added), (std::vector<std::string>{"1000005", "1000009"}));
    EXPECT_EQ(Codes(comparison.Removed), (std::vector<std::string>{"1000004", "1000009"}));
    EXPECT_EQ(Codes(comparison.Changed),
              (std::vector<std::string>{"1000002>1000002", "1000006>1000006", "1000007>1000007", "1000008>1000008"}));
    EXPECT_EQ(Codes(comparison.Moved), (std::vector<std::string>{"1000003>1000033"}));
    // Of the two records under 1000006, the one at ７丁目 is in both lists and must be paired with
    // itself first. The rest, ６丁目 and ７丁目２, then form one change. Pairing them in list order would
    // report two changes and leave only two records unchanged.
    EXPECT_EQ(comparison.Changed[1].Old.Detail(), CodePage::Utf8ToAnsi("６丁目"));
    EXPECT_EQ(comparison.Changed[1].New.Detail(), CodePage::Utf8ToAnsi("７丁目２"));
    // Lines count from 1: the moved record is the fourth entry of the new list.
    EXPECT_EQ(comparison.Moved[0].New.Line(), 4u);
    EXPECT_FALSE(comparison.NoChange());
}

TEST(ComparisonTest, FindsNoChangeBetweenAListAndItself) {
    // Two identical records must be paired one to one. Both count as unchanged, and against an
    // empty old list both count as added.
    const std::vector<ListRecord> list = Records({Entry("1000001", "Ａ", "１丁目"), Entry("1000001", "Ａ", "１丁目")});
    const ListComparison comparison = CompareLists(list, list);
    EXPECT_TRUE(comparison.NoChange());
    EXPECT_EQ(comparison.Unchanged, 2u);
    EXPECT_EQ(CompareLists({}, list).Added.size(), 2u);
}

// One record, and the same with one field changed (and its code, for a move): the group it falls
// in shows which fields each key of the comparison looks at. Dropping a field from a key (the
// address detail from the move's, say) puts a case in another group.
struct OneFieldCase {
    const char* Case;
    std::size_t Field;
    // Gives the second record another code as well, which tests the rule for moves instead of the
    // rule for records that keep their code.
    bool OtherCodeToo;
    const char* Group;
};

void PrintTo(const OneFieldCase& value, std::ostream* out) {
    *out << value.Case;
}

class OneFieldTest : public testing::TestWithParam<OneFieldCase> {};

std::string LineOf(const std::vector<std::string>& fields) {
    std::string line;
    for (const std::string& field : fields) {
        line += (line.empty() ? "\"" : ",\"") + field + "\"";
    }
    return line;
}

TEST_P(OneFieldTest, FallsInTheGroupItsFieldsGive) {
    std::vector<std::string> fields{"13101", "ｶﾅ", "株式会社Ａ", "東京都", "千代田区", "丸の内", "１丁目",
                                    "1008001", "100  ", "銀座", "0", "0", "0"};
    const std::vector<ListRecord> oldList = Records({LineOf(fields)});
    // Kind is swapped for the other value these tests use; any other field gets a prefix that
    // makes it differ.
    fields[GetParam().Field] = GetParam().Field == F::Kind ? "1" : "別" + fields[GetParam().Field];
    // For the Code case this overwrites the prefixed value, so the new code still has seven
    // digits.
    if (GetParam().OtherCodeToo || GetParam().Field == F::Code) {
        fields[F::Code] = "1009999";
    }
    const ListComparison c = CompareLists(oldList, Records({LineOf(fields)}));
    // With one record on each side only one of these can hold. Any other result gives "?", which
    // matches no expected group and fails the case.
    const std::string group = c.Unchanged == 1       ? "unchanged"
                              : c.Changed.size() == 1 ? "changed"
                              : c.Moved.size() == 1   ? "moved"
                              : c.Added.size() == 1 && c.Removed.size() == 1 ? "removed and added"
                                                                              : "?";
    EXPECT_EQ(group, GetParam().Group);
}

// With the code kept, only the name ties the two records together: another name means removed and
// added, and another address, office or kind means changed. With a new code, the name and all four
// address fields must agree for a move, while the office may differ. Reading and old code do not
// count as changes.
INSTANTIATE_TEST_SUITE_P(Cases, OneFieldTest,
                         testing::Values(OneFieldCase{"Reading", F::Reading, false, "unchanged"},
                                         OneFieldCase{"OldCode", F::OldCode, false, "unchanged"},
                                         OneFieldCase{"Name", F::Name, false, "removed and added"},
                                         OneFieldCase{"Prefecture", F::Prefecture, false, "changed"},
                                         OneFieldCase{"City", F::City, false, "changed"},
                                         OneFieldCase{"Town", F::TownArea, false, "changed"},
                                         OneFieldCase{"Detail", F::AddressDetail, false, "changed"},
                                         OneFieldCase{"Office", F::HandlingOffice, false, "changed"},
                                         OneFieldCase{"Kind", F::Kind, false, "changed"},
                                         OneFieldCase{"Code", F::Code, false, "moved"},
                                         OneFieldCase{"CodeAndOffice", F::HandlingOffice, true, "moved"},
                                         OneFieldCase{"CodeAndName", F::Name, true, "removed and added"},
                                         OneFieldCase{"CodeAndPrefecture", F::Prefecture, true, "removed and added"},
                                         OneFieldCase{"CodeAndCity", F::City, true, "removed and added"},
                                         OneFieldCase{"CodeAndTown", F::TownArea, true, "removed and added"},
                                         OneFieldCase{"CodeAndDetail", F::AddressDetail, true, "removed and added"}),
                         [](const testing::TestParamInfo<OneFieldCase>& info) { return info.param.Case; });

} // namespace
