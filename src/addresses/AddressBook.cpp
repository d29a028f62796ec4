#include "addresses/AddressBook.h"

#include "addresses/AddressFinder.h"
#include "addresses/IndexFile.h"

AddressBook::AddressBook(std::unique_ptr<AddressIndex> index, bool reused)
    : index_(std::move(index)), reused_(reused) {}
AddressBook::AddressBook(AddressBook&&) noexcept = default;
AddressBook& AddressBook::operator=(AddressBook&&) noexcept = default;
AddressBook::~AddressBook() = default;

AddressBook AddressBook::Open(const std::string& listPath, const std::string& cacheFolder) {
    IndexFile::Opened opened = IndexFile::Open(listPath, cacheFolder);
    return AddressBook(std::move(opened.Index), opened.Reused);
}

std::vector<AddressPlace> AddressBook::Places(std::string_view code) const {
    return AddressFinder::Places(*index_, code);
}

std::optional<AddressMatch> AddressBook::Find(std::string_view utf8Address) const {
    return AddressFinder::Find(*index_, utf8Address);
}

std::size_t AddressBook::Size() const {
    return index_->Places().size();
}

bool AddressBook::IndexReused() const {
    return reused_;
}

AddressPlace AddressBook::PlaceAt(std::size_t at) const {
    return AddressFinder::PlaceAt(*index_, static_cast<std::uint32_t>(at));
}
