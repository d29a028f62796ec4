#pragma once

#include <QObject>

class QComboBox;

// Lets the open list of a drop-down list be as wide as its longest item, within the screen, so that
// an entry far wider than the list box can be read whole. The list keeps at least the box's width
// and its left edge, and moves left only as far as the screen requires. Owned by the drop-down list.
class WideOpenList : public QObject {
    Q_OBJECT
public:
    explicit WideOpenList(QComboBox* comboBox);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Widen();

    QComboBox* ComboBox;
};
