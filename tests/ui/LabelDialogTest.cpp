/*
 * Tests the address label dialog from the outside: keys go in, and the checks read the dialog's
 * options, its widgets, the recorded message boxes and the PDF files it writes. Before each test,
 * init clears the kept settings and builds a fresh folder, recorder and dialog whose callbacks
 * write into that folder; cleanup destroys the dialog before what those callbacks use. The PDF
 * tests first run ChooseByKeys, then read the result back with poppler's tools. The last test
 * leaves that dialog aside and reaches another one through the search window.
 */
#include <QApplication>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QLabel>
#include <QMenu>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QProcess>
#include <QPushButton>
#include <QSpinBox>
#include <QDir>
#include <QSettings>
#include <QStandardPaths>
#include <QTableView>
#include <QTest>

#include <memory>

#include "labels/TownAreaSplit.h"
#include "platform/CodePage.h"
#include "platform/StringList.h"
#include "shell/Application.h"
#include "support/Control.h"
#include "support/DialogRecorder.h"
#include "support/TempFolder.h"
#include "ui/EstablishmentSearchDialog.h"
#include "ui/LabelDialog.h"

namespace {

// Two records that differ on purpose: a full address with a department, and one ending at the ward
// with no department. The summary test expects 2 件 in all and 1 件 without a barcode, so editing an
// address here can change that count.
std::vector<LabelRecord> SampleLabels() {
    const PlainTownAreaSplit split;
    const CustomerBarcodeMaker maker(split);
    std::vector<LabelRecord> labels{
        {"100-0013", "東京都千代田区霞が関1丁目3番2号 郵便プラザ503室", "", "株式会社見本商事", "総務部", {}},
        {"1000000", "東京都千代田区", "", "見本太郎", "", {}},
    };
    for (LabelRecord& label : labels) {
        label.Barcode = maker.Make(label.Code, label.Address, CodeKind::Area);
    }
    return labels;
}

// A program of poppler-utils; one that is not installed fails the test naming the package.
QString Poppler(const QString& name) {
    const QString path = QStandardPaths::findExecutable(name);
    if (path.isEmpty()) {
        QTest::qFail(qPrintable(name + QStringLiteral(" is not installed: install the package poppler-utils "
                                                      "(scripts/install-deps.sh installs it)")),
                     __FILE__, __LINE__);
        // qFail records the failure but does not leave this function, so a value is still needed;
        // the bare name is handed to QProcess.
        return name;
    }
    return path;
}

// The final "-" sends the text to standard output. Both ASCII and full-width spaces are removed,
// so "総務部 御中" is matched as "総務部御中"; line breaks stay, so an expected string must sit on one line
// of the label.
QString PdfText(const QString& pdf) {
    QProcess process;
    process.start(Poppler(QStringLiteral("pdftotext")), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    process.waitForFinished(60000);
    return QString::fromUtf8(process.readAllStandardOutput()).remove(u' ').remove(u'　');
}

int PageCount(const QString& pdf) {
    QProcess process;
    process.start(Poppler(QStringLiteral("pdfinfo")), {pdf});
    process.waitForFinished(60000);
    const QString info = QString::fromUtf8(process.readAllStandardOutput());
    const qsizetype at = info.indexOf(QStringLiteral("Pages:"));
    // Skips the six characters of "Pages:" and takes the rest of that line: "Pages:   2" gives 2.
    // Output without such a line, or no output, gives 0.
    return at < 0 ? 0 : info.mid(at + 6).section(u'\n', 0, 0).trimmed().toInt();
}

} // namespace

// Drives the labels dialog with the keyboard: the sheet, the honorific, the first free label, then
// saving, printing and the preview; and reaches it from the search window's context menu.
class LabelDialogTest : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<TempFolder> folder;
    std::unique_ptr<DialogRecorder> recorder;
    std::unique_ptr<LabelDialog> dialog;
    // Made once for the whole run and not renewed by init, since XDG_CONFIG_HOME keeps pointing at
    // it.
    std::unique_ptr<TempFolder> settingsFolder;
    QString printedTo;

    template <typename T> T* Get(const char* name) const { return Control<T>(dialog.get(), name); }

