#include "ui/DialogControls.h"

#include <QLabel>
#include <QWidget>

void NameAll(std::initializer_list<NamedControl> controls) {
    for (const NamedControl& control : controls) {
        control.Widget->setObjectName(QString::fromLatin1(control.ObjectName));
        control.Widget->setAccessibleName(QString::fromUtf8(control.AccessibleName));
    }
}

QString SpokenCaption(QString caption) {
    caption.remove(u'&');
    return caption.left(caption.indexOf(u'('));
}

QLabel* LabelFor(const QString& caption, QWidget* control, QWidget* parent) {
    auto* label = new QLabel(caption, parent);
    label->setBuddy(control);
    control->setAccessibleName(SpokenCaption(caption));
    return label;
}
