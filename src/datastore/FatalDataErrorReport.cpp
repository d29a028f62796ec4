/*
 * Builds the text and caption from the exception and the presenter's title, then shows the box
 * before it asks for termination, so the cause is on screen first.
 */
#include "datastore/FatalDataErrorReport.h"

FatalDataErrorTexts FormatFatalDataError(const Exception& error, const std::string& titleUtf8) {
    return {error.Message() + "\n\n例外（" + error.ClassName() + "）が発生したため、アプリケーションを終了します！",
            "例外 - " + titleUtf8};
}

void FatalDataErrorReport(const Exception& error, DataErrorPresenter& presenter, ReportOwner owner) {
    const FatalDataErrorTexts texts = FormatFatalDataError(error, presenter.Title());
    presenter.ShowErrorBox(owner, texts.Text, texts.Caption);
    presenter.RequestTermination();
}
