#include <gtest/gtest.h>

#include "ZipBuilder.h"
#include "listupdate/ListImport.h"
#include "listupdate/ListValidation.h"
#include "support/TestFolder.h"

namespace {

namespace fs = std::filesystem;

const fs::path RealList = fs::path(MILTEA_SHARED_DATA) / "JIGYOSYO.CSV";
const fs::path RealZip = fs::path(MILTEA_SHARED_DATA) / "jigyosyo-2026-02-25.zip";

// Every record of either list lands in exactly one group.
void ExpectEveryRecordCountedOnce(const ListComparison& c) {
    EXPECT_EQ(c.OldCount, c.Unchanged + c.Changed.size() + c.Moved.size() + c.Removed.size());
    EXPECT_EQ(c.NewCount, c.Unchanged + c.Changed.size() + c.Moved.size() + c.Added.size());
}

// Japan Post's February ZIP as published, replaced by the July list packed into a ZIP by libzip.
TEST(RealListTest, ImportsJapanPostsZipAndThenANewerEdition) {
    if (!fs::exists(RealList) || !fs::exists(RealZip)) {
        GTEST_SKIP() << "Japan Post's list is not in " << MILTEA_SHARED_DATA;
    }
    TestFolder folder;
    const std::string data = folder.Data().string();

    const ListSource february = ListSourceReader::ReadFile(RealZip.string());
    EXPECT_EQ(february.Bytes.size(), 3120378u);
    EXPECT_EQ(february.Date, (EditionDate{2026, 2, 25}));
    CheckedList first = ListImport::Check(february, data);
    EXPECT_EQ(first.Comparison.Added.size(), first.RecordCount) << "no current list: everything is new";
    ListImport::Replace(first, data);
    EXPECT_EQ(TestFolder::ReadBytes(folder.Data() / "JIGYOSYO.CSV"), february.Bytes);

    const std::string july = TestFolder::ReadBytes(RealList);
    BuildZip(folder.Root() / "july.zip", {{"JIGYOSYO.CSV", july, LocalNoon(2026, 7, 31)}});
    const CheckedList second =
        ListImport::Check(ListSourceReader::ReadFile((folder.Root() / "july.zip").string()), data);
    EXPECT_EQ(second.RecordCount, 22419u);
    EXPECT_EQ(second.DataLine(), CodePage::Utf8ToAnsi("データ：日本郵便 2026年7月31日版（22,419件）"));
    EXPECT_EQ(second.Comparison.OldCount, first.RecordCount);
    EXPECT_FALSE(second.Comparison.NoChange());
    ExpectEveryRecordCountedOnce(second.Comparison);
    ListImport::Replace(second, data);
    EXPECT_EQ(TestFolder::ReadBytes(folder.Data() / "JIGYOSYO.CSV"), july);
    EXPECT_EQ(TestFolder::ReadBytes(folder.Data() / "JIGYOSYO.previous.CSV"), february.Bytes);
}

} // namespace
