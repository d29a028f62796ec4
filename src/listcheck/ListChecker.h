#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "listcheck/AddressKey.h"
#include "listcheck/AreaCodeLookup.h"
#include "listcheck/CodeHistoryLookup.h"
#include "listcheck/EstablishmentMatcher.h"
#include "listcheck/NameKey.h"
#include "listcheck/RowAnswer.h"

// Checks one row of a customer list: finds the establishment whose name and address both agree
// with the row (a name alone never gives an individual code: a company has many offices), else
// the area code of the address, and compares the answer with the code the row has. A wrong
// individual code sends mail to another office, so an establishment that is not certain is left
// as a candidate rather than given. A row's own code that is the current code of the establishment
// the row names (by words, NameWords) in the row's city is right whatever the street number says,
// and is not switched for another code of the same organisation unless the row names that
// department. A row's code that is gone is told, with the kept editions, when it went and what
// replaced it. One object is used by one thread at a time; the matcher and
// the lookups must outlive it.
class ListChecker {
public:
    ListChecker(const EstablishmentMatcher& establishments, const AreaCodeLookup& areas,
                const CodeHistoryLookup& history = NoHistory())
        : establishments_(establishments), areas_(areas), history_(history) {}

    RowAnswer Check(std::string_view name, std::string_view address, std::string_view givenCode);

private:
    struct Given;

    static const CodeHistoryLookup& NoHistory();
    RowAnswer Match(std::string_view name, std::string_view address, const Given& given);
    void AddGoneCode(const Given& given, RowAnswer& answer) const;
    struct Agreeing;
    // What is known of the row besides its name.
    struct Row {
        std::string_view Address;
        const AddressKey::Parts& Parts;
        const Given& Code;
    };

    bool Exists(const std::string& code) const;
    void FindNamed(const AddressKey::Parts& parts, std::vector<Agreeing>& agreeing,
                   std::vector<std::size_t>& nameOnly) const;
    static bool AnsweredByForm(const Given& given, RowAnswer& answer);
    void AnswerAgreeing(const std::vector<Agreeing>& agreeing, const std::vector<std::size_t>& nameOnly, const Row& row,
                        RowAnswer& answer) const;
    void KeepOrganisationsCode(const Agreeing& department, const Row& row, RowAnswer& answer) const;
    void AnswerTied(const std::vector<Agreeing>& agreeing, const Given& given, const AddressKey::Parts& parts,
                    RowAnswer& answer) const;
    void AnswerEstablishment(const Agreeing& found, const Given& given, RowAnswer& answer) const;
    void AnswerArea(std::string_view address, const AddressKey::Parts& parts, const Given& given,
                    RowAnswer& answer) const;
    void JudgeGivenAgainstArea(const Given& given, const std::string& placeName, RowAnswer& answer) const;
    bool GivenEstablishmentAtAddress(const Given& given, const AddressKey::Parts& parts, RowAnswer& answer) const;
    bool GivenEstablishmentNamed(const Given& given, const AddressKey::Parts& parts, RowAnswer& answer) const;
    bool GivenOfSameOrganisation(const Given& given, const Agreeing& found, RowAnswer& answer) const;
    void AddCandidate(std::size_t index, RowAnswer& answer, std::size_t most = 5) const;
    bool GivenExists(const Given& given) const;

    const EstablishmentMatcher& establishments_;
    const AreaCodeLookup& areas_;
    const CodeHistoryLookup& history_;
    NameKey names_;
    NameKey::Keys keys_;
    AddressKey addresses_;
};
