// Free Select items picked one by one: the folder an item was added from, or a folder item
// itself, replaced after the add (renamed away, and a link to a folder outside, "victim", or
// another folder put at its name). The rename, the attribute and the date run leave that item
// as it is with a warning line naming it and why, change nothing in the victim folder, and go
// on with the other items; so does the undo when the swap comes between a run and its undo.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <functional>
#include <ostream>
#include <string>

#include "engine/log.h"
#include "tests/runs/driverharness.h"
#include "tests/runs/runtestsupport.h"

namespace {

using testsupport::DriverHarness;
using testsupport::TempDir;
using testsupport::Tree;

using testsupport::joined;

struct RunCase {
    const char* name;
    std::function<void(runs::DriverInputs&)> choose;
    // The start of the warning line of the file item a.txt and of the folder item aD (empty:
    // the run does not take folders).
    QString fileWarning;
    QString dirWarning;
};

void PrintTo(const RunCase& runCase, std::ostream* out) {
    *out << runCase.name;
}

void renameRun(runs::DriverInputs& in) {
    testsupport::replaceNames(in, QStringLiteral("a"), QStringLiteral("b"), true);
    in.dirsTicked = true;
}

void attributeRun(runs::DriverInputs& in) {
    in.mode = runs::NamingMode::None;
    in.attributeRun = true;
    in.attrib.optAttrib = 0;
    in.attrib.chkR = 1;
    in.attrib.chkA = 1;
}

void dateRun(runs::DriverInputs& in) {
    testsupport::dateRun(in, false);
}

const RunCase kRuns[] = {
    {"ARename", renameRun, QStringLiteral("WARNING: Couldn't rename file <a.txt> as <b.txt> "),
     QStringLiteral("WARNING: Couldn't rename dir <aD> as <bD> ")},
    {"AnAttributeRun", attributeRun, QStringLiteral("WARNING! File attribute change failed: a.txt"),
     QStringLiteral("WARNING! Dir attribute change failed: aD")},
    {"ADateRun", dateRun, QStringLiteral("WARNING! Change File Modified Date Failed: a.txt"),
     QString()},
};

class FreeSelectSwapTest : public ::testing::TestWithParam<RunCase> {
protected:
    void SetUp() override {
        engine::setErrorsLogged(false);
        tree_ = dir_.mkdir("tree");
        dir_.mkdir("tree/aD");
        dir_.mkdir("other");
        dir_.mkdir("out");
        victim_ = dir_.mkdir("out/victim");
        dir_.mkdir("out/victim/aD");
        testsupport::writeFile(dir_, "tree/a.txt", "mine");
        testsupport::writeFile(dir_, "other/a0.txt", "other");
        testsupport::writeFile(dir_, "out/victim/a.txt", "VICTIM", 100);
        // Bits the attribute run would set, were it to reach these entries.
        if (!platform::fs::setAttributes(victim_ + "/a.txt", 0).ok()) {
            GTEST_SKIP() << "the temporary folder keeps no extended attributes";
        }
        GetParam().choose(h_.inputs);
        h_.setFolder(tree_);
        h_.useFreeSelect({h_.folder + "a.txt", QString::fromStdString(dir_.file("other/a0.txt"))},
                         {h_.folder + "aD"});
    }

    // Moves `path` out of the way to `movedTo` and puts a link to `linkTo` in its place, or,
    // with no `linkTo`, a new folder holding a file named as the old one's.
    void swap(const std::string& path, const std::string& movedTo, const std::string& linkTo) {
        ASSERT_EQ(std::rename(path.c_str(), movedTo.c_str()), 0);
        if (!linkTo.empty()) {
            ASSERT_EQ(::symlink(linkTo.c_str(), path.c_str()), 0);
        } else {
            ASSERT_TRUE(std::filesystem::create_directory(path));
        }
    }

