#include "listupdate/AnsiCharacters.h"

#include <array>
#include <bitset>
#include <string>

#include "platform/CodePage.h"

namespace AnsiCharacters {
namespace {

// Which single bytes, and which pairs of bytes starting with a byte that is no character on its
// own, the conversion decodes to one character.
struct Table {
    std::bitset<256> Single;
    std::array<std::bitset<256>, 256> Pair;

    Table() {
        for (int first = 0; first < 256; ++first) {
            Single[static_cast<std::size_t>(first)] = Decodes(std::string(1, static_cast<char>(first)));
            if (Single[static_cast<std::size_t>(first)]) {
                continue;
            }
            for (int second = 0; second < 256; ++second) {
                const std::string pair{static_cast<char>(first), static_cast<char>(second)};
                Pair[static_cast<std::size_t>(first)][static_cast<std::size_t>(second)] = Decodes(pair);
            }
        }
    }

    static bool Decodes(const std::string& bytes) {
        const std::string text = CodePage::AnsiToUtf8(bytes);
        return !text.empty() && text.find("\xEF\xBF\xBD") == std::string::npos;
    }
};

const Table& Characters() {
    static const Table table;
    return table;
}

} // namespace

bool AllDecode(std::string_view text) {
    const Table& table = Characters();
    const auto* bytes = reinterpret_cast<const unsigned char*>(text.data());
    const std::size_t size = text.size();
    for (std::size_t i = 0; i < size;) {
        if (table.Single[bytes[i]]) {
            ++i;
        } else if (i + 1 < size && table.Pair[bytes[i]][bytes[i + 1]]) {
            i += 2;
        } else {
            return false;
        }
    }
    return true;
}

} // namespace AnsiCharacters
