/*
 * Runs the store's lookups against a small split list and checks both what they answer and what
 * they report. The fixture writes eight records and splits them before each test; tests that need
 * odd or damaged data then overwrite a prefecture's cache file, since the lookups read those files
 * and not the list. GetCities loads one prefecture, and GetPlaces and FindPostalCode work on
 * whatever was loaded last, so their tests call it first. SearchByPostalCode picks files by the
 * index ranges the split recorded, and it too leaves its last file loaded.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <sys/stat.h>
#include <thread>

#include "ListCache.h"
#include "datastore/SearchProgram.h"
#include "platform/CodePage.h"
#include "platform/Exception.h"
#include "support/FileBytes.h"
#include "support/ListRecord.h"
#include "support/NamedCase.h"
#include "support/ReportRecorder.h"
#include "support/TempFolder.h"

namespace {

namespace fs = std::filesystem;

std::string U(const std::string& ansi) {
    return CodePage::AnsiToUtf8(ansi);
}
std::string A(std::string_view utf8) {
    return CodePage::Utf8ToAnsi(utf8);
}

// 東京都 holds the cities A, A, B, A in this order of lines; 神奈川県's range overlaps 東京都's.
class LookupTest : public ::testing::Test {
protected:
    // The split has to run before a lookup, as it makes the cache files and the index. The ranges
    // it records are 1000005 to 1050014 for 東京都 and 1000014 to 2200013 for 神奈川県, so 1000014 falls
    // into both and 1000006 only into the first.
    void SetUp() override {
        folder.WriteList({
            ListRecord("東京都", "千代田区", "丸の内", "１丁目", "甲商事", "1000005"),
            ListRecord("東京都", "千代田区", "大手町", "２丁目", "乙銀行", "1008001"),
            ListRecord("東京都", "港区", "芝", "１番", "丙電気", "1050014"),
            ListRecord("東京都", "千代田区", "永田町", "", "丁会館", "1000014"),
            ListRecord("神奈川県", "横浜市西区", "みなとみらい", "", "戊", "2200012"),
            ListRecord("神奈川県", "横浜市西区", "みなとみらい", "", "戊", "2200013"),
            ListRecord("神奈川県", "横浜市西区", "みなとみらい", "", "戊", "2200012"),
            ListRecord("神奈川県", "川崎市", "宮本町", "", "己", "1000014"),
        });
        store = std::make_unique<SearchProgram>(recorder, folder.Path().string());
        store->SplitByPrefecture();
    }

    // The order matters: members are destroyed from the last up, so the store goes first, while
    // the recorder it was given and the folder whose cache it removes still exist.
    TempFolder folder;
    ReportRecorder recorder;
    std::unique_ptr<SearchProgram> store;
};

// Only neighbouring equals are merged. 東京都's lines read A, A, B, A, so A appears again after B;
// 神奈川県 has three equal lines in a row and gives that city once.
TEST_F(LookupTest, GetCitiesListsEachRunOfEqualCitiesOnce) {
    EXPECT_EQ(U(store->GetCities(A("東京都"))), "千代田区\n港区\n千代田区\n");
    EXPECT_EQ(U(store->GetCities(A("神奈川県"))), "横浜市西区\n川崎市\n");
    EXPECT_TRUE(recorder.Reports().empty());
}

// The record at 永田町 belongs to 千代田区 too, but it follows 港区's line and so is not in the answer. A
// city that is absent, or an empty name, gives an empty answer and not an exception.
TEST_F(LookupTest, GetPlacesReturnsTheFirstRunOfTheCityOnly) {
    store->GetCities(A("東京都"));
    EXPECT_EQ(U(store->GetPlaces(A("千代田区"))), "丸の内１丁目　甲商事\n大手町２丁目　乙銀行\n");
    EXPECT_EQ(U(store->GetPlaces(A("港区"))), "芝１番　丙電気\n");
    EXPECT_EQ(store->GetPlaces(A("新宿区")), "");
    EXPECT_EQ(store->GetPlaces(""), "");
}

struct FindCase {
    const char* City;
    const char* Place;
    const char* Expected;
};

// GoogleTest finds this by argument-dependent lookup and prints the case with it when a test
// fails; without it the struct would be shown as raw bytes, which here are only pointers.
void PrintTo(const FindCase& c, std::ostream* out) {
    *out << c.City << " / " << c.Place;
}

class FindPostalCodeTest : public LookupTest, public ::testing::WithParamInterface<FindCase> {};

TEST_P(FindPostalCodeTest, ReturnsEveryCodeOfThePlaceEntryOnce) {
    store->GetCities(A("神奈川県"));
    const std::string result = store->FindPostalCode(A(GetParam().City), A(GetParam().Place));
    EXPECT_EQ(U(result), GetParam().Expected);
}

// The first place has the codes 2200012, 2200013 and 2200012 again, which become two codes joined
// by a line break. In the third case city and place both exist, but in no common record, so
// nothing matches.
INSTANTIATE_TEST_SUITE_P(Cases, FindPostalCodeTest,
                         ::testing::Values(FindCase{"横浜市西区", "みなとみらい　戊", "2200012\r\n2200013"},
                                           FindCase{"川崎市", "宮本町　己", "1000014"},
                                           FindCase{"川崎市", "みなとみらい　戊", "該当なし！"},
                                           FindCase{"", "", "該当なし！"}));

TEST_F(LookupTest, FindPostalCodeSkipsEmptyCodes) {
    WriteBytes(ListCache(folder) / "東京都.dat", A(",港区,芝　甲\r\n1050014,港区,芝　甲\r\n,港区,芝　乙\r\n"));
    store->GetCities(A("東京都"));
    EXPECT_EQ(store->FindPostalCode(A("港区"), A("芝　甲")), "1050014");
    EXPECT_EQ(store->FindPostalCode(A("港区"), A("芝　乙")), SearchProgram::NoMatch);
}

TEST_F(LookupTest, SearchByPostalCodeSearchesEveryPrefectureWhoseRangeHoldsTheCode) {
    EXPECT_EQ(U(store->SearchByPostalCode("1000014")), "東京都千代田区永田町　丁会館\r\n神奈川県川崎市宮本町　己");
    EXPECT_EQ(U(store->GetPlaces(A("川崎市"))), "宮本町　己\n") << "WorkLines holds the last file searched";
    // Two records carry this code with the same text and both are listed, so the search by code
    // does not drop repeats as FindPostalCode does.
    EXPECT_EQ(U(store->SearchByPostalCode("2200012")), "神奈川県横浜市西区みなとみらい　戊\r\n"
                                                       "神奈川県横浜市西区みなとみらい　戊");
    EXPECT_TRUE(recorder.Reports().empty());
}

TEST_F(LookupTest, SearchByPostalCodeRangeEndsAndMisses) {
    EXPECT_EQ(U(store->SearchByPostalCode("1000005")), "東京都千代田区丸の内１丁目　甲商事");
    EXPECT_EQ(U(store->SearchByPostalCode("2200013")), "神奈川県横浜市西区みなとみらい　戊");
    store->GetCities(A("東京都"));
    EXPECT_EQ(store->SearchByPostalCode("1000006"), SearchProgram::NoMatch) << "in range, carried by none";
    EXPECT_EQ(store->SearchByPostalCode(""), SearchProgram::NoMatch);
    EXPECT_EQ(store->SearchByPostalCode("9999999"), SearchProgram::NoMatch);
    EXPECT_EQ(U(store->GetCities(A("神奈川県"))), "横浜市西区\n川崎市\n");
}

// The failed load leaves the lines of 東京都 in place, so the answer is its cities and not an empty
// string; only the report shows that the file was missing.
TEST_F(LookupTest, GetCitiesReportsAMissingFileAndAnswersFromWhatWasLoaded) {
    store->GetCities(A("東京都"));
    fs::remove(ListCache(folder) / "神奈川県.dat");
    EXPECT_EQ(U(store->GetCities(A("神奈川県"))), "千代田区\n港区\n千代田区\n");
    ASSERT_EQ(recorder.Reports().size(), 1u);
    EXPECT_EQ(recorder.Reports()[0].Owner, ReportOwner::Window);
    EXPECT_EQ(recorder.Reports()[0].Text, "ファイル " + (ListCache(folder) / "神奈川県.dat").string() +
                                              " は開けません。 指定されたファイルが見つかりません。 \n\n"
                                              "例外（EFOpenError）が発生したため、アプリケーションを終了します！");
    EXPECT_EQ(recorder.Terminations(), 1);
}

// 東京都 is searched before the missing file is met, so its record is already found and is returned
// along with the report.
TEST_F(LookupTest, SearchByPostalCodeReportsAMissingFileAndReturnsWhatItFound) {
    fs::remove(ListCache(folder) / "神奈川県.dat");
    EXPECT_EQ(U(store->SearchByPostalCode("1000014")), "東京都千代田区永田町　丁会館");
    ASSERT_EQ(recorder.Reports().size(), 1u);
    EXPECT_EQ(recorder.Reports()[0].Owner, ReportOwner::Window);
    EXPECT_EQ(recorder.Terminations(), 1);
}

// A record needs as many fields as the lookup reads. With two fields GetCities works, while
// GetPlaces and FindPostalCode need the third and throw; GetPlaces for 港区 does not get that far,
// since no city matches. With one field GetCities throws as well. These exceptions reach the
// caller and nothing is recorded.
TEST_F(LookupTest, ShortRecordsEscapeTheUnguardedLookups) {
    WriteBytes(ListCache(folder) / "東京都.dat", A("1000005,千代田区\r\n"));
    EXPECT_EQ(U(store->GetCities(A("東京都"))), "千代田区\n");
    EXPECT_THROW(store->GetPlaces(A("千代田区")), EStringListError);
    EXPECT_THROW(store->FindPostalCode(A("千代田区"), A("x")), EStringListError);
    EXPECT_EQ(store->GetPlaces(A("港区")), "");
    WriteBytes(ListCache(folder) / "東京都.dat", A("1000005\r\n"));
    EXPECT_THROW(store->GetCities(A("東京都")), EStringListError);
    EXPECT_TRUE(recorder.Reports().empty());
}

// 東京都's whole cache file, as the search for 1000014 meets it: a record's first field is the code
// however it is written, and a record that stops short is reported with nothing half-built.
struct CodeLineCase : NamedCase {
    const char* File;
    const char* Expected;
    bool Reported;
};

class CodeLineTest : public LookupTest, public ::testing::WithParamInterface<CodeLineCase> {};

// Rewriting the file leaves the index as the split made it, so 1000014 is still in 東京都's range and
// the file is searched whatever it now holds.
TEST_P(CodeLineTest, SearchByPostalCodeReadsTheFirstFieldAsTheSplitDoes) {
    WriteBytes(ListCache(folder) / "東京都.dat", A(GetParam().File));
    EXPECT_EQ(U(store->SearchByPostalCode("1000014")), GetParam().Expected);
    ASSERT_EQ(recorder.Reports().size(), GetParam().Reported ? 1u : 0u);
    if (GetParam().Reported) {
        EXPECT_NE(recorder.Reports()[0].Text.find("（EStringListError）"), std::string::npos);
    }
}

constexpr const char* BothRecords = "東京都千代田区永田町　丁会館\r\n神奈川県川崎市宮本町　己";

// 10000145 begins with the wanted seven digits but is another code, so only 神奈川県's record is
// found. A short record ends the whole search: the answer is no match even though 神奈川県 holds the
// code as well.
INSTANTIATE_TEST_SUITE_P(
    Lines, CodeLineTest,
    ::testing::Values(CodeLineCase{"CodeThenComma", "1000014,千代田区,永田町　丁会館\r\n", BothRecords, false},
                      CodeLineCase{"CodeThenBlank", "1000014 ,千代田区,永田町　丁会館\r\n", BothRecords, false},
                      CodeLineCase{"BlankThenCode", " 1000014,千代田区,永田町　丁会館\r\n", BothRecords, false},
                      CodeLineCase{"QuotedCode", "\"1000014\",千代田区,永田町　丁会館\r\n", BothRecords, false},
                      CodeLineCase{"LongerCode", "10000145,千代田区,永田町　丁会館\r\n", "神奈川県川崎市宮本町　己",
                                   false},
                      CodeLineCase{"ShortRecord", "1000014,千代田区\r\n", "該当なし！", true},
                      CodeLineCase{"OnlyTheCode", "1000014\r\n", "該当なし！", true},
                      CodeLineCase{"OnlyTheCodeWithoutLineBreak", "1000014", "該当なし！", true}),
    CaseName());

struct FileChange : NamedCase {
    void (*Change)(const fs::path& file);
    const char* Cities;
    int Reports;
};

class ChangedFileTest : public LookupTest, public ::testing::WithParamInterface<FileChange> {};

// A prefecture file kept from an earlier lookup is used again only while it is the same file:
// a change of any kind between two lookups is seen as if the file were read afresh.
TEST_P(ChangedFileTest, ChangeBetweenTwoLookupsIsSeen) {
    const fs::path file = ListCache(folder) / "神奈川県.dat";
    // Long enough after the split that the file's version is settled and kept.
    std::this_thread::sleep_for(std::chrono::milliseconds(120));
    ASSERT_EQ(U(store->GetCities(A("神奈川県"))), "横浜市西区\n川崎市\n");
    ASSERT_EQ(U(store->GetCities(A("神奈川県"))), "横浜市西区\n川崎市\n");
    // Loads another prefecture, so that a file which cannot be read leaves 東京都's cities as the
    // answer, and those of a kept 神奈川県 would stand out.
    store->GetCities(A("東京都"));
    GetParam().Change(file);
    EXPECT_EQ(U(store->GetCities(A("神奈川県"))), GetParam().Cities);
    EXPECT_EQ(static_cast<int>(recorder.Reports().size()), GetParam().Reports);
}

INSTANTIATE_TEST_SUITE_P(
    Changes, ChangedFileTest,
    ::testing::Values(FileChange{"SameSizeInPlace",
                                 [](const fs::path& file) {
                                     // Both names take six bytes in code page 932, so the file's
                                     // size stays the same.
                                     std::string bytes = ReadBytes(file);
                                     bytes.replace(bytes.find(A("川崎市")), A("川崎市").size(), A("川口市"));
                                     // Opening for reading and writing does not truncate or
                                     // replace the file, so its inode stays and the bytes are
                                     // written over the old ones.
                                     std::fstream(file, std::ios::in | std::ios::out | std::ios::binary) << bytes;
                                 },
                                 "横浜市西区\n川口市\n", 0},
                      // Same inode, same size, the modification time put back: only the change
                      // time tells this version from the one kept.
                      FileChange{"SameSizeInPlaceWithTheModificationTimeRestored",
                                 [](const fs::path& file) {
                                     struct stat before {};
                                     ::stat(file.c_str(), &before);
                                     std::string bytes = ReadBytes(file);
                                     bytes.replace(bytes.find(A("川崎市")), A("川崎市").size(), A("川口市"));
                                     std::fstream(file, std::ios::in | std::ios::out | std::ios::binary) << bytes;
                                     // Putting these two times back still leaves a trace:
                                     // utimensat itself moves the change time on, and that one
                                     // cannot be set to a chosen value.
                                     const timespec times[2] = {before.st_atim, before.st_mtim};
                                     ::utimensat(AT_FDCWD, file.c_str(), times, 0);
                                 },
                                 "横浜市西区\n川口市\n", 0},
                      FileChange{"ReplacedByRename",
                                 [](const fs::path& file) {
                                     WriteBytes(file.string() + ".new", A("1,大和市,x\r\n"));
                                     fs::rename(file.string() + ".new", file);
                                 },
                                 "大和市\n", 0},
                      FileChange{"Removed", [](const fs::path& file) { fs::remove(file); },
                                 "千代田区\n港区\n千代田区\n", 1},
                      FileChange{"ReplacedByAFifo",
                                 [](const fs::path& file) {
                                     // Opening a FIFO for reading normally waits for a writer, and
                                     // there is none here, so the lookup must report the file and
                                     // not hang.
                                     fs::remove(file);
                                     ::mkfifo(file.c_str(), 0644);
                                 },
                                 "千代田区\n港区\n千代田区\n", 1}),
    CaseName());

// Lines whose first fields are not plain (quoted, after blanks, empty, a comma last) are split as
// every line once was; the lookups give the comma-text rule's fields for them.
TEST_F(LookupTest, LinesThatAreNotPlainAreSplitByTheRule) {
    WriteBytes(ListCache(folder) / "東京都.dat", A("1,区,a b\r\n"
                                                   "\"2\",区,c\r\n"
                                                   "3 ,区,d\r\n"
                                                   "4,\"区\",\"e,f\"\r\n"
                                                   "5, 区,g\r\n"
                                                   "6,区,\r\n"
                                                   "7,区,\"h\"\"i\"\r\n"
                                                   "8,,j\r\n"
                                                   "9,区,a\r\n"));
    EXPECT_EQ(U(store->GetCities(A("東京都"))), "区\n\n区\n");
    // In the first line the blank ends the third field, leaving a. Quotes keep the comma in e,f, a
    // doubled quote stands for one in h"i, and the sixth line ends after a comma and so has an
    // empty place.
    EXPECT_EQ(U(store->GetPlaces(A("区"))), "a\nc\nd\ne,f\ng\n\nh\"i\n");
    EXPECT_EQ(U(store->FindPostalCode(A("区"), A("a"))), "1\r\n9");
    EXPECT_EQ(U(store->FindPostalCode(A("区"), A("e,f"))), "4");
    EXPECT_EQ(U(store->FindPostalCode(A("区"), "")), "6");
    EXPECT_EQ(U(store->FindPostalCode(A("区"), A("h\"i"))), "7");
    EXPECT_EQ(U(store->FindPostalCode("", A("j"))), "8");
}

// A prefecture the split did not write is answered with nothing, whatever file carries its name
// and whichever prefecture was asked for before; the places that follow are none either.
TEST_F(LookupTest, PrefectureTheListLacksHasNoCities) {
    // These decoys lie where a name used as a path could lead: outside the cache folder, under its
    // encoded name, and inside the list's own folder. Reading one would show 秘密 as a city.
    WriteBytes(folder.Data() / "secret.dat", A("1,秘密,x\r\n"));
    WriteBytes(folder.Cache() / "%2E%2E%2Fsecret.dat", A("1,秘密,x\r\n"));
    WriteBytes(ListCache(folder) / "火星.dat", A("1,秘密,x\r\n"));
    for (const char* prefecture : {"../secret", "火星"}) {
        // Loads 神奈川県 before each unknown name, so that lines left over from it would show up in
        // the answer for 川崎市.
        EXPECT_EQ(U(store->GetCities(A("神奈川県"))), "横浜市西区\n川崎市\n");
        EXPECT_EQ(U(store->GetCities(A(prefecture))), "") << prefecture;
        EXPECT_EQ(U(store->GetPlaces(A("川崎市"))), "") << prefecture;
        EXPECT_EQ(U(store->GetPlaces(A("秘密"))), "") << prefecture;
    }
    EXPECT_TRUE(recorder.Reports().empty());
}

} // namespace
