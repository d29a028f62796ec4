#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// What tells one list file from another without reading it whole: where it lies (device, inode),
// its size, its modification and change times, and a hash of its first and last blocks. The
// change time catches a file rewritten in place with the same size and its modification time put
// back (which no one can set); the hash of the first and last 4 KiB, a file rewritten within the
// same tick of the clock, where the rewrite changes one of those two blocks.
struct ListIdentity {
    std::uint64_t Device = 0;
    std::uint64_t Inode = 0;
    std::uint64_t Size = 0;
    std::uint64_t ModifiedNanoseconds = 0;
    std::uint64_t ChangedNanoseconds = 0;
    std::uint64_t BlockHash = 0;
    // A hash of the list's path (resolved), set by whoever opened it: the index of an earlier
    // version of the same list is told from that of another list sharing the cache folder.
    std::uint64_t PathHash = 0;

    bool operator==(const ListIdentity&) const = default;

    // Of the open file; false when it cannot be examined.
    static bool OfFile(int descriptor, ListIdentity& identity);
    // A short name for files made from this list: 16 hexadecimal digits.
    std::string Name() const;
};

// A fast 64-bit hash of bytes, for checksums of the program's own files (not for security).
std::uint64_t HashBytes(std::string_view bytes, std::uint64_t seed = 0);
