#include "datastore/CacheSharing.h"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <fstream>
#include <string>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

namespace CacheSharing {
namespace {

// The number of whole-file locks the kernel lists for the file, or -1 when it cannot tell. Each
// line of /proc/locks reads "<n>: FLOCK  ADVISORY  READ  <pid> <major>:<minor>:<inode> 0 EOF";
// lines of waiting requests carry "->" and are not locks held.
int CountLocks(const struct stat& file) {
    std::ifstream locks("/proc/locks");
    if (!locks) {
        return -1;
    }
    int count = 0;
    std::string line;
    while (std::getline(locks, line)) {
        char kind[16] = {};
        unsigned major = 0;
        unsigned minor = 0;
        unsigned long long inode = 0;
        if (line.find("->") != std::string::npos ||
            std::sscanf(line.c_str(), "%*d: %15s %*s %*s %*d %x:%x:%llu", kind, &major, &minor, &inode) != 4) {
            continue;
        }
        if (std::string(kind) == "FLOCK" && inode == file.st_ino && makedev(major, minor) == file.st_dev) {
            ++count;
        }
    }
    return locks.bad() ? -1 : count;
}

// Whether anyone holds a lock on the folder, by trying to take it exclusively.
bool LockedByAnyone(int fd) {
    if (::flock(fd, LOCK_EX | LOCK_NB) == 0) {
        ::flock(fd, LOCK_UN);
        return false;
    }
    return errno == EWOULDBLOCK;
}

} // namespace

bool SharedByOthers(const AnsiString& cacheFolder, bool heldHere) {
    const int fd = ::open(cacheFolder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) {
        return false;
    }
    struct stat status {};
    const int locks = ::fstat(fd, &status) == 0 ? CountLocks(status) : -1;
    const bool shared = locks >= 0 ? locks > (heldHere ? 1 : 0) : (heldHere || LockedByAnyone(fd));
    ::close(fd);
    return shared;
}

} // namespace CacheSharing
