#include "platform/FileSystem.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <ctime>
#include <dirent.h>
#include <fcntl.h>
#include <filesystem>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "platform/CodePage.h"
#include "platform/Exception.h"

namespace FileSystem {
namespace {

// Closes a file descriptor when it goes out of scope.
class FileDescriptor {
public:
    explicit FileDescriptor(int fd, const SystemCalls& calls = SystemCalls::Real()) : fd_(fd), calls_(calls) {}
    ~FileDescriptor() {
        if (fd_ >= 0) {
            calls_.Close(fd_);
        }
    }
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;
    int Get() const { return fd_; }

private:
    int fd_;
    const SystemCalls& calls_;
};

constexpr int LinkFlag(Links links) {
    return links == Links::Refuse ? O_NOFOLLOW : 0;
}

bool WriteAll(int fd, std::string_view bytes, const SystemCalls& calls) {
    while (!bytes.empty()) {
        const ssize_t written = calls.Write(fd, bytes.data(), bytes.size());
        if (written < 0) {
            if (errno == EINTR) {
                continue;
            }
            return false;
        }
        bytes.remove_prefix(static_cast<std::size_t>(written));
    }
    return true;
}

constexpr std::string_view TemporaryMark = ".tmp.";
constexpr std::size_t TemporarySuffixLength = 16;

// A random start drawn once per process, then a counter: names never repeat within a process
// and two processes (a restart in a container has the same process number) start far apart.
std::string RandomSuffix() {
    static const std::uint64_t start = [] {
        std::uint64_t drawn = 0;
        if (::getrandom(&drawn, sizeof drawn, 0) != static_cast<ssize_t>(sizeof drawn)) {
            drawn = static_cast<std::uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count()) ^
                    (static_cast<std::uint64_t>(::getpid()) << 40);
        }
        return drawn;
    }();
    static std::atomic<std::uint64_t> counter{0};
    const std::uint64_t value = start + counter++;
    static constexpr char Hex[] = "0123456789abcdef";
    std::string suffix(TemporarySuffixLength, '0');
    for (std::size_t i = 0; i < TemporarySuffixLength; ++i) {
        suffix[TemporarySuffixLength - 1 - i] = Hex[(value >> (4 * i)) & 0x0F];
    }
    return suffix;
}

// A name made by CreateTemporary: the mark followed by exactly the random suffix.
bool IsTemporaryName(std::string_view name) {
    if (name.size() <= TemporaryMark.size() + TemporarySuffixLength) {
        return false;
    }
    const std::string_view suffix = name.substr(name.size() - TemporarySuffixLength);
    return name.substr(0, name.size() - TemporarySuffixLength).ends_with(TemporaryMark) &&
           suffix.find_first_not_of("0123456789abcdef") == std::string_view::npos;
}

constexpr mode_t FileMode(Access access) {
    return access == Access::Private ? 0600 : 0644;
}

// Creates a new temporary file beside the named one. Returns -1 with errno set on failure.
int CreateTemporary(int folder, const std::string& name, std::string& temporary, Access access,
                    const SystemCalls& calls) {
    for (int attempt = 0; attempt < 64; ++attempt) {
        temporary = name + std::string(TemporaryMark) + RandomSuffix();
        const int fd = calls.OpenAt(folder, temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                                    FileMode(access));
        if (fd >= 0 || errno != EEXIST) {
            return fd;
        }
    }
    errno = EEXIST;
    return -1;
}

// A writer finishes its temporary file in far less time; one this old was left by a killed run.
constexpr long long StaleAfterSeconds = 600;

long long Nanoseconds(const timespec& time) {
    return time.tv_sec * 1'000'000'000LL + time.tv_nsec;
}

long long Now() {
    timespec now{};
    ::clock_gettime(CLOCK_REALTIME, &now);
    return Nanoseconds(now);
}

// File times advance in ticks of the kernel's clock; a read this long after a file's last change
// cannot share its tick with a later change.
constexpr long long SettledAfter = 50'000'000;

FileStamp StampOf(const struct stat& status) {
    FileStamp stamp;
    stamp.Device = status.st_dev;
    stamp.Inode = status.st_ino;
    stamp.Size = status.st_size;
    stamp.Modified = Nanoseconds(status.st_mtim);
    stamp.Changed = Nanoseconds(status.st_ctim);
    return stamp;
}

// The whole content of a regular file open at fd.
std::string ReadOpened(int fd, const struct stat& status, const Path& shownPath) {
    // One byte more than the file's size, so the read that finds the end needs no larger buffer.
    std::string bytes;
    bytes.resize(static_cast<std::size_t>(status.st_size) + 1);
    std::size_t filled = 0;
    for (;;) {
        if (filled == bytes.size()) {
            bytes.resize(bytes.size() + 65536);
        }
        const ssize_t got = ::read(fd, bytes.data() + filled, bytes.size() - filled);
        if (got < 0) {
            if (errno == EINTR) {
                continue;
            }
            throw OpenError(shownPath, errno);
        }
        if (got == 0) {
            break;
        }
        filled += static_cast<std::size_t>(got);
    }
    bytes.resize(filled);
    return bytes;
}

} // namespace

