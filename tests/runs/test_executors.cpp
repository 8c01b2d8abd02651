/*
 * Exercises the naming executors, which walk file and directory lists, rename each item by mode,
 * and record undo entries, counts, progress and Free Select refill lists in a RunState reached
 * through a RunContext. Each fixture test builds a temporary tree with populate, sets state flags,
 * calls run, and then checks the tree, the state, the recording report and the captured captions.
 * run sets the progress maximum from walkCount before executeNaming, so progress and captions
 * count against the walked items. It also checks that every file's contents survive the run. Some
 * tests call newNameFor, isIncluded, walkCount and updateProgress directly.
 */
#include <gtest/gtest.h>

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <fcntl.h>
#include <sys/stat.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <set>
#include <string>

#include "platform/process/stopsignals.h"
#include "runs/naming/executors.h"
#include "runs/naming/preview.h"
#include "runs/naming/rename.h"
#include "runs/runreport.h"
#include "runs/runstate.h"
#include "tests/runs/runtestsupport.h"
#include "tests/support/tempdir.h"

namespace {

namespace fs = std::filesystem;

using testsupport::RecordingReport;

using testsupport::contentsOf;
using testsupport::treeOf;

// Only the replace find and replace texts are set; every other option keeps its default. Modes
// that have no transform also receive these options, and they ignore them.
runs::NamingOptions replaceOptions(const QString& find, const QString& replace) {
    runs::NamingOptions options;
    options.options.replace.find = find;
    options.options.replace.replace = replace;
    return options;
}

class ExecutorTest : public testing::Test {
protected:
    void SetUp() override {}

    // Creates the files (with their names as contents) and folders, and returns the work
    // lists as a folder read gives them: files and directories as full paths, a directory
    // after its parent.
    void populate(const QStringList& dirs, const QStringList& files) {
        // Each list entry becomes an absolute path built from folder_, such as "<tmp>/a/a",
        // because that is the form the executors receive.
        for (const QString& d : dirs) {
            dir_.mkdir(d.toStdString());
            dirs_.append(folder_ + d);
        }
        for (const QString& f : files) {
            // A file's contents are its original relative name, so treeOf maps a renamed path back
            // to where it came from, for example {"x.txt", "a.txt"}.
            dir_.write(f.toStdString(), f.toStdString());
            files_.append(folder_ + f);
        }
        // The snapshot is taken after creation, so run can compare against it.
        contentsBefore_ = contentsOf(dir_.path());
    }
    void run(runs::NamingMode mode, const runs::NamingOptions& options,
             runs::WalkKinds kinds = {}) {
        // The maximum must be set before the walk, because each step's percentage divides by it.
        // Three files and three directories give 6.
        runs::setProgressMaximum(ctx_, runs::walkCount(mode, files_, dirs_, kinds));
        runs::executeNaming(ctx_, mode, options, files_, dirs_, kinds);
        // A multiset of contents ignores names, so renames still pass, but a file that was
        // overwritten or removed makes the comparison fail.
        EXPECT_EQ(contentsOf(dir_.path()), contentsBefore_) << "a run lost or changed content";
    }

