// The module miltea-formats.so: the libraries' own functions, handed to the tool that loads it.

#include "FormatsModule.h"

#include "search/NfkcCasefold.h"
#include "sheets/XlsxFile.h"

namespace {

// The handle must come from XlsxWriterNew and not yet have been given to XlsxWriterDelete, since
// the cast checks nothing.
Xlsx::Writer& AsWriter(void* writer) {
    return *static_cast<Xlsx::Writer*>(writer);
}

// Lambdas without captures convert to plain function pointers. The initializers must keep the
// order in which Functions declares its members. The caller owns the handle: finishing a writer
// does not free it, so XlsxWriterDelete is still needed.
const FormatsModule::Functions Module{
    .NfkcCasefold = NfkcCasefold::Append,
    .ZipCsvMember = ZipCsvMember::Read,
    .XlsxRead = Xlsx::Read,
    .XlsxSheetNames = Xlsx::SheetNames,
    .XlsxWrite = Xlsx::Write,
    .XlsxWriterNew = [](FileSystem::AtomicFile& file, std::string_view sheetName, std::vector<std::size_t> textColumns)
        -> void* { return new Xlsx::Writer(file, sheetName, std::move(textColumns)); },
    .XlsxWriterCell = [](void* writer, std::size_t row, std::size_t column, std::string_view text,
                         bool number) { AsWriter(writer).Cell(row, column, text, number); },
    .XlsxWriterFinish = [](void* writer) { AsWriter(writer).Finish(); },
    .XlsxWriterDelete = [](void* writer) { delete static_cast<Xlsx::Writer*>(writer); },
};

} // namespace

// C linkage keeps the symbol's name equal to EntryPoint, by which it can be looked up.
extern "C" __attribute__((visibility("default"))) const FormatsModule::Functions* MilteaFormatsModule() {
    return &Module;
}
