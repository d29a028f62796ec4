// The four lookups on the real list, each at its costly case: the largest prefecture, its largest
// city, that city's last place entry, a code whose range crosses the most prefectures, and a
// code that no record carries.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <map>
#include <memory>
#include <set>

#include "BenchData.h"
#include "datastore/SearchProgram.h"
#include "platform/EstablishmentFields.h"

namespace {

// The result is a vector of its own, so it outlives the local list that split the text.
std::vector<AnsiString> Items(const AnsiString& newlineList) {
    StringList lines;
    lines.SetText(newlineList);
    return lines.Lines();
}

// Returns the key with the largest count. On a tie max_element keeps the first, which in the maps
// used here is the smallest key. The counts must not be empty, since the end iterator would then
// be dereferenced.
template <typename Count> AnsiString MostFrequent(const Count& counts) {
    return std::max_element(counts.begin(), counts.end(),
                            [](const auto& a, const auto& b) { return a.second < b.second; })
        ->first;
}

// The number of index lines whose range holds the code.
int RangesHolding(const StringList& index, const AnsiString& code) {
    // Fields 0 and 1 of an index line are the range's lowest and highest code, both included. They
    // are compared as text, which agrees with numeric order only while codes have the same length,
    // leading zeros kept.
    int count = 0;
    StringList fields;
    for (const std::string& line : index.Lines()) {
        fields.SetCommaText(line);
        count += fields[0] <= code && code <= fields[1] ? 1 : 0;
    }
    return count;
}

// The data store on the real list, split once, and the arguments of the costly cases.
struct Lookups {
    std::unique_ptr<SearchProgram> Searcher;
    AnsiString Prefecture;
    AnsiString City;
    AnsiString LastPlace;
    AnsiString CrossingCode;
    AnsiString AbsentCode;
    int CrossingRanges = 0;
    int AbsentRanges = 0;

    // All the choosing happens here, before any timed loop, so the benchmarks measure lookups
    // alone.
    explicit Lookups(const TempFolder& folder)
        : Searcher(std::make_unique<SearchProgram>(BenchData::ErrorCounter(), folder.Path().string())) {
        Searcher->SplitByPrefecture();
        ChoosePrefectureAndCity();
        ChooseCodes();
    }

    void ChoosePrefectureAndCity() {
        std::map<AnsiString, int> records;
        StringList fields;
        for (const std::string& line : Searcher->GetSourceLines().Lines()) {
            fields.SetCommaText(line);
            ++records[std::string(fields[EstablishmentFields::Prefecture])];
        }
        Prefecture = MostFrequent(records);
        // Called for its effect: it fills the work lines counted below and selects the prefecture
        // for GetPlaces further down. Its returned list is not needed.
        Searcher->GetCities(Prefecture);
        std::map<AnsiString, int> cityRecords;
        // Work lines have their own layout, with the city in field 1, so the EstablishmentFields
        // positions do not apply.
        for (const std::string& line : Searcher->GetWorkLines().Lines()) {
            fields.SetCommaText(line);
            ++cityRecords[std::string(fields[1])];
        }
        City = MostFrequent(cityRecords);
        LastPlace = Items(Searcher->GetPlaces(City)).back();
    }

