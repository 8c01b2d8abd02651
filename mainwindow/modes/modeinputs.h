// The mode tabs' inputs as plain values: what the rules that enable "Rename!", the choice of
// the naming mode and the options snapshot read. Filled from the controls in one place
// (readModeInputs), so the rules and the snapshot are functions of values that tests give as
// tables, without a window. A check box of a mode option needs no value of its own here: its
// row in settings/keys/keys.def (QUENZA_OPTION) puts it into `boxes`, names the rule that counts it
// and the snapshot field that takes it.
// The Attrib tab's run options are read from their controls by RunController.
#pragma once

#include <QHash>
#include <QString>

#include <array>
#include <span>

#include "engine/options.h"
#include "runs/naming/modes.h"

class QCheckBox;

namespace mainwindow {

struct Controls;

// The tab rule whose "some box is ticked" counts a mode option box: the `counted` column of
// settings/keys/keys.def. None: no rule reads the box.
enum class CountedBy { None, Case, Space, Dates };

// A mode option box as its row gives it.
struct ModeOptionBox {
    const char* name;  // the control
    QCheckBox* Controls::*box;
    CountedBy counted;
};
// In the order of settings/keys/keys.def.
std::span<const ModeOptionBox> modeOptionBoxes();

// A number box: its text as it stands (the rules read it) and as the box's repair leaves it
// (the transforms read that, so a value still being typed never reaches a name unrepaired).
struct NumberInput {
    QString text;
    QString repaired;
};

// Check boxes hold 0, 1 or 2 (grayed); option buttons are chosen or not.
struct ModeInputs {
    int processFilename = 0;
    int processFileExt = 0;

    // Replace
    bool replaceSingle = false;
    bool replaceBatch = false;
    QString find;
    QString replace;
    int caseSensitive = 0;
    int swapMode = 0;
    NumberInput replaceStart;
    NumberInput replaceCount;

    // Case: the index of the chosen button of each group, -1 when none is chosen.
    int case1 = -1;
    int case2 = -1;

    // Attributes and dates
    bool attribAttributes = false;
    bool attribDate = false;
    std::array<int, 4> attributes{};  // Write Protect, Hidden, System, Archive

    // Add and crop
    bool add = false;
    bool crop = false;
    QString addText;
    NumberInput addPos;
    bool addFromEnd = false;
    NumberInput cropPos;
    NumberInput cropNumber;
    bool cropFromEnd = false;

    // Enum
    bool enumNumbering = false;
    bool enumNormalize = false;
    QString enumFormat;
    NumberInput enumStart;
    NumberInput enumStep;
    NumberInput enumZeros;
    NumberInput normalizeWidth;

    // Format
    bool formatFormat = false;
    bool formatDetect = false;
    QString format;
    QString formatParts;

    // Mp3
    QString mp3Format;

    // The mode option boxes (modeOptionBoxes) by control name: 0, 1 or 2 (grayed).
    QHash<QString, int> boxes;
};

// Whether a box that `rule` counts holds anything but 0.
bool someBoxTicked(const ModeInputs& inputs, CountedBy rule);

// The inputs as the controls hold them now; the number boxes also as their repair on leaving
// makes them.
ModeInputs readModeInputs(const Controls& ui);

// The options snapshot's share of the mode tabs' inputs: the boxes' fields by their rows, the
// other values by hand; the window adds the list counts, the settings and the tab caption. `mode`
// is the naming mode the inputs pick.
engine::Options modeOptions(const ModeInputs& inputs, runs::NamingMode mode);

}  // namespace mainwindow
