/*
 * Holds the repair rules of the mode panels' numeric boxes and the digits-only validator.
 * keepDigitsOnly fits a box with the validator, which trims every input to digits. numberBoxText
 * finds a box among the rules by its member pointer and hands back its repaired text.
 */
#include "mainwindow/controls/numberbox.h"

#include <QLineEdit>

#include <algorithm>

#include "mainwindow/controls/controls.h"
#include "platform/text/numberrules.h"

namespace mainwindow {

namespace {

// clang-format off
constexpr NumberBoxRule kNumberBoxes[] = {
    // box                          empty  minimum  only 0  maximum
    {&Controls::txtReplaceStart,    "0",   0,       false,  0},
    {&Controls::txtReplaceCount,    "0",   0,       false,  0},
    {&Controls::txtAddPos,          "0",   0,       false,  0},
    {&Controls::txtCropPos,         "0",   0,       false,  0},
    {&Controls::txtCropNumber,      "1",   1,       true,   0},
    {&Controls::txtEnumStart,       "0",   0,       false,  999999999},
    {&Controls::txtEnumStep,        "1",   1,       false,  999999},
    {&Controls::txtEnumZeros,       "0",   0,       false,  32},
    {&Controls::txtNormalize,       "0",   0,       false,  99},
};
// clang-format on

}  // namespace

// Keeps only the digits, moving the caret back once for each dropped character before it; the
// result is always Acceptable, so input is trimmed and never refused.
QValidator::State DigitsOnly::validate(QString& input, int& position) const {
    QString digits;
    digits.reserve(input.size());
    int caret = position;
    for (int i = 0; i < input.size(); ++i) {
        if (input.at(i) >= u'0' && input.at(i) <= u'9') {
            digits += input.at(i);
        } else if (i < position) {
            --caret;
        }
    }
    if (most_ > 0 && digits.size() > most_) {
        // What was put in last ends at the caret.
        const int excess = static_cast<int>(digits.size()) - most_;
        // With most 3, pasting "345" at the end of "12" gives "12345" with the caret at 5: excess
        // 2, both removed before the caret, leaving "123" with the caret at 3. When fewer digits
        // than the excess stand before the caret, truncate cuts the rest from the end.
        const int beforeCaret = std::min(excess, caret);
        digits.remove(caret - beforeCaret, beforeCaret);
        caret -= beforeCaret;
        digits.truncate(most_);
        caret = std::min(caret, most_);
    }
    input = digits;
    position = caret;
    return Acceptable;
}

void keepDigitsOnly(QLineEdit* box, int most) {
    // The validator is a child of the box, so Qt deletes it with the box.
    box->setValidator(new DigitsOnly(most, box));
    // A line edit's own default: no limit the rule does not set itself.
    box->setMaxLength(32767);
}

QString repairedText(const QString& text, const NumberBoxRule& rule) {
    QString repaired = text;
    if (repaired.isEmpty()) {
        repaired = QString::fromLatin1(rule.empty);
    }
    const double value = platform::vbVal(repaired);
    // With onlyZeroIsLow only exactly 0 is replaced; otherwise any value under the minimum is. For
    // example, txtEnumZeros with "40" passes here, then the upper bound makes it "32".
    if (rule.onlyZeroIsLow ? value == 0 : value < rule.minimum) {
        repaired = QString::number(static_cast<qint64>(rule.minimum));
    }
    if (rule.maximum > 0 && platform::vbVal(repaired) > rule.maximum) {
        repaired = QString::number(static_cast<qint64>(rule.maximum));
    }
    return repaired;
}

std::span<const NumberBoxRule> modeNumberBoxes() {
    return kNumberBoxes;
}

QString numberBoxText(const Controls& ui, const QLineEdit* box) {
    for (const NumberBoxRule& rule : kNumberBoxes) {
        // Each rule names a member of Controls; the box's pointer in this window's ui is compared
        // with the given box.
        if (ui.*rule.box == box) {
            return repairedText(box->text(), rule);
        }
    }
    return box->text();
}

}  // namespace mainwindow
