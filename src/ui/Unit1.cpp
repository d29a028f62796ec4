#include "ui/Unit1.h"

#include <QApplication>
#include <QClipboard>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QMimeData>
#include <QScreen>

#include "datastore/CacheSharing.h"
#include "datastore/DataLocation.h"
#include "datastore/SearchProgram.h"
#include "editions/EditionStore.h"
#include "listcheck/AddressBookAreaCodes.h"
#include "listcheck/StoreCodeHistory.h"
#include "listupdate/UpdateTarget.h"
#include "platform/StringList.h"
#include "shell/DataErrorBox.h"
#include "shell/Dialogs.h"
#include "shell/HandlerGuard.h"
#include "shell/TerminationSignals.h"
#include "ui/AccessibleControls.h"
#include "ui/AnsiText.h"
#include "ui/DownloadLink.h"
#include "ui/EstablishmentSearchDialog.h"
#include "ui/ListCheckDialog.h"
#include "ui/ListUpdateDialog.h"
#include "ui/ProgramIcon.h"
#include "ui/Unit2.h"
#include "ui/WideOpenList.h"
#include "ui_Unit1.h"

#include "images/About.xpm"
#include "images/Exit.xpm"

namespace {

const QString NoneItem = QStringLiteral("（なし）");

// Fills a drop-down list with "（なし）" and the items of a newline list, and selects item 0. Each
// item keeps the exact bytes it came from, because code page 932 has characters with two codes
// and a round trip through Unicode would not give the same bytes back.
void FillItems(QComboBox* comboBox, const AnsiString& newlineList) {
    comboBox->clear();
    comboBox->addItem(NoneItem, QByteArray::fromStdString(ToAnsi(NoneItem)));
    for (const std::string_view item : SplitLines(newlineList)) {
        comboBox->addItem(FromAnsi(item), QByteArray(item.data(), static_cast<qsizetype>(item.size())));
    }
    comboBox->setCurrentIndex(0);
}

// Sets a drop-down list back to "（なし）" alone and disables it.
void ResetItems(QComboBox* comboBox) {
    FillItems(comboBox, {});
    comboBox->setEnabled(false);
}

// The bytes of the selected item of a drop-down list.
AnsiString ChosenItem(const QComboBox* comboBox) {
    return comboBox->currentData().toByteArray().toStdString();
}

// The code with digits typed in full width (as an input method left on types them) as ASCII digits.
QString AsciiDigits(QString code) {
    for (QChar& c : code) {
        if (c >= u'０' && c <= u'９') {
            c = QChar(c.unicode() - u'０' + u'0');
        }
    }
    return code;
}

bool IsSevenAsciiDigits(const QString& text) {
    return text.size() == 7 && std::all_of(text.begin(), text.end(), [](QChar c) { return c >= u'0' && c <= u'9'; });
}

} // namespace

TForm1::TForm1(AnsiString appDir, QWidget* parent) : QMainWindow(parent), ui(std::make_unique<Ui::TForm1>()) {
    // Before the controls exist: Qt keeps the accessibility interface it makes for a control first.
    InstallAccessibleControls();
    ui->setupUi(this);
    SetUpImages();
    SetUpPopupMenus();
    SetUpWindow();
    SetUpInput();
    SetUpAccessibility();
    BindEvents();
    LastPrefectureIndex = 0;
    LastCityIndex = 0;
    Searcher = std::make_unique<SearchProgram>(ErrorPresenter, std::move(appDir));
    FillItems(ui->ComboBox1, Searcher->SplitByPrefecture(&TerminationSignalPending));
}

TForm1::~TForm1() {
    FormDestroy();
}

void TForm1::SetUpImages() {
    ImageList1 = {QIcon(QPixmap(Exit_xpm)), QIcon(QPixmap(About_xpm))};
    ui->Exit1->setIcon(ImageList1[0]);
    ui->ToolButton1->setIcon(ImageList1[0]);
    ui->About1->setIcon(ImageList1[1]);
    ui->ToolButton2->setIcon(ImageList1[1]);
}

