// The runs as the main window offers them: "Rename!", F5, Undo with its confirmation, the run
// window giving the main window back, and the command line's "/e" mode word with "/x", which
// renames and closes the program.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QThread>

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/files/filesystem.h"
#include "platform/widgets/dialogs/unattended.h"
#include "platform/widgets/listview/listview.h"
#include "runs/driver/runwindow.h"
#include "tests/mainwindow/windowsandbox.h"
#include "tests/support/lostatclose.h"

namespace {

using mainwindow::FrmMain;
using testsupport::TempDir;
using testsupport::WindowTest;

class RunsWindowTest : public WindowTest {
protected:
    // file1.txt .. file3.txt and keep.txt in a folder; the store opens it with the Replace tab
    // set to turn "file" into "item" for every item.
    void prepare(std::initializer_list<std::pair<const char*, QString>> more = {}) {
        for (const char* name : {"file1.txt", "file2.txt", "file3.txt", "keep.txt"}) {
            folder.write(name, name);
        }
        sandbox.store({{"txtPath", path()},
                       {"tabStrip", "1"},
                       {"optReplace", "0"},
                       {"txtFind", "file"},
                       {"txtReplace", "item"},
                       {"chkOnlyRenameSelected", "0"}});
        sandbox.store(more);
    }
    QString path() const { return QString::fromStdString(folder.path()) + QLatin1Char('/'); }
    bool exists(const char* name) const { return platform::fs::exists(folder.file(name)); }
    QPushButton* button(const FrmMain& window, const char* name) const {
        return window.control<QPushButton>(QString::fromUtf8(name));
    }
    static void waitFor(const std::function<bool()>& done) {
        for (int i = 0; i < 400 && !done(); ++i) {
            QApplication::processEvents();
            QThread::msleep(5);
        }
    }
    // A start with `arguments` ("/e" and "/x"), left to run its first activation until it
    // has closed the window.
    std::unique_ptr<FrmMain> startUntilClosed(const QStringList& arguments) {
        auto window = load(arguments);
        window->show();
        waitFor([&] { return window->state().windowReady && !window->isVisible(); });
        return window;
    }
    // A key press as the user makes it: to the focused input of the window.
    static void pressKey(QWidget* window, int key, Qt::KeyboardModifiers modifiers = {}) {
        QWidget* target = QApplication::focusWidget() ? QApplication::focusWidget() : window;
        QKeyEvent press(QEvent::KeyPress, key, modifiers);
        QApplication::sendEvent(target, &press);
        QKeyEvent release(QEvent::KeyRelease, key, modifiers);
        QApplication::sendEvent(target, &release);
    }

