/*
 * Answers the tool's operations by turning UTF-8 arguments into the data store's ANSI code page,
 * calling SearchProgram and converting the results back. Loaded builds the business list at first
 * need, and the operations on it go through that one object. SearchProgram remembers the
 * prefecture last given to GetCities, and its place and code searches take only a city. The
 * checked operations therefore select the prefecture themselves, while the Direct ones depend on
 * the order in which the caller makes them.
 */
#include "LookupSession.h"

#include <algorithm>
#include <filesystem>
#include <string_view>

#include "Interruption.h"
#include "datastore/AddressListLocation.h"
#include "editions/EditionStore.h"
#include "listupdate/BundledSamples.h"
#include "platform/CodePage.h"
#include "platform/TextSplit.h"

namespace {

// The items of a newline list: each item is followed by one "\n".
std::vector<AnsiString> NewlineListItems(std::string_view list) {
    const std::vector<std::string_view> items = TerminatedItems(list, '\n');
    return {items.begin(), items.end()};
}

// The items of a result joined by "\r\n", or none for the no-match marker.
std::vector<AnsiString> JoinedItems(std::string_view joined) {
    // The marker comes in place of a result, so it is tested before splitting; otherwise it would
    // become an item and the answer would count as found.
    if (joined == SearchProgram::NoMatch) {
        return {};
    }
    const std::vector<std::string_view> items = SplitOn(joined, "\r\n");
    return {items.begin(), items.end()};
}

Answer MakeAnswer(std::string operation, std::vector<std::pair<std::string, std::string>> arguments) {
    Answer answer;
    answer.Operation = std::move(operation);
    answer.Arguments = std::move(arguments);
    return answer;
}

// Fills the answer's items with the data store's byte strings, each converted to UTF-8.
Answer WithItems(Answer answer, const std::vector<AnsiString>& items) {
    for (const AnsiString& item : items) {
        answer.Items.push_back({CodePage::AnsiToUtf8(item)});
    }
    answer.Found = !answer.Items.empty();
    return answer;
}

// The longest of the names that begins the text, or the empty name.
AnsiString LongestPrefix(const std::vector<AnsiString>& names, std::string_view text) {
    AnsiString longest;
    for (const AnsiString& name : names) {
        // One name may begin another, so the first match is not enough: with "AB" and "ABC", the
        // text "ABCD" gives "ABC".
        if (name.size() > longest.size() && text.starts_with(name)) {
            longest = name;
        }
    }
    return longest;
}

} // namespace

// Establishments is initialised from Searcher.GetSourceLines() before this body runs, so Searcher
// must stay declared ahead of it.
LookupSession::BusinessList::BusinessList(DataErrorRecorder& recorder, const AnsiString& appDir,
                                          const DataLocation& location)
    : Searcher(recorder, appDir, location) {
    // A signal ends the split between two groups; the tool then ends as after any signal.
    PrefectureNames = NewlineListItems(Searcher.SplitByPrefecture([] { return Interruption::Signal() != 0; }));
}

// Members are initialised in the order of their declaration: EditionsFolder reads the parameter
// before Location takes its contents, and Addresses then uses the finished Location. Reordering
// them in the class would break this.
LookupSession::LookupSession(AnsiString appDir, DataLocation location)
    : EditionsFolder(EditionStore::FolderFor(UpdateTarget::For(location))), AppDir(std::move(appDir)),
      Location(std::move(location)) {}

LookupSession::~LookupSession() = default;

void LookupSession::LoadBusinessList() {
    Loaded();
}

LookupSession::BusinessList& LookupSession::Loaded() {
    // If the constructor throws, Business stays null and the next operation tries the load again.
    if (!Business) {
        Business = std::make_unique<BusinessList>(Recorder, AppDir, Location);
    }
    return *Business;
}

Answer LookupSession::Search(const std::string& words, const std::string& prefecture, std::size_t limit) {
    SearchAnswers& establishments = Loaded().Establishments;
    establishments.SetAddressBook(Addresses.BookIfPresent());
    return establishments.Search(words, prefecture, limit);
}

Answer LookupSession::Prefectures() {
    return WithItems(MakeAnswer("prefectures", {}), Loaded().PrefectureNames);
}

Answer LookupSession::Cities(const std::string& prefecture) {
    Answer answer = MakeAnswer("cities", {{"prefecture", prefecture}});
    const AnsiString ansiPrefecture = CodePage::Utf8ToAnsi(prefecture);
    if (!IsPrefecture(ansiPrefecture)) {
        return answer;
    }
    return WithItems(std::move(answer), NewlineListItems(Searcher().GetCities(ansiPrefecture)));
}

Answer LookupSession::Places(const std::string& prefecture, const std::string& city) {
    Answer answer = MakeAnswer("places", {{"prefecture", prefecture}, {"city", city}});
    const AnsiString ansiPrefecture = CodePage::Utf8ToAnsi(prefecture);
    if (!IsPrefecture(ansiPrefecture)) {
        return answer;
    }
    // Called for its effect, not its result: it selects the prefecture in which GetPlaces then
    // looks up the city.
    Searcher().GetCities(ansiPrefecture);
    return WithItems(std::move(answer), NewlineListItems(Searcher().GetPlaces(CodePage::Utf8ToAnsi(city))));
}

