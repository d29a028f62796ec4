#include <algorithm>
#include <cstdlib>
#include <ctime>
#include <fcntl.h>
#include <filesystem>
#include <functional>
#include <memory>
#include <set>
#include <sys/stat.h>
#include <thread>
#include <utility>

#include <QAccessible>
#include <QApplication>
#include <QComboBox>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMimeData>
#include <QProgressBar>
#include <QPushButton>
#include <QSemaphore>
#include <QTableView>
#include <QTest>
#include <QTimer>

#include "datastore/DataLocation.h"
#include "editions/EditionStore.h"
#include "listupdate/ListSource.h"
#include "listupdate/UpdateTarget.h"
#include "platform/CodePage.h"
#include "sheets/SheetFile.h"
#include "shell/Application.h"
#include "support/Control.h"
#include "support/DialogRecorder.h"
#include "support/FileBytes.h"
#include "support/FileMenuDialog.h"
#include "support/ListRecord.h"
#include "support/MainWindowTest.h"
#include "support/TempFolder.h"
#include "ui/LabelDialog.h"
#include "ui/ListCheckDialog.h"
#include "ui/Unit1.h"

// The customer list check opened from the main window with Alt+F, K and driven by keys: open a
// file, run, filter, reject a suggestion, save.
class ListCheckDialogTest : public MainWindowTest {
    Q_OBJECT

private:

    template <typename T> static T* Get(const QObject* parent, const char* name) { return Control<T>(parent, name); }

    static QStringList Column(const QTableView* table, int column) {
        QStringList cells;
        for (int row = 0; row < table->model()->rowCount(); ++row) {
            cells << table->model()->index(row, column).data().toString();
        }
        return cells;
    }

    void WithDialog(const std::function<void(ListCheckDialog*)>& steps) {
        WithFileMenuDialog<ListCheckDialog>(form.get(), Qt::Key_K, steps);
    }

    // The names in the test folder and the workbook writer's private folders: what a save leaves.
    std::set<std::string> Leftovers() const {
        std::set<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(folder->Path())) {
            names.insert(entry.path().filename().string());
        }
        for (const auto& entry : std::filesystem::directory_iterator(std::filesystem::temp_directory_path())) {
            if (entry.path().filename().string().starts_with("miltea-xlsx-")) {
                names.insert(entry.path().string());
            }
        }
        return names;
    }

    // Holds the dialog's save on its worker at its first progress report: `reached` is released
    // when it is there, and the save goes on once `proceed` is released (bounded, so a test that
    // fails while the save is held does not hang).
    static void HoldFirstSaveStep(ListCheckDialog* dialog, QSemaphore& reached, QSemaphore& proceed) {
        dialog->OnSaveStep([&reached, &proceed, held = std::make_shared<bool>(false)](std::size_t) {
            if (!std::exchange(*held, true)) {
                reached.release();
                proceed.tryAcquire(1, 10000);
            }
        });
    }

    // A list of some hundreds of rows, written in several steps, opened and checked by keys.
    void OpenAndCheckLongList(ListCheckDialog* dialog) {
        std::string text = "会社名,住所,郵便番号\r\n";
        for (int row = 0; row < 600; ++row) {
            text += "株式会社Ｂ,東京都中央区銀座2-1-" + std::to_string(row) + ",1040061\r\n";
        }
        const std::string input = *folder / "long.csv";
        WriteBytes(input, text);
        dialogs->SetChosenFile(QString::fromStdString(input));
        QTest::keyClick(dialog, Qt::Key_O, Qt::AltModifier);
        QTRY_COMPARE(Get<QLineEdit>(dialog, "FileEdit")->text(), QString::fromStdString(input));
        QTest::keyClick(dialog, Qt::Key_R, Qt::AltModifier);
        QTRY_VERIFY_WITH_TIMEOUT(Get<QLabel>(dialog, "Status")->text().contains("600 行を確認しました"), 20000);
    }

    // Opens the three-row list and checks it by keys.
    void OpenAndCheck(ListCheckDialog* dialog, const std::string& input) {
        dialogs->SetChosenFile(QString::fromStdString(input));
        QTest::keyClick(dialog, Qt::Key_O, Qt::AltModifier);
        QTRY_COMPARE(Get<QLineEdit>(dialog, "FileEdit")->text(), QString::fromStdString(input));
        QTest::keyClick(dialog, Qt::Key_R, Qt::AltModifier);
        QTRY_VERIFY(!dialog->Running() && Get<QLabel>(dialog, "Status")->text().contains("行を確認しました"));
    }

    std::string ThreeRows(const char* name = "customers.csv") const {
        const std::string input = *folder / name;
        WriteBytes(input, "会社名,住所,郵便番号\r\n"
                          "株式会社Ａ,東京都千代田区丸の内1丁目,1008001\r\n"
                          "(株)Ｂ 総務部 御中,東京都中央区銀座2-1-1,1040061\r\n"
                          "山田 太郎,東京都港区芝公園1-1,1050011\r\n");
        return input;
    }

    // The workbook writer's folders go to a temporary folder of this test's own, so that the writers
    // of other tests running at the same time are neither taken for leftovers nor missed.
    std::unique_ptr<TempFolder> temporary;

