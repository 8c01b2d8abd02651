// Opening rows of the file lists with a double click or Enter, a click on empty space, copying
// names and selecting all.
#include <gtest/gtest.h>

#include "tests/mainwindow/commands/listcommandtest.h"

namespace listcommandtests {
namespace {

// ---- Opening ----

TEST_F(ListCommandTest, DoubleClickOrEnterOpensAFolderOrAFile) {
    dir.mkdir("sub");
    dir.write("sub/inner.txt");
    dir.write("a.txt");
    RecordedOpener opener;
    // Without "Only Rename Selected": the clicks' selection (the last release deselects)
    // would take it out of force and mark a newer preview, which is not the one dropped.
    const auto window = open({{"chkDirs", "1"}, {"chkOnlyRenameSelected", "0"}});
    ListView* list = directory(*window);
    ASSERT_EQ(column(list), (QStringList{"sub", "a.txt"}));
    auto& state = window->state();

    // A file goes to the desktop, and a pending preview is dropped.
    state.previewPending = true;
    state.previewRunToken = 7;
    doubleClick(list, rowPoint(list, 1));
    EXPECT_EQ(opener.opened, QStringList{path("a.txt")});
    EXPECT_FALSE(state.previewPending);
    EXPECT_EQ(state.previewRunToken, -1);
    click(list, rowPoint(list, 1));
    key(list, Qt::Key_Return);
    EXPECT_EQ(opener.opened, (QStringList{path("a.txt"), path("a.txt")}));

    // A folder becomes the working folder.
    click(list, rowPoint(list, 0));
    key(list, Qt::Key_Return);
    EXPECT_EQ(window->ui().txtPath->currentText(), folder("sub"));
    EXPECT_EQ(column(list), QStringList{"inner.txt"});
    EXPECT_EQ(opener.opened.size(), 2);
}

TEST_F(ListCommandTest, NothingOpensAfterAClickOnEmptySpace) {
    dir.write("a.txt");
    RecordedOpener opener;
    const auto window = open();
    ListView* list = directory(*window);
    list->setCurrentRow(0);
    list->selectRow(0);
    doubleClick(list, emptyPoint(list));
    click(list, emptyPoint(list));
    // Tab comes up in the list from the box it went down in: no row was chosen by it.
    QKeyEvent tabUp(QEvent::KeyRelease, Qt::Key_Tab, Qt::NoModifier);
    QApplication::sendEvent(view(list), &tabUp);
    key(list, Qt::Key_Return);
    EXPECT_TRUE(opener.opened.isEmpty());
    EXPECT_FALSE(window->state().itemOpenable);
}

TEST_F(ListCommandTest, AnItemThatVanishedIsLoggedNotOpened) {
    dir.write("a.txt");
    RecordedOpener opener;
    const auto window = open();
    ListView* list = directory(*window);
    ASSERT_TRUE(std::remove(dir.file("a.txt").c_str()) == 0);
    click(list, rowPoint(list, 0));
    key(list, Qt::Key_Return);
    EXPECT_TRUE(opener.opened.isEmpty());
    const std::string log = testsupport::readAll(sandbox.program().file("errors.txt"));
    EXPECT_NE(log.find("Error 53 (File not found) lwDirectory_DblClick: NEWDIR=" +
                       dir.file("a.txt") + " OLDDIR="),
              std::string::npos)
        << log;
}

// ---- Mouse-up, copying, selecting ----

TEST_F(ListCommandTest, AClickOnEmptySpaceDeselectsUnlessAModifierIsHeld) {
    dir.write("a.txt");
    dir.write("b.txt");
    // Without instant preview only the deselection itself asks for a preview.
    const auto window = open({{"chkRealtimePreview", "0"}});
    ListView* list = directory(*window);
    auto& state = window->state();
    list->selectRow(0);
    list->selectRow(1);
    state.previewPending = false;
    click(list, emptyPoint(list), Qt::LeftButton, Qt::ControlModifier);
    EXPECT_EQ(list->selectedRows(), (QList<int>{0, 1}));
    EXPECT_FALSE(state.previewPending);

    click(list, emptyPoint(list));
    EXPECT_TRUE(list->selectedRows().isEmpty());
    EXPECT_TRUE(state.previewPending);
    EXPECT_FALSE(state.itemClicked);
    EXPECT_FALSE(state.selectionRecountPending);

    // A click on a row keeps it openable after the button is up.
    click(list, rowPoint(list, 1));
    EXPECT_EQ(list->selectedRows(), QList<int>{1});
    EXPECT_FALSE(state.itemClicked);
    EXPECT_TRUE(state.itemOpenable);
    EXPECT_EQ(window->panelText(QStringLiteral("selected")), QStringLiteral("1 item selected..."));
}

TEST_F(ListCommandTest, CtrlCAndTheMiddleButtonCopyTheName) {
    dir.write("a.txt");
    dir.write("b.txt");
    const auto window = open();
    ListView* list = directory(*window);
    QClipboard* clipboard = QApplication::clipboard();
    clipboard->setText(QStringLiteral("before"));
    click(list, rowPoint(list, 1));
    key(list, Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(clipboard->text(), QStringLiteral("b.txt"));
    click(list, rowPoint(list, 0), Qt::MiddleButton);
    EXPECT_EQ(clipboard->text(), QStringLiteral("a.txt"));
    // C alone copies nothing.
    clipboard->setText(QStringLiteral("before"));
    key(list, Qt::Key_C);
    EXPECT_EQ(clipboard->text(), QStringLiteral("before"));
}

TEST_F(ListCommandTest, CtrlASelectsEveryRowAndCounts) {
    for (const char* name : {"a.txt", "b.txt", "c.txt"}) {
        dir.write(name);
    }
    const auto window = open();
    ListView* list = directory(*window);
    key(list, Qt::Key_A, Qt::ControlModifier);
    EXPECT_EQ(list->selectedRows(), (QList<int>{0, 1, 2}));
    EXPECT_EQ(window->panelText(QStringLiteral("selected")), QStringLiteral("3 items selected..."));
    EXPECT_TRUE(window->isEnabled());
}

}  // namespace
}  // namespace listcommandtests
