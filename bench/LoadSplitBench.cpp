// Load and split of the real list and of a list ten times its size, against the cost of reading
// and writing the same bytes with plain file copies: into one file, and into one file per
// prefecture as the split does.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <fcntl.h>
#include <memory>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "BenchData.h"
#include "datastore/SearchProgram.h"
#include "platform/EstablishmentFields.h"
#include "platform/StringList.h"
#include "support/FileBytes.h"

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
    const TempFolder* folder = BenchData::ListFolder(static_cast<int>(state.range(0)));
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

// Byte lengths of the list's runs of one prefecture, line breaks included.
std::vector<std::size_t> PrefectureBlockSizes(const std::string& text) {
    std::vector<std::size_t> sizes;
    StringList fields;
    std::string current;
    std::size_t start = 0;
    while (start < text.size()) {
        const std::size_t end = std::min(text.find('\n', start), text.size() - 1) + 1;
        fields.SetCommaText(std::string_view(text).substr(start, end - start));
        const std::string prefecture = fields.Count() > EstablishmentFields::Prefecture
                                           ? std::string(fields[EstablishmentFields::Prefecture])
                                           : std::string();
        if (sizes.empty() || prefecture != current) {
            sizes.push_back(0);
            current = prefecture;
        }
        sizes.back() += end - start;
        start = end;
    }
    return sizes;
}

// Reads the list and writes the same bytes into one new file per prefecture, the files the split
// writes, with plain reads and writes.
void CopyIntoFiles(const fs::path& from, const fs::path& folder, const std::vector<std::size_t>& sizes) {
    std::string bytes(fs::file_size(from), '\0');
    const int in = ::open(from.c_str(), O_RDONLY | O_CLOEXEC);
    std::size_t filled = 0;
    for (ssize_t got = 1; in >= 0 && filled < bytes.size() && got > 0; filled += static_cast<std::size_t>(got)) {
        got = std::max<ssize_t>(::read(in, bytes.data() + filled, bytes.size() - filled), 0);
    }
    ::close(in);
    ::mkdir(folder.c_str(), 0755);
    std::size_t offset = 0;
    for (std::size_t i = 0; i < sizes.size(); ++i) {
        const int out =
            ::open((folder / (std::to_string(i) + ".dat")).c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
        benchmark::DoNotOptimize(::write(out, bytes.data() + offset, sizes[i]));
        ::close(out);
        offset += sizes[i];
    }
}

void BM_PlainCopyPerPrefecture(benchmark::State& state) {
    const TempFolder* folder = BenchData::ListFolder(static_cast<int>(state.range(0)));
    if (folder == nullptr) {
        state.SkipWithError(BenchData::MissingListMessage().c_str());
        return;
    }
    const std::string text = ReadBytes(folder->List());
    const std::vector<std::size_t> sizes = PrefectureBlockSizes(text);
    const fs::path copies = folder->Path() / "copies";
    for (auto _ : state) {
        CopyIntoFiles(folder->List(), copies, sizes);
        state.PauseTiming();
        fs::remove_all(copies);
        state.ResumeTiming();
    }
    state.counters["files"] = static_cast<double>(sizes.size());
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}

void BM_Load(benchmark::State& state) {
    BenchData::CountErrorBoxes();
    const TempFolder* folder = BenchData::ListFolder(static_cast<int>(state.range(0)));
    if (folder == nullptr) {
        state.SkipWithError(BenchData::MissingListMessage().c_str());
        return;
    }
    for (auto _ : state) {
        SearchProgram searcher(BenchData::ErrorCounter(), folder->Path().string());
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
    const TempFolder* folder = BenchData::ListFolder(static_cast<int>(state.range(0)));
    if (folder == nullptr) {
        state.SkipWithError(BenchData::MissingListMessage().c_str());
        return;
    }
    std::size_t prefectures = 0;
    for (auto _ : state) {
        auto searcher = std::make_unique<SearchProgram>(BenchData::ErrorCounter(), folder->Path().string());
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
BENCHMARK(BM_PlainCopyPerPrefecture)->Arg(1)->Arg(10)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Load)->Arg(1)->Arg(10)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadAndSplit)->Arg(1)->Arg(10)->Unit(benchmark::kMillisecond);