private slots:
    void initTestCase() {
        temporary = std::make_unique<TempFolder>();
        ::setenv("TMPDIR", temporary->Path().c_str(), 1);
    }

    void cleanupTestCase() {
        ::unsetenv("TMPDIR");
        temporary.reset();
    }

    void init() {
        StartFolder();
        folder->WriteList({ListRecord("東京都", "千代田区", "丸の内", "１丁目", "株式会社Ａ", "1008001"),
                           ListRecord("東京都", "中央区", "銀座", "２丁目", "株式会社Ｂ", "1048001")});
        folder->MakeCurrent();
        StartWindow();
    }

    void cleanup() {
        EndWindow();
        EndFolder();
    }

    void opensRunsFiltersRejectsAndSavesByKeys() {
        const std::string input = *folder / "customers.csv";
        WriteBytes(input, "会社名,住所,郵便番号\r\n"
                          "株式会社Ａ,東京都千代田区丸の内1丁目,1008001\r\n"
                          "(株)Ｂ 総務部 御中,東京都中央区銀座2-1-1,1040061\r\n"
                          "山田 太郎,東京都港区芝公園1-1,1050011\r\n");
        dialogs->SetChosenFile(QString::fromStdString(input));
        const std::string output = *folder / "checked.csv";
        WithDialog([&](ListCheckDialog* dialog) {
            QTest::keyClick(dialog, Qt::Key_O, Qt::AltModifier);
            QTRY_COMPARE(Get<QLineEdit>(dialog, "FileEdit")->text(), QString::fromStdString(input));
            dialogs->Clear();
            QCOMPARE(Get<QComboBox>(dialog, "NameColumn")->currentText(), "1: 会社名");
            QCOMPARE(Get<QComboBox>(dialog, "CodeColumn")->currentText(), "3: 郵便番号");
            QCOMPARE(Get<QListWidget>(dialog, "AddressColumns")->item(1)->checkState(), Qt::Checked);

            QTest::keyClick(dialog, Qt::Key_R, Qt::AltModifier);
            QTRY_VERIFY(Get<QLabel>(dialog, "Status")->text().contains("3 行を確認しました"));
            QCOMPARE(Get<QLabel>(dialog, "Counts")->text(), "不明 1、変更 0、廃止 0、個別番号あり 1、地域の番号 0、正しい 1");
            auto* table = Get<QTableView>(dialog, "RowsTable");
            // Rows that need a look come first: 正しい is left out.
            QCOMPARE(Column(table, 1), QStringList({"個別番号あり", "不明"}));
            QCOMPARE(Column(table, 5), QStringList({"1048001", ""}));
            QCOMPARE(QApplication::focusWidget(), table);
            QVERIFY(Get<QListWidget>(dialog, "Candidates")->count() > 0);

            QTest::keyClick(dialog, Qt::Key_F, Qt::AltModifier);
            QCOMPARE(QApplication::focusWidget(), Get<QComboBox>(dialog, "Filter"));
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
            QCOMPARE(Column(table, 0), QStringList({"1", "2", "3"}));

            table->setFocus();
            QTest::keyClick(table, Qt::Key_Home, Qt::ControlModifier);
            QTest::keyClick(table, Qt::Key_Down);
            QCOMPARE(table->currentIndex().row(), 1);
            QVERIFY(Get<QPushButton>(dialog, "RejectButton")->isEnabled());
            QTest::keyClick(dialog, Qt::Key_J, Qt::AltModifier);
            // A button's mnemonic clicks it a moment later, as a click one can see.
            QTRY_COMPARE(Column(table, 1)[1], "個別番号あり（提案を却下）");

            dialogs->Clear();
            dialogs->SetSaveFile(QString::fromStdString(output));
            QTest::keyClick(dialog, Qt::Key_S, Qt::AltModifier);
            QTRY_VERIFY(!dialogs->Log().empty() && dialogs->Log().back().What == "information");
            QCOMPARE(dialogs->Log().front().What, "save file");
            QCOMPARE(dialogs->Log().front().Text, QString::fromStdString(*folder / "customers_確認済み.csv"));
            QCOMPARE(Get<QLineEdit>(dialog, "SaveEdit")->text(), QString::fromStdString(output));
        });
        QVERIFY(std::filesystem::exists(output));
        const Table rows = SheetFile::Read(output, {}).Rows();
        QCOMPARE(rows.RowCount(), 4u);
        QCOMPARE(QString::fromStdString(std::string(rows.Cell(0, 4))), "郵便番号（確認後）");
        QCOMPARE(QString::fromStdString(std::string(rows.Cell(1, 3))), "正しい");
        // The rejected suggestion leaves the list's own code.
        QCOMPARE(QString::fromStdString(std::string(rows.Cell(2, 3))), "個別番号あり（提案を却下）");
        QCOMPARE(QString::fromStdString(std::string(rows.Cell(2, 4))), "1040061");
        QCOMPARE(QString::fromStdString(std::string(rows.Cell(3, 3))), "不明");
    }

    // Saving through the save dialog: the name's extension picks the format (the chosen filter's
    // when it has none), cancelling writes nothing, the list read is written over only when the
    // person confirms, and a file that cannot be written is told while the checked rows stay.
    void savesWhereTheSaveDialogSays_data() {
        QTest::addColumn<QString>("chosen");
        QTest::addColumn<bool>("confirms");
        QTest::addColumn<QString>("written");
        QTest::addColumn<bool>("asked");
        QTest::addColumn<QString>("shown");
        QTest::newRow("csv") << "out.csv" << false << "out.csv" << false << "information";
        QTest::newRow("xlsx") << "out.XLSX" << false << "out.XLSX" << false << "information";
        QTest::newRow("no extension takes the filter's") << "out" << false << "out.csv" << false << "information";
        QTest::newRow("cancelled") << "" << false << "" << false << "";
        QTest::newRow("over the input, declined") << "customers.csv" << false << "" << true << "";
        QTest::newRow("over the input, confirmed") << "customers.csv" << true << "customers.csv" << true << "information";
        QTest::newRow("folder missing") << "missing/out.csv" << false << "" << false << "error";
    }

    void savesWhereTheSaveDialogSays() {
        QFETCH(QString, chosen);
        QFETCH(bool, confirms);
        QFETCH(QString, written);
        QFETCH(bool, asked);
        QFETCH(QString, shown);
        const std::string input = *folder / "customers.csv";
        const std::string original = "会社名,住所,郵便番号\r\n株式会社Ａ,東京都千代田区丸の内1丁目,100-8001\r\n";
        WriteBytes(input, original);
        dialogs->SetChosenFile(QString::fromStdString(input));
        dialogs->SetSaveFile(chosen.isEmpty() ? QString() : QString::fromStdString(*folder / chosen.toStdString()));
        dialogs->SetConfirms(confirms);
        WithDialog([&](ListCheckDialog* dialog) {
            QTest::keyClick(dialog, Qt::Key_O, Qt::AltModifier);
            QTRY_COMPARE(Get<QLineEdit>(dialog, "FileEdit")->text(), QString::fromStdString(input));
            QVERIFY2(!Get<QPushButton>(dialog, "SaveButton")->isEnabled(), "nothing to save before the check");
            QTest::keyClick(dialog, Qt::Key_R, Qt::AltModifier);
            QTRY_VERIFY(Get<QLabel>(dialog, "Status")->text().contains("1 行を確認しました"));
            dialogs->Clear();
            QTest::keyClick(dialog, Qt::Key_S, Qt::AltModifier);
            // The file is written on a worker thread: what is shown comes once it has ended.
            QTRY_VERIFY(!dialogs->Log().empty() && !dialog->Running());
            QTest::qWait(20);
            QStringList what;
            for (const DialogRecorder::Shown& entry : dialogs->Log()) {
                what << entry.What;
            }
            QStringList expected{"save file"};
            if (asked) {
                expected << "question";
            }
            if (!shown.isEmpty()) {
                expected << shown;
            }
            QCOMPARE(what, expected);
            if (shown == "error") {
                QVERIFY(dialogs->Log().back().Text.contains("確認結果はこの画面に残っています"));
                QCOMPARE(Get<QTableView>(dialog, "RowsTable")->model()->rowCount(), 0); // 正しい rows are filtered out
                QVERIFY(Get<QLabel>(dialog, "Counts")->text().endsWith("正しい 1"));
            }
            QCOMPARE(Get<QLineEdit>(dialog, "SaveEdit")->text(),
                     written.isEmpty() ? QString() : QString::fromStdString(*folder / written.toStdString()));
        });
        std::vector<std::string> files;
        for (const auto& entry : std::filesystem::directory_iterator(folder->Path())) {
            files.push_back(entry.path().filename().string());
        }
        if (written.isEmpty() || written == "customers.csv") {
            QVERIFY(std::find_if(files.begin(), files.end(), [](const std::string& name) {
                        return name.starts_with("out") || name.starts_with("customers_");
                    }) == files.end());
        }
        if (written.isEmpty()) {
            QCOMPARE(ReadBytes(input), original);
            return;
        }
        // Read back with the reader the check uses: a workbook as a workbook, the code as text.
        const std::string path = *folder / written.toStdString();
        const SheetFile file = SheetFile::Read(path, {});
        QCOMPARE(file.Format().FileKind,
                 written.endsWith(".XLSX") ? SheetFormat::Kind::Xlsx : SheetFormat::Kind::Csv);
        const Table& rows = file.Rows();
        QCOMPARE(rows.RowCount(), 2u);
        QCOMPARE(QString::fromStdString(std::string(rows.Cell(0, 3))), "判定");
        QCOMPARE(QString::fromStdString(std::string(rows.Cell(1, 2))), "100-8001");
        QCOMPARE(QString::fromStdString(std::string(rows.Cell(1, 3))), "正しい");
        QCOMPARE(QString::fromStdString(std::string(rows.Cell(1, 4))), "1008001");
        QVERIFY(!rows.IsNumber(1, 4));
    }

    // 要確認 shows the rows that are right but below the confidence taken without a look: the row's
    // own code in another town of its city.
    void rightRowsBelowTheLineNeedALook() {
        const std::string input = *folder / "customers.csv";
        WriteBytes(input, "会社名,住所,郵便番号\r\n"
                          "株式会社Ａ,東京都千代田区丸の内1丁目,1008001\r\n"
                          "株式会社Ａ,東京都千代田区大手町1-1,1008001\r\n");
        dialogs->SetChosenFile(QString::fromStdString(input));
        WithDialog([&](ListCheckDialog* dialog) {
            QTest::keyClick(dialog, Qt::Key_O, Qt::AltModifier);
            QTRY_COMPARE(Get<QLineEdit>(dialog, "FileEdit")->text(), QString::fromStdString(input));
            QTest::keyClick(dialog, Qt::Key_R, Qt::AltModifier);
            QTRY_VERIFY(Get<QLabel>(dialog, "Status")->text().contains("2 行を確認しました"));
            auto* table = Get<QTableView>(dialog, "RowsTable");
            QCOMPARE(Column(table, 0), QStringList({"2"}));
            QCOMPARE(Column(table, 1), QStringList({"正しい"}));
            QVERIFY(Column(table, 8)[0].contains("町域が日本郵便の記録と異なります"));
        });
    }

    // Labels take each row's checked code: an establishment's code alone, any other code (also the
    // list's own where the suggestion is rejected, or where nothing better was found) with the
    // address number.
    void labelsForTheCheckedRowsByKeys() {
        const std::string input = *folder / "customers.csv";
        WriteBytes(input, "会社名,部署,住所,郵便番号\r\n"
                          "株式会社Ａ,,東京都千代田区丸の内1丁目,1008001\r\n"
                          "(株)Ｂ,総務部,東京都中央区銀座2-1-1,1040061\r\n"
                          "山田 太郎,,東京都港区芝公園1-1,1050011\r\n");
        dialogs->SetChosenFile(QString::fromStdString(input));
        WithDialog([&](ListCheckDialog* dialog) {
            auto* labelsButton = Get<QPushButton>(dialog, "LabelsButton");
            QVERIFY(!labelsButton->isEnabled());
            QTest::keyClick(dialog, Qt::Key_O, Qt::AltModifier);
            QTRY_COMPARE(Get<QLineEdit>(dialog, "FileEdit")->text(), QString::fromStdString(input));
            QVERIFY(!labelsButton->isEnabled());
            QTest::keyClick(dialog, Qt::Key_R, Qt::AltModifier);
            QTRY_VERIFY(Get<QLabel>(dialog, "Status")->text().contains("3 行を確認しました"));
            QVERIFY(labelsButton->isEnabled());

            // Asked first: only one row is confirmed; はい takes every row.
            dialogs->Clear();
            dialogs->SetConfirms(true);
            LabelDialog* labels = nullptr;
            const auto openLabels = [&] {
                QTest::keyClick(dialog, Qt::Key_L, Qt::AltModifier);
                QTRY_VERIFY((labels = dialog->findChild<LabelDialog*>()) != nullptr && labels->isVisible());
            };
            openLabels();
            QVERIFY(labels != nullptr);
            QCOMPARE(dialogs->Log().front().What, "question");
            QVERIFY(dialogs->Log().front().Text.contains("確認済みの 1 行"));
            QCOMPARE(QString::fromStdString(labels->Labels()[1].Department), "総務部");
            struct Expected {
                const char* Code;
                const char* Name;
                const char* AddressNumber;
            };
            const Expected suggested[] = {{"1008001", "株式会社Ａ", ""},
                                          {"1048001", "(株)Ｂ", ""},
                                          {"1050011", "山田 太郎", "1-1"}};
            QCOMPARE(labels->Labels().size(), std::size(suggested));
            for (std::size_t i = 0; i < std::size(suggested); ++i) {
                const LabelRecord& label = labels->Labels()[i];
                QCOMPARE(QString::fromStdString(label.Code), QString::fromUtf8(suggested[i].Code));
                QCOMPARE(QString::fromStdString(label.Name), QString::fromUtf8(suggested[i].Name));
                QCOMPARE(QString::fromStdString(label.Barcode.AddressNumber), QString::fromUtf8(suggested[i].AddressNumber));
                QCOMPARE(label.Barcode.Symbols.size(), std::size_t{23});
            }
            QCOMPARE(QString::fromStdString(labels->Labels()[1].Address), "東京都中央区銀座2-1-1");
            labels->close();
            QTRY_VERIFY(dialog->findChild<LabelDialog*>() == nullptr);
            QApplication::setActiveWindow(dialog);

            auto* table = Get<QTableView>(dialog, "RowsTable");
            table->setFocus();
            QTest::keyClick(table, Qt::Key_Home, Qt::ControlModifier);
            QCOMPARE(Column(table, 1)[0], "個別番号あり");
            QCOMPARE(table->currentIndex().row(), 0);
            QVERIFY(Get<QPushButton>(dialog, "RejectButton")->isEnabled());
            QTest::keyClick(dialog, Qt::Key_J, Qt::AltModifier);
            QTRY_COMPARE(Column(table, 1)[0], "個別番号あり（提案を却下）");
            // いいえ: the confirmed rows alone, the rejected one among them.
            labels = nullptr;
            dialogs->SetConfirms(false);
            openLabels();
            QVERIFY(labels != nullptr);
            QCOMPARE(labels->Labels().size(), 2u);
            QCOMPARE(QString::fromStdString(labels->Labels()[1].Code), "1040061");
            QCOMPARE(QString::fromStdString(labels->Labels()[1].Barcode.AddressNumber), "2-1-1");
            labels->close();
            QTRY_VERIFY(dialog->findChild<LabelDialog*>() == nullptr);
            dialogs->SetConfirms(true); // the rejection is not saved
        });
    }

    // With editions kept beside the list, a gone code is told when it went and the establishment's code since.
    void aGoneCodeIsToldFromTheKeptEditions() {
        // A plain list is kept under the date a person states for it.
        const auto edition = [&](const std::string& name, const char* code, int month) {
            const std::string path = *folder / name;
            WriteBytes(path, CodePage::Utf8ToAnsi(ListRecord("東京都", "千代田区", "丸の内", "１丁目", "株式会社Ａ", "1008001") +
                                                  "\r\n" + ListRecord("東京都", "中央区", "銀座", "２丁目", "株式会社Ｂ", code) +
                                                  "\r\n"));
            return ListSourceReader::WithStatedDate(ListSourceReader::ReadFile(path), EditionDate{2026, month, 20});
        };
        EditionStore store(EditionStore::FolderFor(UpdateTarget::For(DataLocation::ForProgramFolder(folder->Path().string()))));
        store.Add(edition("january.csv", "1048000", 1));
        store.Add(edition("february.csv", "1048001", 2));
        const std::string input = *folder / "customers.csv";
        WriteBytes(input, "会社名,住所,郵便番号\r\n株式会社Ｂ,東京都中央区銀座2丁目,1048000\r\n");
        dialogs->SetChosenFile(QString::fromStdString(input));
        WithDialog([&](ListCheckDialog* dialog) {
            QTest::keyClick(dialog, Qt::Key_O, Qt::AltModifier);
            QTRY_COMPARE(Get<QLineEdit>(dialog, "FileEdit")->text(), QString::fromStdString(input));
            QTest::keyClick(dialog, Qt::Key_R, Qt::AltModifier);
            QTRY_VERIFY(Get<QLabel>(dialog, "Status")->text().contains("1 行を確認しました"));
            auto* table = Get<QTableView>(dialog, "RowsTable");
            QCOMPARE(Column(table, 1), QStringList({"変更"}));
            QCOMPARE(Column(table, 5), QStringList({"1048001"}));
            QVERIFY2(Column(table, 8)[0].contains("2026年2月20日版でなくなった番号、新しい番号 〒104-8001"),
                     qPrintable(Column(table, 8)[0]));
        });
    }

    void aDroppedFileRunsAndClosingWhileItRunsStopsIt() {
        std::string text = "会社名,住所,郵便番号\r\n";
        for (int row = 0; row < 50000; ++row) {
            text += "株式会社Ｂ,東京都中央区銀座2-1-" + std::to_string(row) + ",\r\n";
        }
        const std::string input = *folder / "long.csv";
        WriteBytes(input, text);
        WithDialog([&](ListCheckDialog* dialog) {
            QMimeData mime;
            mime.setUrls({QUrl::fromLocalFile(QString::fromStdString(input))});
            const QPoint at = dialog->rect().center();
            QDragEnterEvent enter(at, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
            QApplication::sendEvent(dialog, &enter);
            QVERIFY(enter.isAccepted());
            QDropEvent drop(QPointF(at), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
            QApplication::sendEvent(dialog, &drop);
            QCOMPARE(Get<QLineEdit>(dialog, "FileEdit")->text(), QString::fromStdString(input));
            QVERIFY(Get<QPushButton>(dialog, "RunButton")->isEnabled());
            Get<QPushButton>(dialog, "RunButton")->click();
            QVERIFY(dialog->Running());
            QVERIFY(Get<QPushButton>(dialog, "CancelButton")->isEnabled());
            QTest::keyClick(dialog, Qt::Key_Escape);
            QVERIFY(!dialog->Running());
        });
        QTest::qWait(50);
    }

    // A save held on its worker at its first step: the window still takes keys, what would change
    // the rows is disabled, 中止 stops it, and neither the file nor a temporary file is left; the
    // checked rows stay and can be saved again.
    void cancellingASaveLeavesNothing_data() {
        QTest::addColumn<QString>("name");
        QTest::newRow("csv") << "out.csv";
        QTest::newRow("xlsx") << "out.xlsx";
    }

    void cancellingASaveLeavesNothing() {
        QFETCH(QString, name);
        QSemaphore reached;
        QSemaphore proceed;
        WithDialog([&](ListCheckDialog* dialog) {
            HoldFirstSaveStep(dialog, reached, proceed);
            OpenAndCheckLongList(dialog);
            const QString counts = Get<QLabel>(dialog, "Counts")->text();
            const std::set<std::string> before = Leftovers();
            dialogs->Clear();
            dialogs->SetSaveFile(QString::fromStdString(*folder / name.toStdString()));
            QTest::keyClick(dialog, Qt::Key_S, Qt::AltModifier);
            QTRY_VERIFY2(reached.available() > 0, qPrintable(Get<QLabel>(dialog, "Status")->text()));
            QVERIFY(dialog->Running());
            for (const char* control : {"OpenButton", "NameColumn", "AddressColumns", "CodeColumn", "RunButton",
                                        "AcceptButton", "RejectButton", "SaveButton", "LabelsButton"}) {
                QVERIFY2(!Get<QWidget>(dialog, control)->isEnabled(), control);
            }
            QVERIFY(Get<QPushButton>(dialog, "CancelButton")->isEnabled());
            QTest::keyClick(dialog, Qt::Key_T, Qt::AltModifier);
            QTRY_VERIFY(Get<QLabel>(dialog, "Status")->text().contains("中止しています"));
            proceed.release();
            QTRY_VERIFY(!dialog->Running());
            QVERIFY(Get<QLabel>(dialog, "Status")->text().contains("保存を中止しました"));
            QTest::qWait(20);
            QCOMPARE(Leftovers(), before);
            QCOMPARE(dialogs->Log().size(), 1u);
            QCOMPARE(dialogs->Log().front().What, "save file");
            QCOMPARE(Get<QLineEdit>(dialog, "SaveEdit")->text(), QString());
            QCOMPARE(Get<QLabel>(dialog, "Counts")->text(), counts);
            QVERIFY(Get<QPushButton>(dialog, "SaveButton")->isEnabled());
            QVERIFY(Get<QPushButton>(dialog, "RunButton")->isEnabled());

            // Not held this time: the save ends and the file reads back whole.
            QTest::keyClick(dialog, Qt::Key_S, Qt::AltModifier);
            QTRY_VERIFY(!dialogs->Log().empty() && dialogs->Log().back().What == "information");
            const Table rows = SheetFile::Read(*folder / name.toStdString(), {}).Rows();
            QCOMPARE(rows.RowCount(), 601u);
            QCOMPARE(QString::fromStdString(std::string(rows.Cell(600, 1))), "東京都中央区銀座2-1-599");
            QCOMPARE(QString::fromStdString(std::string(rows.Cell(600, 4))), "1048001");
        });
    }

    // Closing the window while a save is held on its worker stops the save and waits for it: the
    // window goes, nothing is left, and the worker's late reports do no harm.
    void closingWhileSavingStopsItAndWaits() {
        QSemaphore reached;
        QSemaphore proceed;
        std::set<std::string> before;
        const std::string output = *folder / "out.xlsx";
        WithDialog([&](ListCheckDialog* dialog) {
            HoldFirstSaveStep(dialog, reached, proceed);
            OpenAndCheckLongList(dialog);
            before = Leftovers();
            dialogs->SetSaveFile(QString::fromStdString(output));
            QTest::keyClick(dialog, Qt::Key_S, Qt::AltModifier);
            QTRY_VERIFY(reached.available() > 0);
            // Closing waits for the worker, so the worker is let go from another thread meanwhile,
            // once the key has asked it to stop (bounded, so a failing test does not hang).
            std::thread release([&] {
                for (int waited = 0; !dialog->StopAsked() && waited < 10000; ++waited) {
                    QThread::msleep(1);
                }
                proceed.release();
            });
            QTest::keyClick(dialog, Qt::Key_Escape);
            release.join();
            QVERIFY(!dialog->Running());
            QVERIFY(!dialog->isVisible());
        });
        QTest::qWait(50);
        QCOMPARE(Leftovers(), before);
    }

    // A candidate chosen in 候補 and taken with 提案を採用 becomes the row's code, marked 採用 in the
    // window and in the saved file; closing with decisions not saved asks first, and いいえ keeps
    // the window and its decisions.
    void aChosenCandidateIsTakenAndClosingAsksFirst() {
        // A second establishment of the same name: a candidate besides the suggestion.
        EndWindow();
        folder->WriteList({ListRecord("東京都", "千代田区", "丸の内", "１丁目", "株式会社Ａ", "1008001"),
                           ListRecord("東京都", "中央区", "銀座", "２丁目", "株式会社Ｂ", "1048001"),
                           ListRecord("大阪府", "大阪市北区", "梅田", "１丁目", "株式会社Ｂ", "5308001")});
        StartWindow();
        const std::string input = ThreeRows();
        const std::string output = *folder / "checked.csv";
        QString taken;
        WithDialog([&](ListCheckDialog* dialog) {
            OpenAndCheck(dialog, input);
            auto* table = Get<QTableView>(dialog, "RowsTable");
            auto* candidates = Get<QListWidget>(dialog, "Candidates");
            // The establishment's row: its other candidates are other establishments' codes.
            QCOMPARE(Column(table, 1)[0], "個別番号あり");
            const QString suggested = Column(table, 5)[0];
            table->setFocus();
            QTest::keyClick(table, Qt::Key_Home, Qt::ControlModifier);
            QCOMPARE(table->currentIndex().row(), 0);
            QTest::keyClick(dialog, Qt::Key_K, Qt::AltModifier);
            QCOMPARE(QApplication::focusWidget(), candidates);
            QTest::keyClick(candidates, Qt::Key_End);
            taken = candidates->currentItem()->text().section(u' ', 0, 0);
            QVERIFY2(taken.size() == 7 && taken != suggested, qPrintable(taken));
            QTest::keyClick(dialog, Qt::Key_Y, Qt::AltModifier);
            QTRY_COMPARE(Column(table, 1)[0], "✔ 採用");
            QCOMPARE(Column(table, 5)[0], taken);
            QVERIFY(table->model()->index(0, 1).data(Qt::BackgroundRole) !=
                    table->model()->index(1, 1).data(Qt::BackgroundRole));

            dialogs->Clear();
            QTest::keyClick(dialog, Qt::Key_Escape);
            QVERIFY(dialog->isVisible());
            QTest::keyClick(dialog, Qt::Key_C, Qt::AltModifier);
            QTRY_COMPARE(dialogs->Log().size(), 2u);
            QVERIFY(dialog->isVisible());
            QCOMPARE(dialogs->Log().front().What, "question");
            QVERIFY(dialogs->Log().front().Text.contains("保存していません"));
            QCOMPARE(Column(table, 1)[0], "✔ 採用");

            dialogs->SetSaveFile(QString::fromStdString(output));
            QTest::keyClick(dialog, Qt::Key_S, Qt::AltModifier);
            QTRY_VERIFY(dialogs->Log().back().What == "information");
            dialogs->Clear();
            QTest::keyClick(dialog, Qt::Key_Escape);
            QVERIFY2(dialogs->Log().empty(), "nothing left to lose once saved");
            QVERIFY(!dialog->isVisible());
        });
        const Table rows = SheetFile::Read(output, {}).Rows();
        QCOMPARE(QString::fromStdString(std::string(rows.Cell(2, 3))), "採用");
        QCOMPARE(QString::fromStdString(std::string(rows.Cell(2, 4))), taken);
    }

    // The status line and the counts are read by a screen reader beside their names; a new
    // window and a newly opened file show no progress or counts left from before.
    void statusIsSpokenAndNothingStaleIsShown() {
        WithDialog([&](ListCheckDialog* dialog) {
            auto* progress = Get<QProgressBar>(dialog, "CheckProgress");
            auto* counts = Get<QLabel>(dialog, "Counts");
            auto* status = Get<QLabel>(dialog, "Status");
            QVERIFY2(progress->value() < progress->maximum(), "a new window shows no progress");
            OpenAndCheck(dialog, ThreeRows());
            QCOMPARE(progress->value(), progress->maximum());
            for (QLabel* label : {status, counts}) {
                QAccessibleInterface* reader = QAccessible::queryAccessibleInterface(label);
                QCOMPARE(reader->text(QAccessible::Description), label->text());
            }
            QVERIFY(status->accessibleDescription().contains("3 行を確認しました"));
            QCOMPARE(QAccessible::queryAccessibleInterface(status)->text(QAccessible::Name), "状態");

            const std::string other = *folder / "other.csv";
            WriteBytes(other, "会社名,住所,郵便番号\r\n株式会社Ａ,東京都千代田区丸の内1丁目,1008001\r\n");
            dialogs->SetChosenFile(QString::fromStdString(other));
            QTest::keyClick(dialog, Qt::Key_O, Qt::AltModifier);
            QTRY_COMPARE(Get<QLineEdit>(dialog, "FileEdit")->text(), QString::fromStdString(other));
            QCOMPARE(counts->text(), QString());
            QCOMPARE(counts->accessibleDescription(), QString());
            QVERIFY(progress->value() < progress->maximum());
        });
    }

    // Short columns are as wide as what they hold, name, address and reasons share the rest on one
    // line each, and every cell's full text is its tool tip.
    void columnsFitTheirContents() {
        WithDialog([&](ListCheckDialog* dialog) {
            dialog->resize(1280, 700);
            OpenAndCheck(dialog, ThreeRows());
            QTest::keyClick(dialog, Qt::Key_F, Qt::AltModifier);
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
            auto* table = Get<QTableView>(dialog, "RowsTable");
            QHeaderView* header = table->horizontalHeader();
            QVERIFY(!table->wordWrap());
            for (int column = 0; column < table->model()->columnCount(); ++column) {
                const bool wide = column == 2 || column == 3 || column == 8;
                QCOMPARE(header->sectionResizeMode(column),
                         wide ? QHeaderView::Stretch : QHeaderView::ResizeToContents);
                for (int row = 0; row < table->model()->rowCount(); ++row) {
                    const QModelIndex cell = table->model()->index(row, column);
                    QCOMPARE(cell.data(Qt::ToolTipRole).toString(), cell.data().toString());
                }
            }
            QVERIFY(header->sectionSize(2) > header->sectionSize(0));
        });
    }

    void anUnreadableFileIsReportedAndNothingRuns() {
        const std::string input = *folder / "broken.csv";
        WriteBytes(input, "住所\n\"never closed\n");
        dialogs->SetChosenFile(QString::fromStdString(input));
        WithDialog([&](ListCheckDialog* dialog) {
            QTest::keyClick(dialog, Qt::Key_O, Qt::AltModifier);
            QTRY_VERIFY(!dialogs->Log().empty() && dialogs->Log().back().What == "error");
            QVERIFY(dialogs->Log().back().Text.contains("引用符"));
            QVERIFY(!Get<QPushButton>(dialog, "RunButton")->isEnabled());
        });
    }
};

QTEST_MAIN(ListCheckDialogTest)
#include "ListCheckDialogTest.moc"
