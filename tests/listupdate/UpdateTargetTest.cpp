// An update into the user's own data folder, where the program's data folder cannot be written.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include "listupdate/AboutText.h"
#include "listupdate/ListImport.h"
#include "support/SmallLists.h"

namespace {

namespace fs = std::filesystem;

// Works with two folders: the program's data folder, filled here with a list of three records and
// an about.dat of three lines, and the user's own folder, which is only a path until a replacement
// makes it.
class UpdateTargetTest : public ::testing::Test {
protected:
    void SetUp() override {
        folder.MakeDataFolder();
        WriteBytes(folder.Data() / "JIGYOSYO.CSV", SmallList());
        WriteBytes(folder.Data() / "about.dat", "Version 5.0.0\r\nold edition\r\nthird line\r\n");
    }

    UpdateTarget Target() const {
        return UpdateTarget((folder.Path() / "home/.local/share/miltea").string(), folder.Data().string());
    }
    // Shares one record with SmallList(), 株式会社Ａ. Compared with that list it therefore gives one
    // record added (株式会社Ｄ) and two removed (株式会社Ｂ and 株式会社Ｃ).
    static std::string NewList() {
        return ListBytes({Record("東京都", "千代田区", "丸の内", "１丁目", "株式会社Ａ", "1008001"),
                          Record("北海道", "札幌市中央区", "北一条西", "２丁目", "株式会社Ｄ", "0608001")});
    }
    static ListSource Source(std::string bytes) {
        ListSource source;
        source.Bytes = std::move(bytes);
        source.Date = EditionDate{2026, 5, 26};
        return source;
    }

    TempFolder folder;
};

TEST_F(UpdateTargetTest, FirstUpdateComparesWithTheProgramsListAndWritesTheUsersFolderOnly) {
    const CheckedList checked = ListImport::Check(Source(NewList()), Target());
    EXPECT_EQ(checked.Comparison.OldCount, 3u) << "compared with the list in use";
    EXPECT_EQ(checked.Comparison.Added.size(), 1u);
    EXPECT_EQ(checked.Comparison.Removed.size(), 2u);
    EXPECT_FALSE(fs::exists(Target().Folder)) << "nothing is made before the replacement";

    ListImport::Replace(checked, Target());
    const fs::path own = Target().Folder;
    EXPECT_EQ(ReadBytes(own / "JIGYOSYO.CSV"), NewList());
    // Built from the program's about.dat: the second line gives way to the data line of the new
    // edition, the third is carried over, and the mark of the new list goes at the end.
    EXPECT_EQ(ReadBytes(own / "about.dat"), "Version 5.0.0\r\n" +
                                                CodePage::Utf8ToAnsi("データ：日本郵便 2026年5月26日版（2件）") +
                                                "\r\nthird line\r\n" + ListMark(NewList()) + "\r\n");
    struct stat status {};
    ASSERT_EQ(::stat(own.c_str(), &status), 0);
    EXPECT_EQ(status.st_mode & 0777, 0700u) << "the user's folder is private";
    EXPECT_EQ(ReadBytes(folder.Data() / "JIGYOSYO.CSV"), SmallList()) << "the program's list stays";
    EXPECT_EQ(Target().CurrentFolder(), Target().Folder);
}

TEST_F(UpdateTargetTest, LaterUpdateComparesWithTheUsersOwnList) {
    ListImport::Replace(ListImport::Check(Source(NewList()), Target()), Target());
    // The user's folder now holds NewList(), so checking the same bytes again finds no difference.
    // A comparison with the program's list would still report one added and two removed.
    const CheckedList again = ListImport::Check(Source(NewList()), Target());
    EXPECT_TRUE(again.Comparison.NoChange());
}

} // namespace
