// Fuzzes reading a new list from a ZIP held in memory, as a download or a chosen file gives it:
// the archive is opened, its one CSV member found and unpacked. A refusal is an EListUpdateError
// with a message; besides the sanitizers' findings, any other exception, an empty message or a
// list above the limit stops it.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "listupdate/ListSource.h"
#include "listupdate/ListUpdateError.h"

namespace {

// Small, so a member that claims gigabytes costs nothing.
constexpr std::size_t Limit = std::size_t{1} << 20;

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view archive(reinterpret_cast<const char*>(data), size);
    try {
        const ListSource source = ListSourceReader::FromZip(archive, Limit);
        if (source.Bytes.size() > Limit) {
            std::abort();
        }
    } catch (const EListUpdateError& error) {
        if (error.Message().empty()) {
            std::abort();
        }
    }
    return 0;
}
