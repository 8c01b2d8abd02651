// A sub-folder of a recursive read swapped for a link to a folder outside ("victim", which
// holds a file of the same name) after the read: before the run acts, or between a run and its
// undo. Neither the rename, the attribute and date runs nor their reversals act through it: the
// item gets a warning line and stays as it is, nothing in the victim folder changes, and the
// other items of the run are done.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <ostream>
#include <set>
#include <string>
#include <utility>

#include "engine/log.h"
#include "runs/naming/rename.h"
#include "tests/runs/driverharness.h"
#include "tests/runs/runtestsupport.h"

namespace {

using testsupport::DriverHarness;
using testsupport::TempDir;
using testsupport::Tree;

using testsupport::joined;

void attributeRun(DriverHarness& h) {
    h.inputs.mode = runs::NamingMode::None;
    h.inputs.attributeRun = true;
    h.inputs.attrib.optAttrib = 0;
    h.inputs.attrib.chkR = 1;
    h.inputs.attrib.chkA = 1;
}

void dateRun(DriverHarness& h) {
    testsupport::dateRun(h.inputs, false);
}

void renameRun(DriverHarness& h) {
    testsupport::replaceNames(h.inputs, QStringLiteral("a"), QStringLiteral("b"), true);
}

struct LinkCase {
    const char* name;
    std::function<void(DriverHarness&)> choose;
    // The start of the warning line of tree/sub/a.txt, of the run and of its undo.
    QString runWarning;
    QString undoWarning;
};

void PrintTo(const LinkCase& linkCase, std::ostream* out) {
    *out << linkCase.name;
}

const LinkCase kCases[] = {
    {"ARename", renameRun, QStringLiteral("WARNING: Couldn't rename file <a.txt> as <b.txt> "),
     QStringLiteral("WARNING: Couldn't rename file <b.txt> as <a.txt> ")},
    {"AnAttributeRun", attributeRun, QStringLiteral("WARNING! File attribute change failed: a.txt"),
     QStringLiteral("WARNING! File attribute change failed: a.txt")},
    {"ADateRun", dateRun, QStringLiteral("WARNING! Change File Modified Date Failed: a.txt"),
     QStringLiteral("WARNING! Change File Modified Date Failed: a.txt")},
};

class RunThroughLinkTest : public ::testing::TestWithParam<LinkCase> {
protected:
    void SetUp() override {
        engine::setErrorsLogged(false);
        tree_ = dir_.mkdir("tree");
        dir_.mkdir("tree/sub");
        dir_.mkdir("out");
        victim_ = dir_.mkdir("out/victim");
        testsupport::writeFile(dir_, "tree/a0.txt", "other");
        testsupport::writeFile(dir_, "tree/sub/a.txt", "mine");
        testsupport::writeFile(dir_, "out/victim/a.txt", "VICTIM", 100);
        // Bits the undo of the attribute run would clear, were it to reach this file.
        if (!platform::fs::setAttributes(victim_ + "/a.txt",
                                         platform::fs::Archive | platform::fs::ReadOnly)
                 .ok()) {
            GTEST_SKIP() << "the temporary folder keeps no extended attributes";
        }
        h_.recursive = true;
        h_.loadFolder(tree_);
        GetParam().choose(h_);
    }

    // Moves tree/sub out of the way and puts a link to the victim folder in its place.
    void swapForLink() {
        const std::string sub = tree_ + "/sub";
        ASSERT_EQ(std::rename(sub.c_str(), dir_.file("out/moved-sub").c_str()), 0);
        ASSERT_EQ(::symlink(victim_.c_str(), sub.c_str()), 0);
    }

    void expectWarned(const QString& start) {
        const QStringList warned = h_.lines().filter(start);
        ASSERT_EQ(warned.size(), 1) << joined(h_.lines());
        EXPECT_TRUE(warned.first().contains(QStringLiteral("symbolic link")) ||
                    warned.first().contains(QStringLiteral("no longer the folder")))
            << joined(warned);
    }