    testsupport::TempDir dir_;
    testsupport::ProgramFolder program_;
    // Members initialise in declaration order, so dir_ and its path already exist when this line
    // builds folder_.
    const QString folder_ = QString::fromStdString(dir_.path()) + "/";
    QStringList files_;
    QStringList dirs_;
    std::multiset<std::string> contentsBefore_;
    runs::RunState state_;
    RecordingReport report_;
    QStringList captions_;
    // ctx_ holds references to state_ and report_, which are declared before it. The caption
    // callback collects every status text so tests can read the first or last one.
    runs::RunContext ctx_{.state = state_,
                          .report = report_,
                          .setCaption = [this](const QString& text) { captions_.append(text); }};
};

TEST_F(ExecutorTest, ReplaceRenamesContentsBeforeTheirDirectories) {
    populate({"a", "a/a", "b"}, {"a.txt", "b.txt", "a/a/a.txt"});
    // The flag is set first to show that a naming run clears it.
    state_.lastRunChangedAttributes = true;
    run(runs::NamingMode::Replace, replaceOptions("a", "x"));

    EXPECT_EQ(treeOf(dir_.path()), (std::map<std::string, std::string>{{"x", "<dir>"},
                                                                       {"x/x", "<dir>"},
                                                                       {"x/x/x.txt", "a/a/a.txt"},
                                                                       {"b", "<dir>"},
                                                                       {"x.txt", "a.txt"},
                                                                       {"b.txt", "b.txt"}}));
    // Files first to last, then directories last to first.
    ASSERT_EQ(state_.undoFiles.size(), 2);
    // b.txt has no "a", so only a.txt and a/a/a.txt are renamed, and they are recorded in walk
    // order.
    EXPECT_EQ(state_.undoFiles[0].oldName, "a.txt");
    EXPECT_EQ(state_.undoFiles[1].folder, folder_ + "a/a/");
    ASSERT_EQ(state_.undoDirs.size(), 2);
    // Directories run deepest first: a/a, whose folder is "<tmp>/a/", is renamed while "a" still
    // has its old name, and "a" itself is renamed after it.
    EXPECT_EQ(state_.undoDirs[0].folder, folder_ + "a/");
    EXPECT_EQ(state_.undoDirs[1].folder, folder_);
    EXPECT_FALSE(state_.lastRunChangedAttributes);
    EXPECT_EQ(state_.lastRunFileCount, 2);
    EXPECT_EQ(state_.lastRunDirCount, 2);
    // Every entry takes a step, renamed or not: 3 files plus 3 directories give 6.
    EXPECT_EQ(report_.progressValue, 6);
    EXPECT_EQ(captions_.last(), "Status: Renaming... 100%");
}

TEST_F(ExecutorTest, ReplaceFollowsTheNameScope) {
    populate({}, {"data.data"});
    runs::NamingOptions options = replaceOptions("data", "info");
    // With the extension left out of scope, only the base "data" is replaced, so "data.data"
    // becomes "info.data".
    options.options.scope.processFileExt = false;
    run(runs::NamingMode::Replace, options);
    EXPECT_TRUE(fs::exists(dir_.file("info.data")));
}

TEST_F(ExecutorTest, BatchReplaceAppliesEntriesInOrder) {
    populate({}, {"abc.txt"});
    runs::NamingOptions options;
    options.batchReplaceList = {{"a", "b", 0, 0, 0, 0}, {"b", "c", 0, 0, 1, 0}};
    run(runs::NamingMode::BatchReplace, options);
    // "abc" -> "bbc" -> "cbc" (the second entry replaces one match only).
    EXPECT_TRUE(fs::exists(dir_.file("cbc.txt")));
    EXPECT_EQ(state_.lastRunFileCount, 1);
}

TEST_F(ExecutorTest, BatchReplaceWithAnEmptyListKeepsEveryName) {
    populate({"d"}, {"a.txt", "d/b"});
    const auto before = treeOf(dir_.path());
    // No entries means nothing matches: no renames, zero counts, and no report lines.
    run(runs::NamingMode::BatchReplace, runs::NamingOptions{});
    EXPECT_EQ(treeOf(dir_.path()), before);
    EXPECT_EQ(state_.lastRunFileCount + state_.lastRunDirCount, 0);
    EXPECT_TRUE(report_.lines.isEmpty());
}

TEST_F(ExecutorTest, NewNameForIsWhatTheRunGives) {
    runs::NamingOptions batch;
    // Each entry works on the result of the one before.
    batch.batchReplaceList = {{"o", "O", 1, 0, 0, 0}, {"O", "1", 1, 0, 0, 0}};
    const runs::NamingOptions single = replaceOptions("o", "0");
    const struct {
        runs::NamingMode mode;
        const runs::NamingOptions& options;
        const char* name;
        const char* expected;
    } cases[] = {
        {runs::NamingMode::Replace, single, "foo.log", "f00.l0g"},
        {runs::NamingMode::Replace, single, "bar", "bar"},
        {runs::NamingMode::BatchReplace, batch, "Foo.txt", "F11.txt"},
        {runs::NamingMode::DetectType, single, "foo", ""},
        {runs::NamingMode::Enum, single, "foo", ""},
        {runs::NamingMode::None, single, "foo", ""},
    };
    // An unchanged name comes back as itself ("bar"), while modes without a transform return an
    // empty string.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(runs::newNameFor(c.mode, c.options, folder_, c.name), c.expected);
    }
}

