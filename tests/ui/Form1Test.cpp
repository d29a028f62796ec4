/*
 * Runs the main window against a small postal code list and checks what a user or a screen reader
 * would find there. Before each test, init makes a new folder, list and window, and cleanup ends
 * them, so a test starts from the idle state. Choose, ToCodeSearch and ToLocationResult bring the
 * window to a known point through real input events; ActualState then turns the enabled controls
 * into a string that is compared with the one Expected builds from the States table. Tests pick
 * list entries by index, so they depend on the order of the records in FixtureList. Other results
 * are read from the clipboard and from the log of recorded dialogs.
 */
#include <filesystem>
#include <memory>

#include <QAbstractItemView>
#include <QAccessible>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QWheelEvent>

#include "datastore/DataLocation.h"
#include "platform/CodePage.h"
#include "shell/Application.h"
#include "support/Control.h"
#include "support/DialogRecorder.h"
#include "support/FileBytes.h"
#include "support/ListRecord.h"
#include "support/MainWindowTest.h"
#include "support/TempFolder.h"
#include "ui/Unit1.h"
#include "ui/Unit2.h"

namespace {

// "#T#" stands for the bytes EE E0: the NEC-selected duplicate of the IBM extension character 髙,
// which a round trip through Unicode turns into FB FC.
constexpr std::string_view Duplicate = "#T#";

// Appends whole copies of the text, so multi-byte UTF-8 characters stay intact. A count of zero or
// less gives an empty string.
std::string Repeated(std::string_view text, int times) {
    std::string repeated;
    for (int i = 0; i < times; ++i) {
        repeated += text;
    }
    return repeated;
}

// Place entries wider than the list box: one of 港区 narrower than the screen, one of 大阪市北区 wider.
const std::string LongName = Repeated("港テスト長名", 8);
// Comes to 96 characters against the 48 of LongName. The long entry test needs a screen width
// between the two resulting entries, so a change to either count has to keep that.
const std::string LongerName = Repeated("港テスト超長名称", 12);

// Builds the bytes of the list file. The order of the records is part of the fixture: the 神田
// record follows those of 港区, which splits 千代田区 into two separate runs. Two records share the code
// 1058001, so that one search by code finds two lines.
std::string FixtureList() {
    const std::string lines[] = {
        ListRecord("東京都", "千代田区", "丸の内", "１丁目１", "テスト商事", "1008001"),
        ListRecord("東京都", "千代田区", "大手町", "２丁目２", "テスト銀行", "1008002"),
        ListRecord("東京都", "港区", "芝公園", "４丁目２", "港テスト協会", "1058001"),
        ListRecord("東京都", "港区", "芝公園", "４丁目３", "港テスト財団", "1058001"),
        ListRecord("東京都", "港区", "芝公園", "４丁目５", LongName, "1058002"),
        ListRecord("東京都", "千代田区", "神田", "１丁目", "神田テスト", "1008003"),
        ListRecord("大阪府", "大阪市北区", "梅田", "１丁目", "梅田テスト", "5308001"),
        ListRecord("大阪府", "大阪市北区", "梅田", "２丁目", LongerName, "5308002"),
        ListRecord("大阪府", "#T#槻市", "城北町", "１丁目", "#T#橋商店", "5690001"),
    };
    std::string bytes;
    for (const std::string& line : lines) {
        std::string ansi = CodePage::Utf8ToAnsi(line);
        // The marker is replaced after the conversion, because the raw bytes EE E0 are not valid
        // UTF-8 and could not pass through it. The search is repeated since the last record holds
        // the marker twice, in the city and in the name; the replacement does not contain the
        // marker, so the loop ends.
        for (auto at = ansi.find(Duplicate); at != std::string::npos; at = ansi.find(Duplicate)) {
            ansi.replace(at, Duplicate.size(), "\xEE\xE0");
        }
        bytes += ansi + "\r\n";
    }
    return bytes;
}

// First item of all three lists, so index 0 means that nothing is chosen and the real entries
// start at 1.
const QString None = QStringLiteral("（なし）");
const QString NotFound = QStringLiteral("該当するデータが見つかりませんでした！");

// The enabled state of Label1, ComboBox1, Label2, ComboBox2, Label3, ComboBox3, Label4, Edit1,
// Label5, Button1, Label6, Memo1 and Button2, and the checked radio button, in each state.
struct WindowState {
    // One letter for each of the 13 controls, Y for enabled and a dash for disabled, in the order
    // that ActualState reads them.
    const char* Enabled;
    int Radio;
};
// The tenth letter is Button1. It is Y in "place chosen" and "code valid", where a search can
// start, and a dash once a result is shown, when the last three letters, Label6, Memo1 and
// Button2, become Y instead.
const std::map<QString, WindowState> States = {
    {"location search idle", {"YY-----------", 1}},
    {"prefecture chosen", {"YYYY---------", 1}},
    {"city chosen", {"YYYYYY-------", 1}},
    {"place chosen", {"YYYYYY---Y---", 1}},
    {"location result shown", {"YYYYYY----YYY", 1}},
    {"code not valid", {"------YYY----", 2}},
    {"code valid", {"------YYYY---", 2}},
    {"code result shown", {"------YYY-YYY", 2}},
};

} // namespace

// Drives the main window as a user does, with key presses and clicks, over a small list.
class Form1Test : public MainWindowTest {
    Q_OBJECT

private:

    // Finds the control by its object name on each call, so the class keeps no widget pointers
    // from one test to the next.
    template <typename T> T* Get(const char* name) const { return Control<T>(form.get(), name); }
    // The buffer behind qPrintable lives until the end of the full expression, which covers the
    // lookup; the pointer must not be kept any longer.
    QComboBox* Combo(int number) const { return Get<QComboBox>(qPrintable(QString("ComboBox%1").arg(number))); }
    QPushButton* Button(int number) const { return Get<QPushButton>(qPrintable(QString("Button%1").arg(number))); }
    QLineEdit* Edit1() const { return Get<QLineEdit>("Edit1"); }
    QPlainTextEdit* Memo1() const { return Get<QPlainTextEdit>("Memo1"); }

