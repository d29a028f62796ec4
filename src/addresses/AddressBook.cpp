/*
 * Answers postal-code and address questions from one shared index and replaces that index when a
 * block of it proves damaged. Open fills a State, and the lookups hand a lambda to Ask, which runs
 * it on the index from Current and, after EIndexDamaged, calls Rebuild and runs it once more. The
 * State's mutex guards Index and Reused but is not held while a question runs.
 */
#include "addresses/AddressBook.h"

#include <mutex>

#include "addresses/AddressFinder.h"
#include "addresses/IndexFile.h"

struct AddressBook::State {
    std::string ListPath;
    std::string CacheFolder;
    std::mutex Mutex;
    // Replaced as a whole when the kept index proves damaged; readers hold their own reference.
    std::shared_ptr<const AddressIndex> Index;
    bool Reused = false;

    std::shared_ptr<const AddressIndex> Current() {
        const std::lock_guard lock(Mutex);
        return Index;
    }
    // Builds the index afresh unless another thread already replaced the damaged one.
    void Rebuild(const std::shared_ptr<const AddressIndex>& damaged) {
        // Held through the whole build, so threads calling Current wait for the new index. If the
        // build throws, Index keeps its old value.
        const std::lock_guard lock(Mutex);
        // Comparing pointers is enough: the caller still holds the damaged index, so a new one
        // cannot have its address.
        if (Index == damaged) {
            Index = IndexFile::Open(ListPath, CacheFolder, true).Index;
            Reused = false;
        }
    }
};

AddressBook::AddressBook(std::unique_ptr<State> state) : state_(std::move(state)) {}
// Defaulted here, where State is complete, as the unique_ptr needs. A moved-from book has no State
// and must not be queried.
AddressBook::AddressBook(AddressBook&&) noexcept = default;
AddressBook& AddressBook::operator=(AddressBook&&) noexcept = default;
AddressBook::~AddressBook() = default;

AddressBook AddressBook::Open(const std::string& listPath, const std::string& cacheFolder) {
    IndexFile::Opened opened = IndexFile::Open(listPath, cacheFolder);
    auto state = std::make_unique<State>();
    state->ListPath = listPath;
    state->CacheFolder = cacheFolder;
    state->Index = std::move(opened.Index);
    state->Reused = opened.Reused;
    return AddressBook(std::move(state));
}

template <typename Question> auto AddressBook::Ask(const Question& question) const {
    // This reference keeps the index alive if another thread replaces it meanwhile.
    const std::shared_ptr<const AddressIndex> index = state_->Current();
    try {
        return question(*index);
    } catch (const EIndexDamaged&) {
        state_->Rebuild(index);
    }
    // A freshly built index is held in memory and checked: it cannot prove damaged.
    return question(*state_->Current());
}

std::vector<AddressPlace> AddressBook::Places(std::string_view code) const {
    return Ask([code](const AddressIndex& index) { return AddressFinder::Places(index, code); });
}

std::optional<AddressMatch> AddressBook::Find(std::string_view utf8Address,
                                              std::span<const FormerCityName> former) const {
    return Ask(
        [utf8Address, former](const AddressIndex& index) { return AddressFinder::Find(index, utf8Address, former); });
}

std::size_t AddressBook::Size() const {
    return state_->Current()->PlaceCount();
}

bool AddressBook::IndexReused() const {
    const std::lock_guard lock(state_->Mutex);
    return state_->Reused;
}

AddressPlace AddressBook::PlaceAt(std::size_t at) const {
    return Ask(
        [at](const AddressIndex& index) { return AddressFinder::PlaceAt(index, static_cast<std::uint32_t>(at)); });
}

// A reader that gathers results must reset them when it starts: 500 places counted before the
// damage would otherwise count twice.
void AddressBook::Read(const std::function<void(const AddressIndex&)>& reader) const {
    Ask([&reader](const AddressIndex& index) {
        reader(index);
        return true;
    });
}
