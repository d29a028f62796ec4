#include <gtest/gtest.h>

#include "listupdate/AboutText.h"

namespace {

struct AboutCase {
    const char* Case;
    std::string Before;
    std::string After;
};

void PrintTo(const AboutCase& value, std::ostream* out) {
    *out << value.Case;
}

class AboutTextTest : public testing::TestWithParam<AboutCase> {};

TEST_P(AboutTextTest, ChangesOnlyTheSecondNonEmptyLine) {
    EXPECT_EQ(WithDataLine(GetParam().Before, "NEW"), GetParam().After);
}

INSTANTIATE_TEST_SUITE_P(Cases, AboutTextTest,
                         testing::Values(AboutCase{"LineFeeds", "Version 5.0.0\nOLD\nthird\nfourth\n",
                                                   "Version 5.0.0\nNEW\nthird\nfourth\n"},
                                         AboutCase{"CrLf", "V\r\nOLD\r\nthird\r\n", "V\r\nNEW\r\nthird\r\n"},
                                         AboutCase{"EmptyLinesBetween", "\nV\n\r\n\nOLD\nx", "\nV\n\r\n\nNEW\nx"},
                                         AboutCase{"SecondLineLast", "V\nOLD", "V\nNEW"},
                                         AboutCase{"OneLine", "V\n", "V\nNEW\n"},
                                         AboutCase{"OneLineWithoutBreak", "V", "V\r\nNEW"}, AboutCase{"Empty", "", ""}),
                         [](const testing::TestParamInfo<AboutCase>& info) { return info.param.Case; });

} // namespace
