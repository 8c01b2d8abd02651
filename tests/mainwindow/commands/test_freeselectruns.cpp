// Runs on the Free Select list: folders of dropped items replaced, renamed into each other
// or taken off the list between runs.
#include <gtest/gtest.h>

#include "tests/mainwindow/commands/freeselecttest.h"

namespace freeselecttests {
namespace {

// ---- Runs ----

// The folder of dropped items renamed away and a link to another folder put at its name before
// Rename!: the run renames nothing there, in this run or the next, and says why; the other
// item is renamed.
TEST_F(FreeSelectTest, ARunLeavesAloneAFolderOfDroppedItemsReplacedByALink) {
    dir.write("inside.txt", "mine");
    TempDir elsewhere;
    elsewhere.write("inside.mp3", "victim");
    const auto window = openReplacing("inside", "outside");
    dropPaths(*window, {path("music/inside.mp3"), path("inside.txt")});
    ASSERT_EQ(rowPaths(*window), (QStringList{path("music/inside.mp3"), path("inside.txt")}));
    const std::string music = dir.file("music");
    ASSERT_EQ(::rename(music.c_str(), dir.file("moved").c_str()), 0);
    ASSERT_EQ(::symlink(elsewhere.path().c_str(), music.c_str()), 0);

    QStringList lines;
    for (int run = 0; run < 2; ++run) {
        ASSERT_TRUE(window->ui().cmdExecute->isEnabled());
        lines += runOnce(*window);
    }
    EXPECT_EQ(testsupport::entriesOf(elsewhere.path() + "/"),
              std::vector<std::string>{"inside.mp3"});
    EXPECT_EQ(testsupport::entriesOf(dir.file("moved") + "/"),
              std::vector<std::string>{"inside.mp3"});
    EXPECT_TRUE(platform::fs::isFile(dir.file("outside.txt")));
    const QStringList warned =
        lines.filter(QStringLiteral("WARNING: Couldn't rename file <inside.mp3> as <outside.mp3>"));
    ASSERT_EQ(warned.size(), 2) << lines.join('\n').toStdString();
    EXPECT_TRUE(warned.first().contains(QString::fromStdString(music) +
                                        QStringLiteral("\" is a symbolic link now")))
        << warned.first().toStdString();
    EXPECT_TRUE(window->close());
}

// A run may hand a folder's name on to another listed folder (x2 -> x3, then x1 -> x2): the
// list refilled after it must take the folder now at x2 for the one that was added, not refuse
// it as a stranger that replaced the old x2.
TEST_F(FreeSelectTest, AFolderThatTookTheNameOfAnotherListedFolderIsStillTheOneAdded) {
    dir.mkdir("x1");
    dir.mkdir("x2");
    const auto window = openReplacing("x2", "y2");
    dropPaths(*window, {path("x1"), path("x2")});
    ASSERT_EQ(rowPaths(*window), (QStringList{path("x1"), path("x2")}));
    ASSERT_EQ(::rename(dir.file("x2").c_str(), dir.file("x3").c_str()), 0);
    ASSERT_EQ(::rename(dir.file("x1").c_str(), dir.file("x2").c_str()), 0);
    window->freeSelect().refill({}, {path("x2"), path("x3")});
    ASSERT_EQ(rowPaths(*window), (QStringList{path("x2"), path("x3")}));

    ASSERT_TRUE(window->ui().cmdExecute->isEnabled());
    const QStringList lines = runOnce(*window);
    EXPECT_TRUE(platform::fs::isDirectory(dir.file("y2"))) << lines.join('\n').toStdString();
    EXPECT_FALSE(platform::fs::exists(dir.file("x2")));
    EXPECT_TRUE(platform::fs::isDirectory(dir.file("x3")));
    EXPECT_TRUE(window->close());
}

// A folder taken off the list is none of the folders added: found later at the name of a
// listed folder, it is a stranger there, not a listed folder that took that name in a run.
TEST_F(FreeSelectTest, AFolderTakenOffTheListIsAStrangerAtAListedName) {
    dir.mkdir("x");
    dir.mkdir("y");
    const auto window = openReplacing("y", "z");
    dropPaths(*window, {path("x"), path("y")});
    list(*window)->selectRow(0);
    window->freeSelect().mnuDragdropRemoveClick();
    ASSERT_EQ(rowPaths(*window), QStringList{path("y")});
    ASSERT_EQ(::rename(dir.file("y").c_str(), dir.file("away").c_str()), 0);
    ASSERT_EQ(::rename(dir.file("x").c_str(), dir.file("y").c_str()), 0);
    window->freeSelect().refill({}, {path("y")});
    ASSERT_EQ(rowPaths(*window), QStringList{path("y")});

    ASSERT_TRUE(window->ui().cmdExecute->isEnabled());
    const QStringList lines = runOnce(*window);
    EXPECT_TRUE(platform::fs::isDirectory(dir.file("y"))) << lines.join('\n').toStdString();
    EXPECT_FALSE(platform::fs::exists(dir.file("z")));
    EXPECT_EQ(lines.filter(QStringLiteral("WARNING")).size(), 1) << lines.join('\n').toStdString();
    EXPECT_TRUE(window->close());
}

// A run gives its folders back to the list in the order it walked them, the inner one first;
// the next run must still meet the inner folder before the one holding it, or it renames the
// holder first and no longer finds the folder inside.
TEST_F(FreeSelectTest, ASecondRunStillRenamesAFolderInsideAnotherListedOne) {
    dir.mkdir("x");
    dir.mkdir("x/x");
    const auto window = openReplacing("x", "xy");
    dropPaths(*window, {path("x/x"), path("x")});
    ASSERT_EQ(window->state().lstDirs[1], (QStringList{path("x"), path("x/x")}));

    QStringList lines;
    for (int run = 0; run < 2; ++run) {
        ASSERT_TRUE(window->ui().cmdExecute->isEnabled());
        lines += runOnce(*window);
        EXPECT_EQ(window->state().lstDirs[1].size(), 2);
    }
    EXPECT_TRUE(platform::fs::isDirectory(dir.file("xyy/xyy"))) << lines.join('\n').toStdString();
    EXPECT_EQ(window->state().lstDirs[1], (QStringList{path("xyy"), path("xyy/xyy")}));
    EXPECT_TRUE(lines.filter(QStringLiteral("WARNING")).isEmpty())
        << lines.join('\n').toStdString();
    EXPECT_TRUE(window->close());
}

}  // namespace
}  // namespace freeselecttests
