// File access by ANSI path: Japanese names reach the disk as UTF-8, writes are whole or nothing,
// and removing a folder never follows a symbolic link out of it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <fcntl.h>
#include <filesystem>
#include <functional>
#include <string>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include "platform/Exception.h"
#include "platform/FileSystem.h"
#include "platform/StringList.h"
#include "support/FileBytes.h"
#include "support/NamedCase.h"
#include "support/OrdinaryUser.h"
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

// The real calls, each noted by name as it is made; the one named fails with the error instead.
class NotedCalls : public SystemCalls {
public:
    NotedCalls(std::string failing = {}, int error = 0) : failing_(std::move(failing)), error_(error) {}

    int OpenAt(int folder, const char* name, int flags, mode_t mode) const override {
        return Note("open") ? SystemCalls::OpenAt(folder, name, flags, mode) : -1;
    }
    ssize_t Write(int fd, const void* bytes, size_t size) const override {
        return Note("write") ? SystemCalls::Write(fd, bytes, size) : -1;
    }
    int Fsync(int fd) const override { return Note("fsync") ? SystemCalls::Fsync(fd) : -1; }
    int Close(int fd) const override {
        Note("close");
        return SystemCalls::Close(fd);
    }
    int RenameAt(int fromFolder, const char* from, int toFolder, const char* to) const override {
        return Note("rename") ? SystemCalls::RenameAt(fromFolder, from, toFolder, to) : -1;
    }
    int UnlinkAt(int folder, const char* name, int flags) const override {
        return Note("unlink") ? SystemCalls::UnlinkAt(folder, name, flags) : -1;
    }
    int MakeFolderAt(int folder, const char* name, mode_t mode) const override {
        return Note("mkdir") ? SystemCalls::MakeFolderAt(folder, name, mode) : -1;
    }

    std::vector<std::string> Calls() const { return calls_; }

private:
    // Notes the call; false (with errno set) when it is the one to fail.
    bool Note(const char* name) const {
        calls_.emplace_back(name);
        if (failing_ == name) {
            errno = error_;
            return false;
        }
        return true;
    }

    std::string failing_;
    int error_;
    mutable std::vector<std::string> calls_;
};

// The content is flushed to the disk before the rename gives it the name, and the rename itself
// is flushed after: a crash leaves the old file or the whole new one, never a short one.
TEST(AtomicWrite, FlushesTheContentBeforeTheRenameAndTheFolderAfter) {
    TempFolder temp;
    const NotedCalls calls;
    FileSystem::WriteFileAtomic(temp / "a.dat", "new", FileSystem::Access::Shared, calls);
    // The folder, then the temporary file in it.
    EXPECT_EQ(calls.Calls(),
              (std::vector<std::string>{"open", "open", "write", "fsync", "close", "rename", "fsync", "close"}));
    EXPECT_EQ(ReadBytes(temp.Path() / "a.dat"), "new");
}

