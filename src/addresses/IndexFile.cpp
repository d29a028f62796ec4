#include "addresses/IndexFile.h"

#include <cerrno>
#include <dirent.h>
#include <fcntl.h>
#include <filesystem>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

#include "addresses/AddressListError.h"
#include "platform/FileSystem.h"

namespace {

constexpr std::string_view Prefix = "addresses-";
constexpr std::string_view Suffix = ".idx";

class Descriptor {
public:
    explicit Descriptor(int descriptor) : descriptor_(descriptor) {}
    ~Descriptor() {
        if (descriptor_ >= 0) {
            ::close(descriptor_);
        }
    }
    Descriptor(Descriptor&& other) noexcept : descriptor_(std::exchange(other.descriptor_, -1)) {}
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    int Get() const { return descriptor_; }

private:
    int descriptor_;
};

// The index file when it is whole and belongs to the list; nothing otherwise. The index keeps the
// file it checked open and reads it block by block, so the file put in its place or cut short
// later is never read as this one.
std::unique_ptr<AddressIndex> ReadIndex(const std::string& path, const ListIdentity& identity) {
    const int file = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
    struct stat status {};
    if (file < 0) {
        return nullptr;
    }
    // A file another user made or may write is never read: it is built afresh in its place.
    if (::fstat(file, &status) != 0 || !FileSystem::UntrustedReason(status, false).empty() || status.st_size <= 0) {
        ::close(file);
        return nullptr;
    }
    return AddressIndex::FromFile(file, static_cast<std::size_t>(status.st_size), identity);
}

// A whole file in memory that is not cleared first: the read writes every byte that is kept.
struct WholeFile {
    std::unique_ptr<char[]> Bytes;
    std::size_t Size = 0;
    std::string_view Text() const { return {Bytes.get(), Size}; }
};

// The whole list through its open descriptor, so the bytes are those of the identity taken.
WholeFile ReadAll(int descriptor, std::uint64_t size, const std::string& path) {
    WholeFile file{std::make_unique_for_overwrite<char[]>(size), 0};
    while (file.Size < size) {
        const ssize_t got =
            ::pread(descriptor, file.Bytes.get() + file.Size, size - file.Size, static_cast<off_t>(file.Size));
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got < 0) {
            throw FileSystem::OpenError(path, errno);
        }
        if (got == 0) {
            break;
        }
        file.Size += static_cast<std::size_t>(got);
    }
    return file;
}

// The list opened for reading when it keeps the rule for what is read from the data folders (the
// installed list is root's); refused naming it and why otherwise.
Descriptor OpenList(const std::string& path) {
    Descriptor list(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOFOLLOW));
    struct stat status {};
    std::string reason;
    if (list.Get() < 0 && errno == ELOOP) {
        reason = "シンボリックリンクです";
    } else if (list.Get() < 0) {
        throw FileSystem::OpenError(path, errno);
    } else if (::fstat(list.Get(), &status) == 0) {
        reason = FileSystem::UntrustedReason(status, false, FileSystem::Owners::UserOrRoot);
    }
    if (!reason.empty()) {
        throw EAddressListError("郵便番号データ（住所）" + path + " は" + reason +
                                "。安全のため使いません。自分だけが書き込めるファイルにしてください。");
    }
    return list;
}

// The identity in the header of an index file; false when it is no index of this format.
bool IdentityOfFile(int folder, const char* name, ListIdentity& identity) {
    const Descriptor file(::openat(folder, name, O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK));
    if (file.Get() < 0) {
        return false;
    }
    std::string start(AddressIndex::HeaderSize(), '\0');
    const ssize_t got = ::pread(file.Get(), start.data(), start.size(), 0);
    return got == static_cast<ssize_t>(start.size()) && AddressIndex::IdentityOf(start, identity);
}

// Removes the indexes made from earlier versions of this list, and files that are no index of
// this format. The indexes of other lists sharing the folder stay: removing them would only make
// those lists build theirs again at their next use.
void RemoveOtherIndexes(const std::string& folder, const std::string& kept, const ListIdentity& identity) {
    DIR* directory = ::opendir(folder.c_str());
    if (directory == nullptr) {
        return;
    }
    while (const dirent* entry = ::readdir(directory)) {
        const std::string_view name = entry->d_name;
        if (!name.starts_with(Prefix) || !name.ends_with(Suffix) || name == kept) {
            continue;
        }
        ListIdentity other;
        if (!IdentityOfFile(::dirfd(directory), entry->d_name, other) || other.PathHash == identity.PathHash) {
            ::unlinkat(::dirfd(directory), entry->d_name, 0);
        }
    }
    ::closedir(directory);
}

// The list's path as one string whatever way it was named: resolved where it can be.
std::uint64_t PathHash(const std::string& path) {
    std::error_code error;
    const std::filesystem::path resolved = std::filesystem::weakly_canonical(path, error);
    return HashBytes(error ? path : resolved.string());
}

// Keeps the index for the next run, the user's alone; an index that cannot be written is only
// slower to have.
void Keep(const std::string& folder, const std::string& name, std::string_view image, const ListIdentity& identity) {
    FileSystem::MakeFolders(folder);
    try {
        FileSystem::WriteFileAtomic(folder + "/" + name, image, FileSystem::Access::Private);
    } catch (const Exception&) {
        return;
    }
    RemoveOtherIndexes(folder, name, identity);
}

} // namespace

namespace IndexFile {

std::string NameFor(const ListIdentity& identity) {
    return std::string(Prefix) + identity.Name() + std::string(Suffix);
}

Opened Open(const std::string& listPath, const std::string& folder, bool rebuild) {
    const Descriptor list = OpenList(listPath);
    if (const std::string reason = folder.empty() ? "" : FileSystem::UntrustedFolderReason(folder); !reason.empty()) {
        throw EAddressListError("郵便番号データ（住所）の索引のフォルダー " + folder + " は" + reason +
                                "。安全のため使いません。自分だけが書き込めるフォルダーにしてください。");
    }
    ListIdentity identity;
    if (!ListIdentity::OfFile(list.Get(), identity)) {
        throw FileSystem::OpenError(listPath, EINVAL);
    }
    identity.PathHash = PathHash(listPath);
    const std::string name = NameFor(identity);
    if (!folder.empty() && !rebuild) {
        if (std::unique_ptr<AddressIndex> index = ReadIndex(folder + "/" + name, identity)) {
            return {std::move(index), true};
        }
    }
    const WholeFile bytes = ReadAll(list.Get(), identity.Size, listPath);
    auto image = std::make_shared<IndexImage>(AddressIndex::BuildImage(bytes.Text(), listPath, identity));
    if (!folder.empty()) {
        Keep(folder, name, image->View(), identity);
    }
    std::unique_ptr<AddressIndex> index = AddressIndex::FromImage(image, image->View(), identity, true);
    if (!index) {
        throw EAddressListError("郵便番号データ（住所）の索引を作れませんでした。");
    }
    return {std::move(index), false};
}

} // namespace IndexFile
