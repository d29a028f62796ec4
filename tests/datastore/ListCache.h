#pragma once

#include <filesystem>

#include "datastore/DataLocation.h"
#include "support/TempFolder.h"

// The cache folder that the folder's list, as it is now, is split into.
inline std::filesystem::path ListCache(const TempFolder& folder) {
    return DataLocation::ForProgramFolder(folder.Path().string()).ListCacheFolder();
}
