/*
 * Builds the tables the header declares. The controls come from the rows of controllist.def and
 * the mode option check boxes from settings/keys.def; buildControls merges the two once, on the
 * first call to controlTable, into a creation order that is the Tab order. The other tables are
 * constant arrays handed out as spans. The token pickers' rows are generated from
 * QUENZA_TOKEN_PICKERS, and their entry functions read the engine's token tables.
 */
#include "mainwindow/controltable.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "engine/tokens.h"

namespace mainwindow {

namespace {

// clang-format off
constexpr ControlDef kControls[] = {
#define QUENZA_CONTROL(name, kind, container, caption, left, top, width, height, tip, state, max) \
    {#name, Kind::kind, container, caption, left, top, width, height, tip, state, max},
#include "mainwindow/controllist.def"
#undef QUENZA_CONTROL
};

// Each option row of keys.def becomes a check box named by its control field, with no tooltip and
// no length limit. Only its container, caption, geometry and state are taken; its other fields go
// unused here.
constexpr ControlDef kOptionBoxes[] = {
#define QUENZA_OPTION(key, kind, fallback, stretch, position, control, counted, container, caption, left, top, width, height, state, ...) \
    {#control, Kind::CheckBox, container, caption, left, top, width, height, "", state, 0},
#include "settings/keys.def"
};
// clang-format on

// Whether `a` comes before `b` as the eye reads a container: an upper line first, and on one
// line (middles less than half a box apart) the left one first.
bool readsBefore(const ControlDef& a, const ControlDef& b) {
    // The middles are compared in twips: more than 120 apart (8 pixels) means different lines. For
    // example, tops 240 and 300 with height 255 give middles 367 and 427, 60 apart: one line, so
    // the left box reads first.
    const int middleA = a.top + a.height / 2;
    const int middleB = b.top + b.height / 2;
    if (std::abs(middleA - middleB) > 120) {
        return middleA < middleB;
    }
    return a.left < b.left;
}

// Container names are compared as text, not as pointers, since the two .def files give separate
// literals.
bool sameContainer(const ControlDef& a, const ControlDef& b) {
    return std::strcmp(a.container, b.container) == 0;
}

// The rows of controllist.def with each mode option box among its container's rows: after the
// last one it reads after, else before the first, else right after the container itself. The
// creation order is the order of the Tab key.
std::vector<ControlDef> buildControls() {
    std::vector<ControlDef> rows(std::begin(kControls), std::end(kControls));
    std::vector<ControlDef> boxes(std::begin(kOptionBoxes), std::end(kOptionBoxes));
    // Sorted stably by top, then left. Each box, once inserted, becomes a row that later boxes are
    // placed against, so boxes on one line go in from left to right.
    std::ranges::stable_sort(boxes, [](const ControlDef& a, const ControlDef& b) {
        return a.top != b.top ? a.top < b.top : a.left < b.left;
    });
    const auto indexOf = [&rows](auto&& fits) -> std::ptrdiff_t {
        const auto found = std::ranges::find_if(rows, fits);
        return found == rows.end() ? -1 : found - rows.begin();
    };
    for (const ControlDef& box : boxes) {
        std::ptrdiff_t place = -1;
        // place ends after the last row of the same container that reads before the box, even if
        // rows that read after it come earlier in the table.
        for (std::size_t row = 0; row < rows.size(); ++row) {
            if (sameContainer(rows[row], box) && readsBefore(rows[row], box)) {
                place = static_cast<std::ptrdiff_t>(row) + 1;
            }
        }
        // No row of the container reads before the box, so it goes in before the container's first
        // row.
        if (place < 0) {
            place = indexOf([&box](const ControlDef& row) { return sameContainer(row, box); });
        }
        // The container has no rows yet, so the box goes right after the container's own row, or
        // at the very end when no row has that name.
        if (place < 0) {
            const std::ptrdiff_t container = indexOf([&box](const ControlDef& row) {
                return std::strcmp(row.name, box.container) == 0;
            });
            place = container < 0 ? static_cast<std::ptrdiff_t>(rows.size()) : container + 1;
        }
        // Inserting shifts the later rows, which is why place is recomputed for every box rather
        // than kept.
        rows.insert(rows.begin() + place, box);
    }
    return rows;
}

// clang-format off

constexpr const char* kReplaceGroup[] = {"optReplaceSingle", "optReplaceBatch"};
// The position of a name in its group array is that option's index.
constexpr const char* kCase1Group[] = {"Case1_0", "Case1_1", "Case1_2", "Case1_3", "Case1_4", "Case1_5", "Case1_6"};
constexpr const char* kCase2Group[] = {"Case2_0", "Case2_1", "Case2_2", "Case2_3", "Case2_4", "Case2_5"};
constexpr const char* kAttribGroup[] = {"optAttrib_Attributes", "optAttrib_Date"};
constexpr const char* kAddCropGroup[] = {"optAdd", "optCrop"};
constexpr const char* kAddBegEndGroup[] = {"optAddBeginning", "optAddEnding"};
constexpr const char* kCropBegEndGroup[] = {"optCropBeginning", "optCropEnding"};
constexpr const char* kEnumTabGroup[] = {"chkEnumTab_Enum", "chkEnumTab_Normalize"};
constexpr const char* kFormatTabGroup[] = {"chkFormatTab_Format", "chkFormatTab_Detect"};

constexpr OptionGroupDef kOptionGroups[] = {
    {"optReplace", kReplaceGroup},
    {"Case1", kCase1Group},
    {"Case2", kCase2Group},
    {"optAttrib", kAttribGroup},
    {"optAddCrop", kAddCropGroup},
    {"optAddBegEnd", kAddBegEndGroup},
    {"optCropBegEnd", kCropBegEndGroup},
    {"chkEnumTab", kEnumTabGroup},
    {"chkFormatTab", kFormatTabGroup},
};

// Each frame appears once and pairs with one option of the groups above.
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

// Directory comes before Free Select, the same order as the work lists in WindowState (0
// Directory, 1 Free Select).
constexpr TabDef kTabs[] = {
// strip                caption                  key
{"TabStripFilemode", "Directory",             "listview"},
{"TabStripFilemode", "Free Select",           "dragdrop"},
};

// Name, Preview and Path are the kBaseColumnCount base columns, so moving a row across the third
// place changes which columns are always shown; Size in Bytes stays last as the hidden one.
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

// The stretch values give the main panel 3 parts against 2 for each of the others.
constexpr PanelDef kPanels[] = {
    {"main", 3},
    {"preview", 2},
    {"selected", 2},
};

// Depth decides the owner: mnuSelAll at depth 2 belongs to mnuSelect, the last depth-1 entry
// before it, which belongs to mnuPopupListview. Parent Dir, Refresh Dir and the separator before
// them start hidden in the tree and list menus; every Free Select entry starts visible.
constexpr MenuDef kMenus[] = {
{0, "mnuPopupTreeview",        "popupTreeview",                          true},
{1,   "mnuTreeviewAdd",          "Add to Free Select",                   true},
{1,   "mnuTreeviewAddRecursive", "Add Directory Contents to Free Select", true},
{1,   "mnuSep1",                 "-",                                    false},
{1,   "mnuTreeviewParentDir",    "Parent Dir",                           false},
{1,   "mnuTreeviewRefresh",      "Refresh Dir",                          false},
{1,   "mnuSep2",                 "-",                                    true},
{1,   "mnuTreeviewCopy",         "Copy Filename",                        true},
{0, "mnuPopupListview",        "popupListview",                          true},
{1,   "mnuListviewOpen",         "Open",                                 true},
{1,   "mnuSep5",                 "-",                                    true},
{1,   "mnuListviewAdd",          "Add Selected to Free Select",          true},
{1,   "mnuSep8",                 "-",                                    true},
{1,   "mnuListviewRename",       "Manual Rename  (F2)",                  true},
{1,   "mnuSep6",                 "-",                                    false},
{1,   "mnuListviewParentDir",    "Parent Dir",                           false},
{1,   "mnuListviewRefresh",      "Refresh Dir",                          false},
{1,   "mnuSep4",                 "-",                                    true},
{1,   "mnuSelect",               "Select",                               true},
{2,     "mnuSelAll",               "All         (Ctrl+A)",               true},
{2,     "mnuSelNone",              "None",                               true},
{2,     "sep10",                   "-",                                  true},
{2,     "mnuSelInvert",            "Invert",                             true},
{2,     "sep11",                   "-",                                  true},
{2,     "mnuSelPreview",           "All with Preview",                   true},
{2,     "mnuSelNoPreview",         "All without Preview",                true},
{1,   "sep7",                    "-",                                    true},
{1,   "mnuListMenu",             "List Files",                           true},
{2,     "mnuListFilenames",        "Copy Filenames",                     true},
{2,     "mnuListPreviews",         "Copy Previews",                      true},
{1,   "mnuSep14",                "-",                                    true},
{1,   "copy0",                   "Copy",                                 true},
{2,     "mnuListviewCopy",         "Filename   (Ctrl+C)",                true},
{2,     "mnuListviewCopyPreview",  "Preview",                            true},
{2,     "mnuListviewCopyPath",     "Path",                               true},
{0, "mnuPopupDragdrop",        "popupDragdrop",                          true},
{1,   "mnuDragdropOpen",         "Open",                                 true},
{1,   "mnuSep9",                 "-",                                    true},
{1,   "mnuDrapDropRename",       "Manual Rename   (F2)",                 true},
{1,   "mnuSep7",                 "-",                                    true},
{1,   "mnuDragdropRemove",       "Remove Selected   (Del)",              true},
{1,   "mnuDragdropClear",        "Clear All   (Shift+Del)",              true},
{1,   "mnuSep3",                 "-",                                    true},
{1,   "mnuFSSel",                "Select",                               true},
{2,     "mnuFsSelAll",             "All        (Ctrl+A)",                true},
{2,     "mnuFsSelNone",            "None",                               true},
{2,     "sep12",                   "-",                                  true},
{2,     "mnuFsSelInvert",          "Invert",                             true},
{2,     "sep13",                   "-",                                  true},
{2,     "mnuFSSelPreview",         "All with Preview",                   true},
{2,     "mnuFSSelNoPreview",       "All without Preview",                true},
{1,   "sep8",                    "-",                                    true},
{1,   "mnuFSListMenu",           "List Files",                           true},
{2,     "mnuFSListFilenames",      "Copy Filenames",                     true},
{2,     "mnuFSListPreviews",       "Copy Previews",                      true},
{1,   "mnuSep15",                "-",                                    true},
{1,   "mnyCopy",                 "Copy",                                 true},
{2,     "mnuDragdropCopy",         "Filename   (Ctrl+C)",                true},
{2,     "mnuDragdropCopyPreview",  "Preview",                            true},
{2,     "mnuDragdropCopyPath",     "Path",                               true},
};

// Each row gives a control a standard style image. The position buttons share one image, and the
// current-date and current-time buttons reuse the refresh image.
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

// Each entry function hands one engine token table to engine::pickerEntries, and kPickers below
// points at them.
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

// Expands QUENZA_TOKEN_PICKERS so that each X(picker, box, entries) becomes a row with the picker
// and box names as strings and the entry function, in start-up fill order.
constexpr TokenPickerDef kPickers[] = {
#define QUENZA_TOKEN_PICKER(picker, box, entries) {#picker, #box, entries},
    QUENZA_TOKEN_PICKERS(QUENZA_TOKEN_PICKER)
#undef QUENZA_TOKEN_PICKER
};
// clang-format on

}  // namespace

// Built on the first call (a function-local static, so the first initialisation is thread-safe)
// and kept for the program's life, so the span stays valid.
std::span<const ControlDef> controlTable() {
    static const std::vector<ControlDef> table = buildControls();
    return table;
}

// Each remaining getter returns a span over a constant array with static storage, so no span
// outlives its data.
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
