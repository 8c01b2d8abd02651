// The manual rename by editing a row's name in the file lists.
#include <gtest/gtest.h>

#include "tests/mainwindow/commands/listcommandtest.h"

namespace listcommandtests {
namespace {

// ---- Manual rename ----

TEST_F(ListCommandTest, F2OpensTheEditorWithTheCaretBeforeTheExtension) {
    dir.write("archive.tar.gz");
    dir.write("README");
    const auto window = open();
    ListView* list = directory(*window);
    ASSERT_EQ(column(list), (QStringList{"archive.tar.gz", "README"}));

    list->setCurrentRow(0);
    list->selectRow(0);
    key(list, Qt::Key_F2);
    QLineEdit* line = editor(list, 0);
    ASSERT_NE(line, nullptr);
    // "archive.tar" is 11 characters, so the caret sits before the last extension ".gz" only, not
    // after the first dot, and no text is selected.
    EXPECT_EQ(line->cursorPosition(), 11);
    EXPECT_FALSE(line->hasSelectedText());
    // Escape cancels the edit, and processEvents lets the editor close before the next F2 opens
    // another.
    QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QApplication::sendEvent(line, &escape);
    QApplication::processEvents();
    ASSERT_FALSE(list->isEditing());

    // README has no dot, so there is no extension to stop before and the whole name comes up
    // selected instead.
    list->clearSelection();
    list->setCurrentRow(1);
    list->selectRow(1);
    key(list, Qt::Key_F2);
    line = editor(list, 1);
    ASSERT_NE(line, nullptr);
    EXPECT_EQ(line->selectedText(), QStringLiteral("README"));
}

// With nothing added, the Free Select list shows a single row; calling startManualRename on it
// directly still opens no editor there.
TEST_F(ListCommandTest, TheFreeSelectPlaceholderIsNeverEdited) {
    const auto window = open();
    window->sourceSwitch().selectFileSourceTab(QStringLiteral("dragdrop"));
    ListView* list = dragDrop(*window);
    ASSERT_EQ(list->rowCount(), 1);
    list->setCurrentRow(0);
    window->listCommands().startManualRename(list);
    EXPECT_EQ(editor(list, 0), nullptr);
}

TEST_F(ListCommandTest, AnAcceptedNameRenamesOnDiskAndEverywhereTheItemIsListed) {
    // Distinct contents let the test prove that the file under the new name is the same file that
    // was renamed.
    dir.write("a.txt", "A");
    dir.write("b.txt", "B");
    const auto window = open();
    // Both files are also added to Free Select, so one rename must reach both lists while the
    // Directory tab is in front.
    openFreeSelect(*window, {path("a.txt"), path("b.txt")});
    window->sourceSwitch().selectFileSourceTab(QStringLiteral("listview"));
    ListView* list = directory(*window);
    auto& state = window->state();

    // The typed name loses its ':' to '-' and its '?' altogether, giving "x-y.txt" on disk and in
    // every list.
    rename(list, 0, QStringLiteral("x:y?.txt"));
    EXPECT_FALSE(exists("a.txt"));
    EXPECT_EQ(testsupport::readAll(dir.file("x-y.txt")), "A");
    EXPECT_EQ(column(list), (QStringList{"x-y.txt", "b.txt"}));
    // Both work lists hold the new full path, not only the row text.
    EXPECT_EQ(state.lstFiles[0], (QStringList{path("x-y.txt"), path("b.txt")}));
    EXPECT_EQ(state.lstFiles[1], (QStringList{path("x-y.txt"), path("b.txt")}));
    EXPECT_EQ(column(dragDrop(*window)), (QStringList{"x-y.txt", "b.txt"}));
    // Outside the runs: no run log line, no undo record, no message.
    EXPECT_FALSE(platform::fs::exists(sandbox.program().file("log.txt")));
    EXPECT_TRUE(window->runState().undoFiles.isEmpty());
    EXPECT_TRUE(messages.shown.isEmpty());

    // The next row is selected and its editor opens on the next tick.
    EXPECT_TRUE(state.labelEditPending);
    EXPECT_EQ(list->currentRow(), 1);
    EXPECT_EQ(list->selectedRows(), QList<int>{1});
    window->modePanels().tmrPreviewTimer();
    EXPECT_FALSE(state.labelEditPending);
    // Only the case differs from "b.txt", yet the file on disk takes the new spelling.
    typeName(list, 1, QStringLiteral("B.TXT"));  // a change of case alone is a rename
    EXPECT_EQ(testsupport::readAll(dir.file("B.TXT")), "B");
    EXPECT_EQ(column(list), (QStringList{"x-y.txt", "B.TXT"}));
    // The last row ends the chain.
    EXPECT_FALSE(state.labelEditPending);
    EXPECT_FALSE(list->isEditing());
}

TEST_F(ListCommandTest, ASlashNeverMovesTheItem) {
    dir.mkdir("a");
    dir.write("file.txt", "F");
    const auto window = open();
    ListView* list = directory(*window);
    // The slash becomes '-', so the file stays in this folder even though a folder "a" exists to
    // receive it.
    rename(list, 0, QStringLiteral("a/b"));
    EXPECT_EQ(testsupport::readAll(dir.file("a-b")), "F");
    EXPECT_FALSE(exists("a/b"));
    // A backslash is turned into '-' the same way, renaming "a-b" to "c-d" in place.
    rename(list, 0, QStringLiteral("c\\d"));
    EXPECT_EQ(testsupport::readAll(dir.file("c-d")), "F");
}

TEST_F(ListCommandTest, RefusedNamesLeaveEverythingAsItWas) {
    // Each typed name is refused; the first three pass silently, the rest show the run's warning
    // text.
    const struct {
        const char* typed;
        const char* message;  // the run's warning for this name; "" for none
    } cases[] = {
        {"a.txt", ""},  // unchanged
        {"", ""},
        {"   ", ""},
        {".",
         "WARNING: Couldn't rename file <a.txt> as <.> Skipping... (a name or sub-folder "
         "may not be empty, \".\" or \"..\")"},
        {"..",
         "WARNING: Couldn't rename file <a.txt> as <..> Skipping... (a name or sub-folder "
         "may not be empty, \".\" or \"..\")"},
        {"?",
         "WARNING: Couldn't rename file <a.txt> as <> Skipping... (a name or sub-folder "
         "may not be empty, \".\" or \"..\")"},
        {"b.txt", "WARNING: Couldn't rename file <a.txt> as <b.txt> Filename already exists..."},
    };
    dir.write("a.txt", "A");
    dir.write("b.txt", "B");
    const auto window = open();
    ListView* list = directory(*window);
    auto& state = window->state();
    for (const auto& c : cases) {
        messages.shown.clear();
        state.previewPending = false;
        // Each case starts again from a.txt, since a refused rename leaves row 0 unchanged.
        rename(list, 0, QString::fromUtf8(c.typed));
        EXPECT_EQ(testsupport::readAll(dir.file("a.txt")), "A") << c.typed;
        EXPECT_EQ(testsupport::readAll(dir.file("b.txt")), "B") << c.typed;
        // Exactly two entries means no stray file was made under any cleaned-up name.
        EXPECT_EQ(testsupport::entriesOf(dir.path()).size(), 2U) << c.typed;
        EXPECT_EQ(column(list), (QStringList{"a.txt", "b.txt"})) << c.typed;
        EXPECT_EQ(state.lstFiles[0], (QStringList{path("a.txt"), path("b.txt")})) << c.typed;
        EXPECT_FALSE(state.labelEditPending) << c.typed;
        // An empty message string marks a case that must show nothing at all.
        if (*c.message) {
            ASSERT_EQ(messages.shown.size(), 1) << c.typed;
            EXPECT_EQ(messages.shown.first().text, QString::fromUtf8(c.message));
        } else {
            EXPECT_TRUE(messages.shown.isEmpty()) << c.typed;
        }
    }
    EXPECT_FALSE(platform::fs::exists(sandbox.program().file("log.txt")));
}

TEST_F(ListCommandTest, ADirectoryRenameKeepsItsContentsPathsUntilTheNextRead) {
    dir.mkdir("photos");
    dir.write("photos/p.jpg");
    // These settings list the folder itself together with the file inside it, so both rows come
    // from one read.
    const auto window =
        open({{"chkDirs", "1"}, {"chkSub", "1"}, {"uncheckSubsdirsAtStartup", "0"}});
    ListView* list = directory(*window);
    ASSERT_EQ(column(list), (QStringList{"photos", "p.jpg"}));
    rename(list, 0, QStringLiteral("pictures"));
    EXPECT_TRUE(platform::fs::isDirectory(dir.file("pictures")));
    // The folder's own entry takes the new path at once, while its file keeps "photos/p.jpg" in
    // lstFiles and in the folder column until the folder is read again.
    EXPECT_EQ(window->state().lstDirs[0], QStringList{path("pictures")});
    EXPECT_EQ(window->state().lstFiles[0], QStringList{path("photos/p.jpg")});
    EXPECT_EQ(list->text(1, 2), folder("photos"));
}

// The entry the editor opened on is the one renamed: a file put at its name while the name was
// typed is left alone, and the row and the lists keep the old name.
TEST_F(ListCommandTest, AFileSwappedWhileItsNameIsTypedIsLeftAlone) {
    dir.write("a.txt", "first");
    const auto window = open();
    ListView* list = directory(*window);
    list->clearSelection();
    list->setCurrentRow(0);
    list->selectRow(0);
    key(list, Qt::Key_F2);
    ASSERT_NE(editor(list, 0), nullptr);
    // The entry under the editor is moved aside and a new file with other contents takes its name
    // while the editor is still open.
    ASSERT_EQ(std::rename(dir.file("a.txt").c_str(), dir.file("a-old.txt").c_str()), 0);
    dir.write("a.txt", "second");
    typeName(list, 0, QStringLiteral("b.txt"));
    EXPECT_FALSE(exists("b.txt"));
    // The new file keeps its name and contents, so the rename was refused rather than applied to
    // whatever now holds the old name.
    EXPECT_EQ(testsupport::readAll(dir.file("a.txt")), "second");
    EXPECT_EQ(column(list), QStringList{"a.txt"});
    EXPECT_EQ(window->state().lstFiles[0], QStringList{path("a.txt")});
    ASSERT_EQ(messages.shown.size(), 1);
    EXPECT_TRUE(messages.shown.first().text.contains("is no longer the entry the list showed"))
        << messages.shown.first().text.toStdString();
}

// A Free Select folder renamed by hand is still the folder added, under its new name; the
// folder that takes its old name next is not taken for it.
TEST_F(ListCommandTest, FreeSelectIdentitiesFollowARenameByHand) {
    dir.mkdir("x");
    dir.mkdir("z");
    const auto window = open();
    openFreeSelect(*window, {path("x"), path("z")});
    ListView* list = dragDrop(*window);
    ASSERT_EQ(column(list), (QStringList{"x", "z"}));
    // x becomes y, then z takes the name x and becomes w; matching by name would mistake the
    // second "x" for the first folder added.
    rename(list, 0, QStringLiteral("y"));
    rename(list, 1, QStringLiteral("x"));
    rename(list, 1, QStringLiteral("w"));
    EXPECT_TRUE(messages.shown.isEmpty()) << messages.shown.first().text.toStdString();
    EXPECT_EQ(column(list), (QStringList{"y", "w"}));
    EXPECT_TRUE(platform::fs::isDirectory(dir.file("w")));
    EXPECT_FALSE(exists("x"));
    // The set holds exactly the two current paths, so the identities follow each rename and none
    // is lost or duplicated.
    const auto& ids = window->state().freeSelectIds;
    EXPECT_EQ(ids.size(), 2);
    EXPECT_TRUE(ids.contains(path("y")) && ids.contains(path("w")));
}

}  // namespace
}  // namespace listcommandtests
