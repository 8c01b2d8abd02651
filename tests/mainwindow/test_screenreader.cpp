// What a screen reader meets: every window reads as it is seen, and a walk of every window finds
// nothing a screen reader misses.
#include <gtest/gtest.h>

#include "tests/mainwindow/accessibilitytest.h"

namespace accessibilitytests {
namespace {

// A window reads as it is seen: the walk finds nothing to note.
void expectReadsAsSeen(QWidget* window, const std::string& what) {
    // Handling the queued events first lets a tab change, a shown dialog or a new line take
    // effect, so the walk sees the window as it now stands rather than as it was before the last
    // call.
    QApplication::processEvents();
    const ScreenReaderWalk walk(window);
    // Each fault goes on its own indented line under the caption in what, so one failure names
    // every spot at once.
    EXPECT_TRUE(walk.faults().isEmpty())
        << what << ":\n  " << walk.faults().join(QStringLiteral("\n  ")).toStdString();
}

// The main window is checked on each tab, with the tree shown and on Free Select; the run window
// in each of its three phases; the settings on each tab; then each dialog.
TEST_F(AccessibilityTest, EveryWindowReadsAsItIsSeen) {
    TempDir folder;
    const QString path = testsupport::fillWalkFolder(folder);
    // The detail columns bring the column that only holds a sort key; the tree is offered.
    sandbox.store({{"txtPath", path + u'/'},
                   {"showAllColumns", "1"},
                   {"enableTreeview", "1"},
                   {"chkSimulation", "1"},
                   {"optReplace", "0"},
                   {"txtFind", "file"},
                   {"txtReplace", "item"}});
    const auto window = start();

    auto* modes = window->control<mainwindow::TabStrip>(QStringLiteral("TabStrip"));
    // The tab's key goes into the caption, so a fault names the tab it was found on.
    for (int i = 0; i < modes->count(); ++i) {
        modes->setCurrentIndex(i);
        expectReadsAsSeen(window.get(), "the main window on tab " + modes->tabKey(i).toStdString());
    }
    // The first tab is chosen again, so the tree and Free Select checks below see the same tab
    // each time.
    modes->setCurrentIndex(0);
    mainwindow::setVbValue(window->ui().chkShowTreeview, 1);
    expectReadsAsSeen(window.get(), "the main window with the tree");
    // The tree is hidden again before the next check, so only the Free Select state differs in
    // that walk.
    mainwindow::setVbValue(window->ui().chkShowTreeview, 0);
    window->ui().TabStripFilemode->setCurrentIndex(1);
    expectReadsAsSeen(window.get(), "the main window on Free Select");
    window->ui().TabStripFilemode->setCurrentIndex(0);

    {
        // The run window gets a state and settings of its own; all three die at the end of the
        // block, before the next window is built.
        runs::RunState state;
        settings::ProgramSettings settings;
        runs::RunWindow log(state, settings);
        log.open();
        // The phases are shown in the order a run goes through them, and each is walked before the
        // next replaces it.
        log.showRunning();
        log.addLine(QStringLiteral("a line"));
        log.processEvents();
        expectReadsAsSeen(&log, "the run window while it runs");
        log.showUndoRunning();
        expectReadsAsSeen(&log, "the run window while it undoes");
        log.showFinished(true);
        expectReadsAsSeen(&log, "the run window at the end");
    }

    {
        // The settings window is built from parts the main window hands over, so it shows the same
        // data the main window holds.
        mainwindow::FrmSettings settings(window->settingsDialogParts());
        settings.show();
        for (const char* tab :
             {"general", "interface", "interface2", "listing", "exceptions", "batchreplace"}) {
            settings.selectTab(QString::fromUtf8(tab));
            expectReadsAsSeen(&settings, std::string("the settings on ") + tab);
        }
        // Hiding it before the block ends keeps it from being shown beside the dialogs that
        // follow.
        settings.hide();
    }

    // Mode 0 and mode -1 give the two captions checked below, Add and Edit, with the same six
    // fields filled in.
    for (const int mode : {0, -1}) {
        mainwindow::BatchReplaceItemDialog item(
            mode,
            {QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("x"), QString(),
             QStringLiteral("1"), QStringLiteral("2")},
            window.get());
        item.show();
        expectReadsAsSeen(&item, mode == 0 ? "Add Batch Replace Item" : "Edit Batch Replace Item");
    }

    // Both pick modes are walked under the same caption, so a fault's text alone does not tell
    // which mode it came from.
    for (const auto mode : {mainwindow::PickMode::PositionAndLength, mainwindow::PickMode::Text}) {
        mainwindow::GetPositionDialog assist(mode, {QStringLiteral("file1.txt")}, 0, {},
                                             window.get());
        assist.show();
        expectReadsAsSeen(&assist, "Visual Assist");
    }

    {
        mainwindow::FilesBrowser files(window.get(), QStringLiteral("Add Files"), path);
        files.show();
        expectReadsAsSeen(&files, "Add Files");
    }
    {
        mainwindow::FolderBrowser folders(window.get(), QStringLiteral("Choose Working Directory:"),
                                          path);
        folders.show();
        expectReadsAsSeen(&folders, "Browse for Folder");
    }
    {
        mainwindow::AboutBox about(QStringLiteral("Quenza Renamer"), QStringLiteral("4.5"), 3, 1,
                                   window.get());
        about.show();
        expectReadsAsSeen(&about, "About");
    }
}

// What a screen reader still misses across windows, menus and open lists, counted: drop-downs
// that give no value, entries in the tree that a person cannot see (hidden, of no size; not
// a list's rows scrolled out of view), and names with blanks around them or runs of blanks.
struct Misses {
    // Counts drop-downs whose value is empty, differs from their Value text, or, when not
    // editable, differs from their selected entry.
    int dropDowns = 0;
    // Counts entries that are invisible or have an empty rectangle, leaving out rows of a list,
    // tree or table.
    int hidden = 0;
    int padded = 0;
    // One line per miss: the path of quoted names down to the entry, then what is wrong with it.
    QStringList where;

