// Memory of checking a customer list, measured in a fresh process: loads the establishment list
// and builds the check's data (the indexes), notes the resident size, then reads a customer file
// and checks every row as the tool does, and prints the growth of the peak resident size in bytes
// and in file sizes. Without an output file each answer is used as it is made (the tool's standard
// output); with one, the answers are written into it as the rows are checked ("streamed", the
// tool's --output), or kept until the end and written then ("kept", as the tool once did, for a
// CSV file: the baseline). The customer file is made beforehand (the check benchmark writes one) or named.
//
// Usage: miltea_bench_listcheck_memory <customer file> [<output .csv or .xlsx> [streamed|kept]]
#include <cstdio>
#include <filesystem>
#include <string>

#include "BenchData.h"
#include "ResidentMemory.h"
#include "listcheck/EstablishmentMatcher.h"
#include "listcheck/ListCheck.h"
#include "platform/FileSystem.h"
#include "sheets/AnswerWriter.h"
#include "sheets/CsvFile.h"
#include "sheets/SheetFile.h"

int main(int argc, char** argv) {
    if (argc < 2 || argc > 4) {
        std::fprintf(stderr, "usage: %s <customer file> [<output .csv or .xlsx> [streamed|kept]]\n", argv[0]);
        return 2;
    }
    if (!BenchData::RealList()) {
        std::fprintf(stderr, "%s\n", BenchData::MissingListMessage().c_str());
        return 2;
    }
    StringList lines;
    lines.LoadFromFile(BenchData::RealList()->string());
    const ResidentMemory::Mark beforeIndexes;
    const EstablishmentMatcher establishments(lines);
    const NoAreaCodes areas;
    ListChecker checker(establishments, areas);
    const long indexesKiB = beforeIndexes.GrowthKiB();
    const ResidentMemory::Mark before;
    const std::string output = argc > 2 ? argv[2] : "";
    const bool kept = argc > 3 && std::string(argv[3]) == "kept";
    std::size_t rows = 0;
    if (kept) {
        // The baseline, a CSV file as the tool once wrote it: every answer kept, the whole answer
        // file made in memory, then written.
        const CsvFile file = Csv::Read(FileSystem::ReadFile(argv[1]));
        const std::optional<Columns> columns = Columns::Detect(file.Rows);
        if (columns) {
            const std::vector<ListCheck::CheckedRow> answers = ListCheck::Run(file.Rows, *columns, checker);
            rows = answers.size();
            FileSystem::WriteFileAtomic(
                output, Csv::WriteWithAddedFields(file, ListCheck::AddedCells(file.Rows, *columns, answers)));
        }
    } else {
        const SheetFile file = SheetFile::Read(argv[1], {});
        const std::optional<Columns> columns = Columns::Detect(file.Rows());
        if (columns && output.empty()) {
            // As the tool does without an output file: each answer is used as it is made.
            ListCheck::Each(file.Rows(), *columns, checker, {}, [&rows](const ListCheck::CheckedRow&) { ++rows; });
        } else if (columns) {
            // As the tool does with one: each answer is written as it is made.
            AnswerWriter writer(file, output, {});
            writer.Add(columns->HeaderRow, {ListCheck::AddedHeaders.begin(), ListCheck::AddedHeaders.end()});
            ListCheck::Each(file.Rows(), *columns, checker, {}, [&](const ListCheck::CheckedRow& row) {
                writer.Add(row.TableRow, ListCheck::AnswerCells(row.Answer));
                ++rows;
            });
            writer.Commit();
        }
    }
    const double fileBytes = static_cast<double>(std::filesystem::file_size(argv[1]));
    const double peakGrown = static_cast<double>(before.PeakGrowthKiB()) * 1024.0;
    std::printf("{\"file_bytes\": %.0f, \"rows\": %zu, \"indexes_kib\": %ld, \"peak_growth_kib\": %.0f, "
                "\"peak_ratio\": %.2f}\n",
                fileBytes, rows, indexesKiB, peakGrown / 1024.0, peakGrown / fileBytes);
    return rows > 0 ? 0 : 1;
}
