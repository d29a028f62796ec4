#pragma once

#include <string>

// Where the data store reads its list and keeps its cache. A program folder whose data folder can
// be written keeps both there (data/JIGYOSYO.CSV, data/prefectures). Where it cannot, as after a
// system-wide installation, the cache goes to the user's cache folder and the list is the user's
// own when there is one. Paths are the file system's own names, never converted.
struct DataLocation {
    // The variables the per-user folders come from, as the process sees them.
    struct Environment {
        std::string Home;
        std::string XdgCacheHome;
        std::string XdgDataHome;

        // From the process environment; Home falls back to the password database.
        static Environment Current();
    };

    // The list to read.
    std::string ListPath;
    // The folder of the prefecture files, made at start and removed at the end.
    std::string CacheFolder;
    // The folder of the user's own list and about.dat ($XDG_DATA_HOME/miltea); empty when the
    // program's data folder is used.
    std::string UserDataFolder;

    // For the program's folder: the user's list when the data folder cannot be written and
    // $XDG_DATA_HOME/miltea/JIGYOSYO.CSV exists, else the folder's own.
    static DataLocation ForProgramFolder(const std::string& programFolder,
                                         const Environment& environment = Environment::Current());
    // For a folder the user named: always its own list; the cache as for the program's folder.
    static DataLocation ForNamedFolder(const std::string& folder,
                                       const Environment& environment = Environment::Current());

    // Creates the cache folder, and in the user's cache folder the folders that lead to it.
    // Returns 0, or the cause (an errno value) of the first folder that could not be made; a
    // folder that is there already counts as made.
    int CreateCacheFolder() const;
};
