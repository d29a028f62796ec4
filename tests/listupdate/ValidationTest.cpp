/*
 * Runs ListValidation::Validate over byte strings built in memory and checks what it accepts, what
 * it refuses and in which words. The helpers build one good line and vary it, so a refused list
 * differs from a good one by a single fault. The refusals are rows of a table that share one test
 * body, which compares the error's message with the row's. The remaining tests cover the accepted
 * encodings and line ends, the clearing of old scratch folders under TMPDIR, and cancelling
 * through the callback.
 */
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include "listupdate/ListUpdateError.h"
#include "listupdate/ListValidation.h"
#include "support/SmallLists.h"

namespace {

// The defaults make a line that passes, and only the code and the name vary. The text is UTF-8;
// cases that need code page 932 pass it through ListBytes.
std::string Line(std::string_view code = "1008001", std::string_view name = "株式会社Ａ") {
    return Record("東京都", "千代田区", "丸の内", "１丁目", name, code);
}

// The list's bytes with the raw bytes put in place of the marker "@" of its one line.
std::string WithRawBytes(std::string_view raw) {
    std::string bytes = ListBytes({Line(), Line("1008002", "株式会社@")});
    bytes.replace(bytes.find('@'), 1, raw);
    return bytes;
}

// UTF-8 text as UTF-16 with its byte-order mark, in either byte order.
std::string Utf16WithMark(std::string_view utf8, bool bigEndian) {
    std::string bytes = bigEndian ? "\xFE\xFF" : "\xFF\xFE";
    auto unit = [&](unsigned value) {
        const char high = static_cast<char>(value >> 8);
        const char low = static_cast<char>(value & 0xFF);
        // The braces build a string of exactly two characters, so the zero high byte of an ASCII
        // character is kept.
        bytes += bigEndian ? std::string{high, low} : std::string{low, high};
    };
    for (std::size_t i = 0; i < utf8.size();) {
        const auto lead = static_cast<unsigned char>(utf8[i]);
        // The lead byte alone gives the length, so the text must be well-formed UTF-8.
        const std::size_t length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
        // The mask keeps the lead byte's payload bits. For 東 (E6 9D B1) the length is 3 and the
        // mask 0x0F, giving 6; the two trail bytes then make it 0x19D and 0x6771.
        unsigned code = length == 1 ? lead : lead & (0xFFu >> (length + 1));
        for (std::size_t k = 1; k < length; ++k) {
            code = (code << 6) | (static_cast<unsigned char>(utf8[i + k]) & 0x3Fu);
        }
        // Characters above U+FFFF take two units. 𠮷 is U+20BB7: less 0x10000 it is 0x10BB7, which
        // gives 0xD842 and 0xDFB7.
        if (code >= 0x10000) {
            unit(0xD800 + ((code - 0x10000) >> 10));
            unit(0xDC00 + ((code - 0x10000) & 0x3FF));
        } else {
            unit(code);
        }
        i += length;
    }
    return bytes;
}

// Three lines as UTF-8 text, the third naming 𠮷田 (the tsuchi-yoshi, which code page 932 lacks).
const std::string UnheldThird = Line() + "\r\n" + Line("1008002") + "\r\n" + Line("1008003", "𠮷田商店") + "\r\n";

struct Refused {
    const char* Case;
    std::string Bytes;
    const char* Message;
    bool WholeMessage = true;
};

// GoogleTest finds this by argument-dependent lookup and prints the case's name instead of the
// object's raw bytes.
void PrintTo(const Refused& value, std::ostream* out) {
    *out << value.Case;
}

class RefusedListTest : public testing::TestWithParam<Refused> {};

TEST_P(RefusedListTest, NamesTheLineAndTheFault) {
    try {
        ListValidation::Validate(GetParam().Bytes);
        ADD_FAILURE() << "the list was accepted";
    } catch (const EListUpdateError& error) {
        const std::string expected = std::string("新しいデータは使えません。") + GetParam().Message;
        // The split's own report names a temporary file: only its start is known.
        if (GetParam().WholeMessage) {
            EXPECT_EQ(error.Message(), expected);
        } else {
            EXPECT_TRUE(error.Message().starts_with(expected)) << error.Message();
        }
        EXPECT_EQ(error.Message().find("終了します"), std::string::npos) << "a refused list ends nothing";
    }
}

const std::string TooLongName(200, 'A');

// ShortLine cuts the line at its last comma, which leaves 12 of 13 fields. The NUL is passed as a
// string of length one, since a plain literal would end at it. The lambda makes Case the test's
// name, so each must be unique and hold only letters and digits.
INSTANTIATE_TEST_SUITE_P(
    Cases, RefusedListTest,
    testing::Values(
        Refused{"Empty", "", "データが 1 件もありません。"},
        Refused{"ShortLine", ListBytes({Line(), Line("1008002").substr(0, Line("1008002").rfind(','))}),
                "2 行目: 項目が 13 個ありません（12 個）。"},
        Refused{"EmptyLine", ListBytes({Line(), "", Line("1008002")}), "2 行目: 項目が 13 個ありません（0 個）。"},
        Refused{"SixDigitCode", ListBytes({Line("100800")}),
                "1 行目: 郵便番号「100800」が 7 桁の半角数字ではありません。"},
        Refused{"WideDigitCode", ListBytes({Line("１００８００１")}),
                "1 行目: 郵便番号「１００８００１」が 7 桁の半角数字ではありません。"},
        Refused{"HyphenedCode", ListBytes({Line("100-8001")}),
                "1 行目: 郵便番号「100-8001」が 7 桁の半角数字ではありません。"},
        Refused{"LeadByteWithoutTrail", WithRawBytes("\x81"),
                "2 行目: シフト JIS（コードページ 932）として読めないバイトがあります。"},
        Refused{"ControlCharacter", WithRawBytes("\t"), "2 行目: 制御文字が含まれています。"},
        Refused{"NulByte", WithRawBytes(std::string(1, '\0')), "2 行目: 制御文字が含まれています。"},
        Refused{"Utf8WithoutMark", Line() + "\r\n",
                "文字コードが UTF-8（BOM なし）のようです。シフト JIS（コードページ 932）のファイルを選んでください。"},
        Refused{"Utf8MarkCharacterNotInCodePage", "\xEF\xBB\xBF" + UnheldThird,
                "3 行目の「𠮷」はシフト JIS で表せません。"},
        Refused{"Utf16LeCharacterNotInCodePage", Utf16WithMark(UnheldThird, false),
                "3 行目の「𠮷」はシフト JIS で表せません。"},
        Refused{"Utf16BeCharacterNotInCodePage", Utf16WithMark(UnheldThird, true),
                "3 行目の「𠮷」はシフト JIS で表せません。"},
        // A prefecture whose cache file name is longer than a file name may be.
        Refused{"SplitFails",
                ListBytes({Record(std::string(300, 'P'), "千代田区", "丸の内", "１丁目", "株式会社Ａ", "1008001")}),
                "都道府県ごとに振り分けられません。\nファイル", false}),
    [](const testing::TestParamInfo<Refused>& info) { return info.param.Case; });

TEST(ValidationTest, AcceptsAListInEveryFormTheLoadRuleReads) {
    const std::string utf8 = Line() + "\r\n" + Line("1008002") + "\r\n";
    const std::string crlf = ListBytes({Line(), Line("1008002")});
    std::string lf = crlf;
    std::erase(lf, '\r');
    // The third form drops the final two bytes, CR and LF, so a last line without a line end
    // counts as well.
    for (const std::string& bytes : {crlf, lf, crlf.substr(0, crlf.size() - 2), "\xEF\xBB\xBF" + utf8,
                                     Utf16WithMark(utf8, false), Utf16WithMark(utf8, true)}) {
        const std::vector<ListRecord> records = ListValidation::Validate(bytes);
        ASSERT_EQ(records.size(), 2u);
        EXPECT_EQ(records[1].Line(), 2u);
        EXPECT_EQ(records[1].Code(), "1008002");
        // The name comes out in code page 932 whichever encoding the list had.
        EXPECT_EQ(records[1].Name(), CodePage::Utf8ToAnsi("株式会社Ａ"));
    }
}

// Scratch folders of checks whose process was killed are removed by the next check; a running
// process's, and folders of other names, stay.
TEST(ValidationTest, RemovesTheScratchFoldersOfEndedChecks) {
    TempFolder temporary;
    // The value is copied because setenv may invalidate the string getenv returned; later the
    // pointer is only tested for null.
    const char* const saved = std::getenv("TMPDIR");
    const std::string savedValue = saved ? saved : "";
    ::setenv("TMPDIR", temporary.Path().c_str(), 1);
    // Gives a process number that has certainly ended. Until waitpid collects the child, its
    // number still counts as taken. The child leaves through _exit, so it runs none of the test
    // program's exit handlers.
    const pid_t child = ::fork();
    if (child == 0) {
        ::_exit(0);
    }
    ::waitpid(child, nullptr, 0);
    const std::string ended = "miltea-check-" + std::to_string(child) + "-AbCdEf";
    // The parent process stands for a running check that is not this one.
    const std::string running = "miltea-check-" + std::to_string(::getppid()) + "-AbCdEf";
    for (const std::string& name : {ended, running, std::string("miltea-check-AbCdEf")}) {
        std::filesystem::create_directories(temporary.Path() / name / "data");
    }
    // The check's own scratch folder must be gone afterwards too, since the list below has no
    // place for it.
    ListValidation::Validate(ListBytes({Line()}));
    if (saved) {
        ::setenv("TMPDIR", savedValue.c_str(), 1);
    } else {
        ::unsetenv("TMPDIR");
    }
    std::vector<std::string> left;
    for (const auto& entry : std::filesystem::directory_iterator(temporary.Path())) {
        left.push_back(entry.path().filename().string());
    }
    // A directory is read in no fixed order. Digits sort before capital letters, so the numbered
    // folder comes first.
    std::sort(left.begin(), left.end());
    EXPECT_EQ(left, (std::vector<std::string>{running, "miltea-check-AbCdEf"}));
}

TEST(ValidationTest, StopsWhenCancelled) {
    EXPECT_THROW(ListValidation::Validate(ListBytes({Line()}), [] { return true; }), EListUpdateCancelled);
    // This list would be refused for its third line, so the cancel has to take effect before that
    // fault is reported.
    EXPECT_THROW(ListValidation::Validate("\xEF\xBB\xBF" + UnheldThird, [] { return true; }), EListUpdateCancelled);
}

} // namespace