void TForm1::SetUpPopupMenus() {
    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    PopupPaste1 = PopupMenu1->addAction(ui->EditPaste1->text(), ui->EditPaste1, &QAction::trigger);
    PopupPaste1->setObjectName(QStringLiteral("PopupPaste1"));
    PopupMenu2 = new QMenu(this);
    PopupMenu2->setObjectName(QStringLiteral("PopupMenu2"));
    PopupCopy1 = PopupMenu2->addAction(ui->EditCopy1->text(), ui->EditCopy1, &QAction::trigger);
    PopupCopy1->setObjectName(QStringLiteral("PopupCopy1"));
    UpdateEditActions();
}

// Fixed size with a client area of 696 x 466 below the menu bar, no maximise box, centred on the
// desktop; every control takes the window's font.
void TForm1::SetUpWindow() {
    setWindowIcon(ProgramIcon());
    setFont(Application::WindowFont());
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint);
    ui->ToolBar1->setContentsMargins(6, 0, 0, 0);
    // The frame line runs through the middle of the caption, so the controls placed 16 pixels
    // below the box's top stand inside the frame. An open drop-down list shows at most 20 items.
    ui->GroupBox1->setStyleSheet(QStringLiteral(
        "QGroupBox#GroupBox1 { border: 1px solid palette(mid); border-radius: 2px; margin-top: 6px; }"
        "QGroupBox#GroupBox1::title { subcontrol-origin: margin; subcontrol-position: top left; left: 8px;"
        " padding: 0 2px; }"
        "QComboBox { combobox-popup: 0; }"));
    setFixedSize(696, 466 + ui->MainMenu1->sizeHint().height());
    if (const QScreen* desktop = screen()) {
        move(desktop->availableGeometry().center() - rect().center());
    }
}

// The input method stays off where only digits or list items are entered; the result can be
// selected with the keyboard too; the key filter sees the radio buttons, the drop-down lists and the
// edit boxes.
void TForm1::SetUpInput() {
    for (QWidget* widget : std::initializer_list<QWidget*>{ui->Edit1, ui->ComboBox1, ui->ComboBox2, ui->ComboBox3}) {
        widget->setAttribute(Qt::WA_InputMethodEnabled, false);
    }
    ui->Memo1->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    for (QWidget* widget : std::initializer_list<QWidget*>{ui->RadioButton1, ui->RadioButton2, ui->ComboBox1,
                                                           ui->ComboBox2, ui->ComboBox3, ui->Edit1, ui->Memo1}) {
        widget->installEventFilter(this);
    }
    UpdateRadioTabStops();
    // A place entry may be far wider than the list box: the open list shows it whole, and so does the
    // tool tip of the box once it is chosen.
    new WideOpenList(ui->ComboBox3);
    connect(ui->ComboBox3, &QComboBox::currentIndexChanged, this,
            [this](int index) { ui->ComboBox3->setToolTip(index > 0 ? ui->ComboBox3->itemText(index) : QString()); });
}

// Screen readers hear each input by its label's caption without the colon, the code box with the
// hint beside it as its description, and each tool button by its hint.
void TForm1::SetUpAccessibility() {
    const std::pair<QLabel*, QWidget*> labelled[] = {{ui->Label1, ui->ComboBox1},
                                                     {ui->Label2, ui->ComboBox2},
                                                     {ui->Label3, ui->ComboBox3},
                                                     {ui->Label4, ui->Edit1},
                                                     {ui->Label6, ui->Memo1}};
    for (const auto& [label, control] : labelled) {
        label->setBuddy(control);
        QString name = label->text();
        name.chop(name.endsWith(u'：') ? 1 : 0);
        control->setAccessibleName(name);
    }
    ui->Edit1->setAccessibleDescription(ui->Label5->text());
    for (QToolButton* button : {ui->ToolButton1, ui->ToolButton2}) {
        button->setAccessibleName(button->toolTip());
    }
}

template <typename Sender, typename Signal>
void TForm1::Bind(Sender* sender, Signal signal, void (TForm1::*handler)()) {
    connect(sender, signal, this, [this, handler] { Guarded([this, handler] { (this->*handler)(); }); });
}

