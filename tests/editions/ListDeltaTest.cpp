// A list kept as the delta from another comes back byte for byte, and a delta that does not fit
// its base is refused.

#include <gtest/gtest.h>

#include "editions/EditionError.h"
#include "editions/ListDelta.h"
#include "support/NamedCase.h"

namespace {

// The inner braces of a row fill the NamedCase part, which gives the test its name, and the two
// strings follow in the order base, target.
struct DeltaCase : NamedCase {
    std::string Base;
    std::string Target;
};

class DeltaTable : public ::testing::TestWithParam<DeltaCase> {};

TEST_P(DeltaTable, GivesTheTargetBack) {
    const DeltaCase& row = GetParam();
    // No delta text is compared here, only that Apply undoes Make on the same base, so the delta's
    // form may change without touching the table.
    EXPECT_EQ(ListDelta::Apply(row.Base, ListDelta::Make(row.Base, row.Target)), row.Target);
}

INSTANTIATE_TEST_SUITE_P(
    Lists, DeltaTable,
    ::testing::Values(DeltaCase{{"Same"}, "a\r\nb\r\n", "a\r\nb\r\n"}, DeltaCase{{"EmptyTarget"}, "a\r\n", ""},
                      DeltaCase{{"EmptyBase"}, "", "a\r\nb"}, DeltaCase{{"NoLastLineEnd"}, "a\nb\n", "a\nb"},
                      DeltaCase{{"Inserted"}, "a\nb\nc\n", "a\nx\nb\nc\n"},
                      DeltaCase{{"Removed"}, "a\nb\nc\n", "a\nc\n"},
                      DeltaCase{{"Moved"}, "a\nb\nc\nd\n", "c\nd\na\nb\n"},
                      DeltaCase{{"RepeatedLines"}, "a\na\nb\n", "b\na\na\na\n"},
                      DeltaCase{{"LinesLikeOperations"}, "C1 2\nL\n", "L\nC1 2\nC0 9\n"}),
    CaseName());

TEST(ListDelta, RefusesADeltaThatDoesNotFit) {
    // The base has two lines: "C0 5" and "C9 1" carry numbers beyond them, "X" is no known
    // operation, "C0" lacks its second number and "Labc" has no line end.
    for (const char* bad : {"C0 5\n", "C9 1\n", "X\n", "C0\n", "Labc"}) {
        EXPECT_THROW(ListDelta::Apply("a\nb\n", bad), EEditionError) << bad;
    }
}

} // namespace
