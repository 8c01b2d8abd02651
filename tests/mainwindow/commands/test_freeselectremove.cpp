// Remove Selected and Clear All on the Free Select list, and the placeholder row that stands
// for an empty list.
#include <gtest/gtest.h>

#include "tests/mainwindow/commands/freeselecttest.h"

namespace freeselecttests {
namespace {

// ---- Remove Selected and Clear All ----

TEST_F(FreeSelectTest, RemoveSelectedTakesTheRowsAndTheirEntries) {
    const auto window = openFreeSelect();
    dropPaths(*window, {path("a.txt"), path("music"), path("b.txt"), path("A.TXT")});
    ListView* rows = list(*window);
    rows->selectRow(0);
    rows->selectRow(1);
    // A row whose path is in no work list stays, still selected.
    window->state().lstFiles[1].removeAll(path("A.TXT"));
    rows->selectRow(3);
    window->freeSelect().mnuDragdropRemoveClick();
    EXPECT_EQ(rowPaths(*window), (QStringList{path("b.txt"), path("A.TXT")}));
    EXPECT_EQ(rows->selectedRows(), QList<int>{1});
    EXPECT_EQ(window->state().lstFiles[1], QStringList{path("b.txt")});
    EXPECT_TRUE(window->state().lstDirs[1].isEmpty());
    EXPECT_EQ(panel(*window, "main"), QStringLiteral("1 Files, 0 Directories"));

    // Nothing selected: nothing removed.
    rows->clearSelection();
    window->freeSelect().mnuDragdropRemoveClick();
    EXPECT_EQ(rows->rowCount(), 2);
}

TEST_F(FreeSelectTest, RemovingManyRowsAtOnceKeepsTheOthersInOrder) {
    const auto window = openFreeSelect();
    QStringList paths;
    for (int i = 0; i < 100; ++i) {
        const std::string name = "f" + std::to_string(i) + ".txt";
        dir.write(name);
        paths.append(path(name));
    }
    dropPaths(*window, paths);
    ASSERT_EQ(list(*window)->rowCount(), 100);
    ListView* rows = list(*window);
    QStringList left;
    for (int i = 0; i < 100; ++i) {
        if (i % 3 != 0) {
            rows->selectRow(i);
        } else {
            left.append(paths.at(i));
        }
    }
    // One selected row that cannot be removed, in the middle.
    window->state().lstFiles[1].removeAll(paths.at(50));
    left.insert(17, paths.at(50));
    // The rows were sorted once (the next sort reverses that) and the keys stand on f99.txt.
    rows->setSortOrder(Qt::DescendingOrder);
    rows->setCurrentRow(99);
    window->freeSelect().mnuDragdropRemoveClick();
    EXPECT_EQ(rowPaths(*window), left);
    EXPECT_EQ(rows->selectedRows(), QList<int>{17});
    EXPECT_EQ(rows->sortOrder(), Qt::DescendingOrder);
    EXPECT_EQ(rows->currentRow(), static_cast<int>(left.indexOf(paths.at(99))));
    left.removeAt(17);
    EXPECT_EQ(window->state().lstFiles[1], left);
}

TEST_F(FreeSelectTest, RemovingTheLastRowsAndClearingBringThePlaceholderBack) {
    const auto window = openFreeSelect();
    dropPaths(*window, {path("a.txt"), path("music")});
    list(*window)->selectRow(0);
    list(*window)->selectRow(1);
    window->freeSelect().mnuDragdropRemoveClick();
    EXPECT_TRUE(inPlaceholderState(*window));
    EXPECT_TRUE(list(*window)->font().italic());
    EXPECT_EQ(list(*window)->view(), ListView::View::SmallIcon);
    EXPECT_TRUE(list(*window)->selectedRows().isEmpty());
    EXPECT_FALSE(window->ui().cmdExecute->isEnabled());

    // The placeholder row itself is never removed, even when selected.
    list(*window)->selectRow(0);
    window->freeSelect().mnuDragdropRemoveClick();
    EXPECT_TRUE(inPlaceholderState(*window));

    dropPaths(*window, {path("a.txt"), path("b.txt"), path("music")});
    ASSERT_EQ(list(*window)->rowCount(), 3);
    window->freeSelect().mnuDragdropClearClick();
    EXPECT_TRUE(inPlaceholderState(*window));
    EXPECT_TRUE(window->state().lstFiles[1].isEmpty());
    EXPECT_TRUE(window->state().lstDirs[1].isEmpty());
    EXPECT_EQ(panel(*window, "main"), QStringLiteral("0 Files, 0 Directories"));
    EXPECT_TRUE(window->isEnabled());
    EXPECT_FALSE(platform::isBusy());

    // Clearing the placeholder gives the placeholder again; the next drop leaves it.
    window->freeSelect().mnuDragdropClearClick();
    EXPECT_TRUE(inPlaceholderState(*window));
    dropPaths(*window, {path("b.txt")});
    EXPECT_EQ(rowPaths(*window), QStringList{path("b.txt")});
}

TEST_F(FreeSelectTest, TheToolbarButtonsRemoveAndClear) {
    const auto window = openFreeSelect();
    dropPaths(*window, {path("a.txt"), path("b.txt")});
    list(*window)->selectRow(1);
    window->ui().cmdDragDropDel->click();
    EXPECT_EQ(rowPaths(*window), QStringList{path("a.txt")});
    EXPECT_TRUE(window->ui().lwDragDrop->hasFocus());
    window->ui().cmdDragDropAdd->setFocus();
    window->ui().cmdDragDropClear->click();
    EXPECT_TRUE(inPlaceholderState(*window));
    EXPECT_TRUE(window->ui().lwDragDrop->hasFocus());
}

}  // namespace
}  // namespace freeselecttests
