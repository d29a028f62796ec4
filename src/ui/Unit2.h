#pragma once

#include <memory>

#include <QDialog>

namespace Ui {
class TAboutBox;
}

// The About box: the program icon, its name, the version and data texts of data/about.dat (read
// once, when the box is created; the data text only while about.dat describes the list beside it)
// and the copyright line. Modal; "閉じる" or Enter closes it.
class TAboutBox : public QDialog {
    Q_OBJECT
public:
    explicit TAboutBox(QWidget* owner = nullptr);
    ~TAboutBox() override;

    // Reads data/about.dat again, after the list it describes has been replaced in place.
    void ReloadAboutTexts();

private:
    void OKButtonClick();
    void ShowProgramIcon();
    void ShowAboutTexts();
    void SizeLabelsToText();

    std::unique_ptr<Ui::TAboutBox> ui;
};
