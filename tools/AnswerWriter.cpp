/*
 * Turns one answer at a time into text or JSON on the stream. Write picks the form, and both forms
 * walk the items through ForEachItem, so an item made on demand is written and dropped before the
 * next one is made. Text picks and joins columns; JSON builds a small object per item and writes
 * the brackets around the items by hand.
 */
#include "AnswerWriter.h"

#include <algorithm>

#include <nlohmann/json.hpp>

namespace {

using Json = nlohmann::ordered_json;

std::string JoinWithTabs(const std::vector<std::string>& parts) {
    std::string joined;
    for (std::size_t i = 0; i < parts.size(); ++i) {
        if (i != 0) {
            joined += '\t';
        }
        joined += parts[i];
    }
    return joined;
}

std::vector<std::string> TextColumns(const Answer& answer, const std::vector<std::string>& item) {
    if (answer.TextColumns.empty()) {
        return item;
    }
    std::vector<std::string> shown;
    for (const std::size_t column : answer.TextColumns) {
        // A listed column that the item lacks still takes its place as an empty text, so the later
        // columns keep their positions.
        shown.push_back(column < item.size() ? item[column] : std::string());
    }
    return shown;
}

Json NumberOrNull(const std::string& text) {
    // At most nine digits pass, so std::stoi cannot overflow: 999999999 fits a 32-bit int. Longer
    // or non-digit text becomes null, and leading zeros are lost, so "0012" becomes 12.
    if (text.empty() || text.size() > 9 || text.find_first_not_of("0123456789") != std::string::npos) {
        return nullptr;
    }
    return std::stoi(text);
}

Json WordsOrNull(const std::string& text) {
    if (text.empty()) {
        return nullptr;
    }
    Json words = Json::array();
    std::size_t start = 0;
    while (start < text.size()) {
        // The last word has no blank after it, so npos is cut to the text's length. For "A  B" the
        // ends are 1, 2 and 4: the empty stretch at 2 is skipped and the array holds A and B.
        const std::size_t end = std::min(text.find(' ', start), text.size());
        if (end > start) {
            words.push_back(text.substr(start, end - start));
        }
        start = end + 1;
    }
    return words;
}

Json ItemJson(const Answer& answer, const std::vector<std::string>& item) {
    if (answer.ColumnNames.empty()) {
        return item.empty() ? Json("") : Json(item.front());
    }
    Json object = Json::object();
    for (std::size_t i = 0; i < answer.ColumnNames.size() && i < item.size(); ++i) {
        object[answer.ColumnNames[i]] = item[i];
    }
    // The loops below replace values already set under the same key, so the columns keep their
    // order. A column in several of the lists takes the last loop's value.
    for (const std::size_t column : answer.NumberColumns) {
        if (column < answer.ColumnNames.size() && column < item.size()) {
            object[answer.ColumnNames[column]] = NumberOrNull(item[column]);
        }
    }
    for (const std::size_t column : answer.WordListColumns) {
        if (column < answer.ColumnNames.size() && column < item.size()) {
            object[answer.ColumnNames[column]] = WordsOrNull(item[column]);
        }
    }
    for (const std::size_t column : answer.NullWhenEmptyColumns) {
        if (column < answer.ColumnNames.size() && column < item.size() && item[column].empty()) {
            object[answer.ColumnNames[column]] = nullptr;
        }
    }
    return object;
}

// Calls take(item) for every item of the answer, the made ones after the held ones.
template <typename Take> void ForEachItem(const Answer& answer, Take take) {
    for (const auto& item : answer.Items) {
        take(item);
    }
    for (std::size_t i = 0; i < answer.MadeItemCount; ++i) {
        take(answer.MakeItem(i));
    }
}

// Bytes that are not valid UTF-8 are replaced instead of making dump throw, which would break off
// a half-written object.
std::string Dumped(const Json& json) {
    return json.dump(-1, ' ', false, Json::error_handler_t::replace);
}

} // namespace

void AnswerWriter::Write(const Answer& answer) {
    if (format_ == Format::Json) {
        WriteJson(answer);
    } else {
        WriteText(answer);
    }
    if (flushing_ == Flushing::EachAnswer) {
        out_.flush();
    }
}

void AnswerWriter::WriteText(const Answer& answer) {
    bool first = true;
    ForEachItem(answer, [&](const std::vector<std::string>& item) {
        if (layout_ == Layout::AnswerPerLine && !first) {
            out_ << '\t';
        }
        out_ << JoinWithTabs(TextColumns(answer, item));
        if (layout_ == Layout::ItemPerLine) {
            out_ << '\n';
        }
        first = false;
    });
    // An answer without items still ends its line, so this layout keeps one line per answer.
    if (layout_ == Layout::AnswerPerLine) {
        out_ << '\n';
    }
}

// One object per answer, written as its items are made: the operation, its arguments, the items,
// whether anything was found, and the line and error where there are any.
void AnswerWriter::WriteJson(const Answer& answer) {
    Json arguments = Json::object();
    for (const auto& [name, value] : answer.Arguments) {
        arguments[name] = value;
    }
    out_ << "{\"operation\":" << Dumped(answer.Operation) << ",\"arguments\":" << Dumped(arguments) << ",\"items\":[";
    bool first = true;
    ForEachItem(answer, [&](const std::vector<std::string>& item) {
        out_ << (first ? "" : ",") << Dumped(ItemJson(answer, item));
        first = false;
    });
    out_ << "],\"found\":" << (answer.Found ? "true" : "false");
    if (answer.Line != 0) {
        out_ << ",\"line\":" << answer.Line;
    }
    if (!answer.Error.empty()) {
        out_ << ",\"error\":" << Dumped(answer.Error);
    }
    out_ << "}\n";
}
