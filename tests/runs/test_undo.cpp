// The undo of the last run, end to end on real folders: a mode runs, the undo puts it back, and
// the whole tree (names, contents, attributes, file times) must equal the tree before. No run
// may lose a file: the contents in the tree stay the same multiset throughout. Also the
// confirmation, the order of the reversal, the removal of created folders, the items that
// cannot come back, and the Free Select list after an undo.
#include <gtest/gtest.h>

#include <QDateTime>
#include <QLabel>
#include <QPushButton>

#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <map>
#include <string>

#include "engine/log.h"
#include "platform/errortext.h"
#include "platform/text/localetext.h"
#include "platform/widgets/busy.h"
#include "tests/runs/driverharness.h"
#include "tests/support/foreigndosattrib.h"

namespace {

using testsupport::DriverHarness;
using testsupport::TempDir;
using testsupport::Tree;

QString label(const runs::RunWindow& window, const char* name) {
    return window.findChild<QLabel*>(QString::fromUtf8(name))->text();
}

bool anyLineStartsWith(const QStringList& lines, const QString& start) {
    for (const QString& line : lines) {
        if (line.startsWith(start)) {
            return true;
        }
    }
    return false;
}

// The file system keeps the DOS bits in an extended attribute; without it only read-only can
// be tested.
bool storesDosBits(const TempDir& dir) {
    const std::string probe = dir.write(".probe", "x");
    const bool stored = platform::fs::setAttributes(probe, platform::fs::Archive).ok() &&
                        (platform::fs::attributes(probe).valueOr(0) & platform::fs::Archive);
    std::remove(probe.c_str());
    return stored;
}

struct Scenario {
    const char* name;
    // Builds the tree and sets the harness up for the run.
    std::function<void(const TempDir&, DriverHarness&)> prepare;
    // Checks the tree and the run window after the run.
    std::function<void(const TempDir&, DriverHarness&, const Tree& before)> afterRun;
    // The run changed something, so Undo is offered.
    bool undoable = true;
};

void plainFiles(const TempDir& dir, DriverHarness& h) {
    testsupport::writeFile(dir, "file one.txt", "1", 1);
    testsupport::writeFile(dir, "file two.txt", "2", 2);
    testsupport::writeFile(dir, "keep.txt", "3", 3);
    h.loadFolder(dir.path());
}

const Scenario kScenarios[] = {
    {"PlainRenamesOfFilesAndFolders",
     [](const TempDir& dir, DriverHarness& h) {
         dir.mkdir("file folder");
         testsupport::writeFile(dir, "file folder/file inside.txt", "inside", 4);
         plainFiles(dir, h);
         h.inputs.dirsTicked = true;
         h.buildRows();
         testsupport::replaceNames(h.inputs, QStringLiteral("file"), QStringLiteral("item"));
     },
     [](const TempDir& dir, DriverHarness& h, const Tree&) {
         EXPECT_TRUE(platform::fs::isFile(dir.file("item one.txt")));
         EXPECT_TRUE(platform::fs::isDirectory(dir.file("item folder")));
         // The folder's contents are not part of a non-recursive run.
         EXPECT_TRUE(platform::fs::isFile(dir.file("item folder/file inside.txt")));
         EXPECT_EQ(h.state.lastRunDirCount, 1);
     }},
    {"MovesIntoNewSubfolders",
     [](const TempDir& dir, DriverHarness& h) {
         plainFiles(dir, h);
         testsupport::replaceNames(h.inputs, QStringLiteral("file "),
                                   QStringLiteral("2003<\\>Jan<\\>"));
     },
     [](const TempDir& dir, DriverHarness& h, const Tree&) {
         EXPECT_TRUE(platform::fs::isFile(dir.file("2003/Jan/one.txt")));
         EXPECT_TRUE(platform::fs::isFile(dir.file("2003/Jan/two.txt")));
         EXPECT_EQ(h.state.createdDirs.size(), 2);
         EXPECT_EQ(h.state.undoFiles.at(0).newName, QStringLiteral("2003/Jan/one.txt"));
     }},
    {"AFormatRunNamesFromPartsSizeDateAndPictureIntoSubfolders",
     [](const TempDir& dir, DriverHarness& h) {
         std::string bmp(32, '\0');
         bmp[0] = 'B';
         bmp[1] = 'M';
         bmp[18] = 64;
         bmp[22] = 48;
         bmp[28] = 24;
         testsupport::writeFile(dir, "Artist - Song.bmp", bmp, 1);
         testsupport::writeFile(dir, "Other - Tune.bmp", bmp + "more", 2);
         h.loadFolder(dir.path());
         h.inputs.mode = runs::NamingMode::Format;
         engine::FormatOptions& format = h.inputs.naming.options.format;
         format.pattern = QStringLiteral("<%1><\\><%2> <WIDTH>x<HEIGHT> <SIZEB> <DATE>.<EXT>");
         format.partsPattern = QStringLiteral("<%1> - <%2>");
         format.formatFilenameSelected = true;
         h.inputs.naming.options.scope = {true, false};
     },
     [](const TempDir& dir, DriverHarness& h, const Tree&) {
         // The date's slashes are mapped like every character a name may not hold.
         const auto dated = [](int seconds) {
             return platform::shortDateText(
                        QDateTime::fromSecsSinceEpoch(1'500'000'000 + seconds).date())
                 .replace(u'/', u'-')
                 .toStdString();
         };
         EXPECT_TRUE(platform::fs::isFile(dir.file("Artist/Song 64x48 32 " + dated(1) + ".bmp")));
         EXPECT_TRUE(platform::fs::isFile(dir.file("Other/Tune 64x48 36 " + dated(2) + ".bmp")));
         EXPECT_EQ(h.state.createdDirs.size(), 2);
     }},
    {"ACollisionReplacesNothing",
     [](const TempDir& dir, DriverHarness& h) {
         testsupport::writeFile(dir, "item one.txt", "already there", 9);
         plainFiles(dir, h);
         testsupport::replaceNames(h.inputs, QStringLiteral("file"), QStringLiteral("item"));
     },
     [](const TempDir& dir, DriverHarness& h, const Tree&) {
         EXPECT_EQ(testsupport::readKeepingAccessTime(dir.file("item one.txt")), "already there");
         EXPECT_TRUE(platform::fs::isFile(dir.file("file one.txt")));
         EXPECT_TRUE(platform::fs::isFile(dir.file("item two.txt")));
         EXPECT_EQ(h.state.warningCount, 1);
         EXPECT_EQ(label(*h.window, "lblInfo_Skipped"), QStringLiteral("1 Warnings."));
         EXPECT_TRUE(h.lines().filter(QStringLiteral("Filename already exists...")).size() == 1);
     }},
    {"ACaseOnlyRename",
     [](const TempDir& dir, DriverHarness& h) {
         testsupport::writeFile(dir, "Report.TXT", "report", 5);
         h.loadFolder(dir.path());
         h.inputs.naming.options.scope = {true, true};
         testsupport::replaceNames(h.inputs, QStringLiteral("Report.TXT"),
                                   QStringLiteral("report.txt"), true);
     },
     [](const TempDir& dir, DriverHarness&, const Tree&) {
         EXPECT_TRUE(platform::fs::isFile(dir.file("report.txt")));
         EXPECT_FALSE(platform::fs::exists(dir.file("Report.TXT")));
     }},
    {"ACancelledRun",
     [](const TempDir& dir, DriverHarness& h) {
         plainFiles(dir, h);
         testsupport::replaceNames(h.inputs, QStringLiteral("file"), QStringLiteral("item"));
         h.cancelAtFirstItem();
     },
     [](const TempDir& dir, DriverHarness& h, const Tree&) {
         EXPECT_TRUE(platform::fs::isFile(dir.file("item one.txt")));
         EXPECT_TRUE(platform::fs::isFile(dir.file("file two.txt")));
         EXPECT_EQ(h.state.lastRunFileCount, 1);
     }},
    {"ASimulationTouchesNothing",
     [](const TempDir& dir, DriverHarness& h) {
         plainFiles(dir, h);
         testsupport::replaceNames(h.inputs, QStringLiteral("file"), QStringLiteral("item"));
         h.state.simulationMode = true;
     },
     [](const TempDir& dir, DriverHarness& h, const Tree& before) {
         EXPECT_EQ(testsupport::snapshotTree(dir.path()), before);
         EXPECT_EQ(h.state.filesRenamedCount, 2);
     },
     false},
    {"AnAttributeRun",
     [](const TempDir& dir, DriverHarness& h) {
         plainFiles(dir, h);
         dir.mkdir("folder");
         h.inputs.dirsTicked = true;
         h.readFolder();
         h.buildRows();
         h.inputs.mode = runs::NamingMode::None;
         h.inputs.attributeRun = true;
         h.inputs.attrib.chkR = 1;
         if (storesDosBits(dir)) {
             h.inputs.attrib.chkA = 1;
             h.inputs.attrib.chkS = 1;
         }
     },
     [](const TempDir& dir, DriverHarness& h, const Tree&) {
         const auto bits = platform::fs::attributes(dir.file("keep.txt"));
         ASSERT_TRUE(bits.ok());
         EXPECT_TRUE(*bits & platform::fs::ReadOnly);
         EXPECT_EQ(h.state.lastRunFileCount, 3);
         EXPECT_EQ(h.state.lastRunDirCount, 1);
     }},
    {"ADateRun",
     [](const TempDir& dir, DriverHarness& h) {
         plainFiles(dir, h);
         testsupport::dateRun(h.inputs, true);
     },
     [](const TempDir& dir, DriverHarness& h, const Tree& before) {
         const auto times = platform::fs::fileTimes(dir.file("keep.txt"));
         ASSERT_TRUE(times.ok());
         EXPECT_NE(testsupport::nanoseconds(times->modified), before.at("keep.txt").modifiedNs);
         // Linux cannot set a created time: every file reports it.
         EXPECT_EQ(h.state.warningCount, 3);
         EXPECT_TRUE(anyLineStartsWith(
             h.lines(), QStringLiteral("WARNING! Change File Created Date Failed: ")));
         EXPECT_EQ(h.state.lastRunFileCount, 3);
     }},
    {"ADateRunOverHardLinkedFiles",
     [](const TempDir& dir, DriverHarness& h) {
         // a.txt and b.txt are one file; the journal holds it twice, the second time with the
         // time the first change had just written.
         testsupport::writeFile(dir, "a.txt", "x");
         ASSERT_EQ(::link(dir.file("a.txt").c_str(), dir.file("b.txt").c_str()), 0);
         testsupport::writeFile(dir, "c.txt", "y");
         const struct timespec when { 1'115'296'496, 123'456'789 };
         for (const char* name : {"a.txt", "c.txt"}) {
             ASSERT_TRUE(platform::fs::setFileTimes(dir.file(name), nullptr, &when, &when).ok());
         }
         h.loadFolder(dir.path());
         testsupport::dateRun(h.inputs, false);
     },
     [](const TempDir& dir, DriverHarness& h, const Tree& before) {
         EXPECT_NE(testsupport::snapshotTree(dir.path()).at("b.txt").modifiedNs,
                   before.at("b.txt").modifiedNs);
         EXPECT_EQ(h.state.lastRunFileCount, 3);
     }},
};

class UndoScenarioTest : public ::testing::TestWithParam<Scenario> {};

TEST_P(UndoScenarioTest, TheUndoBringsBackTheTreeAsItWas) {
    const Scenario& scenario = GetParam();
    TempDir dir;
    DriverHarness h;
    engine::setErrorsLogged(false);
    scenario.prepare(dir, h);
    const Tree before = testsupport::snapshotTree(dir.path());

    h.run();
    const Tree afterRun = testsupport::snapshotTree(dir.path());
    scenario.afterRun(dir, h, before);
    EXPECT_EQ(testsupport::contents(afterRun), testsupport::contents(before));
    EXPECT_EQ(h.undoEnabled, scenario.undoable);
    if (!scenario.undoable) {
        return;
    }

    ASSERT_TRUE(h.undo());
    const Tree afterUndo = testsupport::snapshotTree(dir.path());
    EXPECT_EQ(afterUndo, before) << "before:\n"
                                 << testsupport::describe(before) << "after the undo:\n"
                                 << testsupport::describe(afterUndo) << "log:\n"
                                 << h.lines().join('\n').toStdString();
    EXPECT_EQ(testsupport::contents(afterUndo), testsupport::contents(before));
    EXPECT_FALSE(h.undoEnabled);
    EXPECT_FALSE(h.state.operationRunning);
    EXPECT_FALSE(platform::isBusy());
    EXPECT_EQ(h.window->windowTitle(), QStringLiteral("Status: Ready!"));
    EXPECT_TRUE(h.window->findChild<QPushButton*>(QStringLiteral("cmdClose"))->isEnabled());
    EXPECT_TRUE(h.window->findChild<QPushButton*>(QStringLiteral("cmdSaveLog"))->isEnabled());
    EXPECT_EQ(h.window->progressValue(), h.window->progressMaximum());
}

INSTANTIATE_TEST_SUITE_P(Runs, UndoScenarioTest, ::testing::ValuesIn(kScenarios),
                         [](const auto& info) { return std::string(info.param.name); });

class UndoTest : public ::testing::Test {
protected:
    void SetUp() override { engine::setErrorsLogged(false); }
    void renameFiles() {
        plainFiles(dir, h);
        testsupport::replaceNames(h.inputs, QStringLiteral("file"), QStringLiteral("item"));
        h.run();
        ASSERT_TRUE(h.undoEnabled);
    }

    TempDir dir;
    DriverHarness h;
};

TEST_F(UndoTest, AnswerNoChangesNothing) {
    renameFiles();
    h.settings.totNumberOfFilesRenamedNew = 40;
    h.messages.answers = {platform::MessageResult::No};
    EXPECT_FALSE(h.undo());
    ASSERT_EQ(h.messages.shown.size(), 1);
    EXPECT_EQ(h.messages.shown[0].text, QStringLiteral("Undo last operation?"));
    EXPECT_EQ(h.messages.shown[0].title, QStringLiteral("Quenza Renamer"));
    EXPECT_EQ(h.messages.shown[0].icon, platform::MessageIcon::Question);
    EXPECT_EQ(h.messages.shown[0].buttons, platform::MessageButtons::YesNo);
    EXPECT_EQ(h.windowsOpened, 1);
    EXPECT_TRUE(h.undoEnabled);
    EXPECT_EQ(h.settings.totNumberOfFilesRenamedNew, 40);
    EXPECT_TRUE(platform::fs::isFile(dir.file("item one.txt")));
    EXPECT_FALSE(h.state.undoInProgress);
}

TEST_F(UndoTest, DirectoriesComeBackBeforeFilesAndTheTotalsGoDown) {
    dir.mkdir("file folder");
    plainFiles(dir, h);
    h.inputs.dirsTicked = true;
    h.buildRows();
    testsupport::replaceNames(h.inputs, QStringLiteral("file"), QStringLiteral("item"));
    h.run();
    EXPECT_EQ(h.settings.totNumberOfFilesRenamedNew, 2);
    EXPECT_EQ(h.settings.totNumberOfDirsRenamedNew, 1);

    ASSERT_TRUE(h.undo());
    const QStringList lines = h.lines();
    ASSERT_EQ(lines.size(), 3);
    EXPECT_EQ(lines[0], QStringLiteral("Directory Renamed: item folder --> file folder"));
    // The files come back last to first.
    EXPECT_EQ(lines[1], QStringLiteral("File Renamed: item two.txt --> file two.txt"));
    EXPECT_EQ(lines[2], QStringLiteral("File Renamed: item one.txt --> file one.txt"));
    EXPECT_EQ(h.window->progressMaximum(), 3);
    EXPECT_EQ(label(*h.window, "lblInfo_Files"), QStringLiteral("2 Files Renamed."));
    EXPECT_EQ(label(*h.window, "lblInfo_Dirs"), QStringLiteral("1 Directories Renamed."));
    EXPECT_EQ(h.settings.totNumberOfFilesRenamedNew, 0);
    EXPECT_EQ(h.settings.totNumberOfDirsRenamedNew, 0);
    EXPECT_TRUE(h.state.undoInProgress);
    // The rows are those of the folder read again, in the order they had.
    EXPECT_EQ(h.rowPaths(h.directory),
              QStringList({h.folder + "file folder", h.folder + "file one.txt",
                           h.folder + "file two.txt", h.folder + "keep.txt"}));
}

TEST_F(UndoTest, TheDirectoryListShowsTheOrderOfTheReadAfterwards) {
    // Renamed, "a" sorts last; the list after the run shows it last. Undone, the folder is
    // read again and its rows stand as the read gives them, not as they stood after the run.
    for (const char* name : {"a.txt", "b.txt", "c.txt"}) {
        testsupport::writeFile(dir, name, name, 1);
    }
    h.loadFolder(dir.path());
    testsupport::replaceNames(h.inputs, QStringLiteral("a"), QStringLiteral("z"));
    h.run();
    ASSERT_EQ(h.rowPaths(h.directory),
              QStringList({h.folder + "b.txt", h.folder + "c.txt", h.folder + "z.txt"}));

    ASSERT_TRUE(h.undo());
    EXPECT_EQ(h.rowPaths(h.directory),
              QStringList({h.folder + "a.txt", h.folder + "b.txt", h.folder + "c.txt"}));
    EXPECT_FALSE(h.listOrderChanged);
}

TEST_F(UndoTest, AChainComesBackInReverseOrder) {
    testsupport::writeFile(dir, "a.txt", "A", 1);
    testsupport::writeFile(dir, "b.txt", "B", 2);
    const Tree before = testsupport::snapshotTree(dir.path());
    h.setFolder(dir.path());
    // b becomes c first, then a becomes b: the list's order makes the chain possible.
    h.useFreeSelect({h.folder + "b.txt", h.folder + "a.txt"});
    h.inputs.mode = runs::NamingMode::BatchReplace;
    h.inputs.naming.batchReplaceList = {{QStringLiteral("b"), QStringLiteral("c")},
                                        {QStringLiteral("a"), QStringLiteral("b")}};
    h.run();
    EXPECT_EQ(testsupport::readKeepingAccessTime(dir.file("c.txt")), "B");
    EXPECT_EQ(testsupport::readKeepingAccessTime(dir.file("b.txt")), "A");
    EXPECT_EQ(h.state.warningCount, 0);

    ASSERT_TRUE(h.undo());
    EXPECT_EQ(h.state.warningCount, 0);
    EXPECT_EQ(testsupport::snapshotTree(dir.path()), before);
    // The Free Select list holds the items under their old names, in their order.
    EXPECT_EQ(h.rowPaths(h.dragDrop), QStringList({h.folder + "b.txt", h.folder + "a.txt"}));
}

TEST_F(UndoTest, NamesComeBackExactlyAsRecorded) {
    // Characters a Linux name may hold but a new name never gets.
    testsupport::writeFile(dir, "a:b?.txt", "1", 1);
    testsupport::writeFile(dir, "a*c\\d.txt", "2", 2);
    testsupport::writeFile(dir, "a<\\>e.txt", "3", 3);
    h.loadFolder(dir.path());
    const Tree before = testsupport::snapshotTree(dir.path());
    testsupport::replaceNames(h.inputs, QStringLiteral("a"), QStringLiteral("x"));
    h.run();
    EXPECT_TRUE(platform::fs::isFile(dir.file("x-b.txt")));
    EXPECT_TRUE(platform::fs::isFile(dir.file("x-c-d.txt")));
    ASSERT_TRUE(h.undo());
    EXPECT_EQ(testsupport::snapshotTree(dir.path()), before);
    EXPECT_EQ(h.state.warningCount, 0);
}

TEST_F(UndoTest, AFolderThatReceivedAnotherFileStays) {
    plainFiles(dir, h);
    testsupport::replaceNames(h.inputs, QStringLiteral("file "), QStringLiteral("new<\\>sub<\\>"));
    h.run();
    ASSERT_TRUE(platform::fs::isFile(dir.file("new/sub/one.txt")));
    testsupport::writeFile(dir, "new/sub/stranger.txt", "stranger");

    ASSERT_TRUE(h.undo());
    EXPECT_TRUE(platform::fs::isFile(dir.file("file one.txt")));
    EXPECT_TRUE(platform::fs::isFile(dir.file("new/sub/stranger.txt")));
    // Each line says why, with the system's reason.
    const QString notEmpty = QString::fromStdString(platform::systemErrorText(ENOTEMPTY));
    for (const QString& kept : {h.folder + "new/sub", h.folder + "new"}) {
        EXPECT_TRUE(h.lines().contains(QStringLiteral("WARNING: Failed to delete directory <") +
                                       kept + QStringLiteral("> (cannot remove the folder \"") +
                                       kept + QStringLiteral("\": ") + notEmpty + QLatin1Char(')')))
            << testsupport::joined(h.lines());
    }
    EXPECT_EQ(h.state.warningCount, 2);
    EXPECT_EQ(label(*h.window, "lblInfo_Skipped"), QStringLiteral("2 Warnings."));
    EXPECT_TRUE(h.state.createdDirs.isEmpty());
}

TEST_F(UndoTest, CreatedFoldersAreRemovedDeepestFirst) {
    plainFiles(dir, h);
    testsupport::replaceNames(h.inputs, QStringLiteral("file one"),
                              QStringLiteral("2003<\\>Jan<\\>one"));
    h.run();
    ASSERT_TRUE(h.undo());
    const QStringList deleted = h.lines().filter(QStringLiteral("Deleted directory: "));
    EXPECT_EQ(deleted, QStringList({QStringLiteral("Deleted directory: ") + h.folder + "2003/Jan",
                                    QStringLiteral("Deleted directory: ") + h.folder + "2003"}));
    EXPECT_FALSE(platform::fs::exists(dir.file("2003")));
}

// Format "<DIRFILES><%1><\><NAME>" over a folder and its sub-folders: the folder 1 goes into
// the new folder 2 (its two files before the run), then 0 into the new folder 1. Folder 1 can
// come back only once that created folder is gone, and so can what lies inside it and what the
// run moved into it (the file "1#g.txt", whose first part names it): they wait with it,
// whichever source was run.
class WaitingFolderUndoTest : public UndoTest, public ::testing::WithParamInterface<bool> {};

TEST_P(WaitingFolderUndoTest, WhatLiesInAFolderThatWaitsComesBackAfterIt) {
    const bool freeSelect = GetParam();
    dir.mkdir("0");
    dir.mkdir("1");
    testsupport::writeFile(dir, "1#g.txt", "g", 1);
    testsupport::writeFile(dir, "0/a.txt", "a", 2);
    testsupport::writeFile(dir, "1/b.txt", "b", 3);
    testsupport::writeFile(dir, "1/c.txt", "c", 4);
    const Tree before = testsupport::snapshotTree(dir.path());
    h.setFolder(dir.path());
    const QStringList files{h.folder + "1#g.txt", h.folder + "0/a.txt", h.folder + "1/b.txt",
                            h.folder + "1/c.txt"};
    const QStringList dirs{h.folder + "0", h.folder + "1"};
    if (freeSelect) {
        h.useFreeSelect(files, dirs);
        h.inputs.dirsAllowed = true;
    } else {
        h.recursive = true;
        h.inputs.dirsTicked = true;
        h.loadFolder(dir.path());
    }
    h.inputs.mode = runs::NamingMode::Format;
    engine::FormatOptions& format = h.inputs.naming.options.format;
    format.pattern = QStringLiteral("<DIRFILES><%1><\\><NAME>");
    format.partsPattern = QStringLiteral("<%1>#<%2>");
    format.formatFilenameSelected = true;
    h.run();
    ASSERT_EQ(testsupport::readAll(dir.file("2/1/1#g")), "g") << testsupport::joined(h.lines());
    ASSERT_EQ(testsupport::readAll(dir.file("2/1/b")), "b");
    ASSERT_EQ(testsupport::readAll(dir.file("1/0/a")), "a");

    ASSERT_TRUE(h.undo());
    const Tree afterUndo = testsupport::snapshotTree(dir.path());
    EXPECT_EQ(afterUndo, before) << testsupport::describe(afterUndo) << "log:\n"
                                 << testsupport::joined(h.lines());
    EXPECT_EQ(h.state.warningCount, 0);
    if (freeSelect) {
        EXPECT_EQ(h.rowPaths(h.dragDrop), files + dirs);
    }
}

INSTANTIATE_TEST_SUITE_P(Sources, WaitingFolderUndoTest, ::testing::Bool(), [](const auto& info) {
    return std::string(info.param ? "FreeSelect" : "Directory");
});

// Format "<%1><\><NAME>" drops the extension: a.txt becomes a, a.txt.txt takes the name a.txt,
// and "a.txt.txt#z.txt" goes into the new folder its first part names, a.txt.txt. The second
// waits for that created folder to go; the first, whose old name it holds meanwhile, waits
// after it.
TEST_F(UndoTest, AnItemWhoseOldNameAWaitingItemHoldsWaitsAfterIt) {
    testsupport::writeFile(dir, "a.txt", "1", 1);
    testsupport::writeFile(dir, "a.txt.txt", "2", 2);
    testsupport::writeFile(dir, "a.txt.txt#z.txt", "3", 3);
    h.loadFolder(dir.path());
    const Tree before = testsupport::snapshotTree(dir.path());
    h.inputs.mode = runs::NamingMode::Format;
    engine::FormatOptions& format = h.inputs.naming.options.format;
    format.pattern = QStringLiteral("<%1><\\><NAME>");
    format.partsPattern = QStringLiteral("<%1>#<%2>");
    format.formatFilenameSelected = true;
    h.run();
    ASSERT_EQ(testsupport::readAll(dir.file("a")), "1") << testsupport::joined(h.lines());
    ASSERT_EQ(testsupport::readAll(dir.file("a.txt")), "2");
    ASSERT_EQ(testsupport::readAll(dir.file("a.txt.txt/a.txt.txt#z")), "3");

    ASSERT_TRUE(h.undo());
    const Tree afterUndo = testsupport::snapshotTree(dir.path());
    EXPECT_EQ(afterUndo, before) << testsupport::describe(afterUndo) << "log:\n"
                                 << testsupport::joined(h.lines());
    EXPECT_EQ(h.state.warningCount, 0);
}

TEST_F(UndoTest, AnItemWhoseOldNameIsTakenStaysAndTheRestComesBack) {
    renameFiles();
    testsupport::writeFile(dir, "file two.txt", "newcomer");
    ASSERT_TRUE(h.undo());
    EXPECT_EQ(testsupport::readAll(dir.file("file two.txt")), "newcomer");
    EXPECT_EQ(testsupport::readAll(dir.file("item two.txt")), "2");
    EXPECT_EQ(testsupport::readAll(dir.file("file one.txt")), "1");
    EXPECT_EQ(h.state.warningCount, 1);
    EXPECT_EQ(h.lines().filter(QStringLiteral("Filename already exists...")).size(), 1);
}

TEST_F(UndoTest, TheRunWindowCannotCloseWhileTheUndoRuns) {
    renameFiles();
    bool closedDuringUndo = true;
    h.duringRun = nullptr;
    runs::DriverContext ctx = h.context();
    h.closeWindow();
    const auto updateTreeview = ctx.hooks.updateTreeview;
    ctx.hooks.updateTreeview = [&] {
        closedDuringUndo = h.window->close();
        EXPECT_FALSE(h.window->findChild<QPushButton*>(QStringLiteral("cmdClose"))->isEnabled());
        EXPECT_FALSE(h.window->findChild<QPushButton*>(QStringLiteral("cmdCancel"))->isVisible());
        updateTreeview();
    };
    ASSERT_TRUE(runs::undoLastRun(ctx));
    EXPECT_FALSE(closedDuringUndo);
    EXPECT_TRUE(h.window->close());
    EXPECT_TRUE(h.mainWindow.isEnabled());
}

TEST_F(UndoTest, AFailingStepStillReachesTheEnd) {
    renameFiles();
    h.readFailure = [] { throw std::runtime_error("gone"); };
    ASSERT_TRUE(h.undo());
    EXPECT_TRUE(platform::fs::isFile(dir.file("file one.txt")));
    EXPECT_FALSE(h.state.operationRunning);
    EXPECT_FALSE(platform::isBusy());
    EXPECT_FALSE(h.undoEnabled);
    EXPECT_EQ(h.window->windowTitle(), QStringLiteral("Status: Ready!"));
    h.closeWindow();
    EXPECT_TRUE(h.mainWindow.isEnabled());
}

// Files and folders that had no stored DOS attributes have none after the undo, not one
// holding 0; one that had a value keeps it, byte for byte.
TEST_F(UndoTest, AnAttributeUndoRemovesTheStoredValueItCreated) {
    if (!storesDosBits(dir)) {
        GTEST_SKIP() << "the file system keeps no user extended attributes";
    }
    const auto stored = [](const std::string& path) -> std::string {
        char blob[512];
        const ssize_t length =
            ::lgetxattr(path.c_str(), platform::fs::kDosAttributeName, blob, sizeof blob);
        return length < 0 ? "(none)" : std::string(blob, static_cast<std::size_t>(length));
    };
    testsupport::writeFile(dir, "plain.txt", "1", 1);
    const std::string readOnly = testsupport::writeFile(dir, "readonly.txt", "2", 2);
    ASSERT_EQ(::chmod(readOnly.c_str(), 0444), 0);
    // No permission bit at all is a mode like any other, not an unknown one.
    const std::string locked = testsupport::writeFile(dir, "locked.txt", "4", 4);
    ASSERT_EQ(::chmod(locked.c_str(), 0), 0);
    const std::string had = testsupport::writeFile(dir, "had.txt", "3", 3);
    ASSERT_TRUE(platform::fs::setAttributes(had, platform::fs::Hidden).ok());
    dir.mkdir("folder");
    h.inputs.dirsTicked = true;
    h.loadFolder(dir.path());
    const std::map<std::string, std::string> before = {
        {"plain.txt", stored(dir.file("plain.txt"))},
        {"readonly.txt", stored(readOnly)},
        {"had.txt", stored(had)},
        {"folder", stored(dir.file("folder"))},
    };
    ASSERT_EQ(before.at("plain.txt"), "(none)");
    ASSERT_EQ(before.at("folder"), "(none)");
    h.inputs.mode = runs::NamingMode::None;
    h.inputs.attributeRun = true;
    h.inputs.attrib.chkA = 1;
    h.inputs.attrib.chkS = 1;
    h.inputs.attrib.chkR = 0;
    h.run();
    ASSERT_EQ(h.state.lastRunFileCount, 4);
    ASSERT_EQ(h.state.lastRunDirCount, 1);
    struct stat st {};
    ASSERT_EQ(::stat(locked.c_str(), &st), 0);
    ASSERT_NE(st.st_mode & 07777, 0u) << "the run was to clear read-only";

    ASSERT_TRUE(h.undo());
    EXPECT_EQ(h.state.warningCount, 0) << h.lines().join('\n').toStdString();
    for (const auto& [name, value] : before) {
        EXPECT_EQ(stored(dir.file(name)), value) << name;
    }
    ASSERT_EQ(::stat(readOnly.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0444u);
    ASSERT_EQ(::stat(locked.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0u);
}

// A stored value in one of the layouts other programs write: the hex text, a NUL, then a
// version number twice and that version's fields.
std::string foreignValue(unsigned version, std::uint32_t bits) {
    char hex[16];
    std::snprintf(hex, sizeof hex, "0x%x", bits);
    const std::uint64_t when = 132'000'000'000'000'000ULL;  // an NT time in 2019
    return testsupport::foreignDosAttributeValue(std::string(hex) + '\0', version, bits, when);
}

// Values that other programs wrote: other versions of the encoding, the hex text, lengths this
// program never writes, extra bytes after a value. The run rewrites them; the undo gives back
// each byte for byte, through both names of a file that has two, and leaves alone a file that
// took a name since.
TEST_F(UndoTest, AnAttributeUndoPutsBackTheExactBytesOfValuesOthersWrote) {
    if (!storesDosBits(dir)) {
        GTEST_SKIP() << "the file system keeps no user extended attributes";
    }
    const auto stored = [](const std::string& path) -> std::string {
        std::string blob(8192, '\0');
        const ssize_t length =
            ::lgetxattr(path.c_str(), platform::fs::kDosAttributeName, blob.data(), blob.size());
        return length < 0 ? "(none)" : blob.substr(0, static_cast<std::size_t>(length));
    };
    const auto store = [](const std::string& path, const std::string& value) {
        ASSERT_EQ(::lsetxattr(path.c_str(), platform::fs::kDosAttributeName, value.data(),
                              value.size(), 0),
                  0)
            << path;
    };
    struct Foreign {
        const char* name;
        std::string value;
        bool folder = false;
    };
    const Foreign values[] = {
        {"hex text.txt", "0x20"},
        {"hex text and nul.txt", std::string("0X22\0", 5)},
        {"version 1.txt", foreignValue(1, 0x20)},
        {"version 3.txt", foreignValue(3, 0x20)},
        {"version 4.txt", foreignValue(4, 0x22)},
        {"version 5 and more.txt", foreignValue(5, 0x20) + "trailing bytes"},
        {"version 9.txt", foreignValue(9, 0x20)},
        {"long.txt", foreignValue(3, 0x20) + std::string(3000, 'x')},
        {"version 3 folder", foreignValue(3, 0x10), true},
        {"hex folder", "0x10", true},
    };
    std::map<std::string, std::string> before;
    for (const Foreign& value : values) {
        const std::string path =
            value.folder ? dir.mkdir(value.name) : testsupport::writeFile(dir, value.name, "x", 1);
        store(path, value.value);
        before[value.name] = value.value;
    }
    // A second name of one of them, and a file that another will replace after the run.
    ASSERT_EQ(::link(dir.file("version 3.txt").c_str(), dir.file("version 3 link.txt").c_str()), 0);
    before["version 3 link.txt"] = before["version 3.txt"];
    const std::string replaced = testsupport::writeFile(dir, "replaced.txt", "r", 1);
    store(replaced, "0x20");
    h.inputs.dirsTicked = true;
    h.loadFolder(dir.path());
    h.inputs.mode = runs::NamingMode::None;
    h.inputs.attributeRun = true;
    h.inputs.attrib.chkS = 1;
    h.run();
    ASSERT_EQ(h.state.warningCount, 0) << h.lines().join('\n').toStdString();
    for (const auto& [name, value] : before) {
        ASSERT_NE(stored(dir.file(name)), value) << name << ": the run left it";
    }
    // Made while the old file exists, so that it cannot be given the old one's inode.
    const std::string fresh = testsupport::writeFile(dir, "fresh", "f", 1);
    store(fresh, std::string("0x1\0", 4));
    ASSERT_EQ(std::rename(fresh.c_str(), replaced.c_str()), 0);

    ASSERT_TRUE(h.undo());
    for (const auto& [name, value] : before) {
        EXPECT_EQ(stored(dir.file(name)), value) << name;
    }
    EXPECT_EQ(stored(replaced), std::string("0x1\0", 4));
    const QStringList warned = h.lines().filter(QStringLiteral("WARNING!"));
    ASSERT_EQ(warned.size(), 1) << h.lines().join('\n').toStdString();
    EXPECT_TRUE(warned[0].contains(QStringLiteral("replaced.txt"))) << warned[0].toStdString();
}

class FreeSelectUndoTest : public UndoTest {};

TEST_F(FreeSelectUndoTest, AFolderThatCouldNotComeBackKeepsItsItemsInTheList) {
    dir.mkdir("Photos");
    testsupport::writeFile(dir, "Photos/x.jpg", "x");
    h.setFolder(dir.path());
    h.useFreeSelect({h.folder + "Photos/x.jpg"}, {h.folder + "Photos"});
    testsupport::replaceNames(h.inputs, QStringLiteral("Photos"), QStringLiteral("Pics"));
    h.run();
    ASSERT_TRUE(platform::fs::isDirectory(dir.file("Pics")));
    EXPECT_EQ(h.rowPaths(h.dragDrop), QStringList({h.folder + "Pics/x.jpg", h.folder + "Pics"}));

    dir.mkdir("Photos");  // the old name is taken now
    ASSERT_TRUE(h.undo());
    EXPECT_EQ(h.state.warningCount, 1);
    EXPECT_EQ(h.rowPaths(h.dragDrop), QStringList({h.folder + "Pics/x.jpg", h.folder + "Pics"}));
}

TEST_F(FreeSelectUndoTest, SiblingFoldersWithTheSameStartAreToldApart) {
    for (const char* folder : {"Photos", "Photos 2005"}) {
        dir.mkdir(folder);
        testsupport::writeFile(dir, std::string(folder) + "/in.jpg", folder);
    }
    const Tree before = testsupport::snapshotTree(dir.path());
    h.setFolder(dir.path());
    const QStringList files{h.folder + "Photos/in.jpg", h.folder + "Photos 2005/in.jpg"};
    const QStringList dirs{h.folder + "Photos", h.folder + "Photos 2005"};
    h.useFreeSelect(files, dirs);
    testsupport::replaceNames(h.inputs, QStringLiteral("Photos"), QStringLiteral("Pics"));
    h.run();
    EXPECT_EQ(h.rowPaths(h.dragDrop),
              QStringList({h.folder + "Pics/in.jpg", h.folder + "Pics 2005/in.jpg",
                           h.folder + "Pics", h.folder + "Pics 2005"}));

    ASSERT_TRUE(h.undo());
    EXPECT_EQ(testsupport::snapshotTree(dir.path()), before);
    EXPECT_EQ(h.rowPaths(h.dragDrop), files + dirs);
}

// Format "<DIRFILES>": 2 (three files) becomes 3, then 1 (two files) becomes 2. The Directory
// source lists both folders without showing them (Directories unticked), so its entries have no
// rows to stop at: each follows the renames back as they were made back, last first, and 3
// becomes 2 again, not 1.
TEST_F(FreeSelectUndoTest, TheOtherSourceFollowsAChainBackInTheOrderItCameBack) {
    for (const char* file : {"1/a", "1/b", "2/a", "2/b", "2/c"}) {
        dir.mkdir(std::string(file, 1));
        testsupport::writeFile(dir, file, file);
    }
    h.loadFolder(dir.path());
    const QStringList dirs{h.folder + "1", h.folder + "2"};
    ASSERT_EQ(h.lstDirs[0], dirs);
    h.useFreeSelect({}, dirs);
    h.inputs.dirsAllowed = true;
    h.inputs.mode = runs::NamingMode::Format;
    h.inputs.naming.options.format.pattern = QStringLiteral("<DIRFILES>");
    h.run();
    ASSERT_EQ(testsupport::readAll(dir.file("3/c")), "2/c") << testsupport::joined(h.lines());
    ASSERT_EQ(h.lstDirs[0], QStringList({h.folder + "2", h.folder + "3"}));

    ASSERT_TRUE(h.undo());
    EXPECT_EQ(testsupport::readAll(dir.file("2/c")), "2/c") << testsupport::joined(h.lines());
    EXPECT_EQ(h.lstDirs[0], dirs);
}

}  // namespace
