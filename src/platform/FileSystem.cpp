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
#include <sys/file.h>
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

// Locks a temporary file just made, so that no other writer takes it for a dead one's leftover.
// False when a writer clearing leftovers took it first (it is gone, or about to be); a file
// system without locks leaves it unlocked, and then no writer ever takes it.
bool HoldTemporary(int fd) {
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        return errno != EWOULDBLOCK;
    }
    struct stat status {};
    return ::fstat(fd, &status) != 0 || status.st_nlink > 0;
}

// Creates a new temporary file beside the named one, the user's alone whatever it becomes.
// Returns -1 with errno set on failure.
int CreateTemporary(int folder, const std::string& name, std::string& temporary, const SystemCalls& calls) {
    for (int attempt = 0; attempt < 64; ++attempt) {
        temporary = name + std::string(TemporaryMark) + RandomSuffix();
        const int fd =
            calls.OpenAt(folder, temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (fd >= 0 && HoldTemporary(fd)) {
            return fd;
        }
        if (fd >= 0) {
            calls.Close(fd);
        } else if (errno != EEXIST) {
            return fd;
        }
    }
    errno = EEXIST;
    return -1;
}

// Removes the temporary file when no writer holds it: its writer was killed. The name is removed
// only while this holds the lock and still names the file locked.
void RemoveIfWriterGone(int folder, const std::string& name) {
    struct stat named {};
    if (::fstatat(folder, name.c_str(), &named, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(named.st_mode)) {
        return;
    }
    const FileDescriptor file(
        ::openat(folder, name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    struct stat opened {};
    if (file.Get() < 0 || ::fstat(file.Get(), &opened) != 0 || ::flock(file.Get(), LOCK_EX | LOCK_NB) != 0) {
        return;
    }
    if (::fstatat(folder, name.c_str(), &named, AT_SYMLINK_NOFOLLOW) == 0 && named.st_dev == opened.st_dev &&
        named.st_ino == opened.st_ino) {
        ::unlinkat(folder, name.c_str(), 0);
    }
}

// Why a write may not replace what stands at the name, as an errno value, or 0: a regular file
// or nothing may be replaced, and so may a symbolic link, which the rename replaces and never
// follows.
int UnreplaceableError(int folder, const std::string& name) {
    struct stat status {};
    if (name.empty()) {
        return EISDIR;
    }
    if (::fstatat(folder, name.c_str(), &status, AT_SYMLINK_NOFOLLOW) != 0) {
        return 0;
    }
    if (S_ISDIR(status.st_mode)) {
        return EISDIR;
    }
    return S_ISREG(status.st_mode) || S_ISLNK(status.st_mode) ? 0 : ENXIO;
}

// The process's umask, read without setting it, which would race with threads creating files.
mode_t CreationMask() {
    const FileDescriptor status(::open("/proc/self/status", O_RDONLY | O_CLOEXEC));
    char text[4096];
    const ssize_t got = status.Get() < 0 ? -1 : ::read(status.Get(), text, sizeof text - 1);
    if (got > 0) {
        text[got] = '\0';
        if (const char* line = std::strstr(text, "\nUmask:")) {
            return static_cast<mode_t>(std::strtoul(line + 7, nullptr, 8)) & 0777;
        }
    }
    const mode_t mask = ::umask(022);
    ::umask(mask);
    return mask;
}

// The replaced file's rights, with its owner and group where this user may give them; where the
// group cannot be kept, the group's rights go, since another group would gain them.
mode_t KeptMode(int fd, const struct stat& replaced) {
    const mode_t mode = replaced.st_mode & 0777;
    if (::fchown(fd, replaced.st_uid, replaced.st_gid) == 0 ||
        ::fchown(fd, static_cast<uid_t>(-1), replaced.st_gid) == 0) {
        return mode;
    }
    return mode & ~static_cast<mode_t>(S_IRWXG);
}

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
    // The settled version seen before is only looked at, not opened: whatever would make the open
    // fail now (the file removed, replaced, its mode changed) changes what is seen, and the open
    // below then gives the same error as ever.
    struct stat seen {};
    if (stamp.Settled &&
        ::fstatat(folder, name.c_str(), &seen, links == Links::Refuse ? AT_SYMLINK_NOFOLLOW : 0) == 0 &&
        S_ISREG(seen.st_mode) && stamp.SameFile(StampOf(seen))) {
        return false;
    }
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

void CheckReplaceable(const Path& path) {
    const std::string folder = path.has_parent_path() ? path.parent_path().native() : std::string(".");
    const FileDescriptor opened(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (opened.Get() < 0) {
        throw CreateError(path, errno);
    }
    if (const int error = UnreplaceableError(opened.Get(), path.filename().native()); error != 0) {
        throw CreateError(path, error);
    }
}

bool SameFile(const Path& a, const Path& b) noexcept {
    std::error_code error;
    return std::filesystem::equivalent(a, b, error) && !error;
}

AtomicFile::AtomicFile(int folder, const std::string& name, const Path& shownPath, Access access,
                       const SystemCalls& calls, Durability durability)
    : shownPath_(shownPath), access_(access), calls_(calls), durability_(durability), folder_(folder), name_(name) {
    CreateTemporaryFile();
}

void AtomicFile::CreateTemporaryFile() {
    if (const int error = PlaceError(); error != 0) {
        Fail(error);
    }
    RemoveStaleTemporaries(folder_);
    file_ = CreateTemporary(folder_, name_, temporary_, calls_);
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

std::string AtomicFile::ProcessPath() const {
    return "/proc/self/fd/" + std::to_string(file_);
}

int AtomicFile::PlaceError() const {
    return UnreplaceableError(folder_, name_);
}

// Private files are the user's alone; others keep the mode of the regular file they replace, or
// get what the umask allows. Returns 0 or the errno value.
int AtomicFile::GiveMode(int fd) const {
    mode_t mode = 0600;
    struct stat replaced {};
    if (access_ == Access::Shared) {
        const bool replacesFile =
            ::fstatat(folder_, name_.c_str(), &replaced, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(replaced.st_mode);
        mode = replacesFile ? KeptMode(fd, replaced) : 0666 & ~CreationMask();
    }
    return ::fchmod(fd, mode) == 0 ? 0 : errno;
}

void AtomicFile::Commit() {
    WriteOut(buffer_);
    buffer_.clear();
    // The content reaches the disk before the name does, so a crash never leaves the new name on
    // a file that is empty or short. The first failing step gives the cause.
    const int fd = file_;
    int error = GiveMode(fd);
    if (error == 0 && durability_ == Durability::Lasting && calls_.Fsync(fd) != 0) {
        error = errno;
    }
    // A copy of the descriptor keeps the lock until the rename, so that no writer clearing
    // leftovers takes the file for a dead one's while it has the temporary name.
    const int lock = ::fcntl(fd, F_DUPFD_CLOEXEC, 0);
    file_ = -1;
    // A late write error shows at the close.
    if (calls_.Close(fd) != 0 && error == 0) {
        error = errno;
    }
    // Checked again: something else may have been put in the file's place meanwhile.
    if (error == 0) {
        error = PlaceError();
    }
    if (error == 0 && calls_.RenameAt(folder_, temporary_.c_str(), folder_, name_.c_str()) != 0) {
        error = errno;
    }
    if (lock >= 0) {
        ::close(lock);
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
    for (const std::string& name : FolderNames(folder)) {
        if (IsTemporaryName(name)) {
            RemoveIfWriterGone(folder, name);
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

Access AccessWithin(const Path& folder) noexcept {
    struct stat status {};
    return ::stat(folder.c_str(), &status) == 0 && (status.st_mode & 077) == 0 ? Access::Private : Access::Shared;
}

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