    // 21 labels a sheet, 御中, from the 21st label: the second label starts a second page.
    void ChooseByKeys() {
        QCOMPARE(QApplication::focusWidget(), Get<QComboBox>("LayoutBox"));
        // Two steps down from the entry a fresh window selects. A sheet inserted between them
        // would shift the result; the settings cleared in init keep the starting entry the same
        // for each test.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
        QCOMPARE(dialog->Options().Layout->Name, "a4-21");
        QVERIFY(Get<QLabel>("LayoutNote")->text().isEmpty());
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        // The honorific is decided per label unless another is chosen: below 自動 come 様, then 御中.
        QCOMPARE(dialog->Options().NameHonorific, Honorific::Auto);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
        QCOMPARE(dialog->Options().NameHonorific, Honorific::Onchu);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), Get<QSpinBox>("StartBox"));
        // Entering a spin box with Tab selects its text, so the digits replace the present value
        // instead of extending it.
        QTest::keyClicks(QApplication::focusWidget(), "21");
        QCOMPARE(dialog->Options().Start, 21);
        // A further 9 would make 219, above the maximum of 21, so the spin box refuses the key and
        // the start stays at 21.
        QTest::keyClicks(QApplication::focusWidget(), "9");
        QCOMPARE(Get<QSpinBox>("StartBox")->maximum(), 21);
    }

