/*
 * Extracts the single CSV from a ZIP in memory by opening the archive, choosing the member,
 * checking its recorded sizes and then unpacking it. The order matters: the size limit is applied
 * to the recorded size before a buffer of that size is allocated. The archive and member handles
 * are closed by their owners on every path, including when a step throws.
 */
#include "listupdate/ZipCsvMember.h"

#include <memory>
#include <vector>
#include <zip.h>

#include "listupdate/ListUpdateError.h"

namespace ZipCsvMember {
namespace {

// Discarding closes the archive without writing anything back, which suits one opened read-only.
struct ZipDiscard {
    void operator()(zip_t* zip) const { zip_discard(zip); }
};
struct ZipFileClose {
    void operator()(zip_file_t* file) const { zip_fclose(file); }
};
using ZipArchive = std::unique_ptr<zip_t, ZipDiscard>;

const char* const Broken = "ZIP ファイルが壊れています。";

ZipArchive OpenArchive(std::string_view archive) {
    zip_error_t error;
    zip_error_init(&error);
    // The 0 leaves the buffer with the caller: libzip reads from it without copying or freeing it,
    // so the bytes must outlive the archive handle.
    zip_source_t* source = zip_source_buffer_create(archive.data(), archive.size(), 0, &error);
    zip_t* zip = source ? zip_open_from_source(source, ZIP_RDONLY | ZIP_CHECKCONS, &error) : nullptr;
    zip_error_fini(&error);
    if (zip == nullptr) {
        // An opened archive owns its source, but a failed open leaves it with the caller, so it is
        // freed here only.
        if (source) {
            zip_source_free(source);
        }
        throw EListUpdateError(NotZip);
    }
    return ZipArchive(zip);
}

// The resource-fork copies a Mac adds to the ZIPs it makes (__MACOSX/._JIGYOSYO.CSV): no lists.
bool MacExtra(std::string_view name) {
    const std::size_t slash = name.rfind('/');
    const std::string_view base = slash == std::string_view::npos ? name : name.substr(slash + 1);
    return name.starts_with("__MACOSX/") || base.starts_with("._");
}

// The index of the one member whose name ends in .csv, without regard to case.
zip_uint64_t CsvMember(zip_t* zip) {
    const zip_int64_t entries = zip_get_num_entries(zip, 0);
    std::vector<zip_uint64_t> found;
    for (zip_int64_t i = 0; i < entries; ++i) {
        // The raw name is compared as stored, without converting its encoding; the ASCII ending is
        // all that counts.
        const char* name = zip_get_name(zip, static_cast<zip_uint64_t>(i), ZIP_FL_ENC_RAW);
        if (name != nullptr && EndsWithNoCase(name, ".csv") && !MacExtra(name)) {
            found.push_back(static_cast<zip_uint64_t>(i));
        }
    }
    if (found.empty()) {
        throw EListUpdateError("ZIP ファイルの中に CSV ファイルがありません。");
    }
    if (found.size() > 1) {
        throw EListUpdateError("ZIP ファイルの中に CSV ファイルが " + std::to_string(found.size()) +
                               " 個あります。どれを使うか決められません。");
    }
    return found.front();
}

zip_stat_t MemberStat(zip_t* zip, zip_uint64_t index, std::size_t archiveSize, std::size_t maxMemberBytes) {
    zip_stat_t status;
    zip_stat_init(&status);
    const zip_uint64_t needed = ZIP_STAT_SIZE | ZIP_STAT_COMP_SIZE;
    // Success alone does not mean a field is filled in, so the valid bits for both sizes are
    // checked before either is used.
    if (zip_stat_index(zip, index, 0, &status) != 0 || (status.valid & needed) != needed) {
        throw EListUpdateError(Broken);
    }
    if ((status.valid & ZIP_STAT_ENCRYPTION_METHOD) && status.encryption_method != ZIP_EM_NONE) {
        throw EListUpdateError("ZIP ファイルにパスワードが掛かっています。パスワードの掛かっていない ZIP ファイルか、"
                               "中の CSV ファイルを選んでください。");
    }
    if (status.size > maxMemberBytes) {
        throw EListUpdateError("ZIP ファイルの中の CSV ファイルが大きすぎます（展開すると " + MegaBytes(status.size) +
                               "、上限は " + MegaBytes(maxMemberBytes) + "）。");
    }
    // Packed data lies inside the archive, so it cannot be longer than the whole.
    if (status.comp_size > archiveSize) {
        throw EListUpdateError(std::string(Broken) + "（中身が ZIP ファイルそのものより大きいと書かれています）");
    }
    return status;
}

// The member's bytes; exactly the size its archive claims, or the archive is refused.
std::string ReadMember(zip_t* zip, zip_uint64_t index, std::size_t size) {
    const std::unique_ptr<zip_file_t, ZipFileClose> file(zip_fopen_index(zip, index, 0));
    if (!file) {
        throw EListUpdateError(std::string(Broken) + "（中の CSV ファイルを開けません）");
    }
    // One byte more than claimed, so a member that holds more shows itself.
    std::string bytes(size + 1, '\0');
    std::size_t filled = 0;
    while (filled < bytes.size()) {
        const zip_int64_t got = zip_fread(file.get(), bytes.data() + filled, bytes.size() - filled);
        if (got < 0) {
            throw EListUpdateError(std::string(Broken) + "（中の CSV ファイルを展開できません）");
        }
        if (got == 0) {
            break;
        }
        filled += static_cast<std::size_t>(got);
    }
    // For a claimed size of 10 the buffer holds 11: a member of 12 bytes fills all 11, one of 8
    // stops at 8, and both differ from 10.
    if (filled != size) {
        throw EListUpdateError(std::string(Broken) + "（CSV ファイルの大きさが ZIP ファイルの記録と違います）");
    }
    bytes.resize(size);
    return bytes;
}

} // namespace

Member Read(std::string_view archive, std::size_t maxMemberBytes) {
    const ZipArchive zip = OpenArchive(archive);
    const zip_uint64_t index = CsvMember(zip.get());
    const zip_stat_t status = MemberStat(zip.get(), index, archive.size(), maxMemberBytes);
    Member member;
    member.Bytes = ReadMember(zip.get(), index, static_cast<std::size_t>(status.size));
    // Without a recorded time the field stays empty, so callers must check it before use.
    if (status.valid & ZIP_STAT_MTIME) {
        member.Time = status.mtime;
    }
    return member;
}

} // namespace ZipCsvMember
