#include "listcheck/ListChecker.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include "editions/DateText.h"
#include "platform/PostalCode.h"

namespace {

// Answers below this confidence from the address alone are left to the person.
constexpr int LeastAreaConfidence = 40;
// Answers from the address alone below this confidence do not replace a row's code.
constexpr int WeakArea = 60;
constexpr std::size_t MostCandidates = 5;
// Establishments of one name at one address are listed all, up to this many.
constexpr std::size_t MostTied = 20;
// Said when a row's code is another department's of the organisation the row names.
constexpr std::string_view SameOrganisation = "指定の番号は同じ組織の別の事業所の番号";
// Said of a row's code that no establishment has today, when there is no list of area codes to
// tell whether it is an area's.
constexpr std::string_view NotAnEstablishmentsCode = "指定の番号は事業所の番号ではない";
// Said of a row's code that no list has today and no kept edition had: a wrong code, not a changed one.
constexpr std::string_view NoSuchCode = "存在しない番号";
// Said instead when a kept edition had it.
constexpr std::string_view GoneCode = "指定の番号は現在ない番号";

bool Replace(std::vector<std::string>& reasons, std::string_view reason, std::string_view by) {
    const auto found = std::find(reasons.begin(), reasons.end(), reason);
    if (found == reasons.end()) {
        return false;
    }
    *found = by;
    return true;
}

} // namespace

// The code a row has, read as people write it: "060-0906", "〒０６００９０６", 600906 (a spreadsheet
// number that lost its leading zero), "060" or "060-09" (a code from before 1998).
struct ListChecker::Given {
    enum class Form { None, Current, Old, Malformed };
    Form Shape = Form::None;
    std::string Digits;
    // Whether a current code is in a list today, once asked (the lists are asked once a row).
    mutable std::optional<bool> InList;

    explicit Given(std::string_view written) {
        const PostalCode::Reading reading = PostalCode::Read(written);
        Digits = reading.Digits;
        Shape = !reading.OnlyCodeCharacters                ? Form::Malformed
                : Digits.empty()                           ? Form::None
                : Digits.size() == 7                       ? Form::Current
                : Digits.size() == 3 || Digits.size() == 5 ? Form::Old
                                                           : Form::Malformed;
    }
};

// A row's code that is not a current one is judged by its form alone: the status when the answer
// is an establishment's code and when it is an area's, and why.
bool ListChecker::AnsweredByForm(const Given& given, RowAnswer& answer) {
    using Status = RowAnswer::Status;
    struct FormAnswer {
        Given::Form Shape;
        Status WithEstablishment;
        Status WithArea;
        std::string_view Reason;
    };
    static constexpr std::array<FormAnswer, 3> Answers{{
        {Given::Form::None, Status::Individual, Status::Area, "郵便番号なし"},
        {Given::Form::Old, Status::Changed, Status::Abolished, "旧番号"},
        {Given::Form::Malformed, Status::Individual, Status::Area, "郵便番号の形式が正しくない"},
    }};
    for (const FormAnswer& form : Answers) {
        if (form.Shape == given.Shape) {
            answer.RowStatus = answer.CodeKind == RowAnswer::Kind::Individual ? form.WithEstablishment : form.WithArea;
            answer.Reasons.emplace_back(form.Reason);
            return true;
        }
    }
    return false;
}

struct ListChecker::Agreeing {
    using Relation = NameWords::Relation;
    std::size_t Index;
    EstablishmentMatcher::Agreement Level;
    Relation NameFit;
    double Similarity;

    bool operator>(const Agreeing& other) const {
        return Level != other.Level       ? Level > other.Level
               : NameFit != other.NameFit ? NameFit > other.NameFit
                                          : Similarity > other.Similarity;
    }
    bool TiesWith(const Agreeing& other) const {
        return Level == other.Level && NameFit == other.NameFit &&
               (!LikenessDecides() || Similarity == other.Similarity);
    }
    // A row's name that says less than the establishment's, or says it with a slip, is as like one
    // establishment as another.
    bool LikenessDecides() const { return NamesTheEstablishment() && NameFit != Relation::Near; }
    // The row's name is the establishment's, or the establishment's with a department of it; not
    // the organisation's alone (獨協大学 for 獨協大学 入試部) nor another department's.
    bool NamesTheEstablishment() const {
        return NameFit == Relation::Same || NameFit == Relation::RowIsDepartment || NameFit == Relation::Near;
    }
};

bool ListChecker::Exists(const std::string& code) const {
    return establishments_.WithCode(code) != nullptr || areas_.Exists(code);
}

