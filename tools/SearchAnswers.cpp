#include "SearchAnswers.h"

#include <string_view>
#include <vector>

namespace {

// The whole address follows the list's fields.
constexpr std::string_view AddressColumn = "address";
constexpr std::size_t AddressIndex = Establishment::FieldCount;

constexpr const char* OnlyLegalFormsText =
    "「株式会社」などの法人の種類は名前から除いて探すため、それだけでは見つかりません。名前の語句も入れてください。"
    "(legal forms alone find nothing: add a word of the name)";

std::vector<std::string> ColumnNames() {
    std::vector<std::string> names(Establishment::FieldNames.begin(), Establishment::FieldNames.end());
    names.emplace_back(AddressColumn);
    return names;
}

std::vector<std::string> Columns(const Establishment& establishment) {
    std::vector<std::string> columns(establishment.Fields.begin(), establishment.Fields.end());
    columns.push_back(establishment.Address());
    return columns;
}

} // namespace

Answer SearchAnswers::Search(const std::string& words, const std::string& prefecture, std::size_t limit) {
    if (!index_) {
        index_ = std::make_shared<const EstablishmentIndex>(lines_);
    }
    return AnswerFrom(index_, words, prefecture, limit);
}

Answer SearchAnswers::SearchOnce(const StringList& lines, const std::string& words, const std::string& prefecture,
                                 std::size_t limit) {
    return AnswerFrom(std::make_shared<const EstablishmentIndex>(EstablishmentIndex::ForQuery(lines, words)), words,
                      prefecture, limit);
}

Answer SearchAnswers::AnswerFrom(const std::shared_ptr<const EstablishmentIndex>& index, const std::string& words,
                                 const std::string& prefecture, std::size_t limit) {
    Answer answer;
    answer.Operation = "search";
    answer.Arguments = {{"words", words}};
    if (!prefecture.empty()) {
        answer.Arguments.emplace_back("prefecture", prefecture);
    }
    answer.ColumnNames = ColumnNames();
    answer.TextColumns = {Establishment::Code, Establishment::Name, AddressIndex, Establishment::HandlingOffice};
    const SearchResult result = index->Search(words, {prefecture, limit});
    answer.MadeItemCount = result.Hits.size();
    answer.MakeItem = [index, hits = result.Hits](std::size_t item) {
        return Columns(index->Record(hits[item].Record));
    };
    answer.Found = answer.MadeItemCount != 0;
    if (result.OnlyLegalForms) {
        answer.WhyNothing = OnlyLegalFormsText;
    }
    return answer;
}
