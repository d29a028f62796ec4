#pragma once

#include <string>
#include <string_view>
#include <vector>

// The answer for one row of a customer list.
struct RowAnswer {
    enum class Status { Ok, Individual, Changed, Abolished, Area, Unknown };
    enum class Kind { None, Individual, Area };
    struct Candidate {
        std::string Code;
        Kind CodeKind = Kind::None;
        // The establishment's name or the place's name, and for an establishment its address.
        std::string Name;
        std::string Address;
    };

    // Answers at this confidence or more are right often enough to be taken without a look; the
    // window's 要確認 shows the others.
    static constexpr int AutomaticAccept = 90;

    Status RowStatus = Status::Unknown;
    // The code to use; empty for none.
    std::string Code;
    Kind CodeKind = Kind::None;
    int Confidence = 0;
    std::vector<std::string> Reasons;
    std::vector<Candidate> Candidates;
    // The code the list has, as written.
    std::string GivenCode;

    // "ok", "individual", … as the tool writes them.
    static std::string_view StatusName(Status status);
    // 正しい, 個別番号あり, … as the answer file and the window show them.
    static std::string_view StatusLabel(Status status);
    static std::string_view KindName(Kind kind);
    static std::string_view KindLabel(Kind kind);
    // True when the row is to be looked at: not ok, or ok below AutomaticAccept.
    bool NeedsLook() const { return RowStatus != Status::Ok || Confidence < AutomaticAccept; }
    // Every reason joined for a cell: "事業所名と住所が一致、旧番号".
    std::string JoinedReasons() const;
};
