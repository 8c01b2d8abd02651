// Moving between folders in the main window: the path box, its history, the folder button,
// Parent Directory, Refresh and a changed pattern.
#include <gtest/gtest.h>

#include "tests/mainwindow/sources/foldertest.h"

namespace foldertests {
namespace {

// ---- Navigation ----

TEST_F(FolderTest, ThePathBoxCommitAddsTheSlashAndReadsOnlyAChange) {
    const auto window = open(folder());
    commit(*window, folder("sub").chopped(1));
    EXPECT_EQ(pathBox(*window)->currentText(), folder("sub"));
    EXPECT_EQ(rows(*window), QStringList{"in-sub.txt"});

    // Unchanged: nothing is read, so a new file does not show.
    put(dir, "sub/new.txt");
    commit(*window, folder("sub"));
    EXPECT_EQ(rows(*window), QStringList{"in-sub.txt"});
}

// A folder typed below the program's current folder is read, shown and kept in the history as
// the whole path it names, so the history names the same folder from another current folder.
TEST_F(FolderTest, ATypedRelativeFolderIsReadAsItsWholePath) {
    const auto window = open(folder());
    const std::filesystem::path before = std::filesystem::current_path();
    std::filesystem::current_path(dir.path());
    commit(*window, QStringLiteral("zdir/../sub"));
    std::filesystem::current_path(before);
    EXPECT_EQ(pathBox(*window)->currentText(), folder("sub"));
    EXPECT_EQ(rows(*window), QStringList{"in-sub.txt"});
    EXPECT_EQ(rows(*window, 2), QStringList{folder("sub")});
    EXPECT_EQ(history(*window).constFirst(), folder("sub"));
}

// What the list shows is what a run acts on: a confirmed folder that cannot be read leaves no
// rows of the folder before under its path, the status bar says which folder and why, and
// nothing offers a run until a folder is read again. Typing alone only colours the path.
TEST_F(FolderTest, AFolderThatCannotBeReadShowsNoRowsAndSaysWhy) {
    put(dir, "locked/x.txt");
    QString unreadable = folder("locked");
    QString unreadableReason = QStringLiteral("Permission denied");
    // Root reads every folder whatever its mode, but not one that no path can reach.
    std::unique_ptr<testsupport::DeepFolder> deep;
    if (::geteuid() == 0) {
        deep = std::make_unique<testsupport::DeepFolder>(dir.path(), "deep");
        unreadable = QString::fromStdString(deep->bottom());
        unreadableReason = QStringLiteral("File name too long");
    } else {
        ::chmod(dir.file("locked").c_str(), 0);
    }
    const struct {
        const char* what;
        QString path;
        QString reason;
    } cases[] = {
        {"missing", folder("missing"), QStringLiteral("No such file or directory")},
        {"missing, \": \" in its name", folder("a: b"),
         QStringLiteral("No such file or directory")},
        {"through a file", folder("b.txt/sub"), QStringLiteral("Not a directory")},
        {"unreadable", unreadable, unreadableReason},
    };
    const auto window = open(folder());
    window->activateWindow();
    QApplication::processEvents();
    ASSERT_TRUE(window->isActiveWindow());
    auto* execute = window->control<QPushButton>(QStringLiteral("cmdExecute"));
    ASSERT_TRUE(execute->isEnabled());
    auto* sources = window->control<QTabBar>(QStringLiteral("TabStripFilemode"));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Typed, not yet confirmed: only the colour says it cannot be read.
        QComboBox* path = pathBox(*window);
        path->lineEdit()->setFocus(Qt::MouseFocusReason);
        QApplication::processEvents();
        path->setEditText(c.path);
        EXPECT_TRUE(pathIsRed(*window));
        EXPECT_EQ(rows(*window), (QStringList{"a.txt", "b.txt"}));

        // F5 leaves the box first, which confirms it; no run starts.
        window->runController().formKeyF5();
        EXPECT_EQ(window->runWindow(), nullptr);
        EXPECT_TRUE(rows(*window).isEmpty());
        EXPECT_TRUE(window->state().lstFiles[0].isEmpty());
        EXPECT_TRUE(window->state().lstDirs[0].isEmpty());
        EXPECT_FALSE(execute->isEnabled());
        EXPECT_TRUE(pathIsRed(*window));
        EXPECT_EQ(path->currentText(), c.path);
        EXPECT_EQ(history(*window), QStringList{folder()});
        EXPECT_EQ(panel(*window, "main"), QStringLiteral("0 Files, 0 Directories"));
        const QString why = panel(*window, "selected");
        EXPECT_EQ(why, QStringLiteral("Error reading directory structure! \"") + c.path +
                           QStringLiteral("\": ") + c.reason);
        // Still said after a visit to the other source.
        sources->setCurrentIndex(1);
        sources->setCurrentIndex(0);
        EXPECT_EQ(panel(*window, "selected"), why);
        EXPECT_FALSE(execute->isEnabled());

        // A readable folder brings everything back.
        commit(*window, folder());
        EXPECT_EQ(rows(*window), (QStringList{"a.txt", "b.txt"}));
        EXPECT_EQ(panel(*window, "main"), QStringLiteral("2 Files, 0 Directories"));
        EXPECT_EQ(panel(*window, "selected"), QStringLiteral("0 items selected..."));
        EXPECT_TRUE(execute->isEnabled());
        EXPECT_FALSE(pathIsRed(*window));
    }
    EXPECT_TRUE(QFileInfo::exists(folder() + QStringLiteral("a.txt")));

