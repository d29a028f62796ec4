/*
 * Records the lists around an update in the edition store, and dates the list in use. Keep,
 * KeepAddressList and KeepUnreplaced each work out the kind and the replaced list, then hand over
 * to KeepBoth, which adds the old list before the new one and gathers failures as text. AddPast
 * and KeepInUse work outside an update and rely on InUseDate, which asks the data line first for
 * establishments and then the store. The functions that return a message let no failure of the
 * store reach the caller.
 */
#include "editions/UpdateEditions.h"

#include <functional>

#include "editions/DateText.h"
#include "editions/EditionStore.h"
#include "listupdate/AddressListImport.h"
#include "listupdate/BundledSamples.h"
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
    // When both folders are the same, the list found there is already the new one, so it must not
    // pass for the replaced one.
    return target.InUseFolder != target.Folder && FileSystem::Exists(inUse) ? inUse : FileSystem::Path();
}

// The same for the ordinary codes, whose list goes by one of two names.
FileSystem::Path ReplacedAddressList(const UpdateTarget& target, const std::string& keptName) {
    // A kept name is trusted to be the replaced list without looking for the file; a failed read
    // shows up later, in KeepBoth.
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

// Each list is added in a guarded step of its own, so a failure with the old one does not stop the
// new one from being kept. An empty replaced path skips the old list altogether.
std::string KeepBoth(const UpdateTarget& target, const ListSource& newList, const ListKind& kind,
                     const FileSystem::Path& replaced, const EditionDate& replacedEdition) noexcept {
    std::string message;
    const auto keep = [&message](const std::string& what, const std::function<void()>& add) {
        try {
            add();
        } catch (const Exception& error) {
            message += what + "は履歴に記録できませんでした。" + error.Message() + "\n";
        } catch (const std::exception& error) {
            message += what + "は履歴に記録できませんでした。(" + error.what() + ")\n";
        }
    };
    try {
        EditionStore store(EditionStore::FolderFor(target), kind);
        if (!replaced.empty()) {
            keep("置き換える前のデータ（" + replaced.native() + "）", [&] {
                ListSource old = ListSourceReader::ReadFile(replaced);
                if (!BundledSamples::IsSample(old.Bytes)) {
                    // The caller's date takes the place of whatever the reader set, and may be
                    // unknown.
                    old.Date = replacedEdition;
                    // The list being replaced is bounded by the date of the one that took its
                    // place. The bound must be set before Add.
                    store.SetInUseDate(newList.Date);
                    store.Add(old);
                }
            });
        }
        // Clears the bound left by the old list, which stays set even when adding that list
        // failed, so that the new list is added without one.
        store.SetInUseDate({});
        keep("新しいデータ", [&] { store.Add(newList); });
    } catch (const std::exception&) {
        // Reached when the store itself cannot be opened or prepared; failures of a single list
        // are caught inside keep.
        message += "データを履歴に記録できませんでした。\n";
    }
    // Each message ends in a line feed; dropping the last one leaves them only between messages.
    if (!message.empty()) {
        message.pop_back();
    }
    return message;
}

// The list in use of the kind in the folder, or the empty path.
FileSystem::Path InUseList(const UpdateTarget& target, const ListKind& kind) {
    // Kinds are compared by address, so callers must pass the objects ListKinds returns, not
    // copies. This branch does not test that the file exists, so a path that is not empty does not
    // promise a readable list.
    if (&kind == &ListKinds::Establishments()) {
        return target.CurrentFolder() / ListReplacement::ListName;
    }
    // The target's own folder goes before the folder in use, and within a folder KenAllName goes
    // before UtfKenAllName.
    for (const FileSystem::Path& folder : {target.Folder, target.InUseFolder}) {
        for (const char* name : {AddressListImport::KenAllName, AddressListImport::UtfKenAllName}) {
            if (FileSystem::Exists(folder / name)) {
                return folder / name;
            }
        }
    }
    return {};
}

} // namespace