    void ChooseCodes() {
        // A set, so that a code shared by several records is tried once, and the search for an
        // absent code below is a quick test.
        std::set<AnsiString> codes;
        StringList fields;
        for (const std::string& line : Searcher->GetSourceLines().Lines()) {
            fields.SetCommaText(line);
            codes.emplace(fields[EstablishmentFields::Code]);
        }
        for (const AnsiString& code : codes) {
            const int ranges = RangesHolding(Searcher->GetPrefectureIndex(), code);
            // Strictly greater, so the lowest code wins a tie: with counts 2, 3, 3 in code order,
            // the second code is kept.
            if (ranges > CrossingRanges) {
                CrossingRanges = ranges;
                CrossingCode = code;
            }
        }
        // The nearest code above the crossing one that no record carries: same ranges, no match.
        AbsentCode = CrossingCode;
        while (codes.contains(AbsentCode)) {
            // Adds one and keeps seven digits: "0600001" becomes 600001, then 10600002, and
            // dropping the leading 1 gives "0600002". After "9999999" it goes on from "0000000".
            AbsentCode = std::to_string(std::stoi(AbsentCode) + 10000001).substr(1);
        }
        // Counted afresh, because stepping upward can carry the code past the end of a range or
        // into another.
        AbsentRanges = RangesHolding(Searcher->GetPrefectureIndex(), AbsentCode);
    }
};

// One store serves every benchmark, because the framework may call a function several times while
// settling its iteration count. On null the run is already marked as skipped, and the caller must
// return at once.
Lookups* Shared(benchmark::State& state) {
    BenchData::CountErrorBoxes();
    static std::unique_ptr<Lookups> lookups;
    const TempFolder* folder = BenchData::ListFolder(1);
    if (folder == nullptr) {
        state.SkipWithError(BenchData::MissingListMessage().c_str());
        return nullptr;
    }
    if (!lookups) {
        lookups = std::make_unique<Lookups>(*folder);
        // Registered only when the store is built, so each build has one release.
        BenchData::AtRelease([] { lookups.reset(); });
    }
    return lookups.get();
}

void BM_GetCities_LargestPrefecture(benchmark::State& state) {
    Lookups* lookups = Shared(state);
    if (lookups == nullptr) {
        return;
    }
    for (auto _ : state) {
        benchmark::DoNotOptimize(lookups->Searcher->GetCities(lookups->Prefecture));
    }
    state.counters["records"] = static_cast<double>(lookups->Searcher->GetWorkLines().Count());
}

void BM_GetPlaces_LargestCity(benchmark::State& state) {
    Lookups* lookups = Shared(state);
    if (lookups == nullptr) {
        return;
    }
    // Untimed, and needed on every run: the store is shared, and another benchmark may have left a
    // different prefecture selected.
    lookups->Searcher->GetCities(lookups->Prefecture);
    for (auto _ : state) {
        benchmark::DoNotOptimize(lookups->Searcher->GetPlaces(lookups->City));
    }
    state.counters["places"] = static_cast<double>(Items(lookups->Searcher->GetPlaces(lookups->City)).size());
}

void BM_FindPostalCode_LastPlace(benchmark::State& state) {
    Lookups* lookups = Shared(state);
    if (lookups == nullptr) {
        return;
    }
    lookups->Searcher->GetCities(lookups->Prefecture);
    for (auto _ : state) {
        benchmark::DoNotOptimize(lookups->Searcher->FindPostalCode(lookups->City, lookups->LastPlace));
    }
    // Checked once after the loop, so a lookup that finds nothing fails the run instead of passing
    // as a fast result.
    if (lookups->Searcher->FindPostalCode(lookups->City, lookups->LastPlace) == SearchProgram::NoMatch) {
        state.SkipWithError("the last place entry was not found");
    }
}

void BM_SearchByPostalCode_Crossing(benchmark::State& state) {
    Lookups* lookups = Shared(state);
    if (lookups == nullptr) {
        return;
    }
    for (auto _ : state) {
        benchmark::DoNotOptimize(lookups->Searcher->SearchByPostalCode(lookups->CrossingCode));
    }
    // This figure comes from the index ranges counted during setup, not from loads observed in the
    // search.
    state.counters["prefectures_loaded"] = lookups->CrossingRanges;
    state.SetLabel(lookups->CrossingCode);
}

void BM_SearchByPostalCode_NotFound(benchmark::State& state) {
    Lookups* lookups = Shared(state);
    if (lookups == nullptr) {
        return;
    }
    for (auto _ : state) {
        benchmark::DoNotOptimize(lookups->Searcher->SearchByPostalCode(lookups->AbsentCode));
    }
    state.counters["prefectures_loaded"] = lookups->AbsentRanges;
    state.SetLabel(lookups->AbsentCode);
    if (lookups->Searcher->SearchByPostalCode(lookups->AbsentCode) != SearchProgram::NoMatch) {
        state.SkipWithError("the absent code was found");
    }
}

} // namespace

// The benchmarks that need a selected prefecture select it themselves, so a filter can run any of
// these alone.
BENCHMARK(BM_GetCities_LargestPrefecture)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_GetPlaces_LargestCity)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FindPostalCode_LastPlace)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SearchByPostalCode_Crossing)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SearchByPostalCode_NotFound)->Unit(benchmark::kMicrosecond);
