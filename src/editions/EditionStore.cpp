/*
 * Keeps dated editions of postal code lists on disk and answers what changed from one to the next.
 * An addition names the list by a hash of its kept form, checks it, takes the folder's lock, then
 * writes the list, its events against the neighbours in date order, and last the index, which
 * alone decides what the store holds. Questions start from the index, walk its consecutive pairs
 * and take the events they need through a cache guarded by a mutex, comparing the two lists when a
 * pair has no events file. Read failures become EEditionError, the one type the repair paths
 * catch.
 */
#include "editions/EditionStore.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <map>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include "editions/DateText.h"
#include "editions/EditionCompression.h"
#include "editions/EditionError.h"
#include "editions/ListDelta.h"
#include "listupdate/AddressListImport.h"
#include "listupdate/BundledSamples.h"
#include "platform/FileSystem.h"
#include "platform/TextSplit.h"

namespace {

// The index names the store's format and its kind; every kind's lists are kept in format 1.
constexpr std::string_view IndexMagic = "miltea-editions ";
// The space after the number is part of the match: an index starting "miltea-editions 10 " has the
// magic but not this header, so it is told as a newer format and not taken for format 1.
constexpr std::string_view IndexHeader = "miltea-editions 1 ";

// The name of a content: a 64-bit hash of its bytes, taken eight at a time in the manner of
// FNV-1a and mixed at the end, and their number.
std::string ContentName(std::string_view bytes) {
    // The prime and the starting value are those of 64-bit FNV-1a. Changing any constant or shift
    // here renames every content, and lists already kept would then fail the name check in
    // LoadList.
    constexpr std::uint64_t prime = 1099511628211ULL;
    std::uint64_t hash = 14695981039346656037ULL;
    std::size_t i = 0;
    for (; i + 8 <= bytes.size(); i += 8) {
        std::uint64_t word = 0;
        // memcpy reads the word at any alignment, in the machine's own byte order, so the name
        // depends on that order as well as on the bytes.
        std::memcpy(&word, bytes.data() + i, 8);
        hash = (hash ^ word) * prime;
        hash ^= hash >> 29;
    }
    // The up to seven bytes left over go in one at a time; a list of 19 bytes takes two words and
    // then three single bytes.
    for (; i < bytes.size(); ++i) {
        hash = (hash ^ static_cast<unsigned char>(bytes[i])) * prime;
    }
    hash ^= hash >> 32;
    hash *= 0xd6e8feb86659fd93ULL;
    hash ^= hash >> 32;
    char text[40];
    // At most 16 hash digits, a dash and 20 digits of size, so 37 characters and the terminator
    // fit in the 40; IsContentName's limit agrees with that.
    std::snprintf(text, sizeof text, "%016llx-%zu", static_cast<unsigned long long>(hash), bytes.size());
    return text;
}

// Names read from the index or from a delta's head become parts of file paths, so only lower-case
// hex digits and dashes pass; a slash or a dot does not. The hash and the size are not told apart
// here, as LoadList compares the whole name anyway.
bool IsContentName(std::string_view name) {
    return !name.empty() && name.size() < 40 && name.find_first_not_of("0123456789abcdef-") == std::string_view::npos;
}

// What to do about a damaged file of the store.
const char* const ListRemedy = "この版の ZIP ファイルを history add でもう一度追加すると作り直されます。";
// Events can be made again from the two lists, so any addition restores them, while a damaged list
// needs its own edition's file again. Hence the two remedies.
const char* const EventsRemedy = "次に版を追加するか、データを更新すると作り直されます。";

[[noreturn]] void IndexDamaged(const std::string& path) {
    throw EEditionError("履歴データの目録 " + path +
                        " が壊れています。このファイルを削除してから、過去のデータを追加し直してください。");
}

void MakeFolder(const std::string& path, FileSystem::Access access) {
    if (const int error = FileSystem::CreateFolder(path, access); error != 0) {
        throw EEditionError("履歴データのフォルダー " + path + " を作れません。書き込める場所か確かめてください。（" +
                            std::to_string(error) + "）");
    }
}

// An exclusive lock on a file, held while it lives.
class FolderLock {
public:
    FolderLock(const std::string& path, FileSystem::Access access)
        : fd_(::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, access == FileSystem::Access::Private ? 0600 : 0644)) {
        // flock waits until another holder lets go, so a second addition queues behind the first
        // instead of failing.
        if (fd_ < 0 || ::flock(fd_, LOCK_EX) != 0) {
            // A constructor that throws gets no destructor call, so a descriptor that was opened
            // but not locked is closed here.
            if (fd_ >= 0) {
                ::close(fd_);
            }
            throw EEditionError("履歴データを変更できません（" + path +
                                " を開けません）。書き込める場所か確かめてください。");
        }
    }
    // Closing the descriptor releases the lock. The lock file itself stays in the folder for the
    // next addition.
    ~FolderLock() { ::close(fd_); }
    FolderLock(const FolderLock&) = delete;
    FolderLock& operator=(const FolderLock&) = delete;

private:
    int fd_;
};

