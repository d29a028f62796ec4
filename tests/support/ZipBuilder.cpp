/*
 * Builds ZIP archives for tests and hands back the written file's bytes. Members are only
 * registered in the loop; libzip compresses, encrypts and writes them in zip_close, after which
 * the file is read back.
 */
#include "ZipBuilder.h"

#include <fstream>
#include <iterator>
#include <stdexcept>
#include <zip.h>

std::string BuildZip(const std::filesystem::path& path, const std::vector<ZipMemberSpec>& members) {
    if (members.empty()) {
        // libzip writes no file for an archive without members: this is the one it would be.
        const std::string empty = "PK\x05\x06" + std::string(18, '\0');
        // The 4-byte signature and 18 zero bytes form a 22-byte end record that counts no entries.
        std::ofstream(path, std::ios::binary) << empty;
        return empty;
    }
    int error = 0;
    zip_t* zip = zip_open(path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    if (zip == nullptr) {
        throw std::runtime_error("cannot create " + path.string());
    }
    for (const ZipMemberSpec& member : members) {
        // The last argument, 0, leaves the buffer with the caller: libzip reads the member's bytes
        // only in zip_close, so they must live until then.
        zip_source_t* source = zip_source_buffer(zip, member.Bytes.data(), member.Bytes.size(), 0);
        const zip_int64_t index = zip_file_add(zip, member.Name.c_str(), source, ZIP_FL_ENC_GUESS);
        if (index < 0) {
            // The archive takes over the source only when the add succeeds, so here it is freed
            // separately.
            zip_source_free(source);
            zip_discard(zip);
            throw std::runtime_error("cannot add " + member.Name);
        }
        zip_set_file_compression(zip, static_cast<zip_uint64_t>(index), ZIP_CM_DEFLATE, 0);
        if (!member.Password.empty() &&
            zip_file_set_encryption(zip, static_cast<zip_uint64_t>(index), ZIP_EM_AES_256, member.Password.c_str()) != 0) {
            zip_discard(zip);
            throw std::runtime_error("cannot encrypt " + member.Name);
        }
        if (member.Time != 0) {
            zip_file_set_mtime(zip, static_cast<zip_uint64_t>(index), member.Time, 0);
        }
    }
    if (zip_close(zip) != 0) {
        // A failed zip_close leaves the archive open, so it still has to be discarded.
        zip_discard(zip);
        throw std::runtime_error("cannot write " + path.string());
    }
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::time_t LocalNoon(int year, int month, int day) {
    // The tm fields count years from 1900 and months from 0, so March 2026 is 126 and 2. The -1
    // lets mktime work out whether summer time applies.
    std::tm date{};
    date.tm_year = year - 1900;
    date.tm_mon = month - 1;
    date.tm_mday = day;
    date.tm_hour = 12;
    date.tm_isdst = -1;
    return std::mktime(&date);
}