// Every event reaches its handler through the guard, and the context menus open here. A drop-down list's change is the
// user's choice (also of the same item) or an arrow-key step, never a change made by the program; a radio button's
// click is its becoming checked.
void TForm1::BindEvents() {
    connect(ui->RadioButton1, &QRadioButton::toggled, this, [this](bool checked) {
        UpdateRadioTabStops();
        if (checked) {
            Guarded([this] { RadioButton1Click(); });
        }
    });
    connect(ui->RadioButton2, &QRadioButton::toggled, this, [this](bool checked) {
        UpdateRadioTabStops();
        if (checked) {
            Guarded([this] { RadioButton2Click(); });
        }
    });
    Bind(ui->ComboBox1, &QComboBox::activated, &TForm1::ComboBox1Change);
    Bind(ui->ComboBox2, &QComboBox::activated, &TForm1::ComboBox2Change);
    Bind(ui->ComboBox3, &QComboBox::activated, &TForm1::ComboBox3Change);
    Bind(ui->Edit1, &QLineEdit::textChanged, &TForm1::Edit1Change);
    Bind(ui->Button1, &QPushButton::clicked, &TForm1::Button1Click);
    Bind(ui->Button2, &QPushButton::clicked, &TForm1::Button2Click);
    Bind(ui->Exit1, &QAction::triggered, &TForm1::Exit1Click);
    Bind(ui->ToolButton1, &QToolButton::clicked, &TForm1::Exit1Click);
    Bind(ui->About1, &QAction::triggered, &TForm1::About1Click);
    Bind(ui->ToolButton2, &QToolButton::clicked, &TForm1::About1Click);
    Bind(ui->Download1, &QAction::triggered, &TForm1::Download1Click);
    Bind(ui->Update1, &QAction::triggered, &TForm1::Update1Click);
    Bind(ui->FindEstablishment1, &QAction::triggered, &TForm1::FindEstablishment1Click);
    Bind(ui->CheckList1, &QAction::triggered, &TForm1::CheckList1Click);
    Bind(ui->EditCopy1, &QAction::triggered, &TForm1::EditCopy1Execute);
    Bind(ui->EditPaste1, &QAction::triggered, &TForm1::EditPaste1Execute);
    connect(ui->Edit1, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
        UpdateEditActions();
        PopupMenu1->popup(ui->Edit1->mapToGlobal(at));
    });
    connect(ui->Memo1, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
        UpdateEditActions();
        PopupMenu2->popup(ui->Memo1->viewport()->mapToGlobal(at));
    });
}

// Only the checked radio button is a tab stop; the arrow keys still move between the two.
void TForm1::UpdateRadioTabStops() {
    for (QRadioButton* radioButton : {ui->RadioButton1, ui->RadioButton2}) {
        radioButton->setFocusPolicy(radioButton->isChecked() ? Qt::StrongFocus : Qt::ClickFocus);
    }
}

// Backspace in a drop-down list raises its change event with the selection unchanged; an arrow key
// on a radio button may switch the search; the wheel changes a list only while it has the focus.
// In the edit boxes the menu's shortcuts (Ctrl+A, Ctrl+E) go to the menu, not to the box.
bool TForm1::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::ShortcutOverride && (watched == ui->Edit1 || watched == ui->Memo1)) {
        const QKeySequence pressed(static_cast<QKeyEvent*>(event)->keyCombination());
        if (pressed == ui->Exit1->shortcut() || pressed == ui->About1->shortcut()) {
            event->ignore();
            return true;
        }
    } else if (event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Backspace && key->modifiers() == Qt::NoModifier) {
            return RaiseChange(watched);
        }
        return SwitchSearchByKey(watched, key->key());
    } else if (event->type() == QEvent::Wheel && IsDropDownList(watched) &&
               !static_cast<QWidget*>(watched)->hasFocus()) {
        // Pointing at a list must not change it: the wheel goes on to what lies behind the list.
        event->ignore();
        return true;
    }
    return QMainWindow::eventFilter(watched, event);
}

