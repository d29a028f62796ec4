#include "editions/UpdateEditions.h"

#include <functional>

#include "editions/EditionStore.h"
#include "listupdate/ListReplacement.h"
#include "platform/FileSystem.h"

namespace UpdateEditions {
namespace {

// The list the update replaced: the previous list it kept, or, after the first update into the
// user's folder, the program's list still in use beside it.
FileSystem::Path ReplacedList(const UpdateTarget& target) {
    const FileSystem::Path previous = target.Folder / ListReplacement::PreviousName;
    if (FileSystem::Exists(previous)) {
        return previous;
    }
    const FileSystem::Path inUse = target.InUseFolder / ListReplacement::ListName;
    return target.InUseFolder != target.Folder && FileSystem::Exists(inUse) ? inUse : FileSystem::Path();
}

} // namespace

std::string Keep(const UpdateTarget& target, const ListSource& newList) noexcept {
    std::string message;
    const auto keep = [&message](const char* what, const std::function<void()>& add) {
        try {
            add();
        } catch (const Exception& error) {
            message += std::string(what) + "は履歴に記録できませんでした。" + error.Message() + "\n";
        } catch (const std::exception& error) {
            message += std::string(what) + "は履歴に記録できませんでした。(" + error.what() + ")\n";
        }
    };
    try {
        EditionStore store(EditionStore::FolderFor(target));
        if (const FileSystem::Path replaced = ReplacedList(target); !replaced.empty()) {
            keep("置き換える前のデータ", [&] { store.AddFile(replaced); });
        }
        keep("新しいデータ", [&] { store.Add(newList); });
    } catch (const std::exception&) {
        message += "データを履歴に記録できませんでした。\n";
    }
    if (!message.empty()) {
        message.pop_back();
    }
    return message;
}

} // namespace UpdateEditions
