/*
 * Splits the real list in a temporary program folder, then opens every prefecture file through the
 * index and holds it against the list it came from. It is skipped where the list is not installed.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <map>

#include "ListCache.h"
#include "datastore/SearchProgram.h"
#include "support/RealList.h"
#include "support/ReportRecorder.h"
#include "support/TempFolder.h"

namespace {

namespace fs = std::filesystem;

// Japan Post's real list: 47 prefectures, each in one file whose index range holds its codes,
// every record in exactly one file.
TEST(RealListTest, SplitsIntoFortySevenPrefecturesHoldingEveryRecordOnce) {
    if (!HasRealList()) {
        GTEST_SKIP() << "Japan Post's list is not at " << RealListPath();
    }
    TempFolder folder;
    ReportRecorder recorder;
    folder.MakeDataFolder();
    fs::copy_file(RealListPath(), folder.List());
    SearchProgram store(recorder, folder.Path().string());
    const std::string names = store.SplitByPrefecture();
    ASSERT_TRUE(recorder.Reports().empty());

    const StringList& index = store.GetPrefectureIndex();
    ASSERT_EQ(index.Count(), 47u);
    EXPECT_EQ(std::count(names.begin(), names.end(), '\n'), 47);
    EXPECT_EQ(std::distance(fs::directory_iterator(ListCache(folder)), fs::directory_iterator()), 47);

    std::size_t records = 0;
    StringList indexFields;
    StringList recordFields;
    for (const std::string& line : index.Lines()) {
        indexFields.SetCommaText(line);
        StringList file;
        file.LoadFromFile(store.PrefectureFilePath(std::string(indexFields[2])));
        for (const std::string& record : file.Lines()) {
            recordFields.SetCommaText(record);
            // The codes are compared as text, which agrees with their numeric order as long as
            // they all have the same number of digits.
            EXPECT_GE(recordFields[0], indexFields[0]);
            EXPECT_LE(recordFields[0], indexFields[1]);
        }
        records += file.Count();
    }
    // A record that was lost makes the sum too small, and one written twice makes it too large.
    EXPECT_EQ(records, store.GetSourceLines().Count());
}

} // namespace
