// The largest list a check writes as a workbook, read back: Excel's 1,048,576 rows (a header and
// the rows under it) with the five answer columns, written by our own writer once, then read as
// a customer file is read. The test suite reads back 20,000 rows; this is the full size.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "BenchData.h"
#include "sheets/SheetFile.h"
#include "sheets/SheetLimits.h"
#include "support/TempFolder.h"

namespace {

struct Book {
    TempFolder Folder;
    std::string Path;
    std::vector<std::string> LastRow;
};

// Made once per process.
const Book& Largest() {
    static std::unique_ptr<Book> book;
    if (!book) {
        book = std::make_unique<Book>();
        std::string csv = "No,会社名,所在地,〒\r\n";
        std::vector<std::vector<std::string>> added{{"判定", "郵便番号（確認後）", "種別", "信頼度", "根拠"}};
        for (std::size_t row = 1; row < SheetLimits::Rows; ++row) {
            book->LastRow = {std::to_string(row), "株式会社 ミルテア第" + std::to_string(row) + "営業所",
                             "東京都千代田区霞が関" + std::to_string(row % 3 + 1) + "-" + std::to_string(row % 7 + 1) +
                                 "-" + std::to_string(row % 11 + 1),
                             "1000013"};
            csv += book->LastRow[0] + "," + book->LastRow[1] + "," + book->LastRow[2] + "," + book->LastRow[3] + "\r\n";
            added.push_back(
                {"要確認", "1008799", "個別", "80", "事業所名と住所が一致、指定の番号は事業所の番号ではない"});
        }
        book->Path = book->Folder / "largest.xlsx";
        SheetFile::FromBytes(std::move(csv), {}).WriteAnswer(book->Path, added, {3, 5});
        BenchData::AtRelease([] { book.reset(); });
    }
    return *book;
}

void BM_XlsxReadLargestAnswerFile(benchmark::State& state) {
    const Book& book = Largest();
    for (auto _ : state) {
        const SheetFile file = SheetFile::Read(book.Path, {});
        const Table& rows = file.Rows();
        if (rows.RowCount() != SheetLimits::Rows || rows.Cell(SheetLimits::Rows - 1, 1) != book.LastRow[1] ||
            rows.Cell(SheetLimits::Rows - 1, 7) != "80") {
            state.SkipWithError("the workbook read back differs from the one written");
            return;
        }
    }
    state.counters["rows/s"] = benchmark::Counter(SheetLimits::Rows, benchmark::Counter::kIsIterationInvariantRate);
}

} // namespace

BENCHMARK(BM_XlsxReadLargestAnswerFile)->Unit(benchmark::kSecond)->Iterations(1);