bool TForm1::IsDropDownList(const QObject* object) const {
    return object == ui->ComboBox1 || object == ui->ComboBox2 || object == ui->ComboBox3;
}

// Runs the change handler of the drop-down list; false when the object is none of them.
bool TForm1::RaiseChange(QObject* comboBox) {
    if (comboBox == ui->ComboBox1) {
        Guarded([this] { ComboBox1Change(); });
    } else if (comboBox == ui->ComboBox2) {
        Guarded([this] { ComboBox2Change(); });
    } else if (comboBox == ui->ComboBox3) {
        Guarded([this] { ComboBox3Change(); });
    } else {
        return false;
    }
    return true;
}

// Down on the checked RadioButton1 or Up on the checked RadioButton2 checks the other one. Its click
// handler gives the focus to the first control of the chosen search, which must keep it: Qt's own
// arrow-key step would move the focus onto the radio button after the handler has run.
bool TForm1::SwitchSearchByKey(QObject* watched, int key) {
    QRadioButton* next = nullptr;
    if (watched == ui->RadioButton1 && key == Qt::Key_Down) {
        next = ui->RadioButton2;
    } else if (watched == ui->RadioButton2 && key == Qt::Key_Up) {
        next = ui->RadioButton1;
    }
    if (!next || !static_cast<QRadioButton*>(watched)->isChecked()) {
        return false;
    }
    next->click();
    return true;
}

// Closing the window is a termination request; the window goes when the message loop has ended.
void TForm1::closeEvent(QCloseEvent* event) {
    Application::Terminate();
    event->accept();
}

void TForm1::ResetResult() {
    ui->Label6->setEnabled(false);
    ui->Memo1->setPlainText({});
    ui->Memo1->setEnabled(false);
    ui->Button2->setEnabled(false);
}

void TForm1::ShowResult(const AnsiString& result) {
    ui->Memo1->setPlainText(result == SearchProgram::NoMatch ? QStringLiteral("該当するデータが見つかりませんでした！")
                                                             : FromAnsi(result));
}

void TForm1::ComboBox1Change() {
    if (ui->ComboBox1->currentIndex() == LastPrefectureIndex) {
        return;
    }
    LastCityIndex = 0;
    ui->Label2->setEnabled(false);
    ResetItems(ui->ComboBox2);
    ui->Label3->setEnabled(false);
    ResetItems(ui->ComboBox3);
    ui->Button1->setEnabled(false);
    ResetResult();
    if (ui->ComboBox1->currentIndex() == 0) {
        LastPrefectureIndex = 0;
        return;
    }
    FillItems(ui->ComboBox2, Searcher->GetCities(ChosenItem(ui->ComboBox1)));
    LastPrefectureIndex = ui->ComboBox1->currentIndex();
    ui->Label2->setEnabled(true);
    ui->ComboBox2->setEnabled(true);
}

void TForm1::ComboBox2Change() {
    if (ui->ComboBox2->currentIndex() == LastCityIndex) {
        return;
    }
    ui->Label3->setEnabled(false);
    ResetItems(ui->ComboBox3);
    ui->Button1->setEnabled(false);
    ResetResult();
    if (ui->ComboBox2->currentIndex() == 0) {
        LastCityIndex = 0;
        return;
    }
    FillItems(ui->ComboBox3, Searcher->GetPlaces(ChosenItem(ui->ComboBox2)));
    LastCityIndex = ui->ComboBox2->currentIndex();
    ui->Label3->setEnabled(true);
    ui->ComboBox3->setEnabled(true);
}

void TForm1::ComboBox3Change() {
    ui->Button1->setEnabled(ui->ComboBox3->currentIndex() != 0);
    ResetResult();
}

void TForm1::RadioButton1Click() {
    ui->Label1->setEnabled(true);
    ui->ComboBox1->setEnabled(true);
    ui->ComboBox1->setFocus();
    ui->Label4->setEnabled(false);
    ui->Edit1->setText({});
    ui->Edit1->setEnabled(false);
    ui->Label5->setEnabled(false);
    ui->Button1->setEnabled(false);
    ResetResult();
}

