// The Add Files dialog: every file of a folder listed whatever bytes its name holds, several
// chosen at once and given back with their exact bytes, the start folder and the way to other
// folders, Enter and Escape, names for screen readers, and Add Files taking what it gives.
#include <gtest/gtest.h>

#include <QAccessible>
#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QListWidget>
#include <QPushButton>
#include <QTreeView>

#include <sys/stat.h>
#include <unistd.h>

#include <functional>
#include <string>

#include "mainwindow/commands/freeselect.h"
#include "mainwindow/dialogs/filesdialog.h"
#include "mainwindow/dialogs/foldertree.h"
#include "platform/files/filesystem.h"
#include "platform/text/nativepath.h"
#include "platform/widgets/dialogs/filedialog.h"
#include "platform/widgets/listview/listview.h"
#include "tests/mainwindow/windowsandbox.h"

namespace {

using mainwindow::FilesBrowser;
using testsupport::TempDir;

// The title every browser here is built with; the first test checks that it comes back as the
// window title.
const QString kTitle = QStringLiteral("Select Files To Add");
// The file that the Add Files test below calls not UTF-8; it goes into a QString through path()
// and is compared back through platform::nativePath, so only its bytes matter.
const std::string kBadName = "bad\xE9name.txt";
// A valid multi-byte UTF-8 name written next to kBadName, so one listing holds both kinds of name.
const std::string kUtf8Name = "caf\xC3\xA9.txt";

// Turns a native byte path into the QString form the browser takes and gives; the byte checks go
// the other way through platform::nativePath.
QString path(const std::string& native) {
    return platform::fromNativePath(native);
}

// Collects the text of every row of the files list in row order; a later test uses this order as
// the expected order of chosenFiles().
QStringList listed(const FilesBrowser& browser) {
    QStringList names;
    for (int row = 0; row < browser.files()->count(); ++row) {
        names << browser.files()->item(row)->text();
    }
    return names;
}

// Selects exactly the rows whose shown text is in names and deselects the rest, so each call
// replaces any earlier selection. It matches displayed text, so a name holding control characters
// has to be given in its escaped form.
void pick(FilesBrowser& browser, const QStringList& names) {
    for (int row = 0; row < browser.files()->count(); ++row) {
        QListWidgetItem* item = browser.files()->item(row);
        item->setSelected(names.contains(item->text()));
    }
}

// Sends only a key press, synchronously through sendEvent, so whatever the key does has happened
// when the call returns.
void pressKey(QWidget* target, int key) {
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
    QApplication::sendEvent(target, &press);
}

// Each test gets a fresh folder with three files at its top and one folder, sub, holding a single
// file; the counts asserted below rest on exactly these entries.
class FilesDialogTest : public ::testing::Test {
protected:
    FilesDialogTest() {
        root.write(kBadName, "bad");
        root.write(kUtf8Name, "utf8");
        root.write("plain.txt", "plain");
        root.mkdir("sub");
        root.write("sub/inner.txt");
    }

