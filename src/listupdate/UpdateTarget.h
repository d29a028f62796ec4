#pragma once

#include "datastore/DataLocation.h"
#include "platform/FileSystem.h"

// Where an update writes the new list and where it finds the list in use. Normally both are the
// program's data folder. Where that folder cannot be written, the new list goes to the user's own
// data folder, which holds no list before the first update: until then the list in use, and the
// about.dat the user's copy starts from, are the program's.
struct UpdateTarget {
    // The folder the new list, the previous list and about.dat are written to.
    FileSystem::Path Folder;
    // The folder of the list in use while Folder has none.
    FileSystem::Path InUseFolder;
    // Where the prefecture files of the new list will be split to; empty for Folder/prefectures.
    FileSystem::Path CacheFolder;

    // One folder that is both.
    UpdateTarget(FileSystem::Path folder) : Folder(folder), InUseFolder(std::move(folder)) {}
    UpdateTarget(FileSystem::Path folder, FileSystem::Path inUseFolder)
        : Folder(std::move(folder)), InUseFolder(std::move(inUseFolder)) {}

    // The target for the data store's location: the user's data folder when it has one.
    static UpdateTarget For(const DataLocation& location);

    // The folder whose JIGYOSYO.CSV and about.dat are in use now.
    FileSystem::Path CurrentFolder() const;
    // Makes Folder, private to the user, and starts its about.dat from the one in use when it has
    // none. Throws EListUpdateError when the folder cannot be made.
    void Prepare() const;
};