Answer LookupSession::Find(const std::string& prefecture, const std::string& city, const std::string& place) {
    Answer answer = MakeAnswer("find", {{"prefecture", prefecture}, {"city", city}, {"place", place}});
    const AnsiString ansiPrefecture = CodePage::Utf8ToAnsi(prefecture);
    if (!IsPrefecture(ansiPrefecture)) {
        return answer;
    }
    Searcher().GetCities(ansiPrefecture);
    const AnsiString codes = Searcher().FindPostalCode(CodePage::Utf8ToAnsi(city), CodePage::Utf8ToAnsi(place));
    return WithItems(std::move(answer), JoinedItems(codes));
}

Answer LookupSession::Code(const std::string& code) {
    Answer answer = MakeAnswer("code", {{"code", code}});
    answer.ColumnNames = {"prefecture", "city", "place"};
    // The records are split into a vector before the loop starts, so the GetCities calls that
    // CodeRecordColumns may cause cannot disturb them.
    for (const AnsiString& record : JoinedItems(Searcher().SearchByPostalCode(CodePage::Utf8ToAnsi(code)))) {
        answer.Items.push_back(CodeRecordColumns(record));
    }
    answer.Found = !answer.Items.empty();
    return answer;
}

Answer LookupSession::DirectCities(const std::string& prefecture) {
    const AnsiString cities = Searcher().GetCities(CodePage::Utf8ToAnsi(prefecture));
    return WithItems(MakeAnswer("cities", {{"prefecture", prefecture}}), NewlineListItems(cities));
}

// Uses the prefecture the data store has selected at the moment, normally by DirectCities. Checked
// operations on the same session move that selection too.
Answer LookupSession::DirectPlaces(const std::string& city) {
    const AnsiString places = Searcher().GetPlaces(CodePage::Utf8ToAnsi(city));
    return WithItems(MakeAnswer("places", {{"city", city}}), NewlineListItems(places));
}

Answer LookupSession::DirectFind(const std::string& city, const std::string& place) {
    const AnsiString codes = Searcher().FindPostalCode(CodePage::Utf8ToAnsi(city), CodePage::Utf8ToAnsi(place));
    return WithItems(MakeAnswer("find", {{"city", city}, {"place", place}}), JoinedItems(codes));
}

Answer LookupSession::DirectCode(const std::string& code) {
    const AnsiString records = Searcher().SearchByPostalCode(CodePage::Utf8ToAnsi(code));
    return WithItems(MakeAnswer("code", {{"code", code}}), JoinedItems(records));
}

bool LookupSession::IsPrefecture(const AnsiString& prefecture) {
    const std::vector<AnsiString>& names = Loaded().PrefectureNames;
    return std::find(names.begin(), names.end(), prefecture) != names.end();
}

// GetCities runs only on the first request for a prefecture, and then also changes the selected
// one. After this call the selection may be either, so callers must not rely on it.
const std::vector<AnsiString>& LookupSession::CitiesOf(const AnsiString& prefecture) {
    std::map<AnsiString, std::vector<AnsiString>>& cities = Loaded().CityCache;
    auto cached = cities.find(prefecture);
    if (cached == cities.end()) {
        cached = cities.emplace(prefecture, NewlineListItems(Searcher().GetCities(prefecture))).first;
    }
    return cached->second;
}

// A record of a search by code is prefecture, city and place entry with nothing between them: the
// prefecture is the longest known name that begins it, the city the longest of its cities that
// begins the rest.
std::vector<std::string> LookupSession::CodeRecordColumns(const AnsiString& record) {
    const AnsiString prefecture = LongestPrefix(Loaded().PrefectureNames, record);
    const std::string_view rest = std::string_view(record).substr(prefecture.size());
    // With no known prefecture both prefixes are empty, and the whole record lands in the place
    // column instead of being lost.
    const AnsiString city = prefecture.empty() ? AnsiString() : LongestPrefix(CitiesOf(prefecture), rest);
    const std::string_view place = rest.substr(city.size());
    return {CodePage::AnsiToUtf8(prefecture), CodePage::AnsiToUtf8(city), CodePage::AnsiToUtf8(place)};
}

const AddressBook* LookupSession::TownListIfAny() {
    const AddressBook* book = AddressBookIfAny();
    // Tests whether the question has been settled, not its answer, so the file is examined once
    // per session at most.
    if (book != nullptr && !OrdinaryListIsSample) {
        // Only a list as small as the samples is read to be told; a real one is a thousand times larger.
        constexpr std::uintmax_t LargestSample = 1 << 20;
        std::error_code error;
        const std::string list = AddressListPath(Location);
        const std::uintmax_t size = std::filesystem::file_size(list, error);
        // The conditions run from cheap to costly: the file is read only if its size is known and
        // at most 1,048,576 bytes. A size that cannot be read counts as not a sample.
        OrdinaryListIsSample = !error && size <= LargestSample && BundledSamples::IsSample(FileSystem::ReadFile(list));
    }
    return OrdinaryListIsSample.value_or(false) ? nullptr : book;
}
