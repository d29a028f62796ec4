#include <gtest/gtest.h>

#include "addresses/AddressList.h"
#include "addresses/AddressListError.h"
#include "platform/CodePage.h"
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

// A code-page-932 list long enough to be read in several pieces: a town area continued across the
// pieces' boundary, a doubled quote, and lines longer than a piece's room, read as the same list
// written in UTF-8 (which is read without decoding).
TEST(AddressListTest, LongCodePage932ListReadAsItsUtf8Form) {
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
    const std::vector<AddressRecord> fromUtf8 = ReadAddressList(utf8, "utf_ken_all.csv");
    const std::vector<AddressRecord> fromAnsi = ReadAddressList(CodePage::Utf8ToAnsi(utf8), "KEN_ALL.CSV");
    ASSERT_EQ(fromUtf8.size(), 200U);
    EXPECT_EQ(fromUtf8[30].Town, "長町（１、２、３番地）");
    EXPECT_EQ(fromUtf8[31].Town, "短町（４、２、３番地）");
    EXPECT_EQ(fromUtf8[50].Town, "町\"五十\"");
    EXPECT_EQ(fromUtf8[71].Town, longTown);
    ASSERT_EQ(fromAnsi.size(), fromUtf8.size());
    for (std::size_t i = 0; i < fromAnsi.size(); ++i) {
        const AddressRecord& a = fromAnsi[i];
        const AddressRecord& u = fromUtf8[i];
        EXPECT_TRUE(a.Code == u.Code && a.ReadingPrefecture == u.ReadingPrefecture && a.ReadingCity == u.ReadingCity &&
                    a.ReadingTown == u.ReadingTown && a.Prefecture == u.Prefecture && a.City == u.City &&
                    a.Town == u.Town)
            << "record " << i << ": " << a.Code << " " << a.Town.substr(0, 40);
    }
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

} // namespace
