#pragma once

#include <cerrno>
#include <functional>
#include <memory>
#include <new>
#include <string>
#include <unordered_map>
#include <unordered_set>

#include "datastore/DataLocation.h"
#include "datastore/RecordLines.h"
#include "platform/AnsiString.h"
#include "platform/StringList.h"

class CacheFolderLock;
class DataErrorPresenter;
class PrefectureFileCache;
class PrefectureGroups;

// The postal data store: loads JIGYOSYO.CSV, writes one cache file per prefecture into the cache
// folder of that version of the list (inside data/prefectures, or the user's own, see
// DataLocation), keeps an index of each prefecture's lowest and highest code, and answers the
// lookups. Instances reading the same version of the list share its cache folder; instances
// reading different versions never share a file. All arguments and results are
// byte strings in code page 932; the program's folder and the paths built on it are the file
// system's own names.
class SearchProgram {
public:
    // Loads the list of the program folder appDir, found as DataLocation::ForProgramFolder finds
    // it. A failure is shown with the fatal data error report, through the presenter, which must
    // outlive the data store.
    explicit SearchProgram(DataErrorPresenter& presenter, std::string appDir = DefaultAppDir());
    // Loads the list at the location and keeps the cache in its cache folder.
    SearchProgram(DataErrorPresenter& presenter, std::string appDir, DataLocation location);
    ~SearchProgram();
    SearchProgram(const SearchProgram&) = delete;
    SearchProgram& operator=(const SearchProgram&) = delete;

    // Writes the prefecture files and the index; returns the prefecture names as a newline list.
    // Each prefecture's file holds all its records, written once. When shouldStop answers true
    // (asked between groups), the split ends early without a report and saves nothing.
    AnsiString SplitByPrefecture(const std::function<bool()>& shouldStop = {});

    // The cities of a prefecture as a newline list; loads its file into WorkLines. A prefecture
    // the split did not write has no cities and leaves WorkLines empty.
    AnsiString GetCities(AnsiString prefecture);
    // The place entries of the first run of the city in WorkLines, as a newline list.
    AnsiString GetPlaces(AnsiString city);
    // The codes of the place entry in WorkLines joined by "\r\n", or the no-match marker.
    AnsiString FindPostalCode(AnsiString city, AnsiString place);
    // Every record carrying the code, as prefecture + city + place entry joined by "\r\n",
    // or the no-match marker.
    AnsiString SearchByPostalCode(AnsiString code);

    // The folder of the running executable, as the file system names it.
    static std::string DefaultAppDir();
    // The byte string the lookups return when they find nothing: "該当なし！".
    static const AnsiString NoMatch;

    // Read access for tools and tests.
    const std::string& GetAppDir() const noexcept { return AppDir; }
    const StringList& GetSourceLines() const noexcept { return *SourceLines; }
    const StringList& GetWorkLines() const noexcept { return WorkLines->Lines(); }
    const StringList& GetPrefectureIndex() const noexcept { return *PrefectureIndex; }
    // The path of a prefecture's cache file.
    std::string PrefectureFilePath(const AnsiString& prefecture) const;
    // The folder holding the cache folders of the lists in use (shared by every instance).
    std::string CacheFolderPath() const;
    // The cache folder of the list this instance read.
    std::string ListCacheFolderPath() const;

private:
    // Reads the list into the groups; true when it stopped on request.
    bool CollectGroups(PrefectureGroups& groups, const std::function<bool()>& shouldStop) const;
    // Writes the files of the closed groups; reached tells how far it came when one fails.
    void SaveClosedGroups(PrefectureGroups& groups, std::size_t& reached);
    void SaveClosedGroups(PrefectureGroups& groups, std::size_t& reached, std::nothrow_t) noexcept;
    AnsiString IndexAndNames(PrefectureGroups& groups, std::size_t kept);
    // The prefecture's cache file, read or written through the cache folder held open.
    void LoadPrefectureFile(const AnsiString& prefecture);
    void SavePrefectureFile(const AnsiString& prefecture, std::string_view bytes);
    // The prefecture's file name, made once per name.
    const std::string& FileNameOf(const AnsiString& prefecture) const;

    DataErrorPresenter& Presenter;
    // The program's folder as the file system names it; never converted, so any folder works.
    std::string AppDir;
    DataLocation Location;
    std::unique_ptr<StringList> SourceLines;
    // Shared with the file cache, which keeps the prefecture files read.
    std::shared_ptr<const RecordLines> WorkLines;
    std::unique_ptr<StringList> PrefectureIndex;
    std::unique_ptr<PrefectureFileCache> PrefectureFiles;
    // The shared lock on the folder of the cache folders, and on this list's own.
    std::unique_ptr<CacheFolderLock> CacheLock;
    std::unique_ptr<CacheFolderLock> ListCacheLock;
    // The name of this list's cache folder, made from the version of the list read.
    std::string ListCacheName;
    // The prefectures the split wrote and indexed.
    std::unordered_set<AnsiString> SplitPrefectures;
    mutable std::unordered_map<AnsiString, std::string> FileNames;
    // Opens the cache folders, clearing those no living instance uses; false when they cannot be
    // opened, with the cause in CacheFolderError.
    bool OpenCacheFolders();

    // Why the cache folder could not be opened, while ListCacheLock is null.
    int CacheFolderError = ENOENT;
};
