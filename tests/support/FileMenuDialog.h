#pragma once

#include <functional>

#include <QApplication>
#include <QMenu>
#include <QTest>
#include <QTimer>

#include "support/Control.h"

// Opens a dialog from the main window's File menu by keys (Alt+F, then the item's key) and runs
// the steps once it is shown; the dialog is closed afterwards should the steps have stopped early.
// Returns when the dialog has gone.
template <typename Dialog>
void WithFileMenuDialog(QWidget* form, Qt::Key key, const std::function<void(Dialog*)>& steps) {
    bool ran = false;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, form, [&] {
        auto* dialog = qobject_cast<Dialog*>(QApplication::activeModalWidget());
        if (!dialog || ran) {
            return;
        }
        ran = true;
        poll.stop();
        QApplication::setActiveWindow(dialog);
        steps(dialog);
        if (dialog->isVisible()) {
            dialog->reject();
        }
    });
    poll.start(10);
    QApplication::setActiveWindow(form);
    QTest::keyClick(form, Qt::Key_F, Qt::AltModifier);
    auto* menu = Control<QMenu>(form, "File1");
    QTRY_VERIFY(menu->isVisible());
    QTest::keyClick(menu, key);
    QTRY_VERIFY(ran);
    QTRY_VERIFY(!QApplication::activeModalWidget());
}
