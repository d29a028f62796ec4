/*
 * Checks which inputs are refused, and that the message tells the user what the file really is,
 * since that is what lets them save it again in a usable form. A table of byte strings goes
 * through SheetFile::FromBytes, each with a part of the expected message. The other tests hold the
 * near side of the same limits: the longest cell that is still read, and text that resembles a mix
 * of encodings without being one. The last one uses a real file, because the size check comes
 * before the contents are read.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <fcntl.h>
#include <string>
#include <unistd.h>

#include "platform/CodePage.h"
#include "sheets/SheetError.h"
#include "sheets/SheetFile.h"
#include "sheets/SheetLimits.h"
#include "support/CompoundFileBuilder.h"
#include "support/NamedCase.h"
#include "support/TempFolder.h"

namespace {

using Encoding = SheetFormat::Encoding;

struct RefusedCase : NamedCase {
    std::string Bytes;
    // The encoding named by the caller; when empty, it is left to be detected.
    std::optional<Encoding> Given;
    // The message, or the part of it that tells what the file is.
    std::string Message;
};

class SheetFileRefuses : public testing::TestWithParam<RefusedCase> {};

TEST_P(SheetFileRefuses, SayingWhatTheFileIs) {
    try {
        SheetFile::FromBytes(GetParam().Bytes, {GetParam().Given, {}});
        // FAIL() records the failure and returns from the test, so a file that is read by mistake
        // does not pass unnoticed.
        FAIL() << "read";
    } catch (const ESheetError& error) {
        EXPECT_NE(error.Message().find(GetParam().Message), std::string::npos) << error.Message();
    }
}

// Plain UTF-8. It is used as it is for the case read as code page 932, and converted for the
// opposite case.
const std::string List = "会社名,住所\r\n（株）例,東京都港区芝公園1-1\r\n";
// "会社名,住所" in UTF-16, little end first.
const std::string Utf16 = std::string("\x1A\x4F\x3E\x79\x0D\x54,\0\x4F\x4F\x40\x62\r\0\n\0", 16);

INSTANTIATE_TEST_SUITE_P(
    Files, SheetFileRefuses,
    testing::Values(
        RefusedCase{{"Empty"}, "", {}, "空のファイルです。"},
        RefusedCase{{"ByteOrderMarkOnly"}, "\xEF\xBB\xBF", {}, "空のファイルです。"},
        RefusedCase{{"Utf16"}, "\xFF\xFE" + Utf16, {}, "UTF-16 の CSV は読めません。"},
        RefusedCase{{"Utf16WithoutMark"}, Utf16, {}, "UTF-16 の CSV か"},
        RefusedCase{{"MixedRows"},
                    "会社名,住所\r\n" + CodePage::Utf8ToAnsi("（株）例,東京都港区芝公園1-1\r\n"),
                    {},
                    "UTF-8 の行と Shift_JIS の行が混ざっています（1 行目は UTF-8、2 行目は Shift_JIS）"},
        RefusedCase{{"ShiftJisAfterByteOrderMark"},
                    "\xEF\xBB\xBF"
                    "No,Name\r\n" +
                        CodePage::Utf8ToAnsi("1,（株）例\r\n"),
                    {},
                    "2 行目は Shift_JIS"},
        RefusedCase{{"Utf8ReadAsCodePage932"}, List, Encoding::CodePage932, "UTF-8 で書かれていますが"},
        RefusedCase{{"CodePage932ReadAsUtf8"},
                    "No,Name\r\n" + CodePage::Utf8ToAnsi(List),
                    Encoding::Utf8,
                    "2 行目に UTF-8 ではない文字があります"},
        RefusedCase{{"OldWorkbook"},
                    BuildCompoundFile({"Workbook", "\x05SummaryInformation"}),
                    {},
                    "Excel 97-2003 形式（.xls）は読めません。.xlsx か CSV で保存し直してください。"},
        // The encrypted package's entry lies in the directory's second sector.
        RefusedCase{{"WorkbookWithPassword"},
                    BuildCompoundFile({"\x06"
                                       "DataSpaces",
                                       "Version", "DataSpaceMap", "EncryptionInfo", "EncryptedPackage"}),
                    {},
                    "パスワードで保護されたブックは読めません。"},
        // Cut before its directory: still told as a compound file, never read past its end.
        RefusedCase{{"TruncatedCompoundFile"}, BuildCompoundFile({"Workbook"}).substr(0, 700), {}, "Office の古い形式"},
        RefusedCase{{"OtherCompoundFile"},
                    BuildCompoundFile({"WordDocument"}),
                    {},
                    "Office の古い形式のファイル（Excel 97-2003 形式の .xls など）か、パスワードで保護されたブック"},
        RefusedCase{{"LongCell"},
                    "会社名\r\n\"" + std::string(SheetLimits::CellCharacters + 1, 'a') + "\"\r\n",
                    {},
                    "2 行目のセル"},
        RefusedCase{{"LongCodePage932Cell"},
                    CodePage::Utf8ToAnsi("会社名\r\n") + std::string(SheetLimits::CellCharacters + 1, 'a') +
                        CodePage::Utf8ToAnsi("亜\r\n"),
                    {},
                    "2 行目のセル"}),
    CaseName());

TEST(SheetFileRead, KeepsACellAsLongAsExcelAllowsAndAMixOfEncodingsThatIsNone) {
    std::string longest;
    for (std::size_t i = 0; i < SheetLimits::CellCharacters; ++i) {
        // This character takes three bytes in UTF-8 and two in code page 932, so both reads below
        // succeed only if the limit counts characters, not bytes.
        longest += "亜";
    }
    const SheetFile file = SheetFile::FromBytes("会社名\r\n" + longest + "\r\n", {});
    EXPECT_EQ(file.Rows().Cell(1, 0), longest);
    const SheetFile sjis = SheetFile::FromBytes(CodePage::Utf8ToAnsi("会社名\r\n" + longest + "\r\n"), {});
    EXPECT_EQ(sjis.Rows().Cell(1, 0), longest);
    // Half-width katakana before a kana can pass for a UTF-8 character: one such line is no mix.
    const SheetFile katakana = SheetFile::FromBytes(CodePage::Utf8ToAnsi("名前\r\nﾃア\r\n"), {});
    // The second line is the bytes C3 83 41 in code page 932. C3 83 is also a well-formed UTF-8
    // pair and 41 an ASCII letter, so this line alone would pass as UTF-8, while the header line
    // would not. The file must still be taken as code page 932 as a whole.
    EXPECT_EQ(katakana.Format().TextEncoding, Encoding::CodePage932);
    EXPECT_EQ(katakana.Rows().Cell(1, 0), "ﾃア");
}

// A file over the limit is refused by its size, without being read: a sparse file of 2 GB costs
// neither disk nor time.
TEST(SheetFileRead, RefusesAFileOverTheLimitBeforeReadingIt) {
    TempFolder folder;
    const std::string path = folder / "huge.csv";
    const int fd = ::open(path.c_str(), O_CREAT | O_WRONLY | O_CLOEXEC, 0600);
    ASSERT_GE(fd, 0);
    // Extends the empty file to one byte over the limit, the smallest size to be refused, without
    // writing any data.
    ASSERT_EQ(::ftruncate(fd, static_cast<off_t>(SheetLimits::FileBytes) + 1), 0);
    ::close(fd);
    const auto start = std::chrono::steady_clock::now();
    try {
        SheetFile::Read(path, {});
        FAIL() << "read";
    } catch (const ESheetError& error) {
        EXPECT_NE(error.Message().find("（2048 MB）"), std::string::npos) << error.Message();
    }
    // A steady clock is used so that a change of the system time cannot upset the measurement.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(1));
}

} // namespace
