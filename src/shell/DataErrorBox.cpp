/*
 * Passes the data store's error reports to the installed dialogs and its termination request to
 * the application.
 */
#include "shell/DataErrorBox.h"

#include "shell/Application.h"
#include "shell/Dialogs.h"

std::string DataErrorBox::Title() const {
    return Application::Title().toStdString();
}

void DataErrorBox::ShowErrorBox(ReportOwner owner, const std::string& textUtf8, const std::string& captionUtf8) {
    // The QPointer turns null once the window is destroyed; the box then has no owner.
    QWidget* const ownerWindow = owner == ReportOwner::Window ? Window.data() : nullptr;
    Dialogs::Current().ErrorBox(ownerWindow, QString::fromStdString(textUtf8), QString::fromStdString(captionUtf8));
}

void DataErrorBox::RequestTermination() {
    Application::Terminate();
}
