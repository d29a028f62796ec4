/*
 * Finds the postal code list by testing for regular files, and names the folder for its index.
 * Within a folder KEN_ALL.CSV wins over utf_ken_all.csv when both are there.
 */
#include "datastore/AddressListLocation.h"

#include <array>
#include <sys/stat.h>

#include "platform/Exception.h"

namespace {

constexpr std::array<const char*, 2> ListNames{"KEN_ALL.CSV", "utf_ken_all.csv"};

// "/a/b" gives "/a", "/a" gives "/", and a bare name gives ".", so the result is never empty for
// these.
std::string FolderOf(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos) {
        return ".";
    }
    return slash == 0 ? std::string("/") : path.substr(0, slash);
}

bool IsFile(const std::string& path) {
    struct stat status {};
    // stat follows symbolic links, so a link to a regular file counts as the list, while a folder
    // of that name does not.
    return ::stat(path.c_str(), &status) == 0 && S_ISREG(status.st_mode);
}

std::string ListIn(const std::string& folder) {
    for (const char* name : ListNames) {
        if (std::string path = folder + "/" + name; IsFile(path)) {
            return path;
        }
    }
    return {};
}

} // namespace

std::string AddressListPath(const DataLocation& location) {
    if (!location.UserDataFolder.empty()) {
        if (std::string path = ListIn(location.UserDataFolder); !path.empty()) {
            return path;
        }
    }
    return ListIn(FolderOf(location.ListPath));
}

std::string AddressIndexFolder(const DataLocation& location) {
    // Nothing is read from or kept in the user's folders when they cannot be trusted.
    if (!location.Problem.empty()) {
        throw EFOpenError(location.Problem);
    }
    return FolderOf(location.CacheFolder);
}
