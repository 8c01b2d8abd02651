// Files and folders dropped on the Free Select list from a file manager, and the file URLs
// they come as.
#include <gtest/gtest.h>

#include "tests/mainwindow/commands/freeselecttest.h"

namespace freeselecttests {
namespace {

// ---- Drops from a file manager ----

TEST_F(FreeSelectTest, DroppedFilesAndFoldersBecomeEntriesAndThePlaceholderLeaves) {
    const auto window = openFreeSelect();
    ASSERT_TRUE(inPlaceholderState(*window));

    const DropResult result = dropPaths(*window, {path("a.txt"), path("music")});
    EXPECT_TRUE(result.enterAccepted);
    EXPECT_TRUE(result.dropAccepted);
    EXPECT_EQ(rowPaths(*window), (QStringList{path("a.txt"), path("music")}));
    EXPECT_EQ(list(*window)->text(1), QStringLiteral("music"));
    EXPECT_EQ(list(*window)->text(1, 2), path());
    // A folder is one entry; what it holds is not added.
    EXPECT_EQ(window->state().lstFiles[1], QStringList{path("a.txt")});
    EXPECT_EQ(window->state().lstDirs[1], QStringList{path("music")});
    EXPECT_FALSE(mainwindow::showsPlaceholder(list(*window)));
    EXPECT_FALSE(list(*window)->font().italic());
    EXPECT_EQ(list(*window)->view(), ListView::View::Report);
    EXPECT_EQ(panel(*window, "main"), QStringLiteral("1 Files, 1 Directories"));
    EXPECT_EQ(panel(*window, "selected"), QStringLiteral("0 items selected..."));
    EXPECT_TRUE(window->state().previewPending);
    EXPECT_TRUE(window->ui().cmdExecute->isEnabled());
    EXPECT_TRUE(window->isEnabled());
    EXPECT_FALSE(platform::isBusy());
    EXPECT_TRUE(messages.shown.isEmpty());
}

// The list behind the Directory tab takes the placeholder font only as it is shown; entries
// added or cleared meanwhile decide what it shows then.
TEST_F(FreeSelectTest, AListNotYetShownShowsWhatItHoldsWhenShown) {
    const auto window = start({QStringLiteral("/p"), path()});
    ListView* rows = list(*window);
    ASSERT_FALSE(rows->isVisible());
    ASSERT_TRUE(inPlaceholderState(*window));

    // Left before ever being shown: the entries in the window's font, as a report.
    ASSERT_TRUE(window->freeSelect().dragDropAdd(path("a.txt")));
    EXPECT_FALSE(mainwindow::showsPlaceholder(rows));
    window->sourceSwitch().selectFileSourceTab(QStringLiteral("dragdrop"));
    ASSERT_TRUE(rows->isVisible());
    EXPECT_EQ(rowPaths(*window), QStringList{path("a.txt")});
    EXPECT_EQ(rows->font(), window->font());
    EXPECT_EQ(rows->view(), ListView::View::Report);
    EXPECT_FALSE(mainwindow::showsPlaceholder(rows));

    // Cleared while hidden again: the placeholder, in its own font once shown.
    window->sourceSwitch().selectFileSourceTab(QStringLiteral("listview"));
    ASSERT_FALSE(rows->isVisible());
    window->freeSelect().mnuDragdropClearClick();
    EXPECT_TRUE(inPlaceholderState(*window));
    window->sourceSwitch().selectFileSourceTab(QStringLiteral("dragdrop"));
    EXPECT_TRUE(inPlaceholderState(*window));
    EXPECT_TRUE(rows->font().bold());
    EXPECT_TRUE(rows->font().italic());
    EXPECT_EQ(rows->view(), ListView::View::SmallIcon);
}

TEST_F(FreeSelectTest, EachEntryIsListedOnceAndLetterCaseMakesAnotherName) {
    const auto window = openFreeSelect();
    dropPaths(*window, {path("a.txt"), path("a.txt"), path("A.TXT")});
    dropPaths(*window, {path("a.txt")});
    // A doubled separator names the same file.
    const QString doubled = path().chopped(1) + QStringLiteral("//a.txt");
    dropPaths(*window, {doubled});
    EXPECT_EQ(rowPaths(*window), (QStringList{path("a.txt"), path("A.TXT")}));
    EXPECT_EQ(window->state().lstFiles[1], (QStringList{path("a.txt"), path("A.TXT")}));

    // The one-at-a-time add says whether it added.
    EXPECT_FALSE(window->freeSelect().dragDropAdd(path("a.txt")));
    EXPECT_TRUE(window->freeSelect().dragDropAdd(path("b.txt")));
    EXPECT_EQ(window->state().lstFiles[1].size(), 3);
}

TEST_F(FreeSelectTest, OnlyFilesAndFoldersThatExistAreAdded) {
    ASSERT_EQ(mkfifo(dir.file("pipe").c_str(), 0600), 0);
    ASSERT_EQ(symlink(dir.file("a.txt").c_str(), dir.file("link.txt").c_str()), 0);
    const auto window = openFreeSelect();
    dropPaths(*window, {path("pipe"), path("missing.txt"), QStringLiteral("/"), path("link.txt")});
    // A pipe is never an entry (and never opened); a link to a file counts as a file.
    EXPECT_EQ(rowPaths(*window), QStringList{path("link.txt")});
    EXPECT_TRUE(window->state().lstDirs[1].isEmpty());

    // Nothing at all that can be added: the list keeps its placeholder.
    const auto second = openFreeSelect();
    dropPaths(*second, {path("pipe"), path("missing.txt")});
    EXPECT_TRUE(inPlaceholderState(*second));
    EXPECT_TRUE(second->state().lstFiles[1].isEmpty());
}

TEST_F(FreeSelectTest, ANameThatIsNotUtf8KeepsItsBytes) {
    const std::string name = "caf\xE9 \xFF.txt";
    dir.write(name, "x");
    const auto window = openFreeSelect();
    // The URL carries the bytes percent-encoded, as file managers send them.
    dropUrls(*window, {"file://" + QByteArray(dir.path().c_str()) + "/caf%E9%20%FF.txt"});
    ASSERT_EQ(window->state().lstFiles[1].size(), 1);
    const QString entry = window->state().lstFiles[1].constFirst();
    EXPECT_EQ(platform::nativePath(entry), dir.file(name));
    EXPECT_EQ(platform::nativePath(list(*window)->text(0)), name);
    EXPECT_TRUE(messages.shown.isEmpty());
}

TEST_F(FreeSelectTest, AUrlThatIsNotALocalFileIsRefusedWithAMessage) {
    const auto window = openFreeSelect();
    const QString mainBefore = panel(*window, "main");
    // Nothing local at all: a message, and nothing else changes.
    dropUrls(*window, {"https://example.com/a.txt"});
    ASSERT_EQ(messages.shown.size(), 1);
    EXPECT_TRUE(messages.shown.constFirst().text.contains(QStringLiteral("https://example.com")));
    EXPECT_TRUE(inPlaceholderState(*window));
    EXPECT_EQ(panel(*window, "main"), mainBefore);

    // Mixed: the local files are added, the rest named in one message.
    messages.shown.clear();
    dropUrls(*window,
             {"sftp://server/home/a.txt", fileUrl(path("a.txt")), "file://elsewhere/tmp/b.txt"});
    EXPECT_EQ(rowPaths(*window), QStringList{path("a.txt")});
    ASSERT_EQ(messages.shown.size(), 1);
    EXPECT_TRUE(messages.shown.constFirst().text.contains(QStringLiteral("sftp://server")));
    EXPECT_TRUE(messages.shown.constFirst().text.contains(QStringLiteral("file://elsewhere")));
    EXPECT_TRUE(window->isEnabled());
}

// What a drop or the Add Files dialog brings that cannot become an entry is named in one
// message, each item on a line of its own with why; the rest is added. An entry listed
// already is no failure.
TEST_F(FreeSelectTest, WhatCannotBeAddedIsNamedWithItsReason) {
    ASSERT_EQ(mkfifo(dir.file("pipe").c_str(), 0600), 0);
    ASSERT_EQ(symlink(dir.file("gone").c_str(), dir.file("dangling").c_str()), 0);
    const auto window = openFreeSelect();
    dropPaths(*window, {path("a.txt"), path("pipe"), path("two\nlines.txt"), QStringLiteral("/"),
                        path("dangling")});
    EXPECT_EQ(rowPaths(*window), QStringList{path("a.txt")});
    ASSERT_EQ(messages.shown.size(), 1);
    const QStringList lines = messages.shown.constFirst().text.split(QLatin1Char('\n'));
    EXPECT_TRUE(lines.contains(path("pipe") + QStringLiteral(" (neither a file nor a folder)")))
        << lines.join('\n').toStdString();
    EXPECT_TRUE(lines.contains(path("two") + QStringLiteral("\\nlines.txt (not found)")))
        << lines.join('\n').toStdString();
    EXPECT_TRUE(lines.contains(QStringLiteral("/ (the root folder has no name to rename)")))
        << lines.join('\n').toStdString();
    EXPECT_TRUE(
        lines.contains(path("dangling") + QStringLiteral(" (a symbolic link that leads nowhere)")))
        << lines.join('\n').toStdString();
    EXPECT_TRUE(lines.filter(QStringLiteral("a.txt")).isEmpty());
    EXPECT_TRUE(window->isEnabled());

    messages.shown.clear();
    dropPaths(*window, {path("a.txt")});
    EXPECT_TRUE(messages.shown.isEmpty());

    // The dialog lists a pipe among the files.
    ScriptedFilesDialog dialog;
    dialog.answer = {path("b.txt"), path("pipe")};
    window->freeSelect().cmdDragDropAddClick();
    EXPECT_EQ(rowPaths(*window), (QStringList{path("a.txt"), path("b.txt")}));
    ASSERT_EQ(messages.shown.size(), 1);
    EXPECT_TRUE(messages.shown.constFirst().text.contains(
        path("pipe") + QStringLiteral(" (neither a file nor a folder)")));
}

TEST_F(FreeSelectTest, DropsThatAreNotFilesOrComeFromTheListItselfAreLeftAlone) {
    const auto window = openFreeSelect();
    auto* text = new QMimeData;
    text->setText(path("a.txt"));
    const QString mainBefore = panel(*window, "main");
    const DropResult textDrop = drop(*window, text);
    EXPECT_FALSE(textDrop.enterAccepted);
    EXPECT_TRUE(inPlaceholderState(*window));
    EXPECT_EQ(panel(*window, "main"), mainBefore);

    // Rows dragged inside the list belong to the list's own reordering.
    dropPaths(*window, {path("b.txt")});
    auto* own = list(*window)->createRowDragData();
    own->setData(QStringLiteral("text/uri-list"), uriList({fileUrl(path("a.txt"))}));
    drop(*window, own);
    EXPECT_EQ(rowPaths(*window), QStringList{path("b.txt")});
}

TEST_F(FreeSelectTest, FoldersGoIntoTheirWorkListInOrder) {
    for (const char* name : {"b", "C", "a", "B"}) {
        dir.mkdir(name);
    }
    const auto window = openFreeSelect();
    dropPaths(*window, {path("b"), path("C")});
    dropPaths(*window, {path("a"), path("B"), path("music")});
    EXPECT_EQ(window->state().lstDirs[1],
              (QStringList{path("a"), path("B"), path("b"), path("C"), path("music")}));
    // The rows keep the order of adding.
    EXPECT_EQ(rowPaths(*window),
              (QStringList{path("b"), path("C"), path("a"), path("B"), path("music")}));
}

TEST_F(FreeSelectTest, AllColumnsAreWrittenForDroppedEntries) {
    const auto window = openFreeSelect({{"showAllColumns", "1"}});
    dropPaths(*window, {path("a.txt"), path("music")});
    const ListView* rows = list(*window);
    ASSERT_EQ(rows->rowCount(), 2);
    EXPECT_EQ(rows->text(0, 3), QStringLiteral("3 bytes"));
    EXPECT_EQ(rows->text(0, 6), QStringLiteral("txt"));
    EXPECT_EQ(rows->text(0, 7), QStringLiteral("File"));
    EXPECT_EQ(rows->text(1, 7), QStringLiteral("Dir"));
    EXPECT_TRUE(rows->text(1, 3).isEmpty());
    EXPECT_FALSE(rows->text(1, 4).isEmpty());
}

TEST_F(FreeSelectTest, EscapeStopsALongDropAfterTheEntryInHand) {
    const auto window = openFreeSelect();
    window->activateWindow();
    QApplication::processEvents();
    ASSERT_TRUE(window->isActiveWindow());
    window->ui().chkPreview->setChecked(false);
    QStringList paths;
    for (int i = 0; i < 8; ++i) {
        const std::string name = "many" + std::to_string(i) + ".txt";
        dir.write(name);
        paths.append(path(name));
    }
    window->state().previewPending = false;

    // Pressed while the drop is being added (the adding lets the events through once first).
    auto* data = new QMimeData;
    QList<QByteArray> urls;
    for (const QString& p : paths) {
        urls.append(fileUrl(p));
    }
    data->setData(QStringLiteral("text/uri-list"), uriList(urls));
    QTimer::singleShot(0, window.get(), [&window] {
        QApplication::postEvent(window.get(),
                                new QKeyEvent(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier));
    });
    ASSERT_FALSE(window->ui().cmdExecute->isEnabled());
    drop(*window, data);
    EXPECT_EQ(rowPaths(*window), QStringList{paths.constFirst()});
    EXPECT_EQ(window->state().lstFiles[1], QStringList{paths.constFirst()});
    EXPECT_FALSE(window->state().previewPending);
    // What was added before the press can be renamed.
    EXPECT_TRUE(window->ui().cmdExecute->isEnabled());
    EXPECT_EQ(panel(*window, "main"), QStringLiteral("1 Files, 0 Directories"));
    EXPECT_TRUE(window->isEnabled());
    EXPECT_FALSE(platform::isBusy());
}

// ---- Reading file URLs ----

TEST(FreeSelectUrls, LocalFileUrlsGiveTheirPathsAndOthersNothing) {
    const struct {
        const char* url;
        std::optional<std::string> path;
    } cases[] = {
        {"file:///home/a.txt", "/home/a.txt"},
        {"FILE:///home/a.txt", "/home/a.txt"},
        {"file:/home/a.txt", "/home/a.txt"},
        {"file://localhost/home/a%20b.txt", "/home/a b.txt"},
        {"file:///home/what%3F%23.txt?query#part", "/home/what?#.txt"},
        {"file:///home/caf%E9", std::string("/home/caf\xE9")},
        {"file:///home/caf\xC3\xA9", std::string("/home/caf\xC3\xA9")},
        {"file://fileserver/share/a.txt", std::nullopt},
        {"https://example.com/a.txt", std::nullopt},
        {"smb://server/share", std::nullopt},
        {"file:relative.txt", std::nullopt},
        {"file:///home/a.txt%00.bak", std::nullopt},
        {"/home/a.txt", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& c : cases) {
        const std::optional<QString> path = platform::localPathFromUrl(QByteArray(c.url));
        ASSERT_EQ(path.has_value(), c.path.has_value()) << c.url;
        if (path) {
            EXPECT_EQ(platform::nativePath(*path), *c.path) << c.url;
        }
    }
    EXPECT_EQ(platform::uriListEntries("# comment\r\nfile:///a\r\n\r\n  file:///b  \nfile:///c"),
              (QList<QByteArray>{"file:///a", "file:///b", "file:///c"}));
}

}  // namespace
}  // namespace freeselecttests
