#pragma once

#include <string_view>

#include <QString>

#include "platform/AnsiString.h"

// The one crossing between the data store's code-page-932 bytes and the windows' Unicode text.
QString FromAnsi(std::string_view ansi);
AnsiString ToAnsi(const QString& text);