    // Returns the texts in list order with the first item included, so a position in the result is
    // also the index to pass to Choose.
    static QStringList Items(const QComboBox* comboBox) {
        QStringList items;
        for (int i = 0; i < comboBox->count(); ++i) {
            items << comboBox->itemText(i);
        }
        return items;
    }

    // Opens the drop-down list, walks to the item with the arrow keys and picks it with Enter.
    void Choose(QComboBox* comboBox, int index) {
        // A failed check in this helper normally returns from the helper alone. The calling test
        // goes on with the failure already recorded, so the first message is the one to read.
        QVERIFY(comboBox->isEnabled());
        comboBox->showPopup();
        QAbstractItemView* view = comboBox->view();
        QTRY_VERIFY(view->isVisible());
        // The number of key presses is the distance from the highlighted row: from row 0 to index
        // 2 it is two Down keys. The second loop reads the row afresh and therefore does nothing
        // after a walk down.
        for (int row = view->currentIndex().row(); row < index; ++row) {
            QTest::keyClick(view, Qt::Key_Down);
        }
        for (int row = view->currentIndex().row(); row > index; --row) {
            QTest::keyClick(view, Qt::Key_Up);
        }
        // Enter is pressed even if no arrow key was needed, so choosing the current index counts
        // as picking the same item again. The tests for a repeated choice rely on this.
        QTest::keyClick(view, Qt::Key_Return);
        // Waits for the list to close, so that the next key or click does not land in a popup that
        // is still open.
        QTRY_VERIFY(!view->isVisible());
        QCOMPARE(comboBox->currentIndex(), index);
    }
    void Choose(int number, int index) { Choose(Combo(number), index); }

    void Click(QAbstractButton* button) { QTest::mouseClick(button, Qt::LeftButton); }

    // Puts the whole state in one string, for example "YY----------- 1" for the idle window, so
    // that a failed comparison shows which controls differ. Since isEnabled also takes the parents
    // into account, a control inside a disabled parent counts as disabled.
    QString ActualState() const {
        // The order has to match the letters in States; moving a name here changes the meaning of
        // all the strings there.
        static const char* const names[] = {"Label1",    "ComboBox1", "Label2", "ComboBox2", "Label3",
                                            "ComboBox3", "Label4",    "Edit1",  "Label5",    "Button1",
                                            "Label6",    "Memo1",     "Button2"};
        QString enabled;
        for (const char* name : names) {
            enabled += Get<QWidget>(name)->isEnabled() ? u'Y' : u'-';
        }
        return enabled + (Get<QRadioButton>("RadioButton1")->isChecked() ? " 1" : " 2");
    }
    // Gives the text in the form ActualState uses: "place chosen" becomes "YYYYYY---Y--- 1". A
    // name missing from the table makes at() throw, so a misspelt state cannot pass unnoticed.
    static QString Expected(const QString& state) {
        const WindowState& expected = States.at(state);
        return QString(expected.Enabled) + QString(" %1").arg(expected.Radio);
    }

    // Types each character as a key press carrying it, full-width ones as a keyboard in that mode does.
    static void TypeKeys(QWidget* widget, const QString& text) {
        for (const QChar c : text) {
            // QTest::keyClicks works out a key code for ASCII characters only. Other characters
            // are sent as an unknown key that carries the character as its text, which is what an
            // edit box inserts.
            if (c.unicode() < 0x80) {
                QTest::keyClicks(widget, QString(c));
            } else {
                QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(c));
                QKeyEvent release(QEvent::KeyRelease, Qt::Key_unknown, Qt::NoModifier, QString(c));
                QApplication::sendEvent(widget, &press);
                QApplication::sendEvent(widget, &release);
            }
        }
    }

    // Types after whatever the edit box already holds. An empty code just switches to the search
    // by code.
    void ToCodeSearch(const QString& code) {
        Click(Get<QRadioButton>("RadioButton2"));
        TypeKeys(Edit1(), code);
    }
    // Chooses 東京都, the first 千代田区 and the 大手町 entry, then searches, which leaves 1008002 in Memo1
    // and the focus there.
    void ToLocationResult() {
        Choose(1, 1);
        Choose(2, 1);
        Choose(3, 2);
        Click(Button(1));
    }
    // Path of the cached file of one prefecture. The file is there once the window has started and
    // is read when it is needed, so a test can delete or overwrite it after init and still make
    // the next load fail.
    std::string CacheFile(const char* prefecture) const {
        const std::string listCache = DataLocation::ForProgramFolder(folder->Path().string()).ListCacheFolder();
        return listCache + "/" + prefecture + ".dat";
    }
    // Returns a reference into the log, so callers read it before they cause another box.
    const DialogRecorder::Shown& OnlyShown() const {
        // QCOMPARE cannot be used here, because on failure it returns without a value and this
        // method has to return one. qFatal ends the whole test program instead.
        if (dialogs->Log().size() != 1) {
            qFatal("%d boxes shown instead of one", static_cast<int>(dialogs->Log().size()));
        }
        return dialogs->Log()[0];
    }
    // The menu has to open without blocking, since sendEvent returns only after the target has
    // handled the event and the wait for the menu comes after it.
    void OpenContextMenu(QWidget* target, QMenu* menu) {
        target->setFocus();
        // The local and the global position name the same point, 5 pixels inside the target.
        QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(5, 5), target->mapToGlobal(QPoint(5, 5)));
        QApplication::sendEvent(target, &event);
        QTRY_VERIFY(menu->isVisible());
    }