void ListChecker::AddCandidate(std::size_t index, RowAnswer& answer, std::size_t most) const {
    const EstablishmentMatcher::Record& record = establishments_[index];
    if (answer.Candidates.size() >= most || record.Code == answer.Code ||
        std::any_of(answer.Candidates.begin(), answer.Candidates.end(),
                    [&](const RowAnswer::Candidate& candidate) { return candidate.Code == record.Code; })) {
        return;
    }
    answer.Candidates.push_back({record.Code, RowAnswer::Kind::Individual, record.Name, record.Address});
}

bool ListChecker::GivenExists(const Given& given) const {
    if (given.Shape != Given::Form::Current) {
        return false;
    }
    if (!given.InList) {
        given.InList = Exists(given.Digits);
    }
    return *given.InList;
}

const CodeHistoryLookup& ListChecker::NoHistory() {
    static const NoCodeHistory none;
    return none;
}

RowAnswer ListChecker::Check(std::string_view name, std::string_view address, std::string_view givenCode) {
    const Given given(givenCode);
    RowAnswer answer = Match(name, address, given);
    answer.GivenCode = givenCode;
    AddGoneCode(given, answer);
    return answer;
}

// A row's code that no list has today, and that a kept edition had: the edition it went missing
// from, and the establishment's code since. That code is the answer when the row found none, as
// the kept editions name the establishment the row's code was given to.
void ListChecker::AddGoneCode(const Given& given, RowAnswer& answer) const {
    if (given.Shape != Given::Form::Current || GivenExists(given)) {
        return;
    }
    // Without the area codes a code that no establishment has is not known to be gone (it may be an
    // area's); a kept edition that had it as an establishment's says it is.
    const auto has = [&](std::string_view reason) {
        return std::find(answer.Reasons.begin(), answer.Reasons.end(), reason) != answer.Reasons.end();
    };
    const bool unsure = has(NotAnEstablishmentsCode);
    const bool unanswered = answer.Code.empty();
    if (!has(NoSuchCode) && !unsure && !unanswered) {
        return;
    }
    const std::optional<CodeHistoryLookup::Gone> went = history_.WhenGone(given.Digits);
    if (!went) {
        return;
    }
    if (Replace(answer.Reasons, NoSuchCode, GoneCode)) {
        answer.RowStatus =
            answer.CodeKind == RowAnswer::Kind::Area ? RowAnswer::Status::Abolished : RowAnswer::Status::Changed;
    }
    if (unsure) {
        // The kept editions had it as an establishment's code: it is gone, which says more.
        answer.RowStatus = RowAnswer::Status::Changed;
        std::erase(answer.Reasons, NotAnEstablishmentsCode);
    }
    answer.Reasons.push_back(JapaneseDateText({went->Year, went->Month, went->Day}) + "版でなくなった番号");
    if (went->NewCode.size() != 7) {
        return;
    }
    answer.Reasons.push_back("新しい番号 〒" + went->NewCode.substr(0, 3) + "-" + went->NewCode.substr(3));
    if (unanswered && establishments_.WithCode(went->NewCode) != nullptr) {
        answer.RowStatus = RowAnswer::Status::Changed;
        answer.Code = went->NewCode;
        answer.CodeKind = RowAnswer::Kind::Individual;
        answer.Confidence = 70;
        std::erase_if(answer.Candidates,
                      [&](const RowAnswer::Candidate& candidate) { return candidate.Code == answer.Code; });
    }
}

RowAnswer ListChecker::Match(std::string_view name, std::string_view address, const Given& given) {
    RowAnswer answer;
    const AddressKey::Parts parts = addresses_.Split(address);
    names_.Fold(name, keys_);
    if (GivenEstablishmentNamed(given, parts, answer)) {
        return answer;
    }
    std::vector<Agreeing> agreeing;
    std::vector<std::size_t> nameOnly;
    FindNamed(parts, agreeing, nameOnly);
    if (!agreeing.empty()) {
        AnswerAgreeing(agreeing, nameOnly, Row{address, parts, given}, answer);
    } else if (!GivenEstablishmentAtAddress(given, parts, answer)) {
        AnswerArea(address, parts, given, answer);
        if (!nameOnly.empty()) {
            answer.Reasons.emplace_back("事業所名のみ一致（住所が異なる）");
        }
        for (const std::size_t index : nameOnly) {
            AddCandidate(index, answer);
        }
    }
    return answer;
}

