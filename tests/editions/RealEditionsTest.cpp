// Japan Post's three consecutive real editions, kept in the store out of order: the events it keeps
// are those a plain comparison of the lists' records by code gives. Skipped without the files.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <set>

#include "editions/DateText.h"
#include "editions/EditionStore.h"
#include "listupdate/ListRecord.h"
#include "support/TempFolder.h"

namespace {

namespace fs = std::filesystem;

// Oldest first. The test compares neighbours by index and expects the store to list its editions
// in this same order.
const std::vector<std::string> Dates{"2025-12-24", "2026-01-27", "2026-02-25"};

fs::path RealZip(const std::string& date) {
    return fs::path(MILTEA_REAL_DATA) / ("jigyosyo-" + date + ".zip");
}

// Each code's records as their compared fields, sorted.
std::map<std::string, std::vector<std::string>> RecordsByCode(const std::string& date) {
    std::map<std::string, std::vector<std::string>> byCode;
    for (const ListRecord& record : RecordsOfBytes(ListSourceReader::ReadFile(RealZip(date).string()).Bytes)) {
        // A code may have several records, so each becomes one string and all are kept. The code
        // itself is the map's key and is left out of the string.
        byCode[std::string(record.Code())].push_back(std::string(record.Name()) + "|" + std::string(record.Address()) +
                                                     "|" + std::string(record.Prefecture()) + "|" +
                                                     std::string(record.City()) + "|" + std::string(record.Town()));
    }
    for (auto& [code, records] : byCode) {
        // Sorted so that two editions giving the same records in another order compare as equal.
        std::sort(records.begin(), records.end());
    }
    return byCode;
}

std::set<std::string> PlainEvents(const std::string& earlierDate, const std::string& laterDate) {
    const auto earlier = RecordsByCode(earlierDate);
    const auto later = RecordsByCode(laterDate);
    std::set<std::string> events;
    for (const auto& [code, records] : earlier) {
        const auto found = later.find(code);
        if (found == later.end()) {
            events.insert(laterDate + ":" + code + ":removed");
        } else if (found->second != records) {
            // The whole vectors are compared, so a code that loses one of two records counts as
            // changed, not as removed.
            events.insert(laterDate + ":" + code + ":changed");
        }
    }
    // Codes in both editions were settled by the first loop, so only those missing from the
    // earlier one are left to report.
    for (const auto& [code, records] : later) {
        if (!earlier.contains(code)) {
            events.insert(laterDate + ":" + code + ":added");
        }
    }
    return events;
}

TEST(RealEditions, EventsMatchAPlainComparison) {
    // One missing file skips the whole test, since the comparisons need all three editions.
    for (const std::string& date : Dates) {
        if (!fs::exists(RealZip(date))) {
            GTEST_SKIP() << RealZip(date) << " is not there";
        }
    }
    TempFolder folder;
    EditionStore store(folder / "editions");
    // The newest goes in first and the middle one last, when both its neighbours are already kept.
    // The events must still be those between neighbours in date order.
    for (const std::size_t i : {2u, 0u, 1u}) {
        EXPECT_TRUE(store.AddFile(RealZip(Dates[i]).string()).Added);
    }
    // An edition that is already kept is not added a second time.
    EXPECT_FALSE(store.AddFile(RealZip(Dates[1]).string()).Added);
    std::vector<std::string> kept;
    for (const KeptEdition& edition : store.Editions()) {
        kept.push_back(DateText(edition.Date));
    }
    EXPECT_EQ(kept, Dates);

    std::set<std::string> expected = PlainEvents(Dates[0], Dates[1]);
    // Each event begins with its later edition's date, so the two sets cannot share an entry and
    // the merge loses nothing.
    expected.merge(PlainEvents(Dates[1], Dates[2]));
    std::set<std::string> found;
    std::size_t recordsMatch = 0;
    for (const DatedEvent& event : store.Since(*ParseDateText(Dates[0]))) {
        found.insert(DateText(event.Edition) + ":" + event.Event.Code + ":" +
                     std::string(ChangeName(event.Event.Change)));
        // The sum is taken before the comparison, so an event adds one when it carries at least
        // one record, before or after, and nothing otherwise.
        recordsMatch += event.Event.Before.size() + event.Event.After.size() > 0;
    }
    EXPECT_FALSE(expected.empty());
    EXPECT_EQ(found, expected);
    EXPECT_EQ(recordsMatch, found.size());

    // One code's history is the same events, found through the code alone.
    const std::string sample = expected.begin()->substr(11, 7);
    // The sample is cut from an expected event such as "2026-01-27:1000013:added": ten characters
    // of date and a colon come before the code, so it starts at 11 and is seven long.
    for (const DatedEvent& event : store.History(sample)) {
        EXPECT_TRUE(expected.contains(DateText(event.Edition) + ":" + sample + ":" +
                                      std::string(ChangeName(event.Event.Change))));
    }
    // The loop above would pass on an empty history, so this asks for at least one event.
    EXPECT_FALSE(store.History(sample).empty());
}

} // namespace
