// Load and split of the real list and of a list ten times its size, against the cost of reading
// and writing the same bytes with a plain file copy.
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <memory>
#include <unistd.h>

#include "BenchData.h"
#include "datastore/SearchProgram.h"

namespace {

namespace fs = std::filesystem;

// Copies a file with a read/write loop, as a plain copy program does.
void PlainCopy(const fs::path& from, const fs::path& to) {
    const int in = ::open(from.c_str(), O_RDONLY | O_CLOEXEC);
    const int out = ::open(to.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    static char buffer[1 << 16];
    ssize_t got = 0;
    while (in >= 0 && out >= 0 && (got = ::read(in, buffer, sizeof buffer)) > 0) {
        if (::write(out, buffer, static_cast<std::size_t>(got)) != got) {
            break;
        }
    }
    ::close(in);
    ::close(out);
}

void BM_PlainCopy(benchmark::State& state) {
    const BenchData::AppFolder* folder = BenchData::ListFolder(static_cast<int>(state.range(0)));
    if (folder == nullptr) {
        state.SkipWithError(BenchData::MissingListMessage().c_str());
        return;
    }
    // Each copy goes to a new file, as each split writes into a cache folder made anew.
    const fs::path copy = folder->Path() / "copy.csv";
    for (auto _ : state) {
        PlainCopy(folder->List(), copy);
        state.PauseTiming();
        fs::remove(copy);
        state.ResumeTiming();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * fs::file_size(folder->List())));
}

void BM_Load(benchmark::State& state) {
    BenchData::CountErrorBoxes();
    const BenchData::AppFolder* folder = BenchData::ListFolder(static_cast<int>(state.range(0)));
    if (folder == nullptr) {
        state.SkipWithError(BenchData::MissingListMessage().c_str());
        return;
    }
    for (auto _ : state) {
        SearchProgram searcher(NoWindow, folder->Path().string());
        benchmark::DoNotOptimize(searcher.GetSourceLines().Count());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * fs::file_size(folder->List())));
    if (BenchData::ErrorBoxes() != 0) {
        state.SkipWithError("the data store reported an error");
    }
}

// Construction and split are timed; the destruction that removes the cache folder is not.
void BM_LoadAndSplit(benchmark::State& state) {
    BenchData::CountErrorBoxes();
    const BenchData::AppFolder* folder = BenchData::ListFolder(static_cast<int>(state.range(0)));
    if (folder == nullptr) {
        state.SkipWithError(BenchData::MissingListMessage().c_str());
        return;
    }
    std::size_t prefectures = 0;
    for (auto _ : state) {
        auto searcher = std::make_unique<SearchProgram>(NoWindow, folder->Path().string());
        benchmark::DoNotOptimize(searcher->SplitByPrefecture());
        prefectures = searcher->GetPrefectureIndex().Count();
        state.PauseTiming();
        searcher.reset();
        state.ResumeTiming();
    }
    state.counters["prefectures"] = static_cast<double>(prefectures);
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * fs::file_size(folder->List())));
    if (BenchData::ErrorBoxes() != 0) {
        state.SkipWithError("the data store reported an error");
    }
}

} // namespace

BENCHMARK(BM_PlainCopy)->Arg(1)->Arg(10)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Load)->Arg(1)->Arg(10)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadAndSplit)->Arg(1)->Arg(10)->Unit(benchmark::kMillisecond);
