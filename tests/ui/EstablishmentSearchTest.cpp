/*
 * Feeds a small made-up list of business postal codes to the search dialog and checks what a user
 * would see, hear through a screen reader or find on the clipboard. Text helpers turn UTF-8
 * records into the ANSI list the program reads, and the first test class rebuilds that list and
 * the dialog around each test. The dialog asks for the list through a callback, so a test can
 * change or replace the list and then tell the dialog to drop what it built. The second class
 * opens the same search from the main form, and main runs both under one QApplication. Much of the
 * dialog's work arrives through the event loop, which is why many checks retry and others
 * deliberately do not.
 */
#include <algorithm>
#include <functional>
#include <memory>

#include <QAccessible>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QHeaderView>
#include <QInputMethodEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSet>
#include <QTableView>
#include <QTableWidget>
#include <QTest>
#include <QTimer>

#include "editions/EditionStore.h"
#include "platform/CodePage.h"
#include "platform/StringList.h"
#include "shell/Application.h"
#include "support/Control.h"
#include "support/DialogRecorder.h"
#include "support/TempFolder.h"
#include "ui/EditionHistoryDialog.h"
#include "ui/EstablishmentSearchDialog.h"
#include "ui/LabelDialog.h"
#include "ui/Unit1.h"

namespace {

// One record of the list as UTF-8 text: reading, name, address fields, code, kind and the
// several-codes flag; the other fields plausible.
std::string Record(const std::string& reading, const std::string& name, const std::string& prefecture,
                   const std::string& city, const std::string& town, const std::string& detail, const std::string& code,
                   const char* kind = "0", const char* several = "0") {
    // The arguments are pasted between quotes without escaping, so they must hold no quote
    // character. The field after the code is its first three digits padded with two spaces:
    // 9000001 gives "900  ". kind and several go in unquoted.
    return "47201,\"" + reading + "\",\"" + name + "\",\"" + prefecture + "\",\"" + city + "\",\"" + town + "\",\"" +
           detail + "\",\"" + code + "\",\"" + code.substr(0, 3) + "  \",\"中央\"," + kind + "," + several + ",0";
}

// The expected counts and orders below rest on these rows and their order. さくら finds three of
// them, one in each prefecture, 日本郵便 finds two, and the three prefectures first appear as 沖縄県,
// 東京都, 大阪府. A row added here can change the results of several tests.
std::vector<std::string> FixtureLines() {
    return {
        Record("ｻｸﾗﾔﾂｷﾖｸ", "サクラ薬局", "沖縄県", "那覇市", "泉崎", "１－２", "9000001"),
        Record("ﾆﾎﾝﾕｳﾋﾞﾝ ｶﾌﾞｼｷｶﾞｲｼﾔ", "株式会社　日本郵便", "東京都", "千代田区", "大手町", "２丁目３－１", "1008792",
               "0", "1"),
        Record("ﾆﾎﾝﾕｳﾋﾞﾝｷﾖｳﾘﾖｸｶｲ", "日本郵便協力会", "東京都", "千代田区", "大手町", "２丁目３－１", "1008799"),
        Record("ｻｸﾗｼﾖｳﾃﾝ", "さくら商店", "大阪府", "大阪市北区", "梅田", "１－１", "5308799", "1"),
        Record("ｻｸﾗｲｺｳｷﾞﾖｳ(ｶﾌﾞ)", "桜井工業（株）", "大阪府", "堺市堺区", "南瓦町", "３－１", "5900001"),
        Record("ｲﾛﾊｼﾖｳｶｲ", "いろは商会", "沖縄県", "那覇市", "久茂地", "１－１", "9000002"),
        Record("ﾕｳｹﾞﾝｶﾞｲｼﾔｱｵｿﾞﾗｼﾖｳｶｲ", "有限会社あおぞら商会", "沖縄県", "那覇市", "久茂地", "２－２", "9000003"),
    };
}

// The caller owns the list. Each line is converted to the ANSI code page here, so the tests
// themselves can be written in UTF-8.
std::unique_ptr<StringList> ListOf(const std::vector<std::string>& utf8Lines) {
    auto lines = std::make_unique<StringList>();
    for (const std::string& line : utf8Lines) {
        lines->Add(CodePage::Utf8ToAnsi(line));
    }
    return lines;
}

// Japanese words arrive as an input method commits them, a few characters at a time.
void Enter(QWidget* widget, const QString& text) {
    // mid() stops at the end of the text, so an odd length ends in a single character: the seven
    // of にほんゆうびん go in as 2, 2, 2 and 1. sendEvent returns after the widget has handled the
    // commit, so each piece is in the field before the next is sent. Empty text sends nothing.
    for (qsizetype at = 0; at < text.size(); at += 2) {
        QInputMethodEvent commit;
        commit.setCommitString(text.mid(at, 2));
        QApplication::sendEvent(widget, &commit);
    }
}

} // namespace

// Drives the establishment search with the keyboard over a small list, as a user without a mouse does.
class EstablishmentSearchTest : public QObject {
    Q_OBJECT

private:
    // Owned here and handed to the dialog as a raw pointer. It is declared before the dialog so
    // that it is destroyed after it.
    std::unique_ptr<StringList> lines;
    std::unique_ptr<EstablishmentSearchDialog> dialog;
    // Counts how often the dialog from init() asked for its list. The dialog made by
    // UseAddressBook has a source that does not count.
    int sourceCalls = 0;

