#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "addresses/AddressBook.h"
#include "platform/CodePage.h"
#include "search/BothListsSearch.h"
#include "support/NamedCase.h"

namespace {

// The shipped sample of the ordinary list, with its index built in memory, and a few establishments
// whose names or addresses share words with its places.
class BothListsFixture {
public:
    BothListsFixture()
        : book_(AddressBook::Open(MILTEA_SAMPLE_ADDRESS_LIST, "")), places_(book_), establishments_(Establishments()) {}

    const AddressBook& Book() const { return book_; }
    const PlaceSearch& Places() const { return places_; }
    const EstablishmentIndex& Offices() const { return establishments_; }

    // Each hit as "kind:code".
    std::vector<std::string> Hits(const BothListsResult& result) const {
        std::vector<std::string> hits;
        for (const BothListsHit& hit : result.Hits) {
            switch (hit.List) {
            case BothListsHit::From::Establishment:
                hits.push_back("office:" + establishments_.Record(hit.Record)[Establishment::Code]);
                break;
            case BothListsHit::From::Place:
                hits.push_back("area:" + book_.PlaceAt(hit.Record).Code);
                break;
            case BothListsHit::From::AddressMatch:
                hits.push_back("address:" + result.Address->Place.Code);
                break;
            }
        }
        return hits;
    }

private:
    static StringList Establishments() {
        StringList lines;
        for (const std::string line : {
                 "13101,\"ｲｲﾀﾞﾊﾞｼｼﾖｳｶｲ\",\"飯田橋商会\",\"東京都\",\"千代田区\",\"九段南\",\"１丁目\","
                 "\"1028001\",\"102  \",\"麹町\",0,0,0",
                 "13101,\"ｶｽﾐｶﾞｾｷｼﾖｳｼﾞ\",\"霞が関商事\",\"東京都\",\"千代田区\",\"霞が関\",\"１丁目\","
                 "\"1008001\",\"100  \",\"銀座\",0,0,0",
             }) {
            lines.Add(CodePage::Utf8ToAnsi(line));
        }
        return lines;
    }

    AddressBook book_;
    PlaceSearch places_;
    EstablishmentIndex establishments_;
};

const BothListsFixture& Fixture() {
    static const BothListsFixture fixture;
    return fixture;
}

struct BothCase : NamedCase {
    std::string Query;
    SearchKind Kind;
    std::string Prefecture;
    std::vector<std::string> Hits;
};

class BothListsTest : public testing::TestWithParam<BothCase> {};

TEST_P(BothListsTest, FindsBothKindsInRankOrder) {
    const BothCase& c = GetParam();
    const BothListsSearch search(&Fixture().Offices(), &Fixture().Places());
    const BothListsResult result = search.Search(c.Query, {c.Prefecture, 0}, c.Kind);
    EXPECT_EQ(Fixture().Hits(result), c.Hits);
    EXPECT_EQ(result.Total, c.Hits.size());
}

INSTANTIATE_TEST_SUITE_P(
    Cases, BothListsTest,
    testing::Values(
        // A town area's whole name ranks as a whole name, before an establishment whose name only
        // starts with it.
        BothCase{{"townName"}, "飯田橋", SearchKind::All, "", {"area:1020072", "office:1028001"}},
        // At the same rank (the name starts with the word) the establishment comes first.
        BothCase{{"equalRank"},
                 "霞が関",
                 SearchKind::All,
                 "",
                 {"area:1000013", "office:1008001", "area:1006090", "area:1006001", "area:1006036"}},
        BothCase{{"townOnlyAreas"}, "飯田橋", SearchKind::Area, "", {"area:1020072"}},
        BothCase{{"townOnlyOffices"}, "飯田橋", SearchKind::Office, "", {"office:1028001"}},
        // The ordinary list's reading (half-width katakana) found from hiragana.
        BothCase{{"reading"}, "くだんみなみ", SearchKind::All, "", {"area:1020074"}},
        // Words of city and town area; the note in brackets is no part of the name. The city of
        // wards written without its ward reads as an address too: its place comes first.
        BothCase{{"cityAndTown"}, "札幌市 大通西", SearchKind::All, "", {"address:0600042", "area:0640820"}},
        BothCase{{"cityWardAndTown"}, "中央区 大通西", SearchKind::All, "", {"area:0600042", "area:0640820"}},
        BothCase{{"variantSpelling"}, "旭ヶ丘", SearchKind::All, "", {"area:0640941"}},
        BothCase{{"codeStart"}, "〒100-60", SearchKind::All, "", {"area:1006090", "area:1006001", "area:1006036"}},
        BothCase{{"prefecture"}, "府中市", SearchKind::All, "広島県", {"area:7260000", "area:7260004"}},
        // An address typed whole: its place first, not repeated among the places found by words.
        BothCase{{"address"}, "千代田区霞が関1-3-2", SearchKind::All, "", {"address:1000013"}},
        BothCase{{"addressNotForOffices"}, "千代田区霞が関1-3-2", SearchKind::Office, "", {}},
        BothCase{{"nothing"}, "存在しない町", SearchKind::All, "", {}}),
    CaseName());

TEST(BothListsSearch, AnswersFromOneListWhenTheOtherIsMissing) {
    const BothListsSearch officesOnly(&Fixture().Offices(), nullptr);
    EXPECT_EQ(Fixture().Hits(officesOnly.Search("飯田橋")), std::vector<std::string>{"office:1028001"});
    const BothListsSearch placesOnly(nullptr, &Fixture().Places());
    EXPECT_EQ(Fixture().Hits(placesOnly.Search("飯田橋")), std::vector<std::string>{"area:1020072"});
}

TEST(BothListsSearch, LimitCutsAcrossBothListsButCountsEveryMatch) {
    const BothListsSearch search(&Fixture().Offices(), &Fixture().Places());
    const BothListsResult result = search.Search("霞が関", {"", 3});
    EXPECT_EQ(Fixture().Hits(result), (std::vector<std::string>{"area:1000013", "office:1008001", "area:1006090"}));
    EXPECT_EQ(result.Total, 5u);
}

} // namespace
