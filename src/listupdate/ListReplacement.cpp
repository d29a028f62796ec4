#include "listupdate/ListReplacement.h"

#include <cerrno>
#include <chrono>
#include <csignal>
#include <dirent.h>
#include <fcntl.h>
#include <string>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include "listupdate/AboutText.h"
#include "listupdate/ListUpdateError.h"
#include "platform/Exception.h"
#include "platform/FileSystem.h"
#include "Version.h"

namespace {

const std::string Heading = "データを置き換えられません。";

// A system call failed: errno says why.
[[noreturn]] void Fail(const FileSystem::Path& path, const std::string& what) {
    const int error = errno;
    throw EListUpdateError(Heading + "ファイル " + FileSystem::FullPath(path) + " を" + what + "できません。" +
                           SystemErrorText(error));
}

// Writes the file under its name, which must not exist yet, and flushes it to disk.
void WriteSynced(const FileSystem::Path& path, std::string_view bytes, mode_t mode) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
    if (fd < 0) {
        Fail(path, "作成");
    }
    while (!bytes.empty()) {
        const ssize_t written = ::write(fd, bytes.data(), bytes.size());
        if (written < 0 && errno == EINTR) {
            continue;
        }
        if (written < 0) {
            const int error = errno;
            ::close(fd);
            errno = error;
            Fail(path, "書き込み");
        }
        bytes.remove_prefix(static_cast<std::size_t>(written));
    }
    if (::fsync(fd) != 0) {
        const int error = errno;
        ::close(fd);
        errno = error;
        Fail(path, "書き込み");
    }
    if (::close(fd) != 0) {
        Fail(path, "書き込み");
    }
}

// A second name for the file; a copy, flushed, where the file system has no hard links.
void LinkOrCopy(const FileSystem::Path& from, const FileSystem::Path& to, mode_t mode) {
    if (::link(from.c_str(), to.c_str()) == 0) {
        return;
    }
    if (errno != EPERM && errno != EXDEV && errno != ENOTSUP && errno != EMLINK) {
        Fail(from, "保存");
    }
    WriteSynced(to, FileSystem::ReadFile(from), mode);
}

void Rename(const FileSystem::Path& from, const FileSystem::Path& to) {
    if (::rename(from.c_str(), to.c_str()) != 0) {
        Fail(to, "置き換え");
    }
}