TEST_F(ExecutorTest, TabsWithoutATransformRenameNothing) {
    populate({"d"}, {"a.txt"});
    const auto before = treeOf(dir_.path());
    // Both modes run on the same tree, and the rename count stays zero across both runs.
    for (const auto mode : {runs::NamingMode::DetectType, runs::NamingMode::None}) {
        run(mode, replaceOptions("a", "x"));
    }
    EXPECT_EQ(treeOf(dir_.path()), before);
    EXPECT_EQ(state_.filesRenamedCount, 0);
}

TEST_F(ExecutorTest, Mp3WithoutTheTagLibraryEndsTheRunWithOneLine) {
    populate({"d"}, {"a.mp3", "b.mp3", "c.mp3"});
    // The Free Select source is needed here, because the refill lists are checked after the
    // failure.
    ctx_.fileMode = filelists::Source::FreeSelect;
    runs::NamingOptions options;
    options.options.mp3.pattern = "<TITLE>";
    const auto before = treeOf(dir_.path());
    run(runs::NamingMode::Mp3, options);
    EXPECT_EQ(treeOf(dir_.path()), before);
    // errors.txt is written in the program folder, not in the tree being renamed.
    const std::string errors = testsupport::readAll(program_.dir().file("errors.txt"));
    EXPECT_NE(errors.find("Error 91 (Object variable or With block variable not set) "
                          "executeMp3: Failed To Execute"),
              std::string::npos)
        << errors;
    // The search resumes just past the first match, so npos means the error was logged exactly
    // once even though there are three mp3 files.
    EXPECT_EQ(errors.find("executeMp3", errors.find("executeMp3") + 1), std::string::npos);
    EXPECT_EQ(state_.lastRunFileCount, 0);
    EXPECT_EQ(state_.lastRunDirCount, 0);
    // Nothing leaves the Free Select list: the item that failed and those after it stay.
    EXPECT_EQ(state_.dragDropRefillFiles, files_);
    EXPECT_EQ(state_.dragDropRefillDirs, dirs_);
}

TEST_F(ExecutorTest, FormatWithAnEmptyPatternKeepsEveryName) {
    populate({"d"}, {"a.txt"});
    const auto before = treeOf(dir_.path());
    run(runs::NamingMode::Format, runs::NamingOptions{});
    EXPECT_EQ(treeOf(dir_.path()), before);
    EXPECT_EQ(state_.filesRenamedCount + state_.dirsRenamedCount, 0);
}

// A folder's name is the one the preview showed: made before anything in the folder is
// renamed, which stamps the folder's time (and a file moved into a new sub-folder counts there).
TEST_F(ExecutorTest, FormatNamesAFolderAsItStoodBeforeTheRun) {
    populate({"trip"}, {"trip/a.txt", "trip/b.txt"});
    // The folder's access and modified times are set to one fixed instant, so <DATE> and <TIME>
    // give a known name.
    const QDateTime taken(QDate(2001, 2, 3), QTime(4, 5, 6));
    const struct timespec times[2] = {{taken.toSecsSinceEpoch(), 0}, {taken.toSecsSinceEpoch(), 0}};
    ASSERT_EQ(utimensat(AT_FDCWD, dir_.file("trip").c_str(), times, 0), 0);
    runs::NamingOptions options;
    options.options.format.pattern = QStringLiteral("<NAME> <DATE> <TIME>");
    // The preview is computed before the run, from the folder's name and times as they stand.
    const QString shown = runs::previewText(
        runs::newNameFor(runs::NamingMode::Format, options, folder_, "trip"), "trip");
    ASSERT_FALSE(shown.isEmpty());
    run(runs::NamingMode::Format, options);
    EXPECT_EQ(state_.lastRunFileCount, 2);
    // If the run named the folder only after renaming its files, the new modified time would give
    // a different name and this check would fail.
    EXPECT_TRUE(fs::is_directory(dir_.file(shown.toStdString()))) << shown.toStdString();
}

TEST_F(ExecutorTest, CollisionsInARunAreWarningsAndLoseNothing) {
    // b1 already exists, so a1 cannot take that name.
    populate({}, {"a1", "a2", "b1"});
    // a1 -> b1 collides, a2 -> b2 works.
    run(runs::NamingMode::Replace, replaceOptions("a", "b"));
    EXPECT_EQ(state_.warningCount, 1);
    EXPECT_EQ(state_.lastRunFileCount, 1);
    // The refused item keeps its name and contents, and the existing b1 is not overwritten.
    EXPECT_EQ(testsupport::readAll(dir_.file("a1")), "a1");
    EXPECT_EQ(testsupport::readAll(dir_.file("b1")), "b1");
    EXPECT_EQ(testsupport::readAll(dir_.file("b2")), "a2");
}