// Establishments whose name and address agree with the row's, best first.
void ListChecker::AnswerAgreeing(const std::vector<Agreeing>& agreeing, const std::vector<std::size_t>& nameOnly,
                                 const Row& row, RowAnswer& answer) const {
    const Agreeing& best = agreeing.front();
    const auto tied = std::find_if(agreeing.begin() + 1, agreeing.end(), [&](const Agreeing& other) {
        return other.TiesWith(best) && establishments_[other.Index].Code != establishments_[best.Index].Code;
    });
    if (tied != agreeing.end()) {
        AnswerTied(agreeing, row.Code, row.Parts, answer);
    } else if (best.NamesTheEstablishment() || !GivenExists(row.Code)) {
        AnswerEstablishment(best, row.Code, answer);
        for (std::size_t i = 1; i < agreeing.size(); ++i) {
            AddCandidate(agreeing[i].Index, answer);
        }
        for (const std::size_t index : nameOnly) {
            AddCandidate(index, answer);
        }
    } else {
        KeepOrganisationsCode(best, row, answer);
    }
}

// The row names the organisation, the establishment is one of its departments: the row's own code
// stands, the department's code is offered.
void ListChecker::KeepOrganisationsCode(const Agreeing& department, const Row& row, RowAnswer& answer) const {
    if (!GivenEstablishmentAtAddress(row.Code, row.Parts, answer)) {
        AnswerArea(row.Address, row.Parts, row.Code, answer);
        answer.Reasons.emplace_back("部署の事業所名と一致（候補）");
        answer.Confidence = std::min(answer.Confidence, RowAnswer::AutomaticAccept - 5);
    }
    AddCandidate(department.Index, answer);
}

// The establishments whose name agrees with the row's by words: those whose address agrees too,
// best first, and the others.
void ListChecker::FindNamed(const AddressKey::Parts& parts, std::vector<Agreeing>& agreeing,
                            std::vector<std::size_t>& nameOnly) const {
    if (parts.Rest.empty() || keys_.Base.empty()) {
        return;
    }
    for (const EstablishmentMatcher::NameMatch& match : establishments_.MatchName(keys_)) {
        const NameWords::Relation relation = establishments_.Relate(match.Index, keys_.Whole);
        if (relation == NameWords::Relation::Other) {
            continue;
        }
        const auto level = establishments_.AddressAgreement(match.Index, parts);
        if (level == EstablishmentMatcher::Agreement::None) {
            nameOnly.push_back(match.Index);
        } else {
            agreeing.push_back({match.Index, level, relation, match.Similarity});
        }
    }
    std::stable_sort(agreeing.begin(), agreeing.end(), [](const Agreeing& a, const Agreeing& b) { return a > b; });
}

// Equally good establishments with different codes: the person chooses, unless the row's own code
// is one of them or an establishment's at the row's address.
void ListChecker::AnswerTied(const std::vector<Agreeing>& agreeing, const Given& given, const AddressKey::Parts& parts,
                             RowAnswer& answer) const {
    if (GivenEstablishmentAtAddress(given, parts, answer)) {
        return;
    }
    answer.Reasons.emplace_back("同名の事業所が複数");
    for (const Agreeing& other : agreeing) {
        if (!other.TiesWith(agreeing.front())) {
            continue;
        }
        if (given.Shape == Given::Form::Current && establishments_[other.Index].Code == given.Digits) {
            answer.RowStatus = RowAnswer::Status::Ok;
            answer.Code = given.Digits;
            answer.CodeKind = RowAnswer::Kind::Individual;
            answer.Confidence = 70;
        }
        AddCandidate(other.Index, answer, MostTied);
    }
}

void ListChecker::AnswerEstablishment(const Agreeing& found, const Given& given, RowAnswer& answer) const {
    const EstablishmentMatcher::Record& record = establishments_[found.Index];
    const bool street = found.Level == EstablishmentMatcher::Agreement::Street;
    answer.Code = record.Code;
    answer.CodeKind = RowAnswer::Kind::Individual;
    answer.Confidence = (street ? 90 : 75) + static_cast<int>(std::lround(found.Similarity * 8)) +
                        (found.NameFit == NameWords::Relation::Same ? 2 : 0);
    if (!found.NamesTheEstablishment()) {
        // The row names the organisation, not this department of it.
        answer.Confidence = std::min(answer.Confidence, RowAnswer::AutomaticAccept - 5);
    }
    answer.Reasons.emplace_back(street ? "事業所名と住所が一致" : "事業所名と町域が一致");
    if (AnsweredByForm(given, answer)) {
        return;
    }
    if (given.Digits == record.Code) {
        answer.RowStatus = RowAnswer::Status::Ok;
    } else if (GivenOfSameOrganisation(given, found, answer)) {
        return;
    } else if (establishments_.WithCode(given.Digits) != nullptr) {
        answer.RowStatus = RowAnswer::Status::Changed;
        answer.Reasons.emplace_back("指定の番号は別の事業所の番号");
    } else if (GivenExists(given)) {
        answer.RowStatus = RowAnswer::Status::Individual;
        answer.Reasons.emplace_back("指定の番号は地域の番号");
    } else {
        answer.RowStatus = RowAnswer::Status::Individual;
        answer.Reasons.emplace_back(areas_.Available() ? NoSuchCode : NotAnEstablishmentsCode);
    }
}

