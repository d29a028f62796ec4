/*
 * Drives the edition history dialog by key presses and compares its table and label with stores of
 * list editions built in a temporary folder. Tests add small lists under fixed dates to an
 * EditionStore, open the dialog on the same path and read the rows for one code. New editions also
 * come in through the dialog itself, with a recorder answering the file dialog and logging the
 * messages. Folder and recorder are made anew for each test, so no edition carries over.
 */
#include <filesystem>
#include <memory>

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QTableWidget>
#include <QPushButton>
#include <QTest>

#include "editions/EditionStore.h"
#include "platform/CodePage.h"
#include "shell/Application.h"
#include "support/Control.h"
#include "support/DialogRecorder.h"
#include "support/FileBytes.h"
#include "support/ListRecord.h"
#include "support/TempFolder.h"
#include "support/ZipBuilder.h"
#include "ui/EditionHistoryDialog.h"

namespace {

// Each line is converted to the ANSI code page and ended with CR LF, the last one included. No
// lines give an empty string.
std::string ListBytes(const std::vector<std::string>& utf8Lines) {
    std::string bytes;
    for (const std::string& line : utf8Lines) {
        bytes += CodePage::Utf8ToAnsi(line) + "\r\n";
    }
    return bytes;
}

// The address is the same for every record, so two editions can differ only in code or name.
// ListRecord takes the name before the code, the reverse of the order here.
std::string Est(const std::string& code, const std::string& name) {
    return ListRecord("東京都", "千代田区", "丸の内", "１丁目", name, code);
}

// January to March: 1000001 renamed in February, 1000002 gone in March.
const std::string January = ListBytes({Est("1000001", "Ａ"), Est("1000002", "Ｂ")});
// Between neighbouring editions there is one change each: a rename, shown as two rows (before and
// after), and a removal, shown as one. These strings are built during static initialisation,
// before init() runs, so the helpers must not rely on the application being set up.
const std::string February = ListBytes({Est("1000001", "Ａ２"), Est("1000002", "Ｂ")});
const std::string March = ListBytes({Est("1000001", "Ａ２")});

// One record of the ordinary codes' list in its 15-field form, as UTF-8 text.
std::string Area(const std::string& code, const std::string& town) {
    // The readings stay the same whatever the town, so only code and town tell two records apart.
    // The town is put between quotes without escaping and must not contain a quote itself.
    return "13101,\"100  \",\"" + code + "\",\"ﾄｳｷｮｳﾄ\",\"ﾁﾖﾀﾞｸ\",\"ﾏﾁ\",\"東京都\",\"千代田区\",\"" + town +
           "\",0,0,0,0,0,0";
}

} // namespace

// The history dialog driven by keys: a code's events, another code typed in, past editions added
// through the file dialog, and a broken file refused.
class EditionHistoryDialogTest : public QObject {
    Q_OBJECT

private:
    // Qt Test runs all test slots on one object, so these are replaced in init() instead of being
    // plain members, which would live through all tests.
    std::unique_ptr<TempFolder> folder;
    std::unique_ptr<DialogRecorder> dialogs;

    // Gives the path only. A dialog may be opened on it before any edition has been recorded.
    std::string Store() const { return *folder / "editions"; }

    template <typename T> static T* Get(const QObject* parent, const char* name) { return Control<T>(parent, name); }
    // Every cell of the row must have an item, as its pointer is used unchecked. Callers compare
    // rowCount() first, and a failing QCOMPARE ends the test before a missing row is read.
    static QStringList Row(const QTableWidget* table, int row) {
        QStringList cells;
        for (int column = 0; column < table->columnCount(); ++column) {
            cells << table->item(row, column)->text();
        }
        return cells;
    }
    // Alt+N moves the focus to the code field, selecting everything makes the keys replace the old
    // code, and Return asks for the new one. The dialog must be the active window, or hasFocus()
    // is false. A failed check leaves only this helper; the calling test goes on.
    static void TypeCode(EditionHistoryDialog& dialog, const char* code) {
        QTest::keyClick(&dialog, Qt::Key_N, Qt::AltModifier);
        auto* edit = Get<QLineEdit>(&dialog, "CodeEdit");
        QVERIFY(edit->hasFocus());
        edit->selectAll();
        QTest::keyClicks(edit, code);
        QTest::keyClick(edit, Qt::Key_Return);
    }
    // Alt+A clicks the add button once its press has been shown; the file dialog and then the
    // message box answer.
    void AddByKeys(EditionHistoryDialog& dialog) {
        // Counting from the present size lets the helper be called several times in one test.
        const std::size_t shown = dialogs->Log().size();
        QTest::keyClick(&dialog, Qt::Key_A, Qt::AltModifier);
        // The click comes later, from the event loop, so this keeps processing events until both
        // the file dialog and the message box have been logged.
        QTRY_COMPARE(dialogs->Log().size(), shown + 2);
        QCOMPARE(dialogs->Log()[shown].What, "open file");
    }
    void Show(EditionHistoryDialog& dialog) {
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        // A widget has the keyboard focus only in the active window, and the shortcuts and
        // TypeCode() depend on it.
        QApplication::setActiveWindow(&dialog);
    }

private slots:
    // Called by Qt Test before each test slot.
    void init() {
        Application::Initialize();
        dialogs = std::make_unique<DialogRecorder>();
        folder = std::make_unique<TempFolder>();
    }

