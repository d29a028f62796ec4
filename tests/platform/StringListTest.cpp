// The five text rules of the line list: line rule, load rule, save rule, comma-text rule and
// byte order, plus its index error.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/Exception.h"
#include "platform/StringList.h"
#include "support/FileBytes.h"
#include "support/NamedCase.h"
#include "support/TempFolder.h"

namespace {

using Lines = std::vector<std::string>;

// Copies the views into owned strings so that they compare with the expected lines. The views must
// still point at living text here; the callers pass the test parameter's text, which outlives the
// call.
Lines ToLines(const std::vector<std::string_view>& views) { return Lines(views.begin(), views.end()); }

// ---- Line rule -------------------------------------------------------------------------------

struct LineCase : NamedCase {
    std::string text;
    Lines lines;
};

class LineRule : public testing::TestWithParam<LineCase> {};

TEST_P(LineRule, SplitsTextIntoLines) {
    EXPECT_EQ(ToLines(SplitLines(GetParam().text)), GetParam().lines);

    // The list starts with a line of its own, so the comparison fails if SetText appends instead
    // of replacing.
    StringList list;
    list.Add("left over");
    list.SetText(GetParam().text);
    EXPECT_EQ(list.Lines(), GetParam().lines);
}

// Runs the same table through a file. No text in it starts with a byte order mark, so the bytes
// reach the line rule undecoded and must split as they do in memory.
TEST_P(LineRule, LoadingAFileGivesTheSameLines) {
    TempFolder folder;
    WriteBytes(folder / "list.txt", GetParam().text);
    StringList list;
    list.LoadFromFile(folder / "list.txt");
    EXPECT_EQ(list.Lines(), GetParam().lines);
}

// CR LF counts as one break, and a lone CR or LF as one each. A break ends a line rather than
// starting one, so "a\r\n" gives one line, while "a\r\n\r\n" gives "a" and an empty line. In
// "a\r\r\n" the first CR ends "a" and the CR LF ends an empty line.
INSTANTIATE_TEST_SUITE_P(Cases, LineRule, testing::Values(
    LineCase{"Empty", "", {}},
    LineCase{"NoBreak", "a", {"a"}},
    LineCase{"CrLf", "a\r\nb\r\n", {"a", "b"}},
    LineCase{"CrOnly", "a\rb\r", {"a", "b"}},
    LineCase{"LfOnly", "a\nb\n", {"a", "b"}},
    LineCase{"LastLineWithoutBreak", "a\r\nb", {"a", "b"}},
    LineCase{"MixedBreaks", "a\rb\nc\r\nd", {"a", "b", "c", "d"}},
    LineCase{"LfCrIsTwoBreaks", "a\n\rb", {"a", "", "b"}},
    LineCase{"TwoCrLfEncloseAnEmptyLine", "a\r\n\r\nb", {"a", "", "b"}},
    LineCase{"CrCrLf", "a\r\r\n", {"a", ""}},
    LineCase{"TrailingDoubleBreak", "a\r\n\r\n", {"a", ""}},
    LineCase{"BreakOnly", "\r\n", {""}},
    LineCase{"LeadingBreak", "\nA", {"", "A"}},
    // Shift_JIS second bytes are never CR or LF; 0x5C and 0x7C second bytes stay inside the line.
    LineCase{"ShiftJisBytes", "\x83\x5C\x95\x5C\r\n\x93\x8C\x8B\x9E", {"\x83\x5C\x95\x5C", "\x93\x8C\x8B\x9E"}}),
    CaseName());

// ---- Load rule -------------------------------------------------------------------------------

struct LoadCase : NamedCase {
    // Raw file content, which may hold zero bytes. The UTF-16 rows therefore pass an explicit
    // length, since building the string from a bare literal would stop at the first zero. A wrong
    // length silently cuts the input or reads past the literal.
    std::string bytes;
    Lines lines;
};

class LoadRule : public testing::TestWithParam<LoadCase> {};

// The expected lines are in code page 932 whatever the file's encoding was. A character without a
// place there becomes one question mark, even when it takes a surrogate pair or four UTF-8 bytes.
// Without a complete mark the bytes are kept as they are.
TEST_P(LoadRule, DecodesByByteOrderMark) {
    TempFolder folder;
    WriteBytes(folder / "in.csv", GetParam().bytes);
    StringList list;
    list.LoadFromFile(folder / "in.csv");
    EXPECT_EQ(list.Lines(), GetParam().lines);
}

// "東京都" is 93 8C 8B 9E 93 73 in code page 932; U+6771 U+4EAC U+90FD in Unicode.
INSTANTIATE_TEST_SUITE_P(Cases, LoadRule, testing::Values(
    LoadCase{"NoMarkIsAnsi", "\x93\x8C\x8B\x9E\x93\x73\r\nA", {"\x93\x8C\x8B\x9E\x93\x73", "A"}},
    LoadCase{"NoMarkKeepsUtf8BytesAsTheyAre", "\xE6\x9D\xB1\r\n", {"\xE6\x9D\xB1"}},
    LoadCase{"Utf8Mark", "\xEF\xBB\xBF\xE6\x9D\xB1\xE4\xBA\xAC\xE9\x83\xBD\r\nA\r\n", {"\x93\x8C\x8B\x9E\x93\x73", "A"}},
    LoadCase{"Utf16LeMark", std::string("\xFF\xFE\x71\x67\xAC\x4E\xFD\x90\r\0\n\0A\0", 14),
             {"\x93\x8C\x8B\x9E\x93\x73", "A"}},
    LoadCase{"Utf16BeMark", std::string("\xFE\xFF\x67\x71\x4E\xAC\x90\xFD\0\r\0\n\0A", 14),
             {"\x93\x8C\x8B\x9E\x93\x73", "A"}},
    LoadCase{"Utf16LeLfCr", std::string("\xFF\xFE" "a\0\n\0\r\0b\0", 10), {"a", "", "b"}},
    LoadCase{"MarkOnlyGivesNoLines", "\xEF\xBB\xBF", {}},
    LoadCase{"EmptyFileGivesNoLines", "", {}},
    LoadCase{"IncompleteMarkIsAnsi", "\xEF\xBB" "A", {"\xEF\xBB" "A"}},
    LoadCase{"Utf8CharacterOutsideCp932BecomesQuestionMark", "\xEF\xBB\xBF" "a\xC3\xA9" "b\xF0\x9F\x98\x80", {"a?b?"}},
    LoadCase{"Utf16LeSurrogatePairBecomesQuestionMark", std::string("\xFF\xFE" "a\0\x3D\xD8\x00\xDE", 8), {"a?"}},
    LoadCase{"NecAndIbmCharactersFromUtf8", "\xEF\xBB\xBF\xE3\x88\xB1\xE2\x85\xA1\xE9\xAB\x99", {"\x87\x8A\x87\x55\xFB\xFC"}}),
    CaseName());

TEST(LoadRuleFailures, OddOrBrokenUnicodeLoadsWithoutCrashing) {
    TempFolder folder;
    // In order: UTF-16 with half a code unit at the end, a lone high surrogate in big-endian
    // order, invalid and cut-off UTF-8, and a lone low surrogate. Only the absence of an exception
    // is checked, so the resulting lines are not fixed by this test.
    const std::string inputs[] = {std::string("\xFF\xFE" "a\0b", 5), std::string("\xFE\xFF\xD8\x00", 4),
                                  "\xEF\xBB\xBF\xFF\xFE\xC3", std::string("\xFF\xFE\x00\xDC", 4)};
    for (const std::string& bytes : inputs) {
        WriteBytes(folder / "in.csv", bytes);
        StringList list;
        EXPECT_NO_THROW(list.LoadFromFile(folder / "in.csv"));
    }
}

TEST(LoadRuleFailures, MissingFileThrowsAndKeepsTheLines) {
    TempFolder folder;
    StringList list;
    list.Add("kept");
    // The old line must survive, so loading may not clear the list before the file has been
    // opened.
    EXPECT_THROW(list.LoadFromFile(folder / "missing.csv"), EFOpenError);
    EXPECT_EQ(list.Lines(), Lines{"kept"});
}

// ---- Save rule -------------------------------------------------------------------------------

struct SaveCase : NamedCase {
    Lines lines;
    std::string bytes;
};

class SaveRule : public testing::TestWithParam<SaveCase> {};

TEST_P(SaveRule, WritesEveryLineWithCrLfAndNoMark) {
    TempFolder folder;
    StringList list;
    for (const std::string& line : GetParam().lines) {
        list.Add(line);
    }
    list.SaveToFile(folder / "out.dat");
    EXPECT_EQ(ReadBytes(folder.Path() / "out.dat"), GetParam().bytes);
    // Text gives the same bytes as the saved file, including the CR LF after the last line.
    EXPECT_EQ(list.Text(), GetParam().bytes);
}

// An empty list and a list with one empty line stay distinct: the first gives zero bytes, the
// second one CR LF. The line rule reads both back as they were.
INSTANTIATE_TEST_SUITE_P(Cases, SaveRule, testing::Values(
    SaveCase{"EmptyListGivesZeroBytes", {}, ""},
    SaveCase{"OneLine", {"x"}, "x\r\n"},
    SaveCase{"EmptyLine", {""}, "\r\n"},
    SaveCase{"AnsiBytesUnchanged", {"\x93\x8C\x8B\x9E\x93\x73", "a,b"}, "\x93\x8C\x8B\x9E\x93\x73\r\na,b\r\n"}),
    CaseName());

TEST(SaveRuleFiles, ListLoadedFromUnicodeIsSavedInAnsiWithoutMark) {
    TempFolder folder;
    // E6 9D B1 has a place in code page 932 and becomes 93 8C; C3 A9 has none and becomes a
    // question mark. The lone LF comes back as CR LF, and the mark is dropped on loading.
    WriteBytes(folder / "in.csv", "\xEF\xBB\xBF\xE6\x9D\xB1\xC3\xA9\n");
    StringList list;
    list.LoadFromFile(folder / "in.csv");
    list.SaveToFile(folder / "out.dat");
    EXPECT_EQ(ReadBytes(folder.Path() / "out.dat"), "\x93\x8C?\r\n");
}

TEST(SaveRuleFiles, SaveReplacesAnExistingFile) {
    TempFolder folder;
    // The old content is longer than the five new bytes, so a save that overwrote without
    // truncating would leave a visible tail.
    WriteBytes(folder / "out.dat", "old content that is longer\r\n");
    StringList list;
    list.Add("new");
    list.SaveToFile(folder / "out.dat");
    EXPECT_EQ(ReadBytes(folder.Path() / "out.dat"), "new\r\n");
}

TEST(SaveRuleFiles, AppendAddsToTheEndOrCreates) {
    TempFolder folder;
    StringList list;
    list.Add("b");
    list.AppendToFile(folder / "new.dat");
    EXPECT_EQ(ReadBytes(folder.Path() / "new.dat"), "b\r\n");

    // The same list is appended a second time, which also shows that the first append left its
    // lines in place.
    WriteBytes(folder / "old.dat", "a\r\n");
    list.AppendToFile(folder / "old.dat");
    EXPECT_EQ(ReadBytes(folder.Path() / "old.dat"), "a\r\nb\r\n");
}

TEST(SaveRuleFiles, SaveIntoMissingFolderThrowsAndWritesNothing) {
    TempFolder folder;
    StringList list;
    list.Add("x");
    // A missing folder gives the create error for both saving and appending, whereas a missing
    // file on loading gives EFOpenError. Neither call may create the folder on the way.
    EXPECT_THROW(list.SaveToFile(folder / "no-such-folder/out.dat"), EFCreateError);
    EXPECT_THROW(list.AppendToFile(folder / "no-such-folder/out.dat"), EFCreateError);
    EXPECT_TRUE(std::filesystem::is_empty(folder.Path()));
}

// ---- Comma-text rule -------------------------------------------------------------------------

struct CommaCase : NamedCase {
    std::string line;
    Lines fields;
};

class CommaTextRule : public testing::TestWithParam<CommaCase> {};

TEST_P(CommaTextRule, SplitsLineIntoFields) {
    // The leftover line shows that SetCommaText replaces the list's content. The second call below
    // relies on this too, as it reuses the list.
    StringList list;
    list.Add("left over");
    list.SetCommaText(GetParam().line);
    EXPECT_EQ(list.Lines(), GetParam().fields);

    // Stopping after some fields gives the same first fields.
    const std::size_t some = GetParam().fields.empty() ? 0 : GetParam().fields.size() - 1;
    // The second argument limits the number of fields. For "a,b,c" it is 2 and leaves "a" and "b";
    // for a line with a single field it is 0, which must give an empty list and not mean "no
    // limit".
    list.SetCommaText(GetParam().line, some);
    EXPECT_EQ(list.Lines(), Lines(GetParam().fields.begin(), GetParam().fields.begin() + static_cast<long>(some)));
}

// Blanks separate unquoted fields just as commas do, so "a b,c" has three fields, while inside
// quotes both are kept. A comma as the very last character adds an empty field, but blanks after
// it cancel that: "a," gives two fields and "a, \t" one. In "\"a\"\"" the two quotes after the a
// are read as one literal quote, so the field is never closed and runs to the end as a".
INSTANTIATE_TEST_SUITE_P(Cases, CommaTextRule, testing::Values(
    CommaCase{"Plain", "a,b,c", {"a", "b", "c"}},
    CommaCase{"EmptyMiddleField", "a,,c", {"a", "", "c"}},
    CommaCase{"EmptyFirstField", ",a", {"", "a"}},
    CommaCase{"LastCommaAddsEmptyField", "a,", {"a", ""}},
    CommaCase{"CommaOnly", ",", {"", ""}},
    CommaCase{"TwoTrailingCommas", "a,,", {"a", "", ""}},
    CommaCase{"CommaThenBlanksAtEndAddsNothing", "a, \t", {"a"}},
    CommaCase{"BlankThenLastComma", "a ,", {"a", ""}},
    CommaCase{"EmptyLine", "", {}},
    CommaCase{"BlanksOnly", " \t\r\n\x01\x1F", {}},
    CommaCase{"BlanksAroundCommasDropped", "  a , b\t,\tc  ", {"a", "b", "c"}},
    CommaCase{"BlankSplitsUnquotedField", "a b,c", {"a", "b", "c"}},
    CommaCase{"ControlCharacterIsBlank", "a\x01" "b", {"a", "b"}},
    CommaCase{"QuotedKeepsCommasAndBlanks", "\"a, b\",c", {"a, b", "c"}},
    CommaCase{"DoubledQuoteIsOne", "\"a\"\"b\"", {"a\"b"}},
    CommaCase{"EmptyQuoted", "\"\"", {""}},
    CommaCase{"EmptyQuotedAfterComma", "a,\"\"", {"a", ""}},
    CommaCase{"UnclosedQuoteRunsToEnd", "\"ab,c d", {"ab,c d"}},
    CommaCase{"UnclosedAfterDoubledQuote", "\"a\"\"", {"a\""}},
    CommaCase{"TextAfterClosingQuoteIsNextField", "\"ab\"cd,e", {"ab", "cd", "e"}},
    CommaCase{"QuoteInsideUnquotedIsOrdinary", "a\"b,c", {"a\"b", "c"}},
    CommaCase{"QuotedThenBlankThenField", "\"a\" b", {"a", "b"}},
    CommaCase{"QuotedThenCommaAndBlanksAtEnd", "\"a\", ", {"a"}},
    CommaCase{"QuotedFieldLastComma", "\"a\",", {"a", ""}},
    // U+3000 (81 40) is not a blank; second bytes 5C, 7C and 40 are ordinary.
    CommaCase{"IdeographicSpaceStaysInField", "0608580,\x8E\x44,\x96\x7B\x92\xAC\x81\x40\x83\x5C",
              {"0608580", "\x8E\x44", "\x96\x7B\x92\xAC\x81\x40\x83\x5C"}},
    CommaCase{"RecordOfTheList",
              "01101,\"\xB6) \xBB\xB8\xD7\",\"\x87\x8A\x82\xB3\",\"\x96\x6B\",\"\x8E\x44\",\"\x92\x86\",\"\x82\x50\","
              "\"0608580\",\"060  \",\"\x8E\x44\",0,1,0",
              {"01101", "\xB6) \xBB\xB8\xD7", "\x87\x8A\x82\xB3", "\x96\x6B", "\x8E\x44", "\x92\x86", "\x82\x50",
               "0608580", "060  ", "\x8E\x44", "0", "1", "0"}}),
    CaseName());

// ---- Byte order ------------------------------------------------------------------------------

struct OrderCase : NamedCase {
    AnsiString lower;
    AnsiString higher;
};

class ByteOrder : public testing::TestWithParam<OrderCase> {};

// Checks the order from both sides, so that the less-than, greater-than and not-equal operators
// must agree on each pair.
TEST_P(ByteOrder, ComparesUnsignedBytesThenLength) {
    const AnsiString& lower = GetParam().lower;
    const AnsiString& higher = GetParam().higher;
    EXPECT_LT(lower, higher);
    EXPECT_GT(higher, lower);
    EXPECT_NE(lower, higher);
}

// The order is by bytes, not by numeric value: "9" sorts above "1000000" because its first byte is
// larger. Numeric order holds only among digit strings of equal length, such as seven-digit codes.
// Bytes must compare as unsigned, since 80 as a signed char would be -128 and fall below 7F.
INSTANTIATE_TEST_SUITE_P(Cases, ByteOrder, testing::Values(
    OrderCase{"SevenDigitCodesNumeric", "0608580", "0608581"},
    OrderCase{"EmptyBelowAnything", "", "\x01"},
    OrderCase{"PrefixIsLower", "060", "0600000"},
    OrderCase{"OneDigitNineAboveLowerSevenDigit", "1000000", "9"},
    OrderCase{"HighBytesAreUnsigned", "\x7F", "\x80"},
    OrderCase{"ShiftJisLeadBytes", "\x93\x8C", "\xFB\xFC"},
    OrderCase{"NoCaseFolding", "A", "a"},
    OrderCase{"NoWidthFolding", "1", "\x82\x50"}),
    CaseName());

// ---- Index error -----------------------------------------------------------------------------

TEST(StringListIndex, ReadsInsideAndThrowsOutside) {
    StringList list;
    list.SetCommaText("a,b,c");
    EXPECT_EQ(list.Strings(2), "c");
    EXPECT_EQ(list[0], "a");
    // Tries one below the first index, the count itself and a value far outside. The index has to
    // be signed for -1 to arrive as such; on failure the message shows which value did not throw.
    for (const long long index : {-1LL, 3LL, 1000000LL}) {
        EXPECT_THROW(list.Strings(index), EStringListError) << index;
    }
}

} // namespace
