// The mode tabs' inputs as plain values: what the rules that enable "Rename!", the choice of
// the naming mode and most of the options snapshot read. Filled from the controls in one place
// (readModeInputs), so the rules and modeOptions are functions of values that tests give as
// tables, without a window. The detection boxes (ModePanels::namingOptions) and the Attrib
// tab's run options (RunController) are read from their controls elsewhere. A check box option
// that no rule reads needs no value of its own here: its row in settings/keys.def
// (QUENZA_OPTION) takes it straight into `direct`.
#pragma once

#include <QString>

#include <array>

#include "engine/options.h"
#include "runs/modes.h"

namespace mainwindow {

struct Controls;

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
    int exceptionsEnabled = 0;

    // Attributes and dates
    bool attribAttributes = false;
    bool attribDate = false;
    std::array<int, 4> attributes{};  // Write Protect, Hidden, System, Archive
    int dateCreated = 0;
    int dateAccessed = 0;
    int dateModified = 0;

    // Add and crop
    bool add = false;
    bool crop = false;
    QString addText;
    NumberInput addPos;
    bool addFromEnd = false;
    NumberInput cropPos;
    NumberInput cropNumber;
    bool cropFromEnd = false;

    // Space
    int spaceBeginning = 0;
    int spaceEnd = 0;
    int spaceShrink = 0;

    // Enum
    bool enumNumbering = false;
    bool enumNormalize = false;
    QString enumFormat;
    NumberInput enumStart;
    NumberInput enumStep;
    NumberInput enumZeros;
    int enumAutoZeros = 0;
    NumberInput normalizeWidth;

    // Format
    bool formatFormat = false;
    bool formatDetect = false;
    QString format;
    QString formatParts;

    // Mp3
    QString mp3Format;

    // The mode options of the QUENZA_OPTION rows, as the snapshot takes them; the rest of
    // these options is left to modeOptions.
    engine::Options direct;
};

// The inputs as the controls hold them now; the number boxes also as their repair on leaving
// makes them.
ModeInputs readModeInputs(const Controls& ui);

// The options snapshot's share of the mode tabs' inputs: `direct` completed from the other
// values; the window adds the list counts, the settings and the tab caption. `mode` is the
// naming mode the inputs pick.
engine::Options modeOptions(const ModeInputs& inputs, runs::NamingMode mode);

}  // namespace mainwindow
