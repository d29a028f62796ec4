// The libraries' ICU, ZIP and workbook functions, as miltea-lookup reaches them: through the module
// miltea-formats.so, loaded beside the program the first time one of them is called.

#include <dlfcn.h>

#include "FormatsModule.h"
#include "platform/Exception.h"
#include "platform/FileSystem.h"
#include "search/NfkcCasefold.h"
#include "sheets/XlsxFile.h"

namespace {

const FormatsModule::Functions* Load() {
    const std::string path = FileSystem::ExecutableDir() + "/" + FormatsModule::FileName;
    void* const handle = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    using EntryPoint = const FormatsModule::Functions* (*)();
    const auto entry = handle ? reinterpret_cast<EntryPoint>(::dlsym(handle, FormatsModule::EntryPoint)) : nullptr;
    if (entry == nullptr) {
        const char* const reason = ::dlerror();
        throw Exception("ミルテアの一部 " + path + " を読み込めません。インストールし直してください。(" +
                        std::string(reason ? reason : "") + ")");
    }
    return entry();
}

const FormatsModule::Functions& Module() {
    // Loaded once; a failed load throws and is tried again on the next call.
    static const FormatsModule::Functions* const functions = Load();
    return *functions;
}

} // namespace

namespace NfkcCasefold {

void Append(std::string_view utf8, std::string& out) {
    Module().NfkcCasefold(utf8, out);
}

} // namespace NfkcCasefold

namespace ZipCsvMember {

Member Read(std::string_view archive, std::size_t maxMemberBytes) {
    return Module().ZipCsvMember(archive, maxMemberBytes);
}

} // namespace ZipCsvMember

namespace Xlsx {

Table Read(std::string_view bytes, std::string_view sheetName) {
    return Module().XlsxRead(bytes, sheetName);
}

std::vector<std::string> SheetNames(std::string_view bytes) {
    return Module().XlsxSheetNames(bytes);
}

void Write(const Table& table, const std::string& path, std::string_view sheetName,
           const std::vector<std::size_t>& textColumns) {
    Module().XlsxWrite(table, path, sheetName, textColumns);
}

// The module's own writer, by its handle.
struct Writer::Book {
    void* Handle;
    ~Book() { Module().XlsxWriterDelete(Handle); }
};

Writer::Writer(FileSystem::AtomicFile& file, std::string_view sheetName, std::vector<std::size_t> textColumns)
    : file_(file), book_(new Book{Module().XlsxWriterNew(file, sheetName, std::move(textColumns))}) {}

Writer::~Writer() = default;

void Writer::Cell(std::size_t row, std::size_t column, std::string_view text, bool number) {
    Module().XlsxWriterCell(book_->Handle, row, column, text, number);
}

void Writer::Finish() {
    Module().XlsxWriterFinish(book_->Handle);
}

} // namespace Xlsx
