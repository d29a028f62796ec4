// The edition store over 24 monthly editions made from Japan Post's three real ZIPs by small edits
// (a few records dropped and one renamed each month): a code's history from the store against
// re-reading every edition and comparing it with the one before, and adding a month against one
// update of the list. The store's size is reported beside 24 times the size of the ZIP. And the
// customer-list check of rows whose codes are gone, with the store telling when each went and
// without it.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>
#include <vector>

#include "editions/EditionEvents.h"
#include "editions/EditionStore.h"
#include "listcheck/ListChecker.h"
#include "listcheck/StoreCodeHistory.h"
#include "listupdate/ListImport.h"
#include "listupdate/ListSource.h"
#include "platform/CodePage.h"
#include "platform/FileSystem.h"
#include "platform/StringList.h"
#include "platform/TextSplit.h"
#include "search/Establishment.h"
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

// A customer list whose codes are gone: the three real editions kept and a fourth made from the
// last without every 20th record (about 1,100 codes). Each gone establishment is four rows, as
// customers repeat in a list: each distinct code is looked up in the store once, the other rows
// are answered from what the lookup kept.
struct GoneRows {
    TempFolder Folder;
    StringList Current;
    std::unique_ptr<EstablishmentMatcher> Matcher;
    struct Row {
        std::string Name;
        std::string Address;
        std::string Code;
    };
    std::vector<Row> Rows;
    std::size_t GoneCodes = 0;
    std::string Store() const { return Folder / "store"; }

    GoneRows() {
        EditionStore store(Store());
        for (int i = 0; i < 3; ++i) {
            store.AddFile(RealZip(i).string());
        }
        const std::string last = ListSourceReader::ReadFile(RealZip(2).string()).Bytes;
        std::string next;
        std::vector<std::string_view> gone;
        std::size_t index = 0;
        for (const std::string_view line : SplitOn(last, "\r\n")) {
            if (line.empty()) {
                continue;
            }
            if (index++ % 20 == 7) {
                gone.push_back(line);
            } else {
                next.append(line).append("\r\n");
            }
        }
        store.Add({next, {2026, 3, 30}});
        Current.LoadFromBytes(next);
        Matcher = std::make_unique<EstablishmentMatcher>(Current);
        StringList fields;
        for (const std::string_view line : gone) {
            fields.SetCommaText(line, Establishment::FieldCount);
            const auto field = [&fields](Establishment::Field which) {
                return CodePage::AnsiToUtf8(std::string(fields[static_cast<long long>(which)]));
            };
            const Row row{field(Establishment::Name),
                          field(Establishment::Prefecture) + field(Establishment::City) +
                              field(Establishment::TownArea) + field(Establishment::AddressDetail),
                          field(Establishment::Code)};
            Rows.insert(Rows.end(), 4, row);
        }
        GoneCodes = gone.size();
    }
};

const GoneRows& Gone() {
    static const GoneRows rows;
    return rows;
}

void CheckGoneRows(benchmark::State& state, bool withStore) {
    if (Missing(state)) {
        return;
    }
    const GoneRows& gone = Gone();
    const NoAreaCodes areas;
    const EditionStore store(gone.Store());
    std::size_t told = 0;
    for (auto _ : state) {
        // A new lookup each time, as each check of a list starts with none of its answers kept.
        const StoreCodeHistory history(store);
        const NoCodeHistory none;
        ListChecker checker(*gone.Matcher, areas, withStore ? static_cast<const CodeHistoryLookup&>(history) : none);
        told = 0;
        for (const GoneRows::Row& row : gone.Rows) {
            const RowAnswer answer = checker.Check(row.Name, row.Address, row.Code);
            told += answer.Reasons.size();
        }
        benchmark::DoNotOptimize(told);
    }
    state.counters["rows"] = static_cast<double>(gone.Rows.size());
    state.counters["gone_codes"] = static_cast<double>(gone.GoneCodes);
    state.counters["rows/s"] =
        benchmark::Counter(static_cast<double>(gone.Rows.size()), benchmark::Counter::kIsIterationInvariantRate);
}

void BM_CheckGoneCodesWithStore(benchmark::State& state) {
    CheckGoneRows(state, true);
}
BENCHMARK(BM_CheckGoneCodesWithStore)->Unit(benchmark::kMillisecond);

void BM_CheckGoneCodesWithoutStore(benchmark::State& state) {
    CheckGoneRows(state, false);
}
BENCHMARK(BM_CheckGoneCodesWithoutStore)->Unit(benchmark::kMillisecond);

} // namespace
