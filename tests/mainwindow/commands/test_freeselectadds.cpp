// Adding to the Free Select list with the Add Files dialog, from the Directory list and from
// the tree.
#include <gtest/gtest.h>

#include "tests/mainwindow/commands/freeselecttest.h"

namespace freeselecttests {
namespace {

using testsupport::topNode;

// ---- Add Files ----

TEST_F(FreeSelectTest, AddFilesTakesSeveralFilesAndRemembersTheirFolder) {
    ScriptedFilesDialog dialog;
    const auto window = openFreeSelect();
    ASSERT_TRUE(window->settings().dragDropAddPath.isEmpty());

    // Cancelled: nothing is added; the path box's folder is remembered already.
    window->ui().cmdDragDropAdd->click();
    ASSERT_EQ(dialog.starts.size(), 1);
    EXPECT_EQ(dialog.titles.constFirst(), QStringLiteral("Select Files To Add"));
    EXPECT_EQ(dialog.starts.constFirst(), path().chopped(1));
    EXPECT_EQ(window->settings().dragDropAddPath, path().chopped(1));
    EXPECT_TRUE(inPlaceholderState(*window));

    dir.mkdir("other");
    dir.write("other/one.txt");
    dir.write("other/two.txt");
    dialog.answer = {path("other/one.txt")};
    window->freeSelect().cmdDragDropAddClick();
    EXPECT_EQ(rowPaths(*window), QStringList{path("other/one.txt")});
    EXPECT_EQ(window->settings().dragDropAddPath, path("other/"));

    // The next opening starts there; a file already listed is not added again.
    dialog.answer = {path("other/one.txt"), path("other/two.txt")};
    window->freeSelect().cmdDragDropAddClick();
    EXPECT_EQ(dialog.starts.last(), path("other"));
    EXPECT_EQ(rowPaths(*window), (QStringList{path("other/one.txt"), path("other/two.txt")}));
    EXPECT_EQ(window->settings().dragDropAddPath, path("other"));
    EXPECT_EQ(panel(*window, "main"), QStringLiteral("2 Files, 0 Directories"));
    EXPECT_TRUE(window->isEnabled());
    EXPECT_FALSE(platform::isBusy());
}

TEST_F(FreeSelectTest, EscapeStopsAddFilesAndKeepsWhatWasAdded) {
    ScriptedFilesDialog dialog;
    const auto window = openFreeSelect();
    window->activateWindow();
    QApplication::processEvents();
    ASSERT_TRUE(window->isActiveWindow());
    window->ui().chkPreview->setChecked(false);
    dialog.answer = {path("a.txt"), path("b.txt"), path("A.TXT")};
    // The press arrives while the files are being added.
    dialog.whileOpen = [&window] {
        QApplication::postEvent(window.get(),
                                new QKeyEvent(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier));
    };
    ASSERT_FALSE(window->ui().cmdExecute->isEnabled());
    window->freeSelect().cmdDragDropAddClick();
    EXPECT_EQ(rowPaths(*window), QStringList{path("a.txt")});
    EXPECT_FALSE(window->state().previewPending);
    EXPECT_TRUE(window->ui().cmdExecute->isEnabled());
    EXPECT_EQ(panel(*window, "main"), QStringLiteral("1 Files, 0 Directories"));
    EXPECT_TRUE(window->isEnabled());
}

// ---- From the Directory list and the tree ----

TEST_F(FreeSelectTest, AddSelectedTakesTheSelectedRowsOfTheDirectoryList) {
    sandbox.store({{"chkDirs", "1"}});
    const auto window = start({QStringLiteral("/p"), path()});
    ListView* directory = window->ui().lwDirectory;
    ASSERT_EQ(directory->rowCount(), 4);
    const auto rowOf = [directory](const char* name) {
        for (int row = 0; row < directory->rowCount(); ++row) {
            if (directory->text(row) == QLatin1String(name)) {
                return row;
            }
        }
        return -1;
    };

    // No row selected: nothing is added.
    window->freeSelect().mnuListviewAddClick();
    EXPECT_TRUE(window->state().lstFiles[1].isEmpty());

    directory->selectRow(rowOf("music"));
    directory->selectRow(rowOf("b.txt"));
    window->freeSelect().mnuListviewAddClick();
    EXPECT_EQ(rowPaths(*window), (QStringList{path("music"), path("b.txt")}));
    EXPECT_EQ(window->state().lstDirs[1], QStringList{path("music")});
    EXPECT_EQ(window->state().lstFiles[1], QStringList{path("b.txt")});
    // The Directory source stays the current one, with its own counts.
    EXPECT_EQ(window->state().fileMode, filelists::Source::Directory);
    EXPECT_EQ(panel(*window, "main"), QStringLiteral("3 Files, 1 Directories"));
    // The menu's own count ran before the adding; the cancel hint does not stay behind it.
    EXPECT_EQ(panel(*window, "selected"), QStringLiteral("2 items selected..."));
    EXPECT_TRUE(window->isEnabled());
}

class FreeSelectTreeTest : public FreeSelectTest {
protected:
    void SetUp() override {
        dir.mkdir("Music");
        dir.mkdir("Music/live");
        dir.write("Music/song.mp3");
        dir.write("Music/live/gig.mp3");
        dir.mkdir("Music 2");
        dir.write("Music 2/other.mp3");
        dir.write("Music.txt");
    }

    std::unique_ptr<FrmMain> openTree() {
        sandbox.storeTreeShown(true);
        return start({QStringLiteral("/p"), path()});
    }
};

TEST_F(FreeSelectTreeTest, AddDirectoryContentsTakesOnlyWhatLiesBelowTheFolder) {
    const auto window = openTree();
    QTreeWidgetItem* music = topNode(*window, QStringLiteral("Music"));
    ASSERT_NE(music, nullptr);
    ASSERT_NE(topNode(*window, QStringLiteral("Music 2")), nullptr);
    ASSERT_NE(topNode(*window, QStringLiteral("Music.txt")), nullptr);
    window->ui().TreeView->setCurrentItem(music);
    window->freeSelect().mnuTreeviewAddRecursiveClick();
    // Folders first, as the folder read listed them, then the files; not "Music 2" nor
    // "Music.txt", whose names merely begin with the same letters.
    EXPECT_EQ(rowPaths(*window), (QStringList{path("Music/live"), path("Music/song.mp3"),
                                              path("Music/live/gig.mp3")}));
    EXPECT_EQ(window->state().lstDirs[1], QStringList{path("Music/live")});
    EXPECT_EQ(window->state().lstFiles[1].size(), 2);
    EXPECT_TRUE(window->isEnabled());
    EXPECT_FALSE(platform::isBusy());
}

TEST_F(FreeSelectTreeTest, AddToFreeSelectTakesTheNodeItselfButNotTheParentEntry) {
    const auto window = openTree();
    QTreeWidget* tree = window->ui().TreeView;
    window->ui().TreeView->setCurrentItem(topNode(*window, QStringLiteral("Music")));
    window->freeSelect().mnuTreeviewAddClick();
    EXPECT_EQ(rowPaths(*window), QStringList{path("Music")});

    // "[..]" stands for the parent folder, even when an entry of that name exists.
    dir.write("[..]");
    ASSERT_EQ(tree->topLevelItem(0)->text(0), QStringLiteral("[..]"));
    tree->setCurrentItem(tree->topLevelItem(0));
    window->freeSelect().mnuTreeviewAddClick();
    window->freeSelect().mnuTreeviewAddRecursiveClick();
    EXPECT_EQ(rowPaths(*window), QStringList{path("Music")});
}

}  // namespace
}  // namespace freeselecttests