std::string NativePath(const AnsiString& ansiPath) {
    return CodePage::AnsiToUtf8(ansiPath);
}

AnsiString AnsiPath(std::string_view nativePath) {
    return CodePage::Utf8ToAnsi(nativePath);
}

std::string FullPath(const Path& path) {
    if (path.is_absolute()) {
        return path.native();
    }
    std::error_code error;
    const std::filesystem::path current = std::filesystem::current_path(error);
    if (error) {
        return path;
    }
    std::string base = current.native();
    if (!base.ends_with(PathDelim)) {
        base += PathDelim;
    }
    return base + path.native();
}

EFOpenError OpenError(const Path& path, int error) {
    return EFOpenError::ForFile(FullPath(path), error);
}

EFCreateError CreateError(const Path& path, int error) {
    return EFCreateError::ForFile(FullPath(path), error);
}

std::string ExecutableDir() {
    std::error_code error;
    const std::filesystem::path executable = std::filesystem::read_symlink("/proc/self/exe", error);
    if (error) {
        return ".";
    }
    const std::string folder = executable.parent_path().native();
    return folder.empty() ? "/" : folder;
}

std::string ReadFile(const Path& path, Links links) {
    return ReadFileAt(AT_FDCWD, path, path, links);
}

std::string ReadFileAt(int folder, const std::string& name, const Path& shownPath, Links links) {
    FileStamp stamp;
    std::string bytes;
    ReadFileAtIfChanged(folder, name, shownPath, stamp, bytes, links);
    return bytes;
}

FileStamp StampOfFile(const Path& path) noexcept {
    struct stat status {};
    return ::stat(path.c_str(), &status) == 0 ? StampOf(status) : FileStamp{};
}

bool ReadFileAtIfChanged(int folder, const std::string& name, const Path& shownPath, FileStamp& stamp,
                         std::string& bytes, Links links) {
    // Opened without blocking: a FIFO in the file's place must not keep the program waiting.
    const FileDescriptor file(
        ::openat(folder, name.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC | LinkFlag(links)));
    if (file.Get() < 0) {
        throw OpenError(shownPath, errno);
    }
    struct stat status {};
    if (::fstat(file.Get(), &status) != 0) {
        throw OpenError(shownPath, errno);
    }
    if (S_ISDIR(status.st_mode)) {
        throw OpenError(shownPath, EISDIR);
    }
    if (!S_ISREG(status.st_mode)) {
        throw OpenError(shownPath, ENXIO);
    }
    const FileStamp current = StampOf(status);
    if (stamp.Settled && stamp.SameFile(current)) {
        return false;
    }
    const long long readAt = Now();
    bytes = ReadOpened(file.Get(), status, shownPath);
    stamp = current;
    stamp.Settled = readAt - std::max(current.Modified, current.Changed) > SettledAfter;
    return true;
}

void WriteFileAtomic(const Path& path, std::string_view bytes, Access access, const SystemCalls& calls) {
    AtomicFile file(path, access, calls);
    file.Write(bytes);
    file.Commit();
}

