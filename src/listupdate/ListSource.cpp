/*
 * Turns a file or an in-memory archive into list bytes plus an edition date. ReadFile passes ZIPs
 * on to FromZip and returns other bytes undated; WithStatedDate can then fill the gap, and
 * RequireDate stops a source still undated, so it belongs after WithStatedDate.
 */
#include "listupdate/ListSource.h"

#include <sys/stat.h>

#include "listupdate/ListUpdateError.h"
#include "listupdate/ZipCsvMember.h"
#include "platform/Exception.h"
#include "platform/FileSystem.h"

namespace ListSourceReader {
namespace {

using ZipCsvMember::EndsWithNoCase;
using ZipCsvMember::MegaBytes;

std::string ReadBytes(const FileSystem::Path& path) {
    try {
        return FileSystem::ReadFile(path);
    } catch (const EFOpenError& error) {
        throw EListUpdateError(error.Message());
    }
}

} // namespace

bool LooksLikeZip(std::string_view bytes) {
    // The second signature is the end record, which comes first in an archive without entries.
    return bytes.starts_with("PK\x03\x04") || bytes.starts_with("PK\x05\x06");
}

ListSource FromZip(std::string_view archive, std::size_t maxMemberBytes) {
    // An empty file opens as an empty archive; it is no ZIP a person made.
    if (!LooksLikeZip(archive)) {
        throw EListUpdateError(ZipCsvMember::NotZip);
    }
    ZipCsvMember::Member member = ZipCsvMember::Read(archive, maxMemberBytes);
    ListSource source;
    source.Bytes = std::move(member.Bytes);
    // A member without a time leaves the date unknown, open to a stated one.
    if (member.Time) {
        source.Date = EditionDate::FromTime(*member.Time);
    }
    return source;
}

ListSource ReadFile(const FileSystem::Path& path) {
    struct stat status {};
    // Checked before reading, so an oversized file never fills memory; exactly 64 MiB passes. When
    // stat fails, the read below reports the error.
    if (::stat(path.c_str(), &status) == 0 && S_ISREG(status.st_mode) &&
        static_cast<std::size_t>(status.st_size) > MaxListBytes) {
        throw EListUpdateError("ファイル " + path.native() + " は大きすぎます（上限は " + MegaBytes(MaxListBytes) +
                               "）。");
    }
    std::string bytes = ReadBytes(path);
    // Either sign suffices: a renamed ZIP is still unpacked, and a CSV named .zip is refused in
    // FromZip.
    if (EndsWithNoCase(path.native(), ".zip") || LooksLikeZip(bytes)) {
        return FromZip(bytes);
    }
    return {std::move(bytes), {}};
}

ListSource WithStatedDate(ListSource source, const EditionDate& stated) {
    // Equality is tested before the conflict below, so restating the ZIP's own date is accepted.
    if (!stated.Known() || stated == source.Date) {
        return source;
    }
    if (source.Date.Known()) {
        throw EListUpdateError("日本郵便の ZIP ファイルの版の日付は " + JapaneseDateText(source.Date) +
                               "です。指定された日付（" + JapaneseDateText(stated) +
                               "）とは違います。日付の指定を外すか、ファイルを確かめてください。");
    }
    source.Date = stated;
    return source;
}

void RequireDate(const ListSource& source) {
    if (!source.Date.Known()) {
        throw EListUpdateError("このデータの版の日付がわかりません（CSV ファイルには版の日付がありません）。"
                               "日本郵便の ZIP ファイルのまま使うか、版の日付を指定してください（miltea-lookup では "
                               "--date YYYY-MM-DD、更新の画面では「版の日付」の欄）。");
    }
}

} // namespace ListSourceReader