    // One warning line starting with `start`, naming `path` and why.
    void expectWarned(const QString& start, const std::string& path) {
        if (start.isEmpty()) {
            return;
        }
        const QStringList warned = h_.lines().filter(start);
        ASSERT_EQ(warned.size(), 1) << joined(h_.lines());
        EXPECT_TRUE(warned.first().contains(QString::fromStdString(path))) << joined(warned);
        EXPECT_TRUE(warned.first().contains(QStringLiteral("another folder")) ||
                    warned.first().contains(QStringLiteral("moved or replaced")))
            << joined(warned);
    }

    // The item of the other folder was done all the same.
    void expectOtherDone(const Tree& before) {
        EXPECT_NE(testsupport::snapshotTree(dir_.file("other")), before) << joined(h_.lines());
    }

    TempDir dir_;
    DriverHarness h_;
    std::string tree_;
    std::string victim_;
};

// The folder the items were added from is replaced after the add, by a link or by another
// folder: nothing in it is acted on.
TEST_P(FreeSelectSwapTest, NothingIsDoneInAFolderReplacedAfterTheItemsWereAdded) {
    const std::string moved = dir_.file("out/moved-tree");
    for (const bool byALink : {true, false}) {
        SCOPED_TRACE(byALink ? "by a link" : "by another folder");
        h_.closeWindow();
        const Tree treeBefore = testsupport::snapshotTree(tree_);
        const Tree victimBefore = testsupport::snapshotTree(victim_);
        const Tree otherBefore = testsupport::snapshotTree(dir_.file("other"));
        swap(tree_, moved, byALink ? victim_ : std::string());
        if (!byALink) {
            testsupport::writeFile(dir_, "tree/a.txt", "stranger");
            dir_.mkdir("tree/aD");
        }
        const Tree strangerBefore = testsupport::snapshotTree(tree_);
        h_.run();

        EXPECT_EQ(testsupport::snapshotTree(victim_), victimBefore) << joined(h_.lines());
        EXPECT_EQ(testsupport::snapshotTree(moved), treeBefore) << joined(h_.lines());
        EXPECT_EQ(testsupport::snapshotTree(tree_), strangerBefore) << joined(h_.lines());
        expectWarned(GetParam().fileWarning, tree_);
        expectWarned(GetParam().dirWarning, tree_);
        expectOtherDone(otherBefore);
        // The list after the run holds the item again, as it was added: a second run leaves it
        // alone as well.
        h_.closeWindow();
        h_.run();
        EXPECT_EQ(testsupport::snapshotTree(victim_), victimBefore) << joined(h_.lines());
        EXPECT_EQ(testsupport::snapshotTree(tree_), strangerBefore) << joined(h_.lines());
        expectWarned(GetParam().fileWarning, tree_);

        // Back as it was, the items added again.
        h_.closeWindow();
        if (byALink) {
            ASSERT_EQ(::unlink(tree_.c_str()), 0);
        } else {
            std::filesystem::remove_all(tree_);
        }
        ASSERT_EQ(std::rename(moved.c_str(), tree_.c_str()), 0);
        std::filesystem::remove_all(dir_.file("other"));
        dir_.mkdir("other");
        testsupport::writeFile(dir_, "other/a0.txt", "other");
        h_.useFreeSelect({h_.folder + "a.txt", QString::fromStdString(dir_.file("other/a0.txt"))},
                         {h_.folder + "aD"});
    }
}

// The folder item itself is replaced after the add, by another folder: that one is left alone.
TEST_P(FreeSelectSwapTest, AFolderItemReplacedAfterItWasAddedIsLeftAlone) {
    if (GetParam().dirWarning.isEmpty()) {
        GTEST_SKIP() << "the run takes no folders";
    }
    swap(tree_ + "/aD", dir_.file("out/moved-aD"), std::string());
    const Tree treeBefore = testsupport::snapshotTree(tree_);
    h_.run();

    const Tree treeAfter = testsupport::snapshotTree(tree_);
    ASSERT_TRUE(treeAfter.contains("aD")) << joined(h_.lines());
    EXPECT_EQ(treeAfter.at("aD"), treeBefore.at("aD")) << joined(h_.lines());
    expectWarned(GetParam().dirWarning, tree_ + "/aD");
    // The file item in the same folder was done.
    EXPECT_EQ(h_.state.warningCount, 1) << joined(h_.lines());
}

// Items added through a link the user chose (the folder's last level) are acted on as ever,
// and nothing was replaced: every item is done without a warning.
TEST_P(FreeSelectSwapTest, ItemsAddedThroughALinkOfTheUsersAreDone) {
    const std::string chosen = dir_.file("chosen");
    ASSERT_EQ(::symlink(tree_.c_str(), chosen.c_str()), 0);
    h_.setFolder(chosen);
    h_.useFreeSelect({h_.folder + "a.txt"}, {h_.folder + "aD"});
    const Tree before = testsupport::snapshotTree(tree_);
    h_.run();
    EXPECT_EQ(h_.state.warningCount, 0) << joined(h_.lines());
    EXPECT_NE(testsupport::snapshotTree(tree_), before) << joined(h_.lines());
}

// The swap comes between the run and its undo: the undo reaches nothing through it.
TEST_P(FreeSelectSwapTest, TheUndoActsOnNothingInAFolderReplacedAfterTheRun) {
    h_.run();
    ASSERT_EQ(h_.state.warningCount, 0) << joined(h_.lines());
    // The renamed items' folder (the folder item stays where a rename put it).
    swap(tree_, dir_.file("out/moved-tree"), victim_);
    // What the rename's undo would rename back, were it to reach the victim folder.
    testsupport::writeFile(dir_, "out/victim/b.txt", "VICTIM B");
    const Tree victimBefore = testsupport::snapshotTree(victim_);
    const Tree movedBefore = testsupport::snapshotTree(dir_.file("out/moved-tree"));
    ASSERT_TRUE(h_.undo());

    EXPECT_EQ(testsupport::snapshotTree(victim_), victimBefore) << joined(h_.lines());
    EXPECT_EQ(testsupport::snapshotTree(dir_.file("out/moved-tree")), movedBefore)
        << joined(h_.lines());
    EXPECT_GE(h_.state.warningCount, 1) << joined(h_.lines());
}

// One run hands a listed folder's name on to another (b -> 9 first, then a -> b): the list
// refilled after it takes the folder now at "b" for the one added as "a", and the next run
// acts on it.
TEST(FreeSelectChainTest, AFolderThatTookAnotherListedFoldersNameIsDoneByTheNextRun) {
    engine::setErrorsLogged(false);
    TempDir dir;
    dir.mkdir("a");
    dir.mkdir("b");
    DriverHarness h;
    h.setFolder(dir.path());
    h.useFreeSelect({}, {h.folder + "a", h.folder + "b"});
    h.inputs.mode = runs::NamingMode::BatchReplace;
    h.inputs.naming.batchReplaceList = {{QStringLiteral("b"), QStringLiteral("9")},
                                        {QStringLiteral("a"), QStringLiteral("b")}};
    h.inputs.dirsTicked = true;
    h.run();
    ASSERT_EQ(h.state.warningCount, 0) << joined(h.lines());
    ASSERT_TRUE(platform::fs::isDirectory(dir.file("9")));
    ASSERT_TRUE(platform::fs::isDirectory(dir.file("b")));
    ASSERT_FALSE(platform::fs::exists(dir.file("a")));

    h.inputs.naming.batchReplaceList = {{QStringLiteral("b"), QStringLiteral("z")}};
    h.run();
    EXPECT_EQ(h.state.warningCount, 0) << joined(h.lines());
    EXPECT_TRUE(platform::fs::isDirectory(dir.file("z"))) << joined(h.lines());
    EXPECT_FALSE(platform::fs::exists(dir.file("b")));
}

INSTANTIATE_TEST_SUITE_P(Runs, FreeSelectSwapTest, ::testing::ValuesIn(kRuns),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
