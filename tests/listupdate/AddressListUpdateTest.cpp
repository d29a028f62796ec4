#include <gtest/gtest.h>

#include "ErrorOf.h"
#include "addresses/AddressBook.h"
#include "datastore/AddressListLocation.h"
#include "listupdate/AddressListImport.h"
#include "listupdate/ListImport.h"
#include "listupdate/ListUpdateError.h"
#include "support/SmallLists.h"
#include "support/ZipBuilder.h"

namespace {

namespace fs = std::filesystem;

// One record of the ordinary codes' list in its 15-field form, as UTF-8 text.
std::string Place(std::string_view code, std::string_view city, std::string_view town) {
    std::string line = "13101,\"100  \",\"";
    line.append(code).append("\",\"ﾄｳｷｮｳﾄ\",\"ﾁﾖﾀﾞｸ\",\"ﾏﾁ\",\"東京都\",\"").append(city).append("\",\"");
    return line.append(town).append("\",0,0,0,0,0,0");
}

// The same lines in UTF-8, LF-ended, as utf_ken_all.csv is.
std::string Utf8Bytes(std::initializer_list<std::string> lines) {
    std::string bytes;
    for (const std::string& line : lines) {
        bytes += line + "\n";
    }
    return bytes;
}

const std::string OldKenAll = ListBytes({Place("1000001", "千代田区", "千代田"), Place("1000002", "千代田区", "皇居外苑"),
                                         Place("1000003", "千代田区", "一ツ橋")});
// 1000001 kept, 1000002 changed, 1000003 removed, 1000004 and 1000005 added.
const std::initializer_list<std::string> NewLines = {Place("1000001", "千代田区", "千代田"),
                                                     Place("1000002", "千代田区", "皇居外苑（新）"),
                                                     Place("1000004", "千代田区", "大手町"),
                                                     Place("1000005", "千代田区", "丸の内")};

class AddressListUpdateTest : public testing::Test {
protected:
    void SetUp() override {
        folder_.MakeDataFolder();
        WriteBytes(Data() / "KEN_ALL.CSV", OldKenAll);
    }
    fs::path Data() const { return folder_.Data(); }
    UpdateTarget Target() const { return UpdateTarget(Data().string()); }

