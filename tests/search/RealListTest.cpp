#include <gtest/gtest.h>

#include <iostream>
#include <map>
#include <string>
#include <unicode/utf8.h>
#include <vector>

#include "addresses/FoldingTables.h"
#include "search/EstablishmentIndex.h"
#include "support/RealList.h"

namespace {

class RealListSearchTest : public testing::Test {
protected:
    static void SetUpTestSuite() {
        if (HasRealList()) {
            lines_ = new StringList;
            lines_->LoadFromFile(RealListPath().string());
            index_ = new EstablishmentIndex(*lines_);
        }
    }
    static void TearDownTestSuite() {
        delete index_;
        delete lines_;
        index_ = nullptr;
        lines_ = nullptr;
    }
    void SetUp() override {
        if (index_ == nullptr) {
            GTEST_SKIP() << "Japan Post's list is not at " << RealListPath();
        }
    }

    // Searches every record by one of its own fields; each must be found at the best rank of its
    // search, first or tied with the first. Returns the texts that found nothing.
    static std::vector<std::string> ExpectEachFoundBy(Establishment::Field field) {
        std::vector<std::string> foundNothing;
        for (std::size_t record = 0; record < index_->Count(); ++record) {
            const std::string text = index_->Record(record)[field];
            const SearchResult result = index_->Search(text);
            if (result.Total == 0) {
                foundNothing.push_back(text);
                continue;
            }
            const MatchRank best = result.Hits.front().Rank;
            bool found = false;
            for (const SearchHit& hit : result.Hits) {
                if (hit.Rank != best) {
                    break;
                }
                found = found || hit.Record == record;
            }
            EXPECT_TRUE(found) << "record " << record << " not among the best of " << result.Total << " for " << text;
        }
        return foundNothing;
    }

    static StringList* lines_;
    static EstablishmentIndex* index_;
};

StringList* RealListSearchTest::lines_ = nullptr;
EstablishmentIndex* RealListSearchTest::index_ = nullptr;

TEST_F(RealListSearchTest, EveryRecordFoundByItsOwnName) {
    EXPECT_EQ(ExpectEachFoundBy(Establishment::Name), std::vector<std::string>());
}

TEST_F(RealListSearchTest, EveryRecordFoundByItsOwnReading) {
    EXPECT_EQ(ExpectEachFoundBy(Establishment::Reading), std::vector<std::string>());
}

// Shows what the variant table folds in the real list's names, each variant with its standard
// character and how many names hold it; every such name is found spelled with the standard ones.
TEST_F(RealListSearchTest, VariantKanjiOfTheNamesAndWhatTheyFoldTo) {
    std::map<char32_t, std::size_t> namesWith;
    std::size_t checked = 0;
    for (std::size_t record = 0; record < index_->Count(); ++record) {
        const std::string name = index_->Record(record)[Establishment::Name];
        std::string standard;
        bool folds = false;
        for (std::size_t at = 0; at < name.size();) {
            UChar32 c = 0;
            const std::size_t from = at;
            U8_NEXT(name.data(), at, name.size(), c);
            const char32_t target = c < 0 ? 0 : FoldingTables::StandardKanji(static_cast<char32_t>(c));
            if (c >= 0 && target != static_cast<char32_t>(c)) {
                ++namesWith[static_cast<char32_t>(c)];
                folds = true;
                char bytes[U8_MAX_LENGTH];
                std::size_t length = 0;
                U8_APPEND_UNSAFE(bytes, length, target);
                standard.append(bytes, length);
            } else {
                standard.append(name, from, at - from);
            }
        }
        if (folds) {
            ++checked;
            const SearchResult result = index_->Search(standard);
            bool found = false;
            for (const SearchHit& hit : result.Hits) {
                found = found || hit.Record == record;
            }
            EXPECT_TRUE(found) << name << " not found as " << standard;
        }
    }
    std::cout << "Variant kanji in " << checked << " names:\n";
    for (const auto& [variant, count] : namesWith) {
        char bytes[2 * U8_MAX_LENGTH];
        std::size_t length = 0;
        U8_APPEND_UNSAFE(bytes, length, variant);
        const std::string from(bytes, length);
        length = 0;
        U8_APPEND_UNSAFE(bytes, length, FoldingTables::StandardKanji(variant));
        std::cout << "  " << from << " → " << std::string(bytes, length) << "  " << count << "\n";
    }
    EXPECT_GT(checked, 0u);
}

// The index of one query's records finds what the whole list's index finds.
TEST_F(RealListSearchTest, IndexForTheQueryFindsTheSame) {
    for (const std::string_view query :
         {"高島屋", "日本郵便 東京", "大手町1-3-7", "銀行 本店", "札幌市 北区", "さくら", "100-8", "株式会社"}) {
        const EstablishmentIndex forQuery = EstablishmentIndex::ForQuery(*lines_, query);
        const SearchResult expected = index_->Search(query);
        const SearchResult found = forQuery.Search(query);
        ASSERT_EQ(found.Total, expected.Total) << query;
        for (std::size_t i = 0; i < found.Hits.size(); ++i) {
            ASSERT_EQ(forQuery.Record(found.Hits[i].Record).Fields, index_->Record(expected.Hits[i].Record).Fields);
        }
    }
}

TEST_F(RealListSearchTest, PrefectureFilterKeepsOnlyItsRecords) {
    ASSERT_EQ(index_->Prefectures().size(), 47u);
    for (const std::string& prefecture : index_->Prefectures()) {
        const SearchResult result = index_->Search("い", {prefecture, 0});
        EXPECT_GT(result.Total, 0u) << prefecture;
        for (const SearchHit& hit : result.Hits) {
            ASSERT_EQ(index_->Record(hit.Record)[Establishment::Prefecture], prefecture);
        }
    }
}

} // namespace
