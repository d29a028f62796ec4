// Memory of the establishment search data beyond the loaded list, measured in a fresh process:
// loads the list (the real one, or it repeated), notes the resident size, builds the search data,
// runs a search that matches nearly every record, and prints the growth of the resident size
// and of its peak, in bytes and in list sizes.
//
// Usage: miltea_bench_search_memory <times>
#include <cstdio>
#include <filesystem>
#include <string>

#include "BenchData.h"
#include "ResidentMemory.h"
#include "search/EstablishmentIndex.h"

namespace fs = std::filesystem;

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <times>\n", argv[0]);
        return 2;
    }
    const TempFolder* folder = BenchData::ListFolder(std::stoi(argv[1]));
    if (folder == nullptr) {
        std::fprintf(stderr, "%s\n", BenchData::MissingListMessage().c_str());
        return 2;
    }
    int status = 0;
    {
        StringList lines;
        lines.LoadFromFile(folder->List().string());
        const double listBytes = static_cast<double>(fs::file_size(folder->List()));
        const ResidentMemory::Mark before;
        const EstablishmentIndex index(lines);
        const SearchResult result = index.Search("い");
        const long grownKiB = before.GrowthKiB();
        const double grown = static_cast<double>(grownKiB) * 1024.0;
        const double peakGrown = static_cast<double>(before.PeakGrowthKiB()) * 1024.0;
        std::printf("{\"list_bytes\": %.0f, \"resident_growth_kib\": %ld, \"ratio\": %.2f, \"peak_ratio\": %.2f, "
                    "\"matches\": %zu}\n",
                    listBytes, grownKiB, grown / listBytes, peakGrown / listBytes, result.Total);
        status = result.Total > 0 ? 0 : 1;
    }
    BenchData::ReleaseAll();
    return status;
}