void WriteFileAtomicAt(int folder, const std::string& name, std::string_view bytes, const Path& shownPath,
                       Access access, const SystemCalls& calls, Durability durability) {
    AtomicFile file(folder, name, shownPath, access, calls, durability);
    file.Write(bytes);
    file.Commit();
}

AtomicFile::AtomicFile(const Path& path, Access access, const SystemCalls& calls)
    : shownPath_(path), access_(access), calls_(calls), ownsFolder_(true) {
    const std::string folder = path.has_parent_path() ? path.parent_path().native() : std::string(".");
    name_ = path.filename().native();
    folder_ = calls_.OpenAt(AT_FDCWD, folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC, 0);
    if (folder_ < 0) {
        throw CreateError(shownPath_, errno);
    }
    CreateTemporaryFile();
}

AtomicFile::AtomicFile(int folder, const std::string& name, const Path& shownPath, Access access,
                       const SystemCalls& calls, Durability durability)
    : shownPath_(shownPath), access_(access), calls_(calls), durability_(durability), folder_(folder), name_(name) {
    CreateTemporaryFile();
}

void AtomicFile::CreateTemporaryFile() {
    file_ = CreateTemporary(folder_, name_, temporary_, access_, calls_);
    if (file_ < 0) {
        // Reported against the file that was asked for, not the temporary name.
        Fail(errno);
    }
}

AtomicFile::~AtomicFile() {
    Abandon();
}

void AtomicFile::Abandon() noexcept {
    if (file_ >= 0) {
        calls_.Close(file_);
        file_ = -1;
        calls_.UnlinkAt(folder_, temporary_.c_str(), 0);
    }
    if (ownsFolder_ && folder_ >= 0) {
        calls_.Close(folder_);
    }
    folder_ = -1;
}

void AtomicFile::Fail(int error) {
    Abandon();
    throw CreateError(shownPath_, error);
}

void AtomicFile::Write(std::string_view bytes) {
    // Pieces are gathered so a file of many short rows costs few system calls; a large piece
    // given whole is written as it is, never copied.
    constexpr std::size_t FlushAt = 1 << 20;
    if (buffer_.empty() && bytes.size() >= FlushAt) {
        WriteOut(bytes);
        return;
    }
    buffer_.append(bytes);
    if (buffer_.size() >= FlushAt) {
        WriteOut(buffer_);
        buffer_.clear();
    }
}

void AtomicFile::WriteOut(std::string_view bytes) {
    if (file_ < 0) {
        Fail(EBADF);
    }
    if (!WriteAll(file_, bytes, calls_)) {
        Fail(errno);
    }
}

void AtomicFile::Commit() {
    WriteOut(buffer_);
    buffer_.clear();
    // The content reaches the disk before the name does, so a crash never leaves the new name on
    // a file that is empty or short. The first failing step gives the cause.
    const int fd = file_;
    int error = 0;
    if ((access_ == Access::Private && ::fchmod(fd, FileMode(access_)) != 0) ||
        (durability_ == Durability::Lasting && calls_.Fsync(fd) != 0)) {
        error = errno;
    }
    file_ = -1;
    // A late write error shows at the close.
    if (calls_.Close(fd) != 0 && error == 0) {
        error = errno;
    }
    if (error == 0 && calls_.RenameAt(folder_, temporary_.c_str(), folder_, name_.c_str()) != 0) {
        error = errno;
    }
    if (error != 0) {
        calls_.UnlinkAt(folder_, temporary_.c_str(), 0);
        Fail(error);
    }
    // The rename itself made lasting; a folder that cannot be flushed has still been written.
    if (durability_ == Durability::Lasting) {
        calls_.Fsync(folder_);
    }
    Abandon();
}

