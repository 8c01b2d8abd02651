// The room a button's style leaves for its picture and caption, and what they take there: a
// caption shows whole where the second is no larger than the first.
#pragma once

#include <QAbstractButton>
#include <QCheckBox>
#include <QRadioButton>
#include <QStyle>
#include <QStyleOptionButton>

namespace testsupport {

inline int contentsWidth(const QAbstractButton* button) {
    QStyleOptionButton option;
    option.initFrom(button);
    const QStyle::SubElement contents =
        qobject_cast<const QCheckBox*>(button)      ? QStyle::SE_CheckBoxContents
        : qobject_cast<const QRadioButton*>(button) ? QStyle::SE_RadioButtonContents
                                                    : QStyle::SE_PushButtonContents;
    return button->style()->subElementRect(contents, &option, button).width();
}

inline int captionWidth(const QAbstractButton* button) {
    const int text = button->fontMetrics().size(Qt::TextShowMnemonic, button->text()).width();
    return button->icon().isNull() ? text : text + button->iconSize().width() + 4;
}

}  // namespace testsupport
