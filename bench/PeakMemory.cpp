// Peak memory of loading and splitting a list, beyond the process's baseline, measured in a
// fresh process. "prepare" writes the list (the real one, or it repeated) into a folder;
// "measure" loads and splits it there and prints the figures: peak memory and the seconds that
// loading and splitting took.
//
// Usage: miltea_bench_memory prepare <folder> <times>
//        miltea_bench_memory measure <folder>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>

#include "BenchData.h"
#include "ResidentMemory.h"
#include "datastore/SearchProgram.h"

namespace {

namespace fs = std::filesystem;

int Prepare(const fs::path& folder, int times) {
    const std::optional<fs::path> real = BenchData::RealList();
    if (!real) {
        std::fprintf(stderr, "%s\n", BenchData::MissingListMessage().c_str());
        return 2;
    }
    fs::create_directories(folder / "data");
    if (times == 1) {
        fs::copy_file(*real, folder / "data" / "JIGYOSYO.CSV", fs::copy_options::overwrite_existing);
    } else {
        BenchData::WriteRepeatedList(*real, folder / "data" / "JIGYOSYO.CSV", times);
    }
    return 0;
}

int Measure(const fs::path& folder) {
    BenchData::CountErrorBoxes();
    const double listBytes = static_cast<double>(fs::file_size(folder / "data" / "JIGYOSYO.CSV"));
    const long baseline = ResidentMemory::PeakKiB();
    double seconds = 0;
    {
        const auto start = std::chrono::steady_clock::now();
        SearchProgram searcher(BenchData::ErrorCounter(), folder.string());
        searcher.SplitByPrefecture();
        seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
    const long peak = ResidentMemory::PeakKiB();
    const double beyond = static_cast<double>(peak - baseline) * 1024.0;
    std::printf("{\"list_bytes\": %.0f, \"baseline_kib\": %ld, \"peak_kib\": %ld, \"ratio\": %.2f, "
                "\"load_split_seconds\": %.4f, \"errors\": %d}\n",
                listBytes, baseline, peak, beyond / listBytes, seconds, BenchData::ErrorBoxes());
    return BenchData::ErrorBoxes() == 0 ? 0 : 1;
}

} // namespace

int main(int argc, char** argv) {
    const std::string mode = argc > 1 ? argv[1] : "";
    if (mode == "prepare" && argc == 4) {
        return Prepare(argv[2], std::stoi(argv[3]));
    }
    if (mode == "measure" && argc == 3) {
        return Measure(argv[2]);
    }
    std::fprintf(stderr, "usage: %s prepare <folder> <times> | measure <folder>\n", argv[0]);
    return 2;
}
