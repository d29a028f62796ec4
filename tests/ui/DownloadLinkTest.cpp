/*
 * Checks the steps from a link file's text to an opened web page: the text is cut into non-empty
 * lines, the sixth is the target, and only an http or https address with a host is accepted. Each
 * step has its own table of cases. The last fixture runs them together through OpenDownloadLink
 * with a real file in the current directory, and a recorder logs what was opened, sounded or
 * shown.
 */
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <QWidget>

#include "support/DialogRecorder.h"
#include "support/FileBytes.h"
#include "support/NamedCase.h"
#include "support/TempFolder.h"
#include "ui/DownloadLink.h"

namespace {

using Lines = std::vector<std::string>;

// Expected holds the lines in the order of the text, without their line ends.
struct LinesCase : NamedCase {
    std::string Text;
    Lines Expected;
};

class NonEmptyLinesTest : public testing::TestWithParam<LinesCase> {};

TEST_P(NonEmptyLinesTest, CutsAtLineFeedsAndLeavesOutEmptyLines) {
    EXPECT_EQ(NonEmptyLines(GetParam().Text), GetParam().Expected);
}

// Long enough to show up a fixed-size line buffer; "AnyLength" uses it both before a line end and
// as an unfinished last line.
const std::string LongLine(20000, 'x');

// Empty means no characters at all: a line with one space or tab is kept, and blanks around text
// are not trimmed. Just one CR directly before the LF belongs to the line end, so "a\rb\r\r\n"
// gives "a\rb\r".
INSTANTIATE_TEST_SUITE_P(Texts, NonEmptyLinesTest,
                         testing::Values(LinesCase{"Empty", "", {}}, LinesCase{"OnlyLineEnds", "\n\r\n\n", {}},
                                         LinesCase{"Lf", "a\nb\n", {"a", "b"}},
                                         LinesCase{"CrLf", "a\r\nb\r\n", {"a", "b"}},
                                         LinesCase{"NoFinalLineEnd", "a\nb", {"a", "b"}},
                                         LinesCase{"EmptyLinesLeftOut", "\n\na\n\n\nb\r\n\r\n", {"a", "b"}},
                                         LinesCase{"BlankLinesKept", "a\n \n\t\r\n  b  \n", {"a", " ", "\t", "  b  "}},
                                         LinesCase{"OnlyCrBeforeLfDropped", "a\rb\r\r\n", {"a\rb\r"}},
                                         LinesCase{"AnyLength", LongLine + "\r\n" + LongLine, {LongLine, LongLine}}),
                         CaseName());

// Expected is nullopt when the text has fewer than six non-empty lines.
struct TargetCase : NamedCase {
    std::string Text;
    std::optional<std::string> Expected;
};

class DownloadTargetTest : public testing::TestWithParam<TargetCase> {};

TEST_P(DownloadTargetTest, IsTheSixthNonEmptyLine) {
    EXPECT_EQ(DownloadTarget(GetParam().Text), GetParam().Expected);
}

// Empty lines are skipped but blank ones count. In "BlankLineCounts" the lines are 1, 2, a space,
// 3, 4, 5, so the sixth is "5" and the address after it is not reached. The target is returned as
// it stands; whether it is an address is decided separately.
INSTANTIATE_TEST_SUITE_P(
    Texts, DownloadTargetTest,
    testing::Values(TargetCase{"SixLinesLf", "1\n2\n3\n4\n5\nhttps://a.jp/\n", "https://a.jp/"},
                    TargetCase{"SixLinesCrLf", "1\r\n2\r\n3\r\n4\r\n5\r\nhttps://a.jp/\r\n", "https://a.jp/"},
                    TargetCase{"EmptyLinesDoNotCount", "\n1\n\n2\n3\r\n\r\n4\n5\n\n\nhttps://a.jp/", "https://a.jp/"},
                    TargetCase{"BlankLineCounts", "1\n2\n \n3\n4\n5\nhttps://a.jp/\n", "5"},
                    TargetCase{"LaterLinesIgnored", "1\n2\n3\n4\n5\n6\n7\n", "6"},
                    TargetCase{"FiveLines", "1\n2\n3\n4\n5\n", std::nullopt},
                    TargetCase{"FewerLines", "1\n\n2\n", std::nullopt}, TargetCase{"Empty", "", std::nullopt}),
    CaseName());

struct AddressCase : NamedCase {
    const char* Target;
    bool Accepted;
};

class IsWebAddressTest : public testing::TestWithParam<AddressCase> {};

TEST_P(IsWebAddressTest, AcceptsOnlyHttpAndHttpsWithAHost) {
    EXPECT_EQ(IsWebAddress(GetParam().Target), GetParam().Accepted) << GetParam().Target;
}

INSTANTIATE_TEST_SUITE_P(
    Targets, IsWebAddressTest,
    testing::Values(AddressCase{"Https", "https://example.invalid/miltea/", true},
                    AddressCase{"HttpWithQuery", "http://example.jp/download?v=5.0.0#top", true},
                    AddressCase{"UpperCase", "HTTPS://EXAMPLE.JP/", true},
                    AddressCase{"JapanesePath", "https://example.jp/ミルテア/", true},
                    AddressCase{"LocalFile", "file:///etc/passwd", false},
                    AddressCase{"ProgramPath", "/usr/bin/xterm", false}, AddressCase{"ProgramName", "xterm", false},
                    AddressCase{"WindowsPath", "C:\\Windows\\notepad.exe", false},
                    AddressCase{"Mail", "mailto:someone@example.jp", false},
                    AddressCase{"Script", "javascript:alert(1)", false}, AddressCase{"Ftp", "ftp://example.jp/", false},
                    AddressCase{"NoHost", "https://", false}, AddressCase{"EmptyHost", "https:///path", false},
                    AddressCase{"Blank", "https://exa mple.jp/", false},
                    AddressCase{"LeadingBlank", " https://example.jp/", false},
                    AddressCase{"TrailingCr", "https://example.jp/\r", false}, AddressCase{"Empty", "", false}),
    CaseName());

// The menu item: reads the link file of the current directory and opens its sixth line, or gives
// the error sound and the error dialog.
class OpenDownloadLinkTest : public testing::Test {
protected:
    // OpenDownloadLink is given only a parent window and looks for the link file in the current
    // directory, so the folder must be current before each test body runs.
    OpenDownloadLinkTest() { folder.MakeCurrent(); }

