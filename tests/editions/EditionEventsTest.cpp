// The events between two editions: which codes were added, removed or changed, from small lists
// that each show one way a code's records can differ or stay the same.

#include <gtest/gtest.h>

#include <vector>

#include "EditionLists.h"
#include "editions/EditionError.h"
#include "editions/EditionEvents.h"
#include "support/NamedCase.h"

namespace {

// Compares small lists of establishments through EditionEvents::Compare and checks the events that
// come out. Each table row holds an earlier and a later list with the expected "code:change"
// strings, and Summary puts the events found into that same form, so one vector comparison checks
// codes, changes and order together. Separate tests then check the records kept on both sides of
// an event, the round trip through Write and Read, and the texts that Read refuses with
// EEditionError.
struct EventCase : NamedCase {
    std::string Earlier;
    std::string Later;
    // "code:change" for each event, by code.
    std::vector<std::string> Expected;
};

std::vector<std::string> Summary(const std::vector<CodeEvent>& events) {
    std::vector<std::string> summary;
    for (const CodeEvent& event : events) {
        summary.push_back(event.Code + ":" + std::string(ChangeName(event.Change)));
    }
    return summary;
}

class EventTable : public ::testing::TestWithParam<EventCase> {};

TEST_P(EventTable, FindsTheCodesThatDiffer) {
    const EventCase& row = GetParam();
    EXPECT_EQ(Summary(EditionEvents::Compare(row.Earlier, row.Later, ListKinds::Establishments())), row.Expected);
}

// The handling office differs between these two records of the same establishment; it is no change.
std::string OtherOffice(const std::string& line) {
    std::string copy = line;
    // The office name must occur in the line: find would otherwise give npos and replace would
    // throw std::out_of_range. Only the first occurrence is replaced, and the length is counted in
    // bytes, not characters.
    copy.replace(copy.find("銀座"), std::string("銀座").size(), "京橋");
    return copy;
}

// Expected events stand in code order, not grouped by change: in AddedAndRemoved, 1000001:removed
// comes before 1000002:added, while 1000003, equal on both sides, gives nothing.
INSTANTIATE_TEST_SUITE_P(
    Events, EventTable,
    ::testing::Values(
        EventCase{{"Same"}, ListBytes({Est("1000001", "Ａ"), Est("1000002", "Ｂ")}),
                  ListBytes({Est("1000001", "Ａ"), Est("1000002", "Ｂ")}), {}},
        EventCase{{"Reordered"}, ListBytes({Est("1000001", "Ａ"), Est("1000002", "Ｂ")}),
                  ListBytes({Est("1000002", "Ｂ"), Est("1000001", "Ａ")}), {}},
        EventCase{{"AddedAndRemoved"}, ListBytes({Est("1000001", "Ａ"), Est("1000003", "Ｃ")}),
                  ListBytes({Est("1000002", "Ｂ"), Est("1000003", "Ｃ")}), {"1000001:removed", "1000002:added"}},
        EventCase{{"NameChanged"}, ListBytes({Est("1000001", "Ａ")}), ListBytes({Est("1000001", "Ａ２")}),
                  {"1000001:changed"}},
        EventCase{{"DetailChanged"}, ListBytes({Est("1000001", "Ａ", "１丁目")}),
                  ListBytes({Est("1000001", "Ａ", "２丁目")}), {"1000001:changed"}},
        EventCase{{"CityChanged"}, ListBytes({Est("1000001", "Ａ", "１丁目", "千代田区")}),
                  ListBytes({Est("1000001", "Ａ", "１丁目", "中央区")}), {"1000001:changed"}},
        EventCase{{"OfficeOnlyIsNoChange"}, ListBytes({Est("1000001", "Ａ")}),
                  ListBytes({OtherOffice(Est("1000001", "Ａ"))}), {}},
        EventCase{{"SecondRecordOfCode"}, ListBytes({Est("1000001", "Ａ")}),
                  ListBytes({Est("1000001", "Ａ"), Est("1000001", "Ａ別館")}), {"1000001:changed"}},
        EventCase{{"EmptyEarlier"}, std::string(), ListBytes({Est("1000001", "Ａ")}), {"1000001:added"}}),
    CaseName());

TEST(EditionEvents, KeepsBothSidesAndReadsBackWhatItWrote) {
    const std::string earlier = ListBytes({Est("1000001", "Ａ"), Est("1000002", "Ｂ"), Est("1000002", "Ｂ２")});
    const std::string later = ListBytes({Est("1000002", "Ｂ"), Est("1000003", "Ｃ")});
    const std::vector<CodeEvent> events = EditionEvents::Compare(earlier, later, ListKinds::Establishments());
    // 1000001 is removed, 1000002 loses its second record and 1000003 is added, so events[1] below
    // is the change of 1000002. Stopping here on another count keeps that index in range.
    ASSERT_EQ(events.size(), 3u);
    EXPECT_EQ(events[1].Before, (std::vector<std::string>{CodePage::Utf8ToAnsi(Est("1000002", "Ｂ")),
                                                          CodePage::Utf8ToAnsi(Est("1000002", "Ｂ２"))}));
    EXPECT_EQ(events[1].After, std::vector<std::string>{CodePage::Utf8ToAnsi(Est("1000002", "Ｂ"))});
    EXPECT_EQ(EditionEvents::Read(EditionEvents::Write(events, "a_b"), "a_b"), events);
    // A file of a store written before the files named their pair is read as it is.
    std::string unnamed = EditionEvents::Write(events, "a_b");
    // Only the first line is replaced, up to but not including its newline, so the event lines
    // below it stay as Write made them.
    unnamed.replace(0, unnamed.find('\n'), "miltea-events 1");
    EXPECT_EQ(EditionEvents::Read(unnamed, "a_b"), events);
}

TEST(EditionEvents, RefusesDamagedText) {
    const std::string good = EditionEvents::Write(
        EditionEvents::Compare(ListBytes({Est("1000001", "Ａ")}), ListBytes({}), ListKinds::Establishments()), "a_b");
    // Shows that the undamaged text reads well, so the refusals below come from the wrong pair or
    // the damage.
    ASSERT_NO_THROW(EditionEvents::Read(good, "a_b"));
    // Another pair's file in this pair's place.
    EXPECT_THROW(EditionEvents::Read(good, "a_c"), EEditionError);
    // In turn: no text, an end cut off by three bytes, a malformed event line, an unknown change
    // word and a foreign first line. The unnamed header is itself accepted, as the test above
    // shows, so the third and fourth texts must fail on their event line.
    for (const std::string& bad : std::vector<std::string>{std::string(), good.substr(0, good.size() - 3), "miltea-events 1\nE\tx\tadded\t0\t5\n",
                                   "miltea-events 1\nE\tx\tgone\t0\t0\n", "other\n"}) {
        EXPECT_THROW(EditionEvents::Read(bad, "a_b"), EEditionError) << bad;
    }
}

} // namespace
