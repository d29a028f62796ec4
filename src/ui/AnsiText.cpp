/*
 * Converts both ways through UTF-8, between code page 932 bytes and Qt strings.
 */
#include "ui/AnsiText.h"

#include "platform/CodePage.h"

QString FromAnsi(std::string_view ansi) {
    return QString::fromStdString(CodePage::AnsiToUtf8(ansi));
}

AnsiString ToAnsi(const QString& text) {
    return CodePage::Utf8ToAnsi(text.toStdString());
}
