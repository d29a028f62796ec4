#include "datastore/SearchProgram.h"

#include <algorithm>
#include <fcntl.h>
#include <new>
#include <unistd.h>
#include <vector>

#include "datastore/CacheFolderLock.h"
#include "datastore/FatalDataErrorReport.h"
#include "datastore/PrefectureFileCache.h"
#include "datastore/PrefectureFileName.h"
#include "datastore/PrefectureGroups.h"
#include "platform/CommaText.h"
#include "platform/EstablishmentFields.h"
#include "platform/Exception.h"
#include "platform/FileSystem.h"

namespace {

using F = EstablishmentFields;

// Records between two looks at a pending end while one group goes on.
constexpr std::size_t StopCheckInterval = 65536;

constexpr bool IsBlank(char c) {
    return c >= 1 && c <= 32;
}

// False only when the line's first field certainly differs from the code: a line that starts
// with an ordinary character has its first field end at the first comma or blank. Lines that
// could hold the code, or could fail to split, are left to the full split.
bool MayCarryCode(std::string_view line, std::string_view code) {
    if (line.empty() || line[0] == '"' || IsBlank(line[0])) {
        return true;
    }
    return line.starts_with(code) &&
           (line.size() == code.size() || line[code.size()] == ',' || IsBlank(line[code.size()]));
}

std::string WithoutTrailingDelimiter(std::string folder) {
    while (folder.size() > 1 && folder.ends_with(FileSystem::PathDelim)) {
        folder.pop_back();
    }
    return folder;
}

} // namespace

const AnsiString SearchProgram::NoMatch = "\x8A\x59\x93\x96\x82\xC8\x82\xB5\x81\x49";

std::string SearchProgram::DefaultAppDir() {
    return FileSystem::ExecutableDir();
}

SearchProgram::SearchProgram(DataErrorPresenter& presenter, std::string appDir)
    : SearchProgram(presenter, appDir, DataLocation::ForProgramFolder(WithoutTrailingDelimiter(appDir))) {}

SearchProgram::SearchProgram(DataErrorPresenter& presenter, std::string appDir, DataLocation location)
    : Presenter(presenter), AppDir(WithoutTrailingDelimiter(std::move(appDir))), Location(std::move(location)),
      SourceLines(std::make_unique<StringList>()), WorkLines(std::make_shared<const RecordLines>()),
      PrefectureIndex(std::make_unique<StringList>()), PrefectureFiles(std::make_unique<PrefectureFileCache>()) {
    // A list that cannot be read is split as an empty one, into a cache folder of its own.
    FileSystem::FileStamp stamp;
    try {
        if (!Location.Problem.empty()) {
            throw EFOpenError(Location.Problem);
        }
        // The user's own list is never reached through a link another user could have planted.
        const FileSystem::Links links =
            Location.UsesUsersList() ? FileSystem::Links::Refuse : FileSystem::Links::Follow;
        std::string bytes;
        FileSystem::ReadFileAtIfChanged(AT_FDCWD, Location.ListPath, Location.ListPath, stamp, bytes, links);
        SourceLines->LoadFromBytes(std::move(bytes));
    } catch (const Exception& error) {
        stamp = {};
        FatalDataErrorReport(error, Presenter, ReportOwner::None);
    }
    ListCacheName = DataLocation::ListCacheName(stamp);
}

SearchProgram::~SearchProgram() {
    SourceLines.reset();
    WorkLines.reset();
    PrefectureIndex.reset();
    if (!Location.Problem.empty()) {
        return;
    }
    CacheFolderLock::RemoveUnlessShared(ListCacheFolderPath(), std::move(ListCacheLock));
    CacheFolderLock::RemoveUnlessShared(CacheFolderPath(), std::move(CacheLock));
    if (!Location.UserCacheFolder.empty()) {
        // The program's folder in the user's cache folder goes once nothing is left in it.
        ::rmdir(Location.UserCacheFolder.c_str());
    }
}

std::string SearchProgram::CacheFolderPath() const {
    return Location.CacheFolder;
}

std::string SearchProgram::ListCacheFolderPath() const {
    return Location.CacheFolder.native() + "/" + ListCacheName;
}

std::string SearchProgram::PrefectureFilePath(const AnsiString& prefecture) const {
    return ListCacheFolderPath() + "/" + FileNameOf(prefecture);
}

const std::string& SearchProgram::FileNameOf(const AnsiString& prefecture) const {
    auto found = FileNames.find(prefecture);
    if (found == FileNames.end()) {
        // Names asked for by the caller may be any; the memory they take stays bounded.
        if (FileNames.size() >= 4096) {
            FileNames.clear();
        }
        found = FileNames.emplace(prefecture, PrefectureFileName(prefecture)).first;
    }
    return found->second;
}

void SearchProgram::LoadPrefectureFile(const AnsiString& prefecture) {
    if (!ListCacheLock) {
        throw FileSystem::OpenError(PrefectureFilePath(prefecture), CacheFolderError);
    }
    WorkLines = PrefectureFiles->Load(ListCacheLock->Descriptor(), FileNameOf(prefecture),
                                      PrefectureFilePath(prefecture), FileSystem::Links::Refuse);
}

