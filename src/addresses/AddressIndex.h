#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "addresses/AddressList.h"
#include "addresses/ListIdentity.h"
#include "platform/Exception.h"

// A block of an index kept on disk does not match its checksum: the file was damaged after it was
// written. The index must not be read further; its list is read afresh.
class EIndexDamaged : public Exception {
public:
    using Exception::Exception;
    const char* ClassName() const noexcept override { return "EIndexDamaged"; }
};

// A block built in memory.
struct IndexImage {
    std::unique_ptr<char[]> Bytes;
    std::size_t Size = 0;
    std::string_view View() const { return {Bytes.get(), Size}; }
};

// The list of ordinary postal codes as one block of bytes that is read where it lies (held in
// memory, or read from its file block by block into memory of the process's own): the places in
// the list's order, the places ordered by code, the cities with their search keys, the town areas'
// search keys ordered within each city, and one table of strings. Every reference is checked before
// use, so a damaged block gives empty text, never a read outside it. The header and a table of
// checksums, one per block of 4 KiB, are checked at opening; each block is read and checked the
// first time it is used, so a lookup reads and checks only the few blocks it needs. A block that
// does not match, or that its file no longer holds (cut short since), throws EIndexDamaged. The
// file is read, never mapped: a file mapped and then cut short kills the process that reads it.
class AddressIndex {
public:
    static constexpr std::uint32_t NoString = 0xFFFFFFFF;

    struct Place {
        std::uint32_t Code;
        std::uint32_t City;
        std::uint32_t Town;
        std::uint32_t Base;
        std::uint32_t Note;
        std::uint32_t ReadingTown;
        std::uint32_t TownKey;
        std::uint32_t BuildingKey;
        std::uint32_t RangeFirst;
        std::uint32_t SubAreaFirst;
        std::uint16_t RangeCount;
        std::uint16_t SubAreaCount;
        std::uint8_t Kind;
        std::uint8_t NoteKind;
        std::uint8_t Padding[2];
    };
    struct City {
        std::uint32_t Prefecture;
        std::uint32_t Name;
        std::uint32_t ReadingPrefecture;
        std::uint32_t ReadingName;
        std::uint32_t TownFirst;
        std::uint32_t TownCount;
    };
    // A search key: a city's name or a town area's, and what it leads to.
    struct Key {
        std::uint32_t Text;
        std::uint32_t Target;
    };
    struct Range {
        std::uint32_t From;
        std::uint32_t To;
    };

    // Builds the block from the list's bytes, read as ReadAddressRecords reads them (and throwing
    // as it throws, naming shownPath). The list is read in parts of about partBytes, each with its
    // own table of strings, on up to `threads` threads (0: as many as the processors the process may
    // run on, up to 4, and only for a list long enough to be worth them); the block is the same
    // whatever their number.
    static constexpr std::size_t PartBytes = 512 * 1024;
    static IndexImage BuildImage(std::string_view listBytes, const std::string& shownPath, const ListIdentity& identity,
                                 std::size_t threads = 0, std::size_t partBytes = PartBytes);
    // Checks the block's header, size and table of checksums; nothing when it is not a whole index
    // of this format for the list of that identity. The blocks are checked as they are read, unless
    // the image was just built in this process (checked).
    static std::unique_ptr<AddressIndex> FromImage(std::shared_ptr<const void> owner, std::string_view image,
                                                   const ListIdentity& identity, bool checked = false);
    // The same for an index file of that size open for reading, which the index keeps open (and
    // closes) whether or not it is taken: its header and table of checksums are read now, each
    // block the first time it is used.
    static std::unique_ptr<AddressIndex> FromFile(int descriptor, std::size_t size, const ListIdentity& identity);
    ~AddressIndex();
    // The identity of the list an index was made from, read from the start of its block (at least
    // HeaderSize() bytes); false when they are not the start of an index of this format.
    static bool IdentityOf(std::string_view start, ListIdentity& identity);
    static std::size_t HeaderSize();

    // Every accessor below checks the blocks it reads and throws EIndexDamaged for a damaged one.
    std::size_t PlaceCount() const { return places_.size(); }
    // The place at a position; an empty place (code 0) outside the places.
    const Place& PlaceRecord(std::uint32_t at) const;
    // The places ordered by code: the position of the place at that rank; none past the end.
    std::uint32_t PlaceByCode(std::size_t rank) const;
    std::size_t CodeOrderSize() const { return codeOrder_.size(); }
    std::span<const City> Cities() const { return Checked(cities_); }
    std::span<const Key> CityKeys() const { return Checked(cityKeys_); }
    // The keys of a city's town areas (Target: a place); the key of the places that name no town
    // area is empty and sorts first. Empty when the city's keys lie outside the index.
    std::span<const Key> TownKeysOf(const City& city) const;
    std::span<const std::uint32_t> Prefectures() const { return Checked(prefectures_); }
    std::span<const Range> RangesOf(const Place& place) const;
    std::span<const std::uint32_t> SubAreasOf(const Place& place) const;
    std::string_view String(std::uint32_t reference) const;
    const City* CityOf(const Place& place) const;
    std::size_t ImageSize() const { return image_.size(); }

private:
    AddressIndex() = default;
    // Checks the blocks holding these bytes of the image the first time they are read; inline for
    // the common case of one block already checked, as every read of a lookup passes here.
    void Check(const void* from, std::size_t size) const {
        if (size == 0) {
            return;
        }
        const auto start = static_cast<std::size_t>(static_cast<const char*>(from) - body_);
        const std::size_t first = start >> BlockShift;
        const std::size_t last = (start + size - 1) >> BlockShift;
        if (first == last && blocks_[first].load(std::memory_order_acquire) == Ready) {
            return;
        }
        CheckBlocks(first, last);
    }
    void CheckBlocks(std::size_t first, std::size_t last) const;
    // Reads the block from the file where there is one, and checks it against its checksum.
    bool LoadBlock(std::size_t block) const;
    template <typename T> std::span<const T> Checked(std::span<const T> items) const {
        Check(items.data(), items.size_bytes());
        return items;
    }

    std::shared_ptr<const void> owner_;
    std::string_view image_;
    // The body is checked in blocks of 4 KiB.
    static constexpr unsigned BlockShift = 12;
    const char* body_ = nullptr;
    std::size_t bodySize_ = 0;
    std::span<const std::uint64_t> blockSums_;
    // A block is read and checked by the one thread that moves it from Unread to Reading; the
    // others wait until it is Ready, or back to Unread when it proved damaged.
    enum BlockState : std::uint8_t { Unread, Reading, Ready };
    std::unique_ptr<std::atomic<std::uint8_t>[]> blocks_;
    // The index file the blocks are read from, and where they go; none for an image in memory.
    int file_ = -1;
    std::size_t fileBodyOffset_ = 0;
    char* loadedBody_ = nullptr;
    std::span<const Place> places_;
    std::span<const std::uint32_t> codeOrder_;
    std::span<const City> cities_;
    std::span<const Key> cityKeys_;
    std::span<const Key> townKeys_;
    std::span<const std::uint32_t> prefectures_;
    std::span<const Range> ranges_;
    std::span<const std::uint32_t> subAreas_;
    std::string_view strings_;
};