// To be called only under the folder's lock: a temporary found then belongs to an addition that
// was killed, not to one still writing. A folder that cannot be opened is passed over.
void RemoveStaleTemporaries(const std::string& folder) {
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        FileSystem::RemoveStaleTemporaries(fd);
        ::close(fd);
    }
}

// Turns the platform's exception into EEditionError, keeping its message, so callers have one type
// to catch for the store's failures.
void WriteAtomic(const std::string& path, std::string_view bytes, FileSystem::Access access) {
    try {
        FileSystem::WriteFileAtomic(path, bytes, access);
    } catch (const Exception& error) {
        throw EEditionError("履歴データを書き込めません。" + error.Message());
    }
}

// A missing file and an unreadable one both end as EEditionError, which lets TryLoadList,
// EventsWhole and RepairEvents treat them alike as something to write again.
std::string ReadStored(const std::string& path) {
    try {
        return FileSystem::ReadFile(path);
    } catch (const Exception&) {
        throw EEditionError("履歴データのファイル " + path +
                            " を読めません。過去のデータを追加し直すと作り直されます。");
    }
}

// The bytes a list file holds before deflating: "F" and the list, or "D <base>" and the delta from
// the base, a list kept whole, when that is clearly smaller. Deltas are never made from deltas, so
// any list is at most two files away.
std::string StoredList(std::string_view bytes, const std::string& base, std::string_view baseBytes) {
    // An empty base name means there is no list to make a delta from, and the list is kept whole.
    if (!base.empty()) {
        std::string delta = ListDelta::Make(baseBytes, bytes);
        // For a list of 1000 bytes a delta of 499 is kept and one of 500 is not: a small saving is
        // not worth depending on a second file.
        if (delta.size() < bytes.size() / 2) {
            return "D " + base + "\n" + delta;
        }
    }
    return "F\n" + std::string(bytes);
}

bool Before(const KeptEdition& a, const KeptEdition& b) {
    return DateBefore(a.Date, b.Date);
}

} // namespace

// The kind is held by reference, so it must outlive the store.
EditionStore::EditionStore(FileSystem::Path folder, const ListKind& kind) : folder_(std::move(folder)), kind_(kind) {}

FileSystem::Path EditionStore::FolderFor(const UpdateTarget& target) {
    return target.Folder / "editions";
}

FileSystem::Access EditionStore::Access() const {
    return FileSystem::AccessWithin(folder_.parent_path());
}

std::string EditionStore::KindFolder() const {
    return folder_.native() + "/" + std::string(kind_.Folder);
}

std::string EditionStore::ListFile(const std::string& content) const {
    return KindFolder() + "/lists/" + content + ".z";
}

std::string EditionStore::EventsFile(const std::string& earlier, const std::string& later) const {
    return KindFolder() + "/events/" + earlier + "_" + later + ".z";
}

