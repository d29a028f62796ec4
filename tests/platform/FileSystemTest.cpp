// File access by ANSI path: Japanese names reach the disk as UTF-8, writes are whole or nothing,
// and removing a folder never follows a symbolic link out of it.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "platform/Exception.h"
#include "platform/FileSystem.h"
#include "platform/StringList.h"
#include "support/FileBytes.h"
#include "support/TempFolder.h"

namespace {

namespace fs = std::filesystem;

// "データ" and "東京都.dat" in code page 932.
const AnsiString DataFolderAnsi = "\x83\x66\x81\x5B\x83\x5E";
const AnsiString TokyoFileAnsi = "\x93\x8C\x8B\x9E\x93\x73.dat";

TEST(AnsiPaths, ConvertToAndFromNativeNames) {
    EXPECT_EQ(FileSystem::NativePath("/tmp/" + DataFolderAnsi), "/tmp/データ");
    EXPECT_EQ(FileSystem::AnsiPath("/tmp/データ"), "/tmp/" + DataFolderAnsi);
    EXPECT_EQ(FileSystem::NativePath("/a b/c.csv"), "/a b/c.csv");
}

TEST(AnsiPaths, FullPathKeepsAbsoluteAndPrefixesRelative) {
    EXPECT_EQ(FileSystem::FullPath("/x/y.csv"), "/x/y.csv");
    const AnsiString current = FileSystem::AnsiPath(fs::current_path().native());
    EXPECT_EQ(FileSystem::FullPath("y.csv"), current + "/y.csv");
}

TEST(AnsiPaths, ExecutableDirIsTheFolderOfThisProgram) {
    const fs::path self = fs::read_symlink("/proc/self/exe");
    EXPECT_EQ(FileSystem::ExecutableDir(), self.parent_path().string());
    EXPECT_TRUE(fs::exists(fs::path(FileSystem::ExecutableDir()) / self.filename()));
}

TEST(AnsiPaths, FilesInAJapaneseFolderAppearWithUtf8Names) {
    TempFolder temp;
    const AnsiString folder = temp.Path().string() + "/" + DataFolderAnsi;
    FileSystem::CreateFolder(folder);
    ASSERT_TRUE(fs::is_directory(temp.Path() / "データ"));

    StringList list;
    list.Add("\x93\x8C\x8B\x9E\x93\x73");
    list.SaveToFile(folder + "/" + TokyoFileAnsi);
    EXPECT_EQ(ReadBytes(temp.Path() / "データ" / "東京都.dat"), "\x93\x8C\x8B\x9E\x93\x73\r\n");

    StringList loaded;
    loaded.LoadFromFile(folder + "/" + TokyoFileAnsi);
    EXPECT_EQ(loaded.Lines(), list.Lines());
    EXPECT_EQ(FileSystem::ReadFile(folder + "/" + TokyoFileAnsi), "\x93\x8C\x8B\x9E\x93\x73\r\n");

    EXPECT_TRUE(FileSystem::RemoveTree(folder));
    EXPECT_FALSE(fs::exists(temp.Path() / "データ"));
}

TEST(AnsiPaths, CreateFolderMakesOneLevelOnly) {
    TempFolder temp;
    FileSystem::CreateFolder(temp / "a/b");
    EXPECT_FALSE(fs::exists(temp.Path() / "a"));
    FileSystem::CreateFolder(temp / "a");
    FileSystem::CreateFolder(temp / "a");
    EXPECT_TRUE(fs::is_directory(temp.Path() / "a"));
}

TEST(AtomicWrite, ReplacesContentAndLeavesNoTemporaryFile) {
    TempFolder temp;
    WriteBytes(temp / "a.dat", "old old old");
    FileSystem::WriteFileAtomic(temp / "a.dat", "new");
    EXPECT_EQ(ReadBytes(temp.Path() / "a.dat"), "new");
    FileSystem::WriteFileAtomic(temp / "empty.dat", "");
    EXPECT_TRUE(fs::exists(temp.Path() / "empty.dat"));
    EXPECT_EQ(fs::file_size(temp.Path() / "empty.dat"), 0u);
    EXPECT_EQ(std::distance(fs::directory_iterator(temp.Path()), fs::directory_iterator()), 2);
}

TEST(AtomicWrite, FailureKeepsTheOldFile) {
    TempFolder temp;
    fs::create_directory(temp.Path() / "target");
    EXPECT_THROW(FileSystem::WriteFileAtomic(temp / "target", "x"), EFCreateError);
    EXPECT_TRUE(fs::is_directory(temp.Path() / "target"));
    EXPECT_EQ(std::distance(fs::directory_iterator(temp.Path()), fs::directory_iterator()), 1);
}

TEST(RemoveTree, RemovesNestedContent) {
    TempFolder temp;
    fs::create_directories(temp.Path() / "cache/sub/deeper");
    WriteBytes(temp.Path() / "cache/a.dat", "a");
    WriteBytes(temp.Path() / "cache/sub/deeper/b.dat", "b");
    WriteBytes(temp.Path() / "cache/.dat", "");
    EXPECT_TRUE(FileSystem::RemoveTree(temp / "cache"));
    EXPECT_FALSE(fs::exists(temp.Path() / "cache"));
}

TEST(RemoveTree, RemovesSymbolicLinksWithoutFollowingThem) {
    TempFolder temp;
    fs::create_directories(temp.Path() / "outside/keep");
    WriteBytes(temp.Path() / "outside/keep/precious.txt", "precious");
    WriteBytes(temp.Path() / "outside/file.txt", "file");
    fs::create_directories(temp.Path() / "cache");
    fs::create_directory_symlink(temp.Path() / "outside/keep", temp.Path() / "cache/link-to-folder");
    fs::create_symlink(temp.Path() / "outside/file.txt", temp.Path() / "cache/link-to-file");
    fs::create_symlink(temp.Path() / "nowhere", temp.Path() / "cache/dangling");

    EXPECT_TRUE(FileSystem::RemoveTree(temp / "cache"));

    EXPECT_FALSE(fs::exists(fs::symlink_status(temp.Path() / "cache")));
    EXPECT_EQ(ReadBytes(temp.Path() / "outside/keep/precious.txt"), "precious");
    EXPECT_EQ(ReadBytes(temp.Path() / "outside/file.txt"), "file");
}

TEST(RemoveTree, ALinkAsTheFolderItselfIsRemovedNotFollowed) {
    TempFolder temp;
    fs::create_directories(temp.Path() / "outside");
    WriteBytes(temp.Path() / "outside/precious.txt", "precious");
    fs::create_directory_symlink(temp.Path() / "outside", temp.Path() / "cache");
    FileSystem::RemoveTree(temp / "cache");
    EXPECT_FALSE(fs::exists(fs::symlink_status(temp.Path() / "cache")));
    EXPECT_EQ(ReadBytes(temp.Path() / "outside/precious.txt"), "precious");
}

} // namespace