// KeepBoth catches for itself; this try covers finding the replaced list, which happens before
// KeepBoth is entered.
std::string Keep(const UpdateTarget& target, const ListSource& newList, const EditionDate& replacedEdition) noexcept {
    try {
        return KeepBoth(target, newList, ListKinds::Establishments(), ReplacedList(target), replacedEdition);
    } catch (const std::exception&) {
        return "データを履歴に記録できませんでした。";
    }
}

std::string KeepAddressList(const UpdateTarget& target, const ListSource& newList,
                            const std::string& keptName) noexcept {
    try {
        // The ordinary codes' list has no line in about.dat: its date is known only from the store.
        return KeepBoth(target, newList, ListKinds::OrdinaryCodes(), ReplacedAddressList(target, keptName), {});
    } catch (const std::exception&) {
        return "地域の郵便番号のデータを履歴に記録できませんでした。";
    }
}

// The kind comes from the bytes, as the caller does not name it. With no replaced list, only the
// given list is added.
std::string KeepUnreplaced(const UpdateTarget& target, const ListSource& list) noexcept {
    try {
        return KeepBoth(target, list, EditionStore::KindOf(list.Bytes), {}, {});
    } catch (const std::exception&) {
        return "データを履歴に記録できませんでした。";
    }
}

EditionDate InUseDate(const UpdateTarget& target, const ListKind& kind) {
    if (&kind == &ListKinds::Establishments()) {
        // A missing line, or one that holds no edition date, falls through to the lookup by
        // content below.
        if (const std::optional<AnsiString> line = ListReplacement::DataLineInUse(target.CurrentFolder())) {
            if (const std::optional<EditionDate> date = EditionOfText(*line)) {
                return *date;
            }
        }
    }
    const FileSystem::Path list = InUseList(target, kind);
    try {
        return list.empty() ? EditionDate()
                            : EditionStore(EditionStore::FolderFor(target), kind).DateOf(FileSystem::ReadFile(list));
    } catch (const Exception&) {
        // A list in use that cannot be read sets no bound; its own reader says what is wrong with it.
        return {};
    }
}

// The kind is set before the store is opened, so the caller has it even when opening or adding
// throws. The bound must be in place before Add for a later edition to be refused.
AddResult AddPast(const UpdateTarget& target, const ListSource& source, const ListKind*& kind) {
    kind = &EditionStore::KindOf(source.Bytes);
    EditionStore store(EditionStore::FolderFor(target), *kind);
    store.SetInUseDate(InUseDate(target, *kind));
    return store.Add(source);
}

} // namespace UpdateEditions

namespace UpdateEditions {

std::string KeepInUse(const UpdateTarget& target, const ListKind& kind) noexcept {
    const std::string title(kind.Title);
    try {
        const FileSystem::Path list = InUseList(target, kind);
        if (list.empty()) {
            return {};
        }
        ListSource source = ListSourceReader::ReadFile(list);
        EditionStore store(EditionStore::FolderFor(target), kind);
        // A sample, or content the store already has a date for, needs neither an addition nor a
        // message.
        if (BundledSamples::IsSample(source.Bytes) || store.DateOf(source.Bytes).Known()) {
            return {};
        }
        // The store has just given no date for this content, so a date is to be expected only from
        // the data line. Ordinary codes have no such line and normally end in the message below,
        // which asks for a date.
        source.Date = InUseDate(target, kind);
        if (!source.Date.Known()) {
            return "使用中の" + title + "のデータ（" + list.native() +
                   "）は版の日付がわからないため、履歴に含めていません。日付を指定して追加してください"
                   "（miltea-lookup history add --date YYYY-MM-DD " +
                   list.native() + "）。(the list in use has no known date; it is not in the history)";
        }
        // No bound is set first, since this list is itself the one in use.
        store.Add(source);
        return "使用中の" + title + "のデータ（" + DateText(source.Date) +
               " 版）も履歴に記録しました。(the list in use is kept as an edition too)";
    } catch (const Exception& error) {
        return "使用中の" + title + "のデータは履歴に記録できませんでした。" + error.Message();
    } catch (const std::exception&) {
        return "使用中の" + title + "のデータは履歴に記録できませんでした。";
    }
}

} // namespace UpdateEditions
