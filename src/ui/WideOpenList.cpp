/*
 * Filters the events of a combo box's popup window and, each time that window is shown, sets its
 * geometry from the widest item, the space around the items and the screen's free area.
 */
#include "ui/WideOpenList.h"

#include <algorithm>

#include <QAbstractItemView>
#include <QComboBox>
#include <QEvent>
#include <QScreen>
#include <QStyle>

WideOpenList::WideOpenList(QComboBox* comboBox) : QObject(comboBox), ComboBox(comboBox) {
    comboBox->view()->window()->installEventFilter(this);
}

// The open list has its place and the box's width when it is shown; it is widened before it appears.
bool WideOpenList::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::Show && watched == ComboBox->view()->window()) {
        Widen();
    }
    return QObject::eventFilter(watched, event);
}

void WideOpenList::Widen() {
    QAbstractItemView* view = ComboBox->view();
    QWidget* popup = view->window();
    const bool scrolls = ComboBox->count() > ComboBox->maxVisibleItems();
    const int scrollBar = scrolls ? view->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, view) : 0;
    // Width the items cannot use. A popup of 104 around a view of 100, with a frame of 1 and a
    // scroll bar of 17, gives 4 + 2 + 17 = 23.
    const int around = popup->width() - view->width() + 2 * view->frameWidth() + scrollBar;
    int width = std::max(popup->width(), around + view->sizeHintForColumn(0));
    QRect place = popup->geometry();
    if (const QScreen* screen = ComboBox->screen()) {
        const QRect bounds = screen->availableGeometry();
        width = std::min(width, bounds.width());
        // Runs after the width is cut to the screen, so the upper bound cannot fall below the
        // lower one, as std::clamp requires.
        place.moveLeft(std::clamp(place.left(), bounds.left(), bounds.left() + bounds.width() - width));
    }
    place.setWidth(width);
    popup->setGeometry(place);
}