TEST_F(ExecutorTest, CaseOnlyRun) {
    populate({}, {"readme.txt"});
    runs::NamingOptions options = replaceOptions("readme", "README");
    // With case sensitivity on, the replacement differs from the match only by case, and the file
    // still gets the new name.
    options.options.replace.caseSensitive = 1;
    run(runs::NamingMode::Replace, options);
    EXPECT_EQ(treeOf(dir_.path()),
              (std::map<std::string, std::string>{{"README.txt", "readme.txt"}}));
}

TEST_F(ExecutorTest, SimulationTouchesNothing) {
    populate({"ad"}, {"a.txt", "ad/a2"});
    const auto before = treeOf(dir_.path());
    state_.simulationMode = true;
    // The replacement holds a sub-folder level. In simulation even that leaves the tree as it was,
    // yet the counts report what a real run would have renamed.
    run(runs::NamingMode::Replace, replaceOptions("a", "b<\\>"));
    EXPECT_EQ(treeOf(dir_.path()), before);
    EXPECT_EQ(state_.lastRunFileCount, 2);
    EXPECT_EQ(state_.lastRunDirCount, 1);
    // The first of three steps gives 1 of 3, which is 33%, and simulation uses "Simulating" in the
    // caption.
    EXPECT_EQ(captions_.first(), "Status: Simulating... 33%");
}

TEST_F(ExecutorTest, OnlySelectedRenamesTheSelectionAndKeepsTheRest) {
    populate({"d1", "d2"}, {"a1", "a2", "a3"});
    ctx_.fileMode = filelists::Source::FreeSelect;
    state_.onlySelectedInForce = true;
    // The snapshot holds whole paths and is compared exactly.
    state_.selectedSnapshot = {folder_ + "a1", folder_ + "a3", folder_ + "d2"};
    run(runs::NamingMode::Replace, replaceOptions("1", "9"));
    // a1 -> a9; a3 has no "1"; d2 -> d9? no "1" either; d1 not selected.
    EXPECT_TRUE(fs::exists(dir_.file("a9")));
    EXPECT_TRUE(fs::exists(dir_.file("d1")));
    EXPECT_EQ(state_.lastRunFileCount, 1);
    EXPECT_EQ(state_.lastRunDirCount, 0);
    // Every entry stepped the bar; left-out items (directories too) keep their place in the
    // Free Select list, and so do the walked ones.
    EXPECT_EQ(report_.progressValue, 5);
    // The renamed a9 appears under its new name. The unselected directory d1 ends up in the file
    // refill list, while the walked directory d2 goes to the directory list.
    EXPECT_EQ(state_.dragDropRefillFiles,
              QStringList({folder_ + "a9", folder_ + "a2", folder_ + "a3", folder_ + "d1"}));
    EXPECT_EQ(state_.dragDropRefillDirs, QStringList{folder_ + "d2"});

    // The undo lets every item pass and appends nothing.
    state_.undoInProgress = true;
    // During an undo, isIncluded passes an unselected item and leaves the refill list at its 4
    // entries.
    EXPECT_TRUE(runs::isIncluded(ctx_, folder_ + "a2"));
    EXPECT_EQ(state_.dragDropRefillFiles.size(), 4);
}

TEST_F(ExecutorTest, IsIncludedComparesWholePathsExactly) {
    state_.onlySelectedInForce = true;
    state_.selectedSnapshot = {folder_ + "Photo", QString()};
    EXPECT_TRUE(runs::isIncluded(ctx_, folder_ + "Photo"));
    // The comparison is case sensitive, and a longer name that starts with a selected path does
    // not match.
    EXPECT_FALSE(runs::isIncluded(ctx_, folder_ + "photo"));
    EXPECT_FALSE(runs::isIncluded(ctx_, folder_ + "Photo 2"));
    // The Directory source keeps no refill list.
    EXPECT_TRUE(state_.dragDropRefillFiles.isEmpty());
    // A new selection snapshot is seen.
    state_.selectedSnapshot = {folder_ + "photo"};
    // The snapshot is read on each call, so replacing it takes effect straight away.
    EXPECT_TRUE(runs::isIncluded(ctx_, folder_ + "photo"));
    state_.onlySelectedInForce = false;
    EXPECT_TRUE(runs::isIncluded(ctx_, folder_ + "anything"));
}

