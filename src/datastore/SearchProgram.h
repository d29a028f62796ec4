#pragma once

#include <memory>

#include "platform/AnsiString.h"
#include "platform/StringList.h"

class CacheFolderLock;
class DataErrorPresenter;

// The postal data store: loads JIGYOSYO.CSV, writes one cache file per prefecture under
// data/prefectures, keeps an index of each prefecture's lowest and highest code, and answers
// the lookups. All arguments and results are byte strings in code page 932.
class SearchProgram {
public:
    // Loads <appDir>/data/JIGYOSYO.CSV. A failure is shown with the fatal data error report, through
    // the presenter, which must outlive the data store.
    explicit SearchProgram(DataErrorPresenter& presenter, AnsiString appDir = DefaultAppDir());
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
    std::unique_ptr<StringList> SourceLines;
    std::unique_ptr<StringList> WorkLines;
    std::unique_ptr<StringList> PrefectureIndex;
    std::unique_ptr<CacheFolderLock> CacheLock;
};
