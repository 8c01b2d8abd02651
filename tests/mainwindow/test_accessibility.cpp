// The window as assistive technology and test robots see it: the rules read a control's own
// enabled setting, not the disabled state a run window puts on the whole window; the tabs are
// reported where they are drawn; inputs are named after their labels.
#include <gtest/gtest.h>

#include "tests/mainwindow/accessibilitytest.h"

namespace accessibilitytests {
namespace {

// Collects column 1 of every row of the list, one string per row, top to bottom. An empty list
// gives an empty result.
QStringList previewColumn(const platform::ListView* list) {
    QStringList cells;
    for (int row = 0; row < list->rowCount(); ++row) {
        cells.append(list->text(row, 1));
    }
    return cells;
}

// Three files are created; the find text "file" matches only two of them. Rename-only-selected and
// simulation are on.
TEST_F(AccessibilityTest, AnOpenRunWindowLeavesRenameAndThePreviewAsTheyWere) {
    TempDir folder;
    for (const char* name : {"file1.txt", "file2.txt", "keep.txt"}) {
        folder.write(name, name);
    }
    sandbox.store({{"txtPath", QString::fromStdString(folder.path()) + "/"},
                   {"tabStrip", "1"},
                   {"optReplace", "0"},
                   {"txtFind", "file"},
                   {"txtReplace", "item"},
                   {"chkOnlyRenameSelected", "1"},
                   {"chkSimulation", "1"}});
    const auto window = start();
    platform::ListView* list = window->ui().lwDirectory;
    ASSERT_EQ(list->rowCount(), 3);
    // After selecting all rows, the selected count is refreshed, then the options are re-read,
    // then the preview timer's handler is called directly instead of waiting for the timer.
    list->selectAll();
    window->sourceSwitch().updateSelectedCount(0);
    window->modePanels().optionsChanged();
    window->modePanels().tmrPreviewTimer();
    const QStringList before = previewColumn(list);
    // Exactly one preview cell is empty, the one for keep.txt, which does not contain "file".
    ASSERT_EQ(before.count(QString()), 1) << before.join("|").toStdString();
    ASSERT_TRUE(window->ui().cmdExecute->isEnabled());

    window->ui().cmdExecute->click();
    ASSERT_NE(window->runWindow(), nullptr);
    ASSERT_TRUE(window->runWindow()->isVisible());
    // The run window disables the whole main window. The checks below use enabledSetting, which
    // reads cmdExecute's own enabled flag rather than the effective state it inherits from the
    // disabled window.
    ASSERT_FALSE(window->isEnabled());  // the run window holds the main window meanwhile
    // Whatever validates behind the run window sees Rename! and the include boxes as set.
    window->modePanels().optionsChanged();
    window->modePanels().tmrPreviewTimer();
    EXPECT_TRUE(mainwindow::enabledSetting(window->ui().cmdExecute));
    // Running validation again behind the run window must not change the preview. The status panel
    // still counts the two matching files.
    EXPECT_EQ(previewColumn(list), before);
    EXPECT_EQ(window->panelText(QStringLiteral("preview")), QStringLiteral("2 items to rename..."));
}

// Each accessible tab's rectangle must equal its tabArea mapped to global screen coordinates. A
// hit test at its centre must return that same tab, and its index must match.
TEST_F(AccessibilityTest, TabsAreReportedWhereTheyAreDrawn) {
    const auto window = start();
    auto* strip = window->control<mainwindow::TabStrip>(QStringLiteral("TabStrip"));
    ASSERT_NE(strip, nullptr);
    ASSERT_GE(strip->rowCount(), 2);
    QAccessibleInterface* list = QAccessible::queryAccessibleInterface(strip);
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->role(), QAccessible::PageTabList);
    ASSERT_EQ(list->childCount(), strip->count());
    for (int i = 0; i < strip->count(); ++i) {
        QAccessibleInterface* tab = list->child(i);
        ASSERT_NE(tab, nullptr);
        const QRect drawn(strip->mapToGlobal(strip->tabArea(i).topLeft()),
                          strip->tabArea(i).size());
        EXPECT_EQ(tab->rect(), drawn) << i;
        EXPECT_EQ(tab->text(QAccessible::Name), mainwindow::labelCaption(strip->tabText(i)));
        EXPECT_EQ(list->childAt(drawn.center().x(), drawn.center().y()), tab) << i;
        EXPECT_EQ(list->indexOfChild(tab), i);
    }
    // Pressing the reported tab selects that tab.
    QAccessibleInterface* enumTab = nullptr;
    // No break, so if several tabs had the key "Enum", the last one would be taken.
    for (int i = 0; i < strip->count(); ++i) {
        if (strip->tabKey(i) == QLatin1String("Enum")) {
            enumTab = list->child(i);
        }
    }
    ASSERT_NE(enumTab, nullptr);
    // Pressing through the accessibility action must switch the window's mode tab, and the tab
    // must then report itself as selected.
    enumTab->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    EXPECT_EQ(window->modeTabKey(), QStringLiteral("Enum"));
    EXPECT_TRUE(enumTab->state().selected);
}

// Returns "(none)" when a widget has no accessible interface, so a missing interface shows in the
// failure output instead of crashing.
QString accessibleName(QWidget* widget) {
    QAccessibleInterface* described = QAccessible::queryAccessibleInterface(widget);
    return described ? described->text(QAccessible::Name) : QStringLiteral("(none)");
}

TEST_F(AccessibilityTest, InputsAreNamedAfterTheirLabels) {
    const auto window = load();
    const struct {
        const char* input;
        const char* name;
    } cases[] = {
        {"txtFind", "Look for..."},    {"txtReplace", "... and replace with:"},
        {"txtReplaceStart", "Start:"}, {"txtReplaceCount", "Count:"},
        {"txtMp3Format", "Pattern:"},
    };
    for (const auto& c : cases) {
        auto* box = window->control<QWidget>(QString::fromUtf8(c.input));
        ASSERT_NE(box, nullptr) << c.input;
        QAccessibleInterface* described = QAccessible::queryAccessibleInterface(box);
        ASSERT_NE(described, nullptr);
        EXPECT_EQ(described->text(QAccessible::Name), QString::fromUtf8(c.name)) << c.input;
    }
    // Icon-only buttons are named after their tooltips; where several share a tooltip the name
    // says which boxes each serves.
    const struct {
        const char* button;
        const char* name;
    } buttons[] = {
        {"cmdReplaceEdit", "Edit batch replace list..."},
        {"cmdReplaceGetString", "Open visual assist window for Look for..."},
        {"cmdReplaceGetPosition", "Open visual assist window for Start and Count..."},
        {"cmdAddGetPosition", "Open visual assist window for Add..."},
        {"cmdCropGetPosition", "Open visual assist window for Crop..."},
    };
    for (const auto& b : buttons) {
        auto* button = window->control<QWidget>(QString::fromUtf8(b.button));
        ASSERT_NE(button, nullptr) << b.button;
        EXPECT_EQ(QAccessible::queryAccessibleInterface(button)->text(QAccessible::Name),
                  QString::fromUtf8(b.name))
            << b.button;
    }
    // The tooltip a person sees stays the shared one.
    for (const char* assist : {"cmdReplaceGetString", "cmdReplaceGetPosition", "cmdAddGetPosition",
                               "cmdCropGetPosition"}) {
        EXPECT_EQ(window->control<QWidget>(QString::fromUtf8(assist))->toolTip(),
                  QStringLiteral("Open visual assist window..."))
            << assist;
    }
    // No two icon-only buttons are known under one name: a screen reader's list of buttons
    // would offer two the same, with nothing to tell them apart.
    QHash<QString, QString> named;
    // Walks every picture button in the control table. It records each accessible name with the
    // first control that used it, so a repeat name reports both control names.
    for (const mainwindow::ControlDef& def : mainwindow::controlTable()) {
        if (def.kind != mainwindow::Kind::PictureButton) {
            continue;
        }
        auto* button = window->control<QWidget>(QString::fromUtf8(def.name));
        ASSERT_NE(button, nullptr) << def.name;
        const QString name = accessibleName(button);
        EXPECT_FALSE(named.contains(name))
            << def.name << " and " << named.value(name).toStdString() << ": " << name.toStdString();
        named.insert(name, QString::fromUtf8(def.name));
    }
}

// Every input a person can reach in `root` carries a name as it reads on the screen: not
// empty, no padding blanks, no mnemonic mark ("&&" reads as one "&").
void expectEveryInputNamed(QWidget* root, const char* where) {
    // An input here is any button, any spin box, or a line edit that is not the inner editor of a
    // spin box. The text box of a combo box is reported under the combo's object name. Widgets
    // with no object name, or a "qt_" one, are skipped as Qt internals.
    for (QWidget* widget : root->findChildren<QWidget*>()) {
        // A drop-down list is named after its label (see the walk below); the text box of an
        // editable one is named as the box itself.
        const QWidget* owner = widget->parentWidget();
        const bool input =
            qobject_cast<QAbstractButton*>(widget) || qobject_cast<QAbstractSpinBox*>(widget) ||
            (qobject_cast<QLineEdit*>(widget) && !qobject_cast<const QAbstractSpinBox*>(owner));
        const QString control =
            qobject_cast<const QComboBox*>(owner) ? owner->objectName() : widget->objectName();
        if (!input || control.isEmpty() || control.startsWith(QLatin1String("qt_"))) {
            continue;
        }
        const std::string name = accessibleName(widget).toStdString();
        // The name is doubled on "&", passed through labelCaption and trimmed. It must come out
        // unchanged, so a name with a leading or trailing blank fails the equality check below.
        const std::string shown =
            mainwindow::labelCaption(accessibleName(widget).replace(u'&', QStringLiteral("&&")))
                .trimmed()
                .toStdString();
        EXPECT_FALSE(name.empty()) << where << " " << control.toStdString();
        EXPECT_EQ(name, shown) << where << " " << control.toStdString();
    }
}

// Two different controls, txtEnumZeros and txtNormalize, are expected to share the name "Zero
// Padding: Digits".
TEST_F(AccessibilityTest, EveryControlIsNamedAfterWhatASightedUserReads) {
    TempDir folder;
    folder.write("a.txt");
    const auto window = start({QStringLiteral("/p"), QString::fromStdString(folder.path())});
    const struct {
        const char* control;
        const char* name;
    } cases[] = {
        {"chkEnumTab_Enum", "Sequential Renaming"},
        {"chkEnumTab_Normalize", "Normalize Numbers"},
        {"optReplaceSingle", "Single Replace"},
        {"txtEnumZeros", "Zero Padding: Digits"},
        {"txtNormalize", "Zero Padding: Digits"},
        {"txtPath", "Working directory"},
        {"txtPattern", "Pattern Mask"},
        {"chkFiles", "Files"},
    };
    for (const auto& c : cases) {
        auto* control = window->control<QWidget>(QString::fromUtf8(c.control));
        ASSERT_NE(control, nullptr) << c.control;
        // For an editable combo box the name is checked on its line edit, since that is the widget
        // a screen reader lands on.
        if (auto* editable = qobject_cast<QComboBox*>(control)) {
            control = editable->lineEdit();
        }
        EXPECT_EQ(accessibleName(control).toStdString(), c.name) << c.control;
    }
    expectEveryInputNamed(window.get(), "main window");

    // The settings dialog is built from parts supplied by the main window and checked on its own,
    // without being shown.
    mainwindow::FrmSettings settings(window->settingsDialogParts());
    EXPECT_EQ(accessibleName(settings.control<QWidget>(QStringLiteral("txtThumbWidth"))),
              QStringLiteral("Width:"));
    EXPECT_EQ(accessibleName(settings.control<QWidget>(QStringLiteral("txtThumbHeight"))),
              QStringLiteral("Height:"));
    auto* strip = settings.findChild<mainwindow::TabStrip*>();
    ASSERT_NE(strip, nullptr);
    QStringList tabs;
    for (int i = 0; i < strip->count(); ++i) {
        tabs.append(
            QAccessible::queryAccessibleInterface(strip)->child(i)->text(QAccessible::Name));
    }
    // The settings tab keeps a single "&" in its accessible name, which does not act as a
    // mnemonic.
    EXPECT_TRUE(tabs.contains(QStringLiteral("Icons & Thumbnails")))
        << tabs.join('|').toStdString();
    expectEveryInputNamed(&settings, "settings");

    // Both dialogs are built directly with minimal arguments, only so their inputs can be walked.
    mainwindow::BatchReplaceItemDialog item(0, {});
    expectEveryInputNamed(&item, "batch item");
    mainwindow::GetPositionDialog position(mainwindow::PickMode::PositionAndLength,
                                           {QStringLiteral("a.txt")}, 0, {});
    expectEveryInputNamed(&position, "position");
}

// Mode tab names must keep their literal "&" rather than losing it as a mnemonic mark.
TEST_F(AccessibilityTest, TheModeTabsKeepTheirAmpersand) {
    const auto window = load();
    auto* strip = window->control<mainwindow::TabStrip>(QStringLiteral("TabStrip"));
    QAccessibleInterface* list = QAccessible::queryAccessibleInterface(strip);
    QStringList names;
    for (int i = 0; i < list->childCount(); ++i) {
        names.append(list->child(i)->text(QAccessible::Name));
    }
    for (const char* name : {"Find & Replace", "Attributes & Date", "Add & Crop"}) {
        EXPECT_TRUE(names.contains(QString::fromUtf8(name)))
            << name << " in " << names.join('|').toStdString();
    }
}

// Value 0 reports unchecked, 1 reports checked, and 2 reports a mixed state that is not counted as
// checked. In every case the box stays checkable.
TEST_F(AccessibilityTest, AnAttributeBoxLeftAsItIsReportsMixed) {
    const auto window = load();
    QCheckBox* box = window->ui().chkR;
    const struct {
        int value;
        bool checked;
        bool mixed;
    } cases[] = {{0, false, false}, {1, true, false}, {2, false, true}};
    for (const auto& c : cases) {
        mainwindow::setVbValue(box, c.value);
        const QAccessible::State state = QAccessible::queryAccessibleInterface(box)->state();
        EXPECT_TRUE(state.checkable) << c.value;
        EXPECT_EQ(bool(state.checked), c.checked) << c.value;
        EXPECT_EQ(bool(state.checkStateMixed), c.mixed) << c.value;
    }
}

}  // namespace
}  // namespace accessibilitytests
