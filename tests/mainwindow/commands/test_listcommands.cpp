// The order of the rows in the two file lists, driven through their widgets: header sorting,
// dragging rows to another place, moving them with keys, and row exchange.
#include <gtest/gtest.h>

#include "tests/mainwindow/commands/listcommandtest.h"

namespace listcommandtests {
namespace {

// ---- Sorting ----

TEST_F(ListCommandTest, HeaderClicksAlternateTheDirectionAndSizesSortByByteCount) {
    dir.write("a.txt", std::string(2048, 'a'));  // "2 kB"
    dir.write("b.log", std::string(900, 'b'));   // "900 bytes"
    dir.write("c.txt", "ccccc");                 // "5 bytes"
    const auto window = open({{"showAllColumns", "1"}});
    ListView* list = directory(*window);
    ASSERT_EQ(column(list), (QStringList{"a.txt", "b.log", "c.txt"}));
    QHeaderView* header = list->reportView()->header();
    const int size = list->columnIndex(QStringLiteral("size"));
    const int ext = list->columnIndex(QStringLiteral("ext"));
    ASSERT_GT(size, 0);
    list->selectRow(0);  // a.txt

    // The direction belongs to the list: every click reverses it, whichever header.
    const struct {
        int section;
        QStringList names;
    } clicks[] = {
        {0, {"c.txt", "b.log", "a.txt"}},     // descending after a fill
        {0, {"a.txt", "b.log", "c.txt"}},     //
        {size, {"a.txt", "b.log", "c.txt"}},  // 2048 > 900 > 5, not the texts' order
        {size, {"c.txt", "b.log", "a.txt"}},  //
        {ext, {"c.txt", "a.txt", "b.log"}},   // descending; the two "txt" keep their order
        {ext, {"b.log", "c.txt", "a.txt"}},   //
    };
    for (const auto& c : clicks) {
        window->state().listOrderChanged = false;
        emit header->sectionClicked(c.section);
        EXPECT_EQ(column(list), c.names) << c.section;
        EXPECT_TRUE(window->state().listOrderChanged);
        // The selection stays with its row.
        EXPECT_EQ(list->selectedRows(), QList<int>{static_cast<int>(c.names.indexOf("a.txt"))});
    }

    // Reading the folder again starts ascending again, so the next click sorts descending.
    window->folderSource().cmdRefreshClick();
    ASSERT_EQ(column(list), (QStringList{"a.txt", "b.log", "c.txt"}));
    EXPECT_FALSE(window->state().listOrderChanged);
    window->listCommands().columnClick(list, 0);
    EXPECT_EQ(column(list), (QStringList{"c.txt", "b.log", "a.txt"}));
}

TEST_F(ListCommandTest, SortingFreeSelectLeavesTheDirectoryOrderAlone) {
    dir.write("b.txt");
    dir.write("a.txt");
    const auto window = open();
    openFreeSelect(*window, {path("b.txt"), path("a.txt")});
    ListView* list = dragDrop(*window);
    window->state().listOrderChanged = false;
    window->listCommands().columnClick(list, 0);
    EXPECT_EQ(column(list), (QStringList{"b.txt", "a.txt"}));
    window->listCommands().columnClick(list, 0);
    EXPECT_EQ(column(list), (QStringList{"a.txt", "b.txt"}));
    EXPECT_FALSE(window->state().listOrderChanged);
}

// ---- Moving rows ----

TEST_F(ListCommandTest, DraggingMovesTheRowStepByStep) {
    for (const char* name : {"1", "2", "3", "4", "5"}) {
        dir.write(name);
    }
    const struct {
        int from;
        int to;
        QStringList order;
    } cases[] = {
        {4, 1, {"1", "5", "2", "3", "4"}},
        {1, 4, {"1", "3", "4", "5", "2"}},
        {2, 2, {"1", "2", "3", "4", "5"}},   // onto itself
        {2, -1, {"1", "2", "3", "4", "5"}},  // below the last row
    };
    for (const auto& c : cases) {
        const auto window = open();
        ListView* list = directory(*window);
        ASSERT_EQ(list->rowCount(), 5);
        window->state().listOrderChanged = false;
        dragRow(*window, list, c.from, c.to);
        EXPECT_EQ(column(list), c.order) << c.from << " to " << c.to;
        if (c.to >= 0 && c.to != c.from) {
            // The moved row is selected, the rows it passed are not.
            EXPECT_EQ(list->selectedRows(), QList<int>{c.to});
            EXPECT_EQ(list->currentRow(), c.to);
            EXPECT_TRUE(window->state().listOrderChanged);
            // The work list keeps the order of the read.
            EXPECT_EQ(window->state().lstFiles[0].first(), path("1"));
        } else {
            EXPECT_FALSE(window->state().listOrderChanged);
        }
    }
}

// Without the mouse: Ctrl+Up and Ctrl+Down move the selected rows as a drag one place would,
// numbering follows the new order, and Ctrl+1.. sort by a column as its header click does.
TEST_F(ListCommandTest, KeysMoveTheSelectedRowsAndSortByAColumn) {
    for (const char* name : {"1", "2", "3", "4", "5"}) {
        dir.write(name);
    }
    const auto window = open({{"tabStrip", "3"}});
    ListView* list = directory(*window);
    ASSERT_EQ(list->rowCount(), 5);
    window->state().listOrderChanged = false;
    list->selectRow(1);
    list->selectRow(2);
    list->setCurrentRow(2);
    key(list, Qt::Key_Up, Qt::ControlModifier);
    EXPECT_EQ(column(list), (QStringList{"2", "3", "1", "4", "5"}));
    EXPECT_EQ(list->selectedRows(), (QList<int>{0, 1}));
    EXPECT_EQ(list->currentRow(), 1);
    EXPECT_TRUE(window->state().listOrderChanged);
    // At the top they stay; down they go, one place a press.
    key(list, Qt::Key_Up, Qt::ControlModifier);
    EXPECT_EQ(column(list), (QStringList{"2", "3", "1", "4", "5"}));
    key(list, Qt::Key_Down, Qt::ControlModifier);
    key(list, Qt::Key_Down, Qt::ControlModifier);
    EXPECT_EQ(column(list), (QStringList{"1", "4", "2", "3", "5"}));
    EXPECT_EQ(list->selectedRows(), (QList<int>{2, 3}));
    EXPECT_EQ(window->modeTabKey(), QStringLiteral("Enum"));

    key(list, Qt::Key_1, Qt::ControlModifier);
    EXPECT_EQ(column(list), (QStringList{"5", "4", "3", "2", "1"}));
    key(list, Qt::Key_1, Qt::ControlModifier);
    EXPECT_EQ(column(list), (QStringList{"1", "2", "3", "4", "5"}));
}

TEST_F(ListCommandTest, RowsOfTheSameNameAreMovedPastEachOther) {
    dir.mkdir("x");
    dir.mkdir("y");
    dir.write("x/same.txt");
    dir.write("y/same.txt");
    dir.write("other.txt");
    const auto window = open();
    openFreeSelect(*window, {path("x/same.txt"), path("y/same.txt"), path("other.txt")});
    ListView* list = dragDrop(*window);
    window->state().listOrderChanged = false;

    dragRow(*window, list, 0, 1);
    EXPECT_EQ(column(list), (QStringList{"same.txt", "same.txt", "other.txt"}));
    EXPECT_EQ(column(list, 2), (QStringList{folder("y"), folder("x"), folder()}));
    EXPECT_EQ(list->selectedRows(), QList<int>{1});
    // Free Select's order is put back after every run; the Directory flag is not its own.
    EXPECT_FALSE(window->state().listOrderChanged);
}

TEST_F(ListCommandTest, OnlyTheListsOwnRowDragsAreTaken) {
    dir.write("a.txt");
    dir.write("b.txt");
    const auto window = open();
    ListView* list = directory(*window);
    ListView* other = dragDrop(*window);
    mouse(list, QEvent::MouseButtonPress, rowPoint(list, 1));
    window->state().internalDragActive = true;
    const QPoint at = view(list)->viewport()->mapTo(list, rowPoint(list, 0));

    // Files from a file manager, and rows of the other list, are not rows of this one.
    QMimeData files;
    files.setData(QStringLiteral("text/uri-list"), "file:///tmp/x\r\n");
    std::unique_ptr<QMimeData> otherRows(other->createRowDragData());
    for (const QMimeData* data :
         {static_cast<const QMimeData*>(&files), static_cast<const QMimeData*>(otherRows.get())}) {
        QDropEvent drop(QPointF(at), Qt::MoveAction, data, Qt::LeftButton, Qt::NoModifier);
        drop.ignore();
        QApplication::sendEvent(list->viewport(), &drop);
        EXPECT_FALSE(drop.isAccepted());
    }
    EXPECT_EQ(column(list), (QStringList{"a.txt", "b.txt"}));
}

TEST_F(ListCommandTest, AMoveWithTheButtonDownStartsADragFromTheClickedRow) {
    dir.write("a.txt");
    dir.write("b.txt");
    const auto window = open();
    ListView* list = directory(*window);
    auto& state = window->state();
    const QPoint from = rowPoint(list, 1);
    mouse(list, QEvent::MouseButtonPress, from);
    EXPECT_TRUE(state.itemClicked);
    EXPECT_EQ(state.dragSourceRow, 1);
    // Offscreen the drag returns at once; what matters is that it ran and cleaned up.
    mouse(list, QEvent::MouseMove, from + QPoint(0, QApplication::startDragDistance() + 5));
    EXPECT_FALSE(state.itemClicked);
    EXPECT_FALSE(state.internalDragActive);
    EXPECT_EQ(list->dropHighlightRow(), -1);
    EXPECT_EQ(column(list), (QStringList{"a.txt", "b.txt"}));
}

// ---- Row exchange ----

TEST_F(ListCommandTest, SwapListItemsExchangesEveryColumnOfTheCurrentSource) {
    dir.write("a.txt", std::string(2000, 'a'));
    dir.write("b.txt", "b");
    dir.write("c.txt", std::string(500, 'c'));
    const auto window = open({{"showAllColumns", "1"}});
    ListView* list = directory(*window);
    const QStringList first = list->row(0).texts;
    const QStringList third = list->row(2).texts;
    list->selectRow(0);
    list->selectRow(2);
    window->state().listOrderChanged = false;

    window->listCommands().swapListItems(1, 3);
    EXPECT_EQ(list->row(0).texts, third);
    EXPECT_EQ(list->row(2).texts, first);
    EXPECT_TRUE(list->selectedRows().isEmpty());
    EXPECT_TRUE(window->state().listOrderChanged);
    EXPECT_EQ(window->state().lstFiles[0],
              (QStringList{path("a.txt"), path("b.txt"), path("c.txt")}));

    // Each size key travelled with its size: sorting by size orders by the rows' own sizes.
    window->listCommands().columnClick(list, list->columnIndex(QStringLiteral("size")));
    EXPECT_EQ(column(list), (QStringList{"a.txt", "c.txt", "b.txt"}));

    // With itself: only deselected.
    list->selectRow(1);
    window->listCommands().swapListItems(2, 2);
    EXPECT_EQ(column(list), (QStringList{"a.txt", "c.txt", "b.txt"}));
    EXPECT_TRUE(list->selectedRows().isEmpty());
}

TEST_F(ListCommandTest, SwapListItemsInFreeSelectLeavesTheDirectoryFlag) {
    dir.write("a.txt");
    dir.write("b.txt");
    const auto window = open();
    openFreeSelect(*window, {path("a.txt"), path("b.txt")});
    window->state().listOrderChanged = false;
    window->listCommands().swapListItems(1, 2);
    EXPECT_EQ(column(dragDrop(*window)), (QStringList{"b.txt", "a.txt"}));
    EXPECT_EQ(column(directory(*window)), (QStringList{"a.txt", "b.txt"}));
    EXPECT_FALSE(window->state().listOrderChanged);
}

}  // namespace
}  // namespace listcommandtests
