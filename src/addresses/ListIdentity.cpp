/*
 * Builds a fingerprint of an open list file from its fstat fields and two block hashes, and turns
 * the whole fingerprint into a hexadecimal name. The hash of the first block seeds that of the
 * last, so one 64-bit value covers both. PathHash is left alone here, and since Name hashes the
 * whole struct, the caller has to set it before asking for a name.
 */
#include "addresses/ListIdentity.h"

#include <array>
#include <cstdio>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr std::size_t BlockSize = 4096;

// The shifts and odd multiplications can each be undone, so two different inputs never give the
// same output.
std::uint64_t Mix(std::uint64_t value) {
    value ^= value >> 33;
    value *= 0xFF51AFD7ED558CCDULL;
    value ^= value >> 33;
    value *= 0xC4CEB9FE1A85EC53ULL;
    value ^= value >> 33;
    return value;
}

bool ReadBlock(int descriptor, off_t offset, std::size_t size, std::array<char, BlockSize>& block) {
    std::size_t done = 0;
    while (done < size) {
        // pread may return fewer bytes than asked, so reading goes on from done. An end of file or
        // an error before size bytes fails the block; a size of 0 succeeds without a read.
        const ssize_t got = ::pread(descriptor, block.data() + done, size - done, offset + static_cast<off_t>(done));
        if (got <= 0) {
            return false;
        }
        done += static_cast<std::size_t>(got);
    }
    return true;
}

} // namespace

std::uint64_t HashBytes(std::string_view bytes, std::uint64_t seed) {
    // Four independent lanes, so the multiplications overlap.
    std::array<std::uint64_t, 4> lanes{seed ^ 0x9E3779B97F4A7C15ULL, seed + 0x632BE59BD9B4E019ULL,
                                       seed ^ 0x85EBCA77C2B2AE63ULL, seed - 0x27D4EB2F165667C5ULL};
    std::size_t at = 0;
    // Whole strides of 32 bytes go through the lanes and the rest byte by byte below: 70 bytes
    // make two strides and a tail of 6.
    for (; at + 32 <= bytes.size(); at += 32) {
        for (std::size_t lane = 0; lane < 4; ++lane) {
            std::uint64_t word;
            std::memcpy(&word, bytes.data() + at + lane * 8, 8);
            lanes[lane] = (lanes[lane] ^ word) * 0x9FB21C651E98DF25ULL;
            lanes[lane] ^= lanes[lane] >> 29;
        }
    }
    std::uint64_t hash = bytes.size();
    for (const std::uint64_t lane : lanes) {
        hash = Mix(hash ^ lane);
    }
    for (; at < bytes.size(); ++at) {
        hash = (hash ^ static_cast<unsigned char>(bytes[at])) * 0x100000001B3ULL;
    }
    return Mix(hash);
}

bool ListIdentity::OfFile(int descriptor, ListIdentity& identity) {
    struct stat status {};
    if (::fstat(descriptor, &status) != 0 || !S_ISREG(status.st_mode)) {
        return false;
    }
    identity.Device = static_cast<std::uint64_t>(status.st_dev);
    identity.Inode = static_cast<std::uint64_t>(status.st_ino);
    identity.Size = static_cast<std::uint64_t>(status.st_size);
    identity.ModifiedNanoseconds = static_cast<std::uint64_t>(status.st_mtim.tv_sec) * 1000000000ULL +
                                   static_cast<std::uint64_t>(status.st_mtim.tv_nsec);
    identity.ChangedNanoseconds = static_cast<std::uint64_t>(status.st_ctim.tv_sec) * 1000000000ULL +
                                  static_cast<std::uint64_t>(status.st_ctim.tv_nsec);
    std::array<char, BlockSize> block{};
    const std::size_t first = std::min<std::uint64_t>(identity.Size, BlockSize);
    if (!ReadBlock(descriptor, 0, first, block)) {
        return false;
    }
    std::uint64_t hash = HashBytes(std::string_view(block.data(), first));
    // The last block is as long as the first, so the offset cannot go below 0. A file of 5000
    // bytes is read at 0 and at 904, the blocks overlapping; one under 4096 bytes is hashed whole
    // twice.
    const std::size_t last = first;
    if (!ReadBlock(descriptor, static_cast<off_t>(identity.Size - last), last, block)) {
        return false;
    }
    identity.BlockHash = HashBytes(std::string_view(block.data(), last), hash);
    return true;
}

std::string ListIdentity::Name() const {
    // Hashing the raw bytes works because the fields are all 64-bit integers with no padding
    // between them; padding could give equal identities different names.
    const std::uint64_t hash =
        HashBytes(std::string_view(reinterpret_cast<const char*>(this), sizeof(ListIdentity)), 0x6D696C746561ULL);
    char text[17];
    std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(hash));
    return text;
}
