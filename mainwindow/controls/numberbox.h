// The rules of the numeric text boxes, in the mode panels and the dialogs alike: only digits
// get in, and a box left empty or out of range is repaired to a value its reader accepts.
#pragma once

#include <QString>
#include <QValidator>

#include <span>

class QLineEdit;

namespace mainwindow {

struct Controls;

// The repair a numeric box gets when it is left: its text when empty, its lower bound (for
// the crop count: the value 0 alone is repaired) and its upper bound (0: none).
struct NumberBoxRule {
    QLineEdit* Controls::*box;
    const char* empty;
    double minimum;
    bool onlyZeroIsLow;
    double maximum;
};

// Only the digits of whatever reaches a numeric box, typed, pasted or dropped alike, and no
// more of them than `most` (0: any number): a "-1" pasted into a position becomes "1" as it
// would had it been typed. Of digits that find no room, those put in last go, as typing into
// a full box puts nothing in.
class DigitsOnly : public QValidator {
public:
    DigitsOnly(int most, QObject* parent) : QValidator(parent), most_(most) {}
    State validate(QString& input, int& position) const override;

private:
    int most_;
};

// Gives `box` the digits rule with room for `most` digits. The box's own length limit goes:
// it would cut a pasted " 100" or "-100" to three characters before the rule drops the blank
// or the sign, and leave "10".
void keepDigitsOnly(QLineEdit* box, int most);

// The text a numeric box holds after its repair: what the transforms read, so that a value
// typed but not yet repaired (the box still has the focus) never reaches a name.
QString repairedText(const QString& text, const NumberBoxRule& rule);

// The rules of the mode panels' numeric boxes.
std::span<const NumberBoxRule> modeNumberBoxes();
// The repaired text of one of the mode panels' numeric boxes (the box's own text for any other
// box).
QString numberBoxText(const Controls& ui, const QLineEdit* box);

}  // namespace mainwindow
