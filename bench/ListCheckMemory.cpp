// Memory of checking a customer list, measured in a fresh process: loads the establishment list
// and builds the check's data (the indexes), notes the resident size, then reads a customer file
// and checks every row as the tool does when it writes the answers out, and prints the growth of the peak resident size in bytes and in file
// sizes. The file is made beforehand (the check benchmark writes one) or named.
//
// Usage: miltea_bench_listcheck_memory <customer file>
#include <cstdio>
#include <filesystem>
#include <string>

#include "BenchData.h"
#include "ResidentMemory.h"
#include "listcheck/EstablishmentMatcher.h"
#include "listcheck/ListCheck.h"
#include "sheets/SheetFile.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <customer file>\n", argv[0]);
        return 2;
    }
    if (!BenchData::RealList()) {
        std::fprintf(stderr, "%s\n", BenchData::MissingListMessage().c_str());
        return 2;
    }
    StringList lines;
    lines.LoadFromFile(BenchData::RealList()->string());
    const long beforeIndexes = ResidentMemory::CurrentKiB();
    const EstablishmentMatcher establishments(lines);
    const NoAreaCodes areas;
    ListChecker checker(establishments, areas);
    const long before = ResidentMemory::CurrentKiB();
    const long peakBefore = ResidentMemory::PeakKiB();
    const SheetFile file = SheetFile::Read(argv[1], {});
    const std::optional<Columns> columns = Columns::Detect(file.Rows());
    // As the tool does without an output file: each answer is used as it is made.
    std::size_t rows = 0;
    if (columns) {
        ListCheck::Each(file.Rows(), *columns, checker, {}, [&rows](const ListCheck::CheckedRow&) { ++rows; });
    }
    const long peakAfter = ResidentMemory::PeakKiB();
    const double fileBytes = static_cast<double>(std::filesystem::file_size(argv[1]));
    const double peakGrown = static_cast<double>(peakAfter - std::max(peakBefore, before)) * 1024.0;
    std::printf("{\"file_bytes\": %.0f, \"rows\": %zu, \"indexes_kib\": %ld, \"peak_growth_kib\": %.0f, "
                "\"peak_ratio\": %.2f}\n",
                fileBytes, rows, before - beforeIndexes, peakGrown / 1024.0, peakGrown / fileBytes);
    return rows > 0 ? 0 : 1;
}