// A file that need not outlast a crash (a cache cleared at the next start) is not flushed, and is
// still put in place whole by the rename.
TEST(AtomicWrite, UntilRestartIsNotFlushed) {
    TempFolder temp;
    const NotedCalls calls;
    const int folder = ::open(temp.Path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    FileSystem::WriteFileAtomicAt(folder, "a.dat", "new", temp / "a.dat", FileSystem::Access::Shared, calls,
                                  FileSystem::Durability::UntilRestart);
    ::close(folder);
    EXPECT_EQ(calls.Calls(), (std::vector<std::string>{"open", "write", "close", "rename"}));
    EXPECT_EQ(ReadBytes(temp.Path() / "a.dat"), "new");
}

struct FailedCall : NamedCase {
    const char* Call;
    int Error;
};

class AtomicWriteFailureTest : public testing::TestWithParam<FailedCall> {};

// Whichever step fails, the old file stays as it was, no temporary file is left, and the error
// names the file asked for with the cause of the step that failed.
TEST_P(AtomicWriteFailureTest, KeepsTheOldFileAndReportsTheCause) {
    TempFolder temp;
    WriteBytes(temp / "a.dat", "old");
    const NotedCalls calls(GetParam().Call, GetParam().Error);
    try {
        FileSystem::WriteFileAtomic(temp / "a.dat", "new", FileSystem::Access::Shared, calls);
        FAIL() << "no error";
    } catch (const EFCreateError& error) {
        EXPECT_EQ(error.Message(),
                  "ファイル \"" + (temp / "a.dat") + "\" を作成できません。" + SystemErrorText(GetParam().Error));
    }
    EXPECT_EQ(ReadBytes(temp.Path() / "a.dat"), "old");
    EXPECT_EQ(std::distance(fs::directory_iterator(temp.Path()), fs::directory_iterator()), 1);
    const std::vector<std::string> made = calls.Calls();
    EXPECT_EQ(std::count(made.begin(), made.end(), "rename"), std::string(GetParam().Call) == "rename" ? 1 : 0);
}

INSTANTIATE_TEST_SUITE_P(Steps, AtomicWriteFailureTest,
                         testing::Values(FailedCall{{"Open"}, "open", EROFS}, FailedCall{{"Write"}, "write", ENOSPC},
                                         FailedCall{{"Fsync"}, "fsync", EIO}, FailedCall{{"Rename"}, "rename", EXDEV}),
                         CaseName());

// A file written in pieces commits through the same steps: a failing flush keeps the old file
// and leaves no temporary one.
TEST(AtomicWrite, PiecewiseFileFailingItsFlushKeepsTheOldFile) {
    TempFolder temp;
    WriteBytes(temp / "a.dat", "old");
    const NotedCalls calls("fsync", EIO);
    {
        FileSystem::AtomicFile file(temp / "a.dat", FileSystem::Access::Shared, calls);
        file.Write("ne");
        file.Write("w");
        EXPECT_THROW(file.Commit(), EFCreateError);
    }
    EXPECT_EQ(ReadBytes(temp.Path() / "a.dat"), "old");
    EXPECT_EQ(std::distance(fs::directory_iterator(temp.Path()), fs::directory_iterator()), 1);
    EXPECT_EQ(calls.Calls(), (std::vector<std::string>{"open", "open", "write", "fsync", "close", "unlink", "close"}));
}

// Folders made for the user are the user's alone; one already there counts as made, and the
// first that cannot be made gives its cause.
TEST(MakeFolders, MakesEveryMissingLevelPrivateAndReportsTheFirstFailure) {
    TempFolder temp;
    const mode_t previous = ::umask(0);
    EXPECT_EQ(FileSystem::MakeFolders(temp / "a/b/c"), 0);
    ::umask(previous);
    for (const char* folder : {"a", "a/b", "a/b/c"}) {
        EXPECT_EQ(fs::status(temp.Path() / folder).permissions() & fs::perms::all, fs::perms::owner_all) << folder;
    }
    EXPECT_EQ(FileSystem::MakeFolders(temp / "a/b/c"), 0);
    EXPECT_EQ(FileSystem::MakeFolders(temp / "a/x/y", NotedCalls("mkdir", EROFS)), EROFS);
    EXPECT_FALSE(fs::exists(temp.Path() / "a/x"));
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

// Only the program's own temporary names are cleared, and only those no living writer holds,
// however recent: the next write into the folder clears them.
TEST(AtomicWrite, TemporariesOfDeadWritersAreRemovedByTheNextWrite) {
    TempFolder temp;
    const std::string dead = "a.dat.tmp.0123456789abcdef";
    for (const std::string& name :
         {dead, std::string("c.dat"), std::string("d.dat.tmp.xyz"), std::string("e.dat.tmp.0123456789abcdef.dat")}) {
        WriteBytes(temp.Path() / name, name);
    }
    FileSystem::AtomicFile living(temp / "b.dat");
    living.Write("being written");
    FileSystem::WriteFileAtomic(temp / "f.dat", "next");
    EXPECT_FALSE(fs::exists(temp.Path() / dead));
    // c.dat, d…, e…, f.dat and the living writer's temporary file.
    EXPECT_EQ(std::distance(fs::directory_iterator(temp.Path()), fs::directory_iterator()), 5);
    living.Commit();
    EXPECT_EQ(ReadBytes(temp.Path() / "b.dat"), "being written");
}

mode_t ModeOf(const fs::path& path) {
    struct stat status {};
    EXPECT_EQ(::lstat(path.c_str(), &status), 0) << path;
    return status.st_mode & 07777;
}

// A temporary file is the user's alone while written; the file put in place keeps the mode of the
// one it replaces, or gets what the umask allows when new; a private file is always 0600.
TEST(AtomicWrite, AReplacedFileKeepsItsModeAndANewOneTakesTheUmasks) {
    TempFolder temp;
    WriteBytes(temp / "private.csv", "old");
    ::chmod((temp / "private.csv").c_str(), 0600);
    WriteBytes(temp / "shared.csv", "old");
    ::chmod((temp / "shared.csv").c_str(), 0664);
    const mode_t previous = ::umask(027);
    {
        FileSystem::AtomicFile file(temp / "private.csv");
        file.Write("new");
        for (const fs::directory_entry& entry : fs::directory_iterator(temp.Path())) {
            if (entry.path().filename().string().find(".tmp.") != std::string::npos) {
                EXPECT_EQ(ModeOf(entry.path()), 0600u);
            }
        }
        file.Commit();
    }
    FileSystem::WriteFileAtomic(temp / "shared.csv", "new");
    FileSystem::WriteFileAtomic(temp / "new.csv", "new");
    FileSystem::WriteFileAtomic(temp / "index.dat", "new", FileSystem::Access::Private);
    FileSystem::WriteFileAtomic(temp / "shared.csv", "again", FileSystem::Access::Private);
    ::umask(0);
    FileSystem::WriteFileAtomic(temp / "open.csv", "new");
    ::umask(previous);
    EXPECT_EQ(ModeOf(temp.Path() / "private.csv"), 0600u);
    EXPECT_EQ(ModeOf(temp.Path() / "new.csv"), 0640u);
    EXPECT_EQ(ModeOf(temp.Path() / "index.dat"), 0600u);
    EXPECT_EQ(ModeOf(temp.Path() / "shared.csv"), 0600u);
    EXPECT_EQ(ModeOf(temp.Path() / "open.csv"), 0666u);
}

// The replaced file's owner and group stay where the writer may give them (root may); where the
// group cannot be kept, its rights are not given to the writer's own group.
TEST(AtomicWrite, AReplacedFileKeepsItsGroupOrLosesTheGroupsRights) {
    const auto user = OrdinaryUser();
    ASSERT_TRUE(user) << "no ordinary user to run as";
    TempFolder temp;
    ::chmod(temp.Path().c_str(), 0777);
    const std::string theirs = temp / "theirs.csv";
    const std::string grouped = temp / "grouped.csv";
    for (const std::string& path : {theirs, grouped}) {
        WriteBytes(path, "old");
        ::chmod(path.c_str(), 0640);
    }
    const bool root = ::geteuid() == 0;
    // A group the user is not in: root's, when the tests run as root.
    if (root) {
        ASSERT_EQ(::chown(theirs.c_str(), user->first, user->second), 0);
        ASSERT_EQ(::chown(grouped.c_str(), user->first, 0), 0);
        FileSystem::WriteFileAtomic(theirs, "new");
        struct stat status {};
        ASSERT_EQ(::stat(theirs.c_str(), &status), 0);
        EXPECT_EQ(status.st_uid, user->first);
        EXPECT_EQ(status.st_gid, user->second);
        EXPECT_EQ(status.st_mode & 0777, 0640u);
    }
    const auto problem = RunAsUser(*user, {}, [&]() -> std::string {
        FileSystem::WriteFileAtomic(grouped, "new");
        struct stat status {};
        ::stat(grouped.c_str(), &status);
        const bool keptGroup = status.st_gid == (root ? 0u : ::getgid());
        const mode_t expected = keptGroup ? 0640 : 0600;
        return (status.st_mode & 0777) == expected ? "" : "mode " + std::to_string(status.st_mode & 0777);
    });
    ASSERT_TRUE(problem) << "cannot run as the ordinary user";
    EXPECT_EQ(*problem, "");
}

struct PlaceCase : NamedCase {
    // Makes what stands at the path; returns the path written to.
    std::string (*Make)(const TempFolder& temp);
    int Error;
};

class AtomicWritePlaceTest : public testing::TestWithParam<PlaceCase> {};

// What is no regular file is refused before anything is written, and stays as it was: a folder,
// a FIFO, a device (a copy of /dev/null; /dev/null itself where the tests cannot make one).
TEST_P(AtomicWritePlaceTest, IsRefusedAndLeftAsItWas) {
    TempFolder temp;
    const std::string path = GetParam().Make(temp);
    struct stat before {};
    ASSERT_EQ(::lstat(path.c_str(), &before), 0) << path;
    try {
        FileSystem::AtomicFile file(path);
        FAIL() << "no error for " << path;
    } catch (const EFCreateError& error) {
        EXPECT_NE(error.Message().find(SystemErrorText(GetParam().Error)), std::string::npos) << error.Message();
    }
    EXPECT_THROW(FileSystem::CheckReplaceable(path), EFCreateError);
    struct stat after {};
    ASSERT_EQ(::lstat(path.c_str(), &after), 0);
    EXPECT_EQ(after.st_ino, before.st_ino);
    EXPECT_EQ(after.st_mode, before.st_mode);
    for (const fs::directory_entry& entry : fs::directory_iterator(temp.Path())) {
        EXPECT_EQ(entry.path().filename().string().find(".tmp."), std::string::npos) << entry.path();
    }
}

INSTANTIATE_TEST_SUITE_P(Places, AtomicWritePlaceTest,
                         testing::Values(PlaceCase{{"Folder"},
                                                   [](const TempFolder& temp) {
                                                       fs::create_directory(temp.Path() / "out.csv");
                                                       return temp / "out.csv";
                                                   },
                                                   EISDIR},
                                         PlaceCase{{"FolderWithSeparator"},
                                                   [](const TempFolder& temp) {
                                                       fs::create_directory(temp.Path() / "out");
                                                       return temp / "out/";
                                                   },
                                                   EISDIR},
                                         PlaceCase{{"Fifo"},
                                                   [](const TempFolder& temp) {
                                                       ::mkfifo((temp / "out.csv").c_str(), 0644);
                                                       return temp / "out.csv";
                                                   },
                                                   ENXIO},
                                         PlaceCase{{"Device"},
                                                   [](const TempFolder& temp) {
                                                       if (::geteuid() != 0) {
                                                           return std::string("/dev/null");
                                                       }
                                                       ::mknod((temp / "null").c_str(), S_IFCHR | 0666,
                                                               ::makedev(1, 3));
                                                       return temp / "null";
                                                   },
                                                   ENXIO}),
                         CaseName());

// A symbolic link in the file's place (one planted in a shared folder) is replaced; the file it
// points to keeps its content and mode.
TEST(AtomicWrite, ALinkInTheFilesPlaceIsReplacedNotFollowed) {
    TempFolder temp;
    WriteBytes(temp / "victim.txt", "precious");
    ::chmod((temp / "victim.txt").c_str(), 0600);
    fs::create_symlink(temp.Path() / "victim.txt", temp.Path() / "out.pdf");
    FileSystem::WriteFileAtomic(temp / "out.pdf", "pdf");
    EXPECT_FALSE(fs::is_symlink(temp.Path() / "out.pdf"));
    EXPECT_EQ(ReadBytes(temp.Path() / "out.pdf"), "pdf");
    EXPECT_EQ(ReadBytes(temp.Path() / "victim.txt"), "precious");
    EXPECT_EQ(ModeOf(temp.Path() / "victim.txt"), 0600u);
}

// However a path is written, one file is one file.
TEST(SameFile, SeesThroughDotsLinksAndHardLinks) {
    TempFolder temp;
    WriteBytes(temp / "list.csv", "a");
    fs::create_directory(temp.Path() / "sub");
    fs::create_symlink(temp.Path() / "list.csv", temp.Path() / "link.csv");
    fs::create_hard_link(temp.Path() / "list.csv", temp.Path() / "hard.csv");
    for (const std::string name : {"list.csv", "sub/../list.csv", "link.csv", "hard.csv", "./list.csv"}) {
        EXPECT_TRUE(FileSystem::SameFile(temp / name, temp / "list.csv")) << name;
    }
    WriteBytes(temp / "other.csv", "a");
    EXPECT_FALSE(FileSystem::SameFile(temp / "other.csv", temp / "list.csv"));
    EXPECT_FALSE(FileSystem::SameFile(temp / "missing.csv", temp / "list.csv"));
}

// The opens of a file seen through inotify while the check runs.
int OpensDuring(const std::string& path, const std::function<void()>& check) {
    const int watcher = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    EXPECT_GE(watcher, 0);
    EXPECT_GE(::inotify_add_watch(watcher, path.c_str(), IN_OPEN), 0);
    check();
    int opens = 0;
    alignas(inotify_event) char events[4096];
    for (ssize_t got; (got = ::read(watcher, events, sizeof events)) > 0;) {
        for (char* at = events; at < events + got;
             at += sizeof(inotify_event) + reinterpret_cast<inotify_event*>(at)->len) {
            opens += (reinterpret_cast<inotify_event*>(at)->mask & IN_OPEN) != 0;
        }
    }
    ::close(watcher);
    return opens;
}

// A settled file read before is not opened again while it stays as it was; once it changes, or
// is removed, it is read again or fails as a fresh read does.
TEST(ReadIfChanged, ASettledFileIsNotOpenedAgainUntilItChanges) {
    TempFolder folder;
    const std::string path = folder / "東京都.dat";
    WriteBytes(path, "one\r\n");
    std::this_thread::sleep_for(std::chrono::milliseconds(120));
    const int dir = ::open(folder.Path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    FileSystem::FileStamp stamp;
    std::string bytes;
    EXPECT_EQ(
        OpensDuring(path, [&] { EXPECT_TRUE(FileSystem::ReadFileAtIfChanged(dir, "東京都.dat", path, stamp, bytes)); }),
        1);
    ASSERT_TRUE(stamp.Settled);
    EXPECT_EQ(OpensDuring(path,
                          [&] {
                              for (int again = 0; again < 3; ++again) {
                                  EXPECT_FALSE(FileSystem::ReadFileAtIfChanged(dir, "東京都.dat", path, stamp, bytes));
                              }
                          }),
              0);
    ::chmod(path.c_str(), 0400);
    EXPECT_EQ(
        OpensDuring(path, [&] { EXPECT_TRUE(FileSystem::ReadFileAtIfChanged(dir, "東京都.dat", path, stamp, bytes)); }),
        1);
    std::this_thread::sleep_for(std::chrono::milliseconds(120));
    // Read again, now that the change has settled.
    EXPECT_TRUE(FileSystem::ReadFileAtIfChanged(dir, "東京都.dat", path, stamp, bytes));
    ASSERT_TRUE(stamp.Settled);
    std::filesystem::remove(path);
    EXPECT_THROW(FileSystem::ReadFileAtIfChanged(dir, "東京都.dat", path, stamp, bytes), EFOpenError);
    ::close(dir);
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
