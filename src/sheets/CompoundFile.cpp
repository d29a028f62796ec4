#include "sheets/CompoundFile.h"

#include <algorithm>
#include <cstdint>
#include <string>

namespace {

constexpr std::string_view Magic = "\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1";
constexpr std::size_t HeaderBytes = 512;
constexpr std::size_t EntryBytes = 128;
// The header lists the first 109 sectors of the allocation table, enough for a directory near the
// start, where writers put it; a chain running further, or round in a loop, is not followed.
constexpr std::size_t HeaderTableSectors = 109;
constexpr std::size_t MaxDirectorySectors = 4096;
constexpr std::uint32_t LastSector = 0xFFFFFFFAu;

std::uint32_t Read32(std::string_view bytes, std::size_t at) {
    if (at + 4 > bytes.size()) {
        return 0xFFFFFFFFu;
    }
    std::uint32_t value = 0;
    for (std::size_t i = 4; i-- > 0;) {
        value = value << 8 | static_cast<unsigned char>(bytes[at + i]);
    }
    return value;
}

class Directory {
public:
    explicit Directory(std::string_view bytes) : bytes_(bytes) {
        const unsigned shift = static_cast<unsigned char>(bytes_[0x1E]) | static_cast<unsigned char>(bytes_[0x1F]) << 8;
        sectorBytes_ = shift == 9 || shift == 12 ? std::size_t{1} << shift : 0;
    }

    // The name of every entry the directory's chain reaches, as ASCII (other characters dropped).
    template <typename Visit> void EachName(const Visit& visit) const {
        std::uint32_t sector = Read32(bytes_, 0x30);
        for (std::size_t seen = 0; sectorBytes_ != 0 && sector < LastSector && seen < MaxDirectorySectors; ++seen) {
            const std::size_t start = (static_cast<std::size_t>(sector) + 1) * sectorBytes_;
            for (std::size_t entry = start; entry + EntryBytes <= std::min(start + sectorBytes_, bytes_.size());
                 entry += EntryBytes) {
                visit(NameAt(entry));
            }
            sector = Next(sector);
        }
    }

private:
    std::string NameAt(std::size_t entry) const {
        const std::size_t length = std::min<std::size_t>(Read32(bytes_, entry + 64) & 0xFFFF, 64);
        std::string name;
        for (std::size_t i = 0; i + 1 < length; i += 2) {
            if (bytes_[entry + i + 1] == 0 && bytes_[entry + i] != 0) {
                name += bytes_[entry + i];
            }
        }
        return name;
    }

    std::uint32_t Next(std::uint32_t sector) const {
        const std::size_t perSector = sectorBytes_ / 4;
        const std::size_t tableIndex = sector / perSector;
        if (tableIndex >= HeaderTableSectors) {
            return LastSector;
        }
        const std::uint32_t tableSector = Read32(bytes_, 0x4C + tableIndex * 4);
        if (tableSector >= LastSector) {
            return LastSector;
        }
        return Read32(bytes_, (static_cast<std::size_t>(tableSector) + 1) * sectorBytes_ + (sector % perSector) * 4);
    }

    std::string_view bytes_;
    std::size_t sectorBytes_ = 0;
};

} // namespace

namespace CompoundFile {

Kind Identify(std::string_view bytes) {
    if (!bytes.starts_with(Magic) || bytes.size() < HeaderBytes) {
        return bytes.starts_with(Magic) ? Kind::Other : Kind::None;
    }
    bool encryptionInfo = false;
    bool encryptedPackage = false;
    bool workbook = false;
    Directory(bytes).EachName([&](const std::string& name) {
        encryptionInfo = encryptionInfo || name == "EncryptionInfo";
        encryptedPackage = encryptedPackage || name == "EncryptedPackage";
        workbook = workbook || name == "Workbook" || name == "Book";
    });
    if (encryptionInfo && encryptedPackage) {
        return Kind::EncryptedWorkbook;
    }
    return workbook ? Kind::LegacyWorkbook : Kind::Other;
}

} // namespace CompoundFile
