#pragma once

#include <initializer_list>

#include <QString>

class QLabel;
class QWidget;

// The names our dialogs give their controls: the object name that tests and the window's own code
// find a control by, and the name a screen reader says for it.

// A control with both of its names.
struct NamedControl {
    QWidget* Widget;
    const char* ObjectName;     // ASCII
    const char* AccessibleName; // UTF-8
};

// Gives each control its object name and its accessible name.
void NameAll(std::initializer_list<NamedControl> controls);

// A caption as a screen reader should say it: without the & that marks its key and cut before the
// bracket that holds the key, which drops what follows it too ("検索語(&W)：" → "検索語").
QString SpokenCaption(QString caption);

// A label showing the caption, the buddy of the control, which takes the caption as its accessible
// name.
QLabel* LabelFor(const QString& caption, QWidget* control, QWidget* parent);