// Reads the index: a header line with the format and the kind, then one line per edition of date,
// content name and record count parted by tabs. A missing index is an empty store, but any line
// out of form condemns the whole index, as the pairs of editions depend on every line being there.
std::vector<KeptEdition> EditionStore::Editions() const {
    const std::string path = KindFolder() + "/index";
    if (folder_.empty() || !FileSystem::Exists(path)) {
        return {};
    }
    const std::string text = ReadStored(path);
    std::vector<std::string_view> lines = SplitOn(text, "\n");
    // A header with the magic but another format number gets its own message, before the general
    // check would call the index damaged and advise deleting it.
    if (!lines.empty() && lines.front().starts_with(IndexMagic) && !lines.front().starts_with(IndexHeader)) {
        throw EEditionError("履歴データ " + path +
                            " は、新しい版のミルテアが書いたもので、読めません。ミルテアを新しくしてください。");
    }
    // The index ends in a newline, so the last piece of the split must be empty; text cut off
    // within a line is caught by this. An index of another kind fails on the folder name in the
    // header.
    if (lines.empty() || lines.front() != std::string(IndexHeader) + std::string(kind_.Folder) ||
        !lines.back().empty()) {
        IndexDamaged(path);
    }
    lines.pop_back();
    std::vector<KeptEdition> editions;
    for (std::size_t i = 1; i < lines.size(); ++i) {
        const std::vector<std::string_view> fields = SplitOn(lines[i], "\t");
        KeptEdition edition;
        const std::optional<EditionDate> date = fields.size() == 3 ? ParseDateText(fields[0]) : std::nullopt;
        const auto [end, error] =
            fields.size() == 3 ? std::from_chars(fields[2].data(), fields[2].data() + fields[2].size(), edition.Records)
                               : std::from_chars_result{nullptr, std::errc::invalid_argument};
        // The date is empty unless there are three fields, so testing it first keeps fields[2]
        // from being read when it is not there. The number must fill its field, so "12x" is
        // refused, and dates must rise strictly: equal dates count as damage too.
        if (!date || error != std::errc() || end != fields[2].data() + fields[2].size() || !IsContentName(fields[1]) ||
            (!editions.empty() && !DateBefore(editions.back().Date, *date))) {
            IndexDamaged(path);
        }
        edition.Date = *date;
        edition.Content = std::string(fields[1]);
        editions.push_back(std::move(edition));
    }
    return editions;
}

// Must write the form Editions reads, with the editions already in strict date order and the final
// newline in place.
void EditionStore::WriteIndex(const std::vector<KeptEdition>& editions) const {
    std::string text = std::string(IndexHeader) + std::string(kind_.Folder) + "\n";
    for (const KeptEdition& edition : editions) {
        text += DateText(edition.Date) + "\t" + edition.Content + "\t" + std::to_string(edition.Records) + "\n";
    }
    WriteAtomic(KindFolder() + "/index", text, Access());
}

// The file is read outside the try, so one that cannot be read keeps ReadStored's message, and
// only a failed decompression is reported as damage with the remedy.
std::string EditionStore::Inflate(const std::string& path, std::size_t maxBytes, const char* remedy) const {
    const std::string stored = ReadStored(path);
    try {
        return EditionCompression::Decompress(stored, maxBytes);
    } catch (const EEditionError&) {
        throw EEditionError("履歴データのファイル " + path + " が壊れています。" + remedy);
    }
}

EditionStore::LoadedList EditionStore::LoadList(const std::string& content, bool wholeOnly) const {
    const std::string path = ListFile(content);
    // The limit is above the largest list because the inflated text also holds the head line.
    std::string stored = Inflate(path, 2 * ListSourceReader::MaxListBytes, ListRemedy);
    const std::size_t headEnd = stored.find('\n');
    const std::string_view head = std::string_view(stored).substr(0, headEnd);
    LoadedList list;
    if (head == "F") {
        // RootBytes stays empty for a list kept whole; RootList then gives Bytes, which saves a
        // second copy of the list.
        list.Bytes = std::move(stored);
        list.Bytes.erase(0, headEnd + 1);
        list.Root = content;
    } else if (!wholeOnly && head.starts_with("D ") && IsContentName(head.substr(2))) {
        // Asking for a whole list stops the recursion after one step. A base that is itself a
        // delta matches neither branch, leaves Bytes empty and so fails the name check.
        LoadedList root = LoadList(std::string(head.substr(2)), true);
        list.Bytes = ListDelta::Apply(root.Bytes, std::string_view(stored).substr(headEnd + 1));
        list.Root = std::move(root.Root);
        list.RootBytes = std::move(root.Bytes);
    }
    // The one place where contents are verified. A head without a newline, an unknown head, a
    // wrong base and altered bytes all end here, so callers get either the exact list the name
    // stands for or an exception.
    if (headEnd == std::string::npos || ContentName(list.Bytes) != content) {
        throw EEditionError("履歴データのファイル " + path +
                            " の中身が名前と合いません。過去のデータを追加し直してください。");
    }
    return list;
}

