/*
 * Wraps the shared table's Decode, which fills a caller's string, in a call that returns the text.
 */
#include "addresses/ListDecoding.h"

#include "platform/AnsiDecoding.h"

namespace ListDecoding {

std::string Cp932ToUtf8(std::string_view bytes) {
    std::string text;
    AnsiDecoding::Table().Decode(bytes, text);
    return text;
}

} // namespace ListDecoding
