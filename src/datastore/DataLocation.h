#pragma once

#include <string>

#include "platform/FileSystem.h"
#include "platform/SystemCalls.h"

// Where the data store reads its list and keeps its cache. A program folder whose data folder can
// be written keeps both there (data/JIGYOSYO.CSV, data/prefectures). Where it cannot, as after a
// system-wide installation, the cache goes to the user's cache folder and the list is the user's
// own when there is one. A program folder under /usr belongs to the package manager and counts
// as one that cannot be written, for every user, root included. Paths are the file system's own
// names (FileSystem::Path), never converted.
struct DataLocation {
    // The variables the per-user folders come from, as the process sees them.
    struct Environment {
        std::string Home;
        std::string XdgCacheHome;
        std::string XdgDataHome;
        // Program folders under this one are never written to at run time.
        std::string PackageRoot = "/usr";

        // From the process environment; Home falls back to the password database.
        static Environment Current();
    };

    // The list to read.
    FileSystem::Path ListPath;
    // The folder that holds the cache folders of the lists in use, made at start and removed at
    // the end once no instance uses it.
    FileSystem::Path CacheFolder;
    // The folder of the user's own list and about.dat ($XDG_DATA_HOME/miltea); empty when the
    // program's data folder is used.
    FileSystem::Path UserDataFolder;
    // Why the user's folders cannot be used, for the person to read; empty when they can (or
    // are not used). The user's folders are used only when each one already there is a real
    // folder of the user's that no one else may write into.
    std::string Problem;
    // The user's cache folder of the program ($XDG_CACHE_HOME/miltea), removed at the end when
    // it is empty; empty when the program's data folder is used.
    FileSystem::Path UserCacheFolder;

    // For the program's folder: the user's list when the data folder cannot be written and
    // $XDG_DATA_HOME/miltea/JIGYOSYO.CSV exists, else the folder's own.
    static DataLocation ForProgramFolder(const FileSystem::Path& programFolder,
                                         const Environment& environment = Environment::Current(),
                                         const SystemCalls& calls = SystemCalls::Real());
    // For a folder the user named: always its own list; the cache as for the program's folder.
    static DataLocation ForNamedFolder(const FileSystem::Path& folder,
                                       const Environment& environment = Environment::Current(),
                                       const SystemCalls& calls = SystemCalls::Real());

    // The name of the cache folder of one version of a list, made from its identity, size, and
    // modification and change times, so that a list rewritten in any way gets a folder of its own.
    static std::string ListCacheName(const FileSystem::FileStamp& list);
    // The cache folder of the list as it is now.
    FileSystem::Path ListCacheFolder() const;

    // True when the list and cache are in the user's own folders, private to the user.
    bool InUserFolders() const noexcept { return !UserDataFolder.empty(); }
    // True when the list is the user's own, in the user's data folder.
    bool UsesUsersList() const;
    // Creates the cache folder, and in the user's cache folder the folders that lead to it.
    // Returns 0, or the cause (an errno value) of the first folder that could not be made; a
    // folder that is there already counts as made.
    int CreateCacheFolder() const;
};