    // Looks the control up afresh on each call, so the accessors below also work after a test has
    // replaced the dialog.
    template <typename T> T* Get(const char* name) const { return Control<T>(dialog.get(), name); }
    QLineEdit* Words() const { return Get<QLineEdit>("WordsEdit"); }
    QComboBox* Prefectures() const { return Get<QComboBox>("PrefectureBox"); }
    QComboBox* Kinds() const { return Get<QComboBox>("KindBox"); }
    QTableView* Results() const { return Get<QTableView>("ResultView"); }
    // This is the whole text of the count line, such as "2 件", and not a number. It can also carry
    // an explanation after the count.
    QString Count() const { return Get<QLabel>("CountLabel")->text(); }

    // Reads through the model the view is showing, so row 0 is the top row after sorting and
    // filtering as well.
    QString CellText(int row, int column) const { return Results()->model()->index(row, column).data().toString(); }
    QStringList Column(int column) const {
        QStringList cells;
        for (int row = 0; row < Results()->model()->rowCount(); ++row) {
            cells << CellText(row, column);
        }
        return cells;
    }
    QStringList Names() const { return Column(1); }
    QStringList SelectedRowsText() const {
        QStringList names;
        // selectedRows gives just the rows selected across all their columns, and the 1 picks the
        // name cell of each.
        for (const QModelIndex& row : Results()->selectionModel()->selectedRows(1)) {
            names << row.data().toString();
        }
        return names;
    }

    // Replaces the dialog from init() with one that can also open a list of area codes. The caller
    // passes the opening function, so a test can count the calls or return null to act out a list
    // that cannot be opened.
    void UseAddressBook(std::function<std::unique_ptr<AddressBook>()> open) {
        dialog = std::make_unique<EstablishmentSearchDialog>([this]() -> const StringList* { return lines.get(); },
                                                             nullptr, std::move(open));
        dialog->show();
        QVERIFY(QTest::qWaitForWindowExposed(dialog.get()));
        QApplication::setActiveWindow(dialog.get());
    }

    // Empties the field before entering the new words, so one test can search several times. The
    // focus stays in the field afterwards, and tests that go on with Tab start from there.
    void Type(const QString& words) {
        Words()->setFocus();
        Words()->selectAll();
        QTest::keyClick(Words(), Qt::Key_Backspace);
        Enter(Words(), words);
    }
    void ClickHeader(int column) {
        QHeaderView* header = Results()->horizontalHeader();
        // The section position is relative to the viewport, so it holds when the table is scrolled
        // sideways. Ten pixels in from the left edge keeps the click off the border between two
        // sections, where the mouse would resize a column instead of sorting it.
        const QPoint at(header->sectionViewportPosition(column) + 10, header->height() / 2);
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, at);
    }

    // Three editions kept in the folder: ミルテア商事 (9000009) is in the first only, so it is gone;
    // ミルテア商会 (9000010) leaves in the second and is back in the third and in the list in use.
    void KeepEditionsWithAGoneEstablishment(const TempFolder& folder) {
        EditionStore store(folder / "editions");
        std::vector<std::string> older = FixtureLines();
        older.push_back(Record("ﾐﾙﾃｱｼﾖｳｼﾞ", "ミルテア商事", "沖縄県", "那覇市", "泉崎", "２－２", "9000009"));
        // Gone by January, back in February: not gone.
        older.push_back(Record("ﾐﾙﾃｱｼﾖｳｶｲ", "ミルテア商会", "沖縄県", "那覇市", "泉崎", "３－３", "9000010"));
        std::vector<std::string> january = FixtureLines();
        std::vector<std::string> february = january;
        // older.back() is the ミルテア商会 record, because it was pushed last. Pushing anything after it
        // would bring the wrong establishment back in February and in the list in use.
        february.push_back(older.back());
        lines->Add(CodePage::Utf8ToAnsi(older.back()));
        int month = 0;
        for (const auto* list : {&older, &january, &february}) {
            std::string bytes;
            for (const std::string& line : *list) {
                bytes += CodePage::Utf8ToAnsi(line) + "\r\n";
            }
            // month is 0, 1 and 2 in turn, which gives the editions of 2025-12-05, 2026-01-05 and
            // 2026-02-05. The December date is the one the mark on the gone row must show.
            store.Add({bytes, month == 0 ? EditionDate{2025, 12, 5} : EditionDate{2026, month, 5}});
            ++month;
        }
        // The list has just gained a line, so data built from it earlier is dropped. The dialog
        // gets only the folder's path, so the caller's TempFolder has to stay alive while the
        // dialog may read the editions.
        dialog->DropIndex();
        dialog->SetEditionFolder(store.Folder());
    }
    void OpenMenuAndPress(Qt::Key key) {
        auto* menu = Get<QMenu>("ResultMenu");
        // The event is sent as a keyboard request, the way the menu key opens the menu. The key
        // pressed afterwards is the letter of a menu command, so it must wait until the menu is
        // visible.
        QContextMenuEvent event(QContextMenuEvent::Keyboard, QPoint(5, 5), Results()->mapToGlobal(QPoint(5, 5)));
        QApplication::sendEvent(Results()->viewport(), &event);
        QTRY_VERIFY(menu->isVisible());
        QTest::keyClick(menu, key);
        QTRY_VERIFY(!menu->isVisible());
    }

