/*
 * Drives the list update dialog with key presses, dropped files and downloads, then checks the
 * result in the data folder and in the main window. For each test, init() writes small known lists
 * and about.dat to a fresh folder, builds a ZIP with a newer business list, and opens the window
 * on that folder. Most tests hand their steps to WithDialog(), wait with the QTRY macros for the
 * background work, and compare files once the dialog is closed. The folder, the window, the log of
 * message boxes and the ZIP's bytes are shared by the tests, and the files must be written before
 * the window or a dialog reads them.
 */
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <thread>

#include <QAbstractItemModel>
#include <QAccessible>
#include <QCheckBox>
#include <QHeaderView>
#include <QApplication>
#include <QComboBox>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QSettings>
#include <QTableView>
#include <QTest>
#include <QTimer>
#include <QUrl>

// Before the shared test helpers, whose ListRecord() helper hides the list update's record type.
#include "ui/ListUpdateWorker.h"

#include "datastore/CacheFolderLock.h"
#include "editions/DateText.h"
#include "editions/EditionStore.h"
#include "listupdate/AboutText.h"
#include "listupdate/Download.h"
#include "platform/CodePage.h"
#include "shell/Application.h"
#include "support/Control.h"
#include "support/DialogRecorder.h"
#include "support/FileBytes.h"
#include "support/FileMenuDialog.h"
#include "support/ListRecord.h"
#include "support/LocalHttpServer.h"
#include "support/MainWindowTest.h"
#include "support/TempFolder.h"
#include "support/ZipBuilder.h"
#include "ui/ListUpdateDialog.h"
#include "ui/Unit1.h"

namespace {

using namespace std::chrono_literals;

// Converts each line to the ANSI code page and ends it with CR LF, the last one included. The
// tests compare whole files with these bytes, so a change to the line ends or the encoding here
// changes what they expect on disk. No lines give an empty string.
std::string ListBytes(const std::vector<std::string>& utf8Lines) {
    std::string bytes;
    for (const std::string& line : utf8Lines) {
        bytes += CodePage::Utf8ToAnsi(line) + "\r\n";
    }
    return bytes;
}

// Three establishments in Tokyo and Osaka.
const std::string CurrentList = ListBytes({
    ListRecord("東京都", "千代田区", "丸の内", "１丁目", "株式会社Ａ", "1008001"),
    ListRecord("東京都", "中央区", "銀座", "２丁目", "株式会社Ｂ", "1048001"),
    ListRecord("大阪府", "大阪市北区", "梅田", "１丁目", "株式会社Ｃ", "5308001"),
});
// The date here, 25 February 2026, is what the dates of new lists are measured against, and the
// count must agree with the three records of CurrentList. There is no mark line after it, unlike
// the about.dat that a replacement writes.
const std::string CurrentAbout = CodePage::Utf8ToAnsi("Version 1.0\r\nデータ：日本郵便 2026年2月25日版（3件）\r\n");

// One record of each kind of change: Ａ moves house, Ｂ goes, Ｃ gets another code, Ｄ in Hokkaido comes.
const std::string NewList = ListBytes({
    ListRecord("東京都", "千代田区", "大手町", "１丁目", "株式会社Ａ", "1008001"),
    ListRecord("大阪府", "大阪市北区", "梅田", "１丁目", "株式会社Ｃ", "5308002"),
    ListRecord("北海道", "札幌市中央区", "北一条西", "２丁目", "株式会社Ｄ", "0608001"),
});

// The first entry of the location boxes, standing for no choice. A box that is still switched off
// holds this entry alone.
const QString None = QStringLiteral("（なし）");

// One record of the ordinary codes' list in its 15-field form, as UTF-8 text.
std::string Place(const std::string& code, const std::string& town) {
    // The code and the town are all that vary, so two records with one code differ by the town
    // alone and a comparison reports exactly that. The town goes in between quotes as it is, so it
    // must hold no quote of its own.
    return "13101,\"100  \",\"" + code + "\",\"ﾄｳｷｮｳﾄ\",\"ﾁﾖﾀﾞｸ\",\"ﾏﾁ\",\"東京都\",\"千代田区\",\"" + town +
           "\",0,0,0,0,0,0";
}

const std::string CurrentKenAll =
    ListBytes({Place("1000001", "千代田"), Place("1000002", "皇居外苑"), Place("1000003", "一ツ橋")});
// 1000001 kept, 1000002 changed, 1000003 removed, 1000004 and 1000005 added.
const std::vector<std::string> NewPlaces = {Place("1000001", "千代田"), Place("1000002", "皇居外苑（新）"),
                                            Place("1000004", "大手町"), Place("1000005", "丸の内")};
// The same records in the ANSI form. NewPlaces stays apart in UTF-8 because the test of the plain
// UTF-8 file builds its bytes from it.
const std::string NewKenAll = ListBytes(NewPlaces);
// The counts follow from the two lists above: 3 records, less 1000003, plus 1000004 and 1000005,
// make 4. Each code has one record, so the number of codes is 4 as well. A record added to either
// list changes this text and KenAllRows.
const QString KenAllSummary = QStringLiteral("地域の郵便番号：追加 2、削除 1、変更 1（全 4 件、4 番号）");

// The rows NewKenAll adds to the table of changes: kind, code, address, change.
const QList<QStringList> KenAllRows = {
    {"変更", "〒100-0002", "東京都千代田区皇居外苑（新）",
     "所在地：東京都千代田区皇居外苑 → 東京都千代田区皇居外苑（新）"},
    {"追加", "〒100-0004", "東京都千代田区大手町", ""},
    {"追加", "〒100-0005", "東京都千代田区丸の内", ""},
    {"削除", "〒100-0003", "東京都千代田区一ツ橋", ""},
};

// The sample lists and about.dat that ship beside the program.
std::string Shipped(const char* name) {
    // Read from the folder named by MILTEA_SAMPLE_DATA, not from the test's own data folder, so
    // these bytes are the real samples whatever a test has written.
    return ReadBytes(std::filesystem::path(MILTEA_SAMPLE_DATA) / name);
}

} // namespace

// The list update dialog opened from the main window, driven by keys, a chosen file and a dropped
// one, with downloads from a server on 127.0.0.1.
class ListUpdateDialogTest : public MainWindowTest {
    Q_OBJECT

private:
    // Held by the test object and not by a single test: XDG_CONFIG_HOME names this folder for the
    // whole run, so it must outlive each test's window and dialogs.
    std::unique_ptr<TempFolder> settingsFolder;
    // The bytes of jigyosyo.zip as init() builds it. The tests drop the file of that name, and the
    // local servers send these bytes, so both ways bring the same list.
    std::string zip;

    template <typename T> static T* Get(const QObject* parent, const char* name) { return Control<T>(parent, name); }
    // Looked up afresh at each call, so a test holds no pointer to the box across the reload that
    // follows a replacement.
    QComboBox* Prefectures() const { return Get<QComboBox>(form.get(), "ComboBox1"); }
    static QString Text(const ListUpdateDialog* dialog, const char* label) {
        return Get<QLabel>(dialog, label)->text();
    }
    static QStringList Items(const QComboBox* comboBox) {
        QStringList items;
        for (int i = 0; i < comboBox->count(); ++i) {
            items << comboBox->itemText(i);
        }
        return items;
    }
    static void Press(QWidget* button) {
        // A failed check here leaves this helper alone; the calling test runs on with the failure
        // recorded. The check comes first because a disabled button would ignore the key and the
        // test would then fail later, at a wait, with less to tell.
        QVERIFY(button->isEnabled());
        // Space goes to the button as from a person at the keyboard, so the focus moves there
        // first, and a test that looks at the focus afterwards sees what the dialog did with it.
        button->setFocus();
        QTest::keyClick(button, Qt::Key_Space);
    }

