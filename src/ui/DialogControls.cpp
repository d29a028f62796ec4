/*
 * Small builders that give the dialogs' controls the same names, captions, tab order and table
 * behaviour, each usable without the others.
 */
#include "ui/DialogControls.h"

#include <QAccessible>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableView>
#include <QWidget>

void NameAll(std::initializer_list<NamedControl> controls) {
    for (const NamedControl& control : controls) {
        control.Widget->setObjectName(QString::fromLatin1(control.ObjectName));
        control.Widget->setAccessibleName(QString::fromUtf8(control.AccessibleName));
    }
}

QString SpokenCaption(QString caption) {
    caption.remove(u'&');
    // Without a bracket indexOf gives -1, and left(-1) returns the whole text, so 閉じる stays as it
    // is.
    return caption.left(caption.indexOf(u'('));
}

QLabel* LabelFor(const QString& caption, QWidget* control, QWidget* parent) {
    auto* label = new QLabel(caption, parent);
    // The buddy makes the caption's & key move the focus to the control.
    label->setBuddy(control);
    control->setAccessibleName(SpokenCaption(caption));
    return label;
}

void ShowSpokenText(QLabel* label, const QString& text) {
    // Text and description are set before the event goes out, so a screen reader that asks on
    // hearing it gets the new text.
    label->setText(text);
    label->setAccessibleDescription(text);
    QAccessibleEvent changed(label, QAccessible::DescriptionChanged);
    QAccessible::updateAccessibility(&changed);
}

QPushButton* NewButton(const QString& text, QWidget* parent, bool autoDefault) {
    auto* button = new QPushButton(text, parent);
    // Inside a dialog Qt turns autoDefault on by itself, so it is set even when false.
    button->setAutoDefault(autoDefault);
    return button;
}

void ChainTabOrder(std::initializer_list<QWidget*> order) {
    QWidget* previous = nullptr;
    for (QWidget* control : order) {
        if (previous != nullptr) {
            // The order A, B, C becomes the pairs A→B and B→C; a single control needs no call.
            QWidget::setTabOrder(previous, control);
        }
        previous = control;
    }
}

QHBoxLayout* RowOf(std::initializer_list<QWidget*> controls, const QWidget* stretched) {
    // The row has no parent yet; the caller must put it into a layout or widget that will own it.
    auto* row = new QHBoxLayout;
    for (QWidget* control : controls) {
        if (control == nullptr) {
            row->addStretch();
        } else {
            row->addWidget(control, control == stretched ? 1 : 0);
        }
    }
    return row;
}

void SetUpRowTable(QTableView* table) {
    table->setTabKeyNavigation(false);
    table->setSelectionBehavior(QAbstractItemView::SelectRows);
    table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table->setWordWrap(false);
    table->verticalHeader()->hide();
    table->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    // The height comes from the font at this moment, so set the font before calling: a 16 pixel
    // font gives rows of 22.
    table->verticalHeader()->setDefaultSectionSize(table->fontMetrics().height() + 6);
}