// A row's code that is another department's of the organisation the row names: it stands unless
// the row's own department words name the establishment found, and then the change is offered
// below the line of answers taken without a look.
bool ListChecker::GivenOfSameOrganisation(const Given& given, const Agreeing& found, RowAnswer& answer) const {
    const std::vector<std::uint32_t>* owners = establishments_.WithCode(given.Digits);
    if (owners == nullptr || std::none_of(owners->begin(), owners->end(), [&](std::uint32_t owner) {
            return establishments_.Relate(owner, keys_.Whole) != NameWords::Relation::Other;
        })) {
        return false;
    }
    if (found.NamesTheEstablishment()) {
        answer.RowStatus = RowAnswer::Status::Changed;
        answer.Confidence = std::min(answer.Confidence, RowAnswer::AutomaticAccept - 10);
        answer.Reasons.emplace_back(SameOrganisation);
        return true;
    }
    answer.Candidates.insert(answer.Candidates.begin(),
                             {answer.Code, RowAnswer::Kind::Individual, establishments_[found.Index].Name,
                              establishments_[found.Index].Address});
    answer.RowStatus = RowAnswer::Status::Ok;
    answer.Code = given.Digits;
    answer.Confidence = RowAnswer::AutomaticAccept - 5;
    answer.Reasons.emplace_back("指定の番号は同じ組織の事業所の番号");
    return true;
}

// A row's code that is the current code of the establishment the row names, in the row's city: it
// is right whatever the street number says; a differing number or town is told as a reason.
bool ListChecker::GivenEstablishmentNamed(const Given& given, const AddressKey::Parts& parts, RowAnswer& answer) const {
    using Place = EstablishmentMatcher::Place;
    const std::vector<std::uint32_t>* owners =
        given.Shape == Given::Form::Current && !parts.Rest.empty() ? establishments_.WithCode(given.Digits) : nullptr;
    if (owners == nullptr) {
        return false;
    }
    Place best = Place::None;
    std::uint32_t found = 0;
    NameWords::Relation fit = NameWords::Relation::Other;
    for (const std::uint32_t index : *owners) {
        const NameWords::Relation relation = establishments_.Relate(index, keys_.Whole);
        if (relation == NameWords::Relation::Other || relation == NameWords::Relation::Sibling) {
            continue;
        }
        const Place place = establishments_.PlaceAgreement(index, parts);
        if (place > best) {
            best = place;
            found = index;
            fit = relation;
        }
    }
    if (best == Place::None) {
        return false;
    }
    const EstablishmentMatcher::Record& record = establishments_[found];
    answer.RowStatus = RowAnswer::Status::Ok;
    answer.Code = given.Digits;
    answer.CodeKind = RowAnswer::Kind::Individual;
    if (best == Place::Street) {
        answer.Confidence = fit == NameWords::Relation::Same ? 100 : 98;
        answer.Reasons.emplace_back("事業所名と住所が一致");
    } else if (best == Place::Town) {
        answer.Confidence = 95;
        answer.Reasons.emplace_back("事業所名と町域が一致");
        if (!record.Detail.empty()) {
            answer.Reasons.push_back("番地が日本郵便の記録と異なります: " + record.Detail);
        }
    } else {
        answer.Confidence = RowAnswer::AutomaticAccept - 10;
        answer.Reasons.emplace_back("事業所名が一致");
        answer.Reasons.push_back("町域が日本郵便の記録と異なります: " + record.TownArea + record.Detail);
    }
    return true;
}

