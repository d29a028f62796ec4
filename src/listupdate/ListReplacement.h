#pragma once

#include <functional>
#include <string_view>

#include "platform/AnsiString.h"

// The steps of a replacement, in the order they run.
enum class ReplacementStep {
    WriteList,    // the new list is written beside the current one and flushed to disk
    WriteAbout,   // so is the new about.dat
    KeepPrevious, // the current list is kept as JIGYOSYO.previous.CSV (the current one stays)
    PlaceList,    // the new list is renamed into place
    PlaceAbout,   // so is the new about.dat
    SyncFolder,   // the folder's entries are flushed to disk
};

// Replaces the list in a data folder so that a complete list lies at JIGYOSYO.CSV at every
// moment: the new one is written under another name, flushed, and renamed over the current one,
// which is kept as JIGYOSYO.previous.CSV. The data line of about.dat is rewritten the same way.
// A failure before the new list is in place leaves the list and about.dat as they were; a
// failure placing about.dat puts the current list back.
class ListReplacement {
public:
    static constexpr const char* ListName = "JIGYOSYO.CSV";
    static constexpr const char* PreviousName = "JIGYOSYO.previous.CSV";
    static constexpr const char* AboutName = "about.dat";

    explicit ListReplacement(AnsiString dataFolder);

    // Called before each step; an exception thrown from it fails that step. Tests use it to
    // look at the folder between steps and to make a step fail.
    using StepHook = std::function<void(ReplacementStep)>;
    void SetStepHook(StepHook hook) { hook_ = std::move(hook); }

    // Puts the list in place and sets about.dat's data line. Throws EListUpdateError.
    void Replace(std::string_view listBytes, const AnsiString& dataLine);

private:
    AnsiString Path(const char* name) const { return folder_ + "/" + name; }
    void Step(ReplacementStep step);
    void ReplaceFiles(std::string_view listBytes, const AnsiString& dataLine);

    AnsiString folder_;
    StepHook hook_;
};
