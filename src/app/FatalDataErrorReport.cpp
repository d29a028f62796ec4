/*
 * Formats a data failure as box text and caption, shows it through MessageHooks, and requests
 * termination only after the box call has returned.
 */
#include "app/FatalDataErrorReport.h"

FatalDataErrorTexts FormatFatalDataError(const Exception& error) {
    return {error.Message() + "\n\n例外（" + error.ClassName() + "）が発生したため、アプリケーションを終了します！",
            "例外 - " + MessageHooks::ApplicationTitle()};
}

void FatalDataErrorReport(const Exception& error, WindowHandle owner) {
    const FatalDataErrorTexts texts = FormatFatalDataError(error);
    MessageHooks::ShowErrorBox(owner, texts.Text, texts.Caption);
    MessageHooks::RequestTermination();
}
