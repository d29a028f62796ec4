#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// The files of the edition store hold their bytes deflated by zlib after a short header: a magic
// word and the inflated size, so a reader knows how much to expect and refuses anything else.
namespace EditionCompression {

std::string Compress(std::string_view bytes);
// The inflated bytes. Throws EEditionError when the bytes are not such a file, are cut short or
// would inflate beyond maxBytes.
std::string Decompress(std::string_view stored, std::size_t maxBytes);

} // namespace EditionCompression
