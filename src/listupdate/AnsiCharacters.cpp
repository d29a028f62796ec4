/*
 * Passes the whole question to the table AnsiDecoding holds.
 */
#include "listupdate/AnsiCharacters.h"

#include "platform/AnsiDecoding.h"

namespace AnsiCharacters {

bool AllDecode(std::string_view text) {
    return AnsiDecoding::Table().Decodes(text);
}

} // namespace AnsiCharacters
