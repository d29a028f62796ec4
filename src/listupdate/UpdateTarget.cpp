/*
 * Decides which folder an update writes to and which holds the list in use, and readies the first
 * for writing. The choice rests on whether the location names a user data folder. The current
 * folder is looked up on disk at each call, so the answer changes once a list has been written.
 */
#include "listupdate/UpdateTarget.h"

#include <cerrno>
#include <sys/stat.h>

#include "listupdate/ListReplacement.h"
#include "listupdate/ListUpdateError.h"
#include "platform/Exception.h"
#include "platform/FileSystem.h"

namespace {

// Makes every missing folder of the path, each readable by the user alone.
void MakeFolders(const std::string& path) {
    // Searching from 1 skips the leading slash: "/a/b" makes "/a", then "/a/b" when no slash is
    // left. Folders that already exist pass through EEXIST and keep their permissions.
    for (std::size_t end = path.find('/', 1);; end = path.find('/', end + 1)) {
        const std::string folder = path.substr(0, end);
        if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) {
            throw EListUpdateError("フォルダー " + folder + " を作成できません。" + SystemErrorText(errno));
        }
        if (end == std::string::npos) {
            return;
        }
    }
}

} // namespace

UpdateTarget UpdateTarget::For(const DataLocation& location) {
    const FileSystem::Path inUse = location.ListPath.parent_path();
    UpdateTarget target =
        location.UserDataFolder.empty() ? UpdateTarget(inUse) : UpdateTarget(location.UserDataFolder, inUse);
    target.CacheFolder = location.CacheFolder;
    return target;
}

FileSystem::Path UpdateTarget::CurrentFolder() const {
    return FileSystem::Exists(Folder / ListReplacement::ListName) ? Folder : InUseFolder;
}

void UpdateTarget::Prepare() const {
    if (Folder == InUseFolder) {
        return;
    }
    MakeFolders(Folder.native());
    const FileSystem::Path about = Folder / ListReplacement::AboutName;
    const FileSystem::Path inUseAbout = InUseFolder / ListReplacement::AboutName;
    // An about.dat already in the target is kept, so repeating the call does not overwrite it.
    if (!FileSystem::Exists(about) && FileSystem::Exists(inUseAbout)) {
        try {
            FileSystem::WriteFileAtomic(about, FileSystem::ReadFile(inUseAbout), FileSystem::AccessWithin(Folder));
        } catch (const Exception& error) {
            throw EListUpdateError(error.Message());
        }
    }
}