private slots:
    // Runs before each test function and each row of a data-driven one, so no test sees the words,
    // sorting or choices of another.
    void init() {
        Application::Initialize();
        lines = ListOf(FixtureLines());
        sourceCalls = 0;
        // The source reads the lines member when it is called and keeps no list of its own. A test
        // can therefore put another list there, and the next build takes it.
        dialog = std::make_unique<EstablishmentSearchDialog>([this]() -> const StringList* {
            ++sourceCalls;
            return lines.get();
        });
        dialog->show();
        QVERIFY(QTest::qWaitForWindowExposed(dialog.get()));
        QApplication::setActiveWindow(dialog.get());
        // The clipboard is shared by the whole process, so text copied by an earlier test could
        // make a copy check pass without any copying.
        QApplication::clipboard()->clear();
    }

    void cleanup() {
        // The dialog goes first because it may still refer to the list its source handed out.
        dialog.reset();
        lines.reset();
    }

    void typingShowsTheRowsAndEnterMovesToTheTable() {
        QCOMPARE(QApplication::focusWidget(), Words());
        QCOMPARE(Count(), "");
        // The words are hiragana while the list has half-width katakana readings, so finding the
        // two rows shows that the search treats these forms as equal.
        Enter(Words(), "にほんゆうびん");
        QCOMPARE(Names(), QStringList({"株式会社　日本郵便", "日本郵便協力会"}));
        QCOMPARE(Count(), "2 件");
        // These cells show how a record is turned into a row. 1008792 becomes 〒100-8792,
        // half-width ﾋﾞ becomes the single character ビ, and the four address fields are joined.
        // Kind 0 with the several-codes flag 1 becomes 大口事業所・複数番号.
        const QStringList first = {
            "〒100-8792", "株式会社　日本郵便",  "ニホンユウビン カブシキガイシヤ", "東京都千代田区大手町２丁目３－１",
            "中央",       "大口事業所・複数番号"};
        for (int column = 0; column < first.size(); ++column) {
            QCOMPARE(CellText(0, column), first[column]);
        }
        // Return has to select a row as well as move the focus, since the copy that follows works
        // on the selection.
        QTest::keyClick(Words(), Qt::Key_Return);
        QCOMPARE(QApplication::focusWidget(), Results());
        QCOMPARE(Results()->selectionModel()->selectedRows().size(), 1);

        QTest::keyClick(Results(), Qt::Key_C, Qt::ControlModifier);
        // A copied row is its cells joined by tabs, with a newline after it even when it is the
        // only row.
        QCOMPARE(QApplication::clipboard()->text(), first.join('\t') + '\n');
        QTest::keyClick(Results(), Qt::Key_Down, Qt::ShiftModifier);
        QTest::keyClick(Results(), Qt::Key_C, Qt::ControlModifier);
        QCOMPARE(QApplication::clipboard()->text(), first.join('\t') +
                                                        "\n〒100-8799\t日本郵便協力会\tニホンユウビンキヨウリヨクカイ\t"
                                                        "東京都千代田区大手町２丁目３－１\t中央\t大口事業所\n");
        // The search builds its data once.
        QCOMPARE(sourceCalls, 1);
    }

    void contextMenuCopiesTheRowsAsAddressLabels() {
        Type("さくら");
        // The Enter key of the number pad must work like Return. It selects the first row, and the
        // two Shift+Down presses stretch the selection over all three.
        QTest::keyClick(Words(), Qt::Key_Enter, Qt::KeypadModifier);
        QTest::keyClick(Results(), Qt::Key_Down, Qt::ShiftModifier);
        QTest::keyClick(Results(), Qt::Key_Down, Qt::ShiftModifier);
        auto* menu = Get<QMenu>("ResultMenu");
        QContextMenuEvent event(QContextMenuEvent::Keyboard, QPoint(5, 5), Results()->mapToGlobal(QPoint(5, 5)));
        QApplication::sendEvent(Results()->viewport(), &event);
        QTRY_VERIFY(menu->isVisible());
        QCOMPARE(menu->actions().size(), 5);
        QTest::keyClick(menu, Qt::Key_A);
        QTRY_VERIFY(!menu->isVisible());
        // Each label is the code, the address and the name on lines of their own. A blank line
        // stands between labels but not after the last.
        QCOMPARE(QApplication::clipboard()->text(), "〒900-0001\n沖縄県那覇市泉崎１－２\nサクラ薬局\n\n"
                                                    "〒530-8799\n大阪府大阪市北区梅田１－１\nさくら商店\n\n"
                                                    "〒590-0001\n大阪府堺市堺区南瓦町３－１\n桜井工業（株）\n");
        // The second row is さくら商店, the fixture's one record of kind 1, so it shows 私書箱 where kind
        // 0 shows 大口事業所.
        QCOMPARE(CellText(1, 5), "私書箱");
    }

    // An establishment of an older kept edition that is in neither the last edition nor the list in
    // use is found only with the check box, chosen by its key, and marked with its last edition.
    void goneEstablishmentsShownWhenAskedByKeys() {
        TempFolder folder;
        KeepEditionsWithAGoneEstablishment(folder);

        Type("ミルテア");
        QCOMPARE(Names(), QStringList({"ミルテア商会"}));
        auto* gone = Get<QCheckBox>("GoneBox");
        // The box's key clicks it as a short animation does.
        QTest::keyClick(dialog.get(), Qt::Key_G, Qt::AltModifier);
        QTRY_VERIFY(gone->isChecked());
        QCOMPARE(Names(), QStringList({"ミルテア商会", "ミルテア商事"}));
        QCOMPARE(CellText(1, 0), "〒900-0009");
        QCOMPARE(CellText(1, 5), "廃止（2025年12月5日版まで）");
        // The mark is not cut: 種別 is wide enough for the longest date, and 閉じる keeps its size.
        QVERIFY(Results()->columnWidth(5) > Results()->fontMetrics().horizontalAdvance("廃止（2025年12月25日版まで）"));
        auto* close = Get<QPushButton>("CloseButton");
        QCOMPARE(close->width(), close->sizeHint().width());
        QVERIFY(Count().contains("廃止 1 件"));
        // Sorting keeps the gone row among the others.
        ClickHeader(0);
        // Sorted by code, 900-0009 comes before 900-0010. The gone row was last in the unsorted
        // result, so seeing it first proves that it takes part in the sort.
        QCOMPARE(Column(0), QStringList({"〒900-0009", "〒900-0010"}));
        // Space sent straight to the box toggles it when the key is released, so the result can be
        // checked without waiting.
        QTest::keyClick(gone, Qt::Key_Space);
        QVERIFY(!gone->isChecked());
        QCOMPARE(Names(), QStringList({"ミルテア商会"}));
    }

    // A gone row is copied with its mark, keeps its history, and never goes on a label.
    void goneRowsAreCopiedMarkedAndKeptOffLabels() {
        DialogRecorder dialogs;
        TempFolder folder;
        KeepEditionsWithAGoneEstablishment(folder);
        Type("ミルテア");
        QTest::keyClick(dialog.get(), Qt::Key_G, Qt::AltModifier);
        QTRY_COMPARE(Names(), QStringList({"ミルテア商会", "ミルテア商事"}));
        // Return selects ミルテア商会 and Shift+Down adds the gone ミルテア商事 below it. The copying and
        // label steps that follow work on this pair.
        QTest::keyClick(Words(), Qt::Key_Return);
        QTest::keyClick(Results(), Qt::Key_Down, Qt::ShiftModifier);

        QTest::keyClick(Results(), Qt::Key_C, Qt::ControlModifier);
        QVERIFY(QApplication::clipboard()->text().endsWith(
            "〒900-0009\tミルテア商事\tミルテアシヨウジ\t沖縄県那覇市泉崎２－２\t中央\t廃止（2025年12月5日版まで）\n"));
        OpenMenuAndPress(Qt::Key_A);
        // Copying as address text keeps the gone row and puts （廃止） after its code. Only the label
        // dialog, opened next, leaves it out.
        QCOMPARE(QApplication::clipboard()->text(), "〒900-0010\n沖縄県那覇市泉崎３－３\nミルテア商会\n\n"
                                                    "〒900-0009（廃止）\n沖縄県那覇市泉崎２－２\nミルテア商事\n");

        // Both rows: the gone one is left out and said so; the other makes the labels.
        OpenMenuAndPress(Qt::Key_L);
        LabelDialog* labels = nullptr;
        // The pointer is assigned inside the retried condition, so it is looked up again on each
        // attempt until the dialog exists and is visible.
        QTRY_VERIFY((labels = dialog->findChild<LabelDialog*>()) != nullptr && labels->isVisible());
        QVERIFY(labels->findChild<QLabel*>("SummaryLabel")->text().startsWith("1 件"));
        QCOMPARE(dialogs.Log().size(), 1u);
        QCOMPARE(dialogs.Log()[0].What, "information");
        QVERIFY(dialogs.Log()[0].Text.startsWith("廃止された事業所の郵便番号はラベルに使えません。"));
        QVERIFY(dialogs.Log()[0].Text.contains("廃止の 1 件を除いて"));
        labels->close();
        // Waits until the label dialog has left the object tree, not just until it is hidden. The
        // last label check of this test looks for the absence of such a child and would otherwise
        // find this one.
        QTRY_VERIFY(dialog->findChild<LabelDialog*>() == nullptr);

        // The gone row alone: refused, no labels.
        QApplication::setActiveWindow(dialog.get());
        Results()->setFocus();
        // Both rows are still selected, with the gone one current. Up and Down without Shift
        // reduce the selection to one row and end on the gone row.
        QTest::keyClick(Results(), Qt::Key_Up);
        QTest::keyClick(Results(), Qt::Key_Down);
        QCOMPARE(SelectedRowsText(), QStringList({"ミルテア商事"}));
        OpenMenuAndPress(Qt::Key_L);
        QTRY_COMPARE(dialogs.Log().size(), 2u);
        QCOMPARE(dialogs.Log()[1].What, "error");
        QVERIFY(dialogs.Log()[1].Text.startsWith("廃止された事業所の郵便番号はラベルに使えません。"));
        // That something does not appear cannot be waited for with a retry, so this gives a
        // wrongly opened label dialog a moment to show up.
        QTest::qWait(50);
        QVERIFY(dialog->findChild<LabelDialog*>() == nullptr);

        // Its history is there, from the editions the window was given.
        int historyRows = -1;
        QTimer poll;
        connect(&poll, &QTimer::timeout, this, [&historyRows] {
            if (auto* history = qobject_cast<EditionHistoryDialog*>(QApplication::activeModalWidget())) {
                historyRows = history->findChild<QTableWidget*>("HistoryTable")->rowCount();
                history->reject();
            }
        });
        // The timer goes on firing inside the modal dialog's own event loop, where the test
        // function itself is held up. Ticks before the dialog opens or after it closes find no
        // such modal window and do nothing.
        poll.start(10);
        OpenMenuAndPress(Qt::Key_H);
        QTRY_COMPARE(historyRows, 1);
    }

    void contextMenuShowsTheHistoryOfTheCurrentRowsCode() {
        Type("さくら");
        QTest::keyClick(Words(), Qt::Key_Enter, Qt::KeypadModifier);
        // Enter selected the first row, so Down makes さくら商店 current. Its code 5308799 is expected
        // below as bare digits, without the 〒 and hyphen of the table.
        QTest::keyClick(Results(), Qt::Key_Down);
        // The history dialog is modal: a timer reads its code and closes it once it is open.
        QString shownCode;
        QTimer poll;
        connect(&poll, &QTimer::timeout, this, [&shownCode] {
            if (auto* history = qobject_cast<EditionHistoryDialog*>(QApplication::activeModalWidget())) {
                shownCode = history->findChild<QLineEdit*>("CodeEdit")->text();
                history->reject();
            }
        });
        poll.start(10);
        auto* menu = Get<QMenu>("ResultMenu");
        QContextMenuEvent event(QContextMenuEvent::Keyboard, QPoint(5, 5), Results()->mapToGlobal(QPoint(5, 5)));
        QApplication::sendEvent(Results()->viewport(), &event);
        QTRY_VERIFY(menu->isVisible());
        QTest::keyClick(menu, Qt::Key_H);
        QTRY_COMPARE(shownCode, "5308799");
    }

    // Legal forms are left out of every name, so words of nothing else say why they find nothing.
    void onlyLegalFormsSayWhyNothingIsFound() {
        Type("株式会社 （有）");
        QCOMPARE(Results()->model()->rowCount(), 0);
        QVERIFY(Count().contains("名前の語句も入れてください"));
        // With 株式会社 left out, 日本郵便 alone decides. That is why 日本郵便協力会, which has no legal form in
        // its name, is found too.
        Type("株式会社 日本郵便");
        QCOMPARE(Count(), "2 件");
    }

    void copyingWithNoRowChosenLeavesTheClipboard() {
        // Words that match nothing leave the table empty, and Return must still move the focus
        // there.
        Type("存在しない");
        QCOMPARE(Count(), "0 件");
        QTest::keyClick(Words(), Qt::Key_Return);
        QCOMPARE(QApplication::focusWidget(), Results());
        // A known text makes a wrong copy visible: an empty selection written to the clipboard
        // would replace it.
        QApplication::clipboard()->setText("before");
        QTest::keyClick(Results(), Qt::Key_C, Qt::ControlModifier);
        QCOMPARE(QApplication::clipboard()->text(), "before");
        QVERIFY(!Get<QAction>("CopyRows")->isEnabled());
    }

    void prefectureChoiceNarrowsTheRows() {
        // The four items are すべて and the three prefectures of the fixture. 大阪府 is last, which
        // agrees with the order in which they first appear in the list.
        QCOMPARE(Prefectures()->count(), 4);
        QCOMPARE(Prefectures()->itemText(0), "すべて");
        QCOMPARE(Prefectures()->itemText(3), "大阪府");
        Type("さくら");
        QCOMPARE(Count(), "3 件");
        QTest::keyClick(Words(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), Prefectures());
        for (int step = 0; step < 3; ++step) {
            QTest::keyClick(Prefectures(), Qt::Key_Down);
        }
        QCOMPARE(Prefectures()->currentText(), "大阪府");
        // The choice is checked by each way assistive software may read it: the value, the text
        // interface and the selected cell of the drop-down list. These can disagree with what the
        // box shows on screen.
        QAccessibleInterface* reader = QAccessible::queryAccessibleInterface(Prefectures());
        QCOMPARE(reader->text(QAccessible::Value), "大阪府");
        QVERIFY(reader->textInterface());
        QCOMPARE(reader->textInterface()->text(0, reader->textInterface()->characterCount()), "大阪府");
        QCOMPARE(reader->child(0)->tableInterface()->selectedCells().front()->text(QAccessible::Name), "大阪府");
        QCOMPARE(Names(), QStringList({"さくら商店", "桜井工業（株）"}));
        QCOMPARE(Count(), "2 件");
        // The prefecture stays chosen while the words change. Both 日本郵便 rows are in 東京都, so 大阪府
        // leaves none, and Home goes back to すべて and brings both back.
        Type("日本郵便");
        QCOMPARE(Count(), "0 件");
        QTest::keyClick(Words(), Qt::Key_Tab);
        QTest::keyClick(Prefectures(), Qt::Key_Home);
        QCOMPARE(Count(), "2 件");
    }

    // Up, down, then back to rank order; the order holds while the words change.
    void headerClickSorts() {
        Type("さくら");
        const QStringList rank = {"〒900-0001", "〒530-8799", "〒590-0001"};
        QCOMPARE(Column(0), rank);
        // Clicks on one header go from ascending to descending to no sorting, and the third brings
        // back the order the search gave. A click on another column starts again with ascending.
        ClickHeader(0);
        QCOMPARE(Column(0), QStringList({"〒530-8799", "〒590-0001", "〒900-0001"}));
        ClickHeader(0);
        QCOMPARE(Column(0), QStringList({"〒900-0001", "〒590-0001", "〒530-8799"}));
        ClickHeader(0);
        QCOMPARE(Column(0), rank);
        ClickHeader(2);
        QCOMPARE(Column(2), QStringList({"サクライコウギヨウ(カブ)", "サクラシヨウテン", "サクラヤツキヨク"}));
        // さく finds the same three rows, so an unchanged order shows that the sort on the reading
        // column outlived a new search.
        Type("さく");
        QCOMPARE(Column(2), QStringList({"サクライコウギヨウ(カブ)", "サクラシヨウテン", "サクラヤツキヨク"}));
    }

    // Names sort by their reading with legal forms left out (50音順), readings the same way, and
    // both from the keyboard: Shift+F10 opens the menu, whose sort commands work as header clicks.
    void namesSortByReadingFromTheKeyboard_data() {
        QTest::addColumn<QString>("words");
        QTest::addColumn<QStringList>("ascending");
        // The readings differ after サクラ: イ comes before シ, and シ before ヤ. The kanji name
        // therefore goes first, which sorting by the written characters would not ensure.
        QTest::newRow("kanji name after its kana reading")
            << "さくら" << QStringList({"桜井工業（株）", "さくら商店", "サクラ薬局"});
        // Without the legal form the first reading is just ニホンユウビン. It is the beginning of the
        // other one, and the shorter goes first.
        QTest::newRow("legal form before the name")
            << "日本郵便" << QStringList({"株式会社　日本郵便", "日本郵便協力会"});
        // With ユウゲンガイシヤ left out, the reading starts with ア and goes before イロハ. If it were kept,
        // ユ would put this row last.
        QTest::newRow("legal form in the reading") << "商会" << QStringList({"有限会社あおぞら商会", "いろは商会"});
    }
    void namesSortByReadingFromTheKeyboard() {
        QFETCH(QString, words);
        QFETCH(QStringList, ascending);
        Type(words);
        QTest::keyClick(Words(), Qt::Key_Return);
        auto* menu = Get<QMenu>("ResultMenu");
        auto* sortMenu = Get<QMenu>("SortMenu");
        QStringList descending = ascending;
        std::reverse(descending.begin(), descending.end());
        for (const int column : {1, 2}) {
            // The first use of a sort command on a column sorts it upwards and the second
            // downwards. The step from column 1 to column 2 also checks that the new column starts
            // upwards again.
            for (const QStringList& expected : {ascending, descending}) {
                QTest::keyClick(Results(), Qt::Key_F10, Qt::ShiftModifier);
                QTRY_VERIFY(menu->isVisible());
                QTest::keyClick(menu, Qt::Key_S);
                QTRY_VERIFY(sortMenu->isVisible());
                // The commands are numbered from 1 while columns count from 0, so column 1 is
                // reached with key 2 and column 2 with key 3.
                QTest::keyClick(sortMenu, Qt::Key(Qt::Key_1 + column));
                QTRY_VERIFY(!menu->isVisible());
                QCOMPARE(Names(), expected);
                QCOMPARE(Results()->horizontalHeader()->sortIndicatorSection(), column);
            }
        }
        // The last sort was column 2 downwards, so a click on the name header must start upwards,
        // just as the menu command did.
        ClickHeader(1);
        QCOMPARE(Names(), ascending);
    }

    // The name and address columns take the width the window has; a cut cell shows its whole text.
    void nameAndAddressColumnsTakeTheSpareWidth() {
        Type("日本郵便");
        QHeaderView* header = Results()->horizontalHeader();
        // Going from wide to narrow checks that the columns shrink as well as grow. A header as
        // long as the viewport is wide means there is neither a gap on the right nor sideways
        // scrolling.
        for (const int width : {1600, 1020}) {
            dialog->resize(width, 600);
            QTRY_COMPARE(header->length(), Results()->viewport()->width());
            QVERIFY(header->sectionSize(1) >= 150);
            QVERIFY(header->sectionSize(3) >= 150);
        }
        const QModelIndex address = Results()->model()->index(0, 3);
        QCOMPARE(address.data(Qt::ToolTipRole).toString(), "東京都千代田区大手町２丁目３－１");
    }

    // Tab walks the controls in order and leaves the table rather than stepping through its cells.
    void keyboardReachesEveryControl() {
        // The search field stands at both ends, so the seven entries describe six Tab presses
        // round the full circle. The loop stops before the last entry, and the check after it
        // confirms the return to the start.
        QWidget* order[] = {
            Words(), Prefectures(), Kinds(), Get<QCheckBox>("GoneBox"), Results(), Get<QPushButton>("CloseButton"),
            Words()};
        Type("さくら");
        for (std::size_t i = 0; i + 1 < std::size(order); ++i) {
            QCOMPARE(QApplication::focusWidget(), order[i]);
            QTest::keyClick(order[i], Qt::Key_Tab);
        }
        QCOMPARE(QApplication::focusWidget(), Words());
        QTest::keyClick(Words(), Qt::Key_Escape);
        QVERIFY(!dialog->isVisible());
    }

    void screenReaderNames_data() {
        QTest::addColumn<QString>("control");
        QTest::addColumn<int>("role");
        QTest::addColumn<QString>("name");
        QTest::newRow("WordsEdit") << "WordsEdit" << int(QAccessible::EditableText) << "検索語";
        QTest::newRow("PrefectureBox") << "PrefectureBox" << int(QAccessible::ComboBox) << "都道府県";
        QTest::newRow("KindBox") << "KindBox" << int(QAccessible::ComboBox) << "種類";
        QTest::newRow("ResultView") << "ResultView" << int(QAccessible::Table) << "検索結果";
        QTest::newRow("GoneBox") << "GoneBox" << int(QAccessible::CheckBox) << "廃止された事業所も表示";
        QTest::newRow("CloseButton") << "CloseButton" << int(QAccessible::Button) << "閉じる";
    }
    void screenReaderNames() {
        QFETCH(QString, control);
        QFETCH(int, role);
        QFETCH(QString, name);
        // Looked up as a plain QWidget because the rows name controls of different classes.
        QAccessibleInterface* reader = QAccessible::queryAccessibleInterface(Get<QWidget>(qPrintable(control)));
        QVERIFY(reader);
        QCOMPARE(int(reader->role()), role);
        QCOMPARE(reader->text(QAccessible::Name), name);
    }

    // Every control in the dialog's accessibility tree has a name of its own.
    void everyControlInTheTreeHasItsOwnName() {
        static const QSet<QAccessible::Role> controls = {
            QAccessible::Button,       QAccessible::ButtonMenu, QAccessible::ButtonDropDown, QAccessible::ComboBox,
            QAccessible::EditableText, QAccessible::Table,      QAccessible::MenuItem,       QAccessible::List};
        // The search fills the table first, so that its cells are part of the tree being walked.
        Type("さくら");
        QList<QAccessibleInterface*> pending = {QAccessible::queryAccessibleInterface(dialog.get())};
        int visited = 0;
        // Walks the tree level by level: a node is taken from the front and its children are added
        // at the back, until nothing is left.
        while (!pending.isEmpty()) {
            QAccessibleInterface* node = pending.takeFirst();
            ++visited;
            // Parts of a widget such as table cells need not have a QObject of their own, so
            // object() can be null here and in the failure message.
            const QString object = node->object() ? node->object()->objectName() : QString();
            if (controls.contains(node->role())) {
                QVERIFY2(!node->text(QAccessible::Name).isEmpty(),
                         qPrintable(QString("no name: %1 (%2) %3")
                                        .arg(object)
                                        .arg(node->role())
                                        .arg(node->object() ? node->object()->metaObject()->className() : "")));
            }
            for (int i = 0; i < node->childCount(); ++i) {
                pending.append(node->child(i));
            }
        }
        // Guards against passing for nothing, as would happen if the dialog exposed hardly any
        // children.
        QVERIFY(visited > 10);
    }

    void tableTellsItsColumnsAndCells() {
        Type("日本郵便");
        QAccessibleInterface* reader = QAccessible::queryAccessibleInterface(Results());
        QAccessibleTableInterface* table = reader->tableInterface();
        QVERIFY(table);
        QCOMPARE(table->rowCount(), 2);
        QCOMPARE(table->columnCount(), 6);
        QStringList headers;
        for (int column = 0; column < table->columnCount(); ++column) {
            headers << table->columnDescription(column);
        }
        QCOMPARE(headers, QStringList({"郵便番号", "事業所名", "読み", "所在地", "取扱局", "種別"}));
        QCOMPARE(table->cellAt(0, 1)->text(QAccessible::Name), "株式会社　日本郵便");
    }

    // The search data goes with the list it was built from; an open dialog builds it from the new list.
    void droppedIndexIsBuiltFromTheNewList() {
        Type("さくら");
        QCOMPARE(Count(), "3 件");
        dialog->DropIndex();
        // Checked at once, before the event loop can run the rebuild: the old rows must go with
        // the index, as the next line destroys the list they came from.
        QCOMPARE(Results()->model()->rowCount(), 0);
        lines = ListOf({Record("ｻｸﾗﾀﾞﾝﾁ", "さくら団地", "北海道", "札幌市北区", "北十条", "１", "0010010")});
        // The retry lets the event loop run. The dialog then asks its source again and repeats the
        // search with the words still in the field.
        QTRY_COMPARE(Names(), QStringList({"さくら団地"}));
        QCOMPARE(Count(), "1 件");
        QCOMPARE(Prefectures()->count(), 2);
        QCOMPARE(sourceCalls, 2);

        // A hidden dialog must catch up when it is shown. The count is compared directly after
        // show(), so the new data has to be there by the time that call returns.
        dialog->hide();
        dialog->DropIndex();
        lines = ListOf(FixtureLines());
        dialog->show();
        QCOMPARE(Count(), "3 件");
    }

    // With the sample list of area codes: an address typed whole shows its area code first, and the
    // kind choice, reached by Tab, keeps to one list.
    void placesAndKindChoiceByKeys() {
        int opened = 0;
        UseAddressBook([&opened] {
            ++opened;
            return std::make_unique<AddressBook>(AddressBook::Open(MILTEA_SAMPLE_ADDRESS_LIST, ""));
        });
        Type("千代田区霞が関1-3-2");
        // Makes sure there is a first row before its cells are read. How many more rows follow
        // does not matter here.
        QVERIFY(Results()->model()->rowCount() >= 1);
        QCOMPARE(CellText(0, 0), "〒100-0013");
        QCOMPARE(CellText(0, 5), "地域");
        QCOMPARE(CellText(0, 3), "東京都千代田区霞が関（次のビルを除く）");
        Type("千代田区");
        // The twelve are the two 日本郵便 establishments and ten areas of the sample list. The kind
        // choice below splits them into 2 and 10.
        QCOMPARE(Count(), "12 件");
        QTest::keyClick(Words(), Qt::Key_Tab);
        QTest::keyClick(Prefectures(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), Kinds());
        QTest::keyClick(Kinds(), Qt::Key_Down);
        QCOMPARE(Kinds()->currentText(), "事業所");
        QCOMPARE(Column(5), QStringList({"大口事業所・複数番号", "大口事業所"}));
        QTest::keyClick(Kinds(), Qt::Key_Down);
        QCOMPARE(Kinds()->currentText(), "地域");
        QCOMPARE(Count(), "10 件");
        QCOMPARE(Column(5), QStringList(10, "地域"));
        // All these searches and choices have to share one opened address book.
        QCOMPARE(opened, 1);
    }

    // Without the list of area codes the establishments are still found, and the count line says why
    // no places are.
    void missingAreaListIsSaidOnTheCountLine() {
        int opened = 0;
        UseAddressBook([&opened] {
            ++opened;
            // A null pointer is how the opening function reports that there is no list.
            return std::unique_ptr<AddressBook>();
        });
        Type("さくら");
        QCOMPARE(Results()->model()->rowCount(), 3);
        QVERIFY2(Count().startsWith("3 件") && Count().contains("KEN_ALL.CSV"), qPrintable(Count()));
        // A second search must not try again to open the missing list, so the count of attempts
        // stays at 1 until the index is dropped.
        Type("さくらや");
        QCOMPARE(opened, 1);
        // A replaced list may have brought one.
        dialog->DropIndex();
        Type("さくら");
        QCOMPARE(opened, 2);
    }

    void noListFindsNothing() {
        // Once the list is gone the source returns null, so the index built from it is dropped
        // first. The count line then stays empty, unlike the "0 件" of a search that ran and found
        // nothing.
        dialog->DropIndex();
        lines.reset();
        Type("さくら");
        QCOMPARE(Results()->model()->rowCount(), 0);
        QCOMPARE(Count(), "");
    }
};

