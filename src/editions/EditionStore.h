#pragma once

#include <cstddef>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "editions/EditionEvents.h"
#include "editions/ListKind.h"
#include "listupdate/EditionDate.h"
#include "listupdate/ListSource.h"
#include "listupdate/UpdateTarget.h"
#include "platform/FileSystem.h"

// One edition kept: its date, the name of its content, and its number of records.
struct KeptEdition {
    EditionDate Date;
    std::string Content;
    std::size_t Records = 0;
};

// An event and the edition it first shows in.
struct DatedEvent {
    EditionDate Edition;
    CodeEvent Event;
};

// A code that was in a kept edition and is in none after it: the last edition it was in, and its
// records there.
struct GoneCode {
    std::string Code;
    EditionDate LastEdition;
    std::vector<std::string> Records;
};

// What an addition did: added the edition, or found its content kept already (under KeptAs).
struct AddResult {
    bool Added = false;
    EditionDate Date;
    EditionDate KeptAs;
    std::size_t Records = 0;
};

// The points an addition passes, for watching it (tests stop it there).
enum class AddStep { Checked, ListWritten, EventsWritten, IndexWritten };

// Every edition of one kind of list, kept in <folder>/<kind>/: each distinct content once, deflated
// (lists/<content>.z, named by a hash and the size of its bytes; as the delta from the whole list the
// edition next to it in date order was made from, when one was kept before it), the events between each two
// consecutive editions once (events/<earlier>_<later>.z, named by the two contents), and an index
// of the editions in date order, written last. Every file is written to a temporary name and
// renamed, so a process killed during an addition leaves the store as it was before or after it;
// what it wrote before the index is picked up by the next addition. Additions take a lock on the
// kind's folder; questions need none, as the index is replaced whole, and may be asked from several
// threads at once.
class EditionStore {
public:
    explicit EditionStore(FileSystem::Path folder, const ListKind& kind = ListKinds::Establishments());

    // The store beside the list an update writes: data/editions in the program's folder, or in the
    // user's data folder when the program's cannot be written.
    static FileSystem::Path FolderFor(const UpdateTarget& target);

    const FileSystem::Path& Folder() const noexcept { return folder_; }
    const ListKind& Kind() const noexcept { return kind_; }

    // The editions kept, in date order; none when the store has not been made or has no folder.
    std::vector<KeptEdition> Editions() const;
    // Adds the list as an edition dated by its source. Its content already kept (under any date)
    // is not added again. Throws EListUpdateError for a list that fails the kind's check and
    // EEditionError for an undated list, a date kept with other content, or a store that cannot be
    // written; the store is then unchanged.
    AddResult Add(const ListSource& source, const std::function<void(AddStep)>& watch = {});
    // Reads Japan Post's ZIP or a CSV file and adds it.
    AddResult AddFile(const FileSystem::Path& path, const std::function<void(AddStep)>& watch = {});
    // Reads Japan Post's ZIP or a CSV file and adds it to the store in the folder of the list it is,
    // told by its content: the ordinary codes' or the establishments'. The kind is given back.
    static AddResult AddToItsStore(const FileSystem::Path& folder, const FileSystem::Path& path, const ListKind*& kind);

    // The events of one code, in date order.
    std::vector<DatedEvent> History(std::string_view code) const;
    // Every event of the editions dated on or after the date, in date order and by code.
    std::vector<DatedEvent> Since(const EditionDate& date) const;
    // The codes gone by the last edition, by code: taken from the removed events, which carry the
    // records, so no edition's list is read.
    std::vector<GoneCode> Gone() const;

private:
    std::string KindFolder() const;
    std::string ListFile(const std::string& content) const;
    std::string EventsFile(const std::string& earlier, const std::string& later) const;
    // A list as kept: its bytes, and the list kept whole it is made from (itself when it is one).
    struct LoadedList {
        std::string Bytes;
        std::string Root;
        std::string RootBytes;
        std::string_view RootList() const noexcept { return Root.empty() || RootBytes.empty() ? Bytes : RootBytes; }
    };
    // The list of the content; only a list kept whole when asked for one.
    LoadedList LoadList(const std::string& content, bool wholeOnly = false) const;
    using Events = std::shared_ptr<const std::vector<CodeEvent>>;
    // The events of a pair, read once per store object: a pair's events never change, as the pair
    // is named by its two contents.
    Events PairEvents(const KeptEdition& earlier, const KeptEdition& later) const;
    Events ReadPairEvents(const KeptEdition& earlier, const KeptEdition& later) const;
    void KeepPairEvents(const KeptEdition& earlier, const KeptEdition& later, std::string_view earlierBytes,
                        std::string_view laterBytes) const;
    void WriteIndex(const std::vector<KeptEdition>& editions) const;

    struct EventsCache {
        std::mutex Mutex;
        std::map<std::string, Events, std::less<>> Pairs;
    };

    FileSystem::Path folder_;
    const ListKind& kind_;
    std::shared_ptr<EventsCache> cache_ = std::make_shared<EventsCache>();
};
