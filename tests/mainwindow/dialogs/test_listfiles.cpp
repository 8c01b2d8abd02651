// The two lists the user edits, as files beside the program, through a start, the settings
// dialog and a close: a list nobody changed keeps its file as it is, a changed one is written
// once, never through a link or over something that is no file (and the person hears why), and
// entries that lists carried over from Windows hold in Windows-1252 bytes name files in either
// form and go back with their bytes.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <QApplication>
#include <QListWidget>
#include <QPushButton>
#include <QTimer>

#include <chrono>
#include <filesystem>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "mainwindow/dialogs/settings/batchreplaceeditor.h"
#include "mainwindow/dialogs/settings/settingsdialog.h"
#include "platform/text/nativepath.h"
#include "platform/widgets/listview/listview.h"
#include "runs/driver/runwindow.h"
#include "tests/mainwindow/windowsandbox.h"

namespace {

using mainwindow::FrmMain;
using mainwindow::FrmSettings;
using testsupport::TempDir;
using testsupport::WindowTest;

namespace fs = std::filesystem;

QString held(const std::string& bytes) {
    return platform::fromNativePath(bytes);
}

class ListFilesTest : public WindowTest {
protected:
    std::string program(const std::string& name) const { return sandbox.program().file(name); }

    // Sets a file's time well into the past, so that any write shows.
    static fs::file_time_type age(const std::string& path) {
        const fs::file_time_type old =
            fs::file_time_type::clock::now() - std::chrono::hours(24 * 400);
        fs::last_write_time(path, old);
        return fs::last_write_time(path);
    }

    // Opens the settings dialog, runs `change` in it and presses "Ok".
    static void applyInDialog(FrmMain& window, const std::function<void(FrmSettings&)>& change) {
        bool ran = false;
        QTimer::singleShot(0, [&] {
            auto* dialog = qobject_cast<FrmSettings*>(QApplication::activeModalWidget());
            ASSERT_NE(dialog, nullptr);
            ran = true;
            change(*dialog);
            dialog->control<QPushButton>(QStringLiteral("cmdOK"))->click();
        });
        window.ui().cmdSettings->click();
        EXPECT_TRUE(ran);
    }