void TForm1::RadioButton2Click() {
    LastPrefectureIndex = 0;
    LastCityIndex = 0;
    ui->Label1->setEnabled(false);
    ui->ComboBox1->setCurrentIndex(0);
    ui->ComboBox1->setEnabled(false);
    ui->Label2->setEnabled(false);
    ui->ComboBox2->setCurrentIndex(0);
    ui->ComboBox2->setEnabled(false);
    ui->Label3->setEnabled(false);
    ui->ComboBox3->setCurrentIndex(0);
    ui->ComboBox3->setEnabled(false);
    ui->Label4->setEnabled(true);
    ui->Edit1->setEnabled(true);
    ui->Edit1->setFocus();
    ui->Label5->setEnabled(true);
    ui->Button1->setEnabled(false);
    ResetResult();
}

void TForm1::Edit1Change() {
    const QString code = ui->Edit1->text();
    ResetResult();
    ui->Button1->setEnabled(IsSevenAsciiDigits(AsciiDigits(code)));
}

void TForm1::Button1Click() {
    const AnsiString result = ui->RadioButton1->isChecked()
                                  ? Searcher->FindPostalCode(ChosenItem(ui->ComboBox2), ChosenItem(ui->ComboBox3))
                                  : Searcher->SearchByPostalCode(ToAnsi(AsciiDigits(ui->Edit1->text())));
    ui->Button1->setEnabled(false);
    ui->Label6->setEnabled(true);
    ui->Memo1->setEnabled(true);
    ShowResult(result);
    ui->Button2->setEnabled(true);
    // Button1 has just disabled itself; the result and the copy button after it are what come next.
    ui->Memo1->setFocus();
}

// Copies the whole result, not only a selection.
void TForm1::Button2Click() {
    QGuiApplication::clipboard()->setText(ui->Memo1->toPlainText());
    Dialogs::Current().ErrorBeep();
    Dialogs::Current().MessageDlg(this, Dialogs::Kind::Information,
                                  QStringLiteral("検索結果をテキストデータとして任意の箇所に貼り付けられます！"));
}

void TForm1::Exit1Click() {
    Application::Terminate();
}

void TForm1::About1Click() {
    if (AboutBox) {
        AboutBox->exec();
    }
}

void TForm1::Download1Click() {
    OpenDownloadLink(this);
}

// The establishment search, made when first asked for; it builds its search data from the data
// store's list then.
void TForm1::FindEstablishment1Click() {
    if (!SearchDialog) {
        SearchDialog = new EstablishmentSearchDialog(
            [this]() -> const StringList* { return Searcher ? &Searcher->GetSourceLines() : nullptr; }, this,
            [this] {
                return Searcher ? EstablishmentSearchDialog::OpenAddressBookFor(Searcher->GetAppDir()) : nullptr;
            });
    }
    SearchDialog->show();
    SearchDialog->raise();
    SearchDialog->activateWindow();
}

// The customer list check over the data store's list and the list of ordinary codes beside it.
// Without the ordinary codes, a row that is no establishment stays unknown, and the dialog says so.
void TForm1::CheckList1Click() {
    const OpenedAreaCodes areas = OpenAreaCodes(DataLocation::ForProgramFolder(Searcher->GetAppDir()));
    if (!areas.Problem.empty()) {
        Dialogs::Current().MessageDlg(this, Dialogs::Kind::Error, QString::fromStdString(areas.Problem));
    }
    ListCheckDialog dialog([this]() -> const StringList* { return Searcher ? &Searcher->GetSourceLines() : nullptr; },
                           *areas.Lookup, this);
    // The editions kept beside the list tell when a gone code went and what replaced it.
    const EditionStore editions(
        EditionStore::FolderFor(UpdateTarget::For(DataLocation::ForProgramFolder(Searcher->GetAppDir()))));
    const StoreCodeHistory history(editions);
    dialog.UseHistory(history);
    dialog.exec();
}

void TForm1::DropSearchData() {
    if (SearchDialog) {
        SearchDialog->DropIndex();
    }
}