private slots:
    void init() {
        StartFolder();
        // The list must be written before StartWindow, because the prefectures are expected in the
        // first list as soon as the window is up.
        WriteBytes(folder->List(), FixtureList());
        StartWindow();
        // The clipboard outlives the window and would carry text from one test into the next. The
        // test of the paste menu needs it empty at the start.
        QApplication::clipboard()->clear();
    }

    // Qt Test calls this after failed tests too. The cache folder is checked between the two
    // steps: the window has to be gone for its cache to be removed, and the test folder has to be
    // still there for the check to mean anything.
    void cleanup() {
        EndWindow();
        QVERIFY(!std::filesystem::exists(folder->Cache()));
        EndFolder();
    }

    void startsIdleWithThePrefecturesAndTheWindowSettings() {
        // The nine records give two prefectures, six records for 東京都 and three for 大阪府, each
        // listed once.
        QCOMPARE(Items(Combo(1)), QStringList({None, "東京都", "大阪府"}));
        QCOMPARE(Combo(1)->currentIndex(), 0);
        QCOMPARE(Items(Combo(2)), QStringList({None}));
        QCOMPARE(ActualState(), Expected("location search idle"));
        QCOMPARE(form->windowTitle(), "ミルテア");
        QCOMPARE(form->centralWidget()->size(), QSize(696, 466));
        // Equal limits mean that the user cannot resize the window.
        QCOMPARE(form->minimumSize(), form->maximumSize());
        QVERIFY(!(form->windowFlags() & Qt::WindowMaximizeButtonHint));
        QCOMPARE(Get<QLabel>("Label1")->font().pixelSize(), 12);
        QVERIFY(Memo1()->isReadOnly());
        QCOMPARE(Memo1()->lineWrapMode(), QPlainTextEdit::NoWrap);
        QCOMPARE(Memo1()->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
        QVERIFY(!Edit1()->testAttribute(Qt::WA_InputMethodEnabled));

        // Picking the empty item while it is already current must not enable the list of cities.
        Choose(1, 0);
        QCOMPARE(ActualState(), Expected("location search idle"));
    }

    void tabSkipsTheUncheckedRadioButtonAndDisabledControls() {
        auto* radioButton1 = Get<QRadioButton>("RadioButton1");
        radioButton1->setFocus();
        QTest::keyClick(radioButton1, Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), Combo(1));
        // With the other two lists and the button disabled, the list and the checked radio button
        // are the only stops, so the second Tab comes round to where it began. In the code search
        // below, Edit1 and RadioButton2 form the same kind of pair.
        QTest::keyClick(Combo(1), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), radioButton1);

        Click(Get<QRadioButton>("RadioButton2"));
        QCOMPARE(QApplication::focusWidget(), Edit1());
        QTest::keyClick(Edit1(), Qt::Key_Backtab);
        QCOMPARE(QApplication::focusWidget(), Get<QRadioButton>("RadioButton2"));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab);
        QCOMPARE(QApplication::focusWidget(), Edit1());
    }

    // However the search is switched, the focus goes where the chosen search starts.
    void arrowKeySwitchesTheSearchAndMovesTheFocus_data() {
        QTest::addColumn<int>("from");
        QTest::addColumn<int>("key");
        QTest::addColumn<QString>("state");
        QTest::addColumn<QString>("focus");
        QTest::newRow("Down on RadioButton1") << 1 << int(Qt::Key_Down) << "code not valid"
                                              << "Edit1";
        QTest::newRow("Up on RadioButton2") << 2 << int(Qt::Key_Up) << "location search idle"
                                            << "ComboBox1";
    }
    void arrowKeySwitchesTheSearchAndMovesTheFocus() {
        QFETCH(int, from);
        QFETCH(int, key);
        QFETCH(QString, state);
        QFETCH(QString, focus);
        auto* radioButton = Get<QRadioButton>(qPrintable(QString("RadioButton%1").arg(from)));
        // The window starts with RadioButton1 checked, so the row that begins at RadioButton2 has
        // to switch first.
        if (from == 2) {
            Click(radioButton);
        }
        // The click above moves the focus on to Edit1, so the radio button has to get it back
        // before the arrow key is sent.
        radioButton->setFocus();
        QTest::keyClick(radioButton, Qt::Key(key));
        QCOMPARE(ActualState(), Expected(state));
        QCOMPARE(QApplication::focusWidget(), Get<QWidget>(qPrintable(focus)));
    }

    // What a screen reader announces for each control, through Qt's accessibility interfaces.
    void screenReaderNames_data() {
        // An empty description or label means that the row does not check it. An empty name is
        // compared like any other, so Bevel1 must have no name.
        QTest::addColumn<QString>("control");
        QTest::addColumn<int>("role");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("description");
        QTest::addColumn<QString>("label");
        const int list = QAccessible::ComboBox;
        const int edit = QAccessible::EditableText;
        const int button = QAccessible::Button;
        QTest::newRow("ComboBox1") << "ComboBox1" << list << "都道府県"
                                   << ""
                                   << "Label1";
        QTest::newRow("ComboBox2") << "ComboBox2" << list << "市区町村"
                                   << ""
                                   << "Label2";
        QTest::newRow("ComboBox3") << "ComboBox3" << list << "町域以下および事業所"
                                   << ""
                                   << "Label3";
        QTest::newRow("Edit1") << "Edit1" << edit << "郵便番号"
                               << "※ハイフンを入れずに7桁の数字を入力"
                               << "Label4";
        QTest::newRow("Memo1") << "Memo1" << edit << "検索結果"
                               << ""
                               << "Label6";
        QTest::newRow("ToolButton1") << "ToolButton1" << button << "終了"
                                     << ""
                                     << "";
        QTest::newRow("ToolButton2") << "ToolButton2" << button << "本アプリケーションについて"
                                     << ""
                                     << "";
        QTest::newRow("Button1") << "Button1" << button << "検索"
                                 << ""
                                 << "";
        QTest::newRow("Bevel1") << "Bevel1" << int(QAccessible::Separator) << ""
                                << ""
                                << "";
    }
    void screenReaderNames() {
        QFETCH(QString, control);
        QFETCH(int, role);
        QFETCH(QString, name);
        QFETCH(QString, description);
        QFETCH(QString, label);
        QAccessibleInterface* reader = QAccessible::queryAccessibleInterface(Get<QWidget>(qPrintable(control)));
        QVERIFY(reader);
        QCOMPARE(int(reader->role()), role);
        QCOMPARE(reader->text(QAccessible::Name), name);
        if (!description.isEmpty()) {
            QCOMPARE(reader->text(QAccessible::Description), description);
        }
        if (!label.isEmpty()) {
            QList<QObject*> labels;
            // A control may have several labelling objects, so they are all collected and the
            // expected label only has to be among them.
            for (const auto& [labelling, relation] : reader->relations(QAccessible::Label)) {
                labels << labelling->object();
            }
            QVERIFY(labels.contains(Get<QLabel>(qPrintable(label))));
        }
    }

    // A list keeps its name when an item is chosen, and tells the chosen item as its value text, as
    // its text and as the selected child of its list, whether the choice came from the user or from the program.
    void dropDownListTellsItsNameAndTheChosenItem() {
        // Entries 1, 1 and 2 give each list a chosen item that differs from its first one, so a
        // reader stuck on the first item would be noticed.
        Choose(1, 1);
        Choose(2, 1);
        Choose(3, 2);
        const struct {
            int Number;
            QString Name;
            QString Chosen;
        } lists[] = {{1, "都道府県", "東京都"},
                     {2, "市区町村", "千代田区"},
                     {3, "町域以下および事業所", "大手町２丁目２　テスト銀行"}};
        for (const auto& list : lists) {
            const QString& chosen = list.Chosen;
            QAccessibleInterface* reader = QAccessible::queryAccessibleInterface(Combo(list.Number));
            QCOMPARE(reader->text(QAccessible::Name), list.Name);
            QCOMPARE(reader->text(QAccessible::Value), chosen);
            // A value interface would reach screen readers as the number 0; the text is what they read.
            QVERIFY(!reader->valueInterface());
            QVERIFY(reader->textInterface());
            QCOMPARE(reader->textInterface()->text(0, reader->textInterface()->characterCount()), chosen);
            QCOMPARE(reader->childCount(), 1);
            QCOMPARE(reader->child(0)->object(), Combo(list.Number)->view());
            // The list has to be found again at index 0 of its parent, so that moving down the
            // tree and back up agrees.
            QCOMPARE(reader->indexOfChild(reader->child(0)), 0);
            QAccessibleTableInterface* items = reader->child(0)->tableInterface();
            QVERIFY(items);
            QCOMPARE(items->selectedCellCount(), 1);
            QCOMPARE(items->selectedCells().front()->text(QAccessible::Name), chosen);
        }
        // Switching the search sets the lists back from code, with no key or click on the lists
        // themselves. The text and the selected cell must both follow to the empty item.
        Click(Get<QRadioButton>("RadioButton2"));
        QAccessibleInterface* reader = QAccessible::queryAccessibleInterface(Combo(1));
        QCOMPARE(reader->textInterface()->text(0, reader->textInterface()->characterCount()), None);
        QCOMPARE(reader->child(0)->tableInterface()->selectedCells().front()->text(QAccessible::Name), None);
    }

    // Every control in the window's accessibility tree has a name of its own: no hidden button of
    // the tool bar without one, no control named after the group box.
    void everyControlInTheTreeHasItsOwnName() {
        // Roles that a user can operate and that therefore need a name. Nodes with other roles,
        // such as separators, may go without one.
        static const QSet<QAccessible::Role> controls = {
            QAccessible::Button,   QAccessible::ButtonMenu, QAccessible::ButtonDropDown, QAccessible::RadioButton,
            QAccessible::CheckBox, QAccessible::ComboBox,   QAccessible::EditableText,   QAccessible::MenuItem,
            QAccessible::SpinBox,  QAccessible::Slider};
        // Walks the tree breadth first: the front node is taken off and its children are added at
        // the back, until nothing is left.
        QList<QAccessibleInterface*> pending = {QAccessible::queryAccessibleInterface(form.get())};
        int visited = 0;
        while (!pending.isEmpty()) {
            QAccessibleInterface* node = pending.takeFirst();
            ++visited;
            const QString name = node->text(QAccessible::Name);
            // Some accessible nodes have no QObject behind them, so the object name can be empty.
            // It serves the failure messages and the group box check.
            const QString object = node->object() ? node->object()->objectName() : QString();
            if (controls.contains(node->role())) {
                QVERIFY2(!name.isEmpty(), qPrintable("no name: " + object));
            }
            // The title of the group box must not turn up as the name of a control inside it.
            if (name == "検索処理") {
                QCOMPARE(object, "GroupBox1");
            }
            for (int i = 0; i < node->childCount(); ++i) {
                QAccessibleInterface* child = node->child(i);
                QVERIFY2(child, qPrintable(QString("child %1 of %2").arg(i).arg(object)));
                QCOMPARE(child->parent(), node);
                pending.append(child);
            }
        }
        // An almost empty tree would pass all the checks above, so the walk has to have met more
        // than 20 nodes.
        QVERIFY(visited > 20);
    }

    void searchByLocationShowsTheCodeAndCopiesIt() {
        Choose(1, 1);
        QCOMPARE(ActualState(), Expected("prefecture chosen"));
        // The cities are listed by runs of neighbouring records, which is why 千代田区 appears at
        // index 1 and again at index 3.
        QCOMPARE(Items(Combo(2)), QStringList({None, "千代田区", "港区", "千代田区"}));
        Choose(2, 1);
        QCOMPARE(ActualState(), Expected("city chosen"));
        // Only the first run of 千代田区 is listed; the 神田 entry belongs to index 3. Index 2 is
        // therefore the 大手町 record with the code 1008002.
        QCOMPARE(Items(Combo(3)), QStringList({None, "丸の内１丁目１　テスト商事", "大手町２丁目２　テスト銀行"}));
        Choose(3, 2);
        QCOMPARE(ActualState(), Expected("place chosen"));
        Click(Button(1));
        QCOMPARE(ActualState(), Expected("location result shown"));
        QCOMPARE(Memo1()->toPlainText(), "1008002");

        Click(Button(2));
        QCOMPARE(QApplication::clipboard()->text(), "1008002");
        // The beep has to come before the message box, and copying leaves the result and the state
        // as they are.
        QCOMPARE(dialogs->Log().size(), 2u);
        QCOMPARE(dialogs->Log()[0].What, "beep");
        QCOMPARE(dialogs->Log()[1].What, "information");
        QCOMPARE(dialogs->Log()[1].Owner, form.get());
        QCOMPARE(dialogs->Log()[1].Text, "検索結果をテキストデータとして任意の箇所に貼り付けられます！");
        QCOMPARE(ActualState(), Expected("location result shown"));
    }

    void arrowKeysStepThroughThePrefectures() {
        Combo(1)->setFocus();
        // On a closed list the arrow key changes the current item directly, without opening the
        // popup, and the window has to react to each step. Two steps down reach 大阪府 and two steps
        // up return to the empty item.
        QTest::keyClick(Combo(1), Qt::Key_Down);
        QCOMPARE(ActualState(), Expected("prefecture chosen"));
        QTest::keyClick(Combo(1), Qt::Key_Down);
        QCOMPARE(Items(Combo(2)), QStringList({None, "大阪市北区", "髙槻市"}));
        QTest::keyClick(Combo(1), Qt::Key_Up);
        QTest::keyClick(Combo(1), Qt::Key_Up);
        QCOMPARE(ActualState(), Expected("location search idle"));
    }

    // One notch down over the prefecture list while a result is shown.
    void wheelChangesOnlyTheFocusedList_data() {
        QTest::addColumn<bool>("focused");
        QTest::addColumn<int>("index");
        QTest::addColumn<QString>("state");
        QTest::newRow("not focused") << false << 1 << "location result shown";
        QTest::newRow("focused") << true << 2 << "prefecture chosen";
    }
    void wheelChangesOnlyTheFocusedList() {
        QFETCH(bool, focused);
        QFETCH(int, index);
        QFETCH(QString, state);
        // The search leaves the focus in Memo1, so the list is without focus unless the row asks
        // for it.
        ToLocationResult();
        if (focused) {
            Combo(1)->setFocus();
        }
        // A negative vertical delta of one step turns the wheel down, which moves a focused list
        // from index 1 to 2.
        const QPointF at(Combo(1)->rect().center());
        QWheelEvent notch(at, Combo(1)->mapToGlobal(at), {}, {0, -QWheelEvent::DefaultDeltasPerStep}, Qt::NoButton,
                          Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(Combo(1), &notch);
        QCOMPARE(Combo(1)->currentIndex(), index);
        QCOMPARE(ActualState(), Expected(state));
        // The memo is empty exactly in the focused row, because a new prefecture clears the
        // result.
        QCOMPARE(Memo1()->toPlainText().isEmpty(), focused);
    }

    void samePrefectureAgainDoesNothing_data() {
        QTest::addColumn<bool>("backspace");
        QTest::newRow("same item") << false;
        QTest::newRow("Backspace") << true;
    }
    // The chosen city is what shows a reload: loading the cities again would take the state back
    // to "prefecture chosen" and lose index 2. Backspace on the closed list has to leave the
    // choice alone in the same way.
    void samePrefectureAgainDoesNothing() {
        QFETCH(bool, backspace);
        Choose(1, 1);
        Choose(2, 2);
        if (backspace) {
            QTest::keyClick(Combo(1), Qt::Key_Backspace);
        } else {
            Choose(1, 1);
        }
        QCOMPARE(Combo(2)->currentIndex(), 2);
        QCOMPARE(ActualState(), Expected("city chosen"));
    }

    // The same two rows apply, since both tests give a list its current item again by a pick or by
    // Backspace.
    void samePlaceAgainClearsTheResult_data() { samePrefectureAgainDoesNothing_data(); }
    // Unlike a repeated prefecture, a repeated place does count: the result is cleared and Button1
    // is enabled again. The second search shows that the choice itself was kept.
    void samePlaceAgainClearsTheResult() {
        QFETCH(bool, backspace);
        ToLocationResult();
        if (backspace) {
            QTest::keyClick(Combo(3), Qt::Key_Backspace);
        } else {
            Choose(3, 2);
        }
        QCOMPARE(ActualState(), Expected("place chosen"));
        QCOMPARE(Memo1()->toPlainText(), "");
        Click(Button(1));
        QCOMPARE(Memo1()->toPlainText(), "1008002");
    }

    // All that depends on the prefecture must go: the old cities, the old places and the result.
    void anotherPrefectureAfterAResultRebuildsTheLists() {
        ToLocationResult();
        Choose(1, 2);
        QCOMPARE(ActualState(), Expected("prefecture chosen"));
        QCOMPARE(Items(Combo(2)), QStringList({None, "大阪市北区", "髙槻市"}));
        QCOMPARE(Items(Combo(3)), QStringList({None}));
        QCOMPARE(Memo1()->toPlainText(), "");
    }

    // After a city, a choice that empties the place list; choosing the same city number again
    // fills it anew.
    void sameCityNumberAgainFillsThePlaces_data() {
        // The first two columns give the choice made in between, as a list number and an index. In
        // the second row city 1 is then 大阪市北区, so other places are expected.
        QTest::addColumn<int>("comboBox");
        QTest::addColumn<int>("index");
        QTest::addColumn<QStringList>("places");
        QTest::newRow("none city") << 2 << 0
                                   << QStringList({None, "丸の内１丁目１　テスト商事", "大手町２丁目２　テスト銀行"});
        QTest::newRow("another prefecture")
            << 1 << 2
            << QStringList({None, "梅田１丁目　梅田テスト", "梅田２丁目　" + QString::fromStdString(LongerName)});
    }
    void sameCityNumberAgainFillsThePlaces() {
        QFETCH(int, comboBox);
        QFETCH(int, index);
        QFETCH(QStringList, places);
        Choose(1, 1);
        Choose(2, 1);
        Choose(comboBox, index);
        QCOMPARE(ActualState(), Expected("prefecture chosen"));
        QCOMPARE(Items(Combo(3)), QStringList({None}));
        // The index is the same as before the choice in between. Comparing it only with the last
        // city loaded would take this for no change and leave the list of places empty.
        Choose(2, 1);
        QCOMPARE(ActualState(), Expected("city chosen"));
        QCOMPARE(Items(Combo(3)), places);
    }

    void sameCityTextAtAnotherIndexIsAChange() {
        Choose(1, 1);
        Choose(2, 1);
        Choose(3, 1);
        // Index 1 and index 3 both read 千代田区. If the texts were compared, this would pass for no
        // change and the old place would stay chosen, with the state still at "place chosen".
        Choose(2, 3);
        QCOMPARE(ActualState(), Expected("city chosen"));
        QCOMPARE(Combo(3)->currentIndex(), 0);
    }

    // The open list shows a long place entry whole, as far as the screen allows, and the tool tip
    // of the list box shows the chosen entry whole.
    void longPlaceEntryIsShownWhole_data() {
        QTest::addColumn<int>("prefecture");
        QTest::addColumn<int>("city");
        QTest::addColumn<int>("place");
        QTest::addColumn<QString>("entry");
        QTest::addColumn<bool>("narrowerThanTheScreen");
        QTest::newRow("wider than the box")
            << 1 << 2 << 3 << "芝公園４丁目５　" + QString::fromStdString(LongName) << true;
        QTest::newRow("wider than the screen")
            << 2 << 1 << 2 << "梅田２丁目　" + QString::fromStdString(LongerName) << false;
    }
    void longPlaceEntryIsShownWhole() {
        QFETCH(int, prefecture);
        QFETCH(int, city);
        QFETCH(int, place);
        QFETCH(QString, entry);
        QFETCH(bool, narrowerThanTheScreen);
        Choose(1, prefecture);
        Choose(2, city);
        // Makes sure that the indexes of the row lead to the long entry, in case the order of the
        // fixture has changed.
        QCOMPARE(Combo(3)->itemText(place), entry);
        QCOMPARE(Combo(3)->toolTip(), "");
        Choose(3, place);
        QCOMPARE(Combo(3)->toolTip(), entry);

        Combo(3)->showPopup();
        QAbstractItemView* view = Combo(3)->view();
        QTRY_VERIFY(view->isVisible());
        // The available geometry leaves out areas such as a task bar, so the open list must not
        // cover those either.
        const QRect screen = Combo(3)->screen()->availableGeometry();
        const QRect open = view->window()->frameGeometry();
        // Width of the widest entry. The next check makes sure it really exceeds the box, since
        // the test would prove nothing with a shorter text.
        const int longest = view->sizeHintForColumn(0);
        QVERIFY2(longest > Combo(3)->width(), qPrintable(QString::number(longest)));
        QVERIFY(screen.contains(open));
        // The list shows the longest entry in full exactly when that entry fits the screen. If it
        // does not fit, the list has to take the full screen width.
        QCOMPARE(view->viewport()->width() >= longest, narrowerThanTheScreen);
        if (!narrowerThanTheScreen) {
            QCOMPARE(open.width(), screen.width());
        }
        // Choose opens the list itself, so the one opened for measuring is closed first. Going
        // back to the empty item must also clear the tool tip.
        Combo(3)->hidePopup();
        Choose(3, 0);
        QCOMPARE(Combo(3)->toolTip(), "");
    }

    void searchByCodeShowsEveryRecordOnItsOwnLine() {
        ToCodeSearch("1058001");
        QCOMPARE(ActualState(), Expected("code valid"));
        Click(Button(1));
        QCOMPARE(ActualState(), Expected("code result shown"));
        const QString expected = "東京都港区芝公園４丁目２　港テスト協会\n東京都港区芝公園４丁目３　港テスト財団";
        QCOMPARE(Memo1()->toPlainText(), expected);
        // A line separator inside one paragraph would come out of toPlainText as a newline too.
        // The block count shows that the two records are separate paragraphs.
        QCOMPARE(Memo1()->document()->blockCount(), 2);
        Click(Button(2));
        QCOMPARE(QApplication::clipboard()->text(), expected);
    }

    // The typed keys go in first, then the pasted text; the last two columns give the expected
    // content of the edit box and whether a search is allowed. "105-800" has seven characters and
    // is still refused, so the length alone does not decide. Input beyond seven characters is cut:
    // "12345678" leaves "1234567", which is valid.
    void onlySevenDigitsEnableTheSearch_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("pasted");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("valid");
        QTest::newRow("seven digits") << "1234567"
                                      << ""
                                      << "1234567" << true;
        QTest::newRow("six digits") << "123456"
                                    << ""
                                    << "123456" << false;
        QTest::newRow("hyphen") << "105-800"
                                << ""
                                << "105-800" << false;
        QTest::newRow("space") << "123 456"
                               << ""
                               << "123 456" << false;
        QTest::newRow("full-width digits pasted") << ""
                                                  << "１２３４５６７"
                                                  << "１２３４５６７" << true;
        QTest::newRow("full-width digits typed") << "１０５８００１"
                                                 << ""
                                                 << "１０５８００１" << true;
        QTest::newRow("widths mixed") << "105８００1"
                                      << ""
                                      << "105８００1" << true;
        QTest::newRow("full-width hyphen") << "１０５－８００"
                                           << ""
                                           << "１０５－８００" << false;
        QTest::newRow("eighth digit typed") << "12345678"
                                            << ""
                                            << "1234567" << true;
        QTest::newRow("nine digits pasted") << ""
                                            << "123456789"
                                            << "1234567" << true;
        QTest::newRow("sixth digit removed") << "1234567\b"
                                             << ""
                                             << "123456" << false;
    }
    void onlySevenDigitsEnableTheSearch() {
        QFETCH(QString, typed);
        QFETCH(QString, pasted);
        QFETCH(QString, text);
        QFETCH(bool, valid);
        ToCodeSearch({});
        for (const QChar c : typed) {
            // A backspace in the data stands for a press of that key. In "1234567\b" the code
            // becomes valid first, so the button has to be disabled again when the last digit
            // goes.
            if (c == u'\b') {
                QTest::keyClick(Edit1(), Qt::Key_Backspace);
            } else {
                TypeKeys(Edit1(), QString(c));
            }
        }
        // Rows without pasted text leave the clipboard alone.
        if (!pasted.isEmpty()) {
            QApplication::clipboard()->setText(pasted);
            QTest::keyClick(Edit1(), Qt::Key_V, Qt::ControlModifier);
        }
        QCOMPARE(Edit1()->text(), text);
        QCOMPARE(ActualState(), Expected(valid ? "code valid" : "code not valid"));
    }

    // Digits typed in full width, as an input method left on types them, are the digits they are.
    void fullWidthCodeFindsTheRecords() {
        // Finds the same two records as 1058001. The edit box keeps the digits in full width, so
        // they have to be converted for the search.
        ToCodeSearch("１０５８００１");
        Click(Button(1));
        QCOMPARE(Memo1()->toPlainText(),
                 "東京都港区芝公園４丁目２　港テスト協会\n東京都港区芝公園４丁目３　港テスト財団");
    }

    void enterPressesOnlyTheFocusedButton() {
        ToCodeSearch("1058001");
        // Enter in the edit box must not start the search even though Button1 is enabled, so the
        // state stays at "code valid" until the button itself has the focus.
        QTest::keyClick(Edit1(), Qt::Key_Return);
        QCOMPARE(ActualState(), Expected("code valid"));
        Button(1)->setFocus();
        QTest::keyClick(Button(1), Qt::Key_Return);
        QCOMPARE(ActualState(), Expected("code result shown"));
    }

    // The result box takes the focus, so one Tab reaches the copy button.
    void resultTakesTheFocusAfterASearch_data() {
        QTest::addColumn<bool>("byLocation");
        QTest::newRow("location, button clicked") << true;
        QTest::newRow("postal code, Space on the button") << false;
    }
    void resultTakesTheFocusAfterASearch() {
        QFETCH(bool, byLocation);
        if (byLocation) {
            ToLocationResult();
        } else {
            ToCodeSearch("1058001");
            // Button1 has to be enabled by the complete code before this Tab, or the focus would
            // pass it by.
            QTest::keyClick(Edit1(), Qt::Key_Tab);
            QCOMPARE(QApplication::focusWidget(), Button(1));
            QTest::keyClick(Button(1), Qt::Key_Space);
        }
        QCOMPARE(ActualState(), Expected(byLocation ? "location result shown" : "code result shown"));
        QCOMPARE(QApplication::focusWidget(), Memo1());
        QTest::keyClick(Memo1(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), Button(2));
    }

    void noMatchShowsTheMessageAndCopiesIt() {
        // The code has the right form but matches no record. The message goes into the memo as an
        // ordinary result, so the state is the same and the copy button copies it.
        ToCodeSearch("9999999");
        Click(Button(1));
        QCOMPARE(Memo1()->toPlainText(), NotFound);
        QCOMPARE(ActualState(), Expected("code result shown"));
        Click(Button(2));
        QCOMPARE(QApplication::clipboard()->text(), NotFound);
    }

    void switchingSearchesAndBackAsksForTheCitiesAgain() {
        Choose(1, 1);
        Choose(2, 2);
        ToCodeSearch("5308001");
        // The switch sets the choices back to the empty item but leaves the four cities in the
        // second list, where they wait disabled.
        QCOMPARE(Combo(1)->currentIndex(), 0);
        QCOMPARE(Combo(2)->currentIndex(), 0);
        QCOMPARE(Combo(2)->count(), 4);
        QCOMPARE(ActualState(), Expected("code valid"));
        Click(Button(1));
        QCOMPARE(Memo1()->toPlainText(), "大阪府大阪市北区梅田１丁目　梅田テスト");

        Click(Get<QRadioButton>("RadioButton1"));
        QCOMPARE(ActualState(), Expected("location search idle"));
        QCOMPARE(Edit1()->text(), "");
        QCOMPARE(QApplication::focusWidget(), Combo(1));
        // This is the prefecture chosen before the switch. It has to count as a new choice, since
        // the list went back to the empty item in between; otherwise the cities would stay
        // disabled.
        Choose(1, 1);
        QCOMPARE(ActualState(), Expected("prefecture chosen"));
        Choose(2, 1);
        Choose(3, 1);
        Click(Button(1));
        QCOMPARE(Memo1()->toPlainText(), "1008001");
    }

    void clickingTheCheckedRadioButtonDoesNothing() {
        ToLocationResult();
        // The button is already checked, so no switch takes place and the result must not be
        // cleared.
        Click(Get<QRadioButton>("RadioButton1"));
        QCOMPARE(ActualState(), Expected("location result shown"));
        QCOMPARE(Memo1()->toPlainText(), "1008002");
    }

    // Both the city and the place hold the bytes EE E0, shown as 髙. If a choice were turned from
    // its Unicode text back into bytes, it would become FB FC, match nothing in the list and give
    // no code.
    void duplicateCodeBytesOfAChoiceAreKept() {
        Choose(1, 2);
        Choose(2, 2);
        QCOMPARE(Items(Combo(3)), QStringList({None, "城北町１丁目　髙橋商店"}));
        Choose(3, 1);
        Click(Button(1));
        QCOMPARE(Memo1()->toPlainText(), "5690001");
    }

    void copyButtonTakesEverythingAndTheContextMenuTheSelection() {
        ToCodeSearch("1058001");
        Click(Button(1));
        Memo1()->setFocus();
        // Ctrl+Home and then Shift+End select the first of the two lines.
        QTest::keyClick(Memo1(), Qt::Key_Home, Qt::ControlModifier);
        QTest::keyClick(Memo1(), Qt::Key_End, Qt::ShiftModifier);
        QVERIFY(Memo1()->textCursor().hasSelection());
        Click(Button(2));
        // One newline means that both lines were copied, in spite of the selection.
        QCOMPARE(QApplication::clipboard()->text().count(u'\n'), 1);

        auto* menu = Get<QMenu>("PopupMenu2");
        // The text area of the memo is its viewport, which is where a mouse event over the text
        // arrives.
        OpenContextMenu(Memo1()->viewport(), menu);
        QCOMPARE(menu->actions().size(), 1);
        QVERIFY(Get<QAction>("PopupCopy1")->isEnabled());
        // C is the shortcut letter of the single menu entry. This copy replaces the two lines on
        // the clipboard with the selected one.
        QTest::keyClick(menu, Qt::Key_C);
        QTRY_VERIFY(!menu->isVisible());
        QCOMPARE(QApplication::clipboard()->text(), "東京都港区芝公園４丁目２　港テスト協会");
    }

    // The menu still opens without a selection, but its entry is disabled.
    void contextMenuOfTheMemoCopiesNothingWithoutASelection() {
        ToLocationResult();
        Memo1()->setFocus();
        auto* menu = Get<QMenu>("PopupMenu2");
        OpenContextMenu(Memo1()->viewport(), menu);
        QVERIFY(!Get<QAction>("PopupCopy1")->isEnabled());
        menu->close();
    }

    void contextMenuOfTheEditPastesAtMostSevenCharacters() {
        ToCodeSearch("12");
        auto* menu = Get<QMenu>("PopupMenu1");
        OpenContextMenu(Edit1(), menu);
        // init emptied the clipboard, so there is nothing to paste. The entry has to be enabled
        // when the menu is opened again with text on the clipboard.
        QVERIFY(!Get<QAction>("PopupPaste1")->isEnabled());
        menu->close();

        QApplication::clipboard()->setText("3456789");
        OpenContextMenu(Edit1(), menu);
        QCOMPARE(menu->actions().size(), 1);
        QVERIFY(Get<QAction>("PopupPaste1")->isEnabled());
        QTest::keyClick(menu, Qt::Key_P);
        QTRY_VERIFY(!menu->isVisible());
        // "12" and "3456789" make nine characters, of which the first seven stay. The state shows
        // that pasting from the menu checks the code just as typing does.
        QCOMPARE(Edit1()->text(), "1234567");
        QCOMPARE(ActualState(), Expected("code valid"));
    }

    void aboutBoxOpensFromTheToolBarAndFromCtrlAInTheEditBox() {
        TAboutBox aboutBox;
        form->SetAboutBox(&aboutBox);
        int shown = 0;
        // Has to be called before the box is opened, because the opening call may not return until
        // the box is closed. The timer then fires in the event loop of the box, counts it if it is
        // visible and closes it.
        auto closeWhenShown = [&] {
            QTimer::singleShot(0, &aboutBox, [&] {
                shown += aboutBox.isVisible() ? 1 : 0;
                aboutBox.reject();
            });
        };
        closeWhenShown();
        Click(Get<QToolButton>("ToolButton2"));
        // The main window is made active again after the box has closed, so that the focus and the
        // keys go to it.
        QApplication::setActiveWindow(form.get());
        ToCodeSearch("12");
        closeWhenShown();
        QTest::keyClick(Edit1(), Qt::Key_A, Qt::ControlModifier);
        QCOMPARE(shown, 2);
        // Ctrl+A normally selects all the text in an edit box. The empty selection shows that the
        // key opened the box and did nothing else.
        QCOMPARE(Edit1()->selectedText(), "");
        // The box is a local variable, so the form is given a null pointer before the box is
        // destroyed at the end of the test.
        form->SetAboutBox(nullptr);
    }

    void missingPrefectureFileIsReportedOwnedByTheWindow() {
        // Loads one prefecture before the other file is deleted, so that there is an earlier list
        // of cities that the failed load can leave behind.
        Choose(1, 1);
        std::filesystem::remove(CacheFile("大阪府"));
        Choose(1, 2);
        const auto& report = OnlyShown();
        QCOMPARE(report.What, "error box");
        QCOMPARE(report.Owner, form.get());
        QCOMPARE(report.Caption, "例外 - ミルテア");
        QVERIFY(report.Text.endsWith("\n\n例外（EFOpenError）が発生したため、アプリケーションを終了します！"));
        QVERIFY(Application::Terminated());
        // The handler finishes with the cities of the prefecture loaded before.
        QCOMPARE(Items(Combo(2)), QStringList({None, "千代田区", "港区", "千代田区"}));
        QCOMPARE(ActualState(), Expected("prefecture chosen"));
    }

    // The code 5308001 belongs to the deleted file. The search still runs to its end after the
    // report and shows the message for no match.
    void missingPrefectureFileDuringACodeSearchIsReported() {
        std::filesystem::remove(CacheFile("大阪府"));
        ToCodeSearch("5308001");
        Click(Button(1));
        QCOMPARE(OnlyShown().Owner, form.get());
        QVERIFY(Application::Terminated());
        QCOMPARE(Memo1()->toPlainText(), NotFound);
        QCOMPARE(ActualState(), Expected("code result shown"));
    }

    void shortRecordIsShownAndTheWindowStaysInUse() {
        // The second line has two fields instead of three. The file is replaced before its
        // prefecture is chosen, so the window reads this version.
        WriteBytes(CacheFile("東京都"),
                   CodePage::Utf8ToAnsi("1008001,千代田区,丸の内１丁目１　テスト商事\r\n1009999,千代田区\r\n"));
        Choose(1, 1);
        // The city is the second field, which both lines have, so loading the cities succeeds and
        // the equal neighbours become one item. The missing third field matters when the places
        // are read.
        QCOMPARE(Items(Combo(2)), QStringList({None, "千代田区"}));
        Choose(2, 1);
        const auto& shown = OnlyShown();
        QCOMPARE(shown.What, "exception box");
        QCOMPARE(shown.Caption, "ミルテア");
        QVERIFY(shown.Text.contains("リスト インデックスが範囲外です"));
        QVERIFY(shown.Text.endsWith(u'.'));
        QVERIFY(!Application::Terminated());
        // The intact first record is not listed either, and the state stays where it was before
        // the city was chosen.
        QCOMPARE(Items(Combo(3)), QStringList({None}));
        QCOMPARE(ActualState(), Expected("prefecture chosen"));

        // The empty item reads no places, so no new box appears. Choosing the city once more tries
        // again and reports again, and another prefecture then loads as usual.
        Choose(2, 0);
        QCOMPARE(dialogs->Log().size(), 1u);
        Choose(2, 1);
        QCOMPARE(dialogs->Log().size(), 2u);
        Choose(1, 2);
        QCOMPARE(ActualState(), Expected("prefecture chosen"));
        QCOMPARE(Items(Combo(2)), QStringList({None, "大阪市北区", "髙槻市"}));
    }
};

// Supplies a main function that creates the application object and runs the private slots as
// tests. The moc output is included below because the Q_OBJECT class is defined in a source file,
// not in a header.
QTEST_MAIN(Form1Test)
#include "Form1Test.moc"