    // Walks depth first from node; path is the trail of its ancestors, each followed by " > ".
    void walk(QAccessibleInterface* node, const QString& path) {
        const QString name = node->text(QAccessible::Name);
        const QAccessible::Role role = node->role();
        const QAccessible::State state = node->state();
        const QAccessibleInterface* holder = node->parent();
        // An entry with no object of its own under a list, tree or table is one of its rows; a row
        // scrolled out of view is invisible by design, so rows are kept out of the hidden count.
        const bool row =
            node->object() == nullptr && holder &&
            (holder->role() == QAccessible::List || holder->role() == QAccessible::Tree ||
             holder->role() == QAccessible::Table);
        // For example, path "replace: " and name "Find" on an object named txtFind give replace:
        // "Find"[txtFind], and its children are listed under that plus " > ".
        QString at = path + u'"' + name + u'"';
        if (node->object() && !node->object()->objectName().isEmpty()) {
            at += u'[' + node->object()->objectName() + u']';
        }
        if (role == QAccessible::ComboBox) {
            // Read as the accessibility bridge reads it: the value, and the entry chosen
            // among the entries it offers.
            QAccessibleValueInterface* value = node->valueInterface();
            const QString current = value ? value->currentValue().toString() : QString();
            // A drop-down with no value interface yields an empty current value, so it is counted
            // here as well.
            if (current.isEmpty() || current != node->text(QAccessible::Value)) {
                ++dropDowns;
                where.append(at + QStringLiteral(": a drop-down without a value"));
            } else if (!state.editable && chosenEntry(node) != current) {
                ++dropDowns;
                where.append(at + QStringLiteral(": a drop-down whose entries miss its value"));
            }
        }
        if (!row && (state.invisible || node->rect().isEmpty())) {
            ++hidden;
            where.append(at + QStringLiteral(": hidden"));
        }
        // Catches names such as " Name", "Name " or "A  B".
        if (name != name.trimmed() || name.contains(QStringLiteral("  "))) {
            ++padded;
            where.append(at + QStringLiteral(": runs of blanks"));
        }
        // A submenu is walked while it is open.
        if (role == QAccessible::MenuItem) {
            // Its children are not walked here; every menu, submenus among them, gets its own open
            // walk in walkMenu.
            return;
        }
        for (int i = 0; i < node->childCount(); ++i) {
            if (QAccessibleInterface* child = node->child(i)) {
                walk(child, at + QStringLiteral(" > "));
            }
        }
    }
    // The name of the selected entry among a drop-down's children, or of its list's.
    static QString chosenEntry(QAccessibleInterface* node) {
        // The first selected list entry found wins, whether a direct child or inside a nested
        // list; an empty string comes back when no entry is selected.
        for (int i = 0; i < node->childCount(); ++i) {
            QAccessibleInterface* child = node->child(i);
            if (!child) {
                continue;
            }
            if (child->role() == QAccessible::ListItem && child->state().selected) {
                return child->text(QAccessible::Name);
            }
            if (child->role() == QAccessible::List) {
                if (QString chosen = chosenEntry(child); !chosen.isEmpty()) {
                    return chosen;
                }
            }
        }
        return {};
    }
    void walkWindow(QWidget* window, const QString& what) {
        // Pending events are handled first so the tree reflects what was just shown or switched.
        QApplication::processEvents();
        walk(QAccessible::queryAccessibleInterface(window), what + QStringLiteral(": "));
    }
    void walkMenu(QMenu* menu) {
        // A menu is popped up so its items exist on screen with a size; a closed menu's items
        // would all count as hidden.
        menu->popup(QPoint(40, 40));
        QApplication::processEvents();
        walk(QAccessible::queryAccessibleInterface(menu), menu->objectName() + u':');
        // The menu is closed and its close handled before the next menu opens, so two menus are
        // never open at once.
        menu->hide();
        QApplication::processEvents();
    }
    void walkOpen(QComboBox* box, const QString& what) {
        // Opening the list gives its rows a place on screen, so the selected entry can be found
        // among them.
        box->showPopup();
        QApplication::processEvents();
        walk(QAccessible::queryAccessibleInterface(box), what + QStringLiteral(" open: "));
        box->hidePopup();
        QApplication::processEvents();
    }
};

TEST_F(AccessibilityTest, AWalkOfEveryWindowFindsNothingAScreenReaderMisses) {
    TempDir folder;
    const QString path = testsupport::fillWalkFolder(folder);
    sandbox.store({{"txtPath", path + u'/'},
                   {"showAllColumns", "1"},
                   {"enableTreeview", "1"},
                   {"chkSimulation", "1"}});
    const auto window = start();
    Misses misses;

    auto* modes = window->control<mainwindow::TabStrip>(QStringLiteral("TabStrip"));
    for (int i = 0; i < modes->count(); ++i) {
        modes->setCurrentIndex(i);
        misses.walkWindow(window.get(), modes->tabKey(i));
    }
    modes->setCurrentIndex(0);
    mainwindow::setVbValue(window->ui().chkShowTreeview, 1);
    misses.walkWindow(window.get(), QStringLiteral("tree"));
    mainwindow::setVbValue(window->ui().chkShowTreeview, 0);
    window->ui().TabStripFilemode->setCurrentIndex(1);
    misses.walkWindow(window.get(), QStringLiteral("Free Select"));
    window->ui().TabStripFilemode->setCurrentIndex(0);
    // Every menu under the main window is found this way, submenus too, and each is opened and
    // walked in turn.
    for (QMenu* menu : window->findChildren<QMenu*>()) {
        misses.walkMenu(menu);
    }
    // Each token picker open, on its tab.
    for (int i = 0; i < modes->count(); ++i) {
        modes->setCurrentIndex(i);
        QApplication::processEvents();
        for (const char* picker :
             {"cmbEnumFormat", "cmbAddMp3Tag", "cmbFormat", "cmbFormatParts"}) {
            auto* box = window->control<QComboBox>(QString::fromUtf8(picker));
            // A picker on another tab is not visible and is skipped; the loop over tabs makes each
            // picker visible on its own tab.
            if (box->isVisible()) {
                misses.walkOpen(box, QString::fromUtf8(picker));
            }
        }
    }
    modes->setCurrentIndex(0);
    {
        runs::RunState state;
        settings::ProgramSettings settings;
        runs::RunWindow log(state, settings);
        log.open();
        log.addLine(QStringLiteral("a line"));
        log.showFinished(true);
        misses.walkWindow(&log, QStringLiteral("run window"));
    }
    {
        mainwindow::FrmSettings settings(window->settingsDialogParts());
        settings.show();
        for (const char* tab :
             {"general", "interface", "interface2", "listing", "exceptions", "batchreplace"}) {
            settings.selectTab(QString::fromUtf8(tab));
            misses.walkWindow(&settings, QString::fromUtf8(tab));
        }
    }
    {
        // Mode 0 with no fields is the Add dialog in its empty state.
        mainwindow::BatchReplaceItemDialog item(0, {}, window.get());
        item.show();
        misses.walkWindow(&item, QStringLiteral("batch item"));
        mainwindow::GetPositionDialog assist(mainwindow::PickMode::PositionAndLength,
                                             {QStringLiteral("file1.txt")}, 0, {}, window.get());
        assist.show();
        misses.walkWindow(&assist, QStringLiteral("assist"));
    }
    {
        mainwindow::FilesBrowser files(window.get(), QStringLiteral("Add Files"), path);
        files.show();
        misses.walkWindow(&files, QStringLiteral("Add Files"));
        // The file type list is walked open as well as closed, since an open list shows entries
        // that a closed one does not.
        misses.walkOpen(files.fileTypes(), QStringLiteral("Files of type"));
        mainwindow::FolderBrowser folders(window.get(), QStringLiteral("Choose Working Directory:"),
                                          path);
        folders.show();
        misses.walkWindow(&folders, QStringLiteral("Browse for Folder"));
        mainwindow::AboutBox about(QStringLiteral("Quenza Renamer"), QStringLiteral("4.5"), 3, 1,
                                   window.get());
        about.show();
        misses.walkWindow(&about, QStringLiteral("About"));
    }
    {
        // Qt's own dialog, as the run window's Save Log shows it.
        const std::unique_ptr<QFileDialog> save = runs::newSaveFileDialog(
            nullptr, QString::fromLatin1(runs::kSaveLogTitle), path + u'/',
            QString::fromLatin1(runs::kSaveLogFilter), QStringLiteral("txt"));
        // The native dialog is switched off so Qt's own widgets, and with them its drop-downs, are
        // in the tree to be walked.
        save->setOption(QFileDialog::DontUseNativeDialog);
        save->show();
        misses.walkWindow(save.get(), QStringLiteral("Save Log"));
        QStringList names;
        // Each drop-down's accessible name is gathered, so the two checks below can look for their
        // labels.
        for (QComboBox* box : save->findChildren<QComboBox*>()) {
            names.append(QAccessible::queryAccessibleInterface(box)->text(QAccessible::Name));
        }
        EXPECT_TRUE(names.contains(QStringLiteral("Look in:"))) << names.join(u'|').toStdString();
        EXPECT_TRUE(names.contains(QStringLiteral("Files of type:")))
            << names.join(u'|').toStdString();
    }

    // The three counts are printed even when the test passes.
    std::cout << "drop-downs without a value: " << misses.dropDowns
              << ", hidden items in the tree: " << misses.hidden
              << ", names with runs of blanks: " << misses.padded << '\n';
    // All three counts must be zero; on failure every line of where is listed, one per line.
    EXPECT_EQ(misses.dropDowns + misses.hidden + misses.padded, 0)
        << misses.where.join(u'\n').toStdString();
}

}  // namespace
}  // namespace accessibilitytests
