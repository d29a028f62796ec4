/*
 * Finds the two published archives of ordinary codes in the folder of the real business list, and
 * unpacks such an archive for a test. Both paths come from RealListPath(), so they follow that
 * list wherever the build places it.
 */
#include "RealAddressLists.h"

#include <stdexcept>
#include <zip.h>

#include "FileBytes.h"
#include "RealList.h"

const std::filesystem::path& RealKenAllZip() {
    static const std::filesystem::path path = RealListPath().parent_path() / "ken_all-2026-03-31.zip";
    return path;
}

const std::filesystem::path& RealUtfKenAllZip() {
    static const std::filesystem::path path = RealListPath().parent_path() / "utf_ken_all-2026-03-31.zip";
    return path;
}

bool HasRealAddressLists() {
    return std::filesystem::exists(RealKenAllZip()) && std::filesystem::exists(RealUtfKenAllZip());
}

std::filesystem::path ExtractOnlyMember(const std::filesystem::path& zip, const std::filesystem::path& folder) {
    int error = 0;
    zip_t* archive = zip_open(zip.c_str(), ZIP_RDONLY, &error);
    if (archive == nullptr) {
        throw std::runtime_error("cannot open " + zip.string());
    }
    zip_stat_t status;
    zip_stat_init(&status);
    std::string bytes;
    std::string name;
    if (zip_stat_index(archive, 0, 0, &status) == 0) {
        name = status.name;
        bytes.resize(status.size);
        if (zip_file_t* member = zip_fopen_index(archive, 0, 0); member != nullptr) {
            const zip_int64_t got = zip_fread(member, bytes.data(), bytes.size());
            // A failed read gives a negative count, which becomes an empty string here and so ends
            // in the throw below, as does an archive without a readable first entry.
            bytes.resize(got < 0 ? 0 : static_cast<std::size_t>(got));
            zip_fclose(member);
        }
    }
    zip_close(archive);
    // A slash in the name would carry the write into another folder than the one given.
    if (name.empty() || name.find('/') != std::string::npos || bytes.empty()) {
        throw std::runtime_error("unexpected member in " + zip.string());
    }
    const std::filesystem::path path = folder / name;
    WriteBytes(path, bytes);
    return path;
}