void SearchProgram::SavePrefectureFile(const AnsiString& prefecture, std::string_view bytes) {
    if (!ListCacheLock) {
        throw FileSystem::CreateError(PrefectureFilePath(prefecture), CacheFolderError);
    }
    // The cache is cleared at the first start after a crash, so its files need not outlast one.
    FileSystem::WriteFileAtomicAt(ListCacheLock->Descriptor(), FileNameOf(prefecture), bytes,
                                  PrefectureFilePath(prefecture),
                                  Location.InUserFolders() ? FileSystem::Access::Private : FileSystem::Access::Shared,
                                  SystemCalls::Real(), FileSystem::Durability::UntilRestart);
}

bool SearchProgram::OpenCacheFolders() {
    if (ListCacheLock) {
        return true;
    }
    // The folders that lead to the cache folder are made first; one that cannot be made is
    // reported at the first file with its own cause.
    const int folderError = Location.CreateCacheFolder();
    const FileSystem::Access access =
        Location.InUserFolders() ? FileSystem::Access::Private : FileSystem::Access::Shared;
    // A symbolic link in a folder's place is never followed: the folder counts as one that
    // cannot be created, and every file in it as one that cannot be created. What killed
    // instances left is cleared: everything when no other instance runs, else the cache folders
    // of lists no instance reads.
    if (!CacheLock) {
        CacheLock =
            CacheFolderLock::Acquire(CacheFolderPath(), CacheFolderError, CacheFolderLock::Leftovers::Clear, access);
    }
    if (CacheLock) {
        CacheLock->RemoveUnheldFolders(CacheFolderPath(), ListCacheName);
        ListCacheLock = CacheFolderLock::Acquire(ListCacheFolderPath(), CacheFolderError,
                                                 CacheFolderLock::Leftovers::Clear, access);
    }
    if (!ListCacheLock && folderError != 0) {
        CacheFolderError = folderError;
    }
    return ListCacheLock != nullptr;
}

AnsiString SearchProgram::SplitByPrefecture(const std::function<bool()>& shouldStop) {
    if (!Location.Problem.empty()) {
        // Nothing is made in folders that cannot be trusted; the problem was reported at load.
        return {};
    }
    OpenCacheFolders();
    PrefectureGroups groups;
    // The prefectures that stay named and indexed: all, unless a file could not be written.
    std::size_t kept = SIZE_MAX;
    try {
        bool stopped = false;
        try {
            stopped = CollectGroups(groups, shouldStop);
        } catch (const Exception&) {
            // The groups closed before the failure are saved; the one in progress is not.
            SaveClosedGroups(groups, kept, std::nothrow);
            kept = SIZE_MAX;
            throw;
        }
        if (!stopped) {
            groups.CloseLast();
            SaveClosedGroups(groups, kept);
        }
    } catch (const Exception& error) {
        FatalDataErrorReport(error, Presenter, ReportOwner::None);
    }
    StringList lastGroup;
    lastGroup.SetText(groups.LastGroupLines());
    WorkLines = std::make_shared<const RecordLines>(std::move(lastGroup));
    return IndexAndNames(groups, kept);
}

// A file that could not be written ends the split at its prefecture, as if the split had stopped
// when that prefecture's group closed: it and the prefectures before it stay named and indexed.
AnsiString SearchProgram::IndexAndNames(PrefectureGroups& groups, std::size_t kept) {
    const std::vector<PrefectureGroups::Prefecture>& prefectures = groups.Prefectures();
    kept = std::min(kept, prefectures.size());
    PrefectureIndex->Clear();
    SplitPrefectures.clear();
    for (std::size_t i = 0; i < kept; ++i) {
        const PrefectureGroups::Prefecture& prefecture = prefectures[i];
        PrefectureIndex->Add(prefecture.Range.Lowest + "," + prefecture.Range.Highest + "," + prefecture.Name);
        SplitPrefectures.insert(prefecture.Name);
    }
    return kept == prefectures.size() ? groups.Names() : groups.Names().substr(0, prefectures[kept - 1].NamesLength);
}

bool SearchProgram::CollectGroups(PrefectureGroups& groups, const std::function<bool()>& shouldStop) const {
    CommaText::Fields fields;
    std::size_t sinceCheck = 0;
    for (const std::string_view line : *SourceLines) {
        fields.Split(line, F::Code + 1);
        const std::string_view code = fields[F::Code];
        const std::string_view prefecture = fields[F::Prefecture];
        // A pending end is looked at between groups, and now and then within a long one.
        if ((groups.Enter(prefecture) || ++sinceCheck == StopCheckInterval) && shouldStop && shouldStop()) {
            return true;
        }
        sinceCheck %= StopCheckInterval;
        groups.Add(code, fields[F::City], fields[F::TownArea], fields[F::AddressDetail], fields[F::Name]);
    }
    return false;
}