// The dialog updates the data folder of the list in use.
void TForm1::Update1Click() {
    const DataLocation location = DataLocation::ForProgramFolder(Searcher->GetAppDir());
    ListUpdateDialog dialog(UpdateTarget::For(location), this);
    dialog.exec();
    if (dialog.Replaced()) {
        ReloadList();
    }
}

// A new list is loaded in place only when no other instance reads the same cache files; otherwise
// this one goes on with the list it has, and the new one takes effect once the others have ended.
void TForm1::ReloadList() {
    if (CacheSharing::SharedByOthers(Searcher->CacheFolderPath(), true)) {
        Dialogs::Current().MessageDlg(this, Dialogs::Kind::Information,
                                      QStringLiteral("郵便番号データを更新しました。\n"
                                                     "ほかにも実行中のミルテアがあるため、新しいデータは、実行中の"
                                                     "ミルテアをすべて終了してから起動し直すと使われます。"));
        return;
    }
    const AnsiString appDir = Searcher->GetAppDir();
    // The search is to be built again from the new list, and the old data store releases the cache
    // folder before the new one splits the new list into it.
    DropSearchData();
    Searcher.reset();
    Searcher = std::make_unique<SearchProgram>(ErrorPresenter, appDir);
    FillItems(ui->ComboBox1, Searcher->SplitByPrefecture(&TerminationSignalPending));
    ReturnToStartState();
    if (AboutBox) {
        AboutBox->ReloadAboutTexts();
    }
    Dialogs::Current().MessageDlg(this, Dialogs::Kind::Information,
                                  QStringLiteral("郵便番号データを更新しました。新しいデータで検索できます。"));
}

// The controls as the window opens: the search by location, no prefecture chosen.
void TForm1::ReturnToStartState() {
    LastPrefectureIndex = 0;
    LastCityIndex = 0;
    ui->RadioButton1->setChecked(true);
    ui->Label1->setEnabled(true);
    ui->ComboBox1->setEnabled(true);
    ui->Label2->setEnabled(false);
    ResetItems(ui->ComboBox2);
    ui->Label3->setEnabled(false);
    ResetItems(ui->ComboBox3);
    ui->Label4->setEnabled(false);
    ui->Edit1->setText({});
    ui->Edit1->setEnabled(false);
    ui->Label5->setEnabled(false);
    ui->Button1->setEnabled(false);
    ResetResult();
}

void TForm1::FormDestroy() {
    DropSearchData();
    Searcher.reset();
}

// Copy works on the focused edit box with a selection; paste on a focused box that is not
// read-only while the clipboard holds text.
void TForm1::UpdateEditActions() {
    const QWidget* focused = QApplication::focusWidget();
    const auto* line = qobject_cast<const QLineEdit*>(focused);
    const auto* memo = qobject_cast<const QPlainTextEdit*>(focused);
    const QMimeData* clipboard = QGuiApplication::clipboard()->mimeData();
    const bool hasText = clipboard && clipboard->hasText();
    ui->EditCopy1->setEnabled((line && line->hasSelectedText()) || (memo && memo->textCursor().hasSelection()));
    ui->EditPaste1->setEnabled(hasText && ((line && !line->isReadOnly()) || (memo && !memo->isReadOnly())));
    PopupCopy1->setEnabled(ui->EditCopy1->isEnabled());
    PopupPaste1->setEnabled(ui->EditPaste1->isEnabled());
}

void TForm1::EditCopy1Execute() {
    QWidget* focused = QApplication::focusWidget();
    if (auto* line = qobject_cast<QLineEdit*>(focused)) {
        line->copy();
    } else if (auto* memo = qobject_cast<QPlainTextEdit*>(focused)) {
        memo->copy();
    }
}

void TForm1::EditPaste1Execute() {
    QWidget* focused = QApplication::focusWidget();
    if (auto* line = qobject_cast<QLineEdit*>(focused)) {
        line->paste();
    } else if (auto* memo = qobject_cast<QPlainTextEdit*>(focused)) {
        memo->paste();
    }
}
