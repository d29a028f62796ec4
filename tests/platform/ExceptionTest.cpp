// The exception family's class names and message texts, as the person sees them.
#include <gtest/gtest.h>

#include <cerrno>
#include <string>
#include <unistd.h>

#include "platform/CodePage.h"
#include "platform/Exception.h"
#include "platform/FileSystem.h"
#include "platform/StringList.h"
#include "support/OrdinaryUser.h"
#include "support/TempFolder.h"

namespace {

// The error is built from a path and an errno value, so no such file need exist. A blank stands
// both before and after the system's reason.
TEST(ExceptionTexts, OpenErrorNamesTheFullPathAndEndsInABlank) {
    const EFOpenError error = EFOpenError::ForFile("/data/JIGYOSYO.CSV", ENOENT);
    EXPECT_EQ(error.Message(), "ファイル /data/JIGYOSYO.CSV は開けません。 " + SystemErrorText(ENOENT) + " ");
    EXPECT_STREQ(error.ClassName(), "EFOpenError");
    EXPECT_EQ(std::string(error.what()), error.Message());
}

// Unlike the open error, this text puts the path in quotes and has no blank around the reason.
TEST(ExceptionTexts, CreateErrorQuotesTheFullPath) {
    const EFCreateError error = EFCreateError::ForFile("/data/prefectures/a.dat", EACCES);
    EXPECT_EQ(error.Message(), "ファイル \"/data/prefectures/a.dat\" を作成できません。" + SystemErrorText(EACCES));
    EXPECT_STREQ(error.ClassName(), "EFCreateError");
}

// The arguments are the index and the count, and the text shows the count less one: 7 of 3 gives
// 0..2. An empty list therefore reads 0..-1, and a negative index is shown as it is.
TEST(ExceptionTexts, IndexErrorGivesIndexAndHighestIndex) {
    EXPECT_EQ(EStringListError::IndexOutOfBounds(7, 3).Message(),
              "リスト インデックスが範囲外です(7)。TStringList オブジェクトの範囲は 0..2 です。");
    EXPECT_EQ(EStringListError::IndexOutOfBounds(0, 0).Message(),
              "リスト インデックスが範囲外です(0)。TStringList オブジェクトの範囲は 0..-1 です。");
    EXPECT_EQ(EStringListError::IndexOutOfBounds(-1, 2).Message(),
              "リスト インデックスが範囲外です(-1)。TStringList オブジェクトの範囲は 0..1 です。");
    EXPECT_STREQ(EStringListError::IndexOutOfBounds(1, 0).ClassName(), "EStringListError");
}

TEST(ExceptionTexts, BaseClassAndCatchingAsBase) {
    EXPECT_STREQ(Exception("x").ClassName(), "Exception");
    try {
        // Caught by reference, the error keeps its own class; a catch by value would cut it down
        // to the base and lose the name.
        throw EFOpenError::ForFile("/x", ENOENT);
    } catch (const Exception& caught) {
        EXPECT_STREQ(caught.ClassName(), "EFOpenError");
    }
}

// The path is the file system's own: a name that code page 932 lacks is shown as it is.
TEST(ExceptionTexts, PathAppearsAsTheFileSystemNamesIt) {
    // 𠮷 and é are outside code page 932, so a path that took a detour through it would show
    // question marks here. The texts match those of ForFile.
    EXPECT_EQ(FileSystem::OpenError("/𠮷野家/café/東京都.dat", ENOENT).Message(),
              "ファイル /𠮷野家/café/東京都.dat は開けません。 " + SystemErrorText(ENOENT) + " ");
    EXPECT_EQ(FileSystem::CreateError("/𠮷野家/café/東京都.dat", EACCES).Message(),
              "ファイル \"/𠮷野家/café/東京都.dat\" を作成できません。" + SystemErrorText(EACCES));
}

// The common file errors read in Japanese; each is a full sentence.
TEST(SystemErrorTexts, CommonFileErrorsAreJapanese) {
    for (const int error : {ENOENT, EACCES, EISDIR, ENOSPC, ENAMETOOLONG, ENXIO, ELOOP}) {
        const std::string text = SystemErrorText(error);
        EXPECT_TRUE(text.ends_with("。")) << error << ": " << text;
        EXPECT_TRUE(CodePage::Utf8FitsAnsi(text)) << error << ": " << text;
        // A lower-case Latin letter would betray the C library's English text showing through.
        EXPECT_EQ(text.find_first_of("abcdefghijklmnopqrstuvwxyz"), std::string::npos) << error << ": " << text;
    }
    // Different causes need different sentences, so one general text for every error would not
    // pass.
    EXPECT_NE(SystemErrorText(ENOENT), SystemErrorText(EACCES));
    EXPECT_NE(SystemErrorText(EISDIR), SystemErrorText(ENOSPC));
    // EBADF is not among the errors above; for it the test asks only that there be some text.
    EXPECT_FALSE(SystemErrorText(EBADF).empty());
}

// The errors as the file operations raise them: the right class, the full path, the right reason.
class FileErrors : public testing::Test {
protected:
    // GoogleTest builds the fixture anew for each test, so each gets its own folder and an empty
    // list.
    TempFolder folder;
    StringList list;
};

TEST_F(FileErrors, LoadingAMissingFile) {
    try {
        list.LoadFromFile(folder / "JIGYOSYO.CSV");
        FAIL() << "no error";
    } catch (const EFOpenError& error) {
        EXPECT_EQ(error.Message(),
                  "ファイル " + (folder / "JIGYOSYO.CSV") + " は開けません。 " + SystemErrorText(ENOENT) + " ");
    }
}

// Linux lets a folder be opened for reading and fails only the read with EISDIR. The failure must
// still arrive as an open error with that reason.
TEST_F(FileErrors, LoadingAFolder) {
    try {
        list.LoadFromFile(folder.Path().string());
        FAIL() << "no error";
    } catch (const EFOpenError& error) {
        EXPECT_EQ(error.Message(),
                  "ファイル " + folder.Path().string() + " は開けません。 " + SystemErrorText(EISDIR) + " ");
    }
}

TEST_F(FileErrors, RelativePathIsShownInFull) {
    // The current folder belongs to the whole process. The relative name must be completed from
    // it, as the expected text shows.
    folder.MakeCurrent();
    // Stays empty if nothing is thrown, and the comparison at the end then fails.
    std::string message;
    try {
        list.LoadFromFile("missing.csv");
    } catch (const EFOpenError& error) {
        message = error.Message();
    }
    EXPECT_EQ(message, "ファイル " + (folder / "missing.csv") + " は開けません。 " + SystemErrorText(ENOENT) + " ");
}

// Saving does not create the missing parent folder; the cause is ENOENT, reported in the words of
// a create error.
TEST_F(FileErrors, SavingIntoAMissingFolder) {
    try {
        list.SaveToFile(folder / "prefectures/a.dat");
        FAIL() << "no error";
    } catch (const EFCreateError& error) {
        EXPECT_EQ(error.Message(),
                  "ファイル \"" + (folder / "prefectures/a.dat") + "\" を作成できません。" + SystemErrorText(ENOENT));
    }
}

TEST_F(FileErrors, SavingWithANameTooLong) {
    // 300 bytes exceed the 255 that common Linux file systems allow for one name, while the folder
    // itself exists.
    const std::string path = folder / std::string(300, 'x');
    try {
        list.SaveToFile(path);
        FAIL() << "no error";
    } catch (const EFCreateError& error) {
        EXPECT_EQ(error.Message(), "ファイル \"" + path + "\" を作成できません。" + SystemErrorText(ENAMETOOLONG));
    }
}

// Run as an ordinary user, since root may write into any folder.
TEST_F(FileErrors, SavingIntoAFolderWithoutWriteAccess) {
    const auto user = OrdinaryUser();
    ASSERT_TRUE(user) << "no ordinary user to run as";
    const std::filesystem::path closed = folder.Path() / "closed";
    std::filesystem::create_directory(closed);
    // The ordinary user needs execute permission on the outer folder to reach the inner one;
    // without it the refusal would come from the wrong folder.
    std::filesystem::permissions(folder.Path(), std::filesystem::perms::owner_all | std::filesystem::perms::group_exec |
                                                    std::filesystem::perms::others_exec);
    // Even the owner loses write permission, so the save also fails when the tests themselves run
    // as an ordinary user.
    std::filesystem::permissions(closed, std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec |
                                             std::filesystem::perms::group_exec | std::filesystem::perms::others_exec);
    const std::string path = (closed / "a.dat").string();
    // The callback hands its result back as text, and the checks are made out here. "no error"
    // can't match the expected message, so a save that succeeds fails the test.
    const auto message = RunAsUser(*user, {}, [&] {
        try {
            list.SaveToFile(path);
        } catch (const EFCreateError& error) {
            return error.Message();
        }
        return std::string("no error");
    });
    // Comes before the ASSERT, which returns from the test at once and would leave the folder
    // closed to its owner.
    std::filesystem::permissions(closed, std::filesystem::perms::owner_all);
    ASSERT_TRUE(message) << "cannot run as an ordinary user here";
    EXPECT_EQ(*message, "ファイル \"" + path + "\" を作成できません。" + SystemErrorText(EACCES));
}

} // namespace
