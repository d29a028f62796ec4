/*
 * Packs bytes with zlib behind a 12-byte header and unpacks them again. Compress records the
 * original size ahead of the deflated data; Decompress uses it to limit, allocate and then verify
 * its output.
 */
#include "editions/EditionCompression.h"

#include <cstdint>
#include <zlib.h>

#include "editions/EditionError.h"

namespace EditionCompression {
namespace {

constexpr std::string_view Magic = "MTZ1";
constexpr std::size_t HeaderSize = Magic.size() + 8;

const char* const Damaged = "履歴データのファイルが壊れています。履歴を作り直すには、過去のデータを追加し直してください。";

} // namespace

std::string Compress(std::string_view bytes) {
    uLongf bound = compressBound(static_cast<uLong>(bytes.size()));
    std::string stored(HeaderSize + bound, '\0');
    stored.replace(0, Magic.size(), Magic);
    // The size is stored lowest byte first, whatever the machine's byte order: 300 becomes 2C 01
    // and six zero bytes.
    std::uint64_t size = bytes.size();
    for (std::size_t i = 0; i < 8; ++i) {
        stored[Magic.size() + i] = static_cast<char>((size >> (8 * i)) & 0xff);
    }
    const int result = compress2(reinterpret_cast<Bytef*>(stored.data() + HeaderSize), &bound,
                                 reinterpret_cast<const Bytef*>(bytes.data()), static_cast<uLong>(bytes.size()), 9);
    if (result != Z_OK) {
        throw EEditionError("履歴データを圧縮できません（メモリーが足りない可能性があります）。");
    }
    // compress2 has replaced the bound with the length really written, so the unused tail is cut
    // off.
    stored.resize(HeaderSize + bound);
    return stored;
}

std::string Decompress(std::string_view stored, std::size_t maxBytes) {
    if (stored.size() < HeaderSize || !stored.starts_with(Magic)) {
        throw EEditionError(Damaged);
    }
    std::uint64_t size = 0;
    for (std::size_t i = 0; i < 8; ++i) {
        size |= std::uint64_t{static_cast<unsigned char>(stored[Magic.size() + i])} << (8 * i);
    }
    // Checked before the allocation, so a damaged size cannot ask for more than maxBytes.
    if (size > maxBytes) {
        throw EEditionError(Damaged);
    }
    std::string bytes(static_cast<std::size_t>(size), '\0');
    uLongf length = static_cast<uLongf>(size);
    const Bytef* in = reinterpret_cast<const Bytef*>(stored.data() + HeaderSize);
    const int result = uncompress(reinterpret_cast<Bytef*>(bytes.data()), &length, in,
                                  static_cast<uLong>(stored.size() - HeaderSize));
    // A stream that inflates to fewer bytes than the header says is refused too.
    if (result != Z_OK || length != size) {
        throw EEditionError(Damaged);
    }
    return bytes;
}

} // namespace EditionCompression
