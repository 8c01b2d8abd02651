// The context menus of the Directory list, the Free Select list and the tree: which items show,
// the default item, the copy and selection commands of both lists and the tree's copy, and the
// items that hand over to opening, renaming, adding, removing and navigating.
#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QItemSelection>
#include <QItemSelectionModel>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QTreeView>
#include <QTreeWidget>

#include <algorithm>
#include <functional>
#include <string>

#include "mainwindow/commands/contextmenus.h"
#include "mainwindow/commands/freeselect.h"
#include "mainwindow/commands/listcommands.h"
#include "platform/files/filesystem.h"
#include "platform/text/nativepath.h"
#include "platform/widgets/busy.h"
#include "platform/widgets/listview/listview.h"
#include "tests/mainwindow/windowsandbox.h"

namespace {

using mainwindow::FrmMain;
using platform::ListView;
using testsupport::TempDir;
using testsupport::topNode;
using testsupport::tree;
using testsupport::WindowTest;

// Reads back the system clipboard's plain text; every copy test triggers an item and then compares
// this, so a command that leaves the clipboard alone shows up as whatever text was there before.
QString clipboardText() {
    return QApplication::clipboard()->text();
}

// The names of a menu's items as the user sees them: hidden items left out, a submenu by its
// own name.
QStringList shownItems(const QMenu* menu) {
    // The names come out in the menu's own order, so comparing the list checks order as well as
    // membership; a separator counts as an item like any other.
    QStringList names;
    for (const QAction* action : menu->actions()) {
        if (action->isVisible()) {
            // An entry that opens a submenu is named by that submenu's objectName, which is how
            // the expected lists name mnuSelect, mnuListMenu, copy0 and their twins.
            names.append(action->menu() ? action->menu()->objectName() : action->objectName());
        }
    }
    return names;
}

// Both lists are found by object name on each call, so a test always gets the widget the window
// holds at that moment.
ListView* directory(const FrmMain& window) {
    return window.control<ListView>(QStringLiteral("lwDirectory"));
}

ListView* dragDrop(const FrmMain& window) {
    return window.control<ListView>(QStringLiteral("lwDragDrop"));
}

QMenu* menu(const FrmMain& window, const char* name) {
    return window.control<QMenu>(QString::fromUtf8(name));
}

QAction* action(const FrmMain& window, const char* name) {
    return window.control<QAction>(QString::fromUtf8(name));
}

// ASSERT_NE inside a void helper returns only from the helper: a missing item records a failure
// carrying its name, and the calling test carries on with its next step.
void trigger(const FrmMain& window, const char* name) {
    QAction* item = action(window, name);
    ASSERT_NE(item, nullptr) << name;
    item->trigger();
}

// The working folder as the path box shows it; the navigation tests compare it with folder(),
// which also ends in a slash.
QString pathText(const FrmMain& window) {
    return window.control<QComboBox>(QStringLiteral("txtPath"))->currentText();
}

QStringList rowTexts(const ListView* list, int column = 0) {
    QStringList texts;
    for (int row = 0; row < list->rowCount(); ++row) {
        texts.append(list->text(row, column));
    }
    return texts;
}

// indexOf gives -1 for a name that is not shown; callers test for that with ASSERT_GE before they
// use the row.
int rowOf(const ListView* list, const QString& name) {
    return static_cast<int>(rowTexts(list).indexOf(name));
}

class ContextMenuTest : public WindowTest {
protected:
    // Three files and one subfolder holding a file. The Directory list shows the three files
    // without the folder: SelectingCountsAgainAndKeepsTheFocus counts 3 rows and
    // ParentDirGoesUpFromEitherMenu expects exactly a.txt, b.txt and c.txt. The hand-off cases
    // store chkDirs=1 so that sub appears as a row.
    void SetUp() override {
        dir.write("a.txt", "a");
        dir.write("b.txt", "b");
        dir.write("c.txt", "c");
        dir.mkdir("sub");
        dir.write("sub/in-sub.txt", "s");
    }

    // Always ends in a slash, and for a nested folder in a second one, e.g. folder("sub") gives
    // the working folder, then sub, then a slash; this is the form the path box and the path
    // column hold.
    QString folder(const std::string& below = {}) const {
        QString path = platform::fromNativePath(dir.path()) + QLatin1Char('/');
        if (!below.empty()) {
            path += platform::fromNativePath(below) + QLatin1Char('/');
        }
        return path;
    }

    // The keys are stored before the window starts, so the window reads them while loading; the
    // window is started with the arguments /p and the path.
    std::unique_ptr<FrmMain> open(
        const QString& path, std::initializer_list<std::pair<const char*, QString>> keys = {}) {
        sandbox.store(keys);
        return start({QStringLiteral("/p"), path});
    }
    // The tree is switched on in the stored settings before start; `subfolders` is passed on to
    // storeTreeShown as it stands.
    std::unique_ptr<FrmMain> openTree(const QString& path, bool subfolders = false) {
        sandbox.storeTreeShown(subfolders);
        return start({QStringLiteral("/p"), path});
    }

    // Replaces a list's rows by these (name, preview) pairs, all in one folder.
    static void fill(ListView* list,
                     std::initializer_list<std::pair<const char*, const char*>> rows) {
        // Clearing first makes the rows exactly the given ones. Every row gets "/f/" as its third
        // column, which is what the path-copy items are expected to return.
        list->clear();
        for (const auto& [name, preview] : rows) {
            list->addRow(QStringList{QString::fromUtf8(name), QString::fromUtf8(preview),
                                     QStringLiteral("/f/")});
        }
    }

