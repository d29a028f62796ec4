// The establishment search on the real list and on a list 100 times its size: building the
// search data, and queries of one and two words, by reading, by code, and one common kana that
// matches nearly every record. One query answered once, side by side: building the whole search
// data and searching it (the baseline), against building only the query's records' data.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <map>
#include <memory>

#include "BenchData.h"
#include "search/EstablishmentIndex.h"

namespace {

// The list's lines, loaded once per size, as the data store holds them.
const StringList* Lines(int times) {
    static std::map<int, std::unique_ptr<StringList>> lists;
    std::unique_ptr<StringList>& lines = lists[times];
    if (!lines) {
        const TempFolder* folder = BenchData::ListFolder(times);
        if (folder == nullptr) {
            return nullptr;
        }
        lines = std::make_unique<StringList>();
        lines->LoadFromFile(folder->List().string());
        BenchData::AtRelease([times] { lists.erase(times); });
    }
    return lines.get();
}

const EstablishmentIndex* Index(int times) {
    static std::map<int, std::unique_ptr<EstablishmentIndex>> indexes;
    std::unique_ptr<EstablishmentIndex>& index = indexes[times];
    if (!index) {
        const StringList* lines = Lines(times);
        if (lines == nullptr) {
            return nullptr;
        }
        index = std::make_unique<EstablishmentIndex>(*lines);
        BenchData::AtRelease([times] { indexes.erase(times); });
    }
    return index.get();
}

void BM_SearchBuild(benchmark::State& state) {
    const StringList* lines = Lines(static_cast<int>(state.range(0)));
    if (lines == nullptr) {
        state.SkipWithError(BenchData::MissingListMessage().c_str());
        return;
    }
    for (auto _ : state) {
        EstablishmentIndex index(*lines);
        benchmark::DoNotOptimize(index.Count());
    }
    state.counters["records"] = static_cast<double>(lines->Count());
}
BENCHMARK(BM_SearchBuild)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SearchBuild)->Arg(100)->Iterations(2)->Unit(benchmark::kMillisecond);

void RunQuery(benchmark::State& state, const char* query) {
    const EstablishmentIndex* index = Index(static_cast<int>(state.range(0)));
    if (index == nullptr) {
        state.SkipWithError(BenchData::MissingListMessage().c_str());
        return;
    }
    std::size_t total = 0;
    for (auto _ : state) {
        const SearchResult result = index->Search(query);
        total = result.Total;
        benchmark::DoNotOptimize(result.Hits.data());
    }
    state.counters["matches"] = static_cast<double>(total);
}

void BM_Search_OneWord(benchmark::State& state) {
    RunQuery(state, "日本経済新聞社");
}
void BM_Search_TwoWords(benchmark::State& state) {
    RunQuery(state, "日本経済新聞 札幌");
}
void BM_Search_Reading(benchmark::State& state) {
    RunQuery(state, "にっけい");
}
void BM_Search_Code(benchmark::State& state) {
    RunQuery(state, "〒100-87");
}
void BM_Search_NoMatch(benchmark::State& state) {
    RunQuery(state, "存在しない事業所");
}
void BM_Search_MatchesNearlyAll(benchmark::State& state) {
    RunQuery(state, "い");
}

BENCHMARK(BM_Search_OneWord)->Arg(1)->Arg(100)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Search_TwoWords)->Arg(1)->Arg(100)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Search_Reading)->Arg(1)->Arg(100)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Search_Code)->Arg(1)->Arg(100)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Search_NoMatch)->Arg(1)->Arg(100)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Search_MatchesNearlyAll)->Arg(1)->Arg(100)->Unit(benchmark::kMillisecond);

// Answers the query once from the list: with the whole search data, or with the query's own.
void RunOnce(benchmark::State& state, const char* query, bool queryIndex) {
    const StringList* lines = Lines(static_cast<int>(state.range(0)));
    if (lines == nullptr) {
        state.SkipWithError(BenchData::MissingListMessage().c_str());
        return;
    }
    std::size_t total = 0;
    for (auto _ : state) {
        const EstablishmentIndex index =
            queryIndex ? EstablishmentIndex::ForQuery(*lines, query) : EstablishmentIndex(*lines);
        total = index.Search(query).Total;
        benchmark::DoNotOptimize(total);
    }
    state.counters["matches"] = static_cast<double>(total);
}

void BM_SearchOnce_WholeIndex(benchmark::State& state) {
    RunOnce(state, "日本経済新聞 札幌", false);
}
void BM_SearchOnce_QueryIndex(benchmark::State& state) {
    RunOnce(state, "日本経済新聞 札幌", true);
}
void BM_SearchOnce_KanaWholeIndex(benchmark::State& state) {
    RunOnce(state, "にっけい", false);
}
void BM_SearchOnce_KanaQueryIndex(benchmark::State& state) {
    RunOnce(state, "にっけい", true);
}

BENCHMARK(BM_SearchOnce_WholeIndex)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SearchOnce_QueryIndex)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SearchOnce_KanaWholeIndex)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SearchOnce_KanaQueryIndex)->Arg(1)->Unit(benchmark::kMillisecond);

} // namespace