std::optional<EditionStore::LoadedList> EditionStore::TryLoadList(const std::string& content) const {
    try {
        return LoadList(content);
    } catch (const EEditionError&) {
        return std::nullopt;
    }
}

// The bytes must be those of the two editions, in that order: swapped, the added codes would come
// out as removed and the file would carry the other pair's name.
bool EditionStore::KeepPairEvents(const KeptEdition& earlier, const KeptEdition& later, std::string_view earlierBytes,
                                  std::string_view laterBytes) const {
    const std::string path = EventsFile(earlier.Content, later.Content);
    if (FileSystem::Exists(path)) {
        try {
            // Read only to see whether it can be; an unreadable file falls through and is replaced
            // below.
            ReadEventsFile(earlier, later);
            return false;
        } catch (const EEditionError&) {
        }
    }
    const auto events = EditionEvents::Compare(earlierBytes, laterBytes, kind_);
    WriteAtomic(path, EditionCompression::Compress(EditionEvents::Write(events, earlier.Content + "_" + later.Content)),
                Access());
    return true;
}

// Stricter than the questions are: a pair with no events file counts as not whole here, while
// ReadPairEvents would compare the lists. Files are read anew, not from the cache, so the answer
// is about the disk as it is now.
bool EditionStore::EventsWhole(const std::vector<KeptEdition>& editions) const {
    for (std::size_t i = 1; i < editions.size(); ++i) {
        try {
            ReadEventsFile(editions[i - 1], editions[i]);
        } catch (const EEditionError&) {
            return false;
        }
    }
    return true;
}

bool EditionStore::RepairEvents(const std::vector<KeptEdition>& editions) const {
    bool repaired = false;
    for (std::size_t i = 1; i < editions.size(); ++i) {
        try {
            ReadEventsFile(editions[i - 1], editions[i]);
            continue;
        } catch (const EEditionError&) {
        }
        const std::optional<LoadedList> earlier = TryLoadList(editions[i - 1].Content);
        // The second list is loaded only when the first could be, as a pair needs both.
        const std::optional<LoadedList> later = earlier ? TryLoadList(editions[i].Content) : std::nullopt;
        if (later) {
            // The call stands before the || so that it runs even when an earlier pair was repaired
            // already.
            repaired = KeepPairEvents(editions[i - 1], editions[i], earlier->Bytes, later->Bytes) || repaired;
        }
    }
    return repaired;
}

EditionStore::Events EditionStore::PairEvents(const KeptEdition& earlier, const KeptEdition& later) const {
    const std::string pair = earlier.Content + "_" + later.Content;
    {
        // The lock covers only the look-up, so threads asking for different pairs do not wait for
        // each other's file reads.
        const std::lock_guard lock(cache_->Mutex);
        if (const auto found = cache_->Pairs.find(pair); found != cache_->Pairs.end()) {
            return found->second;
        }
    }
    Events events = ReadPairEvents(earlier, later);
    const std::lock_guard lock(cache_->Mutex);
    // When two threads read the same pair at once, emplace keeps the first result and both get
    // that one. A failed read throws before this line and is not remembered, so the next question
    // tries the file again.
    return cache_->Pairs.emplace(pair, std::move(events)).first->second;
}

EditionStore::Events EditionStore::ReadEventsFile(const KeptEdition& earlier, const KeptEdition& later) const {
    const std::string path = EventsFile(earlier.Content, later.Content);
    // Events of one month are far below the list's own limit.
    const std::string text = Inflate(path, ListSourceReader::MaxListBytes, EventsRemedy);
    try {
        return std::make_shared<const std::vector<CodeEvent>>(
            EditionEvents::Read(text, earlier.Content + "_" + later.Content));
    } catch (const EEditionError&) {
        throw EEditionError("履歴データのファイル " + path + " が壊れているか、別の版のものです。" + EventsRemedy);
    }
}

