#pragma once

#include <memory>

#include "datastore/DataLocation.h"
#include "platform/AnsiString.h"
#include "platform/StringList.h"

class CacheFolderLock;
class DataErrorPresenter;

// The postal data store: loads JIGYOSYO.CSV, writes one cache file per prefecture into its cache
// folder (data/prefectures, or the user's own, see DataLocation), keeps an index of each
// prefecture's lowest and highest code, and answers the lookups. All arguments and results are
// byte strings in code page 932.
class SearchProgram {
public:
    // Loads the list of the program folder appDir, found as DataLocation::ForProgramFolder finds
    // it. A failure is shown with the fatal data error report, through the presenter, which must
    // outlive the data store.
    explicit SearchProgram(DataErrorPresenter& presenter, AnsiString appDir = DefaultAppDir());
    // Loads the list at the location and keeps the cache in its cache folder.
    SearchProgram(DataErrorPresenter& presenter, AnsiString appDir, DataLocation location);
    ~SearchProgram();
    SearchProgram(const SearchProgram&) = delete;
    SearchProgram& operator=(const SearchProgram&) = delete;

    // Writes the prefecture files and the index; returns the prefecture names as a newline list.
    AnsiString SplitByPrefecture();

    // The cities of a prefecture as a newline list; loads its file into WorkLines.
    AnsiString GetCities(AnsiString prefecture);
    // The place entries of the first run of the city in WorkLines, as a newline list.
    AnsiString GetPlaces(AnsiString city);
    // The codes of the place entry in WorkLines joined by "\r\n", or the no-match marker.
    AnsiString FindPostalCode(AnsiString city, AnsiString place);
    // Every record carrying the code, as prefecture + city + place entry joined by "\r\n",
    // or the no-match marker.
    AnsiString SearchByPostalCode(AnsiString code);

    // The folder of the running executable as an ANSI path.
    static AnsiString DefaultAppDir();
    // The byte string the lookups return when they find nothing: "該当なし！".
    static const AnsiString NoMatch;

    // Read access for tools and tests.
    const AnsiString& GetAppDir() const noexcept { return AppDir; }
    const StringList& GetSourceLines() const noexcept { return *SourceLines; }
    const StringList& GetWorkLines() const noexcept { return *WorkLines; }
    const StringList& GetPrefectureIndex() const noexcept { return *PrefectureIndex; }
    // The path of a prefecture's cache file.
    AnsiString PrefectureFilePath(const AnsiString& prefecture) const;
    AnsiString CacheFolderPath() const;

private:
    DataErrorPresenter& Presenter;
    AnsiString AppDir;
    DataLocation Location;
    std::unique_ptr<StringList> SourceLines;
    std::unique_ptr<StringList> WorkLines;
    std::unique_ptr<StringList> PrefectureIndex;
    std::unique_ptr<CacheFolderLock> CacheLock;
};
