// Fuzzes the validation of a new list: the input is the list's bytes (code page 932, or text
// with a byte-order mark). A refusal is an EListUpdateError with a message; a list accepted has
// records, each with the thirteen fields and a code of seven ASCII digits, numbered by its line.
// Besides the sanitizers' findings, anything else stops it.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "listupdate/ListUpdateError.h"
#include "listupdate/ListValidation.h"

namespace {

bool IsCode(std::string_view code) {
    return code.size() == 7 && std::all_of(code.begin(), code.end(), [](char c) { return c >= '0' && c <= '9'; });
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // A list of more than a few hundred lines adds nothing the short ones do not reach.
    if (size > 16384) {
        return 0;
    }
    try {
        const std::vector<ListRecord> records =
            ListValidation::Validate(std::string_view(reinterpret_cast<const char*>(data), size));
        if (records.empty()) {
            std::abort();
        }
        for (std::size_t i = 0; i < records.size(); ++i) {
            if (records[i].Line() != i + 1 || records[i].FieldsFound() != ListRecord::FieldCount ||
                !IsCode(records[i].Code())) {
                std::abort();
            }
        }
    } catch (const EListUpdateError& error) {
        if (error.Message().empty()) {
            std::abort();
        }
    }
    return 0;
}