void SearchProgram::SaveClosedGroups(PrefectureGroups& groups, std::size_t& reached) {
    if (ListCacheLock) {
        FileSystem::RemoveStaleTemporaries(ListCacheLock->Descriptor());
    }
    const std::vector<PrefectureGroups::Prefecture>& prefectures = groups.Prefectures();
    for (std::size_t i = 0; i < prefectures.size(); ++i) {
        const PrefectureGroups::Prefecture& prefecture = prefectures[i];
        reached = i + 1;
        if (prefecture.HasClosedGroup) {
            SavePrefectureFile(prefecture.Name, std::string_view(prefecture.Lines).substr(0, prefecture.ClosedLength));
        }
    }
    reached = SIZE_MAX;
}

void SearchProgram::SaveClosedGroups(PrefectureGroups& groups, std::size_t& reached, std::nothrow_t) noexcept {
    try {
        SaveClosedGroups(groups, reached);
    } catch (const Exception&) {
        // The failure that stopped the split is the one reported.
    }
}

AnsiString SearchProgram::GetCities(AnsiString prefecture) {
    if (!SplitPrefectures.contains(prefecture)) {
        // No file is read for a prefecture this list lacks, so none left by another list answers.
        WorkLines = std::make_shared<const RecordLines>();
        return {};
    }
    try {
        LoadPrefectureFile(prefecture);
    } catch (const Exception& error) {
        FatalDataErrorReport(error, Presenter, ReportOwner::Window);
    }
    const RecordLines& lines = *WorkLines;
    CommaText::Fields fields;
    AnsiString previous;
    AnsiString result;
    auto note = [&](std::string_view city) {
        if (city != previous) {
            previous = city;
            result += city;
            result += '\n';
        }
    };
    for (const RecordLines::Run& run : lines.Runs()) {
        if (run.Plain) {
            note(lines.City(run.First));
            continue;
        }
        fields.Split(lines.Lines()[static_cast<long long>(run.First)], 2);
        note(fields[1]);
    }
    return result;
}

// A run of plain lines of another city is passed over whole: its lines have the fields the walk
// would read, so none of them could fail.
AnsiString SearchProgram::GetPlaces(AnsiString city) {
    const RecordLines& lines = *WorkLines;
    CommaText::Fields fields;
    AnsiString result;
    bool matched = false;
    for (const RecordLines::Run& run : lines.Runs()) {
        if (run.Plain) {
            if (lines.City(run.First) != city) {
                if (matched) {
                    break;
                }
                continue;
            }
            for (std::size_t line = run.First; line < run.End; ++line) {
                result += lines.Place(line);
                result += '\n';
            }
            matched = true;
            continue;
        }
        fields.Split(lines.Lines()[static_cast<long long>(run.First)], 3);
        if (fields[1] == city) {
            result += fields[2];
            result += '\n';
            matched = true;
        } else if (matched) {
            break;
        }
    }
    return result;
}

AnsiString SearchProgram::FindPostalCode(AnsiString city, AnsiString place) {
    // One establishment may carry several codes under identical entries: every code is shown.
    const RecordLines& lines = *WorkLines;
    CommaText::Fields fields;
    std::vector<AnsiString> codes;
    auto note = [&](std::string_view code) {
        if (!code.empty() && std::find(codes.begin(), codes.end(), code) == codes.end()) {
            codes.emplace_back(code);
        }
    };
    for (const RecordLines::Run& run : lines.Runs()) {
        if (run.Plain) {
            if (lines.City(run.First) != city) {
                continue;
            }
            for (std::size_t line = run.First; line < run.End; ++line) {
                if (lines.Place(line) == place) {
                    note(lines.Code(line));
                }
            }
            continue;
        }
        fields.Split(lines.Lines()[static_cast<long long>(run.First)], 3);
        if (fields[1] == city && fields[2] == place) {
            note(fields[0]);
        }
    }
    if (codes.empty()) {
        return NoMatch;
    }
    AnsiString result = codes.front();
    for (std::size_t i = 1; i < codes.size(); ++i) {
        result += "\r\n";
        result += codes[i];
    }
    return result;
}

AnsiString SearchProgram::SearchByPostalCode(AnsiString code) {
    StringList indexFields;
    StringList recordFields;
    AnsiString result;
    bool found = false;
    try {
        for (const std::string_view indexLine : *PrefectureIndex) {
            indexFields.SetCommaText(indexLine, 3);
            if (code < indexFields[0] || code > indexFields[1]) {
                continue;
            }
            const AnsiString prefecture(indexFields[2]);
            LoadPrefectureFile(prefecture);
            for (const std::string_view line : WorkLines->Lines()) {
                if (!MayCarryCode(line, code)) {
                    continue;
                }
                recordFields.SetCommaText(line, 3);
                if (recordFields[0] == code) {
                    // Built whole before it is added, so a short record adds nothing half-way.
                    const AnsiString record = prefecture + std::string(recordFields[1]) + std::string(recordFields[2]);
                    if (found) {
                        result += "\r\n";
                    }
                    found = true;
                    result += record;
                }
            }
        }
    } catch (const Exception& error) {
        FatalDataErrorReport(error, Presenter, ReportOwner::Window);
    }
    return result.empty() ? NoMatch : result;
}
