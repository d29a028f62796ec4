#include "AnswerWriter.h"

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
        shown.push_back(column < item.size() ? item[column] : std::string());
    }
    return shown;
}

Json NumberOrNull(const std::string& text) {
    if (text.empty() || text.size() > 9 || text.find_first_not_of("0123456789") != std::string::npos) {
        return nullptr;
    }
    return std::stoi(text);
}

Json ItemJson(const Answer& answer, const std::vector<std::string>& item) {
    if (answer.ColumnNames.empty()) {
        return item.empty() ? Json("") : Json(item.front());
    }
    Json object = Json::object();
    for (std::size_t i = 0; i < answer.ColumnNames.size() && i < item.size(); ++i) {
        object[answer.ColumnNames[i]] = item[i];
    }
    for (const std::size_t column : answer.NumberColumns) {
        if (column < answer.ColumnNames.size() && column < item.size()) {
            object[answer.ColumnNames[column]] = NumberOrNull(item[column]);
        }
    }
    return object;
}

Json AnswerJson(const Answer& answer) {
    Json arguments = Json::object();
    for (const auto& [name, value] : answer.Arguments) {
        arguments[name] = value;
    }
    Json items = Json::array();
    for (const auto& item : answer.Items) {
        items.push_back(ItemJson(answer, item));
    }
    Json object = {
        {"operation", answer.Operation}, {"arguments", arguments}, {"items", items}, {"found", answer.Found}};
    if (answer.Line != 0) {
        object["line"] = answer.Line;
    }
    if (!answer.Error.empty()) {
        object["error"] = answer.Error;
    }
    return object;
}

} // namespace

void AnswerWriter::Write(const Answer& answer) {
    if (format_ == Format::Json) {
        WriteJson(answer);
    } else {
        WriteText(answer);
    }
    out_.flush();
}

void AnswerWriter::WriteText(const Answer& answer) {
    if (layout_ == Layout::ItemPerLine) {
        for (const auto& item : answer.Items) {
            out_ << JoinWithTabs(TextColumns(answer, item)) << '\n';
        }
        return;
    }
    std::vector<std::string> items;
    for (const auto& item : answer.Items) {
        items.push_back(JoinWithTabs(TextColumns(answer, item)));
    }
    out_ << JoinWithTabs(items) << '\n';
}

void AnswerWriter::WriteJson(const Answer& answer) {
    out_ << AnswerJson(answer).dump(-1, ' ', false, Json::error_handler_t::replace) << '\n';
}
