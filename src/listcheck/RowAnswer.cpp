/*
 * Turns a row's status, code kind and reasons into text, with a tool word and a Japanese label for
 * each status. Statuses are looked up in one table by the enum's value; kinds are chosen in place,
 * and None gives empty text.
 */
#include "listcheck/RowAnswer.h"

#include <array>

namespace {

// Each status as the tool writes it and as the answer file and the window show it, in the order of
// RowAnswer::Status.
struct StatusWords {
    std::string_view Name;
    std::string_view Label;
};
constexpr std::array<StatusWords, 6> Statuses{{
    {"ok", "正しい"},
    {"individual", "個別番号あり"},
    {"changed", "変更"},
    {"abolished", "廃止"},
    {"area", "地域の番号"},
    {"unknown", "不明"},
}};
// Stops the build when a status is put before Unknown without its words being added to the table.
static_assert(Statuses.size() == static_cast<std::size_t>(RowAnswer::Status::Unknown) + 1);

const StatusWords& WordsOf(RowAnswer::Status status) {
    const auto index = static_cast<std::size_t>(status);
    // A value outside the enum gets the last entry, unknown, instead of reading past the table.
    return index < Statuses.size() ? Statuses[index] : Statuses.back();
}

} // namespace

std::string_view RowAnswer::StatusName(Status status) {
    return WordsOf(status).Name;
}

std::string_view RowAnswer::StatusLabel(Status status) {
    return WordsOf(status).Label;
}

std::string_view RowAnswer::KindName(Kind kind) {
    return kind == Kind::Individual ? "individual" : kind == Kind::Area ? "area" : "";
}

std::string_view RowAnswer::KindLabel(Kind kind) {
    return kind == Kind::Individual ? "個別" : kind == Kind::Area ? "地域" : "";
}

std::string RowAnswer::JoinedReasons() const {
    std::string joined;
    for (const std::string& reason : Reasons) {
        if (!joined.empty()) {
            joined += "、";
        }
        joined += reason;
    }
    return joined;
}