    // A command line's run over that list runs nothing and says why on standard error.
    commit(*window, folder("missing"));
    window->state().cmdExecMode = QStringLiteral("modereplace");
    window->state().cmdAutoExit = true;
    testing::internal::CaptureStderr();
    window->runController().runCommandLineMode();
    const QString said = QString::fromStdString(testing::internal::GetCapturedStderr());
    EXPECT_EQ(window->runWindow(), nullptr);
    EXPECT_EQ(window->state().exitStatus, mainwindow::kExitNoRun);
    EXPECT_TRUE(said.contains(QStringLiteral("no run: cannot read the folder \"") +
                              folder("missing") + QStringLiteral("\": No such file or directory")))
        << said.toStdString();
}

TEST_F(FolderTest, EnterInThePathBoxCommitsAndTheFocusStaysThere) {
    const auto window = open(folder());
    window->activateWindow();
    QApplication::processEvents();
    ASSERT_TRUE(window->isActiveWindow());
    QComboBox* path = pathBox(*window);
    path->setFocus();
    path->setEditText(folder("zdir"));
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QApplication::sendEvent(QApplication::focusWidget(), &enter);
    EXPECT_EQ(window->state().lastReadPath, folder("zdir"));
    EXPECT_EQ(panel(*window, "main"), QStringLiteral("0 Files, 0 Directories"));
    // The window was disabled while it read; the box has the focus again, and that was not a
    // new visit to the box (which would have read again on leaving it).
    const QWidget* focus = QApplication::focusWidget();
    EXPECT_TRUE(focus == path || path->isAncestorOf(focus));
    EXPECT_EQ(history(*window).size(), 2);
}

TEST_F(FolderTest, EnterOpensTheTypedFolderAndTheHistoryIsOnlyOffered) {
    put(dir, "Photos/Holiday/beach.jpg");
    put(dir, "Photos/cover.jpg");
    const auto window = open(folder("Photos/Holiday"));
    window->activateWindow();
    QApplication::processEvents();
    ASSERT_TRUE(window->isActiveWindow());
    QComboBox* path = pathBox(*window);
    path->lineEdit()->setFocus(Qt::TabFocusReason);  // selects the whole text
    QApplication::processEvents();

    // The history entry that begins with the typed text is offered under the box; the text
    // stays as typed, and Enter opens it.
    type(folder("Photos"));
    EXPECT_EQ(path->currentText(), folder("Photos"));
    const QCompleter* offer = path->completer();
    ASSERT_NE(offer, nullptr);
    EXPECT_TRUE(offer->popup()->isVisible());
    EXPECT_EQ(offer->popup()->model()->index(0, 0).data().toString(), folder("Photos/Holiday"));
    QTest::keyClick(keyTarget(), Qt::Key_Return);
    QApplication::processEvents();
    EXPECT_EQ(window->state().lastReadPath, folder("Photos"));
    EXPECT_EQ(path->currentText(), folder("Photos"));
    EXPECT_TRUE(rows(*window).contains(QStringLiteral("cover.jpg")));

    // Picking the offered entry opens it.
    QTest::keyClick(keyTarget(), Qt::Key_A, Qt::ControlModifier);
    type(folder("Photos") + QLatin1Char('H'));
    EXPECT_EQ(path->currentText(), folder("Photos") + QLatin1Char('H'));
    QTest::keyClick(keyTarget(), Qt::Key_Down);
    QTest::keyClick(keyTarget(), Qt::Key_Return);
    QApplication::processEvents();
    EXPECT_EQ(window->state().lastReadPath, folder("Photos/Holiday"));
    EXPECT_EQ(path->currentText(), folder("Photos/Holiday"));
}

TEST_F(FolderTest, ATypedFolderInAnotherCaseIsNotTakenForOneInTheHistory) {
    put(dir, "Photos/cover.jpg");
    const auto window = open(folder());
    commit(*window, folder("Photos"));
    commit(*window, folder());
    window->activateWindow();
    QApplication::processEvents();
    ASSERT_TRUE(window->isActiveWindow());
    QComboBox* path = pathBox(*window);
    path->lineEdit()->setFocus(Qt::TabFocusReason);
    QApplication::processEvents();

    const QString typed = folder("photos");  // no such folder: Linux names keep their case
    type(typed);
    EXPECT_EQ(path->currentText(), typed);
    QTest::keyClick(keyTarget(), Qt::Key_Return);
    QApplication::processEvents();
    EXPECT_EQ(path->currentText(), typed);
    EXPECT_TRUE(pathIsRed(*window));
    EXPECT_TRUE(rows(*window).isEmpty());
    EXPECT_TRUE(panel(*window, "selected").contains(typed))
        << panel(*window, "selected").toStdString();
    EXPECT_EQ(history(*window), (QStringList{folder(), folder("Photos")}));
}

TEST_F(FolderTest, TheHistoryKeepsOneCopyOfEachFolderNewestFirst) {
    const auto window = open(folder());
    commit(*window, folder("sub"));
    commit(*window, folder("zdir"));
    EXPECT_EQ(history(*window), (QStringList{folder("zdir"), folder("sub"), folder()}));

    // Picking an older entry reads it at once and moves it to the top.
    QComboBox* path = pathBox(*window);
    path->setCurrentIndex(2);
    emit path->activated(2);
    QApplication::processEvents();
    EXPECT_EQ(rows(*window), (QStringList{"a.txt", "b.txt"}));
    EXPECT_EQ(history(*window), (QStringList{folder(), folder("zdir"), folder("sub")}));
    EXPECT_EQ(path->currentText(), folder());

    // Reading the folder at the top again leaves one copy.
    window->folderSource().cmdRefreshClick();
    EXPECT_EQ(history(*window), (QStringList{folder(), folder("zdir"), folder("sub")}));
}

TEST_F(FolderTest, ParentDirectoryGoesUpOneFolder) {
    const auto window = open(folder("zdir/inner"));
    EXPECT_EQ(rows(*window), QStringList{"deep.txt"});
    window->folderSource().cmdParentDirClick();
    EXPECT_EQ(pathBox(*window)->currentText(), folder("zdir"));
    EXPECT_EQ(window->state().lastReadPath, folder("zdir"));
    window->folderSource().cmdParentDirClick();
    EXPECT_EQ(rows(*window), (QStringList{"a.txt", "b.txt"}));

    // A parent that is gone is logged; one that is a file changes nothing.
    put(dir, "plain");
    commit(*window, folder("plain/x"));  // cannot be read
    window->folderSource().cmdParentDirClick();
    EXPECT_EQ(pathBox(*window)->currentText(), folder("plain/x"));
    commit(*window, folder("gone/x"));
    window->folderSource().cmdParentDirClick();
    EXPECT_EQ(pathBox(*window)->currentText(), folder("gone/x"));
    EXPECT_TRUE(QString::fromStdString(testsupport::readAll(sandbox.program().file("errors.txt")))
                    .contains(QStringLiteral("Error 53 (File not found) cmdParentDir")));
}

TEST_F(FolderTest, ParentDirectoryStopsAtTheRoot) {
    const auto window = open(folder());
    pathBox(*window)->setEditText(QStringLiteral("/"));
    window->folderSource().cmdParentDirClick();
    EXPECT_EQ(pathBox(*window)->currentText(), QStringLiteral("/"));
    EXPECT_EQ(window->state().lastReadPath, folder());
}

TEST_F(FolderTest, TheFolderButtonReadsTheChosenFolder) {
    ScriptedFolderDialog dialog;
    const auto window = open(folder());
    auto* sources = window->control<QTabBar>(QStringLiteral("TabStripFilemode"));

    // Cancelled on the Free Select tab: nothing changes.
    sources->setCurrentIndex(1);
    window->folderSource().cmdShowDirReqClick();
    ASSERT_EQ(dialog.starts.size(), 1);
    EXPECT_EQ(dialog.titles[0], QStringLiteral("Choose Working Directory:"));
    EXPECT_EQ(dialog.owners[0], window.get());
    EXPECT_EQ(dialog.starts[0], folder().chopped(1));  // without its "/"
    EXPECT_EQ(window->state().fileMode, filelists::Source::FreeSelect);

    // Chosen: back on the Directory tab with the folder read.
    dialog.answer = folder("sub").chopped(1);
    window->folderSource().cmdShowDirReqClick();
    EXPECT_EQ(window->state().fileMode, filelists::Source::Directory);
    EXPECT_EQ(window->fileModeTabKey(), QStringLiteral("listview"));
    EXPECT_EQ(pathBox(*window)->currentText(), folder("sub"));
    EXPECT_EQ(rows(*window), QStringList{"in-sub.txt"});

    // The root goes to the dialog as it is.
    pathBox(*window)->setEditText(QStringLiteral("/"));
    dialog.answer.clear();
    window->folderSource().cmdShowDirReqClick();
    EXPECT_EQ(dialog.starts.last(), QStringLiteral("/"));
}

TEST_F(FolderTest, RefreshReadsAgainAndReturnsToTheDirectorySource) {
    const auto window = open(folder());
    put(dir, "c.txt");
    window->control<QTabBar>(QStringLiteral("TabStripFilemode"))->setCurrentIndex(1);
    window->folderSource().cmdRefreshClick();
    EXPECT_EQ(window->state().fileMode, filelists::Source::Directory);
    EXPECT_EQ(rows(*window), (QStringList{"a.txt", "b.txt", "c.txt"}));
}

// A folder gone since it was opened: the read fails as a whole, and the status bar keeps saying
// so after the views are rebuilt, rather than going blank.
TEST_F(FolderTest, AFailedReadKeepsItsReasonInTheStatusBar) {
    TempDir other;
    other.write("x.txt");
    const QString path = QString::fromStdString(other.path()) + QLatin1Char('/');
    const auto window = open(path);
    ASSERT_EQ(rows(*window), QStringList{"x.txt"});
    std::filesystem::remove_all(other.path());
    window->folderSource().cmdRefreshClick();
    EXPECT_TRUE(rows(*window).isEmpty());
    EXPECT_EQ(panel(*window, "selected"), QStringLiteral("Error reading directory structure! \"") +
                                              path +
                                              QStringLiteral("\": No such file or directory"));
    EXPECT_TRUE(pathIsRed(*window));
    EXPECT_TRUE(window->isEnabled());
    // The next read clears it, whether it completes or shows a placeholder.
    commit(*window, QString());
    EXPECT_EQ(panel(*window, "selected"), QString());
    commit(*window, folder());
    EXPECT_EQ(panel(*window, "selected"), QStringLiteral("0 items selected..."));
    EXPECT_FALSE(pathIsRed(*window));
}

TEST_F(FolderTest, AChangedPatternReadsAgainAndAnEmptyOneMatchesAll) {
    const auto window = open(folder());
    auto* pattern = window->control<QLineEdit>(QStringLiteral("txtPattern"));
    window->state().previousPattern = pattern->text();
    pattern->setText(QStringLiteral("a*"));
    window->folderSource().txtPatternLostFocus();
    EXPECT_EQ(rows(*window), QStringList{"a.txt"});
    pattern->setText(QString());
    window->folderSource().txtPatternLostFocus();
    EXPECT_EQ(pattern->text(), QStringLiteral("*.*"));
    EXPECT_EQ(rows(*window), (QStringList{"a.txt", "b.txt"}));
}

}  // namespace
}  // namespace foldertests
