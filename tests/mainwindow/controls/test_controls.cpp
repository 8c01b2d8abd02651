// The window's controls as built from its tables: names, kinds, places, captions, tooltips,
// groups, menus and pickers, and the settings sink that writes into them.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAction>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QStackedWidget>
#include <QStatusBar>
#include <QTabBar>
#include <QTest>
#include <QTimeEdit>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>
#include <QWindow>

#include <algorithm>
#include <functional>
#include <string>

#include "engine/patterns/tokens.h"
#include "mainwindow/controls/controls.h"
#include "mainwindow/controls/controltable.h"
#include "mainwindow/modes/modetable.h"
#include "mainwindow/widgets/gaplabel.h"
#include "mainwindow/widgets/tabstrip.h"
#include "platform/com/com.h"
#include "platform/widgets/listview/listview.h"
#include "tests/mainwindow/captionroom.h"
#include "tests/mainwindow/paletheme.h"
#include "tests/mainwindow/windowsandbox.h"

namespace {

using mainwindow::ControlDef;
using mainwindow::FrmMain;
using mainwindow::Kind;
using testsupport::captionWidth;
using testsupport::contentsWidth;
using testsupport::WindowTest;

// Maps each kind in the control table to the Qt class the window builds for it. The pointer from
// qobject_cast turns into the bool result, so a non-null cast means the object fits. Label and
// Picture both accept a QLabel, and PathBox and DropDownList both accept a QComboBox, told apart
// only by whether it is editable.
bool isOfKind(QObject* object, Kind kind) {
    switch (kind) {
        case Kind::Frame:
            return qobject_cast<QGroupBox*>(object);
        case Kind::Panel:
            // A Panel is any widget whose parent is a QStackedWidget, so it must be a page of a
            // stack; a panel placed anywhere else fails. qobject_cast gives null for a null
            // parent, so a widget with no parent fails as well.
            return qobject_cast<QWidget*>(object) &&
                   qobject_cast<QStackedWidget*>(object->parent());
        case Kind::ModeStack:
            return qobject_cast<QStackedWidget*>(object);
        case Kind::Label:
        case Kind::Picture:
            return qobject_cast<QLabel*>(object);
        case Kind::CheckBox:
            return qobject_cast<QCheckBox*>(object);
        case Kind::Option:
            return qobject_cast<QRadioButton*>(object);
        case Kind::TextBox:
            return qobject_cast<QLineEdit*>(object);
        // An editable combo box is a path box, where the user can type a folder; the same class
        // without editing is a drop-down list.
        case Kind::PathBox: {
            auto* box = qobject_cast<QComboBox*>(object);
            return box && box->isEditable();
        }
        case Kind::DropDownList: {
            auto* box = qobject_cast<QComboBox*>(object);
            return box && !box->isEditable();
        }
        case Kind::DatePicker:
            return qobject_cast<QDateEdit*>(object);
        case Kind::TimePicker:
            return qobject_cast<QTimeEdit*>(object);
        case Kind::PictureButton:
            return qobject_cast<QToolButton*>(object);
        case Kind::Button:
            return qobject_cast<QPushButton*>(object);
        case Kind::TabStrip:
            return qobject_cast<mainwindow::TabStrip*>(object);
        case Kind::ListView:
            return qobject_cast<platform::ListView*>(object);
        case Kind::TreeView:
            return qobject_cast<QTreeWidget*>(object);
        case Kind::StatusBar:
            return qobject_cast<QStatusBar*>(object);
    }
    // Reached only when the kind holds a value that none of the cases above names.
    return false;
}

// Adds nothing to WindowTest; each test gets the fixture's settings sandbox and its load and start
// helpers.
class ControlTableTest : public WindowTest {};

// For each table row, the control must exist under exactly that name, be of the row's kind and
// carry the row's tooltip text. A row with an empty tip therefore expects a control with no
// tooltip.
TEST_F(ControlTableTest, EveryRowIsAControlOfItsKindWithItsTooltip) {
    const auto window = load();
    for (const ControlDef& def : mainwindow::controlTable()) {
        SCOPED_TRACE(def.name);
        QObject* object = window->controlObject(QString::fromUtf8(def.name));
        // ASSERT rather than EXPECT: the lines below dereference the object, so the row stops here
        // when its control is missing.
        ASSERT_NE(object, nullptr);
        EXPECT_EQ(object->objectName(), QString::fromUtf8(def.name));
        EXPECT_TRUE(isOfKind(object, def.kind));
        EXPECT_EQ(qobject_cast<QWidget*>(object)->toolTip(), QString::fromUtf8(def.tip));
    }
}

// A click anywhere in a check box's area toggles it: left of the box, on the caption, and on
// the blank right of a short caption (the attribute boxes are far wider than "R").
TEST_F(ControlTableTest, AClickAnywhereInACheckBoxTogglesIt) {
    const auto window = start();
    int clicked = 0;
    for (const ControlDef& def : mainwindow::controlTable()) {
        // control<QCheckBox> gives null when the name is not a check box. The kind test skips rows
        // of other kinds, and the null test guards the click against a row whose control is of
        // another class.
        auto* box = window->control<QCheckBox>(QString::fromUtf8(def.name));
        // Disabled boxes are skipped because Qt delivers no mouse events to a disabled widget, so
        // a click could never toggle them.
        if (def.kind != Kind::CheckBox || !box || !box->isEnabled()) {
            continue;
        }
        SCOPED_TRACE(def.name);
        // The three points are the left edge at mid-height, the right edge at mid-height and the
        // bottom-right corner. For a box 120 x 21 they are (1,10), (118,10) and (118,20).
        for (const QPoint at :
             {QPoint(1, box->height() / 2), QPoint(box->width() - 2, box->height() / 2),
              QPoint(box->width() - 2, box->height() - 1)}) {
            // Some boxes tick a partner back on; the click itself is what counts.
            const QSignalSpy clicks(box, &QAbstractButton::clicked);
            // The position is in the box's own coordinates. A press and a release land there,
            // which is what makes QAbstractButton emit clicked once.
            QTest::mouseClick(box, Qt::LeftButton, {}, at);
            EXPECT_EQ(clicks.count(), 1) << at.x() << ',' << at.y();
        }
        // Counts only the boxes that were actually clicked, for the guard below.
        ++clicked;
    }
    // Stops the test from passing with nothing checked if a table change skipped nearly every box.
    EXPECT_GT(clicked, 10);
    // The right-edge points prove something only on a wide box. This keeps at least one box wide
    // enough that they land well past its caption.
    EXPECT_GE(window->ui().chkR->width(), 100);
}

// Code reaches controls through typed pointers; a row whose kind and pointer type disagree, or
// a menu the pointers name but the table lacks, would leave a pointer null.
TEST_F(ControlTableTest, EveryTypedPointerFindsItsControl) {
    // Every control the window knows, gathered into a name-to-object map. Controls::fill binds its
    // typed pointers from that map.
    const auto window = load();
    QHash<QString, QObject*> byName;
    for (const QString& name : window->controlNames()) {
        byName.insert(name, window->controlObject(name));
    }
    // A fresh Controls, apart from the window's own. Its fill reports the names it could not bind,
    // so an empty list means every pointer found an object of its type.
    mainwindow::Controls typed;
    EXPECT_EQ(typed.fill(byName), QStringList());
    // The window's own typed pointers must be the very objects the name lookup returns, not copies
    // or stale ones. One check box and one menu are sampled.
    EXPECT_EQ(window->ui().chkFiles, window->control<QCheckBox>(QStringLiteral("chkFiles")));
    EXPECT_EQ(window->ui().mnuPopupTreeview,
              window->control<QMenu>(QStringLiteral("mnuPopupTreeview")));
}

// Everything a mode tab does differently is its row of the mode table: a tab without a row
// would show no frame and validate nothing.
TEST_F(ControlTableTest, EveryModeTabHasAModeRowWithAFrameOfTheModeStack) {
    // Walks the mode strip tab by tab and looks up each tab's key in the mode table.
    const auto window = load();
    auto* strip = window->control<mainwindow::TabStrip>(QStringLiteral("TabStrip"));
    ASSERT_NE(strip, nullptr);
    for (int i = 0; i < strip->count(); ++i) {
        SCOPED_TRACE(strip->tabKey(i).toStdString());
        const mainwindow::ModeTab* row = mainwindow::modeTab(strip->tabKey(i));
        ASSERT_NE(row, nullptr);
        // The row's frame is a pointer to a member of the window's ui, and .* picks that frame out
        // of this window's controls.
        const QWidget* frame = window->ui().*(row->frame);
        // Every mode frame must be a page of the modeFrames stack; otherwise selecting its tab
        // could not show it.
        EXPECT_EQ(frame->parentWidget(), window->ui().modeFrames);
    }
    // With every tab already shown to have a row, equal counts leave no row without a tab, as long
    // as the tab keys differ.
    EXPECT_EQ(mainwindow::modeTabs().size(), static_cast<size_t>(strip->count()));
}

// Labels 13 px high cut the descenders of "g", "p" and "y"; and a box sitting on a label's gap
// ("Zero Padding: [box] Digits") must not cover the text after the gap, whatever the font's
// blank width.
TEST_F(ControlTableTest, LabelsShowTheirWholeTextBesideTheBoxesOnThem) {
    // The table stores places in twips, and the window shows them at 15 twips a pixel.
    const auto window = load();
    for (const ControlDef& def : mainwindow::controlTable()) {
        // Rows over 300 twips (20 px) high are skipped, so only one-line captions are measured
        // against the font.
        if (def.kind != Kind::Label || def.height > 300) {
            continue;
        }
        SCOPED_TRACE(def.name);
        const auto* label = window->control<QLabel>(QString::fromUtf8(def.name));
        // A label shorter than one font line clips the descenders the comment above names.
        EXPECT_GE(label->height(), label->fontMetrics().height());
        // Position check after conversion: left 120 and top 840 twips give (8, 56) px. qRound
        // settles values that fall between pixels.
        EXPECT_EQ(label->pos(), QPoint(qRound(def.left / 15.0), qRound(def.top / 15.0)));
    }
    // Each string holds a gap label and the box that sits in its gap, separated by one blank.
    for (const char* pair : {"Label23 txtEnumZeros", "Label17 txtNormalize"}) {
        SCOPED_TRACE(pair);
        const QStringList names = QString::fromUtf8(pair).split(' ');
        const auto* label = window->control<mainwindow::GapLabel>(names[0]);
        const auto* box = window->control<QLineEdit>(names[1]);
        ASSERT_NE(label, nullptr);
        // trailingTextX is in the label's coordinates, so label->x() is added to compare it with
        // the box's geometry in their shared parent. QRect::right() is the last pixel column, x +
        // width - 1, so the text must start past the box.
        EXPECT_GT(label->x() + label->trailingTextX(), box->geometry().right());
        // The run of blanks in the caption is what reserves the gap for the box.
        EXPECT_EQ(label->text(), QStringLiteral("Zero Padding:          Digits"));
    }
}

// Expected geometries in pixels, relative to each control's parent. cmdRefresh and cmdDragDropAdd
// share one rectangle because they belong to different file sources and only one is shown at a
// time. Each picker and its pattern box show the offset the picker test below checks. cmbAddMp3Tag
// ends at pixel 243 (15 + 229 - 1) and txtMp3Format at 225 (16 + 210 - 1), which leaves 18 px
// free.
TEST_F(ControlTableTest, ControlsStandWhereTheDesignPutsThem) {
    const auto window = load();
    // Twips to pixels at 15 twips a pixel, in the container's coordinates.
    const struct {
        // Control name as the table spells it.
        const char* name;
        // Expected rectangle: x, y, width, height.
        QRect pixels;
    } cases[] = {
        {"Frame8", {8, 56, 289, 89}},          {"TabStrip", {8, 152, 289, 281}},
        {"modeFrames", {16, 192, 273, 233}},   {"cmdExecute", {8, 440, 105, 33}},
        {"cmdUndo", {136, 440, 49, 33}},       {"cmdSettings", {192, 440, 49, 33}},
        {"cmdHelp", {248, 440, 49, 17}},       {"cmdAbout", {248, 456, 49, 17}},
        {"chkPreview", {524, 7, 102, 21}},     {"chkThumbnails", {440, 9, 81, 17}},
        {"chkShowTreeview", {628, 9, 89, 17}}, {"cmdRefresh", {312, 33, 22, 21}},
        {"cmdDragDropAdd", {312, 33, 22, 21}}, {"cmdParentDir", {336, 33, 22, 21}},
        {"cmdShowDirReq", {360, 33, 22, 21}},  {"cmbAddMp3Tag", {15, 39, 229, 21}},
        {"txtMp3Format", {16, 40, 210, 18}},   {"cmbEnumFormat", {89, 29, 156, 21}},
        {"txtEnumFormat", {90, 30, 137, 18}},  {"cmbFormat", {16, 24, 229, 21}},
        {"txtFormat", {17, 25, 210, 18}},      {"cmbFormatParts", {88, 56, 157, 21}},
        {"txtFormatParts", {89, 57, 138, 18}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // QWidget::geometry() is relative to the parent, matching the container coordinates the
        // table uses.
        EXPECT_EQ(window->control<QWidget>(QString::fromUtf8(c.name))->geometry(), c.pixels);
    }
}

// Every control lies inside its container and overlaps none of its siblings, so nothing is drawn
// clipped or hidden behind another. Known overlaps by design: the mode frames are pages of one
// stack; an option button sits on its frame's caption line; a pattern box lies over its token
// picker; a label with a gap holds its box. The client area's own controls are placed by the
// window (the alternates of the two sources share their places) and are not checked here.
TEST(ControlLayoutTest, EveryControlLiesInsideItsContainerAndOverlapsNoSibling) {
    // Works on the raw table in twips and builds no window.
    const std::span<const ControlDef> table = mainwindow::controlTable();
    // Linear search by name. Gives null when no row has that name, and the caller turns that into
    // a failure.
    const auto row = [&table](const char* name) -> const ControlDef* {
        for (const ControlDef& def : table) {
            if (qstrcmp(def.name, name) == 0) {
                return &def;
            }
        }
        return nullptr;
    };
    // True when the two rows are the named pair, in either order.
    const auto isPair = [](const ControlDef& a, const ControlDef& b, const char* first,
                           const char* second) {
        return (qstrcmp(a.name, first) == 0 && qstrcmp(b.name, second) == 0) ||
               (qstrcmp(a.name, second) == 0 && qstrcmp(b.name, first) == 0);
    };
    // Overlaps that are accepted: any two panels (pages of one stack), a frame with its option
    // button, a picker with its pattern box, and the two gap labels with their boxes.
    const auto knownOverlap = [&](const ControlDef& a, const ControlDef& b) {
        if (a.kind == mainwindow::Kind::Panel && b.kind == mainwindow::Kind::Panel) {
            return true;
        }
        // frameOptions pairs each frame with the option button drawn on its caption line.
        for (const auto& frame : mainwindow::frameOptions()) {
            if (isPair(a, b, frame.frame, frame.option)) {
                return true;
            }
        }
        // tokenPickers pairs each picker combo with the pattern box laid over it.
        for (const auto& picker : mainwindow::tokenPickers()) {
            if (isPair(a, b, picker.picker, picker.box)) {
                return true;
            }
        }
        return isPair(a, b, "Label23", "txtEnumZeros") || isPair(a, b, "Label17", "txtNormalize");
    };
    // A rectangle in the table's twips. Both sides of every comparison below use the same unit, so
    // no conversion is needed.
    const auto rect = [](const ControlDef& def) {
        return QRect(def.left, def.top, def.width, def.height);
    };
    for (const ControlDef& def : table) {
        // Rows with an empty container name have no container row to measure against, so they are
        // left out.
        if (def.container[0] == '\0') {
            continue;
        }
        // The container is found by name. A name missing from the table aborts the test, since the
        // line below dereferences it.
        const ControlDef* container = row(def.container);
        ASSERT_NE(container, nullptr) << def.name;
        // Child places are relative to the container, so its own rectangle starts at 0,0.
        EXPECT_TRUE(QRect(0, 0, container->width, container->height).contains(rect(def)))
            << def.name << " leaves " << def.container;
        for (const ControlDef& other : table) {
            // All rows live in one span, so comparing addresses visits each pair once, and only
            // siblings in the same container are compared.
            if (&other < &def && qstrcmp(other.container, def.container) == 0 &&
                rect(other).intersects(rect(def)) && !knownOverlap(other, def)) {
                ADD_FAILURE() << def.name << " overlaps " << other.name;
            }
        }
    }
}

// For each token picker, the editable line edit covers the combo except its drop arrow.
TEST_F(ControlTableTest, PatternBoxesLieOverTheirPickersLeavingTheDropButtonFree) {
    const auto window = load();
    for (const auto& picker : mainwindow::tokenPickers()) {
        SCOPED_TRACE(picker.picker);
        auto* list = window->control<QComboBox>(QString::fromUtf8(picker.picker));
        auto* box = window->control<QLineEdit>(QString::fromUtf8(picker.box));
        ASSERT_TRUE(list && box);
        // Both must share a parent, or the x and y comparisons below would mix coordinate systems.
        ASSERT_EQ(list->parentWidget(), box->parentWidget());
        EXPECT_EQ(box->x(), list->x() + 1);
        EXPECT_EQ(box->y(), list->y() + 1);
        EXPECT_EQ(box->height(), 18);
        // The two right edges are 18 px apart, which keeps the drop button uncovered. For
        // cmbFormat {16,24,229,21} and txtFormat {17,25,210,18} they are 244 and 226.
        EXPECT_EQ(list->geometry().right() - box->geometry().right(), 18);
        // The box is in front, so typing and clicks go to it.
        const QObjectList& siblings = box->parentWidget()->children();
        // Qt draws later children on top, so the box must come after the combo in the parent's
        // child list.
        EXPECT_GT(siblings.indexOf(box), siblings.indexOf(list));
    }
}

// Names the settings loader writes, grouped by the class it expects. A renamed or retyped control
// fails here and is not silently left unwritten.
TEST_F(ControlTableTest, EveryControlTheSettingsLoaderWritesExists) {
    const auto window = load();
    const QStringList checks = {"chkShowTreeview",
                                "chkOnlyRenameSelected",
                                "chkMp3AddExtension",
                                "chkMp3OnlyFilledTags",
                                "chkMp3OnlyMp3Files",
                                "chkMp3UseID3v2",
                                "chkCaseSensitive",
                                "chkR",
                                "chkH",
                                "chkS",
                                "chkA",
                                "chkDateCreated",
                                "chkDateAccessed",
                                "chkDateModified",
                                "chkDateDate",
                                "chkDateTime",
                                "chkFiles",
                                "chkDirs",
                                "chkSimulation",
                                "chkSub",
                                "chkProcessFilename",
                                "chkProcessFileExt",
                                "chkPreview",
                                "chkFormatAllMustBeAvailable",
                                "chkFileDetect_TryMp3",
                                "chkFileDetect_TryText",
                                "chkFileDetect_KeepExt",
                                "chkEnumAutoZeros",
                                "chkEnumResetBetweenDirs",
                                "chkExceptionsEnabled",
                                "chkSpaceBeginning",
                                "chkSpaceEnd",
                                "chkSpaceShrink"};
    const QStringList texts = {
        "txtPattern",      "txtMp3Format",   "txtFind",       "txtReplace",    "txtReplaceCount",
        "txtReplaceStart", "txtAdd",         "txtCropNumber", "txtAddPos",     "txtCropPos",
        "txtFormat",       "txtFormatParts", "txtNormalize",  "txtEnumFormat", "txtEnumZeros",
        "txtEnumStart",    "txtEnumStep"};
    // Several chk-prefixed names are listed here because they are radio buttons; only the class
    // checked below counts, whatever the prefix.
    const QStringList options = {"optReplaceSingle",
                                 "optReplaceBatch",
                                 "optAttrib_Attributes",
                                 "optAttrib_Date",
                                 "Case1_0",
                                 "Case1_6",
                                 "Case2_0",
                                 "Case2_5",
                                 "optAddBeginning",
                                 "optAddEnding",
                                 "optCropBeginning",
                                 "optCropEnding",
                                 "optAdd",
                                 "optCrop",
                                 "chkFormatTab_Format",
                                 "chkFormatTab_Detect",
                                 "chkEnumTab_Enum",
                                 "chkEnumTab_Normalize"};
    // control<T> gives null both for a missing name and for a control of another class, so each
    // line checks name and type together.
    for (const QString& name : checks) {
        EXPECT_NE(window->control<QCheckBox>(name), nullptr) << name.toStdString();
    }
    for (const QString& name : texts) {
        EXPECT_NE(window->control<QLineEdit>(name), nullptr) << name.toStdString();
    }
    for (const QString& name : options) {
        EXPECT_NE(window->control<QRadioButton>(name), nullptr) << name.toStdString();
    }
    EXPECT_NE(window->control<QDateEdit>(QStringLiteral("dtDate")), nullptr);
    EXPECT_NE(window->control<QTimeEdit>(QStringLiteral("dtTime")), nullptr);
    EXPECT_NE(window->control<QLabel>(QStringLiteral("lblBatchReplace")), nullptr);
    // The mode strip is reached as a QTabBar; eight tabs match the eight mode keys checked in the
    // caption test below.
    EXPECT_EQ(window->control<QTabBar>(QStringLiteral("TabStrip"))->count(), 8);
}

// Captions are compared to the text exactly as the table stores it, spelling and trailing period
// included.
TEST_F(ControlTableTest, CaptionsAndTooltipsAsStored) {
    const auto window = load();
    const struct {
        const char* name;
        const char* shown;
    } captions[] = {
        {"chkSpaceEnd", "Remove traling spaces"},
        {"chkMp3OnlyFilledTags", "Only rename if all used tags are available."},
        {"optAddEnding", "End of filename."},
        {"Case1_3", "Capitalize sentences"},
        {"Case2_3", "Capitalize"},
        {"chkShowTreeview", "View as Tree"},
        {"chkPreview", "Instant Preview"},
        {"cmdSettings", "Settings"},
        {"chkR", "Write Protect"},
    };
    // Every name here is a QAbstractButton: check boxes, options or push buttons.
    for (const auto& c : captions) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(window->control<QAbstractButton>(QString::fromUtf8(c.name))->text(),
                  QString::fromUtf8(c.shown));
    }
    // Frames keep the blanks that leave room for their option button; "&&" is one "&".
    EXPECT_EQ(window->control<QGroupBox>(QStringLiteral("Frame13"))->title(),
              QStringLiteral("      Date && Time"));
    EXPECT_EQ(window->control<QGroupBox>(QStringLiteral("Frame1"))->title(),
              QStringLiteral("     Single Replace"));
    // Frame8 is built with no title at all.
    EXPECT_EQ(window->control<QGroupBox>(QStringLiteral("Frame8"))->title(), QString());
    EXPECT_EQ(window->control<QLabel>(QStringLiteral("Label23"))->text(),
              QStringLiteral("Zero Padding:          Digits"));
    // labelCaption turns "&&" into one "&" and drops a lone "&". "&Open && close" becomes "Open &
    // close".
    EXPECT_EQ(mainwindow::labelCaption(QStringLiteral("Date && Time")),
              QStringLiteral("Date & Time"));
    EXPECT_EQ(mainwindow::labelCaption(QStringLiteral("&Open && close")),
              QStringLiteral("Open & close"));

    const struct {
        const char* name;
        const char* tip;
    } tips[] = {
        {"cmdRefresh", "Refresh Directory (F12)"},
        {"cmdDragDropClear", "Remove All"},
        {"cmdExecute", "Rename Files & Directories (F5)"},
        {"cmdUndo", "Undo Last Operation"},
        {"cmdHelp", "Show Help (F1)"},
        {"cmdAbout", "About Quenza Renamer"},
        {"cmdReplaceAdd", "Add current replace settings to batch replace list"},
        {"cmdGetCurrentTime", "Get Current Time"},
    };
    // The tooltip must match byte for byte, shortcut hints in parentheses included.
    for (const auto& t : tips) {
        EXPECT_EQ(window->control<QWidget>(QString::fromUtf8(t.name))->toolTip(),
                  QString::fromUtf8(t.tip))
            << t.name;
    }

    // Tab captions and tab keys differ. The Space tab's key is "misc", and code finds tabs by key,
    // not caption.
    auto* modes = window->control<QTabBar>(QStringLiteral("TabStrip"));
    const QStringList captionsInOrder = {"Find && Replace",    "Convert Case", "Enum", "Space",
                                         "Attributes && Date", "Add && Crop",  "Mp3",  "Format"};
    const QStringList keysInOrder = {"Replace", "Case",    "Enum", "misc",
                                     "Attrib",  "AddCrop", "Mp3",  "Format"};
    // Indexes into both lists by tab position, so the strip must hold the tabs in this order.
    for (int i = 0; i < modes->count(); ++i) {
        EXPECT_EQ(modes->tabText(i), captionsInOrder.at(i));
        EXPECT_EQ(modes->tabData(i).toString(), keysInOrder.at(i));
    }
    // The file-source strip has exactly two tabs, keyed "listview" and "dragdrop", and opens on
    // the first.
    auto* sources = window->control<QTabBar>(QStringLiteral("TabStripFilemode"));
    ASSERT_EQ(sources->count(), 2);
    EXPECT_EQ(sources->tabText(1), QStringLiteral("Free Select"));
    EXPECT_EQ(sources->tabData(0).toString(), QStringLiteral("listview"));
    EXPECT_EQ(sources->tabData(1).toString(), QStringLiteral("dragdrop"));
    EXPECT_EQ(sources->currentIndex(), 0);
}

// Selecting an option must only uncheck options of its own group.
TEST_F(ControlTableTest, OptionGroupsAreIndependentOfEachOther) {
    const auto window = load();
    auto option = [&](const char* name) {
        return window->control<QRadioButton>(QString::fromUtf8(name));
    };
    // Case1_1 and Case2_4 are in different groups, so the second selection must leave the first
    // checked.
    ASSERT_TRUE(window->selectOption(QStringLiteral("Case1_1")));
    ASSERT_TRUE(window->selectOption(QStringLiteral("Case2_4")));
    EXPECT_TRUE(option("Case1_1")->isChecked());
    // Selecting Case2_4 must not check the same-numbered option of the first group.
    EXPECT_FALSE(option("Case1_4")->isChecked());

    // The add/crop choice and the beginning/end choices of both frames are separate groups,
    // although some of them share a container.
    ASSERT_TRUE(window->selectOption(QStringLiteral("optCrop")));
    ASSERT_TRUE(window->selectOption(QStringLiteral("optAddEnding")));
    EXPECT_TRUE(option("optCrop")->isChecked());
    EXPECT_FALSE(option("optAdd")->isChecked());
    EXPECT_TRUE(option("optAddEnding")->isChecked());
    EXPECT_FALSE(option("optAddBeginning")->isChecked());
    // optCropBeginning was never selected here; it stays checked from the window's initial state
    // while its neighbouring groups change.
    EXPECT_TRUE(option("optCropBeginning")->isChecked());

    ASSERT_TRUE(window->selectOption(QStringLiteral("chkFormatTab_Detect")));
    ASSERT_TRUE(window->selectOption(QStringLiteral("chkEnumTab_Normalize")));
    EXPECT_TRUE(option("chkFormatTab_Detect")->isChecked());
    EXPECT_FALSE(option("chkFormatTab_Format")->isChecked());
    EXPECT_TRUE(option("chkEnumTab_Normalize")->isChecked());

    // Each declared group must exist as a QButtonGroup named after it, hold as many buttons as the
    // table lists, and have at most one checked. A group may start with none.
    for (const auto& group : mainwindow::optionGroups()) {
        auto* buttons = window->findChild<QButtonGroup*>(QString::fromUtf8(group.name));
        ASSERT_NE(buttons, nullptr) << group.name;
        EXPECT_EQ(buttons->buttons().size(), static_cast<qsizetype>(group.options.size()));
        // count_if over the group's option names, looking each up in the window.
        EXPECT_LE(std::count_if(group.options.begin(), group.options.end(),
                                [&](const char* name) { return option(name)->isChecked(); }),
                  1);
    }
}

// The names lambda lists a menu's entries. A submenu entry reports the submenu's object name, and
// a separator reports its action's name.
TEST_F(ControlTableTest, PopupMenusHoldTheirItemsInOrder) {
    const auto window = load();
    auto names = [](const QMenu* menu) {
        QStringList result;
        for (const QAction* action : menu->actions()) {
            result.append(action->menu() ? action->menu()->objectName() : action->objectName());
        }
        return result;
    };
    auto* tree = window->control<QMenu>(QStringLiteral("mnuPopupTreeview"));
    ASSERT_NE(tree, nullptr);
    // The entries never shown stay out of the menu (they are the program's actions still).
    EXPECT_EQ(names(tree), (QStringList{"mnuTreeviewAdd", "mnuTreeviewAddRecursive", "mnuSep2",
                                        "mnuTreeviewCopy"}));
    // Separators are named actions in the table, which lets them take a place in the order above.
    EXPECT_TRUE(window->control<QAction>(QStringLiteral("mnuSep2"))->isSeparator());
    // mnuTreeviewRefresh still exists as an action but is hidden and left out of the menu list.
    EXPECT_FALSE(window->control<QAction>(QStringLiteral("mnuTreeviewRefresh"))->isVisible());

    auto* select = window->control<QMenu>(QStringLiteral("mnuSelect"));
    ASSERT_NE(select, nullptr);
    EXPECT_EQ(select->title(), QStringLiteral("Select"));
    EXPECT_EQ(names(select), (QStringList{"mnuSelAll", "mnuSelNone", "sep10", "mnuSelInvert",
                                          "sep11", "mnuSelPreview", "mnuSelNoPreview"}));
    // The shortcut hint is part of the caption text, padded with blanks.
    EXPECT_EQ(window->control<QAction>(QStringLiteral("mnuSelAll"))->text(),
              QStringLiteral("All         (Ctrl+A)"));

    auto* dragdrop = window->control<QMenu>(QStringLiteral("mnuPopupDragdrop"));
    ASSERT_NE(dragdrop, nullptr);
    EXPECT_EQ(names(dragdrop),
              (QStringList{"mnuDragdropOpen", "mnuSep9", "mnuDrapDropRename", "mnuSep7",
                           "mnuDragdropRemove", "mnuDragdropClear", "mnuSep3", "mnuFSSel", "sep8",
                           "mnuFSListMenu", "mnuSep15", "mnyCopy"}));
    EXPECT_EQ(names(window->control<QMenu>(QStringLiteral("mnyCopy"))),
              (QStringList{"mnuDragdropCopy", "mnuDragdropCopyPreview", "mnuDragdropCopyPath"}));
    EXPECT_EQ(window->control<QAction>(QStringLiteral("mnuDragdropClear"))->text(),
              QStringLiteral("Clear All   (Shift+Del)"));
    // Only the size of the list-view popup is checked, not its order.
    EXPECT_EQ(names(window->control<QMenu>(QStringLiteral("mnuPopupListview"))).size(), 11);
}

// The entries lambda reads a picker's item texts in display order.
TEST_F(ControlTableTest, TokenPickersHoldTheirEntriesInOrder) {
    const auto window = load();
    auto entries = [&](const char* name) {
        auto* list = window->control<QComboBox>(QString::fromUtf8(name));
        QStringList result;
        for (int i = 0; i < list->count(); ++i) {
            result.append(list->itemText(i));
        }
        return result;
    };
    const QStringList mp3 = entries("cmbAddMp3Tag");
    const QStringList format = entries("cmbFormat");
    const QStringList parts = entries("cmbFormatParts");
    const QStringList enumeration = entries("cmbEnumFormat");
    // As many entries as the token tables offer, so a new token needs no change here.
    ASSERT_EQ(mp3.size(), engine::pickerEntries(engine::mp3Tokens()).size());
    ASSERT_EQ(format.size(), engine::pickerEntries(engine::formatTokens()).size());
    ASSERT_EQ(parts.size(),
              engine::pickerEntries(engine::formatTokens(), engine::TokenRole::Part).size());
    ASSERT_EQ(enumeration.size(), engine::pickerEntries(engine::enumTokens()).size());

    EXPECT_EQ(mp3.first(), QStringLiteral("Artist <ARTIST>"));
    // Index 18 is the nineteenth entry of the Mp3 picker.
    EXPECT_EQ(mp3.at(18), QStringLiteral("Current File Extension <FILEEXT>"));
    EXPECT_EQ(mp3.last(), QStringLiteral("Move To SubDir <\\>"));
    EXPECT_EQ(format.at(12), QStringLiteral("Number of Files in Dir. & SubDirs <SDIRFILES>"));
    EXPECT_EQ(format.at(13), QStringLiteral("Number of Dirs. in Dir. & SubDirs  <SDIRDIRS>"));
    EXPECT_EQ(format.at(15),
              QStringLiteral("Size of Files in Dir. & SubDirs  (Bytes) <SDIRSIZEB>"));
    // Random Number sits at index 21 of the format picker.
    EXPECT_EQ(format.at(21), QStringLiteral("Random Number (0-9) <RND#>"));
    EXPECT_EQ(format.last(), QStringLiteral("Part 9 <%9>"));
    // The part markers close the format picker.
    EXPECT_EQ(parts, format.mid(format.size() - parts.size()));
    EXPECT_EQ(enumeration,
              (QStringList{"Enumeration <ENUM>", "Current Filename <NAME>",
                           "Current File Extension <EXT>", "Curr. Full Name <FULLNAME>"}));
    // Every entry ends in the token it inserts.
    for (const QStringList& list : {mp3, format, parts, enumeration}) {
        for (const QString& entry : list) {
            EXPECT_TRUE(entry.contains(QLatin1Char('<')) && entry.endsWith(QLatin1Char('>')))
                << entry.toStdString();
        }
    }
}

// A person sees every caption whole: from the smallest size the window can be dragged to up to
// the size it opens with, in either file source, on every mode tab and with the tree offered,
// each check box, option button and button shown lies inside the window, is wide enough for its
// caption and is covered by no list.
TEST_F(ControlTableTest, EveryCaptionShowsWholeFromTheSmallestWindowUp) {
    // A stored setting offers the tree, so the tree's controls are part of the layout being
    // checked.
    sandbox.store({{"enableTreeview", "1"}});
    const auto window = start();
    // The flag is cleared before the mode tabs are walked, as the tag tests clear it before using
    // the Mp3 tab.
    window->state().mp3LibraryMissing = false;
    QWidget* client = window->centralWidget();
    auto* sources = window->control<QTabBar>(QStringLiteral("TabStripFilemode"));
    auto* modes = window->control<QTabBar>(QStringLiteral("TabStrip"));
    // Height stays at the minimum for every width, the tightest vertical case.
    const QSize smallest = window->minimumSize();
    // Maps a widget's rectangle into the client area, so widgets with different parents can be
    // compared.
    const auto onClient = [client](const QWidget* widget) {
        return QRect(widget->mapTo(client, QPoint(0, 0)), widget->size());
    };
    for (const int width : {smallest.width(), 600, 650, 700, 733}) {
        window->resize(width, smallest.height());
        QApplication::processEvents();
        // Stops at once if the window refused the width, since every check after it would test
        // some other size.
        ASSERT_EQ(client->width(), width);
        for (int source = 0; source < sources->count(); ++source) {
            sources->setCurrentIndex(source);
            // The list shown depends on the source tab's key. The static_cast gives both branches
            // of ?: the same type.
            const QWidget* list =
                window->ui().TabStripFilemode->currentKey() == QLatin1String("listview")
                    ? static_cast<QWidget*>(window->ui().lwDirectory)
                    : window->ui().lwDragDrop;
            for (int mode = 0; mode < modes->count(); ++mode) {
                modes->setCurrentIndex(mode);
                QApplication::processEvents();
                // Every button subclass counts: push, tool, check and option buttons.
                for (const QAbstractButton* button : window->findChildren<QAbstractButton*>()) {
                    // Hidden buttons and buttons without text have no caption to show.
                    if (!button->isVisible() || button->text().isEmpty()) {
                        continue;
                    }
                    SCOPED_TRACE(button->objectName().toStdString() + " at width " +
                                 std::to_string(width) + ", source " + std::to_string(source));
                    // captionWidth and contentsWidth come from the test support: the caption must
                    // fit inside the button's contents.
                    EXPECT_LE(captionWidth(button), contentsWidth(button));
                    EXPECT_TRUE(client->rect().contains(onClient(button)));
                    // The list is the one for the current source, so the other source's hidden
                    // list is never tested.
                    EXPECT_FALSE(onClient(button).intersects(onClient(list)));
                }
            }
        }
    }
}

// Checks the controls that are built but not shown, and the non-widget ones, after a real show.
TEST_F(ControlTableTest, HiddenAndNonVisualControls) {
    const auto window = load();
    window->show();
    QApplication::processEvents();
    EXPECT_FALSE(window->control<QWidget>(QStringLiteral("chkSimulation"))->isVisible());
    EXPECT_FALSE(window->control<QWidget>(QStringLiteral("TreeView"))->isVisible());
    auto* timer = window->control<QTimer>(QStringLiteral("tmrPreview"));
    ASSERT_NE(timer, nullptr);
    // The preview timer's interval is 100 ms.
    EXPECT_EQ(timer->interval(), 100);
    // The minimum counts the frame: the outer size can shrink to 550 x 528.
    const QMargins frame = window->windowHandle()->frameMargins();
    // minimumSize is the client size; adding the frame margins the window system reports gives the
    // outer minimum.
    EXPECT_EQ(window->minimumSize().grownBy(frame), QSize(550, 528));
    // The id constants must equal their text forms parsed at run time, so a slip in either one
    // fails. The dereference expects parseGuid to succeed.
    EXPECT_EQ(mainwindow::kMp3LibraryClass,
              *com::parseGuid("{6E10C0BC-6B07-460F-97BF-006765E982C4}"));
    EXPECT_EQ(mainwindow::kMp3LibraryInterface,
              *com::parseGuid("{86B07158-B918-4CD2-904A-75B917DFF212}"));
}

// A picture button looks like its neighbours while it works, whatever the desktop's theme
// draws (its legacy arrows and reload are pale grey), and paler only while disabled.
TEST_F(ControlTableTest, PictureButtonsLookEnabledUnderAPaleThemeAndPaleOnlyWhenDisabled) {
    // Made before load, so the window's icons are created under the pale theme and it stays in
    // force for the whole test.
    const testsupport::PaleIconTheme theme;
    const auto window = load();
    int buttons = 0;
    // pictureTable names controls that show pictures. Some are plain pictures and are skipped,
    // since only buttons have these two icon states.
    for (const mainwindow::PictureDef& picture : mainwindow::pictureTable()) {
        auto* button = window->control<QAbstractButton>(QString::fromUtf8(picture.control));
        if (!button) {
            continue;  // a picture, not a button
        }
        SCOPED_TRACE(picture.control);
        ++buttons;
        // testsupport::ink scores an icon mode. The normal state must reach 160, and the disabled
        // state must score lower.
        const int enabled = testsupport::ink(button->icon(), QIcon::Normal);
        EXPECT_GE(enabled, 160);
        EXPECT_LT(testsupport::ink(button->icon(), QIcon::Disabled), enabled);
    }
    // Guards against a table change that leaves too few buttons to prove anything.
    EXPECT_GE(buttons, 14);
}

// Tests of the settings sink: setCheck, setText, selectOption, setDate, setTime and the related
// setters.
class ControlSinkTest : public WindowTest {};

// Each box keeps only its maximum length. "1234567890" written to txtReplaceStart (3) leaves
// "123", and to txtEnumStart (9) leaves "123456789".
TEST_F(ControlSinkTest, TextsAreCutToTheBoxesMaximumLength) {
    const auto window = load();
    const struct {
        const char* name;
        int most;
    } boxes[] = {{"txtReplaceStart", 3}, {"txtReplaceCount", 3}, {"txtEnumStart", 9},
                 {"txtEnumStep", 6},     {"txtEnumZeros", 2},    {"txtNormalize", 2},
                 {"txtAddPos", 3},       {"txtCropNumber", 3},   {"txtCropPos", 3}};
    for (const auto& box : boxes) {
        SCOPED_TRACE(box.name);
        const QString name = QString::fromUtf8(box.name);
        ASSERT_TRUE(window->setText(name, QStringLiteral("1234567890")));
        EXPECT_EQ(window->control<QLineEdit>(name)->text(),
                  QStringLiteral("1234567890").left(box.most));
    }
    // txtFind has no such limit in this range: 300 characters stay whole.
    ASSERT_TRUE(window->setText(QStringLiteral("txtFind"), QString(300, QLatin1Char('x'))));
    EXPECT_EQ(window->control<QLineEdit>(QStringLiteral("txtFind"))->text().size(), 300);
    // txtPath is an editable combo box, and setText writes its current text.
    ASSERT_TRUE(window->setText(QStringLiteral("txtPath"), QStringLiteral("/data/")));
    EXPECT_EQ(window->control<QComboBox>(QStringLiteral("txtPath"))->currentText(),
              QStringLiteral("/data/"));
}

// Every setter reports false for a name it cannot write, and the control keeps its value.
TEST_F(ControlSinkTest, RefusesUnknownNamesAndValuesOutOfRange) {
    const auto window = load();
    EXPECT_FALSE(window->setCheck(QStringLiteral("chkNothing"), 1));
    EXPECT_FALSE(window->setCheck(QStringLiteral("txtFind"), 1));
    // Check values are limited to 0, 1 and 2; 3 and -1 are refused.
    EXPECT_FALSE(window->setCheck(QStringLiteral("chkFiles"), 3));
    EXPECT_FALSE(window->setCheck(QStringLiteral("chkFiles"), -1));
    EXPECT_FALSE(window->setText(QStringLiteral("chkFiles"), QStringLiteral("x")));
    // A picker combo takes no text through setText.
    EXPECT_FALSE(window->setText(QStringLiteral("cmbFormat"), QStringLiteral("x")));
    EXPECT_FALSE(window->selectOption(QStringLiteral("chkFiles")));
    // Case1_7 is not an option in the window, so there is nothing to select.
    EXPECT_FALSE(window->selectOption(QStringLiteral("Case1_7")));
    // Mode tabs are numbered 1 to 8 here: 0 and 9 are refused, and 8 selects the last tab, Format.
    EXPECT_FALSE(window->selectModeTab(0));
    EXPECT_FALSE(window->selectModeTab(9));
    // An invalid date is refused, and so is a date written to the time picker.
    EXPECT_FALSE(window->setDate(QStringLiteral("dtDate"), QDate()));
    EXPECT_FALSE(window->setDate(QStringLiteral("dtTime"), QDate(2020, 1, 1)));
    EXPECT_FALSE(window->setTime(QStringLiteral("dtTime"), QTime()));

    ASSERT_TRUE(window->setDate(QStringLiteral("dtDate"), QDate(2021, 3, 4)));
    EXPECT_EQ(window->control<QDateEdit>(QStringLiteral("dtDate"))->date(), QDate(2021, 3, 4));
    ASSERT_TRUE(window->setTime(QStringLiteral("dtTime"), QTime(13, 45, 10)));
    EXPECT_EQ(window->control<QTimeEdit>(QStringLiteral("dtTime"))->time(), QTime(13, 45, 10));
    ASSERT_TRUE(window->selectModeTab(8));
    EXPECT_EQ(window->modeTabKey(), QStringLiteral("Format"));

    // setEnabled and setCaption return nothing; their effect is read back from the control.
    window->setEnabled(QStringLiteral("txtPattern"), false);
    EXPECT_FALSE(window->control<QWidget>(QStringLiteral("txtPattern"))->isEnabled());
    // The caption passes through the same "&&" to "&" rule that labelCaption applies.
    window->setCaption(QStringLiteral("lblBatchReplace"), QStringLiteral("3 items && more"));
    EXPECT_EQ(window->control<QLabel>(QStringLiteral("lblBatchReplace"))->text(),
              QStringLiteral("3 items & more"));
    // Unknown names are ignored without harm.
    window->setEnabled(QStringLiteral("nothing"), false);
    window->setCaption(QStringLiteral("nothing"), QStringLiteral("x"));
}

// Each stored value maps to one check state, and vbValue maps the state back, so the two are
// inverses on 0, 1 and 2.
TEST_F(ControlSinkTest, CheckValuesMapToTheThreeStates) {
    const auto window = load();
    // A box without couplings of its own (an attribute box's handler grays a ticked box when
    // it is cleared).
    QCheckBox* box = window->control<QCheckBox>(QStringLiteral("chkCaseSensitive"));
    const struct {
        int value;
        Qt::CheckState state;
    } cases[] = {{1, Qt::Checked}, {0, Qt::Unchecked}, {2, Qt::PartiallyChecked}};
    for (const auto& c : cases) {
        ASSERT_TRUE(window->setCheck(QStringLiteral("chkCaseSensitive"), c.value));
        EXPECT_EQ(box->checkState(), c.state);
        EXPECT_EQ(mainwindow::vbValue(box), c.value);
    }
    // The attribute boxes start grayed; the others can be grayed too, as a stored 2 asks.
    EXPECT_EQ(mainwindow::vbValue(window->control<QCheckBox>(QStringLiteral("chkR"))), 2);
    // A box that does not start grayed can still be set to 2 and read back as 2.
    ASSERT_TRUE(window->setCheck(QStringLiteral("chkSub"), 2));
    EXPECT_EQ(mainwindow::vbValue(window->control<QCheckBox>(QStringLiteral("chkSub"))), 2);
}

// A write from code that leaves the value unchanged must not run the control's handler. A real
// change must run it.
TEST_F(ControlSinkTest, ACodeWriteRunsTheHandlerOnlyWhenTheValueChanges) {
    const auto window = start();
    // Revalidation writes panel "main"; clear it and watch whether the handler ran.
    const struct {
        const char* what;
        // std::function lets lambdas of different closure types sit in one array.
        std::function<void()> sameValue;
        std::function<void()> newValue;
    } cases[] = {
        {"check box", [&] { window->setCheck(QStringLiteral("chkCaseSensitive"), 0); },
         [&] { window->setCheck(QStringLiteral("chkCaseSensitive"), 1); }},
        {"option", [&] { window->selectOption(QStringLiteral("Case1_4")); },
         [&] { window->selectOption(QStringLiteral("Case1_2")); }},
        {"text", [&] { window->setText(QStringLiteral("txtFind"), QString()); },
         [&] { window->setText(QStringLiteral("txtFind"), QStringLiteral("a")); }},
        {"date",
         [&] {
             // Writes the picker's current date back, an unchanged value.
             window->setDate(QStringLiteral("dtDate"),
                             window->control<QDateEdit>(QStringLiteral("dtDate"))->date());
         },
         [&] { window->setDate(QStringLiteral("dtDate"), QDate(2001, 2, 3)); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The panel is cleared before each case, so text left by an earlier case cannot pass for
        // this one's.
        window->setPanelText(QStringLiteral("main"), QString());
        c.sameValue();
        // Still empty after a same-value write: the handler did not revalidate.
        EXPECT_EQ(window->panelText(QStringLiteral("main")), QString());
        c.newValue();
        // The handler ran and revalidation wrote the panel; the test expects this text for the
        // started window.
        EXPECT_EQ(window->panelText(QStringLiteral("main")),
                  QStringLiteral("0 Files, 0 Directories"));
    }
}

}  // namespace
