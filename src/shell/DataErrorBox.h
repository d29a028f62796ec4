#pragma once

#include <QPointer>
#include <QWidget>

#include "datastore/FatalDataErrorReport.h"

// Shows the data store's reports as message boxes owned by a window, and ends the program
// through the application object.
class DataErrorBox : public DataErrorPresenter {
public:
    explicit DataErrorBox(QWidget* window) : Window(window) {}

    std::string Title() const override;
    void ShowErrorBox(ReportOwner owner, const std::string& textUtf8, const std::string& captionUtf8) override;
    void RequestTermination() override;

private:
    QPointer<QWidget> Window;
};