    TempFolder folder_;
};

// ken_all.zip as Japan Post ships it: recognised by its content, compared by code, put in place
// with the list replaced kept, and the index built for the old list is not used for the new one.
TEST_F(AddressListUpdateTest, ZipReplacesTheListAndTheIndexFollows) {
    const std::string cache = (folder_.Path() / "cache").string();
    fs::create_directory(cache);
    EXPECT_EQ(AddressBook::Open((Data() / "KEN_ALL.CSV").string(), cache).Places("1000003").size(), 1u);

    const std::string zip = BuildZip(folder_.Path() / "ken_all.zip",
                                     {{"KEN_ALL.CSV", ListBytes(NewLines), LocalNoon(2026, 1, 30)}});
    ListSource source = ListSourceReader::FromZip(zip);
    ASSERT_TRUE(AddressListImport::IsAddressList(source.Bytes));
    const CheckedAddressList checked = AddressListImport::Check(std::move(source), Target());
    EXPECT_STREQ(checked.FileName, "KEN_ALL.CSV");
    EXPECT_EQ(AddressListImport::Summary(checked.Changes), "地域の郵便番号：追加 2、削除 1、変更 1（全 4 件、4 番号）");
    // Counts are grouped by thousands, as the window writes them.
    EXPECT_EQ(AddressListImport::Summary({120600, 120645, 124508, 1200, 1155, 34}),
              "地域の郵便番号：追加 1,200、削除 1,155、変更 34（全 124,508 件、120,645 番号）");

    EXPECT_EQ(AddressListImport::Replace(checked, Target()), "KEN_ALL.previous.CSV");
    EXPECT_EQ(ReadBytes(Data() / "KEN_ALL.CSV"), ListBytes(NewLines));
    EXPECT_EQ(ReadBytes(Data() / "KEN_ALL.previous.CSV"), OldKenAll);

    const AddressBook book = AddressBook::Open((Data() / "KEN_ALL.CSV").string(), cache);
    EXPECT_FALSE(book.IndexReused());
    EXPECT_TRUE(book.Places("1000003").empty());
    ASSERT_EQ(book.Places("1000002").size(), 1u);
    EXPECT_EQ(book.Places("1000002")[0].Town, "皇居外苑（新）");
    for (const fs::directory_entry& entry : fs::directory_iterator(Data())) {
        EXPECT_EQ(entry.path().filename().string().find(".new."), std::string::npos) << entry.path();
    }
}

// utf_ken_all.csv replacing KEN_ALL.CSV: the code page 932 list moves aside, so whoever looks for
// either name finds the new list.
TEST_F(AddressListUpdateTest, Utf8ListTakesThePlaceOfTheCodePageList) {
    const std::string utf8 = Utf8Bytes(NewLines);
    const std::string zip =
        BuildZip(folder_.Path() / "utf_ken_all.zip", {{"utf_ken_all.csv", utf8, LocalNoon(2026, 1, 30)}});
    const CheckedAddressList checked = AddressListImport::Check(ListSourceReader::FromZip(zip), Target());
    EXPECT_STREQ(checked.FileName, "utf_ken_all.csv");
    EXPECT_EQ(checked.Changes.Changed, 1u);
    EXPECT_EQ(AddressListImport::Replace(checked, Target()), "KEN_ALL.previous.CSV");

    EXPECT_FALSE(fs::exists(Data() / "KEN_ALL.CSV"));
    EXPECT_EQ(ReadBytes(Data() / "KEN_ALL.previous.CSV"), OldKenAll);
    EXPECT_EQ(ReadBytes(Data() / "utf_ken_all.csv"), utf8);
    DataLocation location;
    location.ListPath = (Data() / "JIGYOSYO.CSV").string();
    EXPECT_EQ(AddressListPath(location), (Data() / "utf_ken_all.csv").string());
}

// Each code the new list adds, removes or changes is listed once, in code order, with its places
// in each list: a code of several town areas, as many of Japan Post's are, is one entry.
TEST_F(AddressListUpdateTest, ChangedCodesAreListedWithTheirPlaces) {
    WriteBytes(Data() / "KEN_ALL.CSV",
               ListBytes({Place("1000002", "千代田区", "皇居外苑"), Place("1000003", "千代田区", "一ツ橋"),
                          Place("1000006", "千代田区", "大手町"), Place("1000006", "千代田区", "丸の内")}));
    const std::string fresh =
        ListBytes({Place("1000001", "千代田区", "千代田"), Place("1000002", "千代田区", "皇居外苑"),
                   Place("1000006", "千代田区", "大手町"), Place("1000006", "千代田区", "有楽町")});
    const CheckedAddressList checked = AddressListImport::Check(ListSource{fresh, EditionDate{2026, 3, 31}}, Target());
    std::vector<std::vector<std::string>> listed;
    for (const AddressCodeChange& change : checked.ChangedCodes) {
        listed.push_back({change.Code, change.Old, change.New});
    }
    const std::vector<std::vector<std::string>> expected = {
        {"1000001", "", "東京都千代田区千代田"},
        {"1000003", "東京都千代田区一ツ橋", ""},
        {"1000006", "東京都千代田区大手町、東京都千代田区丸の内", "東京都千代田区大手町、東京都千代田区有楽町"},
    };
    EXPECT_EQ(listed, expected);
    EXPECT_EQ(std::tie(checked.Changes.Added, checked.Changes.Removed, checked.Changes.Changed),
              std::make_tuple(1u, 1u, 1u));
    EXPECT_EQ(checked.CurrentRecords, 4u);
    EXPECT_FALSE(checked.CurrentIsSample);
}

struct RefusedCase {
    const char* Name;
    std::string Bytes;
    bool Shaped;
    std::string Message;
};

// A list that is not one of ordinary codes, or that cannot be read, is refused with its line and
// the list in use stays.
TEST_F(AddressListUpdateTest, RefusesWhatItCannotRead) {
    const std::vector<RefusedCase> cases = {
        {"business list", ListBytes({Record("東京都", "千代田区", "丸の内", "１丁目", "株式会社Ａ", "1008001")}), false,
         "新しいデータを使えません。1 行目が、日本郵便の KEN_ALL.CSV / utf_ken_all.csv の形式ではありません。"},
        {"short second line", ListBytes({Place("1000001", "千代田区", "千代田"), "13101,\"100  \",\"1000002\""}), true,
         "新しいデータを使えません。郵便番号データ（住所）の新しいデータ の 2 行目は、項目が 15 個ありません（3 個）。"
         "日本郵便から取得したファイルを置き直してください。"},
    };
    for (const RefusedCase& c : cases) {
        SCOPED_TRACE(c.Name);
        EXPECT_EQ(AddressListImport::IsAddressList(c.Bytes), c.Shaped);
        EXPECT_EQ(ErrorOf([&] { AddressListImport::Check(ListSource{c.Bytes, {}}, Target()); }), c.Message);
        EXPECT_EQ(ReadBytes(Data() / "KEN_ALL.CSV"), OldKenAll);
    }
}

// Where only the business list can be replaced (the update dialog), the ordinary codes' list is
// named for what it is rather than refused as a malformed business list.
TEST_F(AddressListUpdateTest, TheBusinessListCheckNamesTheOrdinaryList) {
    EXPECT_EQ(ErrorOf([&] { ListImport::Check(ListSource{ListBytes(NewLines), {}}, Target()); }),
              "このファイルは地域の郵便番号のデータ（ken_all.zip / KEN_ALL.CSV）です。ここでは事業所のデータ"
              "（jigyosyo.zip）だけを置き換えられます。地域の郵便番号のデータは miltea-lookup update で置き換えてください。");
}

} // namespace