// A row whose own code is the individual code of an establishment at the row's address keeps it,
// though the names differ (a renamed company, a brand name).
bool ListChecker::GivenEstablishmentAtAddress(const Given& given, const AddressKey::Parts& parts,
                                              RowAnswer& answer) const {
    if (given.Shape != Given::Form::Current || parts.Rest.empty()) {
        return false;
    }
    const std::vector<std::uint32_t>* owners = establishments_.WithCode(given.Digits);
    if (owners == nullptr) {
        return false;
    }
    for (const std::uint32_t index : *owners) {
        if (establishments_.PlaceAgreement(index, parts) == EstablishmentMatcher::Place::Street) {
            answer.RowStatus = RowAnswer::Status::Ok;
            answer.Code = given.Digits;
            answer.CodeKind = RowAnswer::Kind::Individual;
            answer.Confidence = 80;
            answer.Reasons.emplace_back("事業所の番号と住所が一致");
            return true;
        }
    }
    return false;
}

void ListChecker::AnswerArea(std::string_view address, const AddressKey::Parts& parts, const Given& given,
                             RowAnswer& answer) const {
    if (parts.Rest.empty()) {
        answer.Reasons.emplace_back("住所が空");
        return;
    }
    if (!areas_.Available()) {
        answer.Reasons.emplace_back("地域の郵便番号の一覧がない");
        return;
    }
    const std::optional<AreaCodeLookup::Answer> area = areas_.Find(address);
    if (!area) {
        answer.Reasons.emplace_back("市区町村が見つからない");
        return;
    }
    if (area->Confidence < LeastAreaConfidence) {
        answer.Reasons.emplace_back("住所から番号を決められない");
        answer.Reasons.insert(answer.Reasons.end(), area->Reasons.begin(), area->Reasons.end());
        for (const AreaCodeLookup::Place& place : area->Candidates) {
            if (answer.Candidates.size() < MostCandidates) {
                answer.Candidates.push_back({place.Code, RowAnswer::Kind::Area, place.Name, {}});
            }
        }
        answer.Candidates.insert(answer.Candidates.begin(),
                                 {area->Best.Code, RowAnswer::Kind::Area, area->Best.Name, {}});
        return;
    }
    answer.Code = area->Best.Code;
    answer.CodeKind = RowAnswer::Kind::Area;
    answer.Confidence = std::min(area->Confidence, 95);
    answer.Reasons.emplace_back("住所のみ一致");
    answer.Reasons.insert(answer.Reasons.end(), area->Reasons.begin(), area->Reasons.end());
    for (const AreaCodeLookup::Place& place : area->Candidates) {
        if (answer.Candidates.size() < MostCandidates && place.Code != answer.Code) {
            answer.Candidates.push_back({place.Code, RowAnswer::Kind::Area, place.Name, {}});
        }
    }
    JudgeGivenAgainstArea(given, area->Best.Name, answer);
    // A row without its town cannot be confirmed by the city's representative code.
    if (area->CityLevel && answer.RowStatus == RowAnswer::Status::Ok && answer.Code.ends_with("00")) {
        answer.RowStatus = RowAnswer::Status::Area;
        answer.Reasons.emplace_back("町域がなく市区町村の代表番号");
    }
}

// The row's code against the code its address gives.
void ListChecker::JudgeGivenAgainstArea(const Given& given, const std::string& placeName, RowAnswer& answer) const {
    if (AnsweredByForm(given, answer)) {
        return;
    }
    if (given.Digits == answer.Code) {
        answer.RowStatus = RowAnswer::Status::Ok;
    } else if (GivenExists(given) && answer.Confidence < WeakArea &&
               std::string_view(given.Digits).substr(0, 3) == std::string_view(answer.Code).substr(0, 3)) {
        // A weak answer (the city's code for a town the list lacks) does not outweigh a current code
        // of the same delivery area: the row's code stays, to be looked at.
        answer.Candidates.insert(answer.Candidates.begin(), {answer.Code, RowAnswer::Kind::Area, placeName, {}});
        answer.RowStatus = RowAnswer::Status::Ok;
        answer.Code = given.Digits;
        answer.CodeKind =
            establishments_.WithCode(given.Digits) != nullptr ? RowAnswer::Kind::Individual : RowAnswer::Kind::Area;
        answer.Reasons.emplace_back("住所からは指定の番号を確かめられない");
    } else if (GivenExists(given)) {
        answer.RowStatus = RowAnswer::Status::Area;
        answer.Reasons.emplace_back(establishments_.WithCode(given.Digits) != nullptr ? "指定の番号は別の事業所の番号"
                                                                                      : "指定の番号は別の地域の番号");
    } else {
        answer.RowStatus = RowAnswer::Status::Area;
        answer.Reasons.emplace_back(NoSuchCode);
    }
}