TEST_F(ExecutorTest, CancelLeavesBothLoopsAndKeepsTheUnwalkedItems) {
    populate({"ad"}, {"a1", "a2", "a3", "a4"});
    ctx_.fileMode = filelists::Source::FreeSelect;
    // onEvents runs whenever the report processes events. Setting cancel after the second rename
    // stops the file loop, and the directory loop never starts, so "ad" is kept.
    report_.onEvents = [this] {
        if (state_.filesRenamedCount == 2) {
            state_.cancelRequested = true;
        }
    };
    run(runs::NamingMode::Replace, replaceOptions("a", "b"));

    EXPECT_EQ(treeOf(dir_.path()),
              (std::map<std::string, std::string>{
                  {"b1", "a1"}, {"b2", "a2"}, {"a3", "a3"}, {"a4", "a4"}, {"ad", "<dir>"}}));
    EXPECT_EQ(state_.lastRunFileCount, 2);
    EXPECT_EQ(state_.lastRunDirCount, 0);
    // The entry after which the cancel was seen got no step.
    EXPECT_EQ(report_.progressValue, 1);
    // Walked items appear under their new names, followed by the unwalked items in their original
    // order.
    EXPECT_EQ(state_.dragDropRefillFiles,
              QStringList({folder_ + "b1", folder_ + "b2", folder_ + "a3", folder_ + "a4"}));
    EXPECT_EQ(state_.dragDropRefillDirs, QStringList{folder_ + "ad"});
}

// A stop signal that came before the walk reached its first item (during the folder's read)
// changes nothing, and keeps every item in the Free Select list. In a process of its own: the
// signal stays recorded for the rest of the process.
TEST_F(ExecutorTest, AStopSignalBeforeTheFirstItemChangesNothing) {
    // The threadsafe style re-executes the test binary for the child, so the recorded signal stays
    // in that process only.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    populate({"ad"}, {"a1", "a2"});
    ctx_.fileMode = filelists::Source::FreeSelect;
    const auto child = [&] {
        platform::installStopSignals();
        // Raising SIGTERM after installStopSignals records a stop before the walk begins.
        std::raise(SIGTERM);
        run(runs::NamingMode::Replace, replaceOptions("a", "b"));
        const std::map<std::string, std::string> before{
            {"a1", "a1"}, {"a2", "a2"}, {"ad", "<dir>"}};
        const bool untouched = treeOf(dir_.path()) == before;
        const bool unreported =
            state_.filesRenamedCount + state_.dirsRenamedCount == 0 && report_.lines.isEmpty();
        const bool kept =
            state_.dragDropRefillFiles == QStringList({folder_ + "a1", folder_ + "a2"}) &&
            state_.dragDropRefillDirs == QStringList{folder_ + "ad"};
        // Each bool prints as 0 or 1, and EXPECT_EXIT matches the printed line along with exit
        // code 0.
        std::fprintf(stderr, "untouched %d unreported %d kept %d\n", untouched, unreported, kept);
        std::exit(untouched && unreported && kept ? 0 : 1);
    };
    EXPECT_EXIT(child(), ::testing::ExitedWithCode(0), "untouched 1 unreported 1 kept 1");
}

TEST_F(ExecutorTest, CancelInTheDirectoryLoop) {
    populate({"a1", "a2", "a3"}, {});
    ctx_.fileMode = filelists::Source::FreeSelect;
    // Cancel is pressed while the first directory is renamed.
    int yields = 0;
    report_.onEvents = [this, &yields] {
        // The first yield comes while the first directory is renamed. Directories are walked last
        // to first, so a3 becomes b3, and a1 and a2 are never walked.
        if (++yields == 1) {
            state_.cancelRequested = true;
        }
    };
    run(runs::NamingMode::Replace, replaceOptions("a", "b"));
    EXPECT_TRUE(fs::exists(dir_.file("b3")));
    EXPECT_EQ(state_.lastRunDirCount, 1);
    EXPECT_EQ(state_.dragDropRefillDirs,
              QStringList({folder_ + "b3", folder_ + "a1", folder_ + "a2"}));
}

