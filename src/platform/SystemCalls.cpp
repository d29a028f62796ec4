/*
 * Passes each call straight to the system and hands back its result and errno, without retrying: a
 * short write or an interrupted call is left to the caller.
 */
#include "platform/SystemCalls.h"

#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

int SystemCalls::OpenAt(int folder, const char* name, int flags, mode_t mode) const {
    return ::openat(folder, name, flags, mode);
}

ssize_t SystemCalls::Write(int fd, const void* bytes, size_t size) const {
    return ::write(fd, bytes, size);
}

int SystemCalls::Fsync(int fd) const {
    return ::fsync(fd);
}

int SystemCalls::Close(int fd) const {
    return ::close(fd);
}

int SystemCalls::RenameAt(int fromFolder, const char* from, int toFolder, const char* to) const {
    return ::renameat(fromFolder, from, toFolder, to);
}

// With flags 0 this removes a file or a link; removing a folder needs AT_REMOVEDIR.
int SystemCalls::UnlinkAt(int folder, const char* name, int flags) const {
    return ::unlinkat(folder, name, flags);
}

int SystemCalls::MakeFolderAt(int folder, const char* name, mode_t mode) const {
    return ::mkdirat(folder, name, mode);
}

// The final 0 makes the check use the real user and group IDs, not the effective ones, and follow
// symbolic links.
int SystemCalls::AccessAt(int folder, const char* name, int mode) const {
    return ::faccessat(folder, name, mode, 0);
}

const SystemCalls& SystemCalls::Real() {
    static const SystemCalls real;
    return real;
}
