#include "listcheck/RowAnswer.h"

std::string_view RowAnswer::StatusName(Status status) {
    switch (status) {
    case Status::Ok:
        return "ok";
    case Status::Individual:
        return "individual";
    case Status::Changed:
        return "changed";
    case Status::Abolished:
        return "abolished";
    case Status::Area:
        return "area";
    case Status::Unknown:
        break;
    }
    return "unknown";
}

std::string_view RowAnswer::StatusLabel(Status status) {
    switch (status) {
    case Status::Ok:
        return "正しい";
    case Status::Individual:
        return "個別番号あり";
    case Status::Changed:
        return "変更";
    case Status::Abolished:
        return "廃止";
    case Status::Area:
        return "地域の番号";
    case Status::Unknown:
        break;
    }
    return "不明";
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
