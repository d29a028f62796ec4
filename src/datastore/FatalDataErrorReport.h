#pragma once

#include <string>

#include "platform/Exception.h"

// Which window owns a report's box: none (while the list is loaded, before the window is shown)
// or the window that owns the data store.
enum class ReportOwner { None, Window };

// How the data store reaches the person using it. The window system, the command-line tool and
// the tests each pass their own to the data store, which never knows which one it has.
class DataErrorPresenter {
public:
    virtual ~DataErrorPresenter() = default;

    // The application's title, the caption of its messages.
    virtual std::string Title() const = 0;
    // Shows a modal box with the error icon and one OK button.
    virtual void ShowErrorBox(ReportOwner owner, const std::string& textUtf8, const std::string& captionUtf8) = 0;
    // Asks the program to end once the current step has returned.
    virtual void RequestTermination() = 0;
};

// The texts of the fatal data error report.
struct FatalDataErrorTexts {
    std::string Text;
    std::string Caption;
};

// "<message>\n\n例外（<class>）が発生したため、アプリケーションを終了します！" and "例外 - <title>".
FatalDataErrorTexts FormatFatalDataError(const Exception& error, const std::string& titleUtf8);

// The data store's one way of telling the person that a guarded step failed: the report's box,
// then a termination request.
void FatalDataErrorReport(const Exception& error, DataErrorPresenter& presenter, ReportOwner owner);
