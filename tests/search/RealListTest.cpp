#include <gtest/gtest.h>

#include <iostream>
#include <iterator>
#include <map>
#include <set>
#include <string>
#include <unicode/utf8.h>
#include <utility>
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

    // Searches a sample of every kind of text one field holds (see SampleOfEveryKind); every
    // record with a sampled text must be found at the best rank of its search, first or tied with
    // the first. Returns the texts that found nothing.
    static std::vector<std::string> ExpectEachFoundBy(Establishment::Field field) {
        std::vector<std::string> foundNothing;
        const std::vector<TextAndRecords> sample = SampleOfEveryKind(field);
        for (const auto& [text, records] : sample) {
            const SearchResult result = index_->Search(text);
            if (result.Total == 0) {
                foundNothing.push_back(text);
                continue;
            }
            std::set<std::size_t> best;
            for (const SearchHit& hit : result.Hits) {
                if (hit.Rank != result.Hits.front().Rank) {
                    break;
                }
                best.insert(hit.Record);
            }
            for (const std::size_t record : records) {
                EXPECT_TRUE(best.contains(record))
                    << "record " << record << " not among the best of " << result.Total << " for " << text;
            }
        }
        std::cout << "Searched " << sample.size() << " of the field's texts\n";
        return foundNothing;
    }

    using TextAndRecords = std::pair<std::string, std::vector<std::size_t>>;

    // The field's distinct texts, each with the records that hold it, in list order; of them the
    // ones where searching goes wrong if anywhere: the first text to bring a character or a shape
    // (its runs of character classes: 株式会社　日本郵便 is "C　C"), every text another text begins
    // with and that other text, every text several records share, and every sixteenth text. A
    // fraction of the list, and no kind of name or reading left out.
    static std::vector<TextAndRecords> SampleOfEveryKind(Establishment::Field field) {
        std::vector<TextAndRecords> texts;
        std::map<std::string, std::size_t> where;
        for (std::size_t record = 0; record < index_->Count(); ++record) {
            const auto [at, added] = where.try_emplace(index_->Record(record)[field], texts.size());
            if (added) {
                texts.emplace_back(at->first, std::vector<std::size_t>());
            }
            texts[at->second].second.push_back(record);
        }
        std::vector<bool> keep(texts.size());
        for (auto next = where.begin(); next != where.end() && std::next(next) != where.end(); ++next) {
            if (std::next(next)->first.starts_with(next->first)) {
                keep[next->second] = keep[std::next(next)->second] = true;
            }
        }
        std::set<char32_t> characters;
        std::set<std::u32string> shapes;
        for (std::size_t i = 0; i < texts.size(); ++i) {
            const std::u32string decoded = Decoded(texts[i].first);
            const std::size_t knownCharacters = characters.size();
            characters.insert(decoded.begin(), decoded.end());
            const bool newShape = shapes.insert(ShapeOf(decoded)).second;
            keep[i] =
                keep[i] || newShape || characters.size() > knownCharacters || texts[i].second.size() > 1 || i % 16 == 0;
        }
        std::vector<TextAndRecords> sample;
        for (std::size_t i = 0; i < texts.size(); ++i) {
            if (keep[i]) {
                sample.push_back(std::move(texts[i]));
            }
        }
        return sample;
    }

    static std::u32string Decoded(const std::string& text) {
        std::u32string decoded;
        for (std::size_t at = 0; at < text.size();) {
            UChar32 c = 0;
            U8_NEXT(text.data(), at, text.size(), c);
            decoded.push_back(c < 0 ? U'\uFFFD' : static_cast<char32_t>(c));
        }
        return decoded;
    }

    // The text's runs of character classes, one letter a run: C kanji, h hiragana, k katakana,
    // K half-width katakana, a Latin letters, d digits (capitals for full-width); any other
    // character stands for itself.
    static std::u32string ShapeOf(const std::u32string& text) {
        std::u32string shape;
        for (const char32_t c : text) {
            const char32_t kind = ClassOf(c);
            if (shape.empty() || shape.back() != kind) {
                shape.push_back(kind);
            }
        }
        return shape;
    }

    static char32_t ClassOf(char32_t c) {
        struct Range {
            char32_t From, To, Class;
        };
        static constexpr Range classes[] = {
            {U'\u4E00', U'\u9FFF', U'C'}, {U'\uF900', U'\uFAFF', U'C'}, {U'\u3040', U'\u309F', U'h'},
            {U'\u30A0', U'\u30FF', U'k'}, {U'\uFF66', U'\uFF9F', U'K'}, {U'a', U'z', U'a'},
            {U'A', U'Z', U'a'},           {U'\uFF41', U'\uFF5A', U'A'}, {U'\uFF21', U'\uFF3A', U'A'},
            {U'0', U'9', U'd'},           {U'\uFF10', U'\uFF19', U'D'},
        };
        for (const Range& range : classes) {
            if (c >= range.From && c <= range.To) {
                return range.Class;
            }
        }
        return c;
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