    TempDir folder;
};

TEST_F(RunsWindowTest, RenameRunsAndTheRunWindowGivesTheWindowBack) {
    prepare();
    const auto window = start();
    ASSERT_TRUE(button(*window, "cmdExecute")->isEnabled());
    EXPECT_FALSE(button(*window, "cmdUndo")->isEnabled());

    button(*window, "cmdExecute")->click();
    EXPECT_TRUE(exists("item1.txt"));
    EXPECT_TRUE(exists("item3.txt"));
    EXPECT_TRUE(exists("keep.txt"));
    runs::RunWindow* runWindow = window->runWindow();
    ASSERT_NE(runWindow, nullptr);
    EXPECT_TRUE(runWindow->isVisible());
    EXPECT_EQ(runWindow->lineCount(), 3);
    EXPECT_EQ(runWindow->windowTitle(), QStringLiteral("Status: Ready!"));
    EXPECT_EQ(window->panelText(QStringLiteral("main")), QStringLiteral("Ready!"));
    EXPECT_FALSE(window->isEnabled());
    EXPECT_TRUE(button(*window, "cmdUndo")->isEnabledTo(window.get()));
    EXPECT_FALSE(window->runState().operationRunning);
    EXPECT_EQ(window->settings().totNumberOfFilesRenamedNew, 3);
    // The rows show the folder as it is now.
    auto* list = window->control<platform::ListView>(QStringLiteral("lwDirectory"));
    QStringList names;
    for (int row = 0; row < list->rowCount(); ++row) {
        names.append(list->text(row));
    }
    EXPECT_TRUE(names.contains(QStringLiteral("item2.txt")));

    runWindow->close();
    QApplication::processEvents();
    EXPECT_EQ(window->runWindow(), nullptr);
    EXPECT_TRUE(window->isEnabled());
    EXPECT_TRUE(button(*window, "cmdUndo")->isEnabled());
    // The focus is back in the list of the current source.
    EXPECT_EQ(QApplication::focusWidget(), list->activeView());
    // The run window kept its geometry for the next time.
    EXPECT_GT(window->settings().Execute_Width, 0);
}

TEST_F(RunsWindowTest, AWindowNobodySeesHasARunWindowNobodyDrawsThatKeepsEverything) {
    // The unattended start leaves out drawing the main window; its run window follows it.
    prepare();
    for (const bool drawn : {true, false}) {
        SCOPED_TRACE(drawn ? "drawn" : "not drawn");
        for (const char* name : {"file1.txt", "file2.txt", "file3.txt"}) {
            folder.write(name, name);
        }
        const auto window = start();
        window->setUpdatesEnabled(drawn);
        button(*window, "cmdExecute")->click();
        runs::RunWindow* runWindow = window->runWindow();
        ASSERT_NE(runWindow, nullptr);
        EXPECT_EQ(runWindow->updatesEnabled(), drawn);
        EXPECT_TRUE(exists("item1.txt"));
        EXPECT_EQ(runWindow->lines(), QStringList({"File Renamed: file1.txt --> item1.txt",
                                                   "File Renamed: file2.txt --> item2.txt",
                                                   "File Renamed: file3.txt --> item3.txt"}));
        EXPECT_EQ(runWindow->progressValue(), runWindow->progressMaximum());
        EXPECT_EQ(runWindow->findChild<QLabel*>(QStringLiteral("lblInfo_Files"))->text(),
                  QStringLiteral("3 Files Renamed."));
        runWindow->close();
        QApplication::processEvents();
        for (const char* name : {"item1.txt", "item2.txt", "item3.txt"}) {
            std::filesystem::remove(folder.file(name));
        }
    }
}

TEST_F(RunsWindowTest, UndoAsksFirst) {
    prepare();
    const auto window = start();
    button(*window, "cmdExecute")->click();
    window->runWindow()->close();
    QApplication::processEvents();
    ASSERT_TRUE(button(*window, "cmdUndo")->isEnabled());

    messages.answers = {platform::MessageResult::No};
    button(*window, "cmdUndo")->click();
    ASSERT_EQ(messages.shown.size(), 1);
    EXPECT_EQ(messages.shown[0].text, QStringLiteral("Undo last operation?"));
    EXPECT_EQ(messages.shown[0].buttons, platform::MessageButtons::YesNo);
    EXPECT_EQ(window->runWindow(), nullptr);
    EXPECT_TRUE(exists("item1.txt"));
    EXPECT_TRUE(button(*window, "cmdUndo")->isEnabled());
    EXPECT_EQ(window->settings().totNumberOfFilesRenamedNew, 3);

    messages.answers = {platform::MessageResult::Yes};
    button(*window, "cmdUndo")->click();
    EXPECT_TRUE(exists("file1.txt"));
    EXPECT_TRUE(exists("file3.txt"));
    EXPECT_FALSE(exists("item1.txt"));
    ASSERT_NE(window->runWindow(), nullptr);
    EXPECT_EQ(window->runWindow()->lineCount(), 3);
    EXPECT_FALSE(button(*window, "cmdUndo")->isEnabled());
    EXPECT_EQ(window->settings().totNumberOfFilesRenamedNew, 0);
    window->runWindow()->close();
    QApplication::processEvents();
    EXPECT_TRUE(window->isEnabled());
}

TEST_F(RunsWindowTest, F5RunsWhenRenameIsEnabled) {
    prepare();
    const auto window = start();
    auto* find = window->control<QLineEdit>(QStringLiteral("txtFind"));
    find->setFocus();
    QApplication::processEvents();
    pressKey(window.get(), Qt::Key_F5, Qt::ShiftModifier);
    waitFor([&] { return window->runWindow() != nullptr; });
    EXPECT_TRUE(exists("item2.txt"));
    ASSERT_NE(window->runWindow(), nullptr);
    window->runWindow()->close();
    QApplication::processEvents();

    // With "Rename!" disabled F5 moves the focus and starts nothing.
    find->setText(QString());
    find->setFocus();
    QApplication::processEvents();
    pressKey(window.get(), Qt::Key_F5);
    QApplication::processEvents();
    QApplication::processEvents();
    EXPECT_EQ(window->runWindow(), nullptr);
    EXPECT_EQ(QApplication::focusWidget(), window->control<QWidget>(QStringLiteral("cmdAbout")));
}

TEST_F(RunsWindowTest, ASimulationOffersNoUndo) {
    prepare({{"chkSimulation", "1"}});
    const auto window = start();
    EXPECT_TRUE(window->runState().simulationMode);
    button(*window, "cmdExecute")->click();
    EXPECT_TRUE(exists("file1.txt"));
    ASSERT_NE(window->runWindow(), nullptr);
    EXPECT_EQ(window->runWindow()->windowTitle(), QStringLiteral("Status: Simulation Ready!"));
    EXPECT_EQ(window->runWindow()->lineCount(), 3);
    EXPECT_FALSE(button(*window, "cmdUndo")->isEnabled());
    EXPECT_EQ(window->settings().totNumberOfFilesRenamedNew, 0);
}

TEST_F(RunsWindowTest, TheCommandLineRenamesAndCloses) {
    prepare({{"tabStrip", "2"}});  // the Case tab was saved; the mode word chooses Replace
    const auto window = startUntilClosed({QStringLiteral("/p"), path(), QStringLiteral("/e"),
                                          QStringLiteral("ModeReplace"), QStringLiteral("/x")});
    EXPECT_FALSE(window->isVisible());
    EXPECT_EQ(window->modeTabKey(), QStringLiteral("Replace"));
    EXPECT_EQ(window->runWindow(), nullptr);
    for (const char* name : {"item1.txt", "item2.txt", "item3.txt", "keep.txt"}) {
        EXPECT_TRUE(exists(name)) << name;
    }
    EXPECT_FALSE(exists("file1.txt"));
}

// The user renames folders only, with the Replace tab; options restored for other tabs that
// work on files only ("Filetype Detection", "Date & Time") must not bring the files back in.
TEST_F(RunsWindowTest, TheCommandLineRunKeepsTheSavedIncludeChoice) {
    prepare({{"chkFiles", "0"},
             {"chkDirs", "1"},
             {"optAttrib", "1"},
             {"chkFormatTab", "1"},
             {"chkFileDetect_KeepExt", "1"}});
    folder.mkdir("filedir");
    const auto window = startUntilClosed({QStringLiteral("/p"), path(), QStringLiteral("/e"),
                                          QStringLiteral("modereplace"), QStringLiteral("/x")});
    ASSERT_FALSE(window->isVisible());
    EXPECT_TRUE(exists("itemdir"));
    EXPECT_FALSE(exists("filedir"));
    for (const char* name : {"file1.txt", "file2.txt", "file3.txt"}) {
        EXPECT_TRUE(exists(name)) << name;
    }
}

TEST_F(RunsWindowTest, TheCommandLineClosesWithoutARunWhenRenameIsDisabled) {
    prepare({{"txtFind", ""}});
    const auto window = startUntilClosed({QStringLiteral("/p"), path(), QStringLiteral("/e"),
                                          QStringLiteral("modereplace"), QStringLiteral("/x")});
    EXPECT_FALSE(window->isVisible());
    EXPECT_TRUE(exists("file1.txt"));
}

// A start with "/x" and a mode word closes by itself whatever its run does: a script or a
// scheduled job started it, and its boxes (errors of the run, a log that could not be
// written) must tell standard error rather than wait for a person, also on a desktop where
// the window shows. Without a mode word "/x" leaves the window open for the person at it.
TEST_F(RunsWindowTest, OnlyAStartThatClosesByItselfLeavesItsBoxesUnanswered) {
    prepare();
    const QString p = QStringLiteral("/p");
    const QString e = QStringLiteral("/e");
    const QString x = QStringLiteral("/x");
    const struct {
        const char* label;
        QStringList arguments;
        bool endsByItself;
    } cases[] = {
        {"mode word and /x", {p, path(), e, QStringLiteral("modereplace"), x}, true},
        {"unknown mode word and /x", {p, path(), e, QStringLiteral("nosuchmode"), x}, true},
        {"/x before the mode word", {x, e, QStringLiteral("modecase"), p, path()}, true},
        {"mode word without /x", {p, path(), e, QStringLiteral("modereplace")}, false},
        {"/x without a mode word", {p, path(), x}, false},
        {"/e without a word and /x", {p, path(), e, x}, false},
        {"/x alone", {x}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        const auto window = load(c.arguments);
        EXPECT_EQ(window->state().endsByItself, c.endsByItself);
        if (c.endsByItself) {
            EXPECT_TRUE(platform::boxesGoUnanswered());
        }
    }
}

// A mistyped mode word must not run whatever mode the settings restored: nothing is renamed,
// and the person at the window is told which word was not known.
TEST_F(RunsWindowTest, AnUnknownModeWordRunsNothingAndSaysSo) {
    prepare();
    const auto window =
        start({QStringLiteral("/p"), path(), QStringLiteral("/e"), QStringLiteral("modereplase")});
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(window->runWindow(), nullptr);
    EXPECT_TRUE(exists("file1.txt"));
    EXPECT_FALSE(exists("item1.txt"));
    ASSERT_EQ(messages.shown.size(), 1);
    EXPECT_TRUE(messages.shown.front().text.startsWith(
        QStringLiteral("Unknown mode word \"modereplase\": nothing was renamed.")));
    EXPECT_TRUE(messages.shown.front().text.contains(QStringLiteral("modereplace")));
}

// Lines that could not reach log.txt are not passed over: the run goes on, and afterwards the
// person at the window learns which file could not be written and why.
TEST_F(RunsWindowTest, ALogThatCannotBeWrittenIsSaidAfterTheRun) {
    prepare();
    sandbox.program().mkdir("log.txt");
    const auto window = start();
    button(*window, "cmdExecute")->click();
    EXPECT_TRUE(exists("item1.txt"));
    EXPECT_TRUE(exists("item3.txt"));
    ASSERT_EQ(messages.shown.size(), 1);
    const QString said = messages.shown.front().text;
    // Three lines of the run (item1..item3) did not reach it.
    EXPECT_TRUE(said.startsWith(QStringLiteral("3 lines of the log could not be written: ")))
        << said.toStdString();
    EXPECT_TRUE(said.contains(QString::fromStdString(sandbox.program().file("log.txt")) +
                              QStringLiteral("\": it is a folder")))
        << said.toStdString();

    // Told once: the next run's own failure is told again.
    window->runWindow()->close();
    QApplication::processEvents();
    window->ui().txtFind->setText(QStringLiteral("item"));
    window->ui().txtReplace->setText(QStringLiteral("file"));
    button(*window, "cmdExecute")->click();
    EXPECT_TRUE(exists("file1.txt"));
    EXPECT_EQ(messages.shown.size(), 2);
}

// Where the file system says only at log.txt's close that the lines written to it are lost
// (NFS, FUSE, a quota), they are lines not written like any other: said in the run window, in a
// box after the run or the undo, and with "/x" on standard error and in the exit status.
TEST_F(RunsWindowTest, LogLinesLostAtTheCloseAreSaidAsNotWritten) {
    const auto lostLinesSaid = [&](const QString& text) {
        EXPECT_TRUE(text.startsWith(QStringLiteral("3 lines of the log could not be written: ")))
            << text.toStdString();
        EXPECT_TRUE(text.contains(QString::fromStdString(sandbox.program().file("log.txt"))))
            << text.toStdString();
    };
    const auto windowSaysLost = [&](const FrmMain& window) {
        ASSERT_NE(window.runWindow(), nullptr);
        const QStringList lines = window.runWindow()->lines();
        ASSERT_FALSE(lines.isEmpty());
        EXPECT_TRUE(lines.last().startsWith(
            QStringLiteral("WARNING! 3 lines of this run could not be written to the log: ")))
            << lines.last().toStdString();
        EXPECT_EQ(lines.size(), 4) << "one line more than the three changes";
    };
    prepare();
    {
        const auto window = start();
        const struct {
            const char* what;
            const char* button;
            const char* thereAfter;
            int boxes;  // the undo asks first
        } steps[] = {
            {"a run", "cmdExecute", "item1.txt", 1},
            {"its undo", "cmdUndo", "file1.txt", 2},
        };
        for (const auto& step : steps) {
            SCOPED_TRACE(step.what);
            messages.shown.clear();
            messages.answers = {platform::MessageResult::Yes};
            {
                const testsupport::LostAtClose lost("log.txt");
                button(*window, step.button)->click();
            }
            EXPECT_TRUE(exists(step.thereAfter));
            windowSaysLost(*window);
            ASSERT_EQ(messages.shown.size(), step.boxes);
            lostLinesSaid(messages.shown.back().text);
            window->runWindow()->close();
            QApplication::processEvents();
        }
    }
    for (const bool lostAtClose : {false, true}) {
        SCOPED_TRACE(lostAtClose ? "/x, the log lost at its close" : "/x, the log kept");
        messages.shown.clear();
        std::optional<testsupport::LostAtClose> lost;
        if (lostAtClose) {
            lost.emplace("log.txt");
        }
        const auto window = startUntilClosed({QStringLiteral("/p"), path(), QStringLiteral("/e"),
                                              QStringLiteral("modereplace"), QStringLiteral("/x")});
        lost.reset();
        ASSERT_FALSE(window->isVisible());
        EXPECT_TRUE(exists("item1.txt"));
        if (lostAtClose) {
            ASSERT_EQ(messages.shown.size(), 1);
            lostLinesSaid(messages.shown.front().text);
            EXPECT_EQ(window->state().exitStatus, mainwindow::kExitWithProblems);
        } else {
            EXPECT_TRUE(messages.shown.isEmpty());
            EXPECT_EQ(window->state().exitStatus, mainwindow::kExitClean);
        }
        for (const char* name : {"1", "2", "3"}) {
            std::filesystem::rename(folder.file(std::string("item") + name + ".txt"),
                                    folder.file(std::string("file") + name + ".txt"));
        }
    }
}

// The folder is read again before the run; when that read fails (the folder was removed
// since it was listed), the run renames nothing and says why, in the run window and as an
// error, rather than end as "Ready!" with an empty log.
TEST_F(RunsWindowTest, AFolderGoneBeforeTheRunIsSaidAsAnError) {
    folder.mkdir("work");
    folder.write("work/file1.txt", "1");
    const QString work = QString::fromStdString(folder.file("work")) + QLatin1Char('/');
    sandbox.store({{"txtPath", work},
                   {"tabStrip", "1"},
                   {"optReplace", "0"},
                   {"txtFind", "file"},
                   {"txtReplace", "item"},
                   {"chkOnlyRenameSelected", "0"}});
    const auto window = start();
    ASSERT_TRUE(button(*window, "cmdExecute")->isEnabled());
    std::filesystem::remove_all(folder.file("work"));

    button(*window, "cmdExecute")->click();
    runs::RunWindow* runWindow = window->runWindow();
    ASSERT_NE(runWindow, nullptr);
    const QStringList lines = runWindow->lines();
    ASSERT_EQ(lines.size(), 1);
    EXPECT_TRUE(lines.front().startsWith(QStringLiteral("ERROR: "))) << lines.front().toStdString();
    EXPECT_TRUE(lines.front().contains(work)) << lines.front().toStdString();
    ASSERT_EQ(messages.shown.size(), 1);
    EXPECT_EQ(messages.shown.front().text, QStringLiteral("There were errors during execution!"));
    EXPECT_FALSE(button(*window, "cmdUndo")->isEnabledTo(window.get()));
}

TEST_F(RunsWindowTest, WithoutXTheRunWindowStaysOpen) {
    prepare();
    const auto window =
        start({QStringLiteral("/p"), path(), QStringLiteral("/e"), QStringLiteral("modereplace")});
    EXPECT_TRUE(window->isVisible());
    EXPECT_TRUE(exists("item1.txt"));
    ASSERT_NE(window->runWindow(), nullptr);
    EXPECT_TRUE(window->runWindow()->isVisible());
}

}  // namespace
