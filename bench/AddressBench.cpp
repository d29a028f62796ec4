// The list of ordinary postal codes (Japan Post's KEN_ALL.CSV, from its ZIP beside the real
// business list): building the index against reading and decoding the file once, and against
// Python's csv module reading it; opening the kept index; addresses answered per second; code to
// places.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <sys/resource.h>
#include <vector>

#include "addresses/AddressBook.h"
#include "addresses/AddressIndex.h"
#include "addresses/AddressList.h"
#include "platform/AnsiDecoding.h"
#include "platform/CodePage.h"
#include "support/FileBytes.h"
#include "support/RealAddressLists.h"
#include "support/TempFolder.h"

namespace {

namespace fs = std::filesystem;

// The real KEN_ALL.CSV extracted once into a folder of its own; null without the ZIPs.
const TempFolder* ListFolder() {
    static const std::unique_ptr<TempFolder> folder = [] {
        std::unique_ptr<TempFolder> made;
        if (HasRealAddressLists()) {
            made = std::make_unique<TempFolder>();
            ExtractOnlyMember(RealKenAllZip(), made->Path());
        }
        return made;
    }();
    return folder.get();
}

std::string ListPath() {
    return ListFolder()->Path() / "KEN_ALL.CSV";
}

bool Skipped(benchmark::State& state) {
    if (ListFolder() == nullptr) {
        state.SkipWithError("Japan Post's ken_all ZIPs are not in ../shared/data");
        return true;
    }
    return false;
}

// The baseline: the file read and decoded from code page 932 once.
void BM_KenAll_ReadAndDecode(benchmark::State& state) {
    if (Skipped(state)) {
        return;
    }
    for (auto _ : state) {
        benchmark::DoNotOptimize(CodePage::AnsiToUtf8(ReadBytes(ListPath())));
    }
}

// The same with the table decoder the index build itself uses: the fastest reading and decoding
// of the file this program has, so the stricter baseline.
void BM_KenAll_ReadAndDecodeByTable(benchmark::State& state) {
    if (Skipped(state)) {
        return;
    }
    std::string text;
    for (auto _ : state) {
        AnsiDecoding::Table().Decode(ReadBytes(ListPath()), text);
        benchmark::DoNotOptimize(text.data());
    }
}

// Read, decode, join, parse and build the index in memory.
void BM_KenAll_BuildIndex(benchmark::State& state) {
    if (Skipped(state)) {
        return;
    }
    for (auto _ : state) {
        benchmark::DoNotOptimize(AddressBook::Open(ListPath(), "").Size());
    }
}

// The same on one thread: the work the build does, which on several threads is shared out.
void BM_KenAll_BuildIndexOnOneThread(benchmark::State& state) {
    if (Skipped(state)) {
        return;
    }
    for (auto _ : state) {
        const std::string list = ReadBytes(ListPath());
        benchmark::DoNotOptimize(AddressIndex::BuildImage(list, ListPath(), {}, 1).Size);
    }
}

// The same, and the index written to disk.
void BM_KenAll_BuildAndKeepIndex(benchmark::State& state) {
    if (Skipped(state)) {
        return;
    }
    const TempFolder cache;
    for (auto _ : state) {
        state.PauseTiming();
        for (const fs::directory_entry& entry : fs::directory_iterator(cache.Path())) {
            fs::remove(entry.path());
        }
        state.ResumeTiming();
        benchmark::DoNotOptimize(AddressBook::Open(ListPath(), cache.Path()).Size());
    }
    for (const fs::directory_entry& entry : fs::directory_iterator(cache.Path())) {
        state.counters["index_bytes"] = static_cast<double>(fs::file_size(entry.path()));
    }
    state.counters["list_bytes"] = static_cast<double>(fs::file_size(ListPath()));
}

// Python's csv module reading every record of the file, as a whole process.
void BM_KenAll_PythonCsv(benchmark::State& state) {
    if (Skipped(state)) {
        return;
    }
    const std::string command = "python3 -c 'import csv,sys\nn=0\nfor r in csv.reader(open(sys.argv[1], "
                                "encoding=\"cp932\", newline=\"\")): n+=1\n' '" +
                                ListPath() + "'";
    const auto childrenCpu = [] {
        rusage usage{};
        ::getrusage(RUSAGE_CHILDREN, &usage);
        return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1e3 +
               static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e3;
    };
    const double before = childrenCpu();
    for (auto _ : state) {
        if (std::system(command.c_str()) != 0) {
            state.SkipWithError("python3 failed");
            return;
        }
    }
    // The child's own processor time, which the benchmark's CPU figure does not hold.
    state.counters["python_cpu_ms"] = (childrenCpu() - before) / static_cast<double>(state.iterations());
}

const AddressBook& KeptBook() {
    static const TempFolder cache;
    static const AddressBook book = [] {
        AddressBook::Open(ListPath(), cache.Path());
        return AddressBook::Open(ListPath(), cache.Path());
    }();
    return book;
}

// Opening the index kept on disk: map, check the header and its table of block checksums.
void BM_KenAll_OpenKeptIndex(benchmark::State& state) {
    if (Skipped(state)) {
        return;
    }
    const TempFolder cache;
    AddressBook::Open(ListPath(), cache.Path());
    for (auto _ : state) {
        benchmark::DoNotOptimize(AddressBook::Open(ListPath(), cache.Path()).IndexReused());
    }
}

// A one-shot lookup: the kept index opened and one address answered, which checks only the
// blocks that address reads.
void BM_KenAll_OpenAndFindOnce(benchmark::State& state) {
    if (Skipped(state)) {
        return;
    }
    const TempFolder cache;
    AddressBook::Open(ListPath(), cache.Path());
    for (auto _ : state) {
        benchmark::DoNotOptimize(AddressBook::Open(ListPath(), cache.Path()).Find("千代田区霞が関1-3-2").has_value());
    }
}

// Addresses as people write them, one per place of the list: town area, a 丁目 and street number.
std::vector<std::string> Addresses() {
    std::vector<std::string> addresses;
    const std::vector<AddressRecord> records = ReadAddressList(ReadBytes(ListPath()), "KEN_ALL.CSV");
    for (std::size_t i = 0; i < records.size(); i += 7) {
        const AddressRecord& record = records[i];
        const std::string town = record.Town.substr(0, record.Town.find("（"));
        addresses.push_back((i % 2 == 0 ? record.Prefecture : "") + record.City + town + "2丁目3-4 サンプルビル5階");
    }
    return addresses;
}

void BM_KenAll_FindAddresses(benchmark::State& state) {
    if (Skipped(state)) {
        return;
    }
    const AddressBook& book = KeptBook();
    const std::vector<std::string> addresses = Addresses();
    std::size_t found = 0;
    for (auto _ : state) {
        for (const std::string& address : addresses) {
            found += book.Find(address).has_value() ? 1 : 0;
        }
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * addresses.size()));
    state.counters["found_share"] =
        static_cast<double>(found) / static_cast<double>(state.iterations() * addresses.size());
}

void BM_KenAll_PlacesOfCode(benchmark::State& state) {
    if (Skipped(state)) {
        return;
    }
    const AddressBook& book = KeptBook();
    const std::vector<std::string> codes{"0600906", "1006036", "4520961", "9071801", "0000000"};
    for (auto _ : state) {
        for (const std::string& code : codes) {
            benchmark::DoNotOptimize(book.Places(code).size());
        }
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * codes.size()));
}

BENCHMARK(BM_KenAll_ReadAndDecode)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_KenAll_ReadAndDecodeByTable)->Unit(benchmark::kMillisecond);
// The builds run on several threads: their CPU figure is the whole process's, every thread's.
BENCHMARK(BM_KenAll_BuildIndex)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->UseRealTime();
BENCHMARK(BM_KenAll_BuildIndexOnOneThread)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_KenAll_BuildAndKeepIndex)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->UseRealTime();
BENCHMARK(BM_KenAll_PythonCsv)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_KenAll_OpenKeptIndex)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_KenAll_OpenAndFindOnce)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_KenAll_FindAddresses)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_KenAll_PlacesOfCode)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
