/*
 * Normalises through one ICU instance that is fetched at the first call and shared by later ones,
 * writing straight onto the end of the caller's string.
 */
#include "search/NfkcCasefold.h"

#include <unicode/bytestream.h>
#include <unicode/normalizer2.h>

#include "platform/Exception.h"

namespace NfkcCasefold {

void Append(std::string_view utf8, std::string& out) {
    UErrorCode status = U_ZERO_ERROR;
    // ICU owns this object, so it is not deleted here.
    static const icu::Normalizer2* const normalizer = icu::Normalizer2::getNFKCCasefoldInstance(status);
    if (normalizer == nullptr) {
        throw Exception("文字の正規化データを読み込めません。(" + std::string(u_errorName(status)) + ")");
    }
    // Part of the text may already be written when ICU fails; this length lets it be cut off
    // again.
    const std::size_t before = out.size();
    icu::StringByteSink<std::string> sink(&out, static_cast<int32_t>(utf8.size()));
    status = U_ZERO_ERROR;
    normalizer->normalizeUTF8(0, icu::StringPiece(utf8.data(), static_cast<int32_t>(utf8.size())), sink, nullptr,
                              status);
    if (U_FAILURE(status)) {
        // Only a text beyond ICU's length limit gets here; it is compared as it stands.
        out.resize(before);
        out.append(utf8);
    }
}

} // namespace NfkcCasefold