    // The boxes that say a list could not be saved.
    QList<testsupport::ShownMessage> unsavedBoxes() const {
        QList<testsupport::ShownMessage> boxes;
        for (const testsupport::ShownMessage& box : messages.shown) {
            if (box.text.contains(QStringLiteral("could not be saved"))) {
                boxes.append(box);
            }
        }
        return boxes;
    }
};

// Lists another editor wrote: LF line ends, blanks around a word, an empty line, a comment
// and a line the batch list cannot take. Nobody changes them: a start, "Ok" and a close leave
// both files byte for byte and their times as they were.
TEST_F(ListFilesTest, ListsNobodyChangedKeepTheirBytesAndTimes) {
    const std::string exceptions = "IBM\n\n  McDonald  \n";
    const std::string replace = "# mine\na/b/1/0/7/3\nnot an item\n";
    sandbox.program().write("exceptions.txt", exceptions);
    sandbox.program().write("replace.txt", replace);
    const fs::file_time_type exceptionsTime = age(program("exceptions.txt"));
    const fs::file_time_type replaceTime = age(program("replace.txt"));
    {
        const auto window = start();
        ASSERT_EQ(window->lists().exceptionsList, QStringList({"IBM", "McDonald"}));
        applyInDialog(*window, [](FrmSettings&) {});
        EXPECT_TRUE(window->close());
    }
    EXPECT_EQ(testsupport::readAll(program("exceptions.txt")), exceptions);
    EXPECT_EQ(testsupport::readAll(program("replace.txt")), replace);
    EXPECT_EQ(fs::last_write_time(program("exceptions.txt")), exceptionsTime);
    EXPECT_EQ(fs::last_write_time(program("replace.txt")), replaceTime);
    // Nor does a missing list come into being.
    fs::remove(program("exceptions.txt"));
    {
        const auto window = start();
        EXPECT_TRUE(window->close());
    }
    EXPECT_FALSE(fs::exists(program("exceptions.txt")));
    EXPECT_TRUE(unsavedBoxes().isEmpty());
}

// A changed list is written whole, each entry ending as its file's lines ended (LF here), when
// it changes ("Ok") or at the close (the Replace tab's add button), and only once; the list
// nobody changed keeps its file.
TEST_F(ListFilesTest, AChangedListIsWrittenOnceAndTheOtherKeepsItsFile) {
    const std::string replace = "# mine\na/b/1/0/7/3\nnot an item\n";
    sandbox.program().write("exceptions.txt", "IBM\n");
    sandbox.program().write("replace.txt", replace);
    const fs::file_time_type replaceTime = age(program("replace.txt"));
    {
        const auto window = start();
        messages.inputs.push_back(QStringLiteral("NASA"));
        applyInDialog(*window, [](FrmSettings& dialog) {
            dialog.control<QPushButton>(QStringLiteral("cmdExceptionsAdd"))->click();
        });
        EXPECT_EQ(testsupport::readAll(program("exceptions.txt")), "IBM\nNASA\n");
        EXPECT_EQ(testsupport::readAll(program("replace.txt")), replace);
        EXPECT_EQ(fs::last_write_time(program("replace.txt")), replaceTime);

        // Written at "Ok", it is not written again at the close.
        const fs::file_time_type exceptionsTime = age(program("exceptions.txt"));
        EXPECT_TRUE(window->close());
        EXPECT_EQ(fs::last_write_time(program("exceptions.txt")), exceptionsTime);
        EXPECT_EQ(testsupport::readAll(program("replace.txt")), replace);
    }
    {
        const auto window = start();
        window->setText(QStringLiteral("txtFind"), QStringLiteral("x"));
        window->setText(QStringLiteral("txtReplace"), QStringLiteral("y"));
        window->ui().cmdReplaceAdd->click();
        const fs::file_time_type exceptionsTime = age(program("exceptions.txt"));
        EXPECT_TRUE(window->close());
        // The note and the line that is no item stay where they stood.
        EXPECT_EQ(testsupport::readAll(program("replace.txt")),
                  "# mine\na/b/1/0/7/3\nnot an item\nx/y/0/0/0/0\n");
        EXPECT_EQ(fs::last_write_time(program("exceptions.txt")), exceptionsTime);
    }
    EXPECT_TRUE(unsavedBoxes().isEmpty());
}

// Where a list is a link to a file elsewhere, or something that is no file, nothing is written
// through it or over it; the person learns at "Ok" which file was not saved and why. The lists
// are written in turn, so a refused exceptions.txt also leaves replace.txt unwritten, and says
// so.
TEST_F(ListFilesTest, AChangedListThatIsNoFileHereIsLeftAsItIsAndOkSaysWhy) {
    TempDir elsewhere;
    struct Case {
        const char* label;
        const char* why;
        std::function<void(const std::string& name)> make;
        std::function<void(const std::string& name)> check;
    };
    const auto linkTo = [&](const std::string& name) {
        const std::string target = elsewhere.write(name, "kept\r\n");
        ASSERT_EQ(::symlink(target.c_str(), program(name).c_str()), 0);
    };
    const auto stillLinked = [&](const std::string& name) {
        EXPECT_TRUE(fs::is_symlink(fs::symlink_status(program(name))));
        EXPECT_EQ(testsupport::readAll(elsewhere.file(name)), "kept\r\n");
    };
    const Case cases[] = {
        {"a link to a file elsewhere", "symbolic link", linkTo, stillLinked},
        {"a dangling link", "symbolic link",
         [&](const std::string& name) {
             ASSERT_EQ(::symlink(elsewhere.file("gone").c_str(), program(name).c_str()), 0);
         },
         [&](const std::string& name) {
             EXPECT_TRUE(fs::is_symlink(fs::symlink_status(program(name))));
             EXPECT_FALSE(fs::exists(elsewhere.file("gone")));
         }},
        {"a FIFO", "not a regular file",
         [&](const std::string& name) { ASSERT_EQ(::mkfifo(program(name).c_str(), 0600), 0); },
         [&](const std::string& name) {
             EXPECT_TRUE(fs::is_fifo(fs::symlink_status(program(name))));
         }},
        {"a folder", "is a folder", [&](const std::string& name) { sandbox.program().mkdir(name); },
         [&](const std::string& name) {
             EXPECT_TRUE(fs::is_directory(fs::symlink_status(program(name))));
         }},
    };
    for (const Case& c : cases) {
        for (const std::string name : {"exceptions.txt", "replace.txt"}) {
            SCOPED_TRACE(std::string(c.label) + ": " + name);
            for (const char* list : {"exceptions.txt", "replace.txt", "errors.txt"}) {
                fs::remove_all(program(list));
            }
            fs::remove_all(elsewhere.file(name));
            c.make(name);
            messages.shown.clear();
            const auto window = start();

            // Both lists change.
            messages.inputs.push_back(QStringLiteral("NASA"));
            applyInDialog(*window, [](FrmSettings& dialog) {
                dialog.control<QPushButton>(QStringLiteral("cmdExceptionsAdd"))->click();
                dialog.batchReplaceEditor().load({{"x", "y", 0, 0, 0, 0}});
            });
            const QList<testsupport::ShownMessage> boxes = unsavedBoxes();
            ASSERT_EQ(boxes.size(), 1);
            const QString& text = boxes.first().text;
            EXPECT_TRUE(text.contains(QString::fromStdString(program(name)))) << text.toStdString();
            EXPECT_TRUE(text.contains(QString::fromUtf8(c.why))) << text.toStdString();
            EXPECT_EQ(boxes.first().title, QStringLiteral("Quenza Renamer"));
            EXPECT_EQ(boxes.first().icon, platform::MessageIcon::Exclamation);
            if (name == "exceptions.txt") {
                EXPECT_TRUE(text.contains(QString::fromStdString(program("replace.txt")) +
                                          "\" was not written either"))
                    << text.toStdString();
                EXPECT_FALSE(fs::exists(program("replace.txt")));
            } else {
                EXPECT_EQ(testsupport::readAll(program("exceptions.txt")), "NASA\r\n");
            }
            c.check(name);

            // The changes stay in use; the close tries again, and still writes nothing there.
            EXPECT_TRUE(window->lists().exceptionsList.contains(QStringLiteral("NASA")));
            EXPECT_TRUE(window->close());
            c.check(name);
        }
    }
}

// The Replace tab's Add changes the batch list at once, and only the close saves it: where
// replace.txt cannot be written then (a link to a file elsewhere here), the close says that the
// change is lost, rather than a line in errors.txt alone.
TEST_F(ListFilesTest, AChangeTheCloseCannotSaveIsSaidAtTheClose) {
    TempDir elsewhere;
    const std::string kept = elsewhere.write("replace.txt", "a/b/0/0/0/0\r\n");
    ASSERT_EQ(::symlink(kept.c_str(), program("replace.txt").c_str()), 0);
    const auto window = start();
    window->setText(QStringLiteral("txtFind"), QStringLiteral("x"));
    window->setText(QStringLiteral("txtReplace"), QStringLiteral("y"));
    window->ui().cmdReplaceAdd->click();
    EXPECT_TRUE(unsavedBoxes().isEmpty());
    EXPECT_TRUE(window->close());

    const QList<testsupport::ShownMessage> boxes = unsavedBoxes();
    ASSERT_EQ(boxes.size(), 1);
    EXPECT_TRUE(boxes.first().text.contains(QString::fromStdString(program("replace.txt"))))
        << boxes.first().text.toStdString();
    EXPECT_TRUE(boxes.first().text.contains(QStringLiteral("lost")))
        << boxes.first().text.toStdString();
    EXPECT_TRUE(fs::is_symlink(fs::symlink_status(program("replace.txt"))));
    EXPECT_EQ(testsupport::readAll(kept), "a/b/0/0/0/0\r\n");
}

// exceptions.txt and replace.txt as a list carried over from Windows holds them: "caf" and the
// Windows-1252 byte E9 ("café"). The Case tab re-spells, and the batch replace finds, the word
// in a name in UTF-8 as in a name of those very bytes, in the preview as in the run, and each
// name keeps its own encoding.
TEST_F(ListFilesTest, Windows1252EntriesNameFilesInEitherFormInThePreviewAndTheRun) {
    sandbox.program().write("exceptions.txt", "caf\xe9\r\n");
    sandbox.program().write("replace.txt", "caf\xe9/th\xe9/0/0/0/0\r\n");
    const struct {
        const char* tab;
        int position;                                // of the mode tab, from 1
        std::map<std::string, std::string> renames;  // old name -> new name (bytes)
    } modes[] = {
        {"Case",
         2,
         {{"caf\xc3\xa9 au lait.txt", "caf\xc3\xa9 AU LAIT.txt"},
          {"CAF\xc3\x89 cr\xc3\xa8me.txt", "caf\xc3\xa9 CR\xc3\x88ME.txt"},
          {"caf\xe9 noir.txt", "caf\xe9 NOIR.txt"},
          {"plain.txt", "PLAIN.txt"}}},
        {"Replace",
         1,
         {{"caf\xc3\xa9 au lait.txt", "th\xc3\xa9 au lait.txt"},
          {"CAF\xc3\x89 cr\xc3\xa8me.txt", "th\xc3\xa9 cr\xc3\xa8me.txt"},
          {"caf\xe9 noir.txt", "th\xe9 noir.txt"},
          {"plain.txt", "plain.txt"}}},
    };
    for (const auto& mode : modes) {
        SCOPED_TRACE(mode.tab);
        TempDir dir;
        for (const auto& [name, renamed] : mode.renames) {
            dir.write(name, name);
        }
        sandbox.store({{"chkSimulation", "0"},
                       {"chkOnlyRenameSelected", "0"},
                       {"chkFiles", "1"},
                       {"chkDirs", "0"},
                       {"chkSub", "0"},
                       {"chkRealtimePreview", "1"},
                       {"chkProcessFilename", "1"},
                       {"chkProcessFileExt", "0"},
                       {"exceptionsEnabled", "1"},
                       {"Case1", "1"},
                       {"Case2", "0"},
                       {"optReplace", "1"}});
        const auto window = start({QStringLiteral("/p"), held(dir.path() + "/")});
        ASSERT_TRUE(window->selectModeTab(mode.position));

        window->modePanels().tmrPreviewTimer();
        const platform::ListView* list = window->ui().lwDirectory;
        ASSERT_EQ(list->rowCount(), static_cast<int>(mode.renames.size()));
        for (int row = 0; row < list->rowCount(); ++row) {
            const std::string name = platform::nativePath(list->text(row));
            ASSERT_EQ(mode.renames.count(name), 1u) << name;
            const std::string& renamed = mode.renames.at(name);
            // A name the run keeps shows no new name.
            EXPECT_EQ(platform::nativePath(list->text(row, 1)), renamed == name ? "" : renamed)
                << name;
        }

        ASSERT_TRUE(window->ui().cmdExecute->isEnabled());
        window->ui().cmdExecute->click();
        if (runs::RunWindow* runWindow = window->runWindow()) {
            runWindow->close();
        }
        QApplication::processEvents();
        std::set<std::string> expected;
        for (const auto& [name, renamed] : mode.renames) {
            expected.insert(renamed);
        }
        const std::vector<std::string> entries = testsupport::entriesOf(dir.path());
        EXPECT_EQ(std::set<std::string>(entries.begin(), entries.end()), expected);
        EXPECT_TRUE(window->close());
    }
}

// The dialog shows what such entries say, and an entry nobody edited goes back to its file with
// its own bytes when the list is written.
TEST_F(ListFilesTest, Windows1252EntriesShowTheirTextAndGoBackWithTheirBytes) {
    sandbox.program().write("exceptions.txt", "caf\xe9\r\n");
    sandbox.program().write("replace.txt", "caf\xe9/th\xe9/0/0/0/0\r\n");
    const auto window = start();
    messages.inputs.push_back(QStringLiteral("NASA"));
    applyInDialog(*window, [](FrmSettings& dialog) {
        const auto* words = dialog.control<QListWidget>(QStringLiteral("lstExceptions"));
        ASSERT_EQ(words->count(), 1);
        EXPECT_EQ(words->item(0)->text(), QString::fromUtf8("caf\xc3\xa9"));
        const auto* rows = dialog.control<platform::ListView>(QStringLiteral("lwBatchReplace"));
        ASSERT_EQ(rows->rowCount(), 1);
        const auto shown = [rows](int column) {
            return rows->model()->data(rows->model()->index(0, column), Qt::DisplayRole).toString();
        };
        EXPECT_EQ(shown(0), QString::fromUtf8("caf\xc3\xa9"));
        EXPECT_EQ(shown(1), QString::fromUtf8("th\xc3\xa9"));
        dialog.control<QPushButton>(QStringLiteral("cmdExceptionsAdd"))->click();
    });
    EXPECT_EQ(testsupport::readAll(program("exceptions.txt")), "caf\xe9\r\nNASA\r\n");

    window->setText(QStringLiteral("txtFind"), QStringLiteral("x"));
    window->setText(QStringLiteral("txtReplace"), QStringLiteral("y"));
    window->ui().cmdReplaceAdd->click();
    EXPECT_TRUE(window->close());
    EXPECT_EQ(testsupport::readAll(program("replace.txt")),
              "caf\xe9/th\xe9/0/0/0/0\r\nx/y/0/0/0/0\r\n");
}

}  // namespace
