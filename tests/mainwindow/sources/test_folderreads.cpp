// Reading folders in the main window: the first read at start-up, the placeholders, the
// listing settings as the window hands them on, the size limit, Escape and the selection count.
#include <gtest/gtest.h>

#include "tests/mainwindow/sources/foldertest.h"

namespace foldertests {
namespace {

// ---- Start-up and what a read shows ----

TEST_F(FolderTest, StartingWithAFolderShowsItsRowsAndCounts) {
    const auto window = open(folder());
    EXPECT_EQ(rows(*window), (QStringList{"a.txt", "b.txt"}));
    EXPECT_EQ(rows(*window, 2), (QStringList{folder(), folder()}));
    EXPECT_EQ(panel(*window, "main"), QStringLiteral("2 Files, 0 Directories"));
    EXPECT_EQ(panel(*window, "selected"), QStringLiteral("0 items selected..."));
    EXPECT_FALSE(directory(*window)->font().bold());
    EXPECT_EQ(directory(*window)->view(), ListView::View::Report);
    EXPECT_EQ(window->state().lastReadPath, folder());
    EXPECT_EQ(window->state().previousPath, folder());
    EXPECT_EQ(history(*window).value(0), folder());
    EXPECT_FALSE(pathIsRed(*window));
    EXPECT_TRUE(window->control<QPushButton>(QStringLiteral("cmdExecute"))->isEnabled());
    EXPECT_FALSE(platform::isBusy());
    EXPECT_TRUE(window->isEnabled());
    EXPECT_TRUE(messages.shown.isEmpty());
}

TEST_F(FolderTest, StartingWithAFileOpensItsFolderWithThatPattern) {
    const auto window = open(folder() + QStringLiteral("b.txt"));
    EXPECT_EQ(pathBox(*window)->currentText(), folder());
    EXPECT_EQ(window->control<QLineEdit>(QStringLiteral("txtPattern"))->text(),
              QStringLiteral("b.txt"));
    EXPECT_EQ(rows(*window), QStringList{"b.txt"});
    EXPECT_EQ(panel(*window, "main"), QStringLiteral("1 Files, 0 Directories"));
}

TEST_F(FolderTest, DirectoriesComeFirstEachGroupByName) {
    put(dir, "C.txt");
    const auto window = open(folder(), {{"chkDirs", "1"}});
    EXPECT_EQ(rows(*window), (QStringList{"sub", "zdir", "a.txt", "b.txt", "C.txt"}));
    EXPECT_EQ(panel(*window, "main"), QStringLiteral("3 Files, 2 Directories"));
}

TEST_F(FolderTest, DetailColumnsWithAllColumnsShown) {
    const auto window = open(folder(), {{"chkDirs", "1"}, {"showAllColumns", "1"}});
    const ListView* list = directory(*window);
    ASSERT_EQ(rows(*window), (QStringList{"sub", "zdir", "a.txt", "b.txt"}));
    // A directory: no size, extension or size key; "Dir".
    EXPECT_EQ(list->text(0, 3), QString());
    EXPECT_EQ(list->text(0, 6), QString());
    EXPECT_EQ(list->text(0, 7), QStringLiteral("Dir"));
    EXPECT_FALSE(list->text(0, 4).isEmpty());
    // A file of three bytes.
    EXPECT_EQ(list->text(2, 2), folder());
    EXPECT_EQ(list->text(2, 3), QStringLiteral("3 bytes"));
    EXPECT_EQ(list->text(2, 5), QStringLiteral("[----]"));
    EXPECT_EQ(list->text(2, 6), QStringLiteral("txt"));
    EXPECT_EQ(list->text(2, 7), QStringLiteral("File"));
    EXPECT_EQ(list->text(2, 8), QStringLiteral("00000000000000000003"));
    EXPECT_FALSE(list->text(2, 4).isEmpty());
}

TEST_F(FolderTest, TheListingSettingsReachTheRead) {
    put(dir, ".hidden.txt");
    put(dir, "locked.txt");
    ASSERT_TRUE(platform::fs::setAttributes(dir.file("locked.txt"), platform::fs::ReadOnly).ok());
    {
        const auto window = open(folder(), {{"processWriteProtected", "0"}});
        EXPECT_EQ(rows(*window), (QStringList{"a.txt", "b.txt"}));
    }
    const auto window = open(folder(), {{"processWriteProtected", "1"}, {"processHidden", "1"}});
    EXPECT_EQ(rows(*window), (QStringList{".hidden.txt", "a.txt", "b.txt", "locked.txt"}));
}

TEST_F(FolderTest, SubfoldersAreReadWithTheirBox) {
    const auto window = open(folder(), {{"uncheckSubsdirsAtStartup", "0"}, {"chkSub", "1"}});
    // The working folder's files first, then folder by folder, each folder's by name.
    EXPECT_EQ(window->state().lstFiles[0],
              (QStringList{folder() + "a.txt", folder() + "b.txt", folder("sub") + "in-sub.txt",
                           folder("zdir/inner") + "deep.txt"}));
    EXPECT_EQ(window->state().lstDirs[0],
              (QStringList{folder() + "sub", folder() + "zdir", folder() + "zdir/inner"}));
    EXPECT_EQ(rows(*window), (QStringList{"a.txt", "b.txt", "deep.txt", "in-sub.txt"}));
    EXPECT_EQ(rows(*window, 2).value(3), folder("sub"));
}

// ---- Placeholders ----

TEST_F(FolderTest, AnEmptyPathBoxShowsItsPlaceholder) {
    const auto window = open(folder());
    commit(*window, QString());
    const ListView* list = directory(*window);
    ASSERT_EQ(list->rowCount(), 1);
    EXPECT_EQ(list->text(0), QStringLiteral("Please choose a working directory..."));
    EXPECT_TRUE(list->font().bold());
    EXPECT_TRUE(list->font().italic());
    EXPECT_EQ(list->view(), ListView::View::SmallIcon);
    EXPECT_TRUE(list->selectedRows().isEmpty());
    EXPECT_TRUE(window->state().lstFiles[0].isEmpty());
    EXPECT_EQ(panel(*window, "main"), QStringLiteral("0 Files, 0 Directories"));
    EXPECT_EQ(panel(*window, "selected"), QString());
    EXPECT_EQ(history(*window), QStringList{folder()});  // nothing entered the history
}

TEST_F(FolderTest, AQuickClickThatTakesTheFocusFromThePathBoxStillClicks) {
    // Leaving the path box commits it, and the commit yields to the event loop. A quick click
    // has its release waiting already: it is handled inside that yield, before the press
    // reaches the button. The button must not stay down without being clicked.
    for (const bool withFolder : {false, true}) {
        const auto window = withFolder ? open(folder()) : start();
        QPushButton* settings = window->ui().cmdSettings;
        window->ui().txtPath->lineEdit()->setFocus(Qt::MouseFocusReason);
        QApplication::processEvents();
        if (withFolder) {
            // A folder typed into the box, so that leaving it reads it.
            window->ui().txtPath->setEditText(folder("sub"));
        }
        int opened = 0;
        QTimer closer;
        closer.setInterval(5);
        QObject::connect(&closer, &QTimer::timeout, [&] {
            if (QWidget* dialog = QApplication::activeModalWidget()) {
                ++opened;
                dialog->close();
            }
        });
        closer.start();
        const QPointF at(settings->rect().center());
        const QPointF global(settings->mapToGlobal(at));
        QCoreApplication::postEvent(
            settings, new QMouseEvent(QEvent::MouseButtonRelease, at, global, Qt::LeftButton,
                                      Qt::NoButton, Qt::NoModifier));
        // A press from the screen moves the focus before the button sees it.
        settings->setFocus(Qt::MouseFocusReason);
        QMouseEvent press(QEvent::MouseButtonPress, at, global, Qt::LeftButton, Qt::LeftButton,
                          Qt::NoModifier);
        QApplication::sendEvent(settings, &press);
        QElapsedTimer waited;
        waited.start();
        while (opened == 0 && waited.elapsed() < 500) {
            QApplication::processEvents();
        }
        EXPECT_EQ(opened, 1) << withFolder;
        EXPECT_FALSE(settings->isDown()) << withFolder;
    }
}

TEST_F(FolderTest, AProtectedSystemFolderShowsTheHiddenFolderText) {
    const auto window = open(folder());
    commit(*window, QStringLiteral("/usr/"));
    EXPECT_TRUE(directory(*window)->font().bold());
    // A link to a protected folder, or a path through "..", is that folder.
    std::filesystem::create_directory_symlink("/etc", dir.file("settings-link"));
    for (const QString& path : {folder() + QStringLiteral("settings-link/"),
                                folder() + QStringLiteral("../../../../../../../../etc/")}) {
        SCOPED_TRACE(path.toStdString());
        commit(*window, folder());
        commit(*window, path);
        ASSERT_EQ(directory(*window)->rowCount(), 1);
        EXPECT_TRUE(directory(*window)->font().bold());
        EXPECT_TRUE(window->state().lstFiles[0].isEmpty());
    }
    commit(*window, QStringLiteral("/usr/"));
    const ListView* list = directory(*window);
    ASSERT_EQ(list->rowCount(), 1);
    EXPECT_EQ(list->text(0), QStringLiteral("The content of this folder is hidden. You can "
                                            "disable this security feature in the settings..."));
    EXPECT_TRUE(list->font().bold());
    EXPECT_TRUE(pathIsRed(*window));
    EXPECT_TRUE(window->state().lstFiles[0].isEmpty());
    EXPECT_TRUE(window->state().lstDirs[0].isEmpty());
    // What the last completed read left stays.
    EXPECT_EQ(window->state().lastReadPath, folder());
    EXPECT_EQ(history(*window), QStringList{folder()});
    // Thumbnails cannot be ticked over a placeholder.
    box(*window, "chkThumbnails")->setChecked(true);
    EXPECT_EQ(vbValue(box(*window, "chkThumbnails")), 0);
}

// ---- Limit and Escape ----

TEST_F(FolderTest, AFolderBeyondTheLimitEndsWithTheMessage) {
    TempDir big;
    for (int i = 0; i <= 32767; ++i) {
        big.write(std::to_string(i));
    }
    const auto window = open(folder());
    const QString bigFolder = QString::fromStdString(big.path()) + QLatin1Char('/');
    commit(*window, bigFolder);
    ASSERT_EQ(messages.shown.size(), 1);
    EXPECT_EQ(messages.shown[0].title, QStringLiteral("Error!"));
    EXPECT_TRUE(messages.shown[0].text.startsWith(QStringLiteral("Error: Too many files!")));
    EXPECT_EQ(panel(*window, "selected"), QStringLiteral("Error: too many files!"));
    EXPECT_EQ(panel(*window, "main"), QStringLiteral("0 Files, 0 Directories"));
    EXPECT_EQ(directory(*window)->rowCount(), 0);
    EXPECT_TRUE(window->state().lstFiles[0].isEmpty());
    EXPECT_EQ(window->state().lastReadPath, QString());
    EXPECT_EQ(history(*window), QStringList{folder()});
    EXPECT_TRUE(window->isEnabled());
    EXPECT_FALSE(platform::isBusy());

    // A commit that arrives while the read yields (a history pick taken as the box loses the
    // focus) starts no second read inside the first: one read, one box.
    commit(*window, folder());
    messages.shown.clear();
    QTimer::singleShot(0, window.get(), [&window] { window->folderSource().txtPathClick(); });
    commit(*window, bigFolder);
    EXPECT_EQ(messages.shown.size(), 1);
    EXPECT_EQ(panel(*window, "selected"), QStringLiteral("Error: too many files!"));
    EXPECT_FALSE(platform::isBusy());
}

TEST_F(FolderTest, EscapeCancelsAReadOnlyWhileTheWindowIsActive) {
    TempDir second;
    put(second, "one.txt");
    const QString secondFolder = QString::fromStdString(second.path()) + QLatin1Char('/');
    const auto window = open(folder());
    window->activateWindow();
    QApplication::processEvents();
    ASSERT_TRUE(window->isActiveWindow());

    // Pressed while the read runs (the read yields before its first entry).
    QApplication::postEvent(window.get(),
                            new QKeyEvent(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier));
    commit(*window, secondFolder);
    EXPECT_EQ(panel(*window, "selected"), QStringLiteral("User Cancelled!"));
    EXPECT_EQ(directory(*window)->rowCount(), 0);
    EXPECT_TRUE(window->state().lstFiles[0].isEmpty());
    EXPECT_EQ(window->state().lastReadPath, QString());
    EXPECT_EQ(history(*window), QStringList{folder()});
    EXPECT_TRUE(window->isEnabled());

    // Another window in front: the press is not the renamer's.
    QWidget other;
    other.show();
    other.activateWindow();
    QApplication::processEvents();
    ASSERT_TRUE(other.isActiveWindow());
    QApplication::postEvent(&other,
                            new QKeyEvent(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier));
    window->folderSource().readDirectoryStructure();
    window->folderSource().updateTreeview();
    EXPECT_EQ(rows(*window), QStringList{"one.txt"});
    EXPECT_EQ(history(*window), (QStringList{secondFolder, folder()}));
}

// ---- Selection count ----

TEST_F(FolderTest, TheSelectionCountWaitsWhileBusy) {
    const auto window = open(folder());
    EXPECT_EQ(panel(*window, "selected"), QStringLiteral("0 items selected..."));
    directory(*window)->selectRow(0);
    {
        const platform::BusyScope busy;
        window->sourceSwitch().updateSelectedCount(0);
        EXPECT_EQ(panel(*window, "selected"), QStringLiteral("0 items selected..."));
        window->sourceSwitch().updateSelectedCount(-1);
        EXPECT_EQ(panel(*window, "selected"), QStringLiteral("1 item selected..."));
    }
    directory(*window)->selectRow(1);
    window->sourceSwitch().updateSelectedCount(0);
    EXPECT_EQ(panel(*window, "selected"), QStringLiteral("2 items selected..."));
    EXPECT_EQ(window->state().selectedCount, 2);
}

}  // namespace
}  // namespace foldertests
