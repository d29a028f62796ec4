// File access by ANSI path: Japanese names reach the disk as UTF-8, writes are whole or nothing,
// and removing a folder never follows a symbolic link out of it.
#include <gtest/gtest.h>

#include <chrono>
#include <fcntl.h>
#include <filesystem>
#include <string>
#include <unistd.h>

#include "platform/Exception.h"
#include "platform/FileSystem.h"
#include "platform/StringList.h"
#include "support/FileBytes.h"
#include "support/TempFolder.h"

namespace {

namespace fs = std::filesystem;

// "データ" and "東京都.dat" in code page 932.
const AnsiString DataFolderAnsi = "\x83\x66\x81\x5B\x83\x5E";

TEST(AnsiPaths, ConvertToAndFromNativeNames) {
    EXPECT_EQ(FileSystem::NativePath("/tmp/" + DataFolderAnsi), "/tmp/データ");
    EXPECT_EQ(FileSystem::AnsiPath("/tmp/データ"), "/tmp/" + DataFolderAnsi);
    EXPECT_EQ(FileSystem::NativePath("/a b/c.csv"), "/a b/c.csv");
}

TEST(AnsiPaths, FullPathKeepsAbsoluteAndPrefixesRelative) {
    EXPECT_EQ(FileSystem::FullPath("/x/y.csv"), "/x/y.csv");
    const std::string current = fs::current_path().native();
    EXPECT_EQ(FileSystem::FullPath("y.csv"), current + "/y.csv");
}

TEST(AnsiPaths, ExecutableDirIsTheFolderOfThisProgram) {
    const fs::path self = fs::read_symlink("/proc/self/exe");
    EXPECT_EQ(FileSystem::ExecutableDir(), self.parent_path().string());
    EXPECT_TRUE(fs::exists(fs::path(FileSystem::ExecutableDir()) / self.filename()));
}

// Paths are the file system's own: a folder named with characters outside code page 932 works.
TEST(AnsiPaths, FilesInAnyFolderKeepTheirNames) {
    TempFolder temp;
    for (const char* name : {"データ", "𠮷野家", "café"}) {
        const std::string folder = temp / name;
        FileSystem::CreateFolder(folder);
        ASSERT_TRUE(fs::is_directory(temp.Path() / name));

        StringList list;
        list.Add("\x93\x8C\x8B\x9E\x93\x73");
        list.SaveToFile(folder + "/東京都.dat");
        EXPECT_EQ(ReadBytes(temp.Path() / name / "東京都.dat"), "\x93\x8C\x8B\x9E\x93\x73\r\n");

        StringList loaded;
        loaded.LoadFromFile(folder + "/東京都.dat");
        EXPECT_EQ(loaded.Lines(), list.Lines());
        EXPECT_EQ(FileSystem::ReadFile(folder + "/東京都.dat"), "\x93\x8C\x8B\x9E\x93\x73\r\n");

        EXPECT_TRUE(FileSystem::RemoveTree(folder));
        EXPECT_FALSE(fs::exists(temp.Path() / name));
    }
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

// A leftover of a killed writer with the name a writer of this process would once have chosen
// (same process number after a restart in a container) does not stop the next write.
TEST(AtomicWrite, LeftoverTemporaryFilesDoNotCollide) {
    TempFolder temp;
    for (int counter = 0; counter < 64; ++counter) {
        WriteBytes(temp / ("a.dat.tmp." + std::to_string(::getpid()) + "." + std::to_string(counter)), "left");
    }
    FileSystem::WriteFileAtomic(temp / "a.dat", "new");
    EXPECT_EQ(ReadBytes(temp.Path() / "a.dat"), "new");
}

// Only the program's own temporary names are cleared, and only when no writer could still be
// writing them.
TEST(AtomicWrite, StaleTemporariesAreRemovedAndFreshOnesKept) {
    TempFolder temp;
    const std::string stale = "a.dat.tmp.0123456789abcdef";
    const std::string fresh = "b.dat.tmp.fedcba9876543210";
    const auto anHourAgo = fs::file_time_type::clock::now() - std::chrono::hours(1);
    for (const std::string& name : {stale, fresh, std::string("c.dat"), std::string("d.dat.tmp.xyz"),
                                    std::string("e.dat.tmp.0123456789abcdef.dat")}) {
        WriteBytes(temp.Path() / name, name);
        if (name != fresh) {
            fs::last_write_time(temp.Path() / name, anHourAgo);
        }
    }
    const int folder = ::open(temp.Path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    FileSystem::RemoveStaleTemporaries(folder);
    ::close(folder);
    EXPECT_FALSE(fs::exists(temp.Path() / stale));
    EXPECT_TRUE(fs::exists(temp.Path() / fresh));
    EXPECT_EQ(std::distance(fs::directory_iterator(temp.Path()), fs::directory_iterator()), 4);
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