void SyncFolder(const FileSystem::Path& folder) {
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

// The names one replacement writes under, each carrying the process id: the new files, and the
// current ones held to go back to. Whatever is still there at the end is removed.
class TemporaryNames {
public:
    explicit TemporaryNames(const FileSystem::Path& folder) {
        const std::string pid = std::to_string(::getpid());
        List = folder / ("JIGYOSYO.CSV.new." + pid);
        About = folder / ("about.dat.new." + pid);
        HeldList = folder / ("JIGYOSYO.CSV.old." + pid);
        HeldAbout = folder / ("about.dat.old." + pid);
    }
    ~TemporaryNames() {
        for (const FileSystem::Path* name : {&List, &About, &HeldList, &HeldAbout}) {
            ::unlink(name->c_str());
        }
    }
    TemporaryNames(const TemporaryNames&) = delete;
    TemporaryNames& operator=(const TemporaryNames&) = delete;

    FileSystem::Path List;
    FileSystem::Path About;
    FileSystem::Path HeldList;
    FileSystem::Path HeldAbout;
};

// The lock of one replacement at a time: an exclusive lock on the data folder itself, so no file
// is left behind and the lock ends with the process however it ends.
class FolderLock {
public:
    FolderLock(const FileSystem::Path& folder, int waitMs)
        : fd_(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)) {
        if (fd_ < 0) {
            Fail(folder, "開くことが");
        }
        const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(waitMs);
        while (::flock(fd_, LOCK_EX | LOCK_NB) != 0) {
            if ((errno != EWOULDBLOCK && errno != EINTR) || std::chrono::steady_clock::now() >= until) {
                ::close(fd_);
                throw EListUpdateError(Heading + "ほかの更新が実行中です。その更新が終わってから、もう一度試してください。");
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
    }
    ~FolderLock() { ::close(fd_); }
    FolderLock(const FolderLock&) = delete;
    FolderLock& operator=(const FolderLock&) = delete;

private:
    int fd_;
};

// The process id a temporary name of a replacement ends with ("about.dat.old.1234"), or 0.
pid_t OwnerOf(const std::string& name) {
    for (const char* base : {"JIGYOSYO.CSV.new.", "JIGYOSYO.CSV.old.", "about.dat.new.", "about.dat.old.",
                             "JIGYOSYO.previous.CSV.new.", "KEN_ALL.CSV.new.", "KEN_ALL.CSV.old.",
                             "utf_ken_all.csv.new.", "utf_ken_all.csv.old."}) {
        const std::string_view prefix(base);
        if (name.starts_with(prefix) && name.size() > prefix.size() && name.size() - prefix.size() < 10 &&
            name.find_first_not_of("0123456789", prefix.size()) == std::string::npos) {
            return static_cast<pid_t>(std::stol(name.substr(prefix.size())));
        }
    }
    return 0;
}

// True when no process has the id; the caller's own counts as gone, since it holds the lock now.
bool Gone(pid_t pid) {
    return pid == ::getpid() || (::kill(pid, 0) != 0 && errno == ESRCH);
}

// The temporary names in the folder whose process no longer runs.
std::vector<std::string> StaleNames(const FileSystem::Path& folder) {
    std::vector<std::string> names;
    DIR* dir = ::opendir(folder.c_str());
    if (dir == nullptr) {
        return names;
    }
    while (const dirent* entry = ::readdir(dir)) {
        const pid_t owner = OwnerOf(entry->d_name);
        if (owner > 0 && Gone(owner)) {
            names.emplace_back(entry->d_name);
        }
    }
    ::closedir(dir);
    return names;
}

std::string MegaBytes(std::uint64_t bytes, bool up) {
    return std::to_string((bytes + (up ? (1u << 20) - 1 : 0)) >> 20) + " MB";
}

std::uint64_t FreeBytes(const FileSystem::Path& folder) {
    struct statvfs status {};
    if (::statvfs(folder.c_str(), &status) != 0) {
        return UINT64_MAX;
    }
    return static_cast<std::uint64_t>(status.f_bavail) * status.f_frsize;
}

// The folder itself when it exists, else the nearest folder above it that does.
FileSystem::Path ExistingAncestor(const FileSystem::Path& path) {
    std::string folder = path.native();
    struct stat status {};
    while (::stat(folder.c_str(), &status) != 0 && folder.find('/', 1) != std::string::npos) {
        folder.erase(folder.rfind('/'));
    }
    return folder;
}

dev_t DeviceOf(const FileSystem::Path& folder) {
    struct stat status {};
    return ::stat(folder.c_str(), &status) == 0 ? status.st_dev : 0;
}

std::optional<std::string> ReadIfThere(const FileSystem::Path& path) {
    if (!FileSystem::Exists(path)) {
        return std::nullopt;
    }
    return FileSystem::ReadFile(path);
}

// The second non-empty line of about.dat's text, as the About box reads it.
std::optional<AnsiString> SecondLine(std::string_view text) {
    int nonEmpty = 0;
    while (!text.empty()) {
        const std::size_t feed = text.find('\n');
        std::string_view line = text.substr(0, feed);
        if (line.ends_with('\r')) {
            line.remove_suffix(1);
        }
        if (!line.empty() && ++nonEmpty == 2) {
            return AnsiString(line);
        }
        text = feed == std::string_view::npos ? std::string_view() : text.substr(feed + 1);
    }
    return std::nullopt;
}

} // namespace

ListReplacement::ListReplacement(FileSystem::Path dataFolder) : folder_(std::move(dataFolder)), freeSpace_(FreeBytes) {}

void ListReplacement::Step(ReplacementStep step) {
    if (hook_) {
        hook_(step);
    }
}

template <typename Work> ReplacementResult ListReplacement::Locked(std::uint64_t listBytes, Work work) {
    try {
        const FolderLock lock(folder_, lockWaitMs_);
        mode_ = FileSystem::AccessWithin(folder_) == FileSystem::Access::Private ? 0600 : 0644;
        RollBackStopped();
        for (const std::string& name : StaleNames(folder_)) {
            ::unlink(Path(name.c_str()).c_str());
        }
        CheckFreeSpace(listBytes);
        return work();
    } catch (const EListUpdateError&) {
        throw;
    } catch (const Exception& error) {
        throw EListUpdateError(Heading + error.Message());
    }
}

ReplacementResult ListReplacement::Replace(std::string_view listBytes, const AnsiString& dataLine) {
    return Locked(listBytes.size(), [&] { return ReplaceFiles(listBytes, dataLine); });
}

ReplacementResult ListReplacement::ReplaceSideList(SideName list, std::string_view listBytes,
                                                   std::optional<SideName> other) {
    return Locked(listBytes.size(), [&] { return ReplaceSideFiles(list, listBytes, other); });
}

ReplacementResult ListReplacement::ReplaceSideFiles(SideName list, std::string_view listBytes,
                                                    std::optional<SideName> other) {
    const std::string pid = std::to_string(::getpid());
    const FileSystem::Path target = Path(list.Name);
    const FileSystem::Path fresh = target.native() + ".new." + pid;
    const FileSystem::Path held = target.native() + ".old." + pid;
    struct Cleanup {
        const FileSystem::Path& Fresh;
        const FileSystem::Path& Held;
        ~Cleanup() {
            ::unlink(Fresh.c_str());
            ::unlink(Held.c_str());
        }
    } const cleanup{fresh, held};
    const bool hasList = FileSystem::Exists(target);

    Step(ReplacementStep::WriteList);
    WriteSynced(fresh, listBytes, mode_);
    Step(ReplacementStep::HoldCurrent);
    if (hasList) {
        LinkOrCopy(target, held, mode_);
    }
    Step(ReplacementStep::PlaceList);
    Rename(fresh, target);

    // The list under the other name would be found before the new one by some readers: it goes.
    ReplacementResult result;
    if (other && FileSystem::Exists(Path(other->Name))) {
        Rename(Path(other->Name), Path(other->PreviousName));
        result.PreviousKept = !hasList;
    }
    // The update is done: what follows cannot undo it, and a failure there only loses a copy.
    KeepPrevious(hasList, held, list.PreviousName, result);
    return result;
}

// A replacement stopped between placing about.dat and the list left an about.dat that names a
// list not in place, and the about.dat it held: that one goes back.
void ListReplacement::RollBackStopped() const {
    const std::optional<std::string> about = ReadIfThere(Path(AboutName));
    const std::optional<std::string> mark = about ? MarkOf(*about) : std::nullopt;
    if (!mark) {
        return;
    }
    const std::optional<std::string> list = ReadIfThere(Path(ListName));
    if (list && ListMark(*list) == *mark) {
        return;
    }
    for (const std::string& name : StaleNames(folder_)) {
        if (name.starts_with("about.dat.old.")) {
            Rename(Path(name.c_str()), Path(AboutName));
            return;
        }
    }
}

// Room for the new list, and as much again for the prefecture files split from it at the next
// start (on the cache folder's file system when that is another), with a megabyte to spare; the
// list replaced stays as the previous one by a second name.
void ListReplacement::CheckFreeSpace(std::uint64_t listBytes) const {
    const FileSystem::Path cache = ExistingAncestor(cacheFolder_.empty() ? folder_ : cacheFolder_);
    const bool cacheApart = DeviceOf(cache) != DeviceOf(folder_);
    auto require = [this](const FileSystem::Path& folder, const char* what, std::uint64_t needed) {
        const std::uint64_t available = freeSpace_(folder);
        if (available < needed) {
            throw EListUpdateError(Heading + what + FileSystem::FullPath(folder) + " の空き容量が足りません（必要 " +
                                   MegaBytes(needed, true) + "、空き " + MegaBytes(available, false) +
                                   "）。不要なファイルを削除してから、もう一度試してください。");
        }
    };
    const std::uint64_t spare = 1u << 20;
    require(folder_, "フォルダー ", (cacheApart ? 1 : 2) * listBytes + spare);
    if (cacheApart) {
        require(cache, "キャッシュのフォルダー ", listBytes + spare);
    }
}

ReplacementResult ListReplacement::ReplaceFiles(std::string_view listBytes, const AnsiString& dataLine) {
    const TemporaryNames temporary(folder_);
    const std::optional<std::string> about = ReadIfThere(Path(AboutName));
    const bool hasList = FileSystem::Exists(Path(ListName));

    Step(ReplacementStep::WriteList);
    WriteSynced(temporary.List, listBytes, mode_);

    Step(ReplacementStep::WriteAbout);
    // Without an about.dat the folder gets one, so the edition is not lost.
    const std::string aboutText = about ? *about : "Version " + std::string(Version::ProductVersion) + "\r\n";
    WriteSynced(temporary.About, WithListMark(WithDataLine(aboutText, dataLine), ListMark(listBytes)), mode_);

    Step(ReplacementStep::HoldCurrent);
    if (hasList) {
        LinkOrCopy(Path(ListName), temporary.HeldList, mode_);
    }
    if (about) {
        LinkOrCopy(Path(AboutName), temporary.HeldAbout, mode_);
    }

    Step(ReplacementStep::PlaceAbout);
    Rename(temporary.About, Path(AboutName));
    try {
        Step(ReplacementStep::PlaceList);
        Rename(temporary.List, Path(ListName));
    } catch (const Exception& error) {
        // The list stayed; its about.dat goes back, or the folder had none.
        const bool restored = about ? ::rename(temporary.HeldAbout.c_str(), Path(AboutName).c_str()) == 0
                                    : ::unlink(Path(AboutName).c_str()) == 0;
        if (!restored) {
            throw EListUpdateError(error.Message() + "\nデータは置き換えていませんが、about.dat を元に戻せませんでした。" +
                                   "版の表示は、次に更新するまで「不明」になります。");
        }
        throw;
    }

    // The update is done: what follows cannot undo it, and a failure there only loses a copy.
    ReplacementResult result;
    KeepPrevious(hasList, temporary.HeldList, PreviousName, result);
    return result;
}

std::optional<AnsiString> ListReplacement::DataLineInUse(const FileSystem::Path& dataFolder) {
    try {
        const std::optional<std::string> about = ReadIfThere(dataFolder / AboutName);
        if (!about) {
            return std::nullopt;
        }
        if (const std::optional<std::string> mark = MarkOf(*about)) {
            const std::optional<std::string> list = ReadIfThere(dataFolder / ListName);
            if (!list || ListMark(*list) != *mark) {
                return std::nullopt;
            }
        }
        return SecondLine(*about);
    } catch (const Exception&) {
        return std::nullopt;
    }
}

void ListReplacement::KeepPrevious(bool hasList, const FileSystem::Path& held, const char* previousName,
                                   ReplacementResult& result) {
    try {
        Step(ReplacementStep::KeepPrevious);
        if (hasList) {
            Rename(held, Path(previousName));
            result.PreviousKept = true;
        }
    } catch (const Exception&) {
    }
    try {
        Step(ReplacementStep::SyncFolder);
        SyncFolder(folder_);
    } catch (const Exception&) {
    }
}