TEST_F(ExecutorTest, FilesOnlyWalksKeepTheDirectoriesInFreeSelect) {
    populate({"d"}, {"a"});
    ctx_.fileMode = filelists::Source::FreeSelect;
    // The maximum is set by hand to 5, larger than this walk needs, so the checks below follow the
    // steps taken rather than the maximum.
    runs::setProgressMaximum(ctx_, 5);
    // A files-only mode, and a run whose driver left files out.
    runs::executeNaming(ctx_, runs::NamingMode::DetectType, {}, files_, dirs_);
    EXPECT_EQ(state_.dragDropRefillFiles, QStringList{folder_ + "a"});
    EXPECT_EQ(state_.dragDropRefillDirs, QStringList{folder_ + "d"});
    EXPECT_EQ(state_.lastRunDirCount, 0);
    // DetectType walks files only: one file gives one step, and directories keep their place in
    // the refill list untouched.
    EXPECT_EQ(ctx_.progressValue, 1);

    state_.dragDropRefillFiles.clear();
    state_.dragDropRefillDirs.clear();
    // With files excluded, a stays in the file refill list unrenamed, while d is renamed to e.
    runs::executeNaming(ctx_, runs::NamingMode::Replace, replaceOptions("d", "e"), files_, dirs_,
                        {.files = false, .dirs = true});
    EXPECT_EQ(state_.dragDropRefillFiles, QStringList{folder_ + "a"});
    EXPECT_EQ(state_.dragDropRefillDirs, QStringList{folder_ + "e"});
}

TEST_F(ExecutorTest, WalkCountFollowsModeAndKinds) {
    const QStringList files{"/a", "/b", "/c"};
    const QStringList dirs{"/d", "/e"};
    EXPECT_EQ(runs::walkCount(runs::NamingMode::Replace, files, dirs), 5);
    // DetectType counts only the 3 files, and the directories are not added.
    EXPECT_EQ(runs::walkCount(runs::NamingMode::DetectType, files, dirs), 3);
    EXPECT_EQ(runs::walkCount(runs::NamingMode::Replace, files, dirs, {.files = false}), 2);
    // Mp3 mode counts no directories, so an empty file list gives 0.
    EXPECT_EQ(runs::walkCount(runs::NamingMode::Mp3, {}, dirs), 0);
}

TEST_F(ExecutorTest, EmptySourceCopiesZeroCounts) {
    state_.lastRunFileCount = 7;
    state_.lastRunDirCount = 7;
    // Without populate both lists are empty: the counts are overwritten with 0 and no step writes
    // a caption.
    run(runs::NamingMode::Replace, replaceOptions("a", "b"));
    EXPECT_EQ(state_.lastRunFileCount, 0);
    EXPECT_EQ(state_.lastRunDirCount, 0);
    EXPECT_TRUE(captions_.isEmpty());
}

TEST_F(ExecutorTest, ProgressNeverPassesItsMaximumNorDividesByZero) {
    // A maximum of 0 leaves the value at 0, and the caption reads 100% instead of dividing by
    // zero.
    runs::setProgressMaximum(ctx_, 0);
    runs::updateProgress(ctx_);
    EXPECT_EQ(ctx_.progressValue, 0);
    EXPECT_EQ(captions_.last(), "Status: Renaming... 100%");

    runs::setProgressMaximum(ctx_, 3);
    EXPECT_EQ(report_.progressMaximum, 3);
    EXPECT_EQ(report_.progressValue, 0);
    // 1/3 rounds down to 33 and 2/3 to 66. A fourth update past the maximum stays at 3 and 100%.
    const QStringList expected{"33%", "66%", "100%", "100%"};
    for (const QString& percent : expected) {
        runs::updateProgress(ctx_);
        EXPECT_EQ(captions_.last(), "Status: Renaming... " + percent);
    }
    EXPECT_EQ(report_.progressValue, 3);
    EXPECT_EQ(ctx_.progressValue, 3);

    // A count whose hundredfold lies beyond an int still gives the percentage rounded down.
    runs::setProgressMaximum(ctx_, 30'000'000);
    // The next step is 29,999,999. Times 100 that exceeds INT_MAX (2,147,483,647), but the result
    // is still 99.99…, shown as 99%. The step after that reaches 30,000,000, which is 100%.
    ctx_.progressValue = 29'999'998;
    runs::updateProgress(ctx_);
    EXPECT_EQ(captions_.last(), "Status: Renaming... 99%");
    runs::updateProgress(ctx_);
    EXPECT_EQ(captions_.last(), "Status: Renaming... 100%");
}

}  // namespace
