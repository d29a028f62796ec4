#pragma once

#include <cstddef>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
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

// What an addition did: added the edition, or found its content kept already (under KeptAs);
// Repaired when it wrote again a damaged or missing file of the store.
struct AddResult {
    bool Added = false;
    EditionDate Date;
    EditionDate KeptAs;
    std::size_t Records = 0;
    bool Repaired = false;
};

// An edition whose changes could not be read, and why (the message names the file).
struct UnreadEdition {
    EditionDate Date;
    std::string Message;
};

// The points an addition passes, for watching it (tests stop it there).
enum class AddStep { Checked, ListWritten, EventsWritten, IndexWritten };

// Every edition of one kind of list, kept in <folder>/<kind>/: each distinct content once, deflated
// (lists/<content>.z, named by a hash and the size of its bytes; as the delta from the whole list the
// edition next to it in date order was made from, when one was kept before it), the events between each two
// consecutive editions once (events/<earlier>_<later>.z, named by the two contents), and an index
// of the editions in date order, written last. Every file is written to a temporary name and
// renamed, so a process killed during an addition leaves the store as it was before or after it;
// what it wrote before the index is picked up by the next addition. Every file is checked against
// its name when read (a list against its content's name, the events against their pair's), so a
// damaged file or one put in another's place is named, never used: a question answers from the
// other files and names the editions it could not read; adding an edition writes its damaged list
// again, and any addition writes again the unreadable events of every pair whose lists can be. The
// bundled samples are never kept. Additions take a lock on the kind's folder; questions need none,
// as the index is replaced whole, and may be asked from several threads at once.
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
    // The date of the list in use: an edition dated after it is refused. Unknown by default.
    void SetInUseDate(const EditionDate& date) { inUse_ = date; }
    // Adds the list as an edition dated by its source. Its content already kept (under any date)
    // is not added again, but its files are written again where they are damaged. Throws
    // EListUpdateError for a list that fails the kind's check and EEditionError for a bundled
    // sample, an undated list, one dated after the list in use, a date kept with other content, or
    // a store that cannot be written; the store is then unchanged.
    AddResult Add(const ListSource& source, const std::function<void(AddStep)>& watch = {});
    // Reads Japan Post's ZIP or a CSV file and adds it.
    AddResult AddFile(const FileSystem::Path& path, const std::function<void(AddStep)>& watch = {});
    // Reads Japan Post's ZIP or a CSV file and adds it to the store in the folder of the list it is,
    // told by its content: the ordinary codes' or the establishments'. The kind is given back.
    static AddResult AddToItsStore(const FileSystem::Path& folder, const FileSystem::Path& path, const ListKind*& kind);

    // The date the list's content is kept under; unknown when it is not kept. Throws
    // EListUpdateError for a list the kind cannot read.
    EditionDate DateOf(std::string_view listBytes) const;
    // The kind of list the bytes are: the ordinary codes' or the establishments'.
    static const ListKind& KindOf(std::string_view listBytes);

    // The questions below answer from the editions whose changes can be read. The others are added
    // to `unread` when given; without it the first one throws EEditionError.
    using Unread = std::vector<UnreadEdition>;
    // The events of one code, in date order.
    std::vector<DatedEvent> History(std::string_view code, Unread* unread = nullptr) const;
    // Every event of the editions dated on or after the date, in date order and by code.
    std::vector<DatedEvent> Since(const EditionDate& date, Unread* unread = nullptr) const;
    // The codes gone by the last edition, by code: taken from the removed events, which carry the
    // records, so no edition's list is read.
    std::vector<GoneCode> Gone(Unread* unread = nullptr) const;

private:
    // What the store makes is as private as the data folder it lies in.
    FileSystem::Access Access() const;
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
    // The list, or nothing when its file is missing or damaged.
    std::optional<LoadedList> TryLoadList(const std::string& content) const;
    // The file's bytes inflated; EEditionError naming the file and what to do when it is damaged.
    std::string Inflate(const std::string& path, std::size_t maxBytes, const char* remedy) const;
    using Events = std::shared_ptr<const std::vector<CodeEvent>>;
    // The events of a pair, read once per store object: a pair's events never change, as the pair
    // is named by its two contents.
    Events PairEvents(const KeptEdition& earlier, const KeptEdition& later) const;
    Events ReadPairEvents(const KeptEdition& earlier, const KeptEdition& later) const;
    Events ReadEventsFile(const KeptEdition& earlier, const KeptEdition& later) const;
    // The pair's events, or null after adding the reason to `unread` (throwing without it).
    Events PairEventsOrNote(const KeptEdition& earlier, const KeptEdition& later, Unread* unread) const;
    // Writes the pair's events unless a readable file holds them already; true when it wrote.
    bool KeepPairEvents(const KeptEdition& earlier, const KeptEdition& later, std::string_view earlierBytes,
                        std::string_view laterBytes) const;
    // True when the events of every consecutive pair can be read.
    bool EventsWhole(const std::vector<KeptEdition>& editions) const;
    // Writes again the events of each consecutive pair that lack them and whose lists can be read.
    bool RepairEvents(const std::vector<KeptEdition>& editions) const;
    // An addition of content kept already: its list written again when damaged, then the events.
    AddResult RepairKept(const std::vector<KeptEdition>& editions, const KeptEdition& kept, std::string_view bytes,
                         const EditionDate& date) const;
    // The checks of a new edition before the store is touched; its number of records.
    std::size_t CheckNew(const KeptEdition& added, std::string_view bytes) const;
    // Adds the new edition under the lock, given the editions kept.
    void Insert(std::vector<KeptEdition> editions, const KeptEdition& added, std::string_view bytes,
                const std::function<void(AddStep)>& step) const;
    void WriteIndex(const std::vector<KeptEdition>& editions) const;

    struct EventsCache {
        std::mutex Mutex;
        std::map<std::string, Events, std::less<>> Pairs;
    };

    FileSystem::Path folder_;
    const ListKind& kind_;
    EditionDate inUse_;
    std::shared_ptr<EventsCache> cache_ = std::make_shared<EventsCache>();
};
