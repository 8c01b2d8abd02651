// The main window's tree view of the working folder: opening nodes, the root entry, its keys,
// its menu and View as Tree.
#include <gtest/gtest.h>

#include "tests/mainwindow/sources/foldertest.h"

namespace foldertests {
namespace {

using testsupport::topNode;
using testsupport::tree;

// ---- Tree view ----

class TreeFolderTest : public FolderTest {
protected:
    // Stores the tree-shown setting before start() so the window comes up in tree view, passing
    // "/p" and the folder as command-line arguments. The flag goes to storeTreeShown; the tests
    // that pass true find child nodes under zdir.
    std::unique_ptr<FrmMain> openTree(const QString& path, bool subfolders = false) {
        sandbox.storeTreeShown(subfolders);
        return start({QStringLiteral("/p"), path});
    }
    // Sets the node as current and then calls the double-click handler directly, so the handler
    // acts on the current item. No mouse event is sent. A failed ASSERT here only returns from
    // this helper, and the calling test goes on.
    static void doubleClick(FrmMain& window, QTreeWidgetItem* node) {
        ASSERT_NE(node, nullptr);
        tree(window)->setCurrentItem(node);
        window.folderSource().treeViewDblClick();
    }
};

// In the zdir folder, the first top-level node is the "[..]" root entry, which stands for the
// parent folder. It is followed by at least one folder or file node.
TEST_F(TreeFolderTest, OpeningFolderNodesAndGoingUpThroughTheRootEntry) {
    const auto window = openTree(folder("zdir"));
    EXPECT_TRUE(tree(*window)->isVisible());
    ASSERT_GE(tree(*window)->topLevelItemCount(), 2);
    EXPECT_EQ(tree(*window)->topLevelItem(0)->text(0), QStringLiteral("[..]"));

    doubleClick(*window, topNode(*window, QStringLiteral("inner")));
    EXPECT_EQ(pathBox(*window)->currentText(), folder("zdir/inner"));
    // After a folder is opened, the tree is rebuilt and the selection goes back to the "[..]"
    // entry at row 0.
    EXPECT_EQ(tree(*window)->currentItem(), tree(*window)->topLevelItem(0));

    doubleClick(*window, topNode(*window, QStringLiteral("[..]")));
    EXPECT_EQ(pathBox(*window)->currentText(), folder("zdir"));

    // A file node is not opened.
    doubleClick(*window, topNode(*window, QStringLiteral("[..]")));
    // The a.txt node exists only in the top folder, so the file check below needs this step to
    // have landed there.
    ASSERT_EQ(pathBox(*window)->currentText(), folder());
    doubleClick(*window, topNode(*window, QStringLiteral("a.txt")));
    EXPECT_EQ(pathBox(*window)->currentText(), folder());
}

// With subfolder nodes shown, zdir holds exactly one child, inner. Opening that child must switch
// to "zdir/inner", not to a folder named only "inner".
TEST_F(TreeFolderTest, ADeeperFolderNodeOpensItsWholePath) {
    const auto window = openTree(folder(), true);
    QTreeWidgetItem* zdir = topNode(*window, QStringLiteral("zdir"));
    ASSERT_NE(zdir, nullptr);
    ASSERT_EQ(zdir->childCount(), 1);
    doubleClick(*window, zdir->child(0));
    EXPECT_EQ(pathBox(*window)->currentText(), folder("zdir/inner"));
}

// A folder node whose folder is gone since the tree was built opens nothing and says so.
TEST_F(TreeFolderTest, AFolderNodeWhoseFolderIsGoneIsLoggedNotOpened) {
    const auto window = openTree(folder());
    // The folder is removed after the tree was built, so its node still exists when it is
    // double-clicked.
    std::filesystem::remove_all(dir.file("sub"));
    doubleClick(*window, topNode(*window, QStringLiteral("sub")));
    EXPECT_EQ(pathBox(*window)->currentText(), folder());
    const std::string log = testsupport::readAll(sandbox.program().file("errors.txt"));
    // The logged line holds the error number and text, the handler name, the folder it tried
    // (NEWDIR) and the folder it stayed in (OLDDIR).
    EXPECT_NE(log.find("Error 53 (File not found) TreeView_DblClick: NEWDIR=" + dir.file("sub") +
                       " OLDDIR=" + folder().toStdString()),
              std::string::npos)
        << log;
}

// A double-click on "[..]" that comes within a second of expanding a node is ignored, so the path
// stays at folder(). After the wait, the same click goes up one level.
TEST_F(TreeFolderTest, TheRootEntryWaitsASecondAfterAFoldOrUnfold) {
    const auto window = openTree(folder(), true);
    QTreeWidgetItem* zdir = topNode(*window, QStringLiteral("zdir"));
    ASSERT_NE(zdir, nullptr);
    tree(*window)->expandItem(zdir);
    doubleClick(*window, topNode(*window, QStringLiteral("[..]")));
    EXPECT_EQ(pathBox(*window)->currentText(), folder());

    // Sleeps 1050 ms, just past the one-second window, so the second click counts.
    QThread::msleep(1050);
    doubleClick(*window, topNode(*window, QStringLiteral("[..]")));
    // Worked example: if dir.path() is "/tmp/x", section(0, -2) gives "/tmp", and appending '/'
    // gives "/tmp/".
    EXPECT_EQ(
        pathBox(*window)->currentText(),
        QString::fromStdString(dir.path()).section(QLatin1Char('/'), 0, -2) + QLatin1Char('/'));
}

// processEvents lets the activation take effect, so setFocus can give the tree real keyboard
// focus. The ASSERT checks that it did before the key is sent.
TEST_F(TreeFolderTest, BackspaceGoesUpAndKeepsTheFocusInTheTree) {
    const auto window = openTree(folder("zdir"));
    window->activateWindow();
    QApplication::processEvents();
    tree(*window)->setFocus();
    ASSERT_EQ(QApplication::focusWidget(), tree(*window));
    QTest::keyClick(tree(*window), Qt::Key_Backspace);
    EXPECT_EQ(pathBox(*window)->currentText(), folder());
    EXPECT_FALSE(window->state().keepListFocus);
    EXPECT_EQ(QApplication::focusWidget(), tree(*window));
}

// Return on a selected folder node opens it, the same as a double-click.
TEST_F(TreeFolderTest, EnterOpensTheSelectedFolderNode) {
    const auto window = openTree(folder());
    tree(*window)->setCurrentItem(topNode(*window, QStringLiteral("sub")));
    QTest::keyClick(tree(*window), Qt::Key_Return);
    EXPECT_EQ(pathBox(*window)->currentText(), folder("sub"));
}

// The Return press chooses the menu command while the menu is open. Its release then reaches the
// tree after the menu has closed. The test checks that this stray release neither opens the node
// nor rereads the folder: the path and lastReadPath stay at folder().
TEST_F(TreeFolderTest, AMenuCommandChosenWithTheKeyboardOnlyRunsTheCommand) {
    const auto window = openTree(folder());
    window->activateWindow();
    QApplication::processEvents();
    ASSERT_TRUE(window->isActiveWindow());
    QTreeWidget* view = tree(*window);
    auto* menu = window->control<QMenu>(QStringLiteral("mnuPopupTreeview"));
    ASSERT_NE(menu, nullptr);
    const auto* freeSelect = window->control<ListView>(QStringLiteral("lwDragDrop"));
    ASSERT_NE(freeSelect, nullptr);
    const struct {
        const char* node;
        int downs;  // "Add to Free Select", then "Copy Filename" past the disabled item
    } cases[] = {{"sub", 1}, {"[..]", 2}};
    for (const auto& c : cases) {
        QTreeWidgetItem* node = topNode(*window, QString::fromUtf8(c.node));
        ASSERT_NE(node, nullptr) << c.node;
        view->setFocus();
        view->setCurrentItem(node);
        // The clipboard is cleared on each pass, so the final text can only come from the "[..]"
        // pass.
        QApplication::clipboard()->clear();
        QTest::mouseClick(view->viewport(), Qt::RightButton, Qt::NoModifier,
                          view->visualItemRect(node).center());
        ASSERT_TRUE(menu->isVisible()) << c.node;
        for (int i = 0; i < c.downs; ++i) {
            QTest::keyClick(keyTarget(), Qt::Key_Down);
        }
        // Return chooses the command and closes the menu; it comes up in the tree.
        QTest::keyPress(keyTarget(), Qt::Key_Return);
        QApplication::processEvents();
        ASSERT_FALSE(menu->isVisible()) << c.node;
        // The offscreen platform leaves the window inactive once the menu is gone; a desktop
        // gives it back, with the tree still holding its focus.
        window->activateWindow();
        QApplication::processEvents();
        ASSERT_EQ(QApplication::focusWidget(), view) << c.node;
        QTest::keyRelease(keyTarget(), Qt::Key_Return);
        QApplication::processEvents();
        EXPECT_EQ(pathBox(*window)->currentText(), folder()) << c.node;
        EXPECT_EQ(window->state().lastReadPath, folder()) << c.node;
    }
    // Only the "sub" pass adds to the free-select list, giving one row. Only the "[..]" pass
    // copies, putting "[..]" on the clipboard.
    EXPECT_EQ(freeSelect->rowCount(), 1);
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("[..]"));
}

// A right-button release on the viewport pops up the menu. "Add contents" is enabled only when the
// current node is a folder; it is off for a file and for the root entry.
TEST_F(TreeFolderTest, TheRightButtonOffersAddingContentsOnlyForAFolder) {
    const auto window = openTree(folder());
    auto* addContents =
        qobject_cast<QAction*>(window->controlObject(QStringLiteral("mnuTreeviewAddRecursive")));
    auto* menu = window->control<QMenu>(QStringLiteral("mnuPopupTreeview"));
    ASSERT_NE(addContents, nullptr);
    ASSERT_NE(menu, nullptr);
    const struct {
        const char* node;
        bool enabled;
    } cases[] = {{"sub", true}, {"a.txt", false}, {"[..]", false}};
    for (const auto& c : cases) {
        tree(*window)->setCurrentItem(topNode(*window, QString::fromUtf8(c.node)));
        // The event is sent at a fixed point (5, 5). Which node the menu serves comes from
        // setCurrentItem above, not from where the click lands.
        QMouseEvent release(QEvent::MouseButtonRelease, QPointF(5, 5), QPointF(5, 5),
                            Qt::RightButton, Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(tree(*window)->viewport(), &release);
        EXPECT_EQ(addContents->isEnabled(), c.enabled) << c.node;
        EXPECT_TRUE(menu->isVisible()) << c.node;
        // The menu is hidden after each case, so the next release must show it again.
        menu->hide();
    }
}

// While the tree is shown, preview, thumbnails and rename-only-selected are disabled. Unchecking
// View as Tree brings back the list view and enables them again.
TEST_F(TreeFolderTest, ViewAsTreeSwapsTheViews) {
    const auto window = openTree(folder());
    QCheckBox* treeBox = box(*window, "chkShowTreeview");
    for (const char* name : {"chkPreview", "chkThumbnails", "chkOnlyRenameSelected"}) {
        EXPECT_FALSE(box(*window, name)->isEnabled()) << name;
    }
    treeBox->setChecked(false);
    EXPECT_FALSE(tree(*window)->isVisible());
    EXPECT_TRUE(directory(*window)->isVisible());
    for (const char* name : {"chkPreview", "chkThumbnails", "chkOnlyRenameSelected"}) {
        EXPECT_TRUE(box(*window, name)->isEnabled()) << name;
    }
    treeBox->setChecked(true);
    EXPECT_TRUE(tree(*window)->isVisible());
    EXPECT_FALSE(directory(*window)->isVisible());
}

}  // namespace
}  // namespace foldertests