    TempDir root;
};

// The browser is only shown, not run with exec(), so clicking Open returns at once and result()
// and chosenFiles() can be read right after.
TEST_F(FilesDialogTest, ListsEveryFileOfTheStartFolderAndGivesBackTheExactBytes) {
    FilesBrowser browser(nullptr, kTitle, path(root.path()));
    browser.show();
    EXPECT_EQ(browser.windowTitle(), kTitle);
    EXPECT_EQ(browser.folder(), path(root.path()));
    // Folders are in the tree, not among the files.
    const QStringList names = listed(browser);
    // On failure the listed names are printed joined by '|' to show what was listed instead.
    ASSERT_EQ(names.size(), 3) << names.join(u'|').toStdString();
    EXPECT_TRUE(names.contains(path(kBadName)));
    EXPECT_TRUE(names.contains(path(kUtf8Name)));
    EXPECT_TRUE(names.contains(QStringLiteral("plain.txt")));
    // Open stays disabled until a file is selected.
    EXPECT_FALSE(browser.openButton()->isEnabled());

    pick(browser, {path(kBadName)});
    EXPECT_TRUE(browser.openButton()->isEnabled());
    browser.openButton()->click();
    EXPECT_EQ(browser.result(), QDialog::Accepted);
    ASSERT_EQ(browser.chosenFiles().size(), 1);
    // Compared as bytes: the QString given back, turned native again, has to equal the path
    // written to disk.
    EXPECT_EQ(platform::nativePath(browser.chosenFiles().constFirst()), root.file(kBadName));
}

// Only what Add Files can take as a file: a link to a file is one, a pipe, a link to a folder
// and a link that leads nowhere are none.
TEST_F(FilesDialogTest, OnlyWhatCanBeAddedAsAFileIsListed) {
    // Four entries are added before the browser reads the folder: a pipe with mode 0600, a link to
    // plain.txt, a link to sub, and a link to gone, which is never created.
    ASSERT_EQ(mkfifo(root.file("pipe").c_str(), 0600), 0);
    ASSERT_EQ(symlink(root.file("plain.txt").c_str(), root.file("to-file").c_str()), 0);
    ASSERT_EQ(symlink(root.file("sub").c_str(), root.file("to-folder").c_str()), 0);
    ASSERT_EQ(symlink(root.file("gone").c_str(), root.file("to-nothing").c_str()), 0);
    FilesBrowser browser(nullptr, kTitle, path(root.path()));
    browser.show();
    QStringList names = listed(browser);
    // Sorted because only the set of names is checked here, not their order.
    names.sort();
    EXPECT_EQ(names, (QStringList{path(kBadName), path(kUtf8Name), QStringLiteral("plain.txt"),
                                  QStringLiteral("to-file")}));
}

TEST_F(FilesDialogTest, ANameWithALineBreakIsListedOnOneLineAndGivenBackAsItIs) {
    // As the program's own lists show it: the break, a tab and an escape as the logs write them.
    root.write("two\nlines.txt");
    root.write("tab\there \x1B[31mred.txt");
    FilesBrowser browser(nullptr, kTitle, path(root.path()));
    browser.show();
    const QStringList names = listed(browser);
    // The expected texts hold a backslash and a letter or hex code where the name on disk holds
    // the control byte.
    EXPECT_TRUE(names.contains(QStringLiteral("two\\nlines.txt")))
        << names.join(u'|').toStdString();
    EXPECT_TRUE(names.contains(QStringLiteral("tab\\there \\x1b[31mred.txt")));
    // pick() matches shown text, so the escaped form is what selects this row.
    pick(browser, {QStringLiteral("two\\nlines.txt")});
    browser.openButton()->click();
    ASSERT_EQ(browser.chosenFiles().size(), 1);
    // The path given back holds the real line break, not the escaped text shown in the list.
    EXPECT_EQ(platform::nativePath(browser.chosenFiles().constFirst()),
              root.file("two\nlines.txt"));
}

TEST_F(FilesDialogTest, SeveralFilesComeBackInTheListsOrderAndEnterOpensThem) {
    // The start folder ends in '/', yet the expected paths below are built with a single '/', so
    // the extra one must not reach the chosen paths.
    FilesBrowser browser(nullptr, kTitle, path(root.path() + "/"));
    browser.show();
    // The names are picked in an order of their own; the result is expected in listing order
    // instead.
    pick(browser, {QStringLiteral("plain.txt"), path(kBadName), path(kUtf8Name)});
    // Return is sent to the files list, not to a button.
    pressKey(browser.files(), Qt::Key_Return);
    EXPECT_EQ(browser.result(), QDialog::Accepted);
    QStringList expected;
    for (const QString& name : listed(browser)) {
        expected << path(root.path()) + u'/' + name;
    }
    EXPECT_EQ(browser.chosenFiles(), expected);
    // Each path given back has to name a regular file on disk.
    for (const QString& chosen : browser.chosenFiles()) {
        EXPECT_TRUE(platform::fs::isFile(platform::nativePath(chosen)))
            << platform::nativePath(chosen);
    }
}

TEST_F(FilesDialogTest, EscapeCancelAndEnterWithNothingChosenGiveNothing) {
    // A fresh browser is built for each way, so no result carries from one way to the next; Return
    // with nothing selected must not accept.
    const std::function<void(FilesBrowser&)> ways[] = {
        [](FilesBrowser& browser) { browser.cancelButton()->click(); },
        [](FilesBrowser& browser) { pressKey(browser.files(), Qt::Key_Escape); },
        [](FilesBrowser& browser) { pressKey(browser.files(), Qt::Key_Return); },
    };
    for (const auto& way : ways) {
        FilesBrowser browser(nullptr, kTitle, path(root.path()));
        browser.show();
        way(browser);
        EXPECT_NE(browser.result(), QDialog::Accepted);
        EXPECT_TRUE(browser.chosenFiles().isEmpty());
    }
}

TEST_F(FilesDialogTest, OtherFoldersAreReachedThroughTheTree) {
    // A start folder that is gone opens the nearest folder above it.
    FilesBrowser browser(nullptr, kTitle, path(root.file("gone/deeper")));
    browser.show();
    EXPECT_EQ(browser.folder(), path(root.path()));

    // Changing the tree's current index refills the files list before the next line reads it,
    // leaving only the single file of sub.
    browser.folders()->setCurrentIndex(browser.model()->index(path(root.file("sub"))));
    EXPECT_EQ(listed(browser), QStringList{QStringLiteral("inner.txt")});
    pick(browser, {QStringLiteral("inner.txt")});
    // accept() is called directly instead of clicking Open.
    browser.accept();
    EXPECT_EQ(browser.chosenFiles(), QStringList{path(root.file("sub/inner.txt"))});
}

// No show() here: captions, accessible names, the file type and the default button are all set
// when the browser is built.
TEST_F(FilesDialogTest, EveryControlIsNamedAfterItsCaptionAndOpenIsTheDefault) {
    FilesBrowser browser(nullptr, kTitle, path(root.path()));
    EXPECT_EQ(browser.folders()->accessibleName(), QStringLiteral("Folders"));
    EXPECT_EQ(browser.files()->accessibleName(), QStringLiteral("Files"));
    EXPECT_EQ(browser.fileTypes()->accessibleName(), QStringLiteral("Files of type"));
    EXPECT_EQ(browser.fileTypes()->currentText(), QStringLiteral("All Files"));
    EXPECT_EQ(browser.openButton()->text(), QStringLiteral("Open"));
    EXPECT_EQ(browser.cancelButton()->text(), QStringLiteral("Cancel"));
    EXPECT_TRUE(browser.openButton()->isDefault());
}

TEST_F(FilesDialogTest, NobodyToAnswerMeansCancelledAtOnce) {
    // The tests run offscreen, where nobody can answer: the service must not wait.
    mainwindow::FilesDialog service;
    // An empty list is the cancelled answer; the call returning at all shows that it did not wait.
    EXPECT_TRUE(service.chooseFiles(nullptr, kTitle, path(root.path())).isEmpty());
}

// Add Files through the dialog itself: the file whose name is not UTF-8 is chosen in the
// dialog and lands in Free Select with its bytes.
class PickingFilesDialog : public platform::OpenFilesService {
public:
    // Registers itself as the open-files service for its lifetime and clears the registration when
    // destroyed, so the object must outlive the click on Add Files. Copying is deleted because
    // each copy's destructor would clear the registration too.
    explicit PickingFilesDialog(std::string name) : name_(std::move(name)) {
        platform::setOpenFilesService(this);
    }
    ~PickingFilesDialog() override { platform::setOpenFilesService(nullptr); }
    PickingFilesDialog(const PickingFilesDialog&) = delete;
    PickingFilesDialog& operator=(const PickingFilesDialog&) = delete;

