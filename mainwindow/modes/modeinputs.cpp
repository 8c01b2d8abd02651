/*
 * Turns the mode tabs' controls into plain ModeInputs values, and those values into the mode share
 * of the options snapshot. The table of mode option boxes is expanded from the QUENZA_OPTION rows
 * of keys.def. readModeInputs walks that table to fill `boxes`, someBoxTicked counts the boxes
 * that a tab rule names, and setBoxFields copies each row's box into the snapshot field that the
 * row names. Among these functions, only readModeInputs reads controls, so modeOptions can run on
 * inputs that a test builds by hand.
 */
#include "mainwindow/modes/modeinputs.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QRadioButton>

#include <algorithm>

#include "mainwindow/controls/controls.h"
#include "mainwindow/controls/numberbox.h"
#include "mainwindow/widgets/widgetvalues.h"
#include "platform/text/numberrules.h"

namespace mainwindow {

namespace {

// How a mode option's box gives its snapshot value: the rule column of settings/keys/keys.def.
enum class OptionRule {
    Ticked,    // true when the box holds 1 (a grayed box is not ticked)
    NotClear,  // true for any value but 0
};

// The rule is chosen at compile time from the row. For example, a grayed box holding 2 gives false
// under Ticked and true under NotClear.
template <OptionRule rule>
bool optionValue(int value) {
    return rule == OptionRule::Ticked ? value == 1 : value != 0;
}

// clang-format off
constexpr ModeOptionBox kBoxes[] = {
#define QUENZA_OPTION(key, kind, fallback, stretch, position, control, counted, ...) \
    {#control, &Controls::control, CountedBy::counted},
#include "settings/keys/keys.def"
};
// clang-format on

// The snapshot fields of the boxes whose rows name one; a box the inputs lack leaves its field
// at the snapshot's default.
void setBoxFields(engine::Options& options, const ModeInputs& in) {
// Through __VA_OPT__ this expands only for rows that carry a rule and a field after the state
// column, so other rows set nothing. The constFind check leaves the field at its default when
// `boxes` lacks the name.
#define QUENZA_FIELD(control, rule, field)                               \
    if (const auto value = in.boxes.constFind(QStringLiteral(#control)); \
        value != in.boxes.constEnd()) {                                  \
        options.field = optionValue<OptionRule::rule>(*value);           \
    }
#define QUENZA_OPTION(key, kind, fallback, stretch, position, control, counted, container, \
                      caption, left, top, width, height, state, ...)                       \
    __VA_OPT__(QUENZA_FIELD(control, __VA_ARGS__))
#include "settings/keys/keys.def"
#undef QUENZA_FIELD
}

// The index of the chosen button of an option group; -1 when none is chosen.
template <size_t N>
int chosenIndex(const std::array<QRadioButton*, N>& group) {
    // The buttons are scanned in group order and the first checked one wins. In a group where none
    // is checked, the result is -1.
    for (size_t index = 0; index < N; ++index) {
        if (group[index]->isChecked()) {
            return static_cast<int>(index);
        }
    }
    return -1;
}

}  // namespace

std::span<const ModeOptionBox> modeOptionBoxes() {
    return kBoxes;
}

bool someBoxTicked(const ModeInputs& in, CountedBy rule) {
    // A box counts when its rule matches and its value is not 0, so a grayed box (2) counts as
    // well. A name missing from `boxes` reads as 0 through QHash::value.
    return std::ranges::any_of(kBoxes, [&in, rule](const ModeOptionBox& box) {
        return box.counted == rule && in.boxes.value(QString::fromLatin1(box.name)) != 0;
    });
}

ModeInputs readModeInputs(const Controls& ui) {
    // Pairs each number box's raw text with numberBoxText's repaired form. The rules can then
    // judge what is being typed, while modeOptions reads only the repaired text.
    const auto number = [&ui](const QLineEdit* box) {
        return NumberInput{box->text(), numberBoxText(ui, box)};
    };
    ModeInputs in;
    in.processFilename = vbValue(ui.chkProcessFilename);
    in.processFileExt = vbValue(ui.chkProcessFileExt);

    in.replaceSingle = ui.optReplaceSingle->isChecked();
    in.replaceBatch = ui.optReplaceBatch->isChecked();
    in.find = ui.txtFind->text();
    in.replace = ui.txtReplace->text();
    in.caseSensitive = vbValue(ui.chkCaseSensitive);
    in.swapMode = vbValue(ui.chkReplaceMode);
    in.replaceStart = number(ui.txtReplaceStart);
    in.replaceCount = number(ui.txtReplaceCount);

    in.case1 = chosenIndex(ui.Case1());
    in.case2 = chosenIndex(ui.Case2());

    in.attribAttributes = ui.optAttrib_Attributes->isChecked();
    in.attribDate = ui.optAttrib_Date->isChecked();
    in.attributes = {vbValue(ui.chkR), vbValue(ui.chkH), vbValue(ui.chkS), vbValue(ui.chkA)};

    in.add = ui.optAdd->isChecked();
    in.crop = ui.optCrop->isChecked();
    in.addText = ui.txtAdd->text();
    in.addPos = number(ui.txtAddPos);
    in.addFromEnd = ui.optAddEnding->isChecked();
    in.cropPos = number(ui.txtCropPos);
    in.cropNumber = number(ui.txtCropNumber);
    in.cropFromEnd = ui.optCropEnding->isChecked();

    in.enumNumbering = ui.chkEnumTab_Enum->isChecked();
    in.enumNormalize = ui.chkEnumTab_Normalize->isChecked();
    in.enumFormat = ui.txtEnumFormat->text();
    in.enumStart = number(ui.txtEnumStart);
    in.enumStep = number(ui.txtEnumStep);
    in.enumZeros = number(ui.txtEnumZeros);
    in.normalizeWidth = number(ui.txtNormalize);

    in.formatFormat = ui.chkFormatTab_Format->isChecked();
    in.formatDetect = ui.chkFormatTab_Detect->isChecked();
    in.format = ui.txtFormat->text();
    in.formatParts = ui.txtFormatParts->text();

    in.mp3Format = ui.txtMp3Format->text();

    // Every box that the keys.def rows list is read through its member pointer. It is stored under
    // its control name, the same key that setBoxFields and someBoxTicked look up.
    for (const ModeOptionBox& box : kBoxes) {
        in.boxes.insert(QString::fromLatin1(box.name), vbValue(ui.*box.box));
    }
    return in;
}

engine::Options modeOptions(const ModeInputs& in, runs::NamingMode mode) {
    engine::Options options;
    // The row-driven fields are set first, so a field that is also assigned by hand below ends up
    // with the hand-set value.
    setBoxFields(options, in);
    // Only a box holding 1 selects the part; a grayed scope box (2) leaves it out.
    options.scope.processFilename = in.processFilename == 1;
    options.scope.processFileExt = in.processFileExt == 1;
    options.replace.find = in.find;
    options.replace.replace = in.replace;
    options.replace.caseSensitive = in.caseSensitive;
    options.replace.swapMode = in.swapMode;
    // Within the 16-bit range the boxes were designed for.
    options.replace.start = platform::boxNumberAs<qint16>(in.replaceStart.repaired);
    options.replace.count = platform::boxNumberAs<qint16>(in.replaceCount.repaired);
    // No chosen button counts as the first, "No Change".
    options.caseOptions.case1 = std::max(in.case1, 0);
    options.caseOptions.case2 = std::max(in.case2, 0);
    options.addCrop.crop = in.crop;
    options.addCrop.add = in.addText;
    options.addCrop.addPos = in.addPos.repaired;
    options.addCrop.addFromEnd = in.addFromEnd;
    options.addCrop.cropPos = in.cropPos.repaired;
    options.addCrop.cropNumber = in.cropNumber.repaired;
    options.addCrop.cropFromEnd = in.cropFromEnd;
    options.enumeration.normalize = in.enumNormalize;
    options.enumeration.format = in.enumFormat;
    options.enumeration.start = in.enumStart.repaired;
    options.enumeration.step = in.enumStep.repaired;
    options.enumeration.zeros = in.enumZeros.repaired;
    options.enumeration.normalizeWidth = in.normalizeWidth.repaired;
    options.format.pattern = in.format;
    options.format.partsPattern = in.formatParts;
    // This is true only when the Format mode is picked, so a ticked Format box left over on
    // another tab does not reach the transforms.
    options.format.formatFilenameSelected = mode == runs::NamingMode::Format && in.formatFormat;
    options.mp3.pattern = in.mp3Format;
    return options;
}

}  // namespace mainwindow
