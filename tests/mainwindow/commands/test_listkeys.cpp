// The keys of each file list: those that move the selection, Backspace, Delete, Shift+Delete
// and Insert.
#include <gtest/gtest.h>

#include "tests/mainwindow/commands/listcommandtest.h"

namespace listcommandtests {
namespace {

// ---- The keys of each list ----

// The keys the view itself selects with count as the arrows do: the panel, and what takes part
// while "Only Rename Selected" is ticked (none selected: every row, by the setting).
TEST_F(ListCommandTest, KeysThatMoveTheSelectionCountIt) {
    for (const char* name : {"bare.txt", "file1.txt", "file2.txt", "file3.txt"}) {
        dir.write(name);
    }
    const auto window = open({{"tabStrip", "1"},
                              {"optReplace", "0"},
                              {"txtFind", "file"},
                              {"txtReplace", "item"},
                              {"chkOnlyRenameSelected", "1"},
                              {"enableRenameAllIfNoneSelected", "True"}});
    ListView* list = directory(*window);
    ASSERT_EQ(list->rowCount(), 4);
    view(list)->setFocus();
    const auto counted = [&] { return window->panelText(QStringLiteral("selected")); };
    const struct {
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        QString panel;
        QString text;
    } presses[] = {
        {Qt::Key_End, Qt::ShiftModifier, QStringLiteral("4 items selected..."), {}},
        {Qt::Key_Home, Qt::NoModifier, QStringLiteral("1 item selected..."), {}},
        {Qt::Key_PageDown, Qt::ShiftModifier, QStringLiteral("4 items selected..."), {}},
        {Qt::Key_B, Qt::NoModifier, QStringLiteral("1 item selected..."), QStringLiteral("b")},
        {Qt::Key_End, Qt::ShiftModifier, QStringLiteral("4 items selected..."), {}},
        {Qt::Key_C, Qt::NoModifier, QStringLiteral("4 items selected..."), QStringLiteral("c")},
        {Qt::Key_Home, Qt::NoModifier, QStringLiteral("1 item selected..."), {}},
    };
    for (const auto& press : presses) {
        key(list, press.key, press.modifiers, press.text);
        EXPECT_EQ(counted(), press.panel) << press.key;
        EXPECT_EQ(window->state().selectedCount, list->selectedRows().size()) << press.key;
    }

    // A click on empty space selects nothing, so every row would be renamed; End then selects
    // the last row, and only that one is.
    click(list, emptyPoint(list));
    ASSERT_EQ(counted(), QStringLiteral("0 items selected..."));
    EXPECT_FALSE(window->state().onlySelectedInForce);
    key(list, Qt::Key_End);
    ASSERT_EQ(list->selectedRows(), QList<int>{3});
    EXPECT_EQ(counted(), QStringLiteral("1 item selected..."));
    EXPECT_TRUE(window->state().onlySelectedInForce);
    auto* execute = window->control<QPushButton>(QStringLiteral("cmdExecute"));
    ASSERT_TRUE(execute->isEnabled());
    execute->click();
    EXPECT_TRUE(exists("file1.txt"));
    EXPECT_TRUE(exists("file2.txt"));
    EXPECT_TRUE(exists("item3.txt"));
}

TEST_F(ListCommandTest, BackspaceGoesUpOnlyFromTheDirectoryList) {
    dir.mkdir("sub");
    dir.write("sub/inner.txt");
    dir.write("top.txt");
    sandbox.store({});
    const auto window = start({QStringLiteral("/p"), folder("sub")});
    ListView* list = directory(*window);
    ASSERT_EQ(column(list), QStringList{"inner.txt"});

    openFreeSelect(*window, {path("top.txt")});
    key(dragDrop(*window), Qt::Key_Backspace);
    EXPECT_EQ(window->ui().txtPath->currentText(), folder("sub"));

    window->sourceSwitch().selectFileSourceTab(QStringLiteral("listview"));
    key(list, Qt::Key_Backspace);
    EXPECT_EQ(window->ui().txtPath->currentText(), folder());
    EXPECT_EQ(column(list), QStringList{"top.txt"});
    EXPECT_FALSE(window->state().keepListFocus);
}

TEST_F(ListCommandTest, DeleteShiftDeleteAndInsertReachFreeSelect) {
    for (const char* name : {"a.txt", "b.txt", "c.txt"}) {
        dir.write(name);
    }
    CountedOpenFiles dialog;
    const auto window = open();
    openFreeSelect(*window, {path("a.txt"), path("b.txt"), path("c.txt")});
    ListView* list = dragDrop(*window);

    key(list, Qt::Key_Insert);
    EXPECT_EQ(dialog.asked, 1);

    list->clearSelection();
    list->selectRow(1);
    key(list, Qt::Key_Delete);
    EXPECT_EQ(column(list), (QStringList{"a.txt", "c.txt"}));

    key(list, Qt::Key_Delete, Qt::ShiftModifier);
    EXPECT_TRUE(window->state().lstFiles[1].isEmpty());

    // The Directory list has none of these keys.
    key(directory(*window), Qt::Key_Insert);
    key(directory(*window), Qt::Key_Delete, Qt::ShiftModifier);
    EXPECT_EQ(dialog.asked, 1);
    EXPECT_EQ(directory(*window)->rowCount(), 3);
}

}  // namespace
}  // namespace listcommandtests
