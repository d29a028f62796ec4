// The list of ordinary codes kept as editions: its code page 932 and UTF-8 forms of one content
// make one edition, and the events between editions are those a plain comparison of each code's
// places (prefecture, city, town area) gives — on a small list made here, and on Japan Post's real
// list with a next edition fabricated from it (skipped without the files).

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>

#include "addresses/AddressList.h"
#include "editions/DateText.h"
#include "editions/EditionStore.h"
#include "listupdate/ListUpdateError.h"
#include "platform/CodePage.h"
#include "platform/TextSplit.h"
#include "support/FileBytes.h"
#include "support/RealAddressLists.h"
#include "support/TempFolder.h"
#include "support/ZipBuilder.h"

namespace {

namespace fs = std::filesystem;

// One record of the ordinary codes' list in its 15-field form, as UTF-8 text.
std::string Place(std::string_view code, std::string_view town, std::string_view readingTown = "ﾏﾁ") {
    std::string line = "13101,\"100  \",\"";
    line.append(code).append("\",\"ﾄｳｷｮｳﾄ\",\"ﾁﾖﾀﾞｸ\",\"").append(readingTown).append("\",\"東京都\",\"千代田区\",\"");
    return line.append(town).append("\",0,0,0,0,0,0");
}

std::string Cp932Crlf(const std::vector<std::string>& lines) {
    std::string bytes;
    for (const std::string& line : lines) {
        bytes += CodePage::Utf8ToAnsi(line) + "\r\n";
    }
    return bytes;
}

std::string Utf8Lf(const std::vector<std::string>& lines) {
    std::string bytes;
    for (const std::string& line : lines) {
        bytes += line + "\n";
    }
    return bytes;
}

ListSource Dated(std::string bytes, int month) {
    return {std::move(bytes), EditionDate{2026, month, 28}};
}

// "code:change" for each code whose places differ between the lists, by a plain comparison.
std::set<std::string> PlainEvents(std::string_view earlier, std::string_view later) {
    const auto placesByCode = [](std::string_view bytes) {
        std::map<std::string, std::multiset<std::string>> places;
        for (const AddressRecord& record : ReadAddressList(bytes, "")) {
            places[record.Code].insert(record.Prefecture + "|" + record.City + "|" + record.Town);
        }
        return places;
    };
    const auto before = placesByCode(earlier);
    const auto after = placesByCode(later);
    std::set<std::string> events;
    for (const auto& [code, places] : before) {
        const auto found = after.find(code);
        if (found == after.end()) {
            events.insert(code + ":removed");
        } else if (found->second != places) {
            events.insert(code + ":changed");
        }
    }
    for (const auto& [code, places] : after) {
        if (!before.contains(code)) {
            events.insert(code + ":added");
        }
    }
    return events;
}

std::set<std::string> KeptEvents(const EditionStore& store, const EditionDate& since) {
    std::set<std::string> events;
    for (const DatedEvent& event : store.Since(since)) {
        events.insert(event.Event.Code + ":" + std::string(ChangeName(event.Event.Change)));
    }
    return events;
}

TEST(AddressEditions, BothFormsAreOneEditionAndEventsFollowThePlaces) {
    // 1000003's town area runs over two records, which join into one.
    const std::vector<std::string> january = {Place("1000001", "千代田"), Place("1000002", "皇居外苑"),
                                              Place("1000003", "大手町（１丁目"), Place("1000003", "２丁目）"),
                                              Place("1000004", "一ツ橋")};
    // 1000001 reading only (no change), 1000002 changed, 1000004 removed, 1000005 added.
    const std::vector<std::string> february = {Place("1000001", "千代田", "ﾁﾖﾀﾞ"), Place("1000002", "皇居外苑（新）"),
                                               Place("1000003", "大手町（１丁目"), Place("1000003", "２丁目）"),
                                               Place("1000005", "丸の内")};
    TempFolder folder;
    EditionStore store(folder / "editions", ListKinds::OrdinaryCodes());
    const AddResult first = store.Add(Dated(Cp932Crlf(january), 1));
    EXPECT_TRUE(first.Added);
    EXPECT_EQ(first.Records, 4u);
    const AddResult again = store.Add(Dated(Utf8Lf(january), 2));
    EXPECT_FALSE(again.Added);
    EXPECT_EQ(DateText(again.KeptAs), "2026-01-28");
    EXPECT_TRUE(store.Add(Dated(Utf8Lf(february), 2)).Added);

    EXPECT_EQ(KeptEvents(store, EditionDate{2026, 1, 1}), PlainEvents(Cp932Crlf(january), Utf8Lf(february)));
    EXPECT_EQ(KeptEvents(store, EditionDate{2026, 1, 1}),
              (std::set<std::string>{"1000002:changed", "1000004:removed", "1000005:added"}));
    const std::vector<DatedEvent> changed = store.History("1000002");
    ASSERT_EQ(changed.size(), 1u);
    EXPECT_EQ(changed[0].Event.Before, std::vector<std::string>{"\"1000002\",\"東京都\",\"千代田区\",\"皇居外苑\""});
    EXPECT_TRUE(store.History("1000003").empty());
    EXPECT_TRUE(fs::exists(folder / "editions/ken_all/index"));
    EXPECT_FALSE(fs::exists(folder / "editions/jigyosyo"));
}

TEST(AddressEditions, AListThatIsNotOneIsRefusedAndNothingIsWritten) {
    TempFolder folder;
    EditionStore store(folder / "editions", ListKinds::OrdinaryCodes());
    for (const std::string& bytes :
         {std::string("13101,\"ｶﾅ\",\"Ａ\"\r\n"), Utf8Lf({Place("1000001", "千代田"), "1,2,3"})}) {
        EXPECT_THROW(store.Add(Dated(bytes, 1)), EListUpdateError);
    }
    EXPECT_FALSE(fs::exists(folder / "editions"));
}

// The real list in both forms: one edition. A next edition made from it with three codes gone,
// one town area renamed and one code new gives the events a plain comparison gives.
TEST(AddressEditions, RealListInBothFormsAndAFabricatedNextEdition) {
    if (!HasRealAddressLists()) {
        GTEST_SKIP() << RealKenAllZip() << " is not there";
    }
    TempFolder folder;
    EditionStore store(folder / "editions", ListKinds::OrdinaryCodes());
    const AddResult kenAll = store.AddFile(RealKenAllZip().string());
    ASSERT_TRUE(kenAll.Added);
    EXPECT_EQ(DateText(kenAll.Date), "2026-03-31");
    const AddResult utf = store.AddFile(RealUtfKenAllZip().string());
    EXPECT_FALSE(utf.Added);
    EXPECT_EQ(DateText(utf.KeptAs), "2026-03-31");

    const std::string current = ListSourceReader::ReadFile(RealUtfKenAllZip().string()).Bytes;
    std::vector<std::string> lines;
    for (const std::string_view line : SplitOn(current, "\n")) {
        if (!line.empty()) {
            lines.emplace_back(line);
        }
    }
    const auto codeOf = [](const std::string& line) { return line.substr(line.find(",\"", 6) + 2, 7); };
    const std::set<std::string> gone{codeOf(lines[100]), codeOf(lines[50000]), codeOf(lines[120000])};
    std::vector<std::string> next;
    for (const std::string& line : lines) {
        if (!gone.contains(codeOf(line))) {
            next.push_back(line);
        }
    }
    // A record whose town area stands alone, renamed.
    const auto renamed = std::find_if(next.begin() + 1000, next.end(), [](const std::string& line) {
        return line.find("（") == std::string::npos && line.find("）") == std::string::npos &&
               SplitOn(line, ",").size() == 15;
    });
    ASSERT_NE(renamed, next.end());
    const std::vector<std::string_view> fields = SplitOn(*renamed, ",");
    std::string joined;
    for (std::size_t i = 0; i < fields.size(); ++i) {
        joined += (i == 0 ? "" : ",") + (i == 8 ? std::string("\"ミルテア町\"") : std::string(fields[i]));
    }
    *renamed = joined;
    std::string added = next.back();
    added.replace(added.find(",\"", 6) + 2, 7, "0000001");
    next.push_back(added);
    const std::string nextBytes = Utf8Lf(next);
    BuildZip(folder / "utf_ken_all.zip", {{"utf_ken_all.csv", nextBytes, LocalNoon(2026, 4, 30)}});

    EXPECT_TRUE(store.AddFile(folder / "utf_ken_all.zip").Added);
    const std::set<std::string> expected = PlainEvents(current, nextBytes);
    EXPECT_EQ(expected.size(), 5u);
    EXPECT_EQ(KeptEvents(store, EditionDate{2026, 4, 1}), expected);
}

} // namespace
