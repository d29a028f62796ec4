#pragma once

#include <QFont>
#include <QLocale>
#include <QString>

#include "platform/AnsiString.h"

class Exception;

// The application object: the program's title, its termination request, the standard display of
// failures that nothing else catches, and the folder of the running executable. A QApplication
// must exist before any of these is used.
namespace Application {

// Names the program (title "ミルテア", version, organisation, desktop file) and sets its font.
void Initialize();

// Makes Qt's own dialogs and buttons (file dialog, Cancel, OK) speak the language of `locale` from
// Qt's translations, replacing those installed before; false when Qt has none for it.
bool InstallQtTranslations(const QLocale& locale);

// The font of every window: "ＭＳ Ｐゴシック" 12 pixels high, or the metric-alike IPAPGothic where it is
// missing.
QFont WindowFont();

void SetTitle(const QString& title);
QString Title();

// Requests the end of the message loop and returns at once. The request is posted, so one made
// before the loop runs ends the loop as soon as it starts.
void Terminate();
// Ends the program at once, as a termination signal asks: requests the end as Terminate does and
// closes every modal box, the open ones and any that opens before the end, as its OK would.
void EndNow();
// True once a termination has been requested.
bool Terminated();
// Runs the message loop until a termination is requested; returns at once when one already was.
void Run();

// The text of the standard exception display: the message, with "." appended when its last
// character has a code above that of ".".
QString ExceptionText(const Exception& error);
// The standard exception display: a modal box captioned with the title, stop icon, one OK button.
void ShowException(const Exception& error);

// The folder of the running executable, as the file system names it.
AnsiString ExeDir();

} // namespace Application
