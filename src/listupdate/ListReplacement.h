#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string_view>
#include <sys/types.h>

#include "platform/AnsiString.h"
#include "platform/FileSystem.h"

// The steps of a replacement, in the order they run.
enum class ReplacementStep {
    WriteList,    // the new list is written beside the current one and flushed to disk
    WriteAbout,   // so is the new about.dat, which names the new list
    HoldCurrent,  // the current list and about.dat get second names, to go back to
    PlaceAbout,   // the new about.dat is renamed into place
    PlaceList,    // the new list is renamed into place: the update is done
    KeepPrevious, // the held list becomes JIGYOSYO.previous.CSV
    SyncFolder,   // the folder's entries are flushed to disk
};

// What a replacement that went through did besides placing the list.
struct ReplacementResult {
    // The list replaced is kept as JIGYOSYO.previous.CSV (false when there was none, or when it
    // could not be kept).
    bool PreviousKept = false;
};

// Replaces the list in a data folder so that a complete list lies at JIGYOSYO.CSV at every
// moment and no reader takes about.dat's data line for a list it does not describe: the new
// about.dat names its list by size and hash (see ListMark) and goes in place first, the list
// last; DataLineInUse() checks the name. The new files are written under names carrying the
// process id and flushed before any rename. JIGYOSYO.previous.CSV is touched only once the new
// list is in place. One replacement at a time holds the folder's lock; names left by processes
// that no longer run are removed first. A failure before the list is in place puts about.dat
// back and leaves everything as it was.
class ListReplacement {
public:
    static constexpr const char* ListName = "JIGYOSYO.CSV";
    static constexpr const char* PreviousName = "JIGYOSYO.previous.CSV";
    static constexpr const char* AboutName = "about.dat";

    explicit ListReplacement(FileSystem::Path dataFolder);

    // Called before each step; an exception thrown from it fails that step. Tests use it to
    // look at the folder between steps and to make a step fail.
    using StepHook = std::function<void(ReplacementStep)>;
    void SetStepHook(StepHook hook) { hook_ = std::move(hook); }
    // The bytes free for the user in the folder's file system; statvfs unless set.
    using FreeSpaceProbe = std::function<std::uint64_t(const FileSystem::Path& folder)>;
    void SetFreeSpaceProbe(FreeSpaceProbe probe) { freeSpace_ = std::move(probe); }
    // The folder the new list's prefecture files will go to, when not the data folder's own
    // prefectures/: its file system needs room for them too.
    void SetCacheFolder(FileSystem::Path folder) { cacheFolder_ = std::move(folder); }
    // How long a second replacement waits for the first before it gives up.
    void SetLockWait(int milliseconds) { lockWaitMs_ = milliseconds; }

    // Puts the list in place and sets about.dat's data line. Throws EListUpdateError.
    ReplacementResult Replace(std::string_view listBytes, const AnsiString& dataLine);

    // The data line of the folder's about.dat when it describes the folder's list: an about.dat
    // without a mark is trusted, as one written by hand. Nothing when either file is missing or
    // they do not belong together.
    static std::optional<AnsiString> DataLineInUse(const FileSystem::Path& dataFolder);

    // Puts a list that has no line in about.dat (the ordinary codes' KEN_ALL.CSV) in place under
    // the name, with the same lock, flushing and cleaning: written beside, renamed over the list,
    // and the list replaced kept under previousName. A list of the same kind under another name
    // (utf_ken_all.csv beside KEN_ALL.CSV) is then moved to its own previous name, so readers that
    // look for either find the new one. Throws EListUpdateError.
    struct SideName {
        const char* Name;
        const char* PreviousName;
    };
    ReplacementResult ReplaceSideList(SideName list, std::string_view listBytes, std::optional<SideName> other);

private:
    FileSystem::Path Path(const char* name) const { return folder_ / name; }
    void Step(ReplacementStep step);
    // The steps after the new list is in place: the held list (if any) becomes the previous one
    // and the folder is flushed. A failure there only loses a copy, so it is not reported.
    void KeepPrevious(bool hasList, const FileSystem::Path& held, const char* previousName, ReplacementResult& result);
    ReplacementResult ReplaceFiles(std::string_view listBytes, const AnsiString& dataLine);
    void CheckFreeSpace(std::uint64_t listBytes) const;
    void RollBackStopped() const;
    template <typename Work> ReplacementResult Locked(std::uint64_t listBytes, Work work);
    ReplacementResult ReplaceSideFiles(SideName list, std::string_view listBytes, std::optional<SideName> other);

    FileSystem::Path folder_;
    StepHook hook_;
    FreeSpaceProbe freeSpace_;
    FileSystem::Path cacheFolder_;
    int lockWaitMs_ = 3000;
    // The mode of the files written: the user's alone in a folder no one else may enter.
    mode_t mode_ = 0644;
};
