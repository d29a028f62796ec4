#include <gtest/gtest.h>

#include <string>
#include <vector>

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