    TempDir dir_;
    DriverHarness h_;
    std::string tree_;
    std::string victim_;
};

// The read listed tree/sub/a.txt; the swap comes after it, before the run acts.
TEST_P(RunThroughLinkTest, TheRunActsOnNothingThroughASubfolderThatBecameALinkAfterTheRead) {
    const Tree treeBefore = testsupport::snapshotTree(tree_);
    Tree victimBefore;
    bool swapped = false;
    h_.duringRun = [&] {
        swapForLink();
        victimBefore = testsupport::snapshotTree(victim_);
        swapped = true;
    };
    h_.run();
    ASSERT_TRUE(swapped);

    EXPECT_EQ(testsupport::snapshotTree(victim_), victimBefore) << joined(h_.lines());
    EXPECT_EQ(testsupport::readKeepingAccessTime(dir_.file("out/moved-sub/a.txt")), "mine");
    expectWarned(GetParam().runWarning);
    // The item in no linked folder was done all the same.
    const Tree treeAfter = testsupport::snapshotTree(tree_);
    const auto other = treeAfter.find("a0.txt");
    EXPECT_TRUE(other == treeAfter.end() || other->second != treeBefore.at("a0.txt"))
        << joined(h_.lines());
}

// The run changed tree/sub/a.txt; the swap comes between the run and the undo.
TEST_P(RunThroughLinkTest, TheUndoActsOnNothingThroughASubfolderThatBecameALinkAfterTheRun) {
    h_.run();
    ASSERT_EQ(h_.state.warningCount, 0) << joined(h_.lines());
    swapForLink();
    // What the rename's undo would rename back, were it to reach the victim folder.
    testsupport::writeFile(dir_, "out/victim/b.txt", "VICTIM B");
    const Tree victimBefore = testsupport::snapshotTree(victim_);
    ASSERT_TRUE(h_.undo());

    EXPECT_EQ(testsupport::snapshotTree(victim_), victimBefore) << joined(h_.lines());
    // The item stays as the run left it, under its new name after a rename.
    EXPECT_EQ(testsupport::contents(testsupport::snapshotTree(dir_.file("out/moved-sub"))),
              std::multiset<std::string>{"mine"});
    expectWarned(GetParam().undoWarning);
}

// The chosen folder itself moved away and a link to the victim folder put at its name, after the
// read that the run's lists come from (or before it, after the list the user last saw): the run
// changes nothing anywhere, and one error line names the folder and why.
TEST_P(RunThroughLinkTest, TheRunActsOnNothingWhenTheChosenFolderIsReplacedAfterTheRead) {
    const std::string moved = dir_.file("out/moved-tree");
    const struct {
        const char* when;
        bool beforeTheRunsRead;
        bool byALink;
    } moments[] = {
        {"a link, after the run's read", false, true},
        {"another folder, after the run's read", false, false},
        {"a link, between the list shown and the run's read", true, true},
    };
    for (const auto& moment : moments) {
        SCOPED_TRACE(moment.when);
        h_.closeWindow();
        h_.loadFolder(tree_);
        const Tree treeBefore = testsupport::snapshotTree(tree_);
        const Tree victimBefore = testsupport::snapshotTree(victim_);
        bool swapped = false;
        const auto swap = [&] {
            if (std::exchange(swapped, true)) {
                return;  // once, not again at the read after the run
            }
            ASSERT_EQ(std::rename(tree_.c_str(), moved.c_str()), 0);
            if (moment.byALink) {
                ASSERT_EQ(::symlink(victim_.c_str(), tree_.c_str()), 0);
            } else {
                dir_.mkdir("tree");
                testsupport::writeFile(dir_, "tree/a0.txt", "stranger");
            }
        };
        h_.duringRun = moment.beforeTheRunsRead ? std::function<void()>() : swap;
        h_.readFailure = moment.beforeTheRunsRead ? std::function<void()>(swap) : nullptr;
        engine::setErrorsLogged(false);
        h_.run();

        EXPECT_EQ(testsupport::snapshotTree(victim_), victimBefore) << joined(h_.lines());
        EXPECT_EQ(testsupport::snapshotTree(moved), treeBefore) << joined(h_.lines());
        if (!moment.byALink) {
            EXPECT_EQ(testsupport::readKeepingAccessTime(tree_ + "/a0.txt"), "stranger");
        }
        ASSERT_EQ(h_.lines().size(), 1) << joined(h_.lines());
        EXPECT_TRUE(h_.lines().first().startsWith(QStringLiteral("ERROR: the folder \"") +
                                                  QString::fromStdString(tree_)))
            << joined(h_.lines());
        EXPECT_TRUE(std::any_of(
            h_.messages.shown.cbegin(), h_.messages.shown.cend(),
            [](const auto& shown) { return shown.text == runs::kErrorsDuringExecution; }));
        EXPECT_EQ(h_.state.filesRenamedCount + h_.state.dirsRenamedCount, 0);

        // Back as it was for the next moment.
        h_.closeWindow();
        h_.readFailure = nullptr;
        h_.duringRun = nullptr;
        std::filesystem::remove_all(tree_);
        ASSERT_EQ(std::rename(moved.c_str(), tree_.c_str()), 0);
    }
}

// A chosen folder that is a link the user chose, read through it: the run acts as ever.
TEST_P(RunThroughLinkTest, AChosenFolderThatWasALinkWhenReadIsStillRunIn) {
    const std::string chosen = dir_.file("chosen");
    ASSERT_EQ(::symlink(tree_.c_str(), chosen.c_str()), 0);
    h_.loadFolder(chosen);
    const Tree before = testsupport::snapshotTree(tree_);
    h_.run();
    EXPECT_EQ(h_.state.warningCount, 0) << joined(h_.lines());
    EXPECT_NE(testsupport::snapshotTree(tree_), before) << joined(h_.lines());
}

// A sub-folder moved while the run is in it, out of the chosen folder or to another name in it:
// the run does nothing more there, so no line names a path it did not act at.
TEST(MovedSubfolderTest, TheRunActsNoMoreInASubfolderThatLeftItsPlace) {
    for (const char* movedTo : {"out/sub", "tree/renamed"}) {
        SCOPED_TRACE(movedTo);
        TempDir dir;
        const std::string tree = dir.mkdir("tree");
        dir.mkdir("tree/sub");
        dir.mkdir("out");
        dir.write("tree/sub/a1.txt", "1");
        dir.write("tree/sub/a2.txt", "2");
        runs::RunState state;
        testsupport::RecordingReport report;
        runs::RunContext ctx{
            .state = state, .report = report, .chosenFolder = QString::fromStdString(tree) + "/"};
        const QString sub = ctx.chosenFolder + "sub/";
        ASSERT_TRUE(runs::renameFile(ctx, "a1.txt", "b1.txt", sub));
        ASSERT_EQ(std::rename((tree + "/sub").c_str(), dir.file(movedTo).c_str()), 0);

        EXPECT_FALSE(runs::renameFile(ctx, "a2.txt", "b2.txt", sub));
        EXPECT_EQ(testsupport::readAll(dir.file(std::string(movedTo) + "/a2.txt")), "2");
        ASSERT_EQ(report.lines.size(), 2);
        EXPECT_TRUE(report.lines[1].contains(QStringLiteral("was moved or replaced")))
            << report.lines[1].toStdString();
        EXPECT_EQ(state.filesRenamedCount, 1);
    }
}

INSTANTIATE_TEST_SUITE_P(Runs, RunThroughLinkTest, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
