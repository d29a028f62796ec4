#pragma once

#include <memory>

#include <QApplication>
#include <QObject>
#include <QTest>

#include "shell/Application.h"
#include "support/DialogRecorder.h"
#include "support/TempFolder.h"
#include "ui/Unit1.h"

// What a test of the main window starts each case with: the application set up, its dialogs
// recorded and a temporary data folder (StartFolder), then the window on the data the case wrote
// there, shown and active (StartWindow). EndWindow closes the window, which removes its cache
// folder; EndFolder drops the recorder and the folder.
class MainWindowTest : public QObject {
protected:
    void StartFolder() {
        Application::Initialize();
        dialogs = std::make_unique<DialogRecorder>();
        folder = std::make_unique<TempFolder>();
    }

    void StartWindow() {
        form = std::make_unique<TForm1>(folder->Path().string());
        form->show();
        QVERIFY(QTest::qWaitForWindowExposed(form.get()));
        QApplication::setActiveWindow(form.get());
    }

    void EndWindow() { form.reset(); }

    void EndFolder() {
        dialogs.reset();
        folder.reset();
    }

    std::unique_ptr<TempFolder> folder;
    std::unique_ptr<DialogRecorder> dialogs;
    std::unique_ptr<TForm1> form;
};
