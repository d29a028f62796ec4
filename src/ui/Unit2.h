#pragma once

#include <QDialog>

// The About box: icon, title, version and data texts read from data/about.dat, copyright.
// Placeholder until the help menu is built.
class TAboutBox : public QDialog {
    Q_OBJECT
public:
    explicit TAboutBox(QWidget* owner = nullptr);
};
