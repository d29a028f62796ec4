#pragma once

#include <cstddef>
#include <memory>
#include <string>

#include "Answer.h"
#include "addresses/AddressBook.h"
#include "platform/StringList.h"
#include "search/BothListsSearch.h"
#include "search/EstablishmentIndex.h"

// The search for the tool, over the establishment list the session loaded and, where there is one,
// the list of ordinary places: the establishments' search data is built at the first search and
// keeps its own copy of the list. Each answer item is one establishment with every field of the
// list and its whole address, or one place in the same columns (no name), made as it is written,
// so an answer holds no more than the places of its hits. The kind column says 事業所, 私書箱 or
// 地域; text output shows code, name, address and handling office, and the kind where places take
// part in the search.
class SearchAnswers {
public:
    // The list must stay unchanged until the first search; the book, when given, must outlive this.
    explicit SearchAnswers(const StringList& lines, const AddressBook* book = nullptr) : lines_(lines), book_(book) {}

    void SetAddressBook(const AddressBook* book) { book_ = book; }

    // Words separated by blanks; prefecture empty for all; limit 0 for every match.
    Answer Search(const std::string& words, const std::string& prefecture = {}, std::size_t limit = 0,
                  SearchKind kind = SearchKind::All);
    // One search of the lists, building only the search data that this query needs.
    static Answer SearchOnce(const StringList& lines, const AddressBook* book, const std::string& words,
                             const std::string& prefecture = {}, std::size_t limit = 0,
                             SearchKind kind = SearchKind::All);

private:
    static Answer AnswerFrom(const std::shared_ptr<const EstablishmentIndex>& index, const AddressBook* book,
                             const std::string& words, const std::string& prefecture, std::size_t limit,
                             SearchKind kind);

    const StringList& lines_;
    const AddressBook* book_;
    std::shared_ptr<const EstablishmentIndex> index_;
};
