#include "ui/AccessibleControls.h"

#include <QAbstractItemView>
#include <QAccessibleWidget>
#include <QComboBox>
#include <QFrame>
#include <QLineEdit>
#include <QToolBar>

namespace {

// A drop-down list named by its accessible name, or by its chosen item while it has none, as Qt
// names it on Linux. Its children are the list that opens and, when it is editable, its edit box.
// Its value and its read-only text are the chosen item, which is also the selected child of the open
// list, and a change of choice is announced. It has no value interface: AT-SPI reads a value as a
// number, so a screen reader would hear 0 for every item, and without one Qt's bridge announces a
// change of choice as a change of name and selection, which is how screen readers expect it.
class AccessibleDropDownList : public QAccessibleWidget, public QAccessibleTextInterface {
public:
    explicit AccessibleDropDownList(QComboBox* list) : QAccessibleWidget(list, QAccessible::ComboBox) {
        SelectChosenItem(list);
        QObject::connect(list, &QComboBox::currentIndexChanged, list, [list] {
            SelectChosenItem(list);
            QAccessibleValueChangeEvent changed(list, list->currentText());
            QAccessible::updateAccessibility(&changed);
        });
    }

    void* interface_cast(QAccessible::InterfaceType type) override {
        return type == QAccessible::TextInterface ? static_cast<QAccessibleTextInterface*>(this)
                                                  : QAccessibleWidget::interface_cast(type);
    }

    // The chosen item as text that can be read but not selected or changed.
    QString text(int startOffset, int endOffset) const override {
        return List()->currentText().mid(startOffset, endOffset - startOffset);
    }
    int characterCount() const override { return static_cast<int>(List()->currentText().size()); }
    int cursorPosition() const override { return 0; }
    void setCursorPosition(int) override {}
    void selection(int, int* startOffset, int* endOffset) const override { *startOffset = *endOffset = 0; }
    int selectionCount() const override { return 0; }
    void addSelection(int, int) override {}
    void removeSelection(int) override {}
    void setSelection(int, int, int) override {}
    QRect characterRect(int) const override { return {}; }
    int offsetAtPoint(const QPoint&) const override { return -1; }
    void scrollToSubstring(int, int) override {}
    QString attributes(int offset, int* startOffset, int* endOffset) const override {
        *startOffset = *endOffset = offset;
        return {};
    }

    QString text(QAccessible::Text kind) const override {
        if (kind == QAccessible::Value || (kind == QAccessible::Name && List()->accessibleName().isEmpty())) {
            return List()->currentText();
        }
        return QAccessibleWidget::text(kind);
    }
    int childCount() const override { return List()->isEditable() ? 2 : 1; }
    QAccessibleInterface* child(int index) const override {
        QWidget* children[] = {List()->view(), List()->lineEdit()};
        return index >= 0 && index < childCount() ? QAccessible::queryAccessibleInterface(children[index]) : nullptr;
    }
    int indexOfChild(const QAccessibleInterface* child) const override {
        for (int index = 0; index < childCount(); ++index) {
            if (child && child->object() && child == this->child(index)) {
                return index;
            }
        }
        return -1;
    }
    QStringList actionNames() const override { return {showMenuAction(), pressAction()}; }
    void doAction(const QString& action) override {
        if (action != showMenuAction() && action != pressAction()) {
            return;
        }
        if (List()->view()->isVisible()) {
            List()->hidePopup();
        } else {
            List()->showPopup();
        }
    }
    QStringList keyBindingsForAction(const QString&) const override { return {}; }

private:
    QComboBox* List() const { return static_cast<QComboBox*>(widget()); }

    // The open list's selection follows the choice even while the list is closed.
    static void SelectChosenItem(QComboBox* list) {
        QItemSelectionModel* selection = list->view()->selectionModel();
        const QModelIndex chosen =
            list->model()->index(list->currentIndex(), list->modelColumn(), list->rootModelIndex());
        if (selection && selection->currentIndex() != chosen) {
            selection->setCurrentIndex(chosen, QItemSelectionModel::ClearAndSelect);
        }
    }
};

// A line between parts of a window: nothing to read out.
class AccessibleSeparator : public QAccessibleWidget {
public:
    explicit AccessibleSeparator(QFrame* line) : QAccessibleWidget(line, QAccessible::Separator) {}

    QString text(QAccessible::Text) const override { return {}; }
};

// A tool bar whose children are the controls it shows.
class AccessibleToolBar : public QAccessibleWidget {
public:
    explicit AccessibleToolBar(QToolBar* bar) : QAccessibleWidget(bar, QAccessible::ToolBar, bar->windowTitle()) {}

    int childCount() const override { return static_cast<int>(Shown().size()); }
    QAccessibleInterface* child(int index) const override {
        const QWidgetList shown = Shown();
        return index >= 0 && index < shown.size() ? QAccessible::queryAccessibleInterface(shown[index]) : nullptr;
    }
    int indexOfChild(const QAccessibleInterface* child) const override {
        return child ? static_cast<int>(Shown().indexOf(qobject_cast<QWidget*>(child->object()))) : -1;
    }

private:
    QWidgetList Shown() const {
        QWidgetList shown;
        for (QObject* child : widget()->children()) {
            auto* control = qobject_cast<QWidget*>(child);
            if (control && !control->isWindow() && !control->isHidden()) {
                shown.append(control);
            }
        }
        return shown;
    }
};

// Asked for each class of an object from the most derived one up; nothing leaves it to Qt's own.
QAccessibleInterface* CreateAccessibleControl(const QString& className, QObject* object) {
    if (className == QLatin1String("QComboBox")) {
        return new AccessibleDropDownList(static_cast<QComboBox*>(object));
    }
    if (className == QLatin1String("QFrame")) {
        auto* frame = static_cast<QFrame*>(object);
        const bool line = frame->frameShape() == QFrame::HLine || frame->frameShape() == QFrame::VLine;
        return line ? new AccessibleSeparator(frame) : nullptr;
    }
    if (className == QLatin1String("QToolBar")) {
        return new AccessibleToolBar(static_cast<QToolBar*>(object));
    }
    return nullptr;
}

} // namespace

void InstallAccessibleControls() {
    QAccessible::installFactory(CreateAccessibleControl);
}