void RemoveStaleTemporaries(int folder) noexcept {
    const std::time_t now = std::time(nullptr);
    for (const std::string& name : FolderNames(folder)) {
        struct stat status {};
        if (IsTemporaryName(name) && ::fstatat(folder, name.c_str(), &status, AT_SYMLINK_NOFOLLOW) == 0 &&
            S_ISREG(status.st_mode) && now - status.st_mtime > StaleAfterSeconds) {
            ::unlinkat(folder, name.c_str(), 0);
        }
    }
}

bool Exists(const Path& path) noexcept {
    struct stat status {};
    return ::lstat(path.c_str(), &status) == 0;
}

namespace {

// Makes one folder level; 0 when made or there already, else the errno value.
int MakeFolder(const std::string& folder, Access access, const SystemCalls& calls) {
    if (calls.MakeFolderAt(AT_FDCWD, folder.c_str(), access == Access::Private ? 0700 : 0755) == 0) {
        if (access == Access::Private) {
            // Exactly the user's alone, whatever the umask took away.
            const FileDescriptor made(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
            if (made.Get() >= 0) {
                ::fchmod(made.Get(), 0700);
            }
        }
        return 0;
    }
    return errno == EEXIST ? 0 : errno;
}

} // namespace

int CreateFolder(const Path& path, Access access) noexcept {
    return MakeFolder(path, access, SystemCalls::Real());
}

int MakeFolders(const Path& path, const SystemCalls& calls) noexcept {
    const std::string& text = path.native();
    for (std::size_t end = text.find(PathDelim, 1);; end = text.find(PathDelim, end + 1)) {
        const std::string folder = text.substr(0, end);
        if (!folder.ends_with(PathDelim)) {
            if (const int error = MakeFolder(folder, Access::Private, calls); error != 0) {
                return error;
            }
        }
        if (end == std::string::npos) {
            return 0;
        }
    }
}

std::string UntrustedReason(const struct ::stat& status, bool folder, Owners owners) {
    if (S_ISLNK(status.st_mode)) {
        return "シンボリックリンクです";
    }
    if (folder ? !S_ISDIR(status.st_mode) : !S_ISREG(status.st_mode)) {
        return folder ? "フォルダーではありません" : "普通のファイルではありません";
    }
    if (status.st_uid != ::geteuid() && (owners == Owners::User || status.st_uid != 0)) {
        return folder ? "ほかの利用者のフォルダーです" : "ほかの利用者のファイルです";
    }
    if ((status.st_mode & (S_IWGRP | S_IWOTH)) != 0) {
        return "ほかの利用者も書き込めます";
    }
    return {};
}

std::string UntrustedFolderReason(const Path& path, Owners owners) {
    struct stat status {};
    if (::lstat(path.c_str(), &status) != 0) {
        return {};
    }
    return UntrustedReason(status, true, owners);
}

// The names in the open folder, "." and ".." left out.
std::vector<std::string> FolderNames(int folder) {
    std::vector<std::string> names;
    const int copy = ::fcntl(folder, F_DUPFD_CLOEXEC, 0);
    DIR* const dir = copy < 0 ? nullptr : ::fdopendir(copy);
    if (dir == nullptr) {
        if (copy >= 0) {
            ::close(copy);
        }
        return names;
    }
    ::rewinddir(dir);
    while (const dirent* entry = ::readdir(dir)) {
        const std::string_view name = entry->d_name;
        if (name != "." && name != "..") {
            names.emplace_back(name);
        }
    }
    ::closedir(dir);
    return names;
}

bool RemoveTree(const Path& path) noexcept {
    std::error_code error;
    std::filesystem::remove_all(path, error);
    return !error;
}

bool RemoveContentsAt(int folder) noexcept {
    bool removed = true;
    for (const std::string& name : FolderNames(folder)) {
        if (::unlinkat(folder, name.c_str(), 0) == 0 || errno == ENOENT) {
            continue;
        }
        // A folder inside: emptied through its own descriptor, which is never a link's target.
        const FileDescriptor inner(::openat(folder, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
        if (inner.Get() < 0 || !RemoveContentsAt(inner.Get()) || ::unlinkat(folder, name.c_str(), AT_REMOVEDIR) != 0) {
            removed = false;
        }
    }
    return removed;
}

} // namespace FileSystem
