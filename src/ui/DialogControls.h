#pragma once

#include <initializer_list>

#include <QString>

class QHBoxLayout;
class QLabel;
class QPushButton;
class QTableView;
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

// Shows a text on a label that names itself (「状態」) and gives the same text to screen readers as
// its description, telling them it changed so they can read it out.
void ShowSpokenText(QLabel* label, const QString& text);

// A push button; with autoDefault, Enter presses it while it has the focus.
QPushButton* NewButton(const QString& text, QWidget* parent, bool autoDefault = false);

// Tab goes through the controls in the order given.
void ChainTabOrder(std::initializer_list<QWidget*> order);

// The controls side by side, the stretched one taking the room left; a null control stands for
// empty room that stretches.
QHBoxLayout* RowOf(std::initializer_list<QWidget*> controls, const QWidget* stretched = nullptr);

// A table read by whole rows, one line each: not edited, and Tab leaves it rather than walking its
// cells.
void SetUpRowTable(QTableView* table);