    TempFolder folder;
    DialogRecorder dialogs;
    QWidget window;
    // Passed to the call under test and then expected as the owner of the error dialog.
    QWidget* const parent = &window;

    // The error sound and the error dialog, after the given number of earlier entries.
    void ExpectErrorReaction(std::size_t first = 0) const {
        // The exact size also proves that nothing follows the error dialog. With first = 1 the log
        // must hold three entries, the beep at index 1 and the error at index 2. The assertion
        // guards the indexing below it, but leaves only this helper, not the calling test.
        ASSERT_EQ(dialogs.Log().size(), first + 2);
        EXPECT_EQ(dialogs.Log()[first].What, "beep");
        EXPECT_EQ(dialogs.Log()[first + 1].What, "error");
        EXPECT_EQ(dialogs.Log()[first + 1].Owner, parent);
        EXPECT_EQ(dialogs.Log()[first + 1].Text, QStringLiteral("エラーが発生したため、処理を中止します！"));
    }
    void ExpectOpenedOnly(const QString& address) const {
        // A single entry means that neither the beep nor the error dialog came with the opening.
        ASSERT_EQ(dialogs.Log().size(), 1u);
        EXPECT_EQ(dialogs.Log()[0].What, "open");
        EXPECT_EQ(dialogs.Log()[0].Text, address);
    }
};

TEST_F(OpenDownloadLinkTest, OpensTheSixthLineAndShowsNothingElse) {
    // The empty second line is skipped and the line with one space counts, so the lines are
    // <html>, <head>, the space, <body>, <p> and then the address. Its Japanese part must survive
    // the way through the ANSI code page.
    WriteAnsi(folder.Path() / DownloadLinkFile,
              "<html>\r\n\r\n<head>\r\n \r\n<body>\r\n<p>\r\nhttps://example.jp/最新版/\r\n");
    OpenDownloadLink(parent);
    ExpectOpenedOnly(QStringLiteral("https://example.jp/最新版/"));
}

TEST_F(OpenDownloadLinkTest, ReadsFilesAndTargetsOfAnyLength) {
    // The address has 319 characters, 19 before the run of letters and 300 in it. It lies between
    // two lines of 8000 dashes, so neither a long first line nor a long rest may disturb the
    // count.
    const std::string address = "https://example.jp/" + std::string(300, 'a');
    WriteAnsi(folder.Path() / DownloadLinkFile,
              std::string(8000, '-') + "\n2\n3\n4\n5\n" + address + "\n" + std::string(8000, '-'));
    OpenDownloadLink(parent);
    ExpectOpenedOnly(QString::fromStdString(address));
}

TEST_F(OpenDownloadLinkTest, MissingFileGivesTheErrorReaction) {
    OpenDownloadLink(parent);
    ExpectErrorReaction();
}

TEST_F(OpenDownloadLinkTest, FiveLinesGiveTheErrorReaction) {
    // The address is the fifth line here, and the empty lines after it do not make up a sixth.
    WriteAnsi(folder.Path() / DownloadLinkFile, "1\n2\n3\n4\nhttps://example.jp/\n\n\n");
    OpenDownloadLink(parent);
    ExpectErrorReaction();
}

TEST_F(OpenDownloadLinkTest, TargetThatIsNoWebAddressIsNeverOpened) {
    // There is a sixth line, so it is the address check that refuses it. The log must start with
    // the beep, which shows that no opening was even tried.
    WriteAnsi(folder.Path() / DownloadLinkFile, "1\n2\n3\n4\n5\n/usr/bin/xterm\n");
    OpenDownloadLink(parent);
    ExpectErrorReaction();
}

TEST_F(OpenDownloadLinkTest, OpenerThatFailsGivesTheErrorReaction) {
    WriteAnsi(folder.Path() / DownloadLinkFile, "1\n2\n3\n4\n5\nhttps://example.jp/\n");
    // The attempt is still logged but reports failure, so the log reads open, beep, error. That is
    // why the error reaction is expected after one earlier entry.
    dialogs.SetOpenUrlSucceeds(false);
    OpenDownloadLink(parent);
    ASSERT_FALSE(dialogs.Log().empty());
    EXPECT_EQ(dialogs.Log()[0].What, "open");
    ExpectErrorReaction(1);
}

TEST_F(OpenDownloadLinkTest, ShippedLinkFileOpensTheProjectPage) {
    std::ifstream shipped(MILTEA_SHIPPED_LINK_FILE, std::ios::binary);
    ASSERT_TRUE(shipped) << MILTEA_SHIPPED_LINK_FILE;
    // The shipped bytes are copied unchanged, read in binary mode, so its real line ends and
    // encoding are tested.
    WriteBytes(folder.Path() / DownloadLinkFile, std::string(std::istreambuf_iterator<char>(shipped), {}));
    OpenDownloadLink(parent);
    ASSERT_EQ(dialogs.Log().size(), 1u);
    EXPECT_EQ(dialogs.Log()[0].What, "open");
    // Only the scheme is checked, so the page may move without a change here.
    EXPECT_TRUE(dialogs.Log()[0].Text.startsWith(u"https://")) << dialogs.Log()[0].Text.toStdString();
}

} // namespace