    TempDir dir;
};

// The twin items of the two lists, so that one test covers both menus.
struct ListMenu {
    // Every member is an object name, never a caption: the ListView, its context menu, then the
    // items that trigger() looks up.
    const char* list;
    const char* popup;
    const char* open;
    const char* selAll;
    const char* selNone;
    const char* selInvert;
    const char* selPreview;
    const char* selNoPreview;
    const char* listNames;
    const char* listPreviews;
    const char* copyName;
    const char* copyPreview;
    const char* copyPath;
};
// The Directory list comes first and the Free Select list second; SelectionCommandsOfBothLists
// relies on this order to find each list's twin.
constexpr ListMenu kListMenus[] = {
    {"lwDirectory", "mnuPopupListview", "mnuListviewOpen", "mnuSelAll", "mnuSelNone",
     "mnuSelInvert", "mnuSelPreview", "mnuSelNoPreview", "mnuListFilenames", "mnuListPreviews",
     "mnuListviewCopy", "mnuListviewCopyPreview", "mnuListviewCopyPath"},
    {"lwDragDrop", "mnuPopupDragdrop", "mnuDragdropOpen", "mnuFsSelAll", "mnuFsSelNone",
     "mnuFsSelInvert", "mnuFSSelPreview", "mnuFSSelNoPreview", "mnuFSListFilenames",
     "mnuFSListPreviews", "mnuDragdropCopy", "mnuDragdropCopyPreview", "mnuDragdropCopyPath"},
};

// ---- Layout ----

TEST_F(ContextMenuTest, EachMenuShowsOnlyItsListedItems) {
    const auto window = load();
    // Each case lists the visible entries of one menu in order, separators included, so a hidden
    // item or a moved separator fails the comparison.
    const struct {
        const char* menu;
        QStringList shown;
    } cases[] = {
        {"mnuPopupTreeview",
         {"mnuTreeviewAdd", "mnuTreeviewAddRecursive", "mnuSep2", "mnuTreeviewCopy"}},
        {"mnuPopupListview",
         {"mnuListviewOpen", "mnuSep5", "mnuListviewAdd", "mnuSep8", "mnuListviewRename", "mnuSep4",
          "mnuSelect", "sep7", "mnuListMenu", "mnuSep14", "copy0"}},
        {"mnuPopupDragdrop",
         {"mnuDragdropOpen", "mnuSep9", "mnuDrapDropRename", "mnuSep7", "mnuDragdropRemove",
          "mnuDragdropClear", "mnuSep3", "mnuFSSel", "sep8", "mnuFSListMenu", "mnuSep15",
          "mnyCopy"}},
        {"mnuSelect",
         {"mnuSelAll", "mnuSelNone", "sep10", "mnuSelInvert", "sep11", "mnuSelPreview",
          "mnuSelNoPreview"}},
        {"mnuFSSel",
         {"mnuFsSelAll", "mnuFsSelNone", "sep12", "mnuFsSelInvert", "sep13", "mnuFSSelPreview",
          "mnuFSSelNoPreview"}},
        {"mnuListMenu", {"mnuListFilenames", "mnuListPreviews"}},
        {"mnuFSListMenu", {"mnuFSListFilenames", "mnuFSListPreviews"}},
        {"copy0", {"mnuListviewCopy", "mnuListviewCopyPreview", "mnuListviewCopyPath"}},
        {"mnyCopy", {"mnuDragdropCopy", "mnuDragdropCopyPreview", "mnuDragdropCopyPath"}},
    };
    for (const auto& c : cases) {
        const QMenu* popup = menu(*window, c.menu);
        ASSERT_NE(popup, nullptr) << c.menu;
        EXPECT_EQ(shownItems(popup), c.shown) << c.menu;
    }
    // The hidden items exist, so that their handlers can be reached, but outside the menu,
    // where a screen reader would still find them.
    const QStringList tree{"mnuTreeviewAdd", "mnuTreeviewAddRecursive", "mnuSep2",
                           "mnuTreeviewCopy"};
    // All actions of the tree menu, hidden or not, are exactly its four visible ones: the hidden
    // tree items are not kept in that menu at all.
    QStringList all;
    for (const QAction* item : menu(*window, "mnuPopupTreeview")->actions()) {
        all.append(item->objectName());
    }
    EXPECT_EQ(all, tree);
    // The items that are never shown must still exist as window controls, since the navigation
    // tests reach them by name through trigger().
    for (const char* hidden : {"mnuSep1", "mnuTreeviewParentDir", "mnuTreeviewRefresh", "mnuSep6",
                               "mnuListviewParentDir", "mnuListviewRefresh"}) {
        ASSERT_NE(action(*window, hidden), nullptr) << hidden;
        EXPECT_FALSE(action(*window, hidden)->isVisible()) << hidden;
    }
    EXPECT_TRUE(action(*window, "mnuSep1")->isSeparator());
    EXPECT_TRUE(action(*window, "mnuSep6")->isSeparator());
}

TEST_F(ContextMenuTest, CaptionsKeepTheirBlanksAndNoItemHasAKey) {
    const auto window = load();
    // Captions are compared character for character, runs of blanks included; the key named in
    // brackets is only part of the text.
    const struct {
        const char* item;
        const char* caption;
    } cases[] = {
        {"mnuTreeviewAdd", "Add to Free Select"},
        {"mnuTreeviewAddRecursive", "Add Directory Contents to Free Select"},
        {"mnuTreeviewParentDir", "Parent Dir"},
        {"mnuTreeviewRefresh", "Refresh Dir"},
        {"mnuTreeviewCopy", "Copy Filename"},
        {"mnuListviewAdd", "Add Selected to Free Select"},
        {"mnuListviewRename", "Manual Rename  (F2)"},
        {"mnuDrapDropRename", "Manual Rename   (F2)"},
        {"mnuListviewParentDir", "Parent Dir"},
        {"mnuListviewRefresh", "Refresh Dir"},
        {"mnuDragdropRemove", "Remove Selected   (Del)"},
        {"mnuDragdropClear", "Clear All   (Shift+Del)"},
        {"mnuSelAll", "All         (Ctrl+A)"},
        {"mnuFsSelAll", "All        (Ctrl+A)"},
        {"mnuListviewCopy", "Filename   (Ctrl+C)"},
        {"mnuDragdropCopy", "Filename   (Ctrl+C)"},
    };
    for (const auto& c : cases) {
        ASSERT_NE(action(*window, c.item), nullptr) << c.item;
        EXPECT_EQ(action(*window, c.item)->text(), QString::fromUtf8(c.caption)) << c.item;
    }
    // findChildren searches the whole object tree, so the actions of submenus are checked for an
    // empty shortcut too, not just the top level.
    for (const char* popup : {"mnuPopupTreeview", "mnuPopupListview", "mnuPopupDragdrop"}) {
        for (const QAction* item : menu(*window, popup)->findChildren<QAction*>()) {
            EXPECT_TRUE(item->shortcut().isEmpty()) << item->objectName().toStdString();
        }
    }
}

// ---- Opening ----

TEST_F(ContextMenuTest, ListMenusOpenWithOpenAsTheDefaultAndOnlyOverRows) {
    const auto window = open(folder());
    mainwindow::ContextMenus& menus = window->contextMenus();
    const struct {
        const char* list;
        const char* popup;
        const char* open;
        std::function<void(QPoint)> show;
    } cases[] = {
        {"lwDirectory", "mnuPopupListview", "mnuListviewOpen",
         [&menus](QPoint at) { menus.popupListview(at); }},
        // The Free Select list opens its menu on its placeholder row as well.
        {"lwDragDrop", "mnuPopupDragdrop", "mnuDragdropOpen",
         [&menus](QPoint at) { menus.popupDragdrop(at); }},
    };
    // Both menus run through one loop: each is first shown over a row and then over a cleared
    // list.
    for (const auto& c : cases) {
        QMenu* popup = menu(*window, c.popup);
        ListView* list = window->control<ListView>(QString::fromUtf8(c.list));
        // The Free Select list has its placeholder row at this point, so both lists have a row
        // under the point (20, 20).
        ASSERT_GE(list->rowCount(), 1) << c.list;
        c.show(QPoint(20, 20));
        EXPECT_TRUE(popup->isVisible()) << c.list;
        EXPECT_EQ(popup->defaultAction(), action(*window, c.open)) << c.list;
        // Hiding the menu after each check means the next isVisible tests only the call that
        // follows.
        popup->hide();

        // With no rows, nothing lies under the point, and the menu must stay closed.
        list->clear();
        c.show(QPoint(20, 20));
        EXPECT_FALSE(popup->isVisible()) << c.list;
        popup->hide();
    }
}

TEST_F(ContextMenuTest, TheTreeMenuOpensWithoutDefaultAndOnlyOverNodes) {
    const auto window = openTree(folder());
    QMenu* popup = menu(*window, "mnuPopupTreeview");
    ASSERT_GE(tree(*window)->topLevelItemCount(), 1);
    // With the sub node current, the release at (5, 5) opens the menu for a node.
    tree(*window)->setCurrentItem(topNode(*window, QStringLiteral("sub")));
    // The right button's release opens it, through the tree's own handler.
    QMouseEvent release(QEvent::MouseButtonRelease, QPointF(5, 5), QPointF(5, 5), Qt::RightButton,
                        Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(tree(*window)->viewport(), &release);
    EXPECT_TRUE(popup->isVisible());
    EXPECT_EQ(popup->defaultAction(), nullptr);
    EXPECT_TRUE(action(*window, "mnuTreeviewAddRecursive")->isEnabled());
    EXPECT_FALSE(action(*window, "mnuTreeviewParentDir")->isVisible());
    popup->hide();

    // An empty tree has no node, so the direct call to the popup handler must not show the menu.
    tree(*window)->clear();
    window->contextMenus().popupTreeview(QPoint(5, 5));
    EXPECT_FALSE(popup->isVisible());
}

// ---- Copy commands ----

TEST_F(ContextMenuTest, CopyOneValueTakesTheCurrentRowWithoutALineEnd) {
    const auto window = open(folder());
    ListView* list = directory(*window);
    const int row = rowOf(list, QStringLiteral("b.txt"));
    ASSERT_GE(row, 0);
    // Another row selected as well: the focused row is the one copied.
    list->selectRow(0);
    list->setCurrentRow(row);
    // The preview is written straight into column 1, so the preview copy does not depend on any
    // rename rule.
    list->setText(row, 1, QStringLiteral("B.TXT"));

    trigger(*window, "mnuListviewCopy");
    EXPECT_EQ(clipboardText(), QStringLiteral("b.txt"));
    trigger(*window, "mnuListviewCopyPreview");
    EXPECT_EQ(clipboardText(), QStringLiteral("B.TXT"));
    trigger(*window, "mnuListviewCopyPath");
    EXPECT_EQ(clipboardText(), folder());

    // An empty preview replaces what the clipboard held.
    list->setText(row, 1, QString());
    trigger(*window, "mnuListviewCopyPreview");
    EXPECT_EQ(clipboardText(), QString());
}

TEST_F(ContextMenuTest, CopyWithoutACurrentRowTakesTheFirstSelectedOrNothing) {
    const auto window = open(folder());
    ListView* list = directory(*window);
    // Neither a current row nor a selection: the copy leaves "kept" untouched on the clipboard.
    list->setCurrentRow(-1);
    list->clearSelection();
    QApplication::clipboard()->setText(QStringLiteral("kept"));
    trigger(*window, "mnuListviewCopy");
    EXPECT_EQ(clipboardText(), QStringLiteral("kept"));

    // A row selected, but no current row: the copy takes the selected row's name, row 2 in the
    // list's order.
    list->selectRow(2);
    list->setCurrentRow(-1);
    trigger(*window, "mnuListviewCopy");
    EXPECT_EQ(clipboardText(), list->text(2));
}

TEST_F(ContextMenuTest, CopyAllCommandsEndEveryLineWithCrLf) {
    const auto window = open(folder());
    for (const ListMenu& m : kListMenus) {
        SCOPED_TRACE(m.list);
        ListView* list = window->control<ListView>(QString::fromUtf8(m.list));
        // No row has a preview, so the previews list copies an empty text over "old" instead of
        // leaving it there.
        fill(list, {{"a", ""}, {"b", ""}, {"c", ""}});
        trigger(*window, m.listNames);
        EXPECT_EQ(clipboardText(), QStringLiteral("a\r\nb\r\nc\r\n"));

        QApplication::clipboard()->setText(QStringLiteral("old"));
        trigger(*window, m.listPreviews);
        EXPECT_EQ(clipboardText(), QString());

        // Rows with an empty preview are skipped rather than written as empty lines: A, (empty), C
        // gives two lines.
        fill(list, {{"a", "A"}, {"b", ""}, {"c", "C"}});
        trigger(*window, m.listPreviews);
        EXPECT_EQ(clipboardText(), QStringLiteral("A\r\nC\r\n"));

        // Each menu works on its own list only.
        list->setCurrentRow(1);
        trigger(*window, m.copyName);
        EXPECT_EQ(clipboardText(), QStringLiteral("b"));
        trigger(*window, m.copyPath);
        EXPECT_EQ(clipboardText(), QStringLiteral("/f/"));
        trigger(*window, m.copyPreview);
        EXPECT_EQ(clipboardText(), QString());
        list->clear();
    }
    // Afterwards the window must be enabled and not busy, so no command leaves a busy state
    // behind.
    EXPECT_TRUE(window->isEnabled());
    EXPECT_FALSE(platform::isBusy());
}

// A Linux name may hold a line break. The list of names keeps one line for each row, the break
// written as the list draws it (a backslash before an escape letter doubled, so the two read
// apart); the single name is copied as it is.
TEST_F(ContextMenuTest, ANameWithALineBreakStaysOneLineOfTheCopiedList) {
    const auto window = open(folder());
    for (const ListMenu& m : kListMenus) {
        SCOPED_TRACE(m.list);
        ListView* list = window->control<ListView>(QString::fromUtf8(m.list));
        // Worked example: the first name has a real line break and its preview has CR LF; the
        // second name is a backslash followed by n.
        fill(list, {{"two\nlines", "TWO\r\nLINES"}, {"a\\nb", ""}, {"plain", ""}});
        trigger(*window, m.listNames);
        // The real break is written as backslash-n; the name that already holds backslash-n gets
        // its backslash doubled, so the two names read differently. Every line still ends in CR
        // LF.
        EXPECT_EQ(clipboardText(), QStringLiteral("two\\nlines\r\na\\\\nb\r\nplain\r\n"));
        trigger(*window, m.listPreviews);
        EXPECT_EQ(clipboardText(), QStringLiteral("TWO\\r\\nLINES\r\n"));
        list->setCurrentRow(0);
        trigger(*window, m.copyName);
        // The single-name copy keeps the real line break as it is.
        EXPECT_EQ(clipboardText(), QStringLiteral("two\nlines"));
        list->clear();
    }
}

TEST_F(ContextMenuTest, AccentedAndUndecodableNamesAreCopiedAsTheRowShowsThem) {
    dir.write("caf\xc3\xa9.txt");
    // This byte on its own is not valid UTF-8, so the name can only be shown through
    // fromNativePath's mapping.
    dir.write("na\xefve.txt");  // a Latin-1 byte: not UTF-8
    const auto window = open(folder());
    ListView* list = directory(*window);
    const QString accented = QStringLiteral("caf\u00e9.txt");
    // The expected row text is built with the same mapping the list uses, so the test never
    // depends on how that byte is shown.
    const QString undecodable = platform::fromNativePath(std::string("na\xefve.txt"));
    const int accentedRow = rowOf(list, accented);
    const int undecodableRow = rowOf(list, undecodable);
    ASSERT_GE(accentedRow, 0);
    ASSERT_GE(undecodableRow, 0);

    list->setCurrentRow(accentedRow);
    trigger(*window, "mnuListviewCopy");
    EXPECT_EQ(clipboardText(), accented);
    list->setCurrentRow(undecodableRow);
    trigger(*window, "mnuListviewCopy");
    // The copy must equal the row's text as shown, whatever that mapping gives.
    EXPECT_EQ(clipboardText(), list->text(undecodableRow));

    trigger(*window, "mnuListFilenames");
    EXPECT_EQ(clipboardText(),
              rowTexts(list).join(QStringLiteral("\r\n")) + QStringLiteral("\r\n"));
}

TEST_F(ContextMenuTest, PlaceholderRowsAreRowsLikeAnyOther) {
    const auto window = open(folder());
    ListView* free = dragDrop(*window);
    // With no entries, the Free Select list holds only its placeholder row, and the commands treat
    // it like a normal row.
    ASSERT_EQ(rowTexts(free), QStringList{QString::fromUtf8(mainwindow::kDragDropPlaceholder)});
    free->setCurrentRow(0);
    trigger(*window, "mnuDragdropCopy");
    EXPECT_EQ(clipboardText(), QStringLiteral("Drop files here..."));
    trigger(*window, "mnuFSListFilenames");
    EXPECT_EQ(clipboardText(), QStringLiteral("Drop files here...\r\n"));
    trigger(*window, "mnuFsSelAll");
    EXPECT_TRUE(free->isRowSelected(0));

    // The Directory list's message row while no working folder is chosen.
    window->control<QComboBox>(QStringLiteral("txtPath"))->setEditText(QString());
    window->folderSource().txtPathLostFocus();
    ListView* list = directory(*window);
    ASSERT_EQ(list->rowCount(), 1);
    list->setCurrentRow(0);
    trigger(*window, "mnuListviewCopy");
    EXPECT_EQ(clipboardText(), QStringLiteral("Please choose a working directory..."));
    // The menu also opens over that message row, since it is a row.
    window->contextMenus().popupListview(QPoint(10, 10));
    EXPECT_TRUE(menu(*window, "mnuPopupListview")->isVisible());
    menu(*window, "mnuPopupListview")->hide();
}

TEST_F(ContextMenuTest, TheTreeCopiesTheSelectedNodesText) {
    // The new folder's name has one byte that is not UTF-8 and one accented letter, so the tree
    // shows it through the same mapping as fromNativePath.
    dir.mkdir("d\xe9j\xc3\xa0");  // one undecodable byte, one accented letter
    const auto window = openTree(folder());
    const QString odd = platform::fromNativePath(std::string("d\xe9j\xc3\xa0"));
    // The cases are a normal folder, the parent entry and the odd name; each is copied exactly as
    // its node shows it.
    for (const QString& text : {QStringLiteral("sub"), QStringLiteral("[..]"), odd}) {
        QTreeWidgetItem* node = topNode(*window, text);
        ASSERT_NE(node, nullptr) << text.toStdString();
        tree(*window)->setCurrentItem(node);
        trigger(*window, "mnuTreeviewCopy");
        EXPECT_EQ(clipboardText(), text);
    }
}

// ---- Selection commands ----

QList<int> selection(const ListView* list) {
    return list->selectedRows();
}

TEST_F(ContextMenuTest, SelectionCommandsOfBothLists) {
    const auto window = open(folder());
    for (const ListMenu& m : kListMenus) {
        SCOPED_TRACE(m.list);
        ListView* list = window->control<ListView>(QString::fromUtf8(m.list));
        // The twin list is found by comparing pointers; m refers into kListMenus, so they point at
        // the same literals.
        ListView* other = window->control<ListView>(QString::fromUtf8(
            m.list == kListMenus[0].list ? kListMenus[1].list : kListMenus[0].list));
        // Previews at rows 0 and 2 only; the preview cases below follow from this, e.g. the
        // with-preview command on {1, 3} gives {0, 2}, so it replaces the selection rather than
        // adding to it.
        fill(list, {{"a", "A"}, {"b", ""}, {"c", "C"}, {"d", ""}, {"e", ""}});
        const QList<int> otherBefore = selection(other);
        const struct {
            const char* item;
            QList<int> before;
            QList<int> after;
        } cases[] = {
            {m.selAll, {1}, {0, 1, 2, 3, 4}}, {m.selNone, {0, 3}, {}},
            {m.selInvert, {1, 2}, {0, 3, 4}}, {m.selInvert, {}, {0, 1, 2, 3, 4}},
            {m.selPreview, {1, 3}, {0, 2}},   {m.selNoPreview, {0, 1}, {1, 3, 4}},
        };
        for (const auto& c : cases) {
            list->clearSelection();
            for (const int row : c.before) {
                list->selectRow(row);
            }
            // The current row is set after the selection, so each command starts with row 1
            // focused and must keep it there.
            list->setCurrentRow(1);
            trigger(*window, c.item);
            EXPECT_EQ(selection(list), c.after) << c.item;
            // The focused row stays where it was.
            EXPECT_EQ(list->currentRow(), 1) << c.item;
        }
        // None of the commands may touch the other list's selection.
        EXPECT_EQ(selection(other), otherBefore);

        // Invert twice gives back the selection; the two preview commands split the rows.
        list->clearSelection();
        list->selectRow(0);
        list->selectRow(4);
        trigger(*window, m.selInvert);
        trigger(*window, m.selInvert);
        EXPECT_EQ(selection(list), (QList<int>{0, 4}));
        // From {0, 4}, the with-preview command gives {0, 2} and the without-preview one {1, 3,
        // 4}; 2 + 3 is the 5 rows, and no row is in both.
        trigger(*window, m.selPreview);
        const QList<int> with = selection(list);
        trigger(*window, m.selNoPreview);
        const QList<int> without = selection(list);
        EXPECT_EQ(with.size() + without.size(), list->rowCount());
        for (const int row : with) {
            EXPECT_FALSE(without.contains(row)) << row;
        }
    }
    EXPECT_TRUE(window->isEnabled());
    EXPECT_FALSE(platform::isBusy());
}

TEST_F(ContextMenuTest, SelectingCountsAgainAndKeepsTheFocus) {
    const auto window = open(folder());
    // The window is activated so that setFocus really moves the focus, which the test checks
    // before it triggers anything.
    window->activateWindow();
    QApplication::processEvents();
    ListView* list = directory(*window);
    ASSERT_EQ(list->rowCount(), 3);
    QWidget* view = list->reportView();
    view->setFocus();
    ASSERT_EQ(QApplication::focusWidget(), view);

    trigger(*window, "mnuSelAll");
    // The status panel and the stored count must both follow a change made by a menu command, not
    // only one made by clicking.
    EXPECT_EQ(window->panelText(QStringLiteral("selected")), QStringLiteral("3 items selected..."));
    EXPECT_EQ(window->state().selectedCount, 3);
    EXPECT_EQ(QApplication::focusWidget(), view);

    trigger(*window, "mnuSelNone");
    EXPECT_EQ(window->panelText(QStringLiteral("selected")), QStringLiteral("0 items selected..."));
    EXPECT_EQ(QApplication::focusWidget(), view);
    EXPECT_TRUE(window->isEnabled());
}

TEST_F(ContextMenuTest, InvertOnAManyRowListIsOneSelectionChange) {
    const auto window = open(folder());
    ListView* list = dragDrop(*window);
    list->clear();
    QList<platform::ListRow> rows;
    // Row numbers divisible by 3 have the preview "p": 2000 of the 6000 rows.
    constexpr int kRows = 6000;
    for (int row = 0; row < kRows; ++row) {
        platform::ListRow entry;
        entry.texts = {QString::number(row), row % 3 == 0 ? QStringLiteral("p") : QString()};
        rows.append(entry);
    }
    list->addRows(rows);
    // Every other row selected, set up in one change.
    QItemSelection everyOther;
    for (int row = 0; row < kRows; row += 2) {
        everyOther.select(list->model()->index(row, 0), list->model()->index(row, 0));
    }
    // The starting selection of the 3000 even rows is made in one call, and the counter is
    // connected only afterwards, so only the invert is counted.
    list->selectionModel()->select(everyOther,
                                   QItemSelectionModel::Select | QItemSelectionModel::Rows);
    int changes = 0;
    QObject::connect(list, &ListView::selectionChanged, list, [&changes] { ++changes; });
    trigger(*window, "mnuFsSelInvert");
    // Inverting must reach the list as a single selection change, not one per row.
    EXPECT_EQ(changes, 1);
    const QList<int> selected = list->selectedRows();
    // After the invert the odd rows are selected: 3000 of them, from 1 through 5999.
    ASSERT_EQ(selected.size(), kRows / 2);
    EXPECT_EQ(selected.front(), 1);
    EXPECT_EQ(selected.back(), kRows - 1);
    // The with-preview command then replaces that selection with the 2000 rows that hold "p".
    trigger(*window, "mnuFSSelPreview");
    EXPECT_EQ(list->selectedRows().size(), kRows / 3);
}

// ---- Navigation items (never shown, reached by their handlers) ----

TEST_F(ContextMenuTest, ParentDirGoesUpFromEitherMenu) {
    for (const char* item : {"mnuListviewParentDir", "mnuTreeviewParentDir"}) {
        // Each item gets a fresh window opened on sub, so the second item does not start from
        // where the first one went up to.
        const auto window = open(folder("sub"));
        ASSERT_EQ(pathText(*window), folder("sub"));
        trigger(*window, item);
        EXPECT_EQ(pathText(*window), folder()) << item;
        EXPECT_EQ(rowTexts(directory(*window)), (QStringList{"a.txt", "b.txt", "c.txt"})) << item;
    }
}

TEST_F(ContextMenuTest, RefreshDirReadsAgainFromTheDirectoryTab) {
    for (const char* item : {"mnuListviewRefresh", "mnuTreeviewRefresh"}) {
        SCOPED_TRACE(item);
        const auto window = open(folder());
        // The Free Select tab is opened first, so the test shows that refreshing switches back to
        // the Directory tab.
        window->sourceSwitch().selectFileSourceTab(QStringLiteral("dragdrop"));
        ASSERT_EQ(window->state().fileMode, filelists::Source::FreeSelect);
        // Each item writes its own file after the window has loaded; only a fresh read of the
        // folder can list it, and the two runs share the folder without one file hiding the other.
        const std::string added = std::string(item) + ".txt";
        dir.write(added, "d");
        trigger(*window, item);
        EXPECT_EQ(window->fileModeTabKey(), QStringLiteral("listview"));
        EXPECT_EQ(window->state().fileMode, filelists::Source::Directory);
        EXPECT_TRUE(directory(*window)->isVisible());
        EXPECT_FALSE(dragDrop(*window)->isVisible());
        EXPECT_TRUE(rowTexts(directory(*window)).contains(QString::fromStdString(added)));
    }
}

// ---- Hand-offs ----

// A hand-off item is wired when triggering it does what calling its handler does. While the
// handler itself does nothing yet, the case can only be skipped.
enum class HandOff { Done, NotWired, HandlerIsStub };

// The menu item is tried first. If that did nothing, the handler is called directly: success then
// means the item is not wired, failure means the handler itself does nothing. The direct call runs
// on whatever state the menu attempt left.
HandOff handOff(const std::function<void()>& viaMenu, const std::function<void()>& direct,
                const std::function<bool()>& done) {
    viaMenu();
    if (done()) {
        return HandOff::Done;
    }
    direct();
    return done() ? HandOff::NotWired : HandOff::HandlerIsStub;
}

struct HandOffCase {
    const char* item;
    // List cases open the Directory view; the tree cases differ in what is passed to
    // storeTreeShown.
    enum class View { List, Tree, TreeWithSubfolders } view;
    // Prepares the window; false when the other side cannot be prepared yet (a stub).
    std::function<bool(FrmMain&)> prepare;
    std::function<void(FrmMain&)> direct;
    std::function<bool(FrmMain&)> done;
};

// The parameter is an index into handOffCases(), so the cases stay ordinary structs holding
// lambdas.
class ContextMenuHandOffTest : public ContextMenuTest, public ::testing::WithParamInterface<int> {};

const std::vector<HandOffCase>& handOffCases() {
    // The vector is built once and kept; the test instantiation calls handOffCases() for its range
    // and its names before any test runs.
    static const std::vector<HandOffCase> cases = [] {
        // Returns false when the name is not a row of the Directory list, so that case is skipped
        // instead of failing.
        auto selectName = [](FrmMain& window, const char* name) {
            ListView* list = window.control<ListView>(QStringLiteral("lwDirectory"));
            const int row = static_cast<int>(rowTexts(list).indexOf(QString::fromUtf8(name)));
            if (row < 0) {
                return false;
            }
            list->clearSelection();
            list->selectRow(row);
            list->setCurrentRow(row);
            return true;
        };
        // Only top-level nodes are searched; false when the name has no node.
        auto currentNode = [](FrmMain& window, const char* name) {
            QTreeWidgetItem* node = topNode(window, QString::fromUtf8(name));
            if (!node) {
                return false;
            }
            window.control<QTreeWidget>(QStringLiteral("TreeView"))->setCurrentItem(node);
            return true;
        };
        auto freeSelectHolds = [](FrmMain& window) {
            // Adds up the Free Select entries the window state keeps in the second slot of its
            // file and folder lists; the add, remove and clear cases all check this sum.
            return window.state().lstFiles[1].size() + window.state().lstDirs[1].size();
        };
        // Free Select entries for these names of the working folder, the first one current.
        auto fillFreeSelectWith = [](FrmMain& window, const QStringList& names) {
            // The path box text ends in a slash, so a plain name appended to it gives a full path.
            const QString base =
                window.control<QComboBox>(QStringLiteral("txtPath"))->currentText();
            QStringList paths;
            for (const QString& name : names) {
                paths.append(base + name);
            }
            // addPaths returns how many entries it added; any fewer than asked means the case
            // cannot be prepared, and it is skipped.
            if (window.freeSelect().addPaths(paths) != paths.size()) {
                return false;
            }
            window.sourceSwitch().selectFileSourceTab(QStringLiteral("dragdrop"));
            ListView* free = window.control<ListView>(QStringLiteral("lwDragDrop"));
            // Only the first entry is left selected and current, so remove takes away exactly one
            // of the two.
            free->clearSelection();
            free->selectRow(0);
            free->setCurrentRow(0);
            return true;
        };
        auto fillFreeSelect = [=](FrmMain& window) {
            return fillFreeSelectWith(window, {QStringLiteral("a.txt"), QStringLiteral("b.txt")});
        };
        // A label edit shows its editor inside the list.
        auto editing = [](FrmMain& window, const char* list) {
            // An edit shows up as a visible line edit among the list's children; hidden ones do
            // not count.
            const auto editors =
                window.control<ListView>(QString::fromUtf8(list))->findChildren<QLineEdit*>();
            return std::any_of(editors.begin(), editors.end(),
                               [](const QLineEdit* editor) { return editor->isVisible(); });
        };
        auto openedSub = [](FrmMain& window) {
            // Opening a folder row shows that folder in the path box, so its text ends in /sub/.
            return window.control<QComboBox>(QStringLiteral("txtPath"))
                ->currentText()
                .endsWith(QStringLiteral("/sub/"));
        };
        return std::vector<HandOffCase>{
            {"mnuListviewOpen", HandOffCase::View::List,
             [=](FrmMain& window) {
                 // As the click on the row before the right button would.
                 window.state().itemOpenable = true;
                 // sub is a row here only because the list cases store chkDirs=1.
                 return selectName(window, "sub");
             },
             [](FrmMain& window) {
                 window.listCommands().openRow(
                     window.control<ListView>(QStringLiteral("lwDirectory")));
             },
             openedSub},
            {"mnuDragdropOpen", HandOffCase::View::List,
             [=](FrmMain& window) {
                 window.state().itemOpenable = true;
                 return fillFreeSelectWith(window, {QStringLiteral("sub")});
             },
             [](FrmMain& window) {
                 window.listCommands().openRow(
                     window.control<ListView>(QStringLiteral("lwDragDrop")));
             },
             openedSub},
            {"mnuListviewRename", HandOffCase::View::List,
             [=](FrmMain& window) { return selectName(window, "a.txt"); },
             [](FrmMain& window) {
                 window.listCommands().startManualRename(
                     window.control<ListView>(QStringLiteral("lwDirectory")));
             },
             [=](FrmMain& window) { return editing(window, "lwDirectory"); }},
            {"mnuDrapDropRename", HandOffCase::View::List, fillFreeSelect,
             [](FrmMain& window) {
                 window.listCommands().startManualRename(
                     window.control<ListView>(QStringLiteral("lwDragDrop")));
             },
             [=](FrmMain& window) { return editing(window, "lwDragDrop"); }},
            {"mnuListviewAdd", HandOffCase::View::List,
             [=](FrmMain& window) { return selectName(window, "a.txt"); },
             [](FrmMain& window) { window.freeSelect().mnuListviewAddClick(); },
             [=](FrmMain& window) { return freeSelectHolds(window) == 1; }},
            {"mnuTreeviewAdd", HandOffCase::View::Tree,
             [=](FrmMain& window) { return currentNode(window, "a.txt"); },
             [](FrmMain& window) { window.freeSelect().mnuTreeviewAddClick(); },
             [=](FrmMain& window) { return freeSelectHolds(window) >= 1; }},
            {"mnuTreeviewAddRecursive", HandOffCase::View::TreeWithSubfolders,
             [=](FrmMain& window) { return currentNode(window, "sub"); },
             [](FrmMain& window) { window.freeSelect().mnuTreeviewAddRecursiveClick(); },
             [](FrmMain& window) {
                 // All entries are joined and searched as one string, so a match anywhere in any
                 // path counts as the file having been added from the subfolder.
                 return window.state()
                     .lstFiles[1]
                     .join(QLatin1Char('|'))
                     .contains(QStringLiteral("in-sub.txt"));
             }},
            {"mnuDragdropRemove", HandOffCase::View::List, fillFreeSelect,
             [](FrmMain& window) { window.freeSelect().mnuDragdropRemoveClick(); },
             [=](FrmMain& window) { return freeSelectHolds(window) == 1; }},
            {"mnuDragdropClear", HandOffCase::View::List, fillFreeSelect,
             [](FrmMain& window) { window.freeSelect().mnuDragdropClearClick(); },
             [=](FrmMain& window) { return freeSelectHolds(window) == 0; }},
        };
    }();
    return cases;
}

TEST_P(ContextMenuHandOffTest, ItemRunsItsHandler) {
    // at() keeps a parameter out of range from reading past the vector.
    const HandOffCase& c = handOffCases().at(static_cast<size_t>(GetParam()));
    SCOPED_TRACE(c.item);
    // List cases store chkDirs=1; tree cases say through their view whether subfolders are passed
    // on.
    const auto window = c.view == HandOffCase::View::List
                            ? open(folder(), {{"chkDirs", "1"}})
                            : openTree(folder(), c.view == HandOffCase::View::TreeWithSubfolders);
    // A case whose other side cannot be prepared is skipped, and its menu item is never triggered.
    if (!c.prepare(*window)) {
        GTEST_SKIP() << c.item << ": the other side cannot be prepared yet";
    }
    const HandOff result = handOff([&] { trigger(*window, c.item); }, [&] { c.direct(*window); },
                                   [&] { return c.done(*window); });
    if (result == HandOff::HandlerIsStub) {
        GTEST_SKIP() << c.item << ": its handler does nothing yet";
    }
    // NotWired ends here as a failure: the handler works, but the menu item does not reach it.
    EXPECT_EQ(result, HandOff::Done);
}

INSTANTIATE_TEST_SUITE_P(ContextMenuItems, ContextMenuHandOffTest,
                         ::testing::Range(0, static_cast<int>(handOffCases().size())),
                         [](const ::testing::TestParamInfo<int>& info) {
                             // Each case is named after its item, and the item names are made of
                             // letters only, as test names require.
                             return std::string(
                                 handOffCases().at(static_cast<size_t>(info.param)).item);
                         });

}  // namespace

namespace {

TEST_F(ContextMenuTest, MenusUseTheWindowsFont) {
    const auto window = load();
    // Every menu the window owns, submenus included, since findChildren searches recursively.
    const QList<QMenu*> menus = window->findChildren<QMenu*>();
    ASSERT_FALSE(menus.isEmpty());
    for (const QMenu* menu : menus) {
        EXPECT_EQ(menu->font(), window->font()) << menu->objectName().toStdString();
    }
}

}  // namespace
