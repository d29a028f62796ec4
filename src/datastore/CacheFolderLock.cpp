#include "datastore/CacheFolderLock.h"

#include <cerrno>
#include <fcntl.h>
#include <new>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/FileSystem.h"

namespace {

int OpenFolder(const FileSystem::Path& nativePath) {
    return ::open(nativePath.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
}

bool IsLink(const FileSystem::Path& nativePath) {
    struct stat status {};
    return ::lstat(nativePath.c_str(), &status) == 0 && S_ISLNK(status.st_mode);
}

// True when the path still names the folder open at fd (it was not removed and made anew).
bool StillThere(int fd, const FileSystem::Path& nativePath) {
    struct stat opened {};
    struct stat named {};
    return ::fstat(fd, &opened) == 0 && ::lstat(nativePath.c_str(), &named) == 0 && opened.st_dev == named.st_dev &&
           opened.st_ino == named.st_ino;
}

int LockWithRetry(int fd, int operation) {
    int result;
    do {
        result = ::flock(fd, operation);
    } while (result != 0 && errno == EINTR);
    return result;
}

} // namespace

std::unique_ptr<CacheFolderLock> CacheFolderLock::Acquire(const FileSystem::Path& folder, int& error,
                                                          Leftovers leftovers, FileSystem::Access access) {
    const FileSystem::Path& native = folder;
    // Another instance may remove the folder before our open or between our open and our lock;
    // a few tries, each making the folder again, settle it. A folder removed between our
    // making it and our open is made again as well.
    error = ENOENT;
    for (int attempt = 0; attempt < 64; ++attempt) {
        // The user's own folders that lead to it are made again too: an instance ending meanwhile
        // removes the program's folder in the user's cache folder once it is empty.
        if (access == FileSystem::Access::Private) {
            FileSystem::MakeFolders(folder);
        } else {
            FileSystem::CreateFolder(folder);
        }
        const int fd = OpenFolder(native);
        if (fd < 0) {
            // The kernel says "not a folder" for a link to one; the reason shown names the link.
            error = IsLink(native) ? ELOOP : errno;
            if (error == ENOENT) {
                continue;
            }
            return nullptr;
        }
        if (leftovers == Leftovers::Clear && ::flock(fd, LOCK_EX | LOCK_NB) == 0 && StillThere(fd, native)) {
            FileSystem::RemoveContentsAt(fd);
        }
        // Taking the shared lock turns an exclusive one held into it.
        if (LockWithRetry(fd, LOCK_SH) == 0 && StillThere(fd, native)) {
            return std::unique_ptr<CacheFolderLock>(new CacheFolderLock(fd));
        }
        ::close(fd);
    }
    return nullptr;
}

CacheFolderLock::~CacheFolderLock() {
    ::close(fd_);
}

void CacheFolderLock::RemoveUnlessShared(const FileSystem::Path& folder,
                                         std::unique_ptr<CacheFolderLock> held) noexcept {
    const FileSystem::Path& native = folder;
    if (!held) {
        const int fd = OpenFolder(native);
        if (fd < 0) {
            // Nothing we can lock: a symbolic link in the folder's place is removed, never followed.
            if (IsLink(native)) {
                ::unlink(native.c_str());
            }
            return;
        }
        held.reset(new CacheFolderLock(fd));
    }
    if (LockWithRetry(held->fd_, LOCK_EX | LOCK_NB) == 0 && StillThere(held->fd_, native)) {
        // Emptied through the descriptor, so only the folder we locked loses its files.
        if (FileSystem::RemoveContentsAt(held->fd_)) {
            ::rmdir(native.c_str());
        }
    }
}

void CacheFolderLock::RemoveUnheldFolders(const FileSystem::Path& folder, const std::string& keep) const noexcept {
    try {
        for (const std::string& name : FileSystem::FolderNames(fd_)) {
            if (name != keep) {
                RemoveUnlessShared(folder / name, nullptr);
            }
        }
    } catch (const std::bad_alloc&) {
        // What could not be cleared now is cleared at a later start.
    }
}
