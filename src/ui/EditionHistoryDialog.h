#pragma once

#include <string>

#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;
class QTableWidget;

// The history of one postal code across the editions kept: a code box (Enter shows its history),
// the editions kept of both lists, and a table of its events in either list (事業所 for the
// establishments, 地域 for the ordinary codes) with the records before and after each. 過去の
// データを追加… keeps a ZIP the person chose as a further edition. Modal; every failure is shown
// in Japanese and changes nothing.
class EditionHistoryDialog : public QDialog {
    Q_OBJECT
public:
    EditionHistoryDialog(std::string storeFolder, const QString& code, QWidget* parent = nullptr);

    // The store beside the list the program in the folder uses.
    static std::string StoreFolderFor(const std::string& appDir);
    // Asks for a ZIP (or CSV) file and keeps it in the store as an edition, saying what was done.
    // True when an edition was added.
    static bool AddPastEdition(QWidget* parent, const std::string& storeFolder);

private:
    void BuildControls();
    void BindEvents();
    void ShowHistory();
    void AddAndShow();

    std::string storeFolder_;
    QLineEdit* codeEdit_ = nullptr;
    QLabel* editions_ = nullptr;
    QTableWidget* table_ = nullptr;
    QPushButton* addButton_ = nullptr;
    QPushButton* closeButton_ = nullptr;
};
