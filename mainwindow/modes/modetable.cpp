/*
 * Holds the table of mode tabs and the per-tab rules the window asks about: which naming mode the
 * inputs select, whether folders and the name scope are allowed, which control takes the focus,
 * and what blocks a rename. Each row pairs a key and caption with a frame member pointer and plain
 * function pointers, so a tab's rules are picked without virtual calls. ModePanels looks up a row
 * by key through modeTab and calls its functions with the current ModeInputs. A second table maps
 * mode words to the tab, and the option control where there is one, that each word goes with.
 */
#include "mainwindow/modes/modetable.h"

#include <algorithm>
#include <array>
#include <optional>
#include <string>

#include "engine/patterns/tokens.h"
#include "engine/transforms/caseconvert.h"
#include "mainwindow/widgets/widgetvalues.h"
#include "platform/text/numberrules.h"
#include "settings/conversions.h"
#include "settings/keys/controlsink.h"

namespace mainwindow {

namespace {

// Whether the text holds a token that names a value (part markers and "<\>" do not), matched
// as the expansions match it: a pattern the check lets through is one whose tokens expand.
template <class Source>
bool containsValueToken(const QString& text, std::span<const engine::PatternToken<Source>> tokens) {
    // Tokens of any role other than Value, such as part markers, are skipped, so a pattern holding
    // only markers has no value token here.
    for (const engine::PatternToken<Source>& token : tokens) {
        if (token.role == engine::TokenRole::Value && engine::holdsToken(text, token.token)) {
            return true;
        }
    }
    return false;
}

// Builds the marker text for a number; 3 gives "<%3>".
std::string partMarker(int number) {
    return "<%" + std::to_string(number) + ">";
}

// A format pattern is usable when it holds a named token or a part marker that the parts
// pattern defines, and the parts pattern defines no marker twice and never uses "<%0>".
bool formatPatternUsable(const QString& pattern, const QString& parts) {
    // The loop stops at the first number from 1 to 9 whose marker is held by both the pattern and
    // the parts.
    bool found = containsValueToken(pattern, engine::formatTokens());
    bool partsUsed = false;
    for (int number = 1; number <= 9 && !partsUsed; ++number) {
        partsUsed = engine::holdsToken(pattern, partMarker(number)) &&
                    engine::holdsToken(parts, partMarker(number));
    }
    // Once a marker is shared, the result rests on the parts alone: any marker from <%1> to <%9>
    // found twice there refuses, even when the pattern holds a value token. Parts "<%1>-<%1>" with
    // pattern "<%1>" is therefore refused.
    if (partsUsed) {
        found = true;
        for (int number = 1; number <= 9; ++number) {
            // A marker holds no letter: an exact search matches it as the expansion does.
            const std::string text = partMarker(number);
            const QLatin1StringView marker(text);
            const qsizetype first = parts.indexOf(marker);
            // Searching again past the end of the first match; a second hit is a duplicate.
            if (first >= 0 && parts.indexOf(marker, first + marker.size()) >= 0) {
                found = false;
            }
        }
    }
    // A "<%0>" in the parts refuses whatever was found before.
    if (engine::holdsToken(parts, partMarker(0))) {
        found = false;
    }
    return found;
}

// A rule for tabs whose answer does not depend on the inputs.
bool always(const ModeInputs&) {
    return true;
}

bool never(const ModeInputs&) {
    return false;
}

// For tabs with no control to focus.
QWidget* noFocus(const Controls&) {
    return nullptr;
}

// Picks a fixed naming mode whatever the inputs; as a template argument the mode still lets the
// function fit a plain function pointer in the table.
template <runs::NamingMode mode>
runs::NamingMode only(const ModeInputs&) {
    return mode;
}

// ---- Replace ----

bool replaceBlocks(const ModeInputs& in) {
    // A single replace blocks with an empty search, or when the replacement equals it, compared
    // with or without case as set: find "a" with replace "A" blocks only when matching ignores
    // case.
    if (in.replaceSingle) {
        if (in.find.isEmpty()) {
            return true;
        }
        return in.caseSensitive != 0 ? in.find == in.replace
                                     : engine::equalIgnoringCase(in.find, in.replace);
    }
    return false;  // batch: the list is not examined
}

QWidget* replaceFocus(const Controls& ui) {
    // Only the single-replace option has a field to focus.
    return ui.optReplaceSingle->isChecked() ? ui.txtFind : nullptr;
}

runs::NamingMode replaceNaming(const ModeInputs& in) {
    return in.replaceBatch ? runs::NamingMode::BatchReplace : runs::NamingMode::Replace;
}

// ---- Case ----

bool caseBlocks(const ModeInputs& in) {
    // Blocks only when neither case setting is chosen and no case box is ticked.
    return in.case1 == 0 && in.case2 == 0 && !someBoxTicked(in, CountedBy::Case);
}

// ---- Enum ----

bool enumUsesNameScope(const ModeInputs& in) {
    // Numbering greys the filename and extension boxes, while normalizing keeps them.
    return !in.enumNumbering;
}

bool enumBlocks(const ModeInputs& in) {
    if (in.enumNumbering) {
        const QString& pattern = in.enumFormat;
        // Numbering needs a format holding <ENUM>, a start, a step of at least 1 and a width text.
        if (pattern.isEmpty() || !engine::holdsToken(pattern, "<ENUM>") ||
            in.enumStart.text.isEmpty() || in.enumStep.text.isEmpty() ||
            platform::vbVal(in.enumStep.text) < 1 || in.enumZeros.text.isEmpty()) {
            return true;
        }
        // The box admits digits only; a pasted or stored text that is no whole number blocks
        // like a zero width. Applies also while the automatic width greys the box.
        const std::optional<qint16> zeros = settings::toInt16(in.enumZeros.text);
        return !zeros || *zeros == 0;
    }
    if (in.enumNormalize) {
        // Normalizing needs only a width text.
        return in.normalizeWidth.text.isEmpty();
    }
    // With neither option chosen, nothing blocks.
    return false;
}

QWidget* enumFocus(const Controls& ui) {
    return ui.chkEnumTab_Enum->isChecked()        ? ui.txtEnumFormat
           : ui.chkEnumTab_Normalize->isChecked() ? ui.txtNormalize
                                                  : nullptr;
}

runs::NamingMode enumNaming(const ModeInputs& in) {
    return in.enumNumbering ? runs::NamingMode::Enum : runs::NamingMode::Normalize;
}

// ---- Space ----

bool spaceBlocks(const ModeInputs& in) {
    return !someBoxTicked(in, CountedBy::Space);
}

// ---- Attributes and dates ----

bool attribDirsAllowed(const ModeInputs& in) {
    // Choosing the date option refuses folders; the attributes option allows them.
    return !in.attribDate;
}

bool attribBlocks(const ModeInputs& in) {
    if (in.attribAttributes) {
        // Blocks only when every attribute value is 2, and a single other value lets the run
        // through; an empty list also blocks, since all_of holds for it.
        return std::ranges::all_of(in.attributes, [](int value) { return value == 2; });
    }
    if (in.attribDate) {
        return !someBoxTicked(in, CountedBy::Dates);
    }
    return false;
}

QWidget* attribFocus(const Controls& ui) {
    // Always the first attribute box.
    return ui.chkR;
}

// ---- Add and crop ----

bool addCropBlocks(const ModeInputs& in) {
    // Add needs text and a position of 0 or more.
    if (in.add) {
        return in.addText.isEmpty() || in.addPos.text.isEmpty() ||
               platform::vbVal(in.addPos.text) < 0;
    }
    // Any choice other than add is checked as crop: it needs a non-zero count and a position of 0
    // or more, so a count of "0" or a position of "-1" blocks.
    const QString& number = in.cropNumber.text;
    const QString& position = in.cropPos.text;
    return number.isEmpty() || platform::vbVal(number) == 0 || position.isEmpty() ||
           platform::vbVal(position) < 0;
}

QWidget* addCropFocus(const Controls& ui) {
    return ui.optAdd->isChecked()    ? ui.txtAdd
           : ui.optCrop->isChecked() ? ui.txtCropNumber
                                     : nullptr;
}

// ---- Mp3 ----

bool mp3Blocks(const ModeInputs& in) {
    // Needs at least one value token from the mp3 token list; part markers alone do not count.
    return in.mp3Format.isEmpty() || !containsValueToken(in.mp3Format, engine::mp3Tokens());
}

QWidget* mp3Focus(const Controls& ui) {
    return ui.txtMp3Format;
}

// ---- Format ----

bool formatFormats(const ModeInputs& in) {
    // Serves as both the folders rule and the name-scope rule, so choosing file-type detection
    // refuses both.
    return !in.formatDetect;
}

bool formatBlocks(const ModeInputs& in) {
    if (in.formatFormat) {
        return in.format.isEmpty() || !formatPatternUsable(in.format, in.formatParts);
    }
    return false;  // file-type detection needs no input
}

QWidget* formatFocus(const Controls& ui) {
    if (ui.chkFormatTab_Format->isChecked()) {
        return ui.txtFormat;
    }
    // Detection focuses its keep-extension box.
    return ui.chkFormatTab_Detect->isChecked() ? ui.chkFileDetect_KeepExt : nullptr;
}

runs::NamingMode formatNaming(const ModeInputs& in) {
    return in.formatDetect ? runs::NamingMode::DetectType : runs::NamingMode::Format;
}

using runs::NamingMode;

// clang-format off
constexpr ModeTab kModeTabs[] = {
// key        caption                  frame                         naming                       dirs allowed       name scope         focus          blocks         files only  tag library  attribute run
{"Replace",  "Find && Replace",       &Controls::frmFindReplace,    replaceNaming,               always,            always,            replaceFocus,  replaceBlocks, false,      false,       false},
{"Case",     "Convert Case",          &Controls::frmConvertCase,    only<NamingMode::Case>,      always,            never,             noFocus,       caseBlocks,    false,      false,       false},
{"Enum",     "Enum",                  &Controls::frmEnum,           enumNaming,                  always,            enumUsesNameScope, enumFocus,     enumBlocks,    false,      false,       false},
{"misc",     "Space",                 &Controls::frmMisc,           only<NamingMode::Misc>,      always,            never,             noFocus,       spaceBlocks,   false,      false,       false},
{"Attrib",   "Attributes && Date",    &Controls::frmSetAttributes,  only<NamingMode::None>,      attribDirsAllowed, never,             attribFocus,   attribBlocks,  false,      false,       true},
{"AddCrop",  "Add && Crop",           &Controls::frmAddCrop,        only<NamingMode::AddCrop>,   always,            always,            addCropFocus,  addCropBlocks, false,      false,       false},
{"Mp3",      "Mp3",                   &Controls::frmMp3Tag,         only<NamingMode::Mp3>,       never,             never,             mp3Focus,      mp3Blocks,     true,       true,        false},
{"Format",   "Format",                &Controls::frmFormat,         formatNaming,                formatFormats,     formatFormats,     formatFocus,   formatBlocks,  false,      false,       false},
};
// The table must hold exactly as many tabs as the settings count.
static_assert(static_cast<int>(std::size(kModeTabs)) == settings::kModeTabCount);

// Each word names a tab and, where that tab has a choice, the option control it goes with; null
// means the tab alone decides.
constexpr ModeWord kModeWords[] = {
// word              option                             tab
{"modecase",         nullptr,                           "Case"},
{"modereplace",      &Controls::optReplaceSingle,       "Replace"},
{"modebatchreplace", &Controls::optReplaceBatch,        "Replace"},
{"modeenum",         &Controls::chkEnumTab_Enum,        "Enum"},
{"modenormalize",    &Controls::chkEnumTab_Normalize,   "Enum"},
{"modeformat",       &Controls::chkFormatTab_Format,    "Format"},
{"modefiletype",     &Controls::chkFormatTab_Detect,    "Format"},
{"modedate",         &Controls::optAttrib_Date,         "Attrib"},
{"modeattrib",       &Controls::optAttrib_Attributes,   "Attrib"},
{"modemp3",          nullptr,                           "Mp3"},
{"modespace",        nullptr,                           "misc"},
{"modeadd",          &Controls::optAdd,                 "AddCrop"},
{"modecrop",         &Controls::optCrop,                "AddCrop"},
};
// clang-format on

}  // namespace

std::span<const ModeTab> modeTabs() {
    return kModeTabs;
}

const ModeTab* modeTab(const QString& key) {
    // A linear search over the eight rows; a key with no row gives null.
    for (const ModeTab& tab : kModeTabs) {
        if (key == QLatin1String(tab.key)) {
            return &tab;
        }
    }
    return nullptr;
}

runs::NamingMode namingMode(const QString& tabKey, const ModeInputs& inputs) {
    const ModeTab* tab = modeTab(tabKey);
    // With no tab, the mode is None.
    return tab ? tab->naming(inputs) : runs::NamingMode::None;
}

std::span<const ModeWord> modeWords() {
    return kModeWords;
}

int modeTabPosition(const QString& key) {
    const ModeTab* tab = modeTab(key);
    // The 1-based position in the table, or 0 for an unknown key: "Enum" gives 3.
    return tab ? static_cast<int>(tab - kModeTabs) + 1 : 0;
}

}  // namespace mainwindow
