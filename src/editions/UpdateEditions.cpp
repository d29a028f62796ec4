#include "editions/UpdateEditions.h"

#include <functional>

#include "editions/EditionStore.h"
#include "listupdate/AddressListImport.h"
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

// The same for the ordinary codes, whose list goes by one of two names.
FileSystem::Path ReplacedAddressList(const UpdateTarget& target, const std::string& keptName) {
    if (!keptName.empty()) {
        return target.Folder / keptName;
    }
    if (target.InUseFolder == target.Folder) {
        return {};
    }
    for (const char* name : {AddressListImport::KenAllName, AddressListImport::UtfKenAllName}) {
        if (const FileSystem::Path inUse = target.InUseFolder / name; FileSystem::Exists(inUse)) {
            return inUse;
        }
    }
    return {};
}

std::string KeepBoth(const UpdateTarget& target, const ListSource& newList, const ListKind& kind,
                     const FileSystem::Path& replaced) noexcept {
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
        EditionStore store(EditionStore::FolderFor(target), kind);
        if (!replaced.empty()) {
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

} // namespace

std::string Keep(const UpdateTarget& target, const ListSource& newList) noexcept {
    try {
        return KeepBoth(target, newList, ListKinds::Establishments(), ReplacedList(target));
    } catch (const std::exception&) {
        return "データを履歴に記録できませんでした。";
    }
}

std::string KeepAddressList(const UpdateTarget& target, const ListSource& newList,
                            const std::string& keptName) noexcept {
    try {
        return KeepBoth(target, newList, ListKinds::OrdinaryCodes(), ReplacedAddressList(target, keptName));
    } catch (const std::exception&) {
        return "地域の郵便番号のデータを履歴に記録できませんでした。";
    }
}

} // namespace UpdateEditions