private slots:
    // The sheet and honorific kept go to a settings folder of the test's own.
    void initTestCase() {
        // Must come before init clears QSettings, or the clearing would reach the settings in the
        // user's own configuration folder.
        settingsFolder = std::make_unique<TempFolder>();
        ::setenv("XDG_CONFIG_HOME", settingsFolder->Path().c_str(), 1);
    }

    void init() {
        Application::Initialize();
        QSettings().clear();
        folder = std::make_unique<TempFolder>();
        recorder = std::make_unique<DialogRecorder>();
        printedTo = QString::fromStdString(*folder / "printed.pdf");
        // The callbacks look up the folder only when called, so it has to outlive the dialog. The
        // first returns a name without an extension, while the saving test looks for saved.pdf;
        // the second directs the printer to a PDF file and returns true to let printing go on.
        dialog = std::make_unique<LabelDialog>(
            SampleLabels(), nullptr, [this](QWidget*) { return QString::fromStdString(*folder / "saved"); },
            [this](QPrinter& printer, QWidget*) {
                printer.setOutputFormat(QPrinter::PdfFormat);
                printer.setOutputFileName(printedTo);
                return true;
            });
        dialog->show();
        QVERIFY(QTest::qWaitForWindowExposed(dialog.get()));
        // focusWidget() is null unless a window of the application is active, and the key tests
        // send their keys to it.
        QApplication::setActiveWindow(dialog.get());
    }

    void cleanup() {
        dialog.reset();
        recorder.reset();
        folder.reset();
    }

    void summaryCountsTheLabelsWithoutBarcode() {
        const QString summary = Get<QLabel>("SummaryLabel")->text();
        QVERIFY2(summary.contains(QStringLiteral("2 件")) && summary.contains(QStringLiteral("1 件")),
                 qPrintable(summary));
    }

    void aSheetTooNarrowForTheBarcodeSaysSo() {
        // End and then Up selects the last sheet but one, so this test depends on the order at the
        // end of the list.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_End);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Up);
        QCOMPARE(dialog->Options().Layout->Name, "a4-44");
        QVERIFY(Get<QLabel>("LayoutNote")->text().contains(QStringLiteral("バーコードが入りません")));
        QCOMPARE(Get<QSpinBox>("StartBox")->maximum(), 44);
    }

    void savingAsPdfUsesTheChoicesMadeByKeys() {
        ChooseByKeys();
        QTest::keyClick(dialog.get(), Qt::Key_S, Qt::AltModifier);
        const QString pdf = QString::fromStdString(*folder / "saved.pdf");
        QTRY_VERIFY(!recorder->Log().empty());
        QCOMPARE(recorder->Log().back().What, "information");
        QVERIFY(recorder->Log().back().Text.contains(pdf));
        // The first label takes place 21 of 21 on page one, which pushes the second to page two.
        QCOMPARE(PageCount(pdf), 2);
        const QString text = PdfText(pdf);
        // With a department the honorific follows the department, not the company. 見本太郎 gets 御中
        // too, because the honorific chosen by key overrides the automatic one.
        for (const char* expected :
             {"〒100-0013", "株式会社見本商事", "総務部御中", "見本太郎御中", "郵便プラザ503室"}) {
            QVERIFY2(text.contains(QString::fromUtf8(expected)), expected);
        }
    }

    // The sheet and honorific chosen are there again in the next window; the save dialog starts in
    // the documents folder.
    void choicesAreKeptAndPdfStartsInTheDocumentsFolder() {
        ChooseByKeys();
        // Built while the first window is still open, so the choices must be stored without
        // waiting for it to close. No callbacks are passed, so saving goes through the dialog's
        // own file chooser, which the recorder logs.
        LabelDialog again(SampleLabels());
        QCOMPARE(again.Options().Layout->Name, "a4-21");
        QCOMPARE(again.Options().NameHonorific, Honorific::Onchu);
        again.show();
        QVERIFY(QTest::qWaitForWindowExposed(&again));
        QApplication::setActiveWindow(&again);
        recorder->Clear();
        QTest::keyClick(&again, Qt::Key_S, Qt::AltModifier);
        QTRY_VERIFY(!recorder->Log().empty());
        QCOMPARE(recorder->Log().front().What, "save file");
        QCOMPARE(recorder->Log().front().Text,
                 QDir(QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation)).filePath("宛名ラベル.pdf"));
        // The recorder was given no file name to answer with, so the save counts as cancelled and
        // no message may follow.
        QCOMPARE(recorder->Log().size(), 1u);
    }

    void printingDrawsThroughThePrinter() {
        ChooseByKeys();
        QTest::keyClick(dialog.get(), Qt::Key_P, Qt::AltModifier);
        QTRY_VERIFY(QFile::exists(printedTo));
        QCOMPARE(PageCount(printedTo), 2);
        QVERIFY(PdfText(printedTo).contains(QStringLiteral("株式会社見本商事")));
    }

    void previewOpensQtsPrintPreview() {
        QTest::keyClick(dialog.get(), Qt::Key_V, Qt::AltModifier);
        QPrintPreviewDialog* preview = nullptr;
        // The lookup is inside the polled condition, so it is repeated until the preview exists
        // and is visible.
        QTRY_VERIFY((preview = dialog->findChild<QPrintPreviewDialog*>("LabelPreview")) != nullptr &&
                    preview->isVisible());
        QTest::keyClick(preview, Qt::Key_Escape);
        // Being hidden is not enough: the preview must be gone from the dialog's children, which
        // may happen only after events are processed.
        QTRY_VERIFY(dialog->findChild<QPrintPreviewDialog*>("LabelPreview") == nullptr);
    }

    void searchWindowsContextMenuOpensTheDialogForTheChosenRows() {
        const std::string record =
            "13101,\"ﾆﾎﾝﾕｳﾋﾞﾝ\",\"日本郵便株式会社\",\"東京都\",\"千代田区\",\"大手町\",\"２丁目３－１\",\"1008792\","
            "\"100  \",\"中央\",0,0,0";
        StringList lines;
        lines.Add(CodePage::Utf8ToAnsi(record));
        // The window receives a pointer to the local list, which is declared earlier and therefore
        // outlives it.
        EstablishmentSearchDialog search([&lines]() -> const StringList* { return &lines; });
        search.show();
        QVERIFY(QTest::qWaitForWindowExposed(&search));
        QApplication::setActiveWindow(&search);
        auto* words = search.findChild<QWidget*>("WordsEdit");
        // The Japanese text is delivered as an input method commits it, not as single key presses.
        QInputMethodEvent commit;
        commit.setCommitString(QStringLiteral("日本郵便"));
        QApplication::sendEvent(words, &commit);
        QTest::keyClick(words, Qt::Key_Return);
        auto* results = search.findChild<QTableView*>("ResultView");
        // No row is selected by the test itself; the search has to leave its one result selected
        // for the menu to act on.
        QTRY_COMPARE(results->selectionModel()->selectedRows().size(), 1);
        auto* menu = search.findChild<QMenu*>("ResultMenu");
        QContextMenuEvent event(QContextMenuEvent::Keyboard, QPoint(5, 5), results->mapToGlobal(QPoint(5, 5)));
        // A table view takes its context menu events through its viewport, so the event is sent
        // there.
        QApplication::sendEvent(results->viewport(), &event);
        QTRY_VERIFY(menu->isVisible());
        QTest::keyClick(menu, Qt::Key_L);
        LabelDialog* opened = nullptr;
        QTRY_VERIFY((opened = search.findChild<LabelDialog*>()) != nullptr && opened->isVisible());
        QVERIFY(opened->findChild<QLabel*>("SummaryLabel")->text().startsWith(QStringLiteral("1 件")));
        // The address has block and house numbers, so the summary must not report a label that
        // cannot have a barcode.
        QVERIFY(!opened->findChild<QLabel*>("SummaryLabel")->text().contains(QStringLiteral("付けられません")));
        opened->close();
    }
};

QTEST_MAIN(LabelDialogTest)
#include "LabelDialogTest.moc"
