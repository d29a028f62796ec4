#include "platform/FileSystem.h"

#include <atomic>
#include <cerrno>
#include <fcntl.h>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/CodePage.h"
#include "platform/Exception.h"

namespace FileSystem {
namespace {

// Closes a file descriptor when it goes out of scope.
class FileDescriptor {
public:
    explicit FileDescriptor(int fd) : fd_(fd) {}
    ~FileDescriptor() {
        if (fd_ >= 0) {
            ::close(fd_);
        }
    }
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;
    int Get() const { return fd_; }
    // Closes now and reports whether the close succeeded (a late write error shows here).
    bool Close() {
        const int fd = fd_;
        fd_ = -1;
        return ::close(fd) == 0;
    }

private:
    int fd_;
};

bool WriteAll(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t written = ::write(fd, bytes.data(), bytes.size());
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

std::string TemporaryName(const std::string& nativePath) {
    static std::atomic<unsigned> counter{0};
    return nativePath + ".tmp." + std::to_string(::getpid()) + "." + std::to_string(counter++);
}

} // namespace

std::string NativePath(const AnsiString& ansiPath) {
    return CodePage::AnsiToUtf8(ansiPath);
}

AnsiString AnsiPath(std::string_view nativePath) {
    return CodePage::Utf8ToAnsi(nativePath);
}

AnsiString FullPath(const AnsiString& ansiPath) {
    if (ansiPath.starts_with(PathDelim)) {
        return ansiPath;
    }
    std::error_code error;
    const std::filesystem::path current = std::filesystem::current_path(error);
    if (error) {
        return ansiPath;
    }
    AnsiString base = AnsiPath(current.native());
    if (!base.ends_with(PathDelim)) {
        base += PathDelim;
    }
    return base + ansiPath;
}

EFOpenError OpenError(const AnsiString& ansiPath, int error) {
    return EFOpenError::ForFile(CodePage::AnsiToUtf8(FullPath(ansiPath)), error);
}

EFCreateError CreateError(const AnsiString& ansiPath, int error) {
    return EFCreateError::ForFile(CodePage::AnsiToUtf8(FullPath(ansiPath)), error);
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

std::string ReadFile(const AnsiString& ansiPath) {
    const FileDescriptor file(::open(NativePath(ansiPath).c_str(), O_RDONLY | O_CLOEXEC));
    if (file.Get() < 0) {
        throw OpenError(ansiPath, errno);
    }
    struct stat status {};
    if (::fstat(file.Get(), &status) != 0) {
        throw OpenError(ansiPath, errno);
    }
    if (S_ISDIR(status.st_mode)) {
        throw OpenError(ansiPath, EISDIR);
    }
    // One byte more than the file's size, so the read that finds the end needs no larger buffer.
    std::string bytes;
    bytes.resize(S_ISREG(status.st_mode) ? static_cast<std::size_t>(status.st_size) + 1 : 0);
    std::size_t filled = 0;
    for (;;) {
        if (filled == bytes.size()) {
            bytes.resize(bytes.size() + 65536);
        }
        const ssize_t got = ::read(file.Get(), bytes.data() + filled, bytes.size() - filled);
        if (got < 0) {
            if (errno == EINTR) {
                continue;
            }
            throw OpenError(ansiPath, errno);
        }
        if (got == 0) {
            break;
        }
        filled += static_cast<std::size_t>(got);
    }
    bytes.resize(filled);
    return bytes;
}

void WriteFileAtomic(const AnsiString& ansiPath, std::string_view bytes) {
    const std::string target = NativePath(ansiPath);
    const std::string temporary = TemporaryName(target);
    FileDescriptor file(::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644));
    if (file.Get() < 0) {
        // Reported against the file that was asked for, not the temporary name.
        throw CreateError(ansiPath, errno);
    }
    const bool written = WriteAll(file.Get(), bytes) && file.Close();
    if (!written || ::rename(temporary.c_str(), target.c_str()) != 0) {
        const int error = errno;
        ::unlink(temporary.c_str());
        throw CreateError(ansiPath, error);
    }
}

bool Exists(const AnsiString& ansiPath) noexcept {
    struct stat status {};
    return ::lstat(NativePath(ansiPath).c_str(), &status) == 0;
}

void CreateFolder(const AnsiString& ansiPath) noexcept {
    ::mkdir(NativePath(ansiPath).c_str(), 0755);
}

bool RemoveTree(const AnsiString& ansiPath) noexcept {
    std::error_code error;
    std::filesystem::remove_all(NativePath(ansiPath), error);
    return !error;
}

} // namespace FileSystem
