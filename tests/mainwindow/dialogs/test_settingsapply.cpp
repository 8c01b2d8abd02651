// What the settings dialog's "Ok" carries over to the main window: the tree view, the
// Directory controls while Free Select is shown, the columns and grid lines of both lists, the
// path's colour and what "Only Rename Selected" renames.
#include <gtest/gtest.h>

#include "tests/mainwindow/dialogs/settingsdialogtest.h"

namespace settingsdialogtests {
namespace {

// ---- What "Ok" carries over to the main window ----

TEST_F(SettingsDialogTest, UntickingTheTreeviewLeavesTheTreeAndTickingOnlyShowsTheBox) {
    // The tree view starts both enabled and shown, so the "view as tree" box and the tree itself
    // are visible before the dialog changes anything.
    const auto window = open({{"enableTreeview", "1"}, {"chkShowTreeview", "1"}});
    QCheckBox* viewAsTree = window->ui().chkShowTreeview;
    ASSERT_TRUE(viewAsTree->isVisible());
    ASSERT_TRUE(window->ui().TreeView->isVisible());
    // Unticking "Enable Treeview" must do more than hide the box: it also clears it to 0 and swaps
    // the tree for the directory list.
    applyInDialog(*window, [](FrmSettings& dialog) { toggle(dialog, "chkEnableTreeview"); });
    EXPECT_EQ(vbValue(viewAsTree), 0);
    EXPECT_FALSE(viewAsTree->isVisible());
    EXPECT_FALSE(window->ui().TreeView->isVisible());
    EXPECT_TRUE(window->ui().lwDirectory->isVisible());

    // Ticking it again brings back only the box. It stays at 0 and the list stays in place, so the
    // tree does not reappear by itself.
    applyInDialog(*window, [](FrmSettings& dialog) { toggle(dialog, "chkEnableTreeview"); });
    EXPECT_TRUE(viewAsTree->isVisible());
    EXPECT_EQ(vbValue(viewAsTree), 0);
    EXPECT_TRUE(window->ui().lwDirectory->isVisible());
}

TEST_F(SettingsDialogTest, WhileFreeSelectIsShownTheDirectoryControlsWaitForTheSwitchBack) {
    const auto window = open({{"enableTreeview", "0"}});
    QCheckBox* viewAsTree = window->ui().chkShowTreeview;
    QLineEdit* pattern = window->ui().txtPattern;
    auto& source = window->sourceSwitch();
    // One pass of the loop: the Enable Treeview and file-pattern values set in the dialog before
    // it is applied.
    struct Round {
        bool treeview;
        bool patterns;
    };
    // The two passes set the values in opposite senses, so each expectation on the later lines is
    // met once as true and once as false.
    for (const Round round : {Round{true, false}, Round{false, true}}) {
        // The "dragdrop" tab puts the window in Free Select, as the fileMode check confirms.
        source.selectFileSourceTab(QStringLiteral("dragdrop"));
        applyInDialog(*window, [&](FrmSettings& dialog) {
            mainwindow::setVbValue(box(dialog, "chkEnableTreeview"), round.treeview ? 1 : 0);
            mainwindow::setVbValue(box(dialog, "chkPatternFile"), round.patterns ? 1 : 0);
            // The directory-pattern box is always cleared, so only chkPatternFile decides whether
            // the pattern box is enabled.
            mainwindow::setVbValue(box(dialog, "chkPatternDir"), 0);
        });
        // While Free Select is shown, both the box and the pattern input stay hidden or disabled,
        // whatever the dialog just set.
        EXPECT_FALSE(viewAsTree->isVisible());
        EXPECT_FALSE(pattern->isEnabled());
        EXPECT_EQ(window->state().fileMode, filelists::Source::FreeSelect);

        // Switching back to the directory list is what finally shows the settings chosen in this
        // pass.
        source.selectFileSourceTab(QStringLiteral("listview"));
        EXPECT_EQ(viewAsTree->isVisible(), round.treeview);
        EXPECT_EQ(pattern->isEnabled(), round.patterns);
    }
}

TEST_F(SettingsDialogTest, ShowAllColumnsAddsAndRemovesTheDetailColumnsOfBothLists) {
    // The stored widths are in fifteenths of a pixel, the same factor as the dialog's stored
    // place: 1500 gives 100 on directory column 3, and 900 gives 60 on the Free Select column 4.
    const auto window = open({{"dirColWidth4", "1500"}, {"dragColWidth5", "900"}});
    // The six detail columns, which follow the three base columns.
    const QStringList detailKeys{"size", "date", "attrib", "ext", "type", "sizeb"};
    ListView* const lists[] = {window->ui().lwDirectory, window->ui().lwDragDrop};
    const auto showAll = [&](bool on) {
        applyInDialog(*window, [on](FrmSettings& dialog) {
            mainwindow::setVbValue(box(dialog, "chkShowAllColumns"), on ? 1 : 0);
        });
    };
    for (int round = 0; round < 2; ++round) {
        showAll(true);
        for (const ListView* list : lists) {
            // Three base columns plus six detail columns make nine on each list.
            ASSERT_EQ(list->columnCount(), 9);
            EXPECT_EQ(columnKeys(list).mid(3), detailKeys);
            EXPECT_EQ(list->columnText(8), QStringLiteral("Size in Bytes"));
            // The "Size in Bytes" column is added but stays hidden.
            EXPECT_TRUE(list->isColumnHidden(8));
        }
        // The widths loaded at start-up, whatever the columns had when they were removed.
        EXPECT_EQ(window->ui().lwDirectory->columnWidth(3), 100);
        EXPECT_EQ(window->ui().lwDragDrop->columnWidth(4), 60);
        window->ui().lwDirectory->setColumnWidth(3, 33);

        showAll(false);
        for (const ListView* list : lists) {
            EXPECT_EQ(list->columnCount(), 3);
            EXPECT_FALSE(columnKeys(list).contains(QStringLiteral("size")));
        }
        // Removing the columns must not disturb the rows or the folder text in the directory
        // list's third column.
        EXPECT_EQ(rows(*window), QStringList{"a.txt"});
        EXPECT_EQ(window->ui().lwDirectory->text(0, 2), folder());
    }
}

TEST_F(SettingsDialogTest, GridLinesAndFullRowSelectionChangeOnBothLists) {
    const auto window = open();
    ListView* const lists[] = {window->ui().lwDirectory, window->ui().lwDragDrop};
    // First set to 1, then back to 0, so both switching on and switching off are checked.
    for (const int on : {1, 0}) {
        applyInDialog(*window, [on](FrmSettings& dialog) {
            mainwindow::setVbValue(box(dialog, "chkLwShowGuidelines"), on);
            mainwindow::setVbValue(box(dialog, "chkLwFullRowSelect"), on);
        });
        for (const ListView* list : lists) {
            EXPECT_EQ(list->gridLines(), on == 1);
            EXPECT_EQ(list->fullRowSelect(), on == 1);
        }
    }
}

// Each pass opens its own window with the system-folder rule stored on (1) or off (0), then marks
// the path red.
TEST_F(SettingsDialogTest, OnlyWithoutTheSystemFolderRuleThePathTurnsPlain) {
    for (const int hide : {1, 0}) {
        const auto window = open({{"hideSystemFolders", QString::number(hide)}});
        window->folderSource().setPathRed(true);
        // Nothing is changed in the dialog. Applying it still recolours the path, and the path
        // stays red only while the system-folder rule is on.
        applyInDialog(*window, [](FrmSettings&) {});
        QWidget* path = window->ui().txtPath->lineEdit();
        EXPECT_EQ(path->palette().color(QPalette::Text) == QColor(255, 0, 0), hide == 1) << hide;
    }
}

// "Rename all if nothing is selected" decides whether "Only Rename Selected" with nothing
// selected renames every row or nothing; a change takes effect at once, whichever button
// opened the dialog: a Rename! left enabled would rename every row the user just kept out.
TEST_F(SettingsDialogTest, RenameAllIfNoneSelectedTakesEffectAtOnce) {
    // Replace mode finds "a" and puts "b", with "Only Rename Selected" ticked, so what Rename does
    // with no selection depends on the rename-all setting.
    const auto window = open({{"tabStrip", "1"},
                              {"optReplace", "0"},
                              {"txtFind", "a"},
                              {"txtReplace", "b"},
                              {"chkOnlyRenameSelected", "1"}});
    QPushButton* rename = window->ui().cmdExecute;
    ASSERT_EQ(window->ui().lwDirectory->selectedRows().size(), 0);
    // With nothing selected, Rename starts enabled. So rename-all is in force at first, and the
    // first pass, which turns it off, is a real change.
    ASSERT_TRUE(rename->isEnabled());
    bool renameAll = true;
    // The Replace edit button is listed twice, so the value alternates off, on, off, on, and that
    // button sees both values.
    for (QAbstractButton* opener : std::initializer_list<QAbstractButton*>{
             window->ui().cmdReplaceEdit, window->ui().cmdExceptionsEdit, window->ui().cmdSettings,
             window->ui().cmdReplaceEdit}) {
        renameAll = !renameAll;
        SCOPED_TRACE(opener->objectName().toStdString() + (renameAll ? " on" : " off"));
        withDialog(
            *window,
            [renameAll](FrmSettings& dialog) {
                mainwindow::setVbValue(
                    dialog.control<QCheckBox>(QStringLiteral("chkRenameAllIfNoneSelected")),
                    renameAll ? 1 : 0);
                // Ok is pressed inside the lambda. The check is therefore on what Ok applies, not
                // on the button that opened the dialog.
                pressOk(dialog);
            },
            opener);
        EXPECT_EQ(window->settings().enableRenameAllIfNoneSelected, renameAll);
        // onlySelectedInForce is always the opposite of the setting, and Rename is enabled exactly
        // when rename-all is on.
        EXPECT_EQ(window->state().onlySelectedInForce, !renameAll);
        EXPECT_EQ(rename->isEnabled(), renameAll);
    }
}

}  // namespace
}  // namespace settingsdialogtests
