#pragma once

#include <array>
#include <memory>

#include <QIcon>
#include <QMainWindow>

#include "platform/AnsiString.h"
#include "shell/Application.h"
#include "shell/DataErrorBox.h"

class EstablishmentSearchDialog;
class QComboBox;
class QMenu;
class SearchProgram;
class TAboutBox;

namespace Ui {
class TForm1;
}

// The main window: the search by location (prefecture, city, place entry from three drop-down
// lists) and the search by postal code, the result box with its copy button, the menu and the
// tool bar. It owns the data store and hands it the exact code-page-932 bytes of each choice.
class TForm1 : public QMainWindow {
    Q_OBJECT
public:
    // Loads <appDir>/data/JIGYOSYO.CSV through the data store and fills the prefecture list.
    explicit TForm1(AnsiString appDir = Application::ExeDir(), QWidget* parent = nullptr);
    ~TForm1() override;

    // The About box that About1Click shows; the shell creates it after the window.
    void SetAboutBox(TAboutBox* aboutBox) { AboutBox = aboutBox; }

protected:
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void RadioButton1Click();
    void RadioButton2Click();
    void ComboBox1Change();
    void ComboBox2Change();
    void ComboBox3Change();
    void Edit1Change();
    void Button1Click();
    void Button2Click();
    void Exit1Click();
    void About1Click();
    void Download1Click();
    void Update1Click();
    void FindEstablishment1Click();
    void CheckList1Click();
    void FormDestroy();

    void EditCopy1Execute();
    void EditPaste1Execute();
    void UpdateEditActions();
    void UpdateRadioTabStops();
    bool IsDropDownList(const QObject* object) const;
    bool RaiseChange(QObject* comboBox);
    bool SwitchSearchByKey(QObject* watched, int key);

    void SetUpImages();
    void SetUpPopupMenus();
    void SetUpWindow();
    void SetUpInput();
    void SetUpAccessibility();
    void BindEvents();
    template <typename Sender, typename Signal> void Bind(Sender* sender, Signal signal, void (TForm1::*handler)());

    void ReloadList();
    void ReturnToStartState();
    // Lets go of everything built on the data store's list; call it before the list goes.
    void DropSearchData();

    void ResetResult();
    void ShowResult(const AnsiString& result);

    std::unique_ptr<Ui::TForm1> ui;
    int LastPrefectureIndex = 0;
    int LastCityIndex = 0;
    DataErrorBox ErrorPresenter{this};
    std::unique_ptr<SearchProgram> Searcher;

    std::array<QIcon, 2> ImageList1;
    QMenu* PopupMenu1 = nullptr;
    QMenu* PopupMenu2 = nullptr;
    QAction* PopupPaste1 = nullptr;
    QAction* PopupCopy1 = nullptr;
    TAboutBox* AboutBox = nullptr;
    EstablishmentSearchDialog* SearchDialog = nullptr;
};
