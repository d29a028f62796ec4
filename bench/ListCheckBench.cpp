// Checking a customer list of 100,000 rows made from the real establishment list (establishments
// with their codes, people at their addresses): reading the CSV, finding its columns and checking
// every row, beyond start-up (the establishment data is built once); against Python's csv module
// reading the same file, timed inside Python so its start-up is not counted.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <memory>
#include <string>

#include "BenchData.h"
#include "listcheck/EstablishmentMatcher.h"
#include "listcheck/ListCheck.h"
#include "platform/CodePage.h"
#include "platform/CommaText.h"
#include "platform/FileSystem.h"
#include "platform/StringList.h"
#include "search/Establishment.h"
#include "sheets/SheetFile.h"

namespace {

constexpr std::size_t Rows = 100000;

struct CheckData {
    StringList Lines;
    std::unique_ptr<EstablishmentMatcher> Matcher;
    TempFolder Folder;
    std::string Csv;
};

std::string Quoted(std::string_view text) {
    std::string quoted(1, '"');
    quoted.append(text);
    quoted += '"';
    return quoted;
}

// Made once per process: the matcher and the customer list, in UTF-8 with a byte order mark.
const CheckData* Data() {
    static std::unique_ptr<CheckData> data;
    if (!data && BenchData::RealList()) {
        data = std::make_unique<CheckData>();
        data->Lines.LoadFromFile(BenchData::RealList()->string());
        data->Matcher = std::make_unique<EstablishmentMatcher>(data->Lines);
        std::string text = "\xEF\xBB\xBF会社名,住所,郵便番号,電話番号\r\n";
        CommaText::Fields fields;
        std::string utf8;
        for (std::size_t row = 0; row < Rows; ++row) {
            utf8 = CodePage::AnsiToUtf8(data->Lines[static_cast<long long>(row / 2 % data->Lines.Count())]);
            fields.Split(utf8, Establishment::FieldCount);
            const std::string address = std::string(fields[Establishment::Prefecture]) + std::string(fields[Establishment::City]) +
                                        std::string(fields[Establishment::TownArea]) +
                                        std::string(fields[Establishment::AddressDetail]);
            const bool person = row % 2 == 1;
            text += Quoted(person ? "山田 花子 様" : fields[Establishment::Name]) + "," + Quoted(address) + "," +
                    (person ? std::string() : std::string(fields[Establishment::Code])) + ",03-1234-5678\r\n";
        }
        data->Csv = data->Folder / "customers.csv";
        FileSystem::WriteFileAtomic(data->Csv, text);
        BenchData::AtRelease([] { data.reset(); });
    }
    return data.get();
}

void BM_CheckList(benchmark::State& state) {
    const CheckData* data = Data();
    if (data == nullptr) {
        state.SkipWithError(BenchData::MissingListMessage().c_str());
        return;
    }
    const NoAreaCodes areas;
    ListChecker checker(*data->Matcher, areas);
    for (auto _ : state) {
        const SheetFile file = SheetFile::Read(data->Csv, {});
        const std::optional<Columns> columns = Columns::Detect(file.Rows());
        benchmark::DoNotOptimize(ListCheck::Run(file.Rows(), *columns, checker));
    }
    state.counters["rows/s"] = benchmark::Counter(Rows, benchmark::Counter::kIsIterationInvariantRate);
}

// Reading and splitting the file alone, the part Python's csv module does below.
void BM_ReadList(benchmark::State& state) {
    const CheckData* data = Data();
    if (data == nullptr) {
        state.SkipWithError(BenchData::MissingListMessage().c_str());
        return;
    }
    for (auto _ : state) {
        benchmark::DoNotOptimize(SheetFile::Read(data->Csv, {}).Rows().RowCount());
    }
    state.counters["rows/s"] = benchmark::Counter(Rows, benchmark::Counter::kIsIterationInvariantRate);
}

// Python's csv module reading every row of the same file, as a script doing the check would start.
void BM_PythonCsvRead(benchmark::State& state) {
    const CheckData* data = Data();
    if (data == nullptr) {
        state.SkipWithError(BenchData::MissingListMessage().c_str());
        return;
    }
    const std::string command = "python3 -c 'import csv, sys, time\n"
                                "start = time.perf_counter()\n"
                                "with open(sys.argv[1], encoding=\"utf-8-sig\", newline=\"\") as f:\n"
                                "    rows = sum(1 for _ in csv.reader(f))\n"
                                "print(time.perf_counter() - start)' '" +
                                data->Csv + "'";
    for (auto _ : state) {
        FILE* python = popen(command.c_str(), "r");
        char seconds[64] = {};
        const bool read = python != nullptr && std::fgets(seconds, sizeof seconds, python) != nullptr;
        if (python == nullptr || pclose(python) != 0 || !read) {
            state.SkipWithError("python3 could not read the file");
            return;
        }
        state.SetIterationTime(std::stod(seconds));
    }
    state.counters["rows/s"] = benchmark::Counter(Rows, benchmark::Counter::kIsIterationInvariantRate);
}

} // namespace

BENCHMARK(BM_CheckList)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadList)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PythonCsvRead)->Unit(benchmark::kMillisecond)->UseManualTime();
