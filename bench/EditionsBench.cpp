// The edition store over 24 monthly editions made from Japan Post's three real ZIPs by small edits
// (a few records dropped and one renamed each month): a code's history from the store against
// re-reading every edition and comparing it with the one before, and adding a month against one
// update of the list. The store's size is reported beside 24 times the size of the ZIP.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>
#include <vector>

#include "editions/EditionEvents.h"
#include "editions/EditionStore.h"
#include "listupdate/ListImport.h"
#include "listupdate/ListSource.h"
#include "platform/CodePage.h"
#include "platform/FileSystem.h"
#include "platform/TextSplit.h"
#include "support/FileBytes.h"
#include "support/TempFolder.h"

namespace {

namespace fs = std::filesystem;

const fs::path RealData = MILTEA_REAL_DATA;
const std::vector<std::string> RealDates{"2025-12-24", "2026-01-27", "2026-02-25"};
constexpr int Months = 24;
// A code that changes in the real editions, so its history has something to find.
const std::string Code = "1006753";

fs::path RealZip(int i) {
    return RealData / ("jigyosyo-" + RealDates[static_cast<std::size_t>(i)] + ".zip");
}

bool Missing(benchmark::State& state) {
    for (int i = 0; i < 3; ++i) {
        if (!fs::exists(RealZip(i))) {
            state.SkipWithError("Japan Post's three ZIPs are not beside the project");
            return true;
        }
    }
    return false;
}

// Month k: the real edition of its third of the two years, without four records at a place that
// moves each month and with one record renamed.
ListSource SyntheticMonth(int k) {
    static const std::vector<std::string> real = [] {
        std::vector<std::string> lists;
        for (int i = 0; i < 3; ++i) {
            lists.push_back(ListSourceReader::ReadFile(RealZip(i).string()).Bytes);
        }
        return lists;
    }();
    const std::vector<std::string_view> lines = SplitOn(real[static_cast<std::size_t>(k * 3 / Months)], "\r\n");
    std::string bytes;
    const std::size_t dropFrom = static_cast<std::size_t>(k) * 11;
    const std::size_t renamed = 500 + static_cast<std::size_t>(k) * 13;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (lines[i].empty() || (i >= dropFrom && i < dropFrom + 4)) {
            continue;
        }
        std::string line(lines[i]);
        if (i == renamed) {
            const std::size_t nameEnd = line.find("\",\"", line.find("\",\"") + 3);
            line.insert(nameEnd, CodePage::Utf8ToAnsi("改"));
        }
        bytes += line + "\r\n";
    }
    return {std::move(bytes), {2024 + k / 12, k % 12 + 1, 15}};
}

// The 24 months' lists, kept once per process; and a store holding the first 23 and one all 24.
struct Editions {
    std::vector<ListSource> Lists;
    TempFolder Folder;
    std::string Store23() const { return Folder / "store23"; }
    std::string Store24() const { return Folder / "store24"; }

    Editions() {
        for (int k = 0; k < Months; ++k) {
            Lists.push_back(SyntheticMonth(k));
        }
        EditionStore store23(Store23());
        EditionStore store24(Store24());
        for (int k = 0; k < Months; ++k) {
            if (k < Months - 1) {
                store23.Add(Lists[static_cast<std::size_t>(k)]);
            }
            store24.Add(Lists[static_cast<std::size_t>(k)]);
        }
    }
};

const Editions& Kept() {
    static const Editions editions;
    return editions;
}

std::uintmax_t FolderBytes(const fs::path& folder) {
    std::uintmax_t bytes = 0;
    for (const auto& entry : fs::recursive_directory_iterator(folder)) {
        bytes += entry.is_regular_file() ? entry.file_size() : 0;
    }
    return bytes;
}

void BM_HistoryFromStore(benchmark::State& state) {
    if (Missing(state)) {
        return;
    }
    const Editions& kept = Kept();
    for (auto _ : state) {
        benchmark::DoNotOptimize(EditionStore(kept.Store24()).History(Code));
    }
    state.counters["store_bytes"] = static_cast<double>(FolderBytes(kept.Store24()));
    state.counters["zip_bytes_x24"] = static_cast<double>(Months * fs::file_size(RealZip(2)));
}
BENCHMARK(BM_HistoryFromStore)->Unit(benchmark::kMillisecond);

// The same answer without the store: every edition read again from its CSV file and compared with
// the one before.
void BM_HistoryByRereading(benchmark::State& state) {
    if (Missing(state)) {
        return;
    }
    const Editions& kept = Kept();
    TempFolder csv;
    for (int k = 0; k < Months; ++k) {
        WriteBytes(csv.Path() / (std::to_string(k) + ".csv"), kept.Lists[static_cast<std::size_t>(k)].Bytes);
    }
    for (auto _ : state) {
        std::size_t events = 0;
        std::string earlier = FileSystem::ReadFile(csv / "0.csv");
        for (int k = 1; k < Months; ++k) {
            std::string later = FileSystem::ReadFile(csv / (std::to_string(k) + ".csv"));
            for (const CodeEvent& event : EditionEvents::Compare(earlier, later, ListKinds::Establishments())) {
                events += event.Code == Code;
            }
            earlier = std::move(later);
        }
        benchmark::DoNotOptimize(events);
    }
}
BENCHMARK(BM_HistoryByRereading)->Unit(benchmark::kMillisecond);

// The 24th month added to a copy of the store of 23.
void BM_AddMonth(benchmark::State& state) {
    if (Missing(state)) {
        return;
    }
    const Editions& kept = Kept();
    for (auto _ : state) {
        state.PauseTiming();
        TempFolder copy;
        fs::copy(kept.Store23(), copy.Path() / "store", fs::copy_options::recursive);
        state.ResumeTiming();
        EditionStore(copy / "store").Add(kept.Lists.back());
    }
}
BENCHMARK(BM_AddMonth)->Unit(benchmark::kMillisecond);

// One update with the same list: checked against the 23rd month's list in use, then put in place.
void BM_OneUpdate(benchmark::State& state) {
    if (Missing(state)) {
        return;
    }
    const Editions& kept = Kept();
    for (auto _ : state) {
        state.PauseTiming();
        TempFolder folder;
        WriteBytes(folder.List(), kept.Lists[Months - 2].Bytes);
        WriteBytes(folder.Data() / "about.dat", "Version 5.0.0\nsample\n");
        state.ResumeTiming();
        const UpdateTarget target(folder.Data().string());
        ListImport::Replace(ListImport::Check(kept.Lists.back(), target), target);
    }
}
BENCHMARK(BM_OneUpdate)->Unit(benchmark::kMillisecond);

} // namespace
