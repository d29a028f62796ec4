/*
 * Keeps indexed files by name, and the file's stamp decides whether kept lines still serve. Load
 * reuses an entry or passes a freshly read one to Keep, which replaces the old version. entries_,
 * uses_ and bytes_ have to change together.
 */
#include "datastore/PrefectureFileCache.h"

namespace {

// Enough for every prefecture file of Japan Post's list many times over.
constexpr std::size_t MaxBytes = 256u << 20;

} // namespace

std::shared_ptr<const RecordLines> PrefectureFileCache::Load(int folder, const std::string& name,
                                                             const std::string& shownPath, FileSystem::Links links) {
    const auto found = entries_.find(name);
    FileSystem::FileStamp stamp = found != entries_.end() ? found->second.Stamp : FileSystem::FileStamp{};
    std::string bytes;
    if (!FileSystem::ReadFileAtIfChanged(folder, name, shownPath, stamp, bytes, links)) {
        // Splicing moves the node itself, so the entry's Use iterator stays valid.
        uses_.splice(uses_.begin(), uses_, found->second.Use);
        return found->second.Lines;
    }
    const std::size_t size = bytes.size();
    StringList lines;
    lines.LoadFromBytes(std::move(bytes));
    Entry entry{stamp, std::make_shared<const RecordLines>(std::move(lines)), size, {}};
    std::shared_ptr<const RecordLines> loaded = entry.Lines;
    Keep(name, std::move(entry));
    return loaded;
}

void PrefectureFileCache::Keep(const std::string& name, Entry entry) {
    if (const auto old = entries_.find(name); old != entries_.end()) {
        bytes_ -= old->second.Bytes;
        uses_.erase(old->second.Use);
        entries_.erase(old);
    }
    // Load still returns these lines, but the next load reads the file again.
    if (!entry.Stamp.Settled || entry.Bytes > MaxBytes) {
        return;
    }
    // With 250 MiB kept, a 10 MiB file evicts until at most 246 MiB remain; lines already handed
    // out live on through their shared_ptr.
    while (bytes_ + entry.Bytes > MaxBytes && !uses_.empty()) {
        const auto last = entries_.find(uses_.back());
        bytes_ -= last->second.Bytes;
        entries_.erase(last);
        uses_.pop_back();
    }
    uses_.push_front(name);
    entry.Use = uses_.begin();
    bytes_ += entry.Bytes;
    entries_.emplace(name, std::move(entry));
}