    // Stands in for the user: builds a real FilesBrowser with the caller's owner, title and start
    // folder, selects the one name it was given, clicks Open and returns what the browser chose.
    QStringList chooseFiles(QWidget* owner, const QString& title, const QString& start) override {
        FilesBrowser browser(owner, title, start);
        browser.show();
        pick(browser, {path(name_)});
        browser.openButton()->click();
        return browser.chosenFiles();
    }

private:
    std::string name_;
};

class AddFilesTest : public testsupport::WindowTest {};

TEST_F(AddFilesTest, AFileWhoseNameIsNotUtf8IsAddedWithItsBytes) {
    TempDir folder;
    folder.write(kBadName, "bad");
    folder.write("plain.txt");
    PickingFilesDialog dialog(kBadName);
    // The window starts with the arguments /p and the folder's path.
    auto window = start({QStringLiteral("/p"), path(folder.path())});
    // On the dragdrop tab Add Files puts what it takes into lstFiles[1] and into lwDragDrop, the
    // two places checked below.
    window->sourceSwitch().selectFileSourceTab(QStringLiteral("dragdrop"));

    window->ui().cmdDragDropAdd->click();
    ASSERT_EQ(window->state().lstFiles[1].size(), 1);
    EXPECT_EQ(platform::nativePath(window->state().lstFiles[1].constFirst()),
              folder.file(kBadName));
    const platform::ListView* rows = window->ui().lwDragDrop;
    ASSERT_EQ(rows->rowCount(), 1);
    // Column 2 followed by column 0 has to rebuild the file's exact native path.
    EXPECT_EQ(platform::nativePath(rows->text(0, 2) + rows->text(0, 0)), folder.file(kBadName));
}

}  // namespace