EditionStore::Events EditionStore::ReadPairEvents(const KeptEdition& earlier, const KeptEdition& later) const {
    // Only a missing file leads to the comparison; a damaged one throws, so that it is reported.
    // The compared events are not written, as questions hold no lock.
    if (FileSystem::Exists(EventsFile(earlier.Content, later.Content))) {
        return ReadEventsFile(earlier, later);
    }
    // A store changed by hand, or one whose list could not be read when the pair was made, lacks
    // them; compare the lists instead of failing.
    return std::make_shared<const std::vector<CodeEvent>>(
        EditionEvents::Compare(LoadList(earlier.Content).Bytes, LoadList(later.Content).Bytes, kind_));
}

EditionStore::Events EditionStore::PairEventsOrNote(const KeptEdition& earlier, const KeptEdition& later,
                                                    Unread* unread) const {
    try {
        return PairEvents(earlier, later);
    } catch (const EEditionError& error) {
        // A bare throw passes on the same exception, message and all. With a list given, the
        // failure is noted under the later edition's date, the date its events would have carried.
        if (unread == nullptr) {
            throw;
        }
        unread->push_back({later.Date, error.Message()});
    }
    return nullptr;
}

std::size_t EditionStore::CheckNew(const KeptEdition& added, std::string_view bytes) const {
    if (!added.Date.Known()) {
        throw EEditionError(
            "データの版の日付がわかりません。日本郵便の ZIP ファイルのまま追加するか、版の日付を指定して"
            "ください（miltea-lookup history add --date YYYY-MM-DD）。");
    }
    // An edition of the same date as the list in use passes; only a later one is refused. With no
    // date in use known, this check is skipped.
    if (inUse_.Known() && DateBefore(inUse_, added.Date)) {
        throw EEditionError(DateText(added.Date) + " の版は、使用中のデータ（" + DateText(inUse_) +
                            " の版）より後の日付です。使用中のデータより新しい版は記録しません。新しいデータは更新で"
                            "使い始めると記録されます。日付を確かめてください。");
    }
    return kind_.Check(bytes);
}

// Looks for the content twice: first without the lock, so that a repeated addition of whole files
// touches nothing on disk, then under it, since another process may have added the same content in
// between. Checks that refuse a new list come before the first folder is made.
AddResult EditionStore::Add(const ListSource& source, const std::function<void(AddStep)>& watch) {
    const auto step = [&watch](AddStep reached) {
        if (watch) {
            watch(reached);
        }
    };
    if (BundledSamples::IsSample(source.Bytes)) {
        throw EEditionError("同梱の見本のデータです。日本郵便の版ではないので、履歴には記録しません。");
    }
    // The kind's kept form, read in full, before anything else: a list that cannot be read is
    // refused whether or not its content is kept.
    const std::string keptForm = kind_.KeptForm ? kind_.KeptForm(source.Bytes) : std::string();
    // The view points into keptForm or the source, so both must stay alive until the list is
    // written. The hash, the check and the stored bytes all use this one form.
    const std::string_view bytes = kind_.KeptForm ? std::string_view(keptForm) : std::string_view(source.Bytes);
    KeptEdition added{source.Date, ContentName(bytes), 0};
    // The iterator given back points into the vector passed in, so that vector must be a named one
    // that outlives its use.
    const auto kept = [&added](const std::vector<KeptEdition>& editions) {
        return std::find_if(editions.begin(), editions.end(),
                            [&added](const KeptEdition& edition) { return edition.Content == added.Content; });
    };
    // Content kept already needs no check, nor the lock while its files are whole; the lock below
    // makes sure of it again.
    if (const std::vector<KeptEdition> editions = Editions(); kept(editions) == editions.end()) {
        added.Records = CheckNew(added, bytes);
    } else if (const KeptEdition& known = *kept(editions); TryLoadList(known.Content) && EventsWhole(editions)) {
        // Kept content may come without a date; the answer then carries the date it is kept under.
        return {false, added.Date.Known() ? added.Date : known.Date, known.Date, known.Records, false};
    }
    step(AddStep::Checked);
    // Outer folders come first, as each later one lies inside an earlier one.
    for (const std::string& folder :
         {folder_.native(), KindFolder(), KindFolder() + "/lists", KindFolder() + "/events"}) {
        MakeFolder(folder, Access());
    }
    const FolderLock lock(KindFolder() + "/lock", Access());
    for (const char* sub : {"", "/lists", "/events"}) {
        RemoveStaleTemporaries(KindFolder() + sub);
    }
    // Read again, because the first reading was made before the lock and may be out of date.
    const std::vector<KeptEdition> editions = Editions();
    if (const auto found = kept(editions); found != editions.end()) {
        return RepairKept(editions, *found, bytes, added.Date);
    }
    Insert(editions, added, bytes, step);
    return {true, added.Date, added.Date, added.Records, false};
}

