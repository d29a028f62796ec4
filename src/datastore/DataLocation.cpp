#include "datastore/DataLocation.h"

#include <cerrno>
#include <cstdlib>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

std::string Variable(const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr ? value : "";
}

// A base folder from its variable, or the default under the home folder when the variable is
// unset, empty or relative.
std::string BaseFolder(const std::string& variable, const std::string& home, const char* fallback) {
    if (variable.starts_with('/')) {
        return variable;
    }
    return home + fallback;
}

// True when the program's data folder exists but this user may not write into it. A data folder
// that is missing keeps the program's own paths, so its absence is reported as before.
bool DataFolderIsClosed(const std::string& folder) {
    if (::access((folder + "/data").c_str(), W_OK | X_OK) == 0) {
        return false;
    }
    return errno == EACCES || errno == EROFS || errno == EPERM;
}

bool Exists(const std::string& path) {
    struct stat status {};
    return ::lstat(path.c_str(), &status) == 0;
}

int MakeFolder(const std::string& path, mode_t mode) {
    if (::mkdir(path.c_str(), mode) == 0 || errno == EEXIST) {
        return 0;
    }
    return errno;
}

DataLocation Locate(const std::string& folder, const DataLocation::Environment& environment, bool userList) {
    DataLocation location{folder + "/data/JIGYOSYO.CSV", folder + "/data/prefectures", {}};
    if (!DataFolderIsClosed(folder) || environment.Home.empty()) {
        return location;
    }
    const std::string dataHome = BaseFolder(environment.XdgDataHome, environment.Home, "/.local/share");
    const std::string cacheHome = BaseFolder(environment.XdgCacheHome, environment.Home, "/.cache");
    location.CacheFolder = cacheHome + "/miltea/prefectures";
    location.UserDataFolder = dataHome + "/miltea";
    if (userList && Exists(location.UserDataFolder + "/JIGYOSYO.CSV")) {
        location.ListPath = location.UserDataFolder + "/JIGYOSYO.CSV";
    }
    return location;
}

} // namespace

DataLocation::Environment DataLocation::Environment::Current() {
    Environment environment{Variable("HOME"), Variable("XDG_CACHE_HOME"), Variable("XDG_DATA_HOME")};
    if (environment.Home.empty()) {
        if (const passwd* entry = ::getpwuid(::getuid()); entry != nullptr && entry->pw_dir != nullptr) {
            environment.Home = entry->pw_dir;
        }
    }
    return environment;
}

DataLocation DataLocation::ForProgramFolder(const std::string& programFolder, const Environment& environment) {
    return Locate(programFolder, environment, true);
}

DataLocation DataLocation::ForNamedFolder(const std::string& folder, const Environment& environment) {
    return Locate(folder, environment, false);
}

int DataLocation::CreateCacheFolder() const {
    if (!UserDataFolder.empty()) {
        // The user's base folders are private to the user.
        for (std::size_t end = CacheFolder.find('/', 1); end != std::string::npos;
             end = CacheFolder.find('/', end + 1)) {
            if (const int error = MakeFolder(CacheFolder.substr(0, end), 0700); error != 0) {
                return error;
            }
        }
    }
    return MakeFolder(CacheFolder, 0755);
}
