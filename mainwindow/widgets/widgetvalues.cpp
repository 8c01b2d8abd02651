/*
 * Helpers shared by the main window's controls. Check boxes are read and set as 0, 1 and 2, and an
 * installed accessibility factory describes each QCheckBox by its own caption and three-way state;
 * labelCaption strips mnemonic markers for such names. The focus helpers work with Qt's event
 * order: selectAllOnFocus selects again after the focusing click, leavesForGood tells a real
 * departure from a window or popup switch, and leaveKeepingTheClick runs a rule on leaving, then
 * completes a button click the rule may have kept from arriving.
 */
#include "mainwindow/widgets/widgetvalues.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QApplication>
#include <QCheckBox>
#include <QFocusEvent>
#include <QLineEdit>
#include <QMetaObject>
#include <QPointer>

namespace mainwindow {

// Unchecked gives 0, checked 1 and partially checked 2.
int vbValue(const QCheckBox* box) {
    switch (box->checkState()) {
        case Qt::Checked:
            return 1;
        case Qt::PartiallyChecked:
            return 2;
        case Qt::Unchecked:
            break;
    }
    return 0;
}

bool setVbValue(QCheckBox* box, int value) {
    switch (value) {
        case 0:
            box->setCheckState(Qt::Unchecked);
            return true;
        case 1:
            box->setCheckState(Qt::Checked);
            return true;
        case 2:
            // Made tristate so that later clicks cycle through all three states.
            box->setTristate(true);
            box->setCheckState(Qt::PartiallyChecked);
            return true;
        default:
            // Any other value leaves the box untouched and reports false.
            return false;
    }
}

namespace {

class CheckBoxAccessible : public QAccessibleWidget {
public:
    explicit CheckBoxAccessible(QCheckBox* box) : QAccessibleWidget(box, QAccessible::CheckBox) {}

    QString text(QAccessible::Text kind) const override {
        // Qt names a box without a name of its own after the frame around it; a box reads
        // as its own caption.
        if (kind == QAccessible::Name) {
            const QString own = box()->accessibleName();
            return own.isEmpty() ? labelCaption(box()->text()) : own;
        }
        return QAccessibleWidget::text(kind);
    }
    QAccessible::State state() const override {
        QAccessible::State state = QAccessibleWidget::state();
        state.checkable = true;
        // Qt counts a grayed box as checked, the attribute run as "leave as it is".
        state.checked = box()->checkState() == Qt::Checked;
        // A grayed box thus reports only checkStateMixed, never checked.
        state.checkStateMixed = box()->checkState() == Qt::PartiallyChecked;
        return state;
    }
    QStringList actionNames() const override {
        return QStringList{toggleAction()} + QAccessibleWidget::actionNames();
    }
    void doAction(const QString& action) override {
        if (action == toggleAction() || action == pressAction()) {
            // click() toggles the box and emits its signals as a user's click would, so the
            // program reacts the same way.
            box()->click();
        } else {
            QAccessibleWidget::doAction(action);
        }
    }

private:
    QCheckBox* box() const { return static_cast<QCheckBox*>(object()); }
};

QAccessibleInterface* checkBoxAccessible(const QString&, QObject* object) {
    if (auto* box = qobject_cast<QCheckBox*>(object)) {
        return new CheckBoxAccessible(box);
    }
    return nullptr;
}

}  // namespace

void describeCheckBoxesByTheirState() {
    // The static's initializer runs once per process, so repeated calls install the factory only
    // once.
    static const bool installed = [] {
        QAccessible::installFactory(checkBoxAccessible);
        return true;
    }();
    (void)installed;
}

QString labelCaption(const QString& stored) {
    QString shown;
    shown.reserve(stored.size());
    for (qsizetype i = 0; i < stored.size(); ++i) {
        // "&&" gives one "&" and a lone "&" is dropped while the next character is kept: "Save &&
        // E&xit" becomes "Save & Exit"; a trailing "&" vanishes.
        if (stored.at(i) == QLatin1Char('&')) {
            if (i + 1 < stored.size() && stored.at(i + 1) == QLatin1Char('&')) {
                shown += QLatin1Char('&');
                ++i;
            }
            continue;
        }
        shown += stored.at(i);
    }
    return shown;
}

void selectAllOnFocus(QLineEdit* box) {
    // Selects at once and again after pending events, since the mouse press that gave focus may
    // place the cursor after this call; the later selection is skipped if focus has moved on.
    box->setSelection(0, static_cast<int>(box->text().size()));
    QMetaObject::invokeMethod(
        box,
        [box] {
            if (box->hasFocus()) {
                box->selectAll();
            }
        },
        Qt::QueuedConnection);
}

bool leavesForGood(const QEvent* event) {
    if (event->type() != QEvent::FocusOut) {
        return false;
    }
    const Qt::FocusReason reason = static_cast<const QFocusEvent*>(event)->reason();
    // Focus lost to another window or to a popup such as a menu comes back to this widget, so it
    // does not count as leaving.
    return reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason;
}

void leaveKeepingTheClick(const QEvent* event, const std::function<void()>& rule) {
    const bool byPress = event->type() == QEvent::FocusOut &&
                         static_cast<const QFocusEvent*>(event)->reason() == Qt::MouseFocusReason;
    const QPointer<QAbstractButton> pressed =
        byPress ? qobject_cast<QAbstractButton*>(QApplication::focusWidget()) : nullptr;
    rule();
    if (!pressed) {
        return;
    }
    QMetaObject::invokeMethod(
        pressed,
        [pressed] {
            // A button still shown down while the left button is no longer held never got its
            // release; this lifts it and clicks it, so the press the user made still acts.
            if (pressed && pressed->isDown() &&
                !(QGuiApplication::mouseButtons() & Qt::LeftButton)) {
                pressed->setDown(false);
                pressed->click();
            }
        },
        Qt::QueuedConnection);
}

}  // namespace mainwindow
