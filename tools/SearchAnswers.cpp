/*
 * Turns a search over establishments and ordinary places into an Answer whose rows share one
 * column layout. Both public searches settle which establishment index to use and hand it to
 * AnswerFrom, which runs the search at once but leaves each row to a callback. That callback
 * shares ownership of the index and the hits, while the address book stays a plain pointer that
 * must outlive the answer.
 */
#include "SearchAnswers.h"

#include <string_view>
#include <vector>

#include "search/PlaceSearch.h"

namespace {

// The whole address follows the list's fields.
constexpr std::string_view AddressColumn = "address";
// Place rows write the address at this position, while establishment rows and the column names
// append it, so the three agree only while the field arrays hold exactly FieldCount entries.
constexpr std::size_t AddressColumnAt = Establishment::FieldCount;

constexpr const char* OnlyLegalFormsText =
    "「株式会社」などの法人の種類は名前から除いて探すため、それだけでは見つかりません。名前の語句も入れてください。"
    "(legal forms alone find nothing: add a word of the name)";

constexpr std::string_view OfficeKind = "事業所";
constexpr std::string_view BoxKind = "私書箱";
constexpr std::string_view AreaKind = "地域";
// The list's kind field: 1 for a post-office box.
constexpr std::string_view BoxField = "1";

std::vector<std::string> ColumnNames() {
    std::vector<std::string> names(Establishment::FieldNames.begin(), Establishment::FieldNames.end());
    names.emplace_back(AddressColumn);
    return names;
}

std::vector<std::string> Columns(const Establishment& establishment) {
    std::vector<std::string> columns(establishment.Fields.begin(), establishment.Fields.end());
    columns.push_back(establishment.Address());
    // Replaces the raw field in the copy: "1" becomes 私書箱, and any other value, an empty one
    // included, becomes 事業所.
    columns[Establishment::Kind] = std::string(establishment[Establishment::Kind] == BoxField ? BoxKind : OfficeKind);
    return columns;
}

std::vector<std::string> Columns(const AddressPlace& place) {
    // Columns not set below, the name among them, stay empty, so a place row is as wide as an
    // establishment row.
    std::vector<std::string> columns(Establishment::FieldCount + 1);
    columns[Establishment::Reading] = place.ReadingPrefecture + place.ReadingCity + place.ReadingTown;
    columns[Establishment::Prefecture] = place.Prefecture;
    columns[Establishment::City] = place.City;
    columns[Establishment::TownArea] = place.Town;
    columns[Establishment::Code] = place.Code;
    columns[Establishment::Kind] = std::string(AreaKind);
    columns[AddressColumnAt] = place.Prefecture + place.City + place.Town;
    return columns;
}

} // namespace

Answer SearchAnswers::Search(const std::string& words, const std::string& prefecture, std::size_t limit,
                             SearchKind kind) {
    // An area search leaves the index null; a later search of another kind still builds it, and
    // searches after that reuse it.
    if (!index_ && kind != SearchKind::Area) {
        index_ = std::make_shared<const EstablishmentIndex>(lines_);
    }
    return AnswerFrom(index_, book_, words, prefecture, limit, kind);
}

Answer SearchAnswers::SearchOnce(const StringList& lines, const AddressBook* book, const std::string& words,
                                 const std::string& prefecture, std::size_t limit, SearchKind kind) {
    std::shared_ptr<const EstablishmentIndex> index;
    if (kind != SearchKind::Area) {
        // Built from these words, this index serves one query only and is not kept for another.
        index = std::make_shared<const EstablishmentIndex>(EstablishmentIndex::ForQuery(lines, words));
    }
    return AnswerFrom(index, book, words, prefecture, limit, kind);
}

Answer SearchAnswers::AnswerFrom(const std::shared_ptr<const EstablishmentIndex>& index, const AddressBook* book,
                                 const std::string& words, const std::string& prefecture, std::size_t limit,
                                 SearchKind kind) {
    Answer answer;
    answer.Operation = "search";
    answer.Arguments = {{"words", words}};
    if (!prefecture.empty()) {
        answer.Arguments.emplace_back("prefecture", prefecture);
    }
    answer.ColumnNames = ColumnNames();
    answer.TextColumns = {Establishment::Code, Establishment::Name, AddressColumnAt, Establishment::HandlingOffice};
    const bool withPlaces = book != nullptr && kind != SearchKind::Office;
    if (withPlaces) {
        answer.TextColumns.push_back(Establishment::Kind);
    }
    // Needed only while Search runs: the rows are read later from the book itself.
    const std::shared_ptr<const PlaceSearch> places = withPlaces ? std::make_shared<const PlaceSearch>(*book) : nullptr;
    const BothListsSearch search(index.get(), places.get());
    auto result = std::make_shared<const BothListsResult>(search.Search(words, {prefecture, limit}, kind));
    answer.MadeItemCount = result->Hits.size();
    // Captured by value because rows are made after this function has returned; references to its
    // locals would dangle.
    answer.MakeItem = [index, book, result](std::size_t item) {
        const BothListsHit& hit = result->Hits[item];
        switch (hit.List) {
        case BothListsHit::From::Establishment:
            return Columns(index->Record(hit.Record));
        case BothListsHit::From::Place:
            return Columns(book->PlaceAt(hit.Record));
        case BothListsHit::From::AddressMatch:
            // This hit's row comes from the result's single Address, not from a record number.
            break;
        }
        return Columns(result->Address->Place);
    };
    answer.Found = answer.MadeItemCount != 0;
    // A search that has hits gets no explanation, even when the flag is set.
    if (result->OnlyLegalForms && !answer.Found) {
        answer.WhyNothing = OnlyLegalFormsText;
    }
    return answer;
}
