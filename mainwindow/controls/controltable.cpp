/*
 * Builds the tables the main window is made from: the control rows of controllist.def with every
 * mode option box of keys.def merged among its container's rows, the option groups with their
 * button names, and fixed tables of frames, tabs, list columns, status panels, menu entries,
 * button icons and token pickers. Every accessor but controlTable returns a span over a constexpr
 * array. controlTable builds its vector on the first call and keeps it in a function-local static,
 * so each span it returns stays valid until the program ends.
 */
#include "mainwindow/controls/controltable.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "engine/patterns/tokens.h"

namespace mainwindow {

namespace {

// clang-format off
constexpr ControlDef kControls[] = {
#define QUENZA_CONTROL(name, kind, container, caption, left, top, width, height, tip, state, max) \
    {#name, Kind::kind, container, caption, left, top, width, height, tip, state, max},
#include "mainwindow/controls/controllist.def"
#undef QUENZA_CONTROL
};

// Whatever kind the key itself has, its box becomes a check box row with no tip and a max of 0;
// the key's own kind column is not used here.
constexpr ControlDef kOptionBoxes[] = {
#define QUENZA_OPTION(key, kind, fallback, stretch, position, control, counted, container, caption, left, top, width, height, state, ...) \
    {#control, Kind::CheckBox, container, caption, left, top, width, height, "", state, 0},
#include "settings/keys/keys.def"
};
// clang-format on

// Whether `a` comes before `b` as the eye reads a container: an upper line first, and on one
// line (middles less than half a box apart) the left one first.
bool readsBefore(const ControlDef& a, const ControlDef& b) {
    // Middles are the vertical centres: a row at top 400, height 300 has middle 550, and a box at
    // top 480, height 255 has middle 607; 57 is not over 120, so the two count as one line and the
    // left edge decides.
    const int middleA = a.top + a.height / 2;
    const int middleB = b.top + b.height / 2;
    if (std::abs(middleA - middleB) > 120) {
        return middleA < middleB;
    }
    return a.left < b.left;
}

// Container names are C strings from separate tables, so they are compared by content; equal
// literals need not share an address.
bool sameContainer(const ControlDef& a, const ControlDef& b) {
    return std::strcmp(a.container, b.container) == 0;
}

// The rows of controllist.def with each mode option box among its container's rows: after the
// last one it reads after, else before the first, else right after the container itself. The
// creation order is the order of the Tab key.
std::vector<ControlDef> buildControls() {
    std::vector<ControlDef> rows(std::begin(kControls), std::end(kControls));
    std::vector<ControlDef> boxes(std::begin(kOptionBoxes), std::end(kOptionBoxes));
    // Boxes go in top first, then left, and the stable sort keeps keys.def order for boxes at the
    // same place; a box inserted earlier is already among the rows when a later box of its
    // container is placed.
    std::ranges::stable_sort(boxes, [](const ControlDef& a, const ControlDef& b) {
        return a.top != b.top ? a.top < b.top : a.left < b.left;
    });
    const auto indexOf = [&rows](auto&& fits) -> std::ptrdiff_t {
        const auto found = std::ranges::find_if(rows, fits);
        return found == rows.end() ? -1 : found - rows.begin();
    };
    for (const ControlDef& box : boxes) {
        std::ptrdiff_t place = -1;
        // Every row is checked and the last match wins, so the box goes after the last row of its
        // container that reads before it, even when that container's rows are not in reading
        // order.
        for (std::size_t row = 0; row < rows.size(); ++row) {
            if (sameContainer(rows[row], box) && readsBefore(rows[row], box)) {
                place = static_cast<std::ptrdiff_t>(row) + 1;
            }
        }
        // Nothing of its container reads before the box, so it goes before the container's first
        // row.
        if (place < 0) {
            place = indexOf([&box](const ControlDef& row) { return sameContainer(row, box); });
        }
        // The container has no rows of its own: the box follows the row that is the container, or
        // goes to the end when no row has that name.
        if (place < 0) {
            const std::ptrdiff_t container = indexOf([&box](const ControlDef& row) {
                return std::strcmp(row.name, box.container) == 0;
            });
            place = container < 0 ? static_cast<std::ptrdiff_t>(rows.size()) : container + 1;
        }
        rows.insert(rows.begin() + place, box);
    }
    return rows;
}

// clang-format off

// The option groups are the QUENZA_GROUP rows of the key table, each with its buttons' names
// in index order (groups of up to eight buttons).
#define QUENZA_NAMES_1(a) #a
#define QUENZA_NAMES_2(a, ...) #a, QUENZA_NAMES_1(__VA_ARGS__)
#define QUENZA_NAMES_3(a, ...) #a, QUENZA_NAMES_2(__VA_ARGS__)
#define QUENZA_NAMES_4(a, ...) #a, QUENZA_NAMES_3(__VA_ARGS__)
#define QUENZA_NAMES_5(a, ...) #a, QUENZA_NAMES_4(__VA_ARGS__)
#define QUENZA_NAMES_6(a, ...) #a, QUENZA_NAMES_5(__VA_ARGS__)
#define QUENZA_NAMES_7(a, ...) #a, QUENZA_NAMES_6(__VA_ARGS__)
#define QUENZA_NAMES_8(a, ...) #a, QUENZA_NAMES_7(__VA_ARGS__)
#define QUENZA_NAMES_PICK(_1, _2, _3, _4, _5, _6, _7, _8, names, ...) names
// The names push the list of helpers along so that the ninth argument of QUENZA_NAMES_PICK is the
// helper for their count: QUENZA_NAMES(a, b, c) becomes QUENZA_NAMES_PICK(a, b, c, QUENZA_NAMES_8,
// ..., QUENZA_NAMES_1), whose ninth is QUENZA_NAMES_3, giving "a", "b", "c".
#define QUENZA_NAMES(...)                                                                  \
    QUENZA_NAMES_PICK(__VA_ARGS__, QUENZA_NAMES_8, QUENZA_NAMES_7, QUENZA_NAMES_6,         \
                      QUENZA_NAMES_5, QUENZA_NAMES_4, QUENZA_NAMES_3, QUENZA_NAMES_2,      \
                      QUENZA_NAMES_1)(__VA_ARGS__)

// Each group's names get an array of their own, named after the key (Case1 gives kCase1Group), so
// the table below can point at it.
#define QUENZA_GROUP(key, kind, fallback, stretch, position, ...) \
    constexpr const char* k##key##Group[] = {QUENZA_NAMES(__VA_ARGS__)};
#include "settings/keys/keys.def"

// A second pass over keys.def pairs each group key's name with the array the pass above made for
// it.
constexpr OptionGroupDef kOptionGroups[] = {
#define QUENZA_GROUP(key, ...) {#key, k##key##Group},
#include "settings/keys/keys.def"
};
#undef QUENZA_NAMES
#undef QUENZA_NAMES_PICK
#undef QUENZA_NAMES_8
#undef QUENZA_NAMES_7
#undef QUENZA_NAMES_6
#undef QUENZA_NAMES_5
#undef QUENZA_NAMES_4
#undef QUENZA_NAMES_3
#undef QUENZA_NAMES_2
#undef QUENZA_NAMES_1

constexpr FrameOptionDef kFrameOptions[] = {
    {"Frame1", "optReplaceSingle"},
    {"Frame4", "optReplaceBatch"},
    {"Frame7", "optAdd"},
    {"Frame5", "optCrop"},
    {"Frame6", "optAttrib_Attributes"},
    {"Frame13", "optAttrib_Date"},
    {"Frame12", "chkEnumTab_Enum"},
    {"frame11", "chkEnumTab_Normalize"},
    {"Frame14", "chkFormatTab_Format"},
    {"Frame10", "chkFormatTab_Detect"},
};

constexpr TabDef kTabs[] = {
// strip                caption                  key
{"TabStripFilemode", "Directory",             "listview"},
{"TabStripFilemode", "Free Select",           "dragdrop"},
};

constexpr ColumnDef kColumns[] = {
    {"Name", "filename"},
    {"Preview", "preview"},
    {"Path", "path"},
    {"Size", "size"},
    {"Changed", "date"},
    {"Attributes", "attrib"},
    {"Extension", "ext"},
    {"Type", "type"},
    {"Size in Bytes", "sizeb"},
};

constexpr PanelDef kPanels[] = {
    {"main", 3},
    {"preview", 2},
    {"selected", 2},
};

constexpr MenuDef kMenus[] = {
#define QUENZA_MENU_ENTRY(depth, type, name, caption, visible) {depth, #name, caption, visible},
#include "mainwindow/controls/menulist.def"
#undef QUENZA_MENU_ENTRY
};

// The icons come from the running QStyle, so their look follows the platform's style.
constexpr PictureDef kPictures[] = {
    {"cmdRefresh", QStyle::SP_BrowserReload},
    {"cmdParentDir", QStyle::SP_FileDialogToParent},
    {"cmdShowDirReq", QStyle::SP_DirOpenIcon},
    {"cmdDragDropAdd", QStyle::SP_FileDialogNewFolder},
    {"cmdDragDropDel", QStyle::SP_DialogDiscardButton},
    {"cmdDragDropClear", QStyle::SP_DialogResetButton},
    {"cmdReplaceGetString", QStyle::SP_FileDialogContentsView},
    {"cmdReplaceGetPosition", QStyle::SP_FileDialogContentsView},
    {"cmdAddGetPosition", QStyle::SP_FileDialogContentsView},
    {"cmdCropGetPosition", QStyle::SP_FileDialogContentsView},
    {"cmdReplaceAdd", QStyle::SP_ArrowDown},
    {"cmdReplaceEdit", QStyle::SP_FileDialogDetailedView},
    {"cmdExceptionsEdit", QStyle::SP_FileDialogDetailedView},
    {"cmdGetCurrentDate", QStyle::SP_BrowserReload},
    {"cmdGetCurrentTime", QStyle::SP_BrowserReload},
    {"cmdExecute", QStyle::SP_DialogApplyButton},
    {"Picture1", QStyle::SP_MessageBoxInformation},
    {"Picture5", QStyle::SP_MessageBoxInformation},
    {"Picture6", QStyle::SP_MessageBoxInformation},
};

QStringList mp3Entries() {
    return engine::pickerEntries(engine::mp3Tokens());
}

QStringList formatEntries() {
    return engine::pickerEntries(engine::formatTokens());
}

// The parts picker offers the part markers of the format picker.
QStringList partEntries() {
    return engine::pickerEntries(engine::formatTokens(), engine::TokenRole::Part);
}

QStringList enumEntries() {
    return engine::pickerEntries(engine::enumTokens());
}

// QUENZA_TOKEN_PICKERS takes the row macro as its argument; each row keeps the picker's and the
// box's names as strings, together with its entries function.
constexpr TokenPickerDef kPickers[] = {
#define QUENZA_TOKEN_PICKER(picker, box, entries) {#picker, #box, entries},
    QUENZA_TOKEN_PICKERS(QUENZA_TOKEN_PICKER)
#undef QUENZA_TOKEN_PICKER
};
// clang-format on

}  // namespace

// Built once, on the first call; every later call returns a span over the same vector.
std::span<const ControlDef> controlTable() {
    static const std::vector<ControlDef> table = buildControls();
    return table;
}

std::span<const OptionGroupDef> optionGroups() {
    return kOptionGroups;
}

std::span<const FrameOptionDef> frameOptions() {
    return kFrameOptions;
}

std::span<const TabDef> tabTable() {
    return kTabs;
}

std::span<const ColumnDef> listColumns() {
    return kColumns;
}

std::span<const PanelDef> statusPanels() {
    return kPanels;
}

std::span<const MenuDef> menuTable() {
    return kMenus;
}

std::span<const PictureDef> pictureTable() {
    return kPictures;
}

std::span<const TokenPickerDef> tokenPickers() {
    return kPickers;
}

}  // namespace mainwindow
