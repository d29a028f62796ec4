// Importing Japan Post's real ZIP into a data folder that holds the previous edition: reading the
// ZIP, validating the list, comparing it with the current one and replacing it, in all and step
// by step; against the least an import must do, unpacking the member and writing it in place
// flushed to disk.
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <memory>
#include <unistd.h>

#include "BenchData.h"
#include "listupdate/ListImport.h"
#include "listupdate/ListValidation.h"
#include "platform/StringList.h"

namespace {

namespace fs = std::filesystem;

const fs::path RealZip = MILTEA_REAL_ZIP;

// A data folder whose current list is the real CSV, made anew for each iteration.
class ImportFolder {
public:
    ImportFolder() : folder_(std::make_unique<TempFolder>()) { Reset(); }
    void Reset() {
        fs::remove_all(Data());
        fs::create_directory(Data());
        fs::copy_file(*BenchData::RealList(), Data() / "JIGYOSYO.CSV");
        std::ofstream(Data() / "about.dat", std::ios::binary) << "Version 5.0.0\nsample\nthird line\n";
    }
    fs::path Data() const { return folder_->Path() / "data"; }

private:
    std::unique_ptr<TempFolder> folder_;
};

bool Missing(benchmark::State& state) {
    if (!BenchData::RealList() || !fs::exists(RealZip)) {
        state.SkipWithError("the real list or Japan Post's ZIP is not beside the project");
        return true;
    }
    return false;
}

void BM_ImportZip(benchmark::State& state) {
    if (Missing(state)) {
        return;
    }
    BenchData::CountErrorBoxes();
    ImportFolder folder;
    for (auto _ : state) {
        const CheckedList checked = ListImport::Check(ListSourceReader::ReadFile(RealZip.string()), UpdateTarget(folder.Data().string()));
        ListImport::Replace(checked, UpdateTarget(folder.Data().string()));
        state.PauseTiming();
        folder.Reset();
        state.ResumeTiming();
    }
    if (BenchData::ErrorBoxes() != 0) {
        state.SkipWithError("the data store reported an error");
    }
}

void BM_ImportStep_ReadZip(benchmark::State& state) {
    if (Missing(state)) {
        return;
    }
    for (auto _ : state) {
        benchmark::DoNotOptimize(ListSourceReader::ReadFile(RealZip.string()));
    }
}

void BM_ImportStep_Validate(benchmark::State& state) {
    if (Missing(state)) {
        return;
    }
    BenchData::CountErrorBoxes();
    const ListSource source = ListSourceReader::ReadFile(RealZip.string());
    for (auto _ : state) {
        benchmark::DoNotOptimize(ListValidation::Validate(source.Bytes));
    }
}

void BM_ImportStep_Compare(benchmark::State& state) {
    if (Missing(state)) {
        return;
    }
    const std::vector<ListRecord> newList = RecordsOfBytes(ListSourceReader::ReadFile(RealZip.string()).Bytes);
    for (auto _ : state) {
        benchmark::DoNotOptimize(CompareLists(ReadRecords(BenchData::RealList()->string()), newList));
    }
}

void BM_ImportStep_Replace(benchmark::State& state) {
    if (Missing(state)) {
        return;
    }
    ImportFolder folder;
    const CheckedList checked = ListImport::Check(ListSourceReader::ReadFile(RealZip.string()), UpdateTarget(folder.Data().string()));
    for (auto _ : state) {
        ListImport::Replace(checked, UpdateTarget(folder.Data().string()));
        state.PauseTiming();
        folder.Reset();
        state.ResumeTiming();
    }
}

// Unpacks the member and writes it under a temporary name, flushed, renamed into place.
void BM_UnpackAndPlace(benchmark::State& state) {
    if (Missing(state)) {
        return;
    }
    ImportFolder folder;
    const fs::path target = folder.Data() / "JIGYOSYO.CSV";
    const fs::path temporary = folder.Data() / "JIGYOSYO.CSV.new";
    for (auto _ : state) {
        const std::string bytes = ListSourceReader::ReadFile(RealZip.string()).Bytes;
        const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        benchmark::DoNotOptimize(::write(fd, bytes.data(), bytes.size()));
        ::fsync(fd);
        ::close(fd);
        fs::rename(temporary, target);
    }
}

} // namespace

BENCHMARK(BM_UnpackAndPlace)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ImportZip)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ImportStep_ReadZip)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ImportStep_Validate)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ImportStep_Compare)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ImportStep_Replace)->Unit(benchmark::kMillisecond);
