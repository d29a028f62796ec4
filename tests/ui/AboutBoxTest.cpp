#include <fstream>
#include <iterator>
#include <string>

#include <gtest/gtest.h>

#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include "Version.h"
#include "listupdate/AboutText.h"
#include "support/FileBytes.h"
#include "support/NamedCase.h"
#include "support/TempFolder.h"
#include "ui/DownloadLink.h"
#include "ui/Unit2.h"

namespace {

const QString UnknownVersion = QStringLiteral("バージョンは不明です！");
const QString UnknownData = QStringLiteral("データベース情報は不明です！");

QString LabelText(const TAboutBox& box, const char* name) {
    const auto* label = box.findChild<QLabel*>(name);
    return label ? label->text() : QStringLiteral("<no label %1>").arg(QLatin1String(name));
}

struct AboutCase : NamedCase {
    const char* FileText; // UTF-8, written as code page 932; nullptr for no file
    QString Version;
    QString Comments;
};

class AboutTextsTest : public testing::TestWithParam<AboutCase> {};

TEST_P(AboutTextsTest, ComeFromTheFirstTwoNonEmptyLinesOfAboutDat) {
    TempFolder folder;
    folder.MakeCurrent();
    if (GetParam().FileText) {
        WriteAnsi(folder.Path() / "data/about.dat", GetParam().FileText);
    }
    const TAboutBox box;
    EXPECT_EQ(LabelText(box, "Version"), GetParam().Version);
    EXPECT_EQ(LabelText(box, "Comments"), GetParam().Comments);
}

INSTANTIATE_TEST_SUITE_P(
    Files, AboutTextsTest,
    testing::Values(AboutCase{"MissingFile", nullptr, UnknownVersion, UnknownData},
                    AboutCase{"OnlyEmptyLines", "\r\n\n\r\n", UnknownVersion, UnknownData},
                    AboutCase{"OneLine", "Version 5.0.0", "Version 5.0.0", UnknownData},
                    AboutCase{"EmptyLineBetween", "Version 5.0.0\r\n\r\n見本データ（2026年12月）\r\n", "Version 5.0.0",
                              "見本データ（2026年12月）"},
                    AboutCase{"BlankLineCounts", "Version 5.0.0\n \n見本データ\n", "Version 5.0.0", " "},
                    AboutCase{"ThreeOrMoreLines", "版 5\nデータ\n三行目\n四行目\n", "版 5", "データ"}),
    CaseName());

TEST(AboutBoxTest, ReadsAboutDatOnlyWhenCreated) {
    TempFolder folder;
    folder.MakeCurrent();
    WriteAnsi(folder.Path() / "data/about.dat", "Version 5.0.0\nデータ\n");
    const TAboutBox box;
    WriteAnsi(folder.Path() / "data/about.dat", "Version 6\n別のデータ\n");
    EXPECT_EQ(LabelText(box, "Version"), "Version 5.0.0");
    EXPECT_EQ(LabelText(box, "Comments"), "データ");
}

// An update stopped between placing about.dat and the list leaves an about.dat naming a list that
// is not there: its edition is not shown with the old list, and is once the list it names is in place.
TEST(AboutBoxTest, ShowsTheDataLineOnlyWithTheListItNames) {
    TempFolder folder;
    folder.MakeCurrent();
    const std::string newList = "13101,\"new list\"\r\n";
    WriteAnsi(folder.Path() / "data/about.dat", "Version 5.0.0\nデータ：新しい版\n" + ListMark(newList) + "\n");
    WriteBytes(folder.Path() / "data/JIGYOSYO.CSV", "13101,\"old list\"\r\n");
    EXPECT_EQ(LabelText(TAboutBox(), "Version"), "Version 5.0.0");
    EXPECT_EQ(LabelText(TAboutBox(), "Comments"), UnknownData);

    WriteBytes(folder.Path() / "data/JIGYOSYO.CSV", newList);
    EXPECT_EQ(LabelText(TAboutBox(), "Comments"), "データ：新しい版");
}

TEST(AboutBoxTest, ShowsTitleIconCopyrightAndCloseButton) {
    TempFolder folder;
    folder.MakeCurrent();
    const TAboutBox box;
    EXPECT_EQ(box.windowTitle(), QStringLiteral("本アプリケーションについて"));
    EXPECT_EQ(box.size(), QSize(314, 248));
    EXPECT_EQ(LabelText(box, "ProductName"), QStringLiteral("ミルテア"));
    EXPECT_FALSE(LabelText(box, "Copyright").isEmpty());
    const auto* icon = box.findChild<QLabel*>("ProgramIcon");
    ASSERT_TRUE(icon);
    EXPECT_FALSE(icon->pixmap().isNull());
    const auto* close = box.findChild<QPushButton*>("OKButton");
    ASSERT_TRUE(close);
    EXPECT_EQ(close->text(), QStringLiteral("閉じる"));
    EXPECT_TRUE(close->isDefault());
}

// The data line an update writes names the edition and the count: far wider than its label. It
// wraps within the box, above the copyright line, and is read whole by a screen reader.
TEST(AboutBoxTest, LongDataLineWrapsWithinTheBoxAndIsReadWhole) {
    TempFolder folder;
    folder.MakeCurrent();
    const QString line = QStringLiteral("データ：日本郵便 2026年5月26日版（22,416 件）");
    WriteAnsi(folder.Path() / "data/about.dat", "Version 5.0.0\n" + line.toStdString() + "\n");
    TAboutBox box;
    box.show();
    const auto* comments = box.findChild<QLabel*>("Comments");
    const auto* copyright = box.findChild<QLabel*>("Copyright");
    ASSERT_TRUE(comments && copyright);
    EXPECT_EQ(comments->text(), line);
    EXPECT_EQ(box.size(), QSize(314, 248));
    const bool fitsOnOneLine = comments->fontMetrics().horizontalAdvance(line) <= comments->width();
    EXPECT_TRUE(fitsOnOneLine || (comments->wordWrap() && comments->heightForWidth(comments->width()) <= comments->height()))
        << "the data line is cut";
    EXPECT_LE(comments->geometry().bottom(), copyright->geometry().top());
    EXPECT_TRUE(comments->parentWidget()->rect().contains(comments->geometry()));
    EXPECT_EQ(comments->toolTip(), line);
    EXPECT_EQ(comments->accessibleDescription(), line);

    WriteAnsi(folder.Path() / "data/about.dat", "Version 5.0.0\n見本データ\n");
    box.ReloadAboutTexts();
    EXPECT_FALSE(comments->wordWrap());
    EXPECT_EQ(comments->height(), 12);
}

// Shows the box modally, as the help menu does, and presses a key once it is up. A box that does
// not close is rejected after a while, so the test fails instead of hanging.
int ExecAndPress(TAboutBox& box, Qt::Key key) {
    QTimer::singleShot(0, &box, [&box, key] { QTest::keyClick(&box, key); });
    QTimer::singleShot(5000, &box, [&box] { box.done(-1); });
    return box.exec();
}

TEST(AboutBoxTest, EnterPressesCloseAndTheBoxCanBeShownAgain) {
    TempFolder folder;
    folder.MakeCurrent();
    TAboutBox box;
    EXPECT_EQ(ExecAndPress(box, Qt::Key_Return), QDialog::Accepted);
    EXPECT_FALSE(box.isVisible());
    EXPECT_EQ(ExecAndPress(box, Qt::Key_Enter), QDialog::Accepted);
    EXPECT_EQ(LabelText(box, "Version"), UnknownVersion);
}

TEST(AboutBoxTest, ShippedAboutDatNamesThisVersionAndTheData) {
    std::ifstream shipped(MILTEA_SHIPPED_ABOUT_FILE, std::ios::binary);
    ASSERT_TRUE(shipped) << MILTEA_SHIPPED_ABOUT_FILE;
    TempFolder folder;
    folder.MakeCurrent();
    WriteBytes(folder.Path() / "data/about.dat", std::string(std::istreambuf_iterator<char>(shipped), {}));
    const TAboutBox box;
    EXPECT_EQ(LabelText(box, "Version"), QStringLiteral("Version ") + QString::fromUtf8(Version::ProductVersion));
    EXPECT_NE(LabelText(box, "Comments"), UnknownData);
}

} // namespace
