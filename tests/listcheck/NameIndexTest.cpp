// The name index finds every establishment a scan of the whole list would: it walks only the
// lists of a row's rarest character pairs and the names filed under their rarest pair, so names
// made of common pairs, short names a row holds whole and rows with pairs no name has are where
// it could miss one.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "listcheck/EstablishmentMatcher.h"
#include "listcheck/NameKey.h"
#include "platform/CodePage.h"
#include "platform/StringList.h"
#include "support/ListRecord.h"

namespace {

// Every name the index should find, by a pass over all of them with the matching rules: the same
// name, one holding the other whole (two pairs or more), or Dice's coefficient of 0.75 or more.
std::vector<std::uint32_t> Scanned(const EstablishmentMatcher& matcher, const std::string& rowKey) {
    NameKey names;
    const std::vector<std::uint64_t> row = EstablishmentMatcher::Pairs(rowKey);
    std::vector<std::uint32_t> found;
    for (std::uint32_t index = 0; index < matcher.Count(); ++index) {
        const std::vector<std::uint64_t> own = EstablishmentMatcher::Pairs(names.Fold(matcher[index].Name));
        std::vector<std::uint64_t> shared;
        std::set_intersection(row.begin(), row.end(), own.begin(), own.end(), std::back_inserter(shared));
        const std::size_t common = shared.size();
        if (common == 0 || (common < 2 && row.size() + own.size() > 2)) {
            continue;
        }
        const double similarity = 2.0 * static_cast<double>(common) / static_cast<double>(row.size() + own.size());
        if (similarity >= 0.75 || (common == own.size() && own.size() >= 2) || (common == row.size() && row.size() >= 2)) {
            found.push_back(index);
        }
    }
    return found;
}

TEST(NameIndex, FindsWhatAScanOfEveryNameFinds) {
    // Many names share the common pairs of センター and 日本; a few are short.
    const std::vector<const char*> names{
        "日本物流センター",   "日本物流センター東",   "東日本物流センター", "日本センター",     "物流センター",
        "センター",           "日本",                 "日本通運",           "日本通運東京支店", "東京物流",
        "ミルテア",           "ミルテア東京",         "株式会社ミルテア",   "テア",             "ミル",
        "日本経済新聞社",     "日本経済新聞社札幌支社", "経済新聞",         "新聞センター",     "東京センター日本"};
    StringList lines;
    for (std::size_t i = 0; i < names.size(); ++i) {
        lines.Add(CodePage::Utf8ToAnsi(
            ListRecord("東京都", "千代田区", "丸の内", "１丁目", names[i], std::to_string(1000000 + i))));
    }
    const EstablishmentMatcher matcher(lines);
    ASSERT_EQ(matcher.Count(), names.size());
    NameKey key;
    std::vector<std::string> rows(names.begin(), names.end());
    for (const char* row : {"日本物流センター 総務部", "物流センター日本", "ミルテア東京本社", "ミルテ", "日本物流",
                            "センター東", "新聞", "東京", "架空の名前", "日本物流センタ東日本", "テアミル"}) {
        rows.emplace_back(row);
    }
    for (const std::string& row : rows) {
        const std::string rowKey = key.Fold(row);
        std::vector<std::uint32_t> indexed;
        for (const EstablishmentMatcher::NameMatch& match : matcher.MatchName(rowKey)) {
            indexed.push_back(match.Index);
        }
        std::sort(indexed.begin(), indexed.end());
        EXPECT_EQ(indexed, Scanned(matcher, rowKey)) << row;
    }
}

} // namespace
