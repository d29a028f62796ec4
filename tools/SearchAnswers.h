#pragma once

#include <cstddef>
#include <memory>
#include <string>

#include "Answer.h"
#include "platform/StringList.h"
#include "search/EstablishmentIndex.h"

// The establishment search for the tool, over the list the session loaded: the search data is
// built at the first search and keeps its own copy of the list. Each answer item is one
// establishment with every field of the list and its whole address, made as it is written, so an
// answer holds no more than the places of its hits; text output shows its code, name, address and
// handling office.
class SearchAnswers {
public:
    // The list must stay unchanged until the first search.
    explicit SearchAnswers(const StringList& lines) : lines_(lines) {}

    // Words separated by blanks; prefecture empty for all; limit 0 for every match.
    Answer Search(const std::string& words, const std::string& prefecture = {}, std::size_t limit = 0);
    // One search of the list, building only the search data that this query needs.
    static Answer SearchOnce(const StringList& lines, const std::string& words, const std::string& prefecture = {},
                             std::size_t limit = 0);

private:
    static Answer AnswerFrom(const std::shared_ptr<const EstablishmentIndex>& index, const std::string& words,
                             const std::string& prefecture, std::size_t limit);

    const StringList& lines_;
    std::shared_ptr<const EstablishmentIndex> index_;
};
