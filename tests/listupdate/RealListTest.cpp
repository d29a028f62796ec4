/*
 * Takes two real editions through the whole import: each archive is read, checked against the data
 * folder and put in place. The order matters, because the second check compares with the list that
 * the first replacement left, and the second replacement must keep that list as the previous one.
 * The test skips itself when the real files are absent.
 */
#include <gtest/gtest.h>

#include "listupdate/ListImport.h"
#include "listupdate/ListValidation.h"
#include "platform/CodePage.h"
#include "support/FileBytes.h"
#include "support/RealList.h"
#include "support/TempFolder.h"
#include "support/ZipBuilder.h"

namespace {

namespace fs = std::filesystem;

// Japan Post's February ZIP, kept beside the real list.
fs::path RealZip() {
    return RealListPath().parent_path() / "jigyosyo-2026-02-25.zip";
}

// Every record of either list lands in exactly one group.
void ExpectEveryRecordCountedOnce(const ListComparison& c) {
    // Added records exist only in the new list and removed ones only in the old. If 10 records
    // lose one and gain two, the sums are 10 = 9 + 1 and 11 = 9 + 2.
    EXPECT_EQ(c.OldCount, c.Unchanged + c.Changed.size() + c.Moved.size() + c.Removed.size());
    EXPECT_EQ(c.NewCount, c.Unchanged + c.Changed.size() + c.Moved.size() + c.Added.size());
}

// Japan Post's February ZIP as published, replaced by the July list packed into a ZIP by libzip.
TEST(RealListTest, ImportsJapanPostsZipAndThenANewerEdition) {
    if (!HasRealList() || !fs::exists(RealZip())) {
        GTEST_SKIP() << "Japan Post's list is not in " << RealListPath().parent_path();
    }
    TempFolder folder;
    folder.MakeDataFolder();
    const UpdateTarget data(folder.Data());

    const ListSource february = ListSourceReader::ReadFile(RealZip().string());
    EXPECT_EQ(february.Bytes.size(), 3120378u);
    EXPECT_EQ(february.Date, (EditionDate{2026, 2, 25}));
    CheckedList first = ListImport::Check(february, data);
    EXPECT_EQ(first.Comparison.Added.size(), first.RecordCount) << "no current list: everything is new";
    ListImport::Replace(first, data);
    EXPECT_EQ(ReadBytes(folder.Data() / "JIGYOSYO.CSV"), february.Bytes);

    const std::string july = ReadBytes(RealListPath());
    // The date given to this member is what the reader returns as the edition, and so what the
    // data line below shows.
    BuildZip(folder.Path() / "july.zip", {{"JIGYOSYO.CSV", july, LocalNoon(2026, 7, 31)}});
    const CheckedList second =
        ListImport::Check(ListSourceReader::ReadFile((folder.Path() / "july.zip").string()), data);
    EXPECT_EQ(second.RecordCount, 22419u);
    EXPECT_EQ(second.DataLine(), CodePage::Utf8ToAnsi("データ：日本郵便 2026年7月31日版（22,419件）"));
    EXPECT_EQ(second.Comparison.OldCount, first.RecordCount);
    EXPECT_FALSE(second.Comparison.NoChange());
    ExpectEveryRecordCountedOnce(second.Comparison);
    ListImport::Replace(second, data);
    EXPECT_EQ(ReadBytes(folder.Data() / "JIGYOSYO.CSV"), july);
    EXPECT_EQ(ReadBytes(folder.Data() / "JIGYOSYO.previous.CSV"), february.Bytes);
}

} // namespace
