#include "datastore/DataLocation.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <pwd.h>
#include <unistd.h>

#include "platform/FileSystem.h"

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

bool IsUnder(const std::string& folder, const std::string& root) {
    if (root.empty()) {
        return false;
    }
    std::error_code error;
    const std::string resolved = std::filesystem::weakly_canonical(folder, error).native();
    const std::string base = root.ends_with('/') ? root : root + "/";
    return !error && (resolved + "/").starts_with(base);
}

// True when the program's data folder exists but is not to be written: it belongs to the package
// manager, this user may not write into it, or its file system is read-only. A data folder that
// is missing keeps the program's own paths, so its absence is reported as before.
bool DataFolderIsClosed(const std::string& folder, const std::string& packageRoot, const SystemCalls& calls) {
    if (IsUnder(folder, packageRoot)) {
        return true;
    }
    if (calls.AccessAt(AT_FDCWD, (folder + "/data").c_str(), W_OK | X_OK) == 0) {
        return false;
    }
    return errno == EACCES || errno == EROFS || errno == EPERM;
}

// The first of the folders that is there but cannot be trusted, as a message; empty when none.
std::string UntrustedFolder(std::initializer_list<std::string> folders, const char* variable) {
    for (const std::string& folder : folders) {
        if (const std::string reason = FileSystem::UntrustedFolderReason(folder); !reason.empty()) {
            return "フォルダー " + folder + " は" + reason + "。安全のため使いません。自分だけが書き込める" +
                   "フォルダーにするか、環境変数 " + variable + " でほかのフォルダーを指定してください。" +
                   "(the folder " + folder + " is not used, for safety: it is a link, not a folder, another " +
                   "user's, or writable by others; make it a folder only you can write to, or name another with " +
                   variable + ")";
        }
    }
    return {};
}

// Paths are joined as text, so a folder named with a trailing separator (or none) keeps its
// spelling in every message.
DataLocation Locate(const std::string& folder, const DataLocation::Environment& environment, bool userList,
                    const SystemCalls& calls) {
    DataLocation location{folder + "/data/JIGYOSYO.CSV", folder + "/data/prefectures", {}, {}, {}};
    if (!DataFolderIsClosed(folder, environment.PackageRoot, calls) || environment.Home.empty()) {
        return location;
    }
    const std::string dataHome = BaseFolder(environment.XdgDataHome, environment.Home, "/.local/share");
    const std::string cacheHome = BaseFolder(environment.XdgCacheHome, environment.Home, "/.cache");
    const std::string userCache = cacheHome + "/miltea";
    const std::string userData = dataHome + "/miltea";
    location.UserCacheFolder = userCache;
    location.CacheFolder = userCache + "/prefectures";
    location.UserDataFolder = userData;
    location.Problem = UntrustedFolder({cacheHome, userCache, userCache + "/prefectures"}, "XDG_CACHE_HOME");
    if (location.Problem.empty()) {
        location.Problem = UntrustedFolder({dataHome, userData}, "XDG_DATA_HOME");
    }
    if (userList && FileSystem::Exists(userData + "/JIGYOSYO.CSV")) {
        location.ListPath = userData + "/JIGYOSYO.CSV";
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

DataLocation DataLocation::ForProgramFolder(const FileSystem::Path& programFolder, const Environment& environment,
                                            const SystemCalls& calls) {
    return Locate(programFolder.native(), environment, true, calls);
}

DataLocation DataLocation::ForNamedFolder(const FileSystem::Path& folder, const Environment& environment,
                                          const SystemCalls& calls) {
    return Locate(folder.native(), environment, false, calls);
}

std::string DataLocation::ListCacheName(const FileSystem::FileStamp& list) {
    char name[128];
    std::snprintf(name, sizeof name, "list-%llx-%llx-%llx-%llx-%llx", list.Device, list.Inode,
                  static_cast<unsigned long long>(list.Size), static_cast<unsigned long long>(list.Modified),
                  static_cast<unsigned long long>(list.Changed));
    return name;
}

FileSystem::Path DataLocation::ListCacheFolder() const {
    return CacheFolder.native() + "/" + ListCacheName(FileSystem::StampOfFile(ListPath));
}

bool DataLocation::UsesUsersList() const {
    return InUserFolders() && ListPath.native().starts_with(UserDataFolder.native() + "/");
}

int DataLocation::CreateCacheFolder() const {
    if (InUserFolders()) {
        // The user's base folders are private to the user.
        return FileSystem::MakeFolders(CacheFolder);
    }
    return FileSystem::CreateFolder(CacheFolder);
}