AddResult EditionStore::RepairKept(const std::vector<KeptEdition>& editions, const KeptEdition& kept,
                                   std::string_view bytes, const EditionDate& date) const {
    bool repaired = false;
    if (!TryLoadList(kept.Content)) {
        // Written whole, without a base, so its repair depends on no other file. If it is the base
        // of other lists, those become readable again with it.
        WriteAtomic(ListFile(kept.Content), EditionCompression::Compress(StoredList(bytes, {}, {})), Access());
        repaired = true;
    }
    // Comes after the list, because the events of its pairs may need it to be compared.
    repaired = RepairEvents(editions) || repaired;
    return {false, date.Known() ? date : kept.Date, kept.Date, kept.Records, repaired};
}

void EditionStore::Insert(std::vector<KeptEdition> editions, const KeptEdition& added, std::string_view bytes,
                          const std::function<void(AddStep)>& step) const {
    // One date holds one content. This is refused before anything is written, so the index keeps
    // its strictly rising dates.
    for (const KeptEdition& kept : editions) {
        if (kept.Date == added.Date) {
            throw EEditionError(DateText(added.Date) +
                                " の版は、別の内容で既に記録されています。ファイルを確かめてください。");
        }
    }
    const auto place = std::upper_bound(editions.begin(), editions.end(), added, Before);
    // The position is kept as a number because the insertion may move the vector and make the
    // iterator invalid. With January and March kept, February gets index 1, and its neighbours are
    // at 0 and 2.
    const std::size_t index = static_cast<std::size_t>(place - editions.begin());
    editions.insert(place, added);
    // A neighbour whose list cannot be read is left without the pair's events, which adding that
    // edition again writes.
    const std::optional<LoadedList> earlier = index > 0 ? TryLoadList(editions[index - 1].Content) : std::nullopt;
    const std::optional<LoadedList> later =
        index + 1 < editions.size() ? TryLoadList(editions[index + 1].Content) : std::nullopt;
    // A list file left by an addition that stopped before the index is used as it is when it
    // matches its name.
    if (!TryLoadList(added.Content)) {
        // The base is the neighbour's root, not the neighbour: when January is a delta from
        // December, February is also made from December, which keeps every delta one step from a
        // whole list. With no readable neighbour the root is empty and the list is kept whole.
        const std::optional<LoadedList>& next = earlier ? earlier : later;
        WriteAtomic(ListFile(added.Content),
                    EditionCompression::Compress(StoredList(bytes, next ? next->Root : std::string(),
                                                            next ? next->RootList() : std::string_view())),
                    Access());
    }
    step(AddStep::ListWritten);
    if (earlier) {
        KeepPairEvents(editions[index - 1], added, earlier->Bytes, bytes);
    }
    if (later) {
        KeepPairEvents(added, editions[index + 1], bytes, later->Bytes);
    }
    step(AddStep::EventsWritten);
    // The addition takes effect here. Stopped earlier, the files written are named by no index
    // line and no question sees them; written earlier, the index could name a list that is not
    // there.
    WriteIndex(editions);
    step(AddStep::IndexWritten);
    // Only after the index, since until then the old pair is still consecutive for readers. In the
    // example, January to March goes once January to February and February to March are in use.
    if (index > 0 && index + 1 < editions.size()) {
        // The pair the new edition came between is no longer consecutive.
        ::unlink(EventsFile(editions[index - 1].Content, editions[index + 1].Content).c_str());
    }
    // Covers the pairs away from the new edition, whose events may have been damaged before.
    RepairEvents(editions);
}

