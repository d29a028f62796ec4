// Where the data store keeps its list and cache: the program's data folder while it may be
// written, else the user's folders. A program folder under the package root is never written,
// whoever runs the program, root included.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <filesystem>

#include "datastore/DataLocation.h"
#include "datastore/SearchProgram.h"
#include "platform/CodePage.h"
#include "support/FileBytes.h"
#include "support/ListRecord.h"
#include "support/NamedCase.h"
#include "support/ReportRecorder.h"
#include "support/TempFolder.h"

namespace {

namespace fs = std::filesystem;

// The real calls, except that asking whether a folder may be written answers with the error.
class AccessAnswers : public SystemCalls {
public:
    explicit AccessAnswers(int error) : error_(error) {}
    int AccessAt(int, const char*, int) const override {
        errno = error_;
        return error_ == 0 ? 0 : -1;
    }

private:
    int error_;
};

struct AccessCase : NamedCase {
    int Error;
    bool UserFolders;
};

class DataFolderAccessTest : public testing::TestWithParam<AccessCase> {};

// A read-only file system closes the data folder as a lack of permission does; a missing data
// folder keeps the program's own paths, so its absence is reported where the list is read.
TEST_P(DataFolderAccessTest, DecidesWhetherTheUsersFoldersAreUsed) {
    TempFolder folder;
    folder.MakeDataFolder();
    const DataLocation::Environment environment{"/home/someone", "", "", ""};
    const DataLocation location =
        DataLocation::ForProgramFolder(folder.Path().string(), environment, AccessAnswers(GetParam().Error));
    EXPECT_EQ(location.InUserFolders(), GetParam().UserFolders);
    EXPECT_EQ(location.CacheFolder,
              GetParam().UserFolders ? "/home/someone/.cache/miltea/prefectures" : (folder.Cache()).string());
}

INSTANTIATE_TEST_SUITE_P(Errors, DataFolderAccessTest,
                         testing::Values(AccessCase{{"Writable"}, 0, false},
                                         AccessCase{{"ReadOnlyFileSystem"}, EROFS, true},
                                         AccessCase{{"NoPermission"}, EACCES, true},
                                         AccessCase{{"NotPermitted"}, EPERM, true},
                                         AccessCase{{"Missing"}, ENOENT, false}),
                         CaseName());

// A program folder under the package root that this user, even root, could write into is not
// written: the cache and any update go to the user's folders, and nothing is left beside the list.
TEST(PackageFolder, IsNeverWrittenEvenWhenItCouldBe) {
    TempFolder root;
    const fs::path program = root.Path() / "usr" / "lib" / "miltea";
    fs::create_directories(program / "data");
    WriteBytes(program / "data" / "JIGYOSYO.CSV",
               CodePage::Utf8ToAnsi(ListRecord("東京都", "千代田区", "丸の内", "", "甲", "1000005")) + "\r\n");
    const fs::path home = root.Path() / "home";
    const DataLocation::Environment environment{home.string(), "", "", (root.Path() / "usr").string()};
    const DataLocation location = DataLocation::ForProgramFolder(program.string(), environment);
    EXPECT_EQ(location.UserDataFolder, (home / ".local/share/miltea").string());
    ReportRecorder recorder;
    {
        SearchProgram store(recorder, program.string(), location);
        EXPECT_EQ(CodePage::AnsiToUtf8(store.SplitByPrefecture()), "東京都\n");
        EXPECT_TRUE(fs::exists(fs::path(store.ListCacheFolderPath()) / "東京都.dat"));
        EXPECT_TRUE(store.ListCacheFolderPath().starts_with((home / ".cache/miltea/prefectures/").string()));
    }
    EXPECT_EQ(std::distance(fs::directory_iterator(program / "data"), fs::directory_iterator()), 1);
    EXPECT_FALSE(fs::exists(home / ".cache" / "miltea"));
    EXPECT_TRUE(recorder.Reports().empty());
}

} // namespace
