#include <gtest/gtest.h>

#include <chrono>

#include "addresses/AddressList.h"
#include "addresses/AddressListError.h"
#include "platform/CodePage.h"
#include "platform/CommaText.h"
#include "support/FileBytes.h"

namespace {

std::string SampleBytes() {
    return ReadBytes(MILTEA_SAMPLE_ADDRESS_LIST);
}

const AddressRecord* WithCode(const std::vector<AddressRecord>& records, std::string_view code) {
    for (const AddressRecord& record : records) {
        if (record.Code == code) {
            return &record;
        }
    }
    return nullptr;
}

TEST(AddressListTest, JoinsATownAreaContinuedOverRecords) {
    const std::vector<AddressRecord> records = ReadAddressList(SampleBytes(), "KEN_ALL.CSV");
    const AddressRecord* joined = WithCode(records, "0660005");
    ASSERT_NE(joined, nullptr);
    EXPECT_EQ(joined->Town,
              "協和（８８－２、２７１－１０、３４３－２、４０４－１、４２７－３、４３１－１２、４４３－６、"
              "６０８－２、６４１－８、８１４、８４２－５、１１３７－３、１３９２、１６５７、１７５２番地）");
    EXPECT_EQ(joined->ReadingTown, "ｷｮｳﾜ(88-2､271-10､343-2､404-1､427-3､431-12､443-6､608-2､641-8､814､842-5､1137-3､"
                                   "1392､1657､1752ﾊﾞﾝﾁ)");
    EXPECT_EQ(joined->Prefecture, "北海道");
    EXPECT_EQ(joined->City, "千歳市");
    // The record after the joined one stands alone.
    ASSERT_NE(WithCode(records, "0691182"), nullptr);
    EXPECT_EQ(WithCode(records, "0691182")->Town, "協和（その他）");
}

TEST(AddressListTest, ReadsUtf8AndCodePage932Alike) {
    const std::string ansi = SampleBytes();
    const std::vector<AddressRecord> fromAnsi = ReadAddressList(ansi, "KEN_ALL.CSV");
    const std::vector<AddressRecord> fromUtf8 = ReadAddressList(CodePage::AnsiToUtf8(ansi), "utf_ken_all.csv");
    ASSERT_EQ(fromAnsi.size(), fromUtf8.size());
    for (std::size_t i = 0; i < fromAnsi.size(); ++i) {
        EXPECT_EQ(fromAnsi[i].Town, fromUtf8[i].Town) << i;
    }
}

TEST(AddressListTest, RepeatedReadingIsNotDoubled) {
    const std::string text = "1,\"1  \",\"1000001\",\"ｱ\",\"ｲ\",\"ﾏﾁ\",\"県\",\"市\",\"町（１、\",0,0,0,0,0,0\n"
                             "1,\"1  \",\"1000001\",\"ｱ\",\"ｲ\",\"ﾏﾁ\",\"県\",\"市\",\"２番地）\",0,0,0,0,0,0\n";
    const std::vector<AddressRecord> records = ReadAddressList(text, "x");
    ASSERT_EQ(records.size(), 1U);
    EXPECT_EQ(records[0].Town, "町（１、２番地）");
    EXPECT_EQ(records[0].ReadingTown, "ﾏﾁ");
}

// A doubled quote makes the line be split in a scratch copy that the next line overwrites: the
// record read from it must keep its own texts.
TEST(AddressListTest, LineWithDoubledQuoteKeepsItsTexts) {
    const std::string text = "1,\"1  \",\"1000001\",\"ｱ\",\"ｲ\",\"ﾏﾁ\",\"県\",\"市\",\"町\"\"一\"\"\",0,0,0,0,0,0\n"
                             "1,\"1  \",\"1000002\",\"ｳ\",\"ｴ\",\"ｵｵｵｵｵｵｵｵｵｵ\",\"府\",\"区\",\"\"\"二\",0,0,0,0,0,0\n";
    const std::vector<AddressRecord> records = ReadAddressList(text, "x");
    ASSERT_EQ(records.size(), 2U);
    EXPECT_EQ(records[0].Town, "町\"一\"");
    EXPECT_EQ(records[0].City, "市");
    EXPECT_EQ(records[0].ReadingTown, "ﾏﾁ");
    EXPECT_EQ(records[1].Town, "\"二");
}

// A list in UTF-8 long enough to be read in several pieces: town areas continued over three lines
// (records 30, 31 and 63), a doubled quote (50), and lines longer than a piece's room (70, 71, 150).
std::string LongList() {
    std::string utf8;
    const auto line = [&utf8](int code, const std::string& reading, const std::string& town) {
        utf8 += "13101,\"100  \",\"" + std::to_string(1000000 + code) + "\",\"ﾄｳｷｮｳﾄ\",\"ﾁﾖﾀﾞｸ\",\"" + reading +
                "\",\"東京都\",\"千代田区\",\"" + town + "\",0,0,0,0,0,0\r\n";
    };
    std::string longTown;
    for (int i = 0; i < 12000; ++i) {
        longTown += "長";
    }
    for (int i = 0; i < 200; ++i) {
        if (i == 30 || i == 31 || i == 63) {
            line(i, "ﾅｶﾞﾏﾁ", i == 30 ? "長町（１、" : "短町（４、");
            line(i, "ﾅｶﾞﾏﾁ", "２、");
            line(i, "ﾅｶﾞﾏﾁ", "３番地）");
        } else if (i == 50) {
            line(i, "ﾏﾁ", "町\"\"五十\"\"");
        } else if (i == 70 || i == 71 || i == 150) {
            line(i, "ﾅｶﾞｲ", longTown);
        } else {
            line(i, "ﾎﾝﾁｮｳ", "本町" + std::to_string(i) + "丁目");
        }
    }
    return utf8;
}

bool SameRecord(const AddressRecord& a, const AddressRecord& b) {
    return a.Code == b.Code && a.ReadingPrefecture == b.ReadingPrefecture && a.ReadingCity == b.ReadingCity &&
           a.ReadingTown == b.ReadingTown && a.Prefecture == b.Prefecture && a.City == b.City && a.Town == b.Town;
}

// The long list read in code page 932 (continued town areas across the pieces' boundary, lines
// longer than a piece's room) as it is read in UTF-8 (without decoding).
TEST(AddressListTest, LongCodePage932ListReadAsItsUtf8Form) {
    std::string longTown;
    for (int i = 0; i < 12000; ++i) {
        longTown += "長";
    }
    const std::string utf8 = LongList();
    const std::vector<AddressRecord> fromUtf8 = ReadAddressList(utf8, "utf_ken_all.csv");
    const std::vector<AddressRecord> fromAnsi = ReadAddressList(CodePage::Utf8ToAnsi(utf8), "KEN_ALL.CSV");
    ASSERT_EQ(fromUtf8.size(), 200U);
    EXPECT_EQ(fromUtf8[30].Town, "長町（１、２、３番地）");
    EXPECT_EQ(fromUtf8[31].Town, "短町（４、２、３番地）");
    EXPECT_EQ(fromUtf8[50].Town, "町\"五十\"");
    EXPECT_EQ(fromUtf8[71].Town, longTown);
    ASSERT_EQ(fromAnsi.size(), fromUtf8.size());
    for (std::size_t i = 0; i < fromAnsi.size(); ++i) {
        EXPECT_TRUE(SameRecord(fromAnsi[i], fromUtf8[i])) << "record " << i << ": " << fromAnsi[i].Town.substr(0, 40);
    }
}

// Cut into any number of parts, each read on its own and in reverse order, the list gives the
// records of the whole, in both encodings: no part starts inside a continued town area.
TEST(AddressListTest, PartsReadOnTheirOwnGiveTheWholeList) {
    const std::string utf8 = LongList();
    for (const std::string& bytes : {utf8, std::string(CodePage::Utf8ToAnsi(utf8))}) {
        const std::vector<AddressRecord> whole = ReadAddressList(bytes, "x");
        const bool ansi = IsAnsiAddressList(bytes);
        EXPECT_EQ(ansi, bytes != utf8);
        for (std::size_t count = 1; count <= 40; ++count) {
            const std::vector<AddressListPart> parts = AddressListParts(bytes, count);
            ASSERT_FALSE(parts.empty());
            ASSERT_LE(parts.size(), count);
            EXPECT_EQ(parts.front().Begin, 0U);
            EXPECT_EQ(parts.back().End, bytes.size());
            std::vector<std::vector<AddressRecord>> read(parts.size());
            for (std::size_t i = parts.size(); i-- > 0;) {
                EXPECT_TRUE(i == 0 || parts[i].Begin == parts[i - 1].End) << count << " parts";
                ReadAddressRecords(bytes, parts[i], ansi, "x", [&read, i](std::span<const AddressRecordView> batch) {
                    for (const AddressRecordView& r : batch) {
                        read[i].push_back({std::string(r.Code), std::string(r.ReadingPrefecture),
                                           std::string(r.ReadingCity), std::string(r.ReadingTown),
                                           std::string(r.Prefecture), std::string(r.City), std::string(r.Town)});
                    }
                });
            }
            std::vector<AddressRecord> joined;
            for (const auto& part : read) {
                joined.insert(joined.end(), part.begin(), part.end());
            }
            ASSERT_EQ(joined.size(), whole.size()) << count << " parts";
            for (std::size_t i = 0; i < whole.size(); ++i) {
                EXPECT_TRUE(SameRecord(joined[i], whole[i])) << count << " parts, record " << i;
            }
        }
    }
}

// Told apart by the whole list, though a code page 932 list is known by its start.
TEST(AddressListTest, CodePage932ListToldFromUtf8ByAllItsBytes) {
    const std::string utf8 = LongList();
    ASSERT_GT(utf8.size(), 100000U);
    const std::string ansiLine =
        CodePage::Utf8ToAnsi("13101,\"100  \",\"1000001\",\"ﾄｳｷｮｳﾄ\",\"ﾁﾖﾀﾞｸ\",\"ﾏﾁ\",\"東京都\","
                             "\"千代田区\",\"町\",0,0,0,0,0,0\r\n");
    const std::string asciiLine = "13101,\"100  \",\"1000001\",\"a\",\"b\",\"c\",\"d\",\"e\",\"f\",0,0,0,0,0,0\r\n";
    std::string asciiStart;
    while (asciiStart.size() < 100000) {
        asciiStart += asciiLine;
    }
    const struct {
        const char* Name;
        std::string Bytes;
        bool Ansi;
    } rows[] = {
        {"Utf8", utf8, false},
        {"CodePage932", CodePage::Utf8ToAnsi(utf8), true},
        {"Utf8ThenOneCodePage932Line", utf8 + ansiLine, true},
        {"AsciiThenCodePage932", asciiStart + ansiLine, true},
        {"AsciiOnly", asciiStart, false},
        {"ShortCodePage932", ansiLine, true},
    };
    for (const auto& row : rows) {
        EXPECT_EQ(IsAnsiAddressList(row.Bytes), row.Ansi) << row.Name;
    }
}

// A bad line in a part read on its own is named by its line in the whole list.
TEST(AddressListTest, PartNamesABadLineByItsLineInTheWholeList) {
    std::string bytes = LongList();
    bytes += "\nbad line\n";
    const std::vector<AddressListPart> parts = AddressListParts(bytes, 4);
    ASSERT_EQ(parts.size(), 4U);
    try {
        ReadAddressRecords(bytes, parts.back(), false, "/x/utf_ken_all.csv", [](auto) {});
        ADD_FAILURE();
    } catch (const EAddressListError& error) {
        EXPECT_NE(error.Message().find("208 行目"), std::string::npos) << error.Message();
    }
}

std::vector<AddressRecord> Copied(std::span<const AddressRecordView> batch) {
    std::vector<AddressRecord> records;
    for (const AddressRecordView& r : batch) {
        records.push_back({std::string(r.Code), std::string(r.ReadingPrefecture), std::string(r.ReadingCity),
                           std::string(r.ReadingTown), std::string(r.Prefecture), std::string(r.City),
                           std::string(r.Town)});
    }
    return records;
}

// Lines whose prefecture and city, and their readings, repeat or change from one line to the next,
// read from code page 932 as from the same list decoded whole: a field is decoded only where it is
// not the same as on the line before, so a reused text must be that of the very same bytes.
TEST(AddressListTest, FieldsRepeatedFromTheLineBeforeReadAsTheWholeLineDecoded) {
    struct Row {
        const char* Name;
        // Cities (in code page 932, as the file holds them) of consecutive lines.
        std::vector<std::string> Cities;
    };
    const std::string shi = CodePage::Utf8ToAnsi("市");
    const std::string machi = CodePage::Utf8ToAnsi("町");
    const std::string ko = CodePage::Utf8ToAnsi("甲");
    const std::string otsu = CodePage::Utf8ToAnsi("乙");
    const std::vector<Row> rows{
        {"SameThenOther", {"\"" + shi + "\"", "\"" + shi + "\"", "\"" + machi + "\"", "\"" + shi + "\""}},
        {"LongerAfter", {"\"" + shi + "\"", "\"" + shi + machi + "\"", "\"" + shi + "\""}},
        {"Empty", {"\"\"", "\"\"", "\"" + shi + "\"", "\"\""}},
        // A lead byte without its trail byte: replaced, on this line only.
        {"Undecodable", {"\"" + shi + "\x81\"", "\"" + shi + "\x81\"", "\"" + shi + "\"", shi + "\x81"}},
        // Doubled quotes: the fields lie in the splitter's copy, which the next line overwrites with
        // a field of the same length.
        {"DoubledQuote",
         {"\"" + shi + "\"\"" + ko + "\"\"\"", "\"" + shi + "\"\"" + otsu + "\"\"\"",
          "\"" + shi + "\"\"" + otsu + "\"\"\"", "\"" + shi + "\""}},
        {"Blanks", {" \"" + shi + "\" ", "\"" + shi + "\"", shi, "\t" + shi}},
    };
    for (const Row& row : rows) {
        std::string ansi;
        int code = 1000001;
        for (const std::string& city : row.Cities) {
            for (const char* prefecture : {"\"\x8c\xa7\"", "\"\x93\x73\"", "\"\x93\x73\""}) {
                ansi += "1,\"1  \",\"" + std::to_string(code++) + "\",\"\xb1\",\"\xb2\",\"\xcf\xc1\"," + prefecture +
                        "," + city + ",\"" + machi + "\",0,0,0,0,0,0\r\n";
            }
            ansi += "1,\"1  \",\"" + std::to_string(code++) + "\",\"\xb1\",\"\xb3\",\"\xcf\xc1\",\"\x93\x73\"," + city +
                    ",\"" + machi + "\",0,0,0,0,0,0\r\n";
        }
        ASSERT_TRUE(IsAnsiAddressList(ansi)) << row.Name;
        const std::vector<AddressRecord> fromAnsi = ReadAddressList(ansi, "KEN_ALL.CSV");
        const std::vector<AddressRecord> decoded = ReadAddressList(CodePage::AnsiToUtf8(ansi), "utf_ken_all.csv");
        ASSERT_EQ(fromAnsi.size(), row.Cities.size() * 4) << row.Name;
        ASSERT_EQ(fromAnsi.size(), decoded.size()) << row.Name;
        for (std::size_t i = 0; i < decoded.size(); ++i) {
            EXPECT_TRUE(SameRecord(fromAnsi[i], decoded[i]))
                << row.Name << ", record " << i << ": " << fromAnsi[i].Prefecture << fromAnsi[i].City << " / "
                << decoded[i].Prefecture << decoded[i].City;
        }
    }
}

// A town area left open and ended by the next record of another town, where the open one fills the
// batch: that next record is read before the batch is handed over, and must still hold its own
// texts when it is handed over in the next batch, whose lines are read after it.
TEST(AddressListTest, RecordEndingAnOpenTownAreaKeepsItsTextsIntoTheNextBatch) {
    for (const std::string town : {"次町", "次\"\"町\"\""}) {
        std::string utf8;
        const auto line = [&utf8](int code, const std::string& area) {
            utf8 += "13101,\"100  \",\"" + std::to_string(1000000 + code) +
                    "\",\"ﾄｳｷｮｳﾄ\",\"ﾁﾖﾀﾞｸ\",\"ﾏﾁ\",\"東京都\",\"千代田区\",\"" + area + "\",0,0,0,0,0,0\r\n";
        };
        for (int i = 0; i < 100; ++i) {
            // The lines after it are longer, so their texts reach where its text lay in the batch.
            line(i, i == 31   ? "開町（１、"
                    : i == 32 ? town
                              : "本町" + std::to_string(i) + (i < 32 ? "丁目" : "丁目（長い長い長い長い町名の続き）"));
        }
        for (const std::string& bytes : {utf8, std::string(CodePage::Utf8ToAnsi(utf8))}) {
            std::vector<AddressRecord> records;
            ReadAddressRecords(bytes, {0, bytes.size()}, bytes != utf8, "x",
                               [&records](std::span<const AddressRecordView> batch) {
                                   const std::vector<AddressRecord> copied = Copied(batch);
                                   records.insert(records.end(), copied.begin(), copied.end());
                               });
            ASSERT_EQ(records.size(), 100U);
            EXPECT_EQ(records[31].Town, "開町（１、");
            EXPECT_EQ(records[32].Town, town == "次町" ? "次町" : "次\"町\"");
            EXPECT_EQ(records[32].City, "千代田区");
            EXPECT_EQ(records[32].ReadingTown, "ﾏﾁ");
            EXPECT_EQ(records[99].Town, "本町99丁目（長い長い長い長い町名の続き）");
        }
    }
}

// A record as Japan Post's list writes it (code page 932 there; UTF-8 here, which reads alike).
std::string Sapporo() {
    return "01101,\"060  \",\"0600000\",\"ﾎｯｶｲﾄﾞｳ\",\"ｻｯﾎﾟﾛｼﾁｭｳｵｳｸ\",\"ｲｶﾆｹｲｻｲｶﾞﾅｲﾊﾞｱｲ\",\"北海道\",\"札幌市中央区\","
           "\"以下に掲載がない場合\",0,0,0,0,0,0\r\n";
}

struct BadList {
    const char* Name;
    std::string Bytes;
    const char* Says;
};

TEST(AddressListTest, RefusesWhatIsNoSuchListNamingTheLine) {
    const std::vector<BadList> rows{
        {"Empty", "", "住所がありません"},
        {"BusinessList", "01101,\"060  \",\"0600000\",\"ﾎｯｶｲﾄﾞｳ\"\r\n", "1 行目"},
        {"BadCode", "1,\"1\",\"100-0001\",\"a\",\"b\",\"c\",\"d\",\"e\",\"f\",0,0,0,0,0,0\n", "1 行目"},
        {"SecondLine", "1,\"1\",\"1000001\",\"a\",\"b\",\"c\",\"d\",\"e\",\"f\",0,0,0,0,0,0\n\nx\n", "3 行目"},
        // A list cut short: after the town area (the ninth field), in a flag, at the carriage
        // return, or with its last record whole but no line end.
        {"CutAfterTheTownArea", Sapporo() + Sapporo().substr(0, Sapporo().find(",0,")),
         "2 行目が改行で終わっていません"},
        {"CutInTheFlags", Sapporo() + Sapporo().substr(0, Sapporo().find(",0,0,0") + 4), "2 行目が改行で"},
        {"CutAtTheCarriageReturn", Sapporo() + Sapporo().substr(0, Sapporo().size() - 1), "2 行目が改行で"},
        {"LastLineWithoutLineEnd", Sapporo() + Sapporo().substr(0, Sapporo().size() - 2), "2 行目が改行で"},
        {"CarriageReturnAlone", Sapporo() + "\r", "2 行目が改行で"},
        // A record run into the next, or with flags missing or added, in the middle of the list.
        {"TenFields", Sapporo() + Sapporo().substr(0, Sapporo().find(",0,") + 2) + "\r\n" + Sapporo(),
         "2 行目は、項目が 15 個ありません（10 個）"},
        {"SixteenFields", Sapporo() + Sapporo().substr(0, Sapporo().size() - 2) + ",0\r\n" + Sapporo(),
         "2 行目は、項目が 15 個ありません（16 個）"},
        {"TwoRecordsOnOneLine", Sapporo().substr(0, Sapporo().size() - 2) + Sapporo() + Sapporo(),
         "1 行目は、項目が 15 個ありません（29 個）"},
    };
    for (const BadList& row : rows) {
        try {
            ReadAddressList(row.Bytes, "/x/KEN_ALL.CSV");
            ADD_FAILURE() << row.Name;
        } catch (const EAddressListError& error) {
            EXPECT_NE(error.Message().find(row.Says), std::string::npos) << row.Name << ": " << error.Message();
            EXPECT_NE(error.Message().find("/x/KEN_ALL.CSV"), std::string::npos) << row.Name;
        }
    }
}

// The flags after the town area are counted by their commas where they are plain; a line is
// taken exactly when the comma-text rule splits it into 15 fields, however its flags are written.
TEST(AddressListTest, RecordTakenExactlyWhenItHasFifteenFields) {
    const std::string start = "01101,\"060  \",\"0600000\",\"ﾎｯｶｲﾄﾞｳ\",\"ｻｯﾎﾟﾛｼﾁｭｳｵｳｸ\",\"ｲｶﾆ\",\"北海道\",\"札幌市\",";
    for (const std::string town : {"\"町\"", "町", "\"町", "\"町\"\"丁\"\"\""}) {
        for (const std::string flags :
             {",0,0,0,0,0,0", ",0,0,0,0,0,", ",,,,,,", ",0,0,0,0,0", ",0,0,0,0,0,0,", " ,0,0,0,0,0,0", ",0 0,0,0,0,0",
              ",0,0,0,0,\t0", "x,0,0,0,0,0", "\"\",0,0,0,0,0", ",\"0\",0,0,0,0,0", ",0,0,0,0,0,0 ", ""}) {
            const std::string line = start + town + flags;
            CommaText::Fields fields;
            fields.Split(line);
            bool taken = true;
            try {
                ReadAddressList(line + "\n", "x");
            } catch (const EAddressListError&) {
                taken = false;
            }
            EXPECT_EQ(taken, fields.Count() == 15) << line;
        }
    }
}

// A town area continued over more lines than any of Japan Post's (9 at most) is joined up to a
// bound; a bracket still open there is refused naming the line it opened on, at once however long
// the run (joining a run once took time growing with the square of its length).
TEST(AddressListTest, ContinuedTownAreaJoinedUpToABound) {
    struct Run {
        const char* Name;
        std::size_t Lines;
        bool Closes;
        const char* Says;
    };
    const std::vector<Run> runs{
        {"LongestOfJapanPost", 9, true, nullptr},
        {"AtTheBound", 100, true, nullptr},
        {"PastTheBound", 101, true, "2 行目から始まる町域の括弧「（」が、100 行続けて読んでも閉じていません"},
        {"NeverClosing", 20000, false, "2 行目から始まる"},
    };
    for (const Run& run : runs) {
        SCOPED_TRACE(run.Name);
        std::string utf8 = Sapporo();
        std::string joined;
        for (std::size_t i = 0; i < run.Lines; ++i) {
            const std::string town = i == 0                             ? "大通西（"
                                     : i + 1 == run.Lines && run.Closes ? "９番地）"
                                                                        : std::to_string(i) + "、";
            utf8 += "01101,\"060  \",\"0600042\",\"ﾎｯｶｲﾄﾞｳ\",\"ｻｯﾎﾟﾛｼﾁｭｳｵｳｸ\",\"ｵｵﾄﾞｵﾘﾆｼ\",\"北海道\","
                    "\"札幌市中央区\",\"" +
                    town + "\",0,0,0,0,0,0\r\n";
            joined += town;
        }
        utf8 += Sapporo();
        const auto started = std::chrono::steady_clock::now();
        for (const std::string& bytes : {utf8, std::string(CodePage::Utf8ToAnsi(utf8))}) {
            try {
                const std::vector<AddressRecord> records = ReadAddressList(bytes, "/x/KEN_ALL.CSV");
                ASSERT_EQ(run.Says, nullptr);
                ASSERT_EQ(records.size(), 3U);
                EXPECT_EQ(records[1].Town, joined);
                EXPECT_EQ(records[1].ReadingTown, "ｵｵﾄﾞｵﾘﾆｼ");
            } catch (const EAddressListError& error) {
                ASSERT_NE(run.Says, nullptr) << error.Message();
                EXPECT_NE(error.Message().find(run.Says), std::string::npos) << error.Message();
            }
        }
        EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(5));
    }
}

} // namespace
