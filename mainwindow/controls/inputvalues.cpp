/*
 * Answers the settings saver's reads of the window's inputs. Each method finds the control by its
 * stored name in the shared name hash and casts it to the widget kind it reads. It gives an empty
 * optional when the name is unknown or names a control of another kind.
 */
#include "mainwindow/controls/inputvalues.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QRadioButton>
#include <QTimeEdit>

#include "mainwindow/controls/controls.h"
#include "mainwindow/widgets/widgetvalues.h"

namespace mainwindow {

std::optional<int> InputValues::checkValue(const QString& name) const {
    if (const auto* box = control<QCheckBox>(name)) {
        return vbValue(box);
    }
    return std::nullopt;
}

std::optional<QString> InputValues::textValue(const QString& name) const {
    if (const auto* box = control<QLineEdit>(name)) {
        return box->text();
    }
    // An editable combo (a path box) gives its current text; a fixed drop-down list gives nothing.
    if (const auto* combo = control<QComboBox>(name); combo && combo->isEditable()) {
        return combo->currentText();
    }
    return std::nullopt;
}

// Gives the 0-based index of the first checked button, in list order. It gives nothing when no
// button is checked, or when a name that is not a radio button comes before any checked one.
std::optional<int> InputValues::chosenOption(const QStringList& buttons) const {
    for (qsizetype i = 0; i < buttons.size(); ++i) {
        const auto* option = control<QRadioButton>(buttons.at(i));
        if (!option) {
            return std::nullopt;
        }
        if (option->isChecked()) {
            return static_cast<int>(i);
        }
    }
    return std::nullopt;
}

// The strip's 0-based index is made 1-based, so the first tab gives 1.
std::optional<int> InputValues::modeTabPosition() const {
    return ui_.TabStrip->currentIndex() + 1;
}

std::optional<QDate> InputValues::dateValue(const QString& name) const {
    if (const auto* picker = control<QDateEdit>(name)) {
        return picker->date();
    }
    return std::nullopt;
}

std::optional<QTime> InputValues::timeValue(const QString& name) const {
    if (const auto* picker = control<QTimeEdit>(name)) {
        return picker->time();
    }
    return std::nullopt;
}

std::optional<bool> InputValues::showsCheckBox(const QString& name) const {
    // The pickers show no check box of their own; the date and time boxes beside them say
    // whether each part is set.
    if (control<QDateEdit>(name) || control<QTimeEdit>(name)) {
        return false;
    }
    return std::nullopt;
}

}  // namespace mainwindow