    // Called after each test slot, also after a failed one, so the next test starts without this
    // one's files and log.
    void cleanup() {
        dialogs.reset();
        folder.reset();
    }

    void showsTheEventsOfTheCodeTyped() {
        EditionStore store(Store());
        // The editions are added out of date order, March before February. The rename must still
        // be dated 20 February and the removal 20 March, so each edition has to be compared with
        // its neighbour by date, not with the one added before it.
        store.Add({January, {2026, 1, 20}});
        store.Add({March, {2026, 3, 20}});
        store.Add({February, {2026, 2, 20}});
        EditionHistoryDialog dialog(Store(), QStringLiteral("1000001"));
        Show(dialog);
        auto* table = Get<QTableWidget>(&dialog, "HistoryTable");
        QCOMPARE(Get<QLabel>(&dialog, "EditionsLabel")->text(), "記録した版：事業所 3 版（2026-01-20 〜 2026-03-20）");
        QCOMPARE(table->rowCount(), 2);
        QCOMPARE(Row(table, 0),
                 QStringList({"2026-02-20", "変更", "前", "事業所", "1000001", "Ａ", "東京都千代田区丸の内１丁目"}));
        QCOMPARE(Row(table, 1),
                 QStringList({"2026-02-20", "変更", "後", "事業所", "1000001", "Ａ２", "東京都千代田区丸の内１丁目"}));

        TypeCode(dialog, "1000002");
        QCOMPARE(table->rowCount(), 1);
        QCOMPARE(Row(table, 0).mid(0, 3), QStringList({"2026-03-20", "廃止", "前"}));
        auto* close = Get<QPushButton>(&dialog, "CloseButton");
        // The button keeps its natural width and is not stretched by the layout.
        QCOMPARE(close->width(), close->sizeHint().width());

        // An unknown code is no error: the table is emptied and the label says so, without a
        // message box.
        TypeCode(dialog, "9999999");
        QCOMPARE(table->rowCount(), 0);
        QVERIFY(Get<QLabel>(&dialog, "EditionsLabel")->text().endsWith("この郵便番号の変更は記録されていません。"));
        QVERIFY(dialogs->Log().empty());
    }

    // A damaged events file leaves out its edition's changes, named with the file; the others show.
    void showsTheReadableEditionsAndNamesTheOthers() {
        EditionStore store(Store());
        for (const auto& [list, month] : {std::pair{&January, 1}, {&February, 2}, {&March, 3}}) {
            store.Add({*list, {2026, month, 20}});
        }
        const std::vector<KeptEdition> kept = store.Editions();
        // An events file is named after the contents of the two editions it lies between, here the
        // first and second, so it holds the changes of 20 February.
        const std::filesystem::path events =
            std::filesystem::path(Store()) / "jigyosyo/events" / (kept[0].Content + "_" + kept[1].Content + ".z");
        std::string bytes = ReadBytes(events);
        // Flips one bit near the end. Name and length stay the same, so the damage can show only
        // when the content is read.
        bytes[bytes.size() - 6] ^= 0x20;
        WriteBytes(events, bytes);
        // This code was removed in March, and that event is in the other, undamaged file, so its
        // row must still appear.
        EditionHistoryDialog dialog(Store(), QStringLiteral("1000002"));
        Show(dialog);
        auto* table = Get<QTableWidget>(&dialog, "HistoryTable");
        QCOMPARE(table->rowCount(), 1);
        QCOMPARE(Row(table, 0).mid(0, 3), QStringList({"2026-03-20", "廃止", "前"}));
        const QString text = Get<QLabel>(&dialog, "EditionsLabel")->text();
        QVERIFY2(text.contains("2026-02-20 版の変更は読めなかったので表示していません。") &&
                     text.contains(QString::fromStdString(events.string())),
                 qPrintable(text));
        QVERIFY(dialogs->Log().empty());
    }

