#include "sheets/CsvEncoding.h"

#include <algorithm>
#include <string>

#include "platform/Utf8.h"
#include "sheets/SheetError.h"

namespace {

using Encoding = SheetFormat::Encoding;

constexpr std::string_view ByteOrderMark = "\xEF\xBB\xBF";
// Text has no NUL; UTF-16 has one beside every ASCII character.
constexpr std::size_t NulSearchBytes = 65536;

// Japanese in UTF-8 is three bytes a character; two of them well-formed is no accident of
// code page 932 bytes.
bool IsJapaneseUtf8(std::string_view text) {
    const auto leads =
        std::count_if(text.begin(), text.end(), [](char c) { return (static_cast<unsigned char>(c) & 0xF0) == 0xE0; });
    return leads >= 2 && Utf8::IsValid(text);
}

// Calls visit(lineNumber, line) for each line (ended by CR LF, LF or CR) until it returns true.
template <typename Visit> void EachLine(std::string_view text, const Visit& visit) {
    for (std::size_t number = 1; !text.empty(); ++number) {
        const std::size_t end = std::min(text.find_first_of("\r\n"), text.size());
        if (visit(number, text.substr(0, end))) {
            return;
        }
        text.remove_prefix(std::min(text.size(), end + (text.compare(end, 2, "\r\n") == 0 ? 2 : 1)));
    }
}

void RefuseUtf16(std::string_view text) {
    if (text.starts_with("\xFF\xFE") || text.starts_with("\xFE\xFF")) {
        throw ESheetError(
            "UTF-16 の CSV は読めません。Excel では「CSV UTF-8（コンマ区切り）」か「CSV（コンマ区切り）」で"
            "保存し直してください。");
    }
    if (text.substr(0, NulSearchBytes).find('\0') != std::string_view::npos) {
        throw ESheetError(
            "文字だけのファイルではないため（UTF-16 の CSV か、表ではないファイルです）、CSV として読めません。"
            "CSV（UTF-8 か Shift_JIS）か .xlsx のファイルを指定してください。");
    }
}

// A file that is not UTF-8 throughout but has lines that are: rows pasted from two sources.
void RefuseMixed(std::string_view text, bool byteOrderMark) {
    std::size_t utf8Line = byteOrderMark ? 1 : 0;
    std::size_t otherLine = 0;
    EachLine(text, [&](std::size_t number, std::string_view line) {
        if (utf8Line == 0 && IsJapaneseUtf8(line)) {
            utf8Line = number;
        } else if (otherLine == 0 && !Utf8::IsValid(line)) {
            otherLine = number;
        }
        return utf8Line != 0 && otherLine != 0;
    });
    if (utf8Line != 0 && otherLine != 0) {
        throw ESheetError("UTF-8 の行と Shift_JIS の行が混ざっています（" + std::to_string(utf8Line) +
                          " 行目は UTF-8、" + std::to_string(otherLine) +
                          " 行目は Shift_JIS）。どちらかの文字コードに揃えて保存し直してください。");
    }
}

void RefuseNotUtf8(std::string_view text) {
    EachLine(text, [](std::size_t number, std::string_view line) {
        if (!Utf8::IsValid(line)) {
            throw ESheetError(std::to_string(number) +
                              " 行目に UTF-8 ではない文字があります。--encoding を外すか cp932 を指定してください。");
        }
        return false;
    });
}

} // namespace

namespace CsvEncoding {

Encoding Of(std::string_view bytes, std::optional<Encoding> given) {
    RefuseUtf16(bytes);
    const bool byteOrderMark = bytes.starts_with(ByteOrderMark);
    if (given == Encoding::CodePage932) {
        if (byteOrderMark || IsJapaneseUtf8(bytes)) {
            throw ESheetError(
                "このファイルは UTF-8 で書かれていますが、Shift_JIS（cp932）として読むよう指定されています。"
                "--encoding を外すか utf-8 を指定してください。");
        }
        return Encoding::CodePage932;
    }
    if (Utf8::IsValid(bytes)) {
        return byteOrderMark ? Encoding::Utf8WithBom : Encoding::Utf8;
    }
    if (given) {
        RefuseNotUtf8(bytes);
    }
    RefuseMixed(bytes, byteOrderMark);
    return byteOrderMark ? Encoding::Utf8WithBom : Encoding::CodePage932;
}

} // namespace CsvEncoding
