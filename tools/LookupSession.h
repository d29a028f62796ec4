#pragma once

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "AddressAnswers.h"
#include "Answer.h"
#include "DataErrorRecorder.h"
#include "SearchAnswers.h"
#include "datastore/SearchProgram.h"
#include "platform/FileSystem.h"

// The data store for one run of the tool: loads the list under the given folder, splits it by
// prefecture, and answers the tool's operations in UTF-8. The operations for people check the
// prefecture they are given and split the records of a search by code into columns; the direct
// ones call the data store exactly as given, so its state moves as the window's calls move it.
// The business list is loaded and split at the first operation that needs it (or by
// LoadBusinessList), so the ordinary codes' operations run without it. Arguments must have passed
// InputCheck. Failures of the data store's unguarded steps escape.
class LookupSession {
public:
    // The list and cache folder at the location.
    LookupSession(AnsiString appDir, DataLocation location);
    ~LookupSession();

    // Loads and splits the business list, once; a failure is reported as a data error. A signal
    // ends the split between two groups.
    void LoadBusinessList();
    bool BusinessListLoaded() const noexcept { return Business != nullptr; }
    // Where the lists are read from.
    const DataLocation& Where() const noexcept { return Location; }

    Answer Prefectures();
    Answer Cities(const std::string& prefecture);
    Answer Places(const std::string& prefecture, const std::string& city);
    Answer Find(const std::string& prefecture, const std::string& city, const std::string& place);
    Answer Code(const std::string& code);

    Answer DirectCities(const std::string& prefecture);
    Answer DirectPlaces(const std::string& city);
    Answer DirectFind(const std::string& city, const std::string& place);
    Answer DirectCode(const std::string& code);

    // The edition store beside the list an update writes.
    FileSystem::Path EditionsFolder;

    // True once the data store has reported a fatal data error.
    bool DataErrorHappened() const noexcept { return Recorder.Happened(); }

    // Establishments, and the ordinary places where their list is there, by words of their name,
    // reading or address, or by code.
    Answer Search(const std::string& words, const std::string& prefecture = {}, std::size_t limit = 0);

    // Every place of an ordinary code; the code of an address.
    Answer Area(const std::string& code) { return Addresses.Area(code); }
    Answer Address(const std::string& text) { return Addresses.Address(text); }
    // The list of ordinary codes, or none without it (for the town-area split of barcodes).
    const AddressBook* AddressBookIfAny() { return Addresses.BookIfPresent(); }
    // The list of ordinary codes for splitting barcodes' addresses: none without it, and none when
    // it is the bundled sample, whose few made-up towns would leave every real address unsplit.
    const AddressBook* TownListIfAny();

private:
    // The business list once loaded: the data store, its prefectures and the search over it.
    struct BusinessList {
        BusinessList(DataErrorRecorder& recorder, const AnsiString& appDir, const DataLocation& location);

        SearchProgram Searcher;
        std::vector<AnsiString> PrefectureNames;
        std::map<AnsiString, std::vector<AnsiString>> CityCache;
        SearchAnswers Establishments{Searcher.GetSourceLines()};
    };

    BusinessList& Loaded();
    SearchProgram& Searcher() { return Loaded().Searcher; }
    bool IsPrefecture(const AnsiString& prefecture);
    const std::vector<AnsiString>& CitiesOf(const AnsiString& prefecture);
    std::vector<std::string> CodeRecordColumns(const AnsiString& record);

    DataErrorRecorder Recorder;
    AnsiString AppDir;
    DataLocation Location;
    std::unique_ptr<BusinessList> Business;
    AddressAnswers Addresses{Location};
    std::optional<bool> OrdinaryListIsSample;
};