    // A code with events in both lists shows both, in one date order across the lists; a store
    // holding only the ordinary codes' editions is not taken for an empty one.
    void showsTheEventsOfBothLists() {
        // Both kinds of list are kept under the same path; the second argument selects the
        // ordinary codes, and without it the store holds establishments.
        EditionStore areas(Store(), ListKinds::OrdinaryCodes());
        areas.Add({ListBytes({Area("1000001", "千代田"), Area("1000002", "皇居外苑")}), {2026, 1, 28}});
        // Against the edition before, 1000001 has a new town name, 1000005 is added and 1000002 is
        // unchanged.
        areas.Add({ListBytes({Area("1000001", "千代田（新）"), Area("1000002", "皇居外苑"), Area("1000005", "丸の内")}),
                   {2026, 2, 10}});
        EditionHistoryDialog dialog(Store(), QStringLiteral("1000001"));
        Show(dialog);
        auto* table = Get<QTableWidget>(&dialog, "HistoryTable");
        auto* editions = Get<QLabel>(&dialog, "EditionsLabel");
        QCOMPARE(editions->text(), "記録した版：地域 2 版（2026-01-28 〜 2026-02-10）");
        QCOMPARE(table->rowCount(), 2);

        // These are added while the dialog is open. Typing the same code again must read the store
        // anew, since the label then names both lists.
        EditionStore establishments(Store());
        establishments.Add({January, {2026, 1, 20}});
        establishments.Add({February, {2026, 2, 20}});
        TypeCode(dialog, "1000001");
        QCOMPARE(editions->text(),
                 "記録した版：事業所 2 版（2026-01-20 〜 2026-02-20）、地域 2 版（2026-01-28 〜 2026-02-10）");
        QCOMPARE(table->horizontalHeaderItem(3)->text(), "種類");
        // Two rows for each of the two changes. They are sorted by date and not by list: the
        // place's change of 10 February comes before the establishment's of 20 February, although
        // the label names establishments first.
        QCOMPARE(table->rowCount(), 4);
        QCOMPARE(Row(table, 0),
                 QStringList({"2026-02-10", "変更", "前", "地域", "1000001", "", "東京都千代田区千代田"}));
        QCOMPARE(Row(table, 1),
                 QStringList({"2026-02-10", "変更", "後", "地域", "1000001", "", "東京都千代田区千代田（新）"}));
        QCOMPARE(Row(table, 2).mid(0, 5), QStringList({"2026-02-20", "変更", "前", "事業所", "1000001"}));
        QCOMPARE(Row(table, 3).mid(0, 6), QStringList({"2026-02-20", "変更", "後", "事業所", "1000001", "Ａ２"}));

        // An added code has no earlier state, so there is just one row, the one after the change.
        TypeCode(dialog, "1000005");
        QCOMPARE(table->rowCount(), 1);
        QCOMPARE(Row(table, 0),
                 QStringList({"2026-02-10", "追加", "後", "地域", "1000005", "", "東京都千代田区丸の内"}));
        QVERIFY(dialogs->Log().empty());
    }

    void addsPastEditionsChosenInTheFileDialog() {
        const auto zip = [this](const char* name, const std::string& list, int month) {
            // The date is given only as the time of the entry inside the archive, and the dialog's
            // message below names the edition by it.
            BuildZip(folder->Path() / name, {{"JIGYOSYO.CSV", list, LocalNoon(2026, month, 20)}});
            return QString::fromStdString(*folder / name);
        };
        EditionHistoryDialog dialog(Store(), QStringLiteral("1000002"));
        Show(dialog);
        QVERIFY(Get<QLabel>(&dialog, "EditionsLabel")->text().startsWith("記録された版がありません"));

        // March goes in before January, so an older edition has to be placed in front of one
        // already recorded.
        for (const QString& chosen : {zip("m3.zip", March, 3), zip("m1.zip", January, 1)}) {
            dialogs->SetChosenFile(chosen);
            AddByKeys(dialog);
        }
        // Each addition logs two entries, the file dialog and the message.
        QCOMPARE(dialogs->Log().size(), 4u);
        QCOMPARE(dialogs->Log().back().What, "information");
        QCOMPARE(dialogs->Log().back().Text, "2026-01-20 版（2 件）を追加しました。");
        // The removal of 1000002 appears without the code being typed again, so the dialog
        // refreshes its table after an addition.
        QCOMPARE(Get<QTableWidget>(&dialog, "HistoryTable")->rowCount(), 1);

        // The same again is skipped, and a broken file is refused; neither changes the store.
        WriteBytes(folder->Path() / "broken.zip", ReadBytes(folder->Path() / "m1.zip").substr(0, 100));
        // Taken before the two attempts and compared byte by byte at the end, which shows that
        // neither was recorded.
        const std::string index = ReadBytes(std::filesystem::path(Store()) / "jigyosyo/index");
        // A zip archive has its directory at the end, so the copy cut to 100 bytes cannot be
        // opened as one.
        for (const QString& chosen : {QString::fromStdString(*folder / "m1.zip"),
                                      QString::fromStdString(*folder / "broken.zip")}) {
            dialogs->SetChosenFile(chosen);
            AddByKeys(dialog);
        }
        QCOMPARE(dialogs->Log().size(), 8u);
        // Entries 4 and 5 belong to the repeated edition, 6 and 7 to the broken file, each a file
        // dialog followed by its message.
        QCOMPARE(dialogs->Log()[5].Text, "同じ内容の 2026-01-20 版が既に記録されているので、追加しませんでした。");
        QCOMPARE(dialogs->Log()[7].What, "error");
        QVERIFY(dialogs->Log()[7].Text.endsWith("追加しませんでした。"));
        QCOMPARE(ReadBytes(std::filesystem::path(Store()) / "jigyosyo/index"), index);
    }
};

// Supplies main(), which creates the QApplication the widgets need and then runs the private
// slots. The class is defined in a source file, so moc's output has to be included after it.
QTEST_MAIN(EditionHistoryDialogTest)
#include "EditionHistoryDialogTest.moc"