// The search is reached from the main window's menu and by Ctrl+F, and leaves that window in use.
class SearchMenuTest : public QObject {
    Q_OBJECT

private slots:
    void ctrlFOpensTheSearchOverTheLoadedList() {
        Application::Initialize();
        DialogRecorder dialogs;
        TempFolder folder;
        // The list has to be in the folder before the form is created with that path, since the
        // search is to run over the list the form loaded.
        folder.WriteList(FixtureLines());
        TForm1 form(folder.Path().string());
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        QApplication::setActiveWindow(&form);

        QStringList menus;
        for (const QAction* menu : form.findChild<QMenuBar*>("MainMenu1")->actions()) {
            menus << menu->text();
        }
        QCOMPARE(menus, QStringList({"ファイル(&F)", "検索(&S)", "ヘルプ(&H)"}));
        auto* find = form.findChild<QAction*>("FindEstablishment1");
        QCOMPARE(find->text(), "事業所名・住所で探す(&N)…");
        QCOMPARE(find->shortcut(), QKeySequence("Ctrl+F"));

        auto* comboBox1 = form.findChild<QComboBox*>("ComboBox1");
        comboBox1->setFocus();
        QTest::keyClick(comboBox1, Qt::Key_F, Qt::ControlModifier);
        auto* dialog = form.findChild<EstablishmentSearchDialog*>();
        QVERIFY(dialog);
        QTRY_VERIFY(dialog->isVisible());
        QVERIFY(!dialog->isModal());
        QApplication::setActiveWindow(dialog);
        auto* words = dialog->findChild<QLineEdit*>("WordsEdit");
        QTRY_COMPARE(QApplication::focusWidget(), words);
        Enter(words, "協力会");
        // The window's folder has no list of area codes, which the count line says.
        const QString count = dialog->findChild<QLabel*>("CountLabel")->text();
        QVERIFY2(count.startsWith("1 件") && count.contains("KEN_ALL.CSV"), qPrintable(count));
        // The words went to the search field and not to the box behind it, whose choice is
        // unchanged.
        QCOMPARE(comboBox1->currentIndex(), 0);

        // Again from the code box, where the edit keys stay the box's own: the same dialog, as left.
        QTest::keyClick(dialog, Qt::Key_Escape);
        QTRY_VERIFY(!dialog->isVisible());
        QApplication::setActiveWindow(&form);
        QTest::mouseClick(form.findChild<QRadioButton*>("RadioButton2"), Qt::LeftButton);
        auto* edit1 = form.findChild<QLineEdit*>("Edit1");
        QCOMPARE(QApplication::focusWidget(), edit1);
        QTest::keyClick(edit1, Qt::Key_F, Qt::ControlModifier);
        QTRY_VERIFY(dialog->isVisible());
        // Escape only hid the dialog, and Ctrl+F has to show that one again and not create a
        // second. Its words come back selected, so typing would replace them.
        QCOMPARE(form.findChildren<EstablishmentSearchDialog*>().size(), 1);
        QCOMPARE(words->selectedText(), "協力会");
        QCOMPARE(dialog->findChild<QLabel*>("CountLabel")->text(), count);

        // And from the result box, which has the focus after a search.
        QTest::keyClick(dialog, Qt::Key_Escape);
        QTRY_VERIFY(!dialog->isVisible());
        QApplication::setActiveWindow(&form);
        edit1->setFocus();
        QTest::keyClicks(edit1, "1008799");
        QTest::keyClick(edit1, Qt::Key_Tab);
        // Space goes to whatever Tab reached after the code field and starts the search for the
        // code. The focus landing in Memo1 is the sign that it ran.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
        auto* memo1 = form.findChild<QPlainTextEdit*>("Memo1");
        QCOMPARE(QApplication::focusWidget(), memo1);
        QTest::keyClick(memo1, Qt::Key_F, Qt::ControlModifier);
        QTRY_VERIFY(dialog->isVisible());
        // The whole round trip has to pass without a single recorded message dialog.
        QVERIFY(dialogs.Log().empty());
    }
};

int main(int argc, char* argv[]) {
    QApplication application(argc, argv);
    int status = 0;
    {
        // Each test object lives in its own block, so it is destroyed before the next class starts
        // and while the application still exists.
        EstablishmentSearchTest test;
        // qExec returns 0 when everything passed. Combining the results with OR keeps a failure of
        // the first class even if the second passes.
        status |= QTest::qExec(&test, argc, argv);
    }
    {
        SearchMenuTest test;
        status |= QTest::qExec(&test, argc, argv);
    }
    return status;
}

#include "EstablishmentSearchTest.moc"