AddResult EditionStore::AddFile(const FileSystem::Path& path, const std::function<void(AddStep)>& watch) {
    return Add(ListSourceReader::ReadFile(path), watch);
}

AddResult EditionStore::AddToItsStore(const FileSystem::Path& folder, const FileSystem::Path& path,
                                      const ListKind*& kind) {
    const ListSource source = ListSourceReader::ReadFile(path);
    // Set before the addition, so the caller knows the kind even when Add throws.
    kind = &KindOf(source.Bytes);
    return EditionStore(folder, *kind).Add(source);
}

EditionDate EditionStore::DateOf(std::string_view listBytes) const {
    // Must hash the same form Add does, or a kept list would not be found. The temporary string
    // lives until ContentName returns, so the view into it holds.
    const std::string content = ContentName(kind_.KeptForm ? std::string_view(kind_.KeptForm(listBytes)) : listBytes);
    for (const KeptEdition& edition : Editions()) {
        if (edition.Content == content) {
            return edition.Date;
        }
    }
    return {};
}

// There is no third answer: whatever is not an address list counts as establishments, and it is
// left to that kind's check to refuse it.
const ListKind& EditionStore::KindOf(std::string_view listBytes) {
    return AddressListImport::IsAddressList(listBytes) ? ListKinds::OrdinaryCodes() : ListKinds::Establishments();
}

std::vector<DatedEvent> EditionStore::History(std::string_view code, Unread* unread) const {
    const std::vector<KeptEdition> editions = Editions();
    std::vector<DatedEvent> history;
    // Pairs start at the second edition. The first has nothing before it to compare with, so its
    // codes give no added events.
    for (std::size_t i = 1; i < editions.size(); ++i) {
        const Events pair = PairEventsOrNote(editions[i - 1], editions[i], unread);
        if (!pair) {
            continue;
        }
        const std::vector<CodeEvent>& events = *pair;
        // Binary search relies on the events being ordered by code, with at most one for each
        // code.
        const auto found = std::lower_bound(events.begin(), events.end(), code,
                                            [](const CodeEvent& event, std::string_view c) { return event.Code < c; });
        if (found != events.end() && found->Code == code) {
            history.push_back({editions[i].Date, *found});
        }
    }
    return history;
}

std::vector<DatedEvent> EditionStore::Since(const EditionDate& date, Unread* unread) const {
    const std::vector<KeptEdition> editions = Editions();
    std::vector<DatedEvent> changes;
    for (std::size_t i = 1; i < editions.size(); ++i) {
        // Older pairs are not read at all, so damage in them is neither noted nor thrown. An
        // edition dated exactly on the date is included.
        const Events pair =
            DateBefore(editions[i].Date, date) ? nullptr : PairEventsOrNote(editions[i - 1], editions[i], unread);
        if (!pair) {
            continue;
        }
        for (const CodeEvent& event : *pair) {
            changes.push_back({editions[i].Date, event});
        }
    }
    return changes;
}

std::vector<GoneCode> EditionStore::Gone(Unread* unread) const {
    const std::vector<KeptEdition> editions = Editions();
    // Replays the pairs in date order, holding the codes missing at each point. A code removed in
    // March and added in May is taken out again; removed once more in July, it returns with the
    // edition before July as its last. Changed events leave the map alone.
    std::map<std::string, GoneCode, std::less<>> gone;
    for (std::size_t i = 1; i < editions.size(); ++i) {
        const Events pair = PairEventsOrNote(editions[i - 1], editions[i], unread);
        if (!pair) {
            continue;
        }
        for (const CodeEvent& event : *pair) {
            if (event.Change == ChangeKind::Removed) {
                // The event belongs to the later edition, so the last one holding the code is the
                // earlier of the pair.
                gone[event.Code] = {event.Code, editions[i - 1].Date, event.Before};
            } else if (event.Change == ChangeKind::Added) {
                gone.erase(event.Code);
            }
        }
    }
    std::vector<GoneCode> codes;
    codes.reserve(gone.size());
    // The map is ordered by code, which gives the result its order.
    for (auto& [code, last] : gone) {
        codes.push_back(std::move(last));
    }
    return codes;
}