    // Opens the dialog with Alt+F, U and runs the steps while it is shown; the dialog is closed
    // afterwards should the steps have stopped early.
    void WithDialog(const std::function<void(ListUpdateDialog*)>& steps) {
        // QVERIFY and QCOMPARE return from the function they stand in, which for the steps is the
        // lambda. A failure inside it therefore ends the steps and not the test, and the checks
        // after this call still run.
        WithFileMenuDialog<ListUpdateDialog>(form.get(), Qt::Key_U, steps);
    }

    static void Drop(ListUpdateDialog* dialog, const std::filesystem::path& file) {
        // Both events hold just a pointer to this object. That is enough because sendEvent()
        // delivers before it returns, while the object is still in scope.
        QMimeData mime;
        mime.setUrls({QUrl::fromLocalFile(QString::fromStdString(file.string()))});
        const QPoint at = dialog->rect().center();
        QDragEnterEvent enter(at, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(dialog, &enter);
        // In a real drag Qt delivers the drop only to a widget that accepted the drag. Here the
        // events are sent by hand, so the acceptance has to be checked separately.
        QVERIFY(enter.isAccepted());
        QDropEvent drop(QPointF(at), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(dialog, &drop);
    }

    // Gives the dialog the file as a user would: dropped on it, or chosen with the file button
    // (the recorder answers the file dialog with it).
    static void GiveFile(ListUpdateDialog* dialog, const std::filesystem::path& file, bool dropped) {
        // Without a drop the file argument is not used: the caller must have passed the same path
        // to dialogs->SetChosenFile() before, or the file button gets another answer.
        if (dropped) {
            Drop(dialog, file);
        } else {
            Press(Get<QPushButton>(dialog, "FileButton"));
        }
    }

    // The table's rows from the first given, as kind, code, address and change.
    static void ExpectRows(const QTableView* table, int first, const QList<QStringList>& rows) {
        const QAbstractItemModel* model = table->model();
        // The given rows must be the last ones of the table: with first 0 and the four rows of
        // KenAllRows, the table has to hold 4 rows in all. Checking the count first also keeps the
        // indexes below within the model.
        QCOMPARE(model->rowCount(), first + rows.size());
        for (int row = 0; row < rows.size(); ++row) {
            QStringList shown;
            // Column 2 is passed over, so its text is not compared here.
            for (int column : {0, 1, 3, 4}) {
                shown << model->index(first + row, column).data().toString();
            }
            QCOMPARE(shown, rows[row]);
        }
    }

    // Every row one line high, and every column inside the table's width.
    static void ExpectOneLineRowsWithinTheWidth(const QTableView* table) {
        for (int row = 0; row < table->model()->rowCount(); ++row) {
            // One line of the table's font plus 6 pixels. A row whose text had wrapped would be
            // taller.
            QCOMPARE(table->rowHeight(row), table->fontMetrics().height() + 6);
        }
        const int last = table->model()->columnCount() - 1;
        const QHeaderView* columns = table->horizontalHeader();
        // The right edge of the last column, measured in the viewport, must not pass its width; if
        // it did, a reader would have to scroll sideways to see the change.
        QVERIFY(columns->sectionViewportPosition(last) + columns->sectionSize(last) <= table->viewport()->width());
        // The address and the change keep at least 100 pixels each, so the columns do not fit
        // merely because these two were squeezed to nothing.
        QVERIFY(columns->sectionSize(3) >= 100 && columns->sectionSize(4) >= 100);
    }

    // For tests that end without a replacement: the bytes on disk, the lack of a saved previous
    // list, and the prefectures in the window are all as init() left them. Call it after the
    // dialog has closed. KEN_ALL.CSV is not looked at.
    void ExpectNothingChanged() {
        QCOMPARE(ReadBytes(folder->List()), CurrentList);
        QCOMPARE(ReadBytes(folder->Data() / "about.dat"), CurrentAbout);
        QVERIFY(!std::filesystem::exists(folder->Data() / "JIGYOSYO.previous.CSV"));
        QCOMPARE(Items(Prefectures()), QStringList({None, "東京都", "大阪府"}));
    }

    // The window as it opens: the search by location with nothing chosen, the code search off.
    void ExpectStartState() {
        QVERIFY(Get<QRadioButton>(form.get(), "RadioButton1")->isChecked());
        QVERIFY(Prefectures()->isEnabled());
        QCOMPARE(Prefectures()->currentIndex(), 0);
        for (const char* name : {"ComboBox2", "ComboBox3"}) {
            auto* comboBox = Get<QComboBox>(form.get(), name);
            // The second and third boxes depend on the choice before them, so with no prefecture
            // chosen they are off and hold the empty choice alone, with nothing left over from the
            // old list.
            QVERIFY(!comboBox->isEnabled());
            QCOMPARE(Items(comboBox), QStringList({None}));
        }
        for (const char* name : {"Edit1", "Button1", "Button2", "Memo1", "Label2", "Label3", "Label4", "Label5"}) {
            // The name is passed as the message, as otherwise a failure in the loop would not tell
            // which control was still on.
            QVERIFY2(!Get<QWidget>(form.get(), name)->isEnabled(), name);
        }
        // The code typed before the replacement must be gone too, not just greyed out.
        QCOMPARE(Get<QLineEdit>(form.get(), "Edit1")->text(), "");
    }

private slots:
    // Runs once, before the first test. Both the settings folder and the proxies are set through
    // the process's environment, so they must be in place before anything opens QSettings or
    // starts a download.
    void initTestCase() {
        // The download address is kept in the user's settings: these go to a folder of the test's.
        settingsFolder = std::make_unique<TempFolder>();
        ::setenv("XDG_CONFIG_HOME", settingsFolder->Path().c_str(), 1);
        // The loopback server must be reached directly, whatever proxy the environment names.
        for (const char* name : {"http_proxy", "HTTP_PROXY", "https_proxy", "HTTPS_PROXY", "all_proxy", "ALL_PROXY"}) {
            ::unsetenv(name);
        }
    }

    // Runs before each test, and again for each row of a test with data. The order matters: the
    // folder comes first, then the files in it, and the window last, since it loads the list as it
    // opens.
    void init() {
        StartFolder();
        // An address kept by an earlier test would otherwise fill the address box of the next one;
        // the test of the typed address expects to find the built-in one at first.
        QSettings().clear();
        WriteBytes(folder->List(), CurrentList);
        WriteBytes(folder->Data() / "about.dat", CurrentAbout);
        WriteBytes(folder->Data() / "KEN_ALL.CSV", CurrentKenAll);
        folder->MakeCurrent();
        // A ZIP's edition date comes from the time of the entry inside it: 26 May 2026 here is
        // shown as 2026年5月26日版. That is later than the date in CurrentAbout, so this list counts
        // as newer.
        zip = BuildZip(folder->Path() / "jigyosyo.zip", {{"JIGYOSYO.CSV", NewList, LocalNoon(2026, 5, 26)}});
        StartWindow();
    }

    // The reverse of init(): the window goes before the folder whose files it works on.
    void cleanup() {
        EndWindow();
        EndFolder();
    }

    void droppedZipReplacesTheListAndTheWindowStartsAgain() {
        // A code search under way, which the reload ends.
        Get<QRadioButton>(form.get(), "RadioButton2")->click();
        // The code is a valid one of the current list. ExpectStartState() later checks that both
        // this text and the choice of the code search are gone.
        QTest::keyClicks(Get<QLineEdit>(form.get(), "Edit1"), "1008001");
        WithDialog([&](ListUpdateDialog* dialog) {
            // The current list is read on the worker's thread, which a busy machine may make late.
            QTRY_COMPARE(Text(dialog, "CurrentEdition"), "データ：日本郵便 2026年2月25日版（3件）");
            QTRY_COMPARE(Text(dialog, "CurrentCount"), "件数：3件");
            // With nothing checked yet there is nothing to put in place, so the button is off; the
            // wait further down relies on this to see the end of the check.
            QVERIFY(!Get<QPushButton>(dialog, "ReplaceButton")->isEnabled());
            Drop(dialog, folder->Path() / "jigyosyo.zip");
            auto* replace = Get<QPushButton>(dialog, "ReplaceButton");
            QTRY_VERIFY(replace->isEnabled());
            // The four records of change give the counts: Ｄ added, Ｂ removed, Ａ with another
            // address, Ｃ with another code. A change of code is counted apart from 変更. The total
            // is 3 - 1 + 1 = 3, and no record is left unchanged.
            QCOMPARE(Text(dialog, "Summary"), "新しいデータ：日本郵便 2026年5月26日版（3件）\n"
                                              "追加 1件　削除 1件　変更 1件　番号の変更 1件　変わらない 0件");
            const QAbstractItemModel* changes = Get<QTableView>(dialog, "ChangesTable")->model();
            // One row for each of the four changes; records that had not changed would have no
            // row.
            QCOMPARE(changes->rowCount(), 4);
            QCOMPARE(changes->index(0, 0).data().toString(), "変更");
            QCOMPARE(changes->index(0, 1).data().toString(), "〒100-8001");
            QCOMPARE(changes->index(0, 3).data().toString(), "東京都千代田区大手町１丁目");
            QCOMPARE(changes->index(0, 4).data().toString(),
                     "所在地：東京都千代田区丸の内１丁目 → 東京都千代田区大手町１丁目");
            // The row of a changed code shows the new code in the code column; the old one is told
            // in the change column alone.
            QCOMPARE(changes->index(1, 1).data().toString(), "〒530-8002");
            QCOMPARE(changes->index(1, 4).data().toString(), "郵便番号：〒530-8001 → 〒530-8002");
            ExpectOneLineRowsWithinTheWidth(Get<QTableView>(dialog, "ChangesTable"));
            QVERIFY(Get<QLabel>(dialog, "Question")->isVisible());
            // Nothing is replaced before the person says so.
            QCOMPARE(ReadBytes(folder->List()), CurrentList);
            // The checked list hands the focus to the replace button; Enter presses it.
            QCOMPARE(QApplication::focusWidget(), replace);
            QTest::keyClick(replace, Qt::Key_Return);
        });
        QCOMPARE(ReadBytes(folder->List()), NewList);
        QCOMPARE(ReadBytes(folder->Data() / "JIGYOSYO.previous.CSV"), CurrentList);
        // The first line of about.dat is kept, the line with the edition is written anew, and a
        // line with a mark made from the new list's bytes is added after it. The count of 3 is
        // that of NewList.
        QCOMPARE(ReadBytes(folder->Data() / "about.dat"),
                 CodePage::Utf8ToAnsi("Version 1.0\r\nデータ：日本郵便 2026年5月26日版（3件）\r\n") +
                     ListMark(NewList) + "\r\n");
        // The prefectures stand in the order in which the list first names them, so 北海道 comes last
        // here.
        QCOMPARE(Items(Prefectures()), QStringList({None, "東京都", "大阪府", "北海道"}));
        ExpectStartState();
        // A single box, the news of the success. An error or a second message would show up in
        // this count.
        QCOMPARE(dialogs->Log().size(), 1u);
        QCOMPARE(dialogs->Log().front().What, "information");
        // The new list answers the searches.
        Prefectures()->setFocus();
        // End picks the last prefecture, 北海道, which only NewList has. Its city can appear in the
        // next box only if the window really searches the new list.
        QTest::keyClick(Prefectures(), Qt::Key_End);
        QCOMPARE(Items(Get<QComboBox>(form.get(), "ComboBox2")), QStringList({None, "札幌市中央区"}));
    }

    // Each source has its key, and Tab goes through the controls in the order they are shown.
    void sourcesByKeysAndTabInScreenOrder() {
        const std::string chosen = *folder / "jigyosyo.zip";
        // Set before the dialog opens, because Alt+F below presses the file button and the
        // recorder must have its answer ready.
        dialogs->SetChosenFile(QString::fromStdString(chosen));
        WithDialog([&](ListUpdateDialog* dialog) {
            QTest::keyClick(dialog, Qt::Key_F, Qt::AltModifier);
            // The replace button must be enabled before the walk with Tab starts: Qt skips
            // disabled widgets, so without the wait ReplaceButton could be missing from the names
            // gathered.
            QTRY_VERIFY(Get<QPushButton>(dialog, "ReplaceButton")->isEnabled());
            QCOMPARE(dialogs->Log().front().What, "open file");
            QTest::keyClick(dialog, Qt::Key_A, Qt::AltModifier);
            // Alt+A puts the focus in the address box, where the walk begins. Eight presses of Tab
            // after it give nine names, and the last equals the first, which shows that the round
            // is closed and leaves nothing out. CancelButton is not in it, as no download is
            // running.
            QStringList visited{QApplication::focusWidget()->objectName()};
            for (int i = 0; i < 8; ++i) {
                QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
                visited << QApplication::focusWidget()->objectName();
            }
            QCOMPARE(visited, QStringList({"DownloadAddress", "DownloadButton", "FileButton", "PastEditionButton",
                                           "EditionDate", "ChangesTable", "ReplaceButton", "CloseButton",
                                           "DownloadAddress"}));
            QTest::keyClick(dialog, Qt::Key_Escape);
        });
    }

    // A list older than the one in use is said plainly and the focus goes to 閉じる; the same list
    // again offers nothing to replace.
    void olderOrSameListIsNotOfferedFirst_data() {
        // Two things decide the outcome: whether the bytes are those of the list in use, and how
        // the date compares with 25 February. The last three columns are what the dialog must ask,
        // whether it offers the replacement, and where it puts the focus.
        QTest::addColumn<bool>("sameList");
        QTest::addColumn<int>("month");
        QTest::addColumn<int>("day");
        QTest::addColumn<QString>("question");
        QTest::addColumn<bool>("offered");
        QTest::addColumn<QString>("focus");
        QTest::newRow("newer") << false << 5 << 26 << "このデータで現在のデータを置き換えますか？" << true
                               << "ReplaceButton";
        // 20 January is before 25 February. The replacement is still offered, but with the focus
        // on CloseButton a hasty Enter does not bring back an old list.
        QTest::newRow("older") << false << 1 << 20
                               << "選んだデータ（2026年1月20日版）は現在のデータ（2026年2月25日版）より古い版です。\n"
                                  "それでも、このデータで現在のデータを置き換えますか？"
                               << true << "CloseButton";
        // Both the date and the bytes agree, and that turns the button off. The same bytes under
        // another date are still offered, as sameContentReplacesNothing() shows.
        QTest::newRow("the same") << true << 2 << 25
                                  << "現在のデータと同じ版・同じ内容です。置き換えるものはありません。" << false
                                  << "CloseButton";
    }

    void olderOrSameListIsNotOfferedFirst() {
        QFETCH(bool, sameList);
        QFETCH(int, month);
        QFETCH(int, day);
        QFETCH(QString, question);
        QFETCH(bool, offered);
        QFETCH(QString, focus);
        const std::filesystem::path chosen = folder->Path() / "chosen.zip";
        BuildZip(chosen, {{"JIGYOSYO.CSV", sameList ? CurrentList : NewList, LocalNoon(2026, month, day)}});
        WithDialog([&](ListUpdateDialog* dialog) {
            QTRY_COMPARE(Text(dialog, "CurrentEdition"), "データ：日本郵便 2026年2月25日版（3件）");
            Drop(dialog, chosen);
            // The wait is on the status line because it changes in all three rows. Waiting for the
            // replace button would time out for the same list, where the button stays off.
            QTRY_VERIFY(Text(dialog, "Status").startsWith("新しいデータを確かめました"));
            QCOMPARE(Text(dialog, "Question"), question);
            QCOMPARE(Get<QPushButton>(dialog, "ReplaceButton")->isEnabled(), offered);
            // All the lists here have three records, as the current one has, so the tick that a
            // much smaller list asks for stays hidden.
            QVERIFY(!Get<QWidget>(dialog, "ConfirmSmaller")->isVisible());
            QCOMPARE(QApplication::focusWidget()->objectName(), focus);
            // Escape goes to whatever has the focus, and the dialog must close from there without
            // replacing anything, even where the replacement was on offer.
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        });
        ExpectNothingChanged();
    }

    // A list with the bytes of the list in use under a later date replaces nothing: the person is told so.
    void sameContentReplacesNothing() {
        // The date is a month after that of the list in use, so it looks like a new edition until
        // the bytes are compared.
        BuildZip(folder->Path() / "same.zip", {{"JIGYOSYO.CSV", CurrentList, LocalNoon(2026, 3, 25)}});
        WithDialog([&](ListUpdateDialog* dialog) {
            Drop(dialog, folder->Path() / "same.zip");
            auto* replace = Get<QPushButton>(dialog, "ReplaceButton");
            // The button is on because the date differs. That the content is the same is told only
            // after it is pressed.
            QTRY_VERIFY(replace->isEnabled());
            QTest::keyClick(replace, Qt::Key_Return);
        });
        QCOMPARE(ReadBytes(folder->List()), CurrentList);
        // The date on record stays 25 February too: about.dat is not moved on to 25 March for a
        // list that was not put in place.
        QCOMPARE(ReadBytes(folder->Data() / "about.dat"), CurrentAbout);
        QVERIFY(!std::filesystem::exists(folder->Data() / "JIGYOSYO.previous.CSV"));
        QCOMPARE(dialogs->Log().size(), 1u);
        QCOMPARE(dialogs->Log().front().What, "information");
        QVERIFY(dialogs->Log().front().Text.startsWith("同じ内容です。置き換えませんでした。"));
    }

    // Japan Post's list of ordinary codes, as its ZIP dropped or as the plain UTF-8 file chosen: the
    // counts by code, then the list replaced beside the business list, which stays as it was.
    void ordinaryCodesListIsCheckedAndReplaced_data() {
        // The ending of name decides how the file is built: .zip packs the bytes as KEN_ALL.CSV,
        // anything else writes them as they are. The column replaced is the name under which the
        // new list must be found in the data folder afterwards.
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("dropped");
        QTest::addColumn<QString>("replaced");
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("ken_all.zip, dropped")
            << "ken_all.zip" << true << "KEN_ALL.CSV" << QByteArray::fromStdString(NewKenAll);
        // The same records as NewKenAll, but left in UTF-8 and ended with LF alone. The bytes
        // differ while the records do not, so both rows must give the same summary and the same
        // table.
        std::string utf8;
        for (const std::string& line : NewPlaces) {
            utf8 += line + "\n";
        }
        QTest::newRow("utf_ken_all.csv, chosen") << "utf_ken_all.csv" << false << "utf_ken_all.csv"
                                                 << QByteArray::fromStdString(utf8);
    }

    void ordinaryCodesListIsCheckedAndReplaced() {
        QFETCH(QString, name);
        QFETCH(bool, dropped);
        QFETCH(QString, replaced);
        QFETCH(QByteArray, bytes);
        const std::filesystem::path file = folder->Path() / name.toStdString();
        if (name.endsWith(".zip")) {
            BuildZip(file, {{"KEN_ALL.CSV", bytes.toStdString(), LocalNoon(2026, 5, 26)}});
        } else {
            WriteBytes(file, bytes.toStdString());
        }
        dialogs->SetChosenFile(QString::fromStdString(file.string()));
        WithDialog([&](ListUpdateDialog* dialog) {
            // A plain file carries no edition: its date is typed.
            if (!name.endsWith(".zip")) {
                // Typed before the file is given, since the check starts as soon as it is. It is
                // the date of the ZIP's entry in the other row, so the edition kept at the end is
                // the same for both.
                QTest::keyClicks(Get<QLineEdit>(dialog, "EditionDate"), "2026-05-26");
            }
            GiveFile(dialog, file, dropped);
            auto* replace = Get<QPushButton>(dialog, "ReplaceButton");
            QTRY_VERIFY(replace->isEnabled());
            QCOMPARE(Text(dialog, "Status"), "新しいデータを確かめました。");
            QCOMPARE(Text(dialog, "Summary"), KenAllSummary);
            ExpectRows(Get<QTableView>(dialog, "ChangesTable"), 0, KenAllRows);
            // 現在のデータ describes the list of ordinary codes being replaced, and it alone.
            QCOMPARE(Text(dialog, "CurrentAddressList"), "地域の郵便番号のデータ：版は不明です（3件）");
            QVERIFY(Get<QLabel>(dialog, "CurrentAddressList")->isVisible());
            QVERIFY(!Get<QLabel>(dialog, "CurrentEdition")->isVisible());
            QVERIFY(Get<QLabel>(dialog, "Question")->isVisible());
            // The check only reads: up to this point the list in use has its old bytes, whatever
            // the table of changes shows.
            QCOMPARE(ReadBytes(folder->Data() / "KEN_ALL.CSV"), CurrentKenAll);
            QCOMPARE(QApplication::focusWidget(), replace);
            QTest::keyClick(replace, Qt::Key_Return);
        });
        // The window says the data is new, and nothing went wrong on the way.
        QCOMPARE(dialogs->Log().back().Text, "郵便番号データを更新しました。新しいデータで検索できます。");
        // The log is searched and not counted, because its length depends on the row: choosing the
        // file with the button records an "open file" entry, and dropping it does not.
        for (const auto& shown : dialogs->Log()) {
            QVERIFY2(shown.What != "error", qPrintable(shown.Text));
        }
        QCOMPARE(ReadBytes(folder->Data() / replaced.toStdString()), bytes.toStdString());
        // The list in use is saved under this name in both rows, even where the new one comes in
        // under another name, utf_ken_all.csv.
        QCOMPARE(ReadBytes(folder->Data() / "KEN_ALL.previous.CSV"), CurrentKenAll);
        QCOMPARE(ReadBytes(folder->List()), CurrentList);
        // The new list is kept as an edition of its own list; the one it replaced, of no known
        // date, is not.
        const std::vector<KeptEdition> kept =
            EditionStore((folder->Data() / "editions").string(), ListKinds::OrdinaryCodes()).Editions();
        // One edition and not two, which also shows that the business list, untouched here, has
        // added nothing to this store.
        QCOMPARE(kept.size(), 1u);
        QCOMPARE(QString::fromStdString(DateText(kept.front().Date)), "2026-05-26");
    }

    // 日本郵便から取得 fetches the business list, then ken_all.zip beside it; when that second one
    // fails, it says so and the business list can still be put in place.
    void downloadFetchesBothListsAndKeepsTheFirstWhenTheSecondFails_data() {
        QTest::addColumn<bool>("kenAllServed");
        QTest::newRow("both served") << true;
        QTest::newRow("ken_all.zip missing") << false;
    }

    void downloadFetchesBothListsAndKeepsTheFirstWhenTheSecondFails() {
        QFETCH(bool, kenAllServed);
        // Built in the folder, but the dialog gets it from the server alone; its bytes go out
        // below as the second download.
        const std::string kenAllZip =
            BuildZip(folder->Path() / "ken_all.zip", {{"KEN_ALL.CSV", NewKenAll, LocalNoon(2026, 5, 26)}});
        LocalHttpServer server([&](LocalHttpServer&, int socket, const std::string& request) {
            // Just the request line, up to the first CR, so that nothing in the headers can match
            // the paths below.
            const std::string line = request.substr(0, request.find('\r'));
            // The space at the end is the one before the HTTP version, so the path must end there.
            // The dialog is given this address alone and works out the second itself:
            // office/zip/jigyosyo.zip becomes kogaki/zip/ken_all.zip.
            if (line.find("/office/zip/jigyosyo.zip ") != std::string::npos) {
                LocalHttpServer::Send(socket, LocalHttpServer::Answer("200 OK", zip));
            } else if (kenAllServed && line.find("/kogaki/zip/ken_all.zip ") != std::string::npos) {
                LocalHttpServer::Send(socket, LocalHttpServer::Answer("200 OK", kenAllZip));
            } else {
                // With kenAllServed false the second request falls through to here, which is how
                // the test makes just that download fail.
                LocalHttpServer::Send(socket, LocalHttpServer::Answer("404 Not Found", "no such file", "text/plain"));
            }
        });
        WithDialog([&](ListUpdateDialog* dialog) {
            dialog->SetDownloadUrl(server.Url("/zipcode/download/office/zip/jigyosyo.zip"));
            Press(Get<QPushButton>(dialog, "DownloadButton"));
            auto* replace = Get<QPushButton>(dialog, "ReplaceButton");
            // The button stays off until the second download has ended too, well or badly, so
            // after this wait the summary and the log are complete.
            QTRY_VERIFY(replace->isEnabled());
            const QString summary = Text(dialog, "Summary");
            QVERIFY(summary.startsWith("新しいデータ：日本郵便 2026年5月26日版（3件）"));
            if (kenAllServed) {
                QVERIFY(dialogs->Log().empty());
                QCOMPARE(Text(dialog, "Status"), "新しいデータを確かめました。");
                // Both lists are told in one text, the ordinary codes on a line of their own after
                // the business list.
                QVERIFY2(summary.endsWith(u'\n' + KenAllSummary), qPrintable(summary));
            } else {
                // The failure of the second list alone gives one error box, and the status line
                // repeats its text. The summary then speaks of the business list only.
                QCOMPARE(dialogs->Log().size(), 1u);
                QCOMPARE(dialogs->Log().back().What, "error");
                QVERIFY(dialogs->Log().back().Text.startsWith("データを取得できません。サーバーがエラー 404 を返しました。"));
                QVERIFY(dialogs->Log().back().Text.endsWith(
                    "地域の郵便番号のデータ（ken_all."
                    "zip）は取得できませんでした。事業所の郵便番号のデータは置き換えることができます。"));
                QCOMPARE(Text(dialog, "Status"), dialogs->Log().back().Text);
                QVERIFY(!summary.contains("地域の郵便番号："));
            }
            Press(replace);
        });
        QCOMPARE(ReadBytes(folder->List()), NewList);
        // One press puts in place whatever was fetched: both lists, or the business list with
        // KEN_ALL.CSV left as it was and no previous copy made of it.
        QCOMPARE(ReadBytes(folder->Data() / "KEN_ALL.CSV"), kenAllServed ? NewKenAll : CurrentKenAll);
        QCOMPARE(std::filesystem::exists(folder->Data() / "KEN_ALL.previous.CSV"), kenAllServed);
    }

    // Stopping the second download keeps the business list fetched before it, without an error box.
    void cancelledSecondDownloadKeepsTheBusinessList() {
        LocalHttpServer server([this](LocalHttpServer& server, int socket, const std::string& request) {
            if (request.substr(0, request.find('\r')).find("/office/zip/jigyosyo.zip ") != std::string::npos) {
                LocalHttpServer::Send(socket, LocalHttpServer::Answer("200 OK", zip));
                return;
            }
            // At 100 bytes every 20 ms the announced 1,000,000 bytes would take 200 seconds, so
            // the download is still running when the test cancels it.
            LocalHttpServer::Send(socket, "HTTP/1.1 200 OK\r\nContent-Length: 1000000\r\n\r\n");
            // The loop ends when the server is being stopped or when sending fails because the
            // other side has closed the connection. Without these two ways out the server would be
            // kept busy long after the test was done.
            while (!server.Stopping() && LocalHttpServer::Send(socket, std::string(100, 'x'))) {
                std::this_thread::sleep_for(20ms);
            }
        });
        WithDialog([&](ListUpdateDialog* dialog) {
            dialog->SetDownloadUrl(server.Url("/zipcode/download/office/zip/jigyosyo.zip"));
            Press(Get<QPushButton>(dialog, "DownloadButton"));
            auto* progress = Get<QProgressBar>(dialog, "DownloadProgress");
            // A summary means that the business list has arrived and been checked, so a cancel
            // from here on can stop only the second download.
            QTRY_VERIFY(!Text(dialog, "Summary").isEmpty() && progress->value() > 0);
            auto* replace = Get<QPushButton>(dialog, "ReplaceButton");
            // The business list is ready, but the replacement waits until it is settled whether
            // the second list comes with it.
            QVERIFY(!replace->isEnabled());
            Press(Get<QPushButton>(dialog, "CancelButton"));
            QTRY_VERIFY(replace->isEnabled());
            QCOMPARE(Text(dialog, "Status"), "取得を中止しました。\n地域の郵便番号のデータ（ken_all.zip）は取得できませんでした。"
                                             "事業所の郵便番号のデータは置き換えることができます。");
            // A stop asked for by the person is not an error: the status line tells of it and no
            // box opens.
            QVERIFY(dialogs->Log().empty());
            QCOMPARE(QApplication::focusWidget(), replace);
            QTest::keyClick(replace, Qt::Key_Return);
        });
        QCOMPARE(ReadBytes(folder->List()), NewList);
        QCOMPARE(ReadBytes(folder->Data() / "KEN_ALL.CSV"), CurrentKenAll);
    }

    void refusedFileShowsWhyAndChangesNothing_data() {
        // The name and the bytes make the file, dropped says how the dialog gets it, and date is
        // typed in the box first. An empty date leaves the box empty.
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<bool>("dropped");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("date");
        QTest::newRow("not a ZIP, chosen") << "jigyosyo.zip" << QByteArray("<html>maintenance</html>") << false
                                           << "ZIP ファイルとして読めません。" << QString();
        const std::string shortLine = CurrentList + CodePage::Utf8ToAnsi("13101,\"ｶﾅ\",\"株式会社Ｅ\"\r\n");
        QTest::newRow("short line, dropped") << "new.csv" << QByteArray::fromStdString(shortLine) << true
                                             << "新しいデータは使えません。4 行目: 項目が 13 個ありません（3 個）。"
                                             << QString();
        // NewList is a good list, taken without complaint when it comes in a ZIP. The plain file
        // is refused only for want of an edition date.
        QTest::newRow("CSV without a date, chosen")
            << "new.csv" << QByteArray::fromStdString(NewList) << false
            << "このデータの版の日付がわかりません（CSV ファイルには版の日付がありません）。日本郵便の ZIP "
               "ファイルのまま"
               "使うか、版の日付を指定してください（miltea-lookup では --date "
               "YYYY-MM-DD、更新の画面では「版の日付」の欄）。"
            << QString();
        // The form YYYY-MM-DD is kept and the list is good; 30 February is refused because the
        // calendar has no such day.
        QTest::newRow("CSV with a day not in the calendar, dropped")
            << "new.csv" << QByteArray::fromStdString(NewList) << true
            << "版の日付は YYYY-MM-DD の形で、暦にある日を入れてください（例: 2026-02-25）。" << "2026-02-30";
    }

    void refusedFileShowsWhyAndChangesNothing() {
        QFETCH(QString, name);
        QFETCH(QByteArray, bytes);
        QFETCH(bool, dropped);
        QFETCH(QString, message);
        QFETCH(QString, date);
        const std::filesystem::path file = folder->Path() / name.toStdString();
        WriteBytes(file, bytes.toStdString());
        dialogs->SetChosenFile(QString::fromStdString(file.string()));
        WithDialog([&](ListUpdateDialog* dialog) {
            QTest::keyClicks(Get<QLineEdit>(dialog, "EditionDate"), date);
            GiveFile(dialog, file, dropped);
            // The last entry is looked at, not the number of entries: a chosen file first logs
            // "open file", and that alone must not end the wait.
            QTRY_VERIFY(!dialogs->Log().empty() && dialogs->Log().back().What == "error");
            QCOMPARE(dialogs->Log().back().Text, message);
            // The box must belong to the dialog and not to the main window, so that it opens over
            // the dialog the person is using.
            QCOMPARE(dialogs->Log().back().Owner, dialog);
            QVERIFY(!Get<QPushButton>(dialog, "ReplaceButton")->isEnabled());
            // After a refusal another file can be tried at once, without opening the dialog again.
            QVERIFY(Get<QPushButton>(dialog, "FileButton")->isEnabled());
            QTest::keyClick(dialog, Qt::Key_Escape);
        });
        ExpectNothingChanged();
    }

    void downloadCanBeCancelledAndThenFetchesFromTheServer() {
        // A megabyte announced, a hundred bytes every 20 ms.
        LocalHttpServer slow([](LocalHttpServer& server, int socket, const std::string&) {
            // The announced length gives the progress bar its maximum. Without it the wait below
            // for a maximum above 0 would run out.
            LocalHttpServer::Send(socket, "HTTP/1.1 200 OK\r\nContent-Length: 1000000\r\n\r\n");
            while (!server.Stopping() && LocalHttpServer::Send(socket, std::string(100, 'x'))) {
                std::this_thread::sleep_for(20ms);
            }
        });
        // Answers every request with the ZIP whatever its path, so a second download from here
        // would get the business list again. The status text checked below shows that none was
        // tried.
        LocalHttpServer good([this](LocalHttpServer&, int socket, const std::string&) {
            LocalHttpServer::Send(socket, LocalHttpServer::Answer("200 OK", zip));
        });
        WithDialog([&](ListUpdateDialog* dialog) {
            auto* download = Get<QPushButton>(dialog, "DownloadButton");
            auto* cancel = Get<QPushButton>(dialog, "CancelButton");
            auto* progress = Get<QProgressBar>(dialog, "DownloadProgress");
            dialog->SetDownloadUrl(slow.Url());
            Press(download);
            // Checked straight after the press, without a wait: the button must be off before a
            // second press could start another download.
            QVERIFY(!download->isEnabled());
            QTRY_VERIFY(progress->maximum() > 0 && progress->value() > 0);
            // The button that had the focus is now disabled, so the dialog has to hand the focus
            // on, and Space then stops the download.
            QCOMPARE(QApplication::focusWidget(), cancel);
            QTest::keyClick(cancel, Qt::Key_Space);
            QTRY_COMPARE(Text(dialog, "Status"), "取得を中止しました。");
            QVERIFY(dialogs->Log().empty());
            QVERIFY(!cancel->isEnabled());

            // The second address is used in the same dialog, which shows that a cancelled download
            // leaves it ready for another.
            dialog->SetDownloadUrl(good.Url());
            Press(download);
            QTRY_VERIFY(Get<QPushButton>(dialog, "ReplaceButton")->isEnabled());
            QVERIFY(Text(dialog, "Summary").startsWith("新しいデータ：日本郵便 2026年5月26日版（3件）"));
            // An address of another shape gives no place for ken_all.zip: only the business list is fetched.
            QCOMPARE(Text(dialog, "Status"), "新しいデータを確かめました。地域の郵便番号のデータ（ken_all.zip）は、取得先の"
                                             "アドレスが …/office/zip/jigyosyo.zip で終わらないため、取得していません。");
            // A good list has been fetched and checked, but leaving with Escape drops it, and the
            // data folder stays as it was.
            QTest::keyClick(dialog, Qt::Key_Escape);
        });
        ExpectNothingChanged();
    }

    // The steps do not close the dialog themselves; WithDialog() does so when they return.
    void downloadErrorIsShownInJapanese() {
        LocalHttpServer missing([](LocalHttpServer&, int socket, const std::string&) {
            LocalHttpServer::Send(socket, LocalHttpServer::Answer("404 Not Found", "no such file", "text/plain"));
        });
        WithDialog([&](ListUpdateDialog* dialog) {
            dialog->SetDownloadUrl(missing.Url());
            Press(Get<QPushButton>(dialog, "DownloadButton"));
            QTRY_VERIFY(!dialogs->Log().empty());
            // The whole text is compared, including the address that was tried, which must be the
            // one set above.
            QCOMPARE(dialogs->Log().back().Text,
                     QString::fromStdString("データを取得できません。サーバーがエラー 404 を返しました。日本郵便の"
                                            "ダウンロードのアドレスが変わったのかもしれません。日本郵便のサイトで新しい"
                                            "アドレスを確かめて、取得先に指定してください。（試したアドレス: " +
                                            missing.Url() + "）"));
        });
        ExpectNothingChanged();
    }

    // An address typed in the box is kept for the next time; Japan Post's own is not written down.
    void typedAddressIsKeptInTheSettings() {
        LocalHttpServer good([this](LocalHttpServer&, int socket, const std::string&) {
            LocalHttpServer::Send(socket, LocalHttpServer::Answer("200 OK", zip));
        });
        const QString address = QString::fromStdString(good.Url());
        WithDialog([&](ListUpdateDialog* dialog) {
            // Shortcuts such as Alt+A work only in the active window, and focusWidget() is
            // reliable only there, so the dialog is made active first.
            QApplication::setActiveWindow(dialog);
            auto* box = Get<QLineEdit>(dialog, "DownloadAddress");
            QCOMPARE(box->text(), "https://www.post.japanpost.jp/service/search/zipcode/download/office/zip/jigyosyo.zip");
            QTest::keyClick(dialog, Qt::Key_A, Qt::AltModifier);
            QCOMPARE(QApplication::focusWidget(), box);
            // The box already holds the built-in address; with it selected, the typed text
            // replaces it and is not added to it.
            box->selectAll();
            QTest::keyClicks(box, address);
            Press(Get<QPushButton>(dialog, "DownloadButton"));
            // By now the download has gone through with the typed address, so the second dialog
            // below can expect to find it in the settings.
            QTRY_VERIFY(Get<QPushButton>(dialog, "ReplaceButton")->isEnabled());
            QTest::keyClick(dialog, Qt::Key_Escape);
        });
        // A new dialog, so the address it shows can have come only from the settings and not from
        // the box of the first one.
        WithDialog([&](ListUpdateDialog* dialog) {
            auto* box = Get<QLineEdit>(dialog, "DownloadAddress");
            QCOMPARE(box->text(), address);
            box->clear();
            QTest::keyClicks(box, "http://10.0.0.1/jigyosyo.zip");
            Press(Get<QPushButton>(dialog, "DownloadButton"));
            // Checked without a wait, because the address is refused before any download starts.
            // The plain http address of the local server was accepted above, so the refusal
            // concerns hosts other than the loopback.
            QCOMPARE(dialogs->Log().back().Text, "取得先には https:// で始まるアドレスを指定してください。");
            box->clear();
            QTest::keyClicks(box, Download::JapanPostAddress);
            // Japan Post is not asked: a proxy on a closed loopback port fails the download at once.
            ::setenv("https_proxy", "http://127.0.0.1:1", 1);
            Press(Get<QPushButton>(dialog, "DownloadButton"));
            // The button comes back when the download has ended. The proxy may be taken away only
            // then, or the transfer could still start without it and reach the real server.
            QTRY_VERIFY(Get<QPushButton>(dialog, "DownloadButton")->isEnabled());
            ::unsetenv("https_proxy");
        });
        // The first dialog stored an address under this key. Downloading with the built-in address
        // takes the entry out again, so later dialogs follow the program's own address.
        QVERIFY(!QSettings().contains("ListUpdate/DownloadAddress"));
        ExpectNothingChanged();
    }

    void anotherInstanceKeepsTheWindowOnItsList() {
        int error = 0;
        // The lock held by the test plays the other running program. It is kept until the end of
        // the test, so the window finds the folder taken when it tries to go over to the new list.
        const std::unique_ptr<CacheFolderLock> other = CacheFolderLock::Acquire(folder->Cache().string(), error);
        QVERIFY(other);
        WithDialog([&](ListUpdateDialog* dialog) {
            Drop(dialog, folder->Path() / "jigyosyo.zip");
            auto* replace = Get<QPushButton>(dialog, "ReplaceButton");
            QTRY_VERIFY(replace->isEnabled());
            Press(replace);
        });
        // The new list is on disk, but the window still shows the old one: 北海道 is missing from its
        // prefectures below. The one message says why.
        QCOMPARE(ReadBytes(folder->List()), NewList);
        QCOMPARE(dialogs->Log().size(), 1u);
        QVERIFY(dialogs->Log().front().Text.contains("ほかにも実行中のミルテアがあるため"));
        QCOMPARE(Items(Prefectures()), QStringList({None, "東京都", "大阪府"}));
    }

    // The current list is read on the worker's thread: the dialog shows at once, then the count.
    void currentListIsCountedOffTheWindowsThread() {
        // Built without the menu and left unshown: the reading starts with the dialog itself.
        ListUpdateDialog dialog(UpdateTarget(folder->Data().string()));
        // No event loop has run since the constructor, so the text for the time before the result
        // is still there. The wait below is what lets the result in.
        QCOMPARE(Text(&dialog, "CurrentCount"), "件数：数えています…");
        QTRY_COMPARE(Text(&dialog, "CurrentCount"), "件数：3件");
        QCOMPARE(Text(&dialog, "CurrentEdition"), "データ：日本郵便 2026年2月25日版（3件）");
    }

    // 現在のデータ says what the business list in use is: the bundled sample by its content, whatever
    // about.dat says, and a list put in place by hand under the sample's about.dat not the sample.
    void currentListIsToldByItsContent_data() {
        // Each row pairs a list with an about.dat that may or may not belong to it, and gives the
        // two labels that must come out.
        QTest::addColumn<QByteArray>("list");
        QTest::addColumn<QByteArray>("about");
        QTest::addColumn<QString>("edition");
        QTest::addColumn<QString>("count");
        const auto bytes = [](const std::string& text) { return QByteArray::fromStdString(text); };
        QTest::newRow("the sample") << bytes(Shipped("JIGYOSYO.CSV")) << bytes(Shipped("about.dat"))
                                    << "データ：同梱の見本"
                                    << "件数：340件";
        // about.dat here names an edition of three records, yet the labels say 340 and the sample:
        // the content has the last word.
        QTest::newRow("the sample under about.dat of an edition")
            << bytes(Shipped("JIGYOSYO.CSV")) << bytes(CurrentAbout) << "データ：同梱の見本"
            << "件数：340件";
        QTest::newRow("a list copied in by hand")
            << bytes(CurrentList) << bytes(Shipped("about.dat")) << "データ：版は不明です（同梱の見本ではありません）"
            << "件数：3件";
        std::vector<std::string> many;
        // The codes run from 1008001 to 1009200 and the names are numbered, so no two records are
        // alike. The count of 1,200 is the smallest round one here that shows the separator for
        // thousands.
        for (int i = 0; i < 1200; ++i) {
            many.push_back(ListRecord("東京都", "千代田区", "丸の内", "１丁目", "株式会社" + std::to_string(i),
                                      std::to_string(1008001 + i)));
        }
        QTest::newRow("a list of thousands, its edition in about.dat")
            << bytes(ListBytes(many))
            << bytes(CodePage::Utf8ToAnsi("Version 1.0\r\nデータ：日本郵便 2026年2月25日版（1,200件）\r\n"))
            << "データ：日本郵便 2026年2月25日版（1,200件）"
            << "件数：1,200件";
    }

    void currentListIsToldByItsContent() {
        QFETCH(QByteArray, list);
        QFETCH(QByteArray, about);
        QFETCH(QString, edition);
        QFETCH(QString, count);
        // The main window opened on the lists from init() and is not told of this change. The
        // dialog made below reads the folder itself, so the files must be written before it.
        WriteBytes(folder->List(), list.toStdString());
        WriteBytes(folder->Data() / "about.dat", about.toStdString());
        ListUpdateDialog dialog(UpdateTarget(folder->Data().string()));
        // Waiting for the count is enough: the edition is compared right after it without a wait
        // of its own, so both labels must be filled in together.
        QTRY_COMPARE(Text(&dialog, "CurrentCount"), count);
        QCOMPARE(Text(&dialog, "CurrentEdition"), edition);
    }

    // 現在のデータ says what the list of ordinary codes in use is once a new one is checked, with
    // its records grouped by thousands.
    void currentOrdinaryCodesListIsDescribed_data() {
        // inUse becomes KEN_ALL.CSV, and kept says whether the same bytes are also put in the
        // store of editions with a date. An empty inUse stands for no file at all.
        QTest::addColumn<QByteArray>("inUse");
        QTest::addColumn<bool>("kept");
        QTest::addColumn<QString>("described");
        const std::string sample = Shipped("KEN_ALL.CSV");
        QTest::newRow("the sample") << QByteArray::fromStdString(sample) << false
                                    << "地域の郵便番号のデータ：同梱の見本（" + QStringLiteral("35") + "件）";
        // These same bytes are described as 版は不明です in the test of the replacement. What gives them
        // a date here is the copy in the store, found by its content.
        QTest::newRow("an edition kept") << QByteArray::fromStdString(CurrentKenAll) << true
                                         << "地域の郵便番号のデータ：日本郵便 2026年2月25日版（3件）";
        std::vector<std::string> many;
        for (int i = 0; i < 1200; ++i) {
            many.push_back(Place(std::to_string(1000001 + i), "町" + std::to_string(i)));
        }
        QTest::newRow("thousands, of no known edition")
            << QByteArray::fromStdString(ListBytes(many)) << false << "地域の郵便番号のデータ：版は不明です（1,200件）";
        QTest::newRow("none") << QByteArray() << false << "地域の郵便番号のデータ：ありません（または読めません）";
    }

    void currentOrdinaryCodesListIsDescribed() {
        QFETCH(QByteArray, inUse);
        QFETCH(bool, kept);
        QFETCH(QString, described);
        // The file written by init() has to be removed, as leaving it alone would describe its
        // three records.
        if (inUse.isEmpty()) {
            std::filesystem::remove(folder->Data() / "KEN_ALL.CSV");
        } else {
            WriteBytes(folder->Data() / "KEN_ALL.CSV", inUse.toStdString());
        }
        // Put in the store before the dialog looks for it. The store is the one under the data
        // folder, so the dialog finds it by way of its target.
        if (kept) {
            EditionStore((folder->Data() / "editions").string(), ListKinds::OrdinaryCodes())
                .Add(ListSource{inUse.toStdString(), EditionDate{2026, 2, 25}});
        }
        const std::filesystem::path file = folder->Path() / "ken_all.zip";
        BuildZip(file, {{"KEN_ALL.CSV", NewKenAll, LocalNoon(2026, 5, 26)}});
        ListUpdateDialog dialog(UpdateTarget(folder->Data().string()));
        // A child of a window that is not shown counts as not visible, so without this the wait
        // for the question would never end well.
        dialog.show();
        Drop(&dialog, file);
        QTRY_VERIFY(Get<QLabel>(&dialog, "Question")->isVisible());
        QCOMPARE(Text(&dialog, "CurrentAddressList"), described);
    }

    // libcurl reports progress far more often than a window can show it; the worker passes on at
    // most about twenty reports a second, and the last one.
    void downloadProgressIsThrottled() {
        // 200 chunks of 100 bytes, 5 ms apart, make 20,000 bytes in at least one second: far more
        // arrivals than the worker may report.
        constexpr int Chunks = 200;
        LocalHttpServer steady([](LocalHttpServer& server, int socket, const std::string&) {
            LocalHttpServer::Send(socket, "HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(Chunks * 100) + "\r\n\r\n");
            for (int i = 0; i < Chunks && !server.Stopping(); ++i) {
                LocalHttpServer::Send(socket, std::string(100, 'x'));
                std::this_thread::sleep_for(5ms);
            }
        });
        // Declared before the worker, as are the variables its callbacks write to, so they are all
        // still there while the worker is being destroyed.
        QObject receiver;
        int reports = 0;
        std::uint64_t last = 0;
        bool ended = false;
        // The download counts as ended in whichever way it ends: with a business list, with a list
        // of ordinary codes, or with a failure. The bytes sent are no real list, so the progress
        // is all that matters here.
        ListUpdateWorker worker(UpdateTarget(folder->Data().string()), &receiver,
                                {[&](std::uint64_t received, std::uint64_t) {
                                     ++reports;
                                     last = received;
                                 },
                                 [&](std::shared_ptr<const CheckedList>) { ended = true; },
                                 [&](const QString&, bool) { ended = true; }, [](const CurrentListInfo&) {},
                                 [&](std::shared_ptr<const CheckedAddressList>) { ended = true; }});
        const auto start = std::chrono::steady_clock::now();
        worker.Download(steady.Url());
        QTRY_VERIFY_WITH_TIMEOUT(ended, 20000);
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        // The limit grows with the time taken, so a slow machine does not fail the test. For a run
        // of 1.5 seconds it allows 20 * 1.5 + 2 = 32 reports; the 2 leave room for the first and
        // the last one.
        QVERIFY2(reports <= 20 * seconds + 2, qPrintable(QString("%1 reports in %2 s").arg(reports).arg(seconds)));
        // Holding reports back must not lose the final one, or the bar would stop short: the last
        // number has to be the full 20,000.
        QCOMPARE(last, std::uint64_t{Chunks * 100});
    }

    // Through the accessibility tree: every control has a name, and a label's name is the text it
    // shows, whatever it shows now (the status line after a check included).
    void everyControlHasAScreenReaderName() {
        WithDialog([&](ListUpdateDialog* dialog) {
            Drop(dialog, folder->Path() / "jigyosyo.zip");
            // The status, the summary and the question have their texts from the check by now, so
            // the names are compared with those and not with the first, partly empty ones.
            QTRY_VERIFY(Get<QPushButton>(dialog, "ReplaceButton")->isEnabled());
            // findChildren() goes down through all levels, so it also finds the parts Qt builds
            // inside its own widgets. Those have no object name or one that begins with qt_, and
            // are passed over.
            for (QWidget* control : dialog->findChildren<QWidget*>()) {
                // A hidden control is not read: the list of ordinary codes in use shows only once one is checked.
                if (control->objectName().isEmpty() || control->objectName().startsWith("qt_") ||
                    !control->isVisibleTo(dialog)) {
                    continue;
                }
                const QString name = QAccessible::queryAccessibleInterface(control)->text(QAccessible::Name);
                QVERIFY2(!name.isEmpty(), qPrintable(control->objectName()));
                // A label whose name was set once by hand would go on being read out with the old
                // text after the label had changed.
                if (const auto* label = qobject_cast<QLabel*>(control)) {
                    QCOMPARE(name, label->text());
                }
            }
        });
    }

    // The question waits for data; after a failure the buttons keep their own width.
    void questionOnlyWithDataAndButtonsKeepTheirWidth() {
        const std::filesystem::path file = folder->Path() / "bad.zip";
        WriteBytes(file, "<html>maintenance</html>");
        WithDialog([&](ListUpdateDialog* dialog) {
            QVERIFY(!Get<QLabel>(dialog, "Question")->isVisible());
            Drop(dialog, file);
            // The error box marks the end of the check, so the question is looked at after the
            // refusal and not while the file is still being read.
            QTRY_VERIFY(!dialogs->Log().empty());
            QVERIFY(!Get<QLabel>(dialog, "Question")->isVisible());
            for (const char* name : {"ReplaceButton", "CloseButton"}) {
                auto* button = Get<QPushButton>(dialog, name);
                // The status line now holds an error text. Up to 8 pixels over the button's own
                // hint are allowed; a button stretched along with the layout would be far wider.
                QVERIFY2(button->width() <= button->sizeHint().width() + 8, name);
            }
        });
    }

    // A list of one record (business: of one prefecture) says so, and is put in place only once the
    // person ticks that they have seen it; the list of ordinary codes is held to the same rule.
    void muchSmallerListIsReplacedOnlyOnceConfirmed_data() {
        // name is both the entry in the ZIP and the file that the list replaces in the data
        // folder, so one column serves the making of the ZIP and the last check.
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("question");
        // One record is left of three, and it is in 大阪府, so the question also names 東京都 as the
        // prefecture that has gone missing.
        QTest::newRow("jigyosyo.zip") << "JIGYOSYO.CSV"
                                      << QByteArray::fromStdString(ListBytes({ListRecord(
                                             "大阪府", "大阪市北区", "梅田", "１丁目", "株式会社Ｃ", "5308001")}))
                                      << "新しいデータは現在のデータより大幅に少なくなっています（現在 3 件 → "
                                         "新しいデータ 1 件）。新しいデータには 東京都 のデータがありません。"
                                         "日本郵便の全国のデータか確かめてください。";
        // 1000001 is kept as it was and the other two codes are gone. Both lists lie in 東京都, so no
        // prefecture is missing and the text speaks of the numbers alone.
        QTest::newRow("ken_all.zip")
            << "KEN_ALL.CSV" << QByteArray::fromStdString(ListBytes({Place("1000001", "千代田")}))
            << "地域の郵便番号：新しいデータは現在のデータより大幅に少なくなっています（現在 3 件 → "
               "新しいデータ 1 件）。日本郵便の全国のデータか確かめてください。";
    }

    void muchSmallerListIsReplacedOnlyOnceConfirmed() {
        QFETCH(QString, name);
        QFETCH(QByteArray, bytes);
        QFETCH(QString, question);
        const std::filesystem::path file = folder->Path() / "small.zip";
        BuildZip(file, {{name.toStdString(), bytes.toStdString(), LocalNoon(2026, 5, 26)}});
        WithDialog([&](ListUpdateDialog* dialog) {
            Drop(dialog, file);
            auto* confirm = Get<QCheckBox>(dialog, "ConfirmSmaller");
            // The tick box is the thing to wait for, since the replace button stays off after the
            // check of such a list.
            QTRY_VERIFY(confirm->isVisible());
            QCOMPARE(Text(dialog, "Question"), question + "\nそれでも、このデータで現在のデータを置き換えますか？");
            auto* replace = Get<QPushButton>(dialog, "ReplaceButton");
            QVERIFY(!replace->isEnabled());
            // Alt+K is a shortcut, which Qt passes on only in the active window.
            QApplication::setActiveWindow(dialog);
            QTest::keyClick(dialog, Qt::Key_K, Qt::AltModifier);
            QTRY_VERIFY(confirm->isChecked());
            // Ticking the box is all it takes: the button comes on without a second check of the
            // file.
            QVERIFY(replace->isEnabled());
            Press(replace);
        });
        QCOMPARE(ReadBytes(folder->Data() / name.toStdString()), bytes.toStdString());
    }
};

// Makes the QApplication that the widgets need and runs the slots above. The class with Q_OBJECT
// stands in this source file and not in a header, so the moc output must be included after it.
QTEST_MAIN(ListUpdateDialogTest)
#include "ListUpdateDialogTest.moc"
