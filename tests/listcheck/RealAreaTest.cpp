/*
 * Measures how often a row with a personal name and a written address gets the area code of that
 * address, using the real lists. People reads the UTF-8 list into places with their codes, picks a
 * sample and writes each address in one of three styles. The test opens the same extracted list as
 * the address book, so the expected codes and the answers come from one source. It is skipped when
 * the real lists are absent.
 */
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "addresses/AddressBook.h"
#include "listcheck/AddressBookAreaCodes.h"
#include "listcheck/ListChecker.h"
#include "platform/CodePage.h"
#include "platform/CommaText.h"
#include "platform/StringList.h"
#include "support/FileBytes.h"
#include "support/RealAddressLists.h"
#include "support/RealList.h"
#include "support/TempFolder.h"

namespace {

struct Person {
    std::string Address;
    std::string Code;
};

// People at the town areas of the real list that have one code and no note, with a street
// number written in the ways people write it, with and without the prefecture.
std::vector<Person> People(const std::string& utfKenAll) {
    // Keyed by prefecture, city and town joined with tabs. A place on several lines collects
    // several codes, even equal ones, and is passed over below. The sorted map makes the sample
    // the same on each run.
    std::map<std::string, std::vector<std::string>> codesOf;
    CommaText::Fields fields;
    std::size_t start = 0;
    while (start < utfKenAll.size()) {
        std::size_t end = utfKenAll.find('\n', start);
        end = end == std::string::npos ? utfKenAll.size() : end;
        fields.Split(std::string_view(utfKenAll).substr(start, end - start), 15);
        start = end + 1;
        // Index 8 is the highest field read here, so a shorter line, such as an empty one, is
        // skipped.
        if (fields.Count() < 9) {
            continue;
        }
        const std::string town(fields[8]);
        if (town.find("（") != std::string::npos || town.find("以下に掲載がない場合") != std::string::npos ||
            town.find("一円") != std::string::npos || town.find("の次に番地がくる場合") != std::string::npos) {
            continue;
        }
        codesOf[std::string(fields[6]) + "\t" + std::string(fields[7]) + "\t" + town].emplace_back(fields[2]);
    }
    std::vector<Person> people;
    std::size_t n = 0;
    for (const auto& [place, codes] : codesOf) {
        // n counts only places with one code, because the left test short-circuits. The places
        // kept leave n at 1, 11, 21, 31, and n % 3 then gives 1, 2, 0, 1, so the three styles take
        // turns.
        if (codes.size() != 1 || n++ % 10 != 0) {
            continue;
        }
        const std::size_t tab1 = place.find('\t');
        const std::size_t tab2 = place.find('\t', tab1 + 1);
        const std::string prefecture = place.substr(0, tab1);
        const std::string cityTown = place.substr(tab1 + 1, tab2 - tab1 - 1) + place.substr(tab2 + 1);
        switch (n % 3) {
        case 0:
            people.push_back({prefecture + cityTown + "12-3", codes.front()});
            break;
        case 1:
            people.push_back({cityTown + "１２番地３", codes.front()});
            break;
        default:
            people.push_back({prefecture + " " + cityTown + " 123 ハイツ101", codes.front()});
            break;
        }
    }
    return people;
}

TEST(RealAreaCheck, PeopleGetTheAreaCodeOfTheirAddress) {
    if (!HasRealList() || !HasRealAddressLists()) {
        GTEST_SKIP() << "Japan Post's lists are not beside " << RealListPath();
    }
    // Declared before the address book, so the folder outlives the book opened on it.
    TempFolder folder;
    const std::filesystem::path list = ExtractOnlyMember(RealUtfKenAllZip(), folder.Path());
    const AddressBookAreaCodes areas(AddressBook::Open(list.string(), folder.Path().string()));
    StringList lines;
    lines.LoadFromFile(RealListPath().string());
    const EstablishmentMatcher establishments(lines);
    ListChecker checker(establishments, areas);
    const std::vector<Person> people = People(ReadBytes(list));
    std::size_t right = 0, individual = 0;
    for (const Person& person : people) {
        const RowAnswer answer = checker.Check("山田 花子 様", person.Address, "");
        // Both the kind and the code must match: the right digits given as another kind do not
        // count.
        right += answer.CodeKind == RowAnswer::Kind::Area && answer.Code == person.Code ? 1 : 0;
        individual += answer.CodeKind == RowAnswer::Kind::Individual ? 1 : 0;
    }
    const double share = static_cast<double>(right) / static_cast<double>(people.size());
    std::cout << people.size() << " people; right area code " << right << " (" << share << ")" << std::endl;
    EXPECT_GE(share, 0.98);
    EXPECT_EQ(individual, 0u);
    // A code that no list has is flagged as a wrong one, and the code of the address is given.
    const RowAnswer gone = checker.Check("山田 花子", people.front().Address, "0009999");
    // The given code is unknown, yet the row still gets an answer from its address.
    EXPECT_EQ(gone.RowStatus, RowAnswer::Status::Area);
    EXPECT_NE(gone.JoinedReasons().find("存在しない番号"), std::string::npos) << gone.JoinedReasons();
    EXPECT_EQ(gone.Code, people.front().Code);
    // A junk row naming only a city is not confirmed by the city's representative code.
    const RowAnswer cityOnly = checker.Check("テスト", "沖縄県那覇市", "900-0000");
    EXPECT_NE(cityOnly.RowStatus, RowAnswer::Status::Ok) << cityOnly.JoinedReasons();
}

} // namespace
