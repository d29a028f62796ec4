/*
 * Turns lookups in the postal address list into Answer tables. Both queries start from a prepared
 * Answer, reach the list through Book() and add one row per place found. The list is opened on
 * first use and kept in book_ for later calls. Failure to open it leaves the queries as an
 * exception, while BookIfPresent() turns an Exception into null.
 */
#include "AddressAnswers.h"

#include "addresses/AddressListError.h"
#include "datastore/AddressListLocation.h"

namespace {

// Zero-based position of the last value in Columns() and the last name in ColumnNames(). A column
// inserted before it shifts this index, so all three must change together.
constexpr std::size_t ConfidenceColumn = 9;

std::vector<std::string> Columns(const AddressPlace& place, std::string confidence) {
    return {place.Code, place.Prefecture,        place.City,        place.Town,        place.TownBase,
            place.Note, place.ReadingPrefecture, place.ReadingCity, place.ReadingTown, std::move(confidence)};
}

Answer MakeAnswer(std::string operation, std::string argumentName, std::string argument) {
    Answer answer;
    answer.Operation = std::move(operation);
    answer.Arguments = {{std::move(argumentName), std::move(argument)}};
    answer.ColumnNames = AddressAnswers::ColumnNames();
    answer.NumberColumns = {ConfidenceColumn};
    return answer;
}

std::string NoListMessage(const DataLocation& location) {
    const std::string folder = location.ListPath.has_parent_path() ? location.ListPath.parent_path().string() : ".";
    return "郵便番号データ（住所）がありません。日本郵便の KEN_ALL.CSV（ken_all.zip の中身）か "
           "utf_ken_all.csv を " +
           folder +
           " に置いてください。(the list of ordinary postal codes is missing: put Japan Post's KEN_ALL.CSV or "
           "utf_ken_all.csv into " +
           folder + ")";
}

} // namespace

const std::vector<std::string>& AddressAnswers::ColumnNames() {
    static const std::vector<std::string> names{
        "code", "prefecture",         "city",         "town",         "town_base",
        "note", "reading_prefecture", "reading_city", "reading_town", "confidence"};
    return names;
}

const AddressBook& AddressAnswers::Book() {
    if (!book_) {
        // First, as it refuses the user's folders when they cannot be trusted.
        const std::string folder = AddressIndexFolder(location_);
        const std::string list = AddressListPath(location_);
        if (list.empty()) {
            throw EAddressListError(NoListMessage(location_));
        }
        // Assigned only once Open has returned, so a throw leaves book_ null and the next call
        // tries again.
        book_ = std::make_unique<AddressBook>(AddressBook::Open(list, folder));
    }
    return *book_;
}

const AddressBook* AddressAnswers::BookIfPresent() {
    if (!bookTried_) {
        // Set before the attempt, so that a failure also counts and later calls here return null
        // without reopening the list.
        bookTried_ = true;
        try {
            Book();
        } catch (const Exception&) {
            book_.reset();
        }
    }
    return book_.get();
}

Answer AddressAnswers::Area(const std::string& code) {
    Answer answer = MakeAnswer("area", "code", code);
    answer.TextColumns = {0, 1, 2, 3};
    for (const AddressPlace& place : Book().Places(code)) {
        // Places come from the code itself rather than from a text match, so each row gets the
        // fixed confidence 100.
        answer.Items.push_back(Columns(place, "100"));
    }
    answer.Found = !answer.Items.empty();
    return answer;
}

Answer AddressAnswers::Address(const std::string& text) {
    Answer answer = MakeAnswer("address", "address", text);
    answer.TextColumns = {0, 1, 2, 3, ConfidenceColumn};
    if (const std::optional<AddressMatch> match = Book().Find(text)) {
        answer.Items.push_back(Columns(match->Place, std::to_string(match->Confidence)));
        // Candidates and their confidences are paired by index, so the second vector must be at
        // least as long as the first. A match with two candidates gives three rows, the best place
        // first.
        for (std::size_t i = 0; i < match->Candidates.size(); ++i) {
            answer.Items.push_back(Columns(match->Candidates[i], std::to_string(match->CandidateConfidences[i])));
        }
    }
    answer.Found = !answer.Items.empty();
    return answer;
}
