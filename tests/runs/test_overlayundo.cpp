// Run, then undo with nothing touched, on the kernel's overlay file system. The run's own
// rename, mode change or time change copies the entry (and its folders) from the lower layer to
// the upper one, which gives it a new birth time and no file handle: the undo must take that
// for part of the run and put everything back. What the user puts at a name after the run (a
// new file, even one with the old one's inode number) still stays as it is.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <functional>
#include <optional>
#include <ostream>
#include <string>
#include <tuple>

#include "engine/log.h"
#include "tests/runs/driverharness.h"
#include "tests/support/overlayfolder.h"

namespace {

using testsupport::DriverHarness;
using testsupport::joined;
using testsupport::OverlayFolder;
using testsupport::UpperLayer;

}  // namespace

namespace testsupport {
void PrintTo(UpperLayer upper, std::ostream* out) {
    *out << (upper == UpperLayer::Tmpfs ? "upper layer on tmpfs" : "upper layer beside it");
}
}  // namespace testsupport

namespace {

void makeFile(const std::string& path, const std::string& content, std::int64_t modified) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    ASSERT_GE(fd, 0) << path;
    ASSERT_EQ(::write(fd, content.data(), content.size()), static_cast<ssize_t>(content.size()));
    const struct timespec times[2] = {{modified + 7, 1}, {modified, 123'456'789}};
    ASSERT_EQ(::futimens(fd, times), 0);
    ::close(fd);
}

// More files in the sub-folder than a run takes one by one: the attribute and date runs act on
// them in blocks, on several threads, and every run meets the folder again after its first
// change there copied it up.
constexpr int kManyInSubFolder = 300;
constexpr int kFilesInTree = 3 + kManyInSubFolder;

// The lower layer: plain files, two names of one file, and a folder with files in it.
void fillLower(const std::string& lower) {
    const std::string tree = lower + "/tree";
    ASSERT_EQ(::mkdir(tree.c_str(), 0755), 0);
    ASSERT_EQ(::mkdir((tree + "/xs").c_str(), 0755), 0);
    makeFile(tree + "/x1.txt", "one", 1'400'000'000);
    makeFile(tree + "/x2.txt", "two", 1'400'000'100);
    ASSERT_EQ(::link((tree + "/x2.txt").c_str(), (tree + "/x3.txt").c_str()), 0);
    for (int i = 0; i < kManyInSubFolder; ++i) {
        makeFile(tree + "/xs/x" + std::to_string(100 + i) + ".txt", std::to_string(i),
                 1'400'000'200 + i);
    }
}

// The tree as the undo must give it back. Birth times are left out: a copy to the upper layer
// gets a new one, and Linux cannot set it back.
testsupport::Tree restorable(const std::string& root) {
    testsupport::Tree tree = testsupport::snapshotTree(root);
    for (auto& [path, node] : tree) {
        node.createdNs = 0;
    }
    return tree;
}

QStringList warnings(const DriverHarness& h) {
    QStringList found;
    for (const QString& line : h.lines()) {
        if (line.startsWith(QStringLiteral("WARNING"))) {
            found.append(line);
        }
    }
    return found;
}

struct RunCase {
    const char* name;
    std::function<void(DriverHarness&)> choose;
    int changedFiles;
    // The warning the undo gives for a new file at the item's name after the run, and the
    // name the item has after the run.
    const char* refusal;
    const char* renamedTo;
};

void PrintTo(const RunCase& run, std::ostream* out) {
    *out << run.name;
}

const RunCase kRuns[] = {
    // x1.txt goes into the folder "made" the run makes; the two names of one file, and the
    // file in the sub-folder, are renamed one by one.
    {"Rename",
     [](DriverHarness& h) {
         testsupport::replaceNames(h.inputs, QStringLiteral("x"), QStringLiteral("made<\\>y"),
                                   true);
     },
     kFilesInTree, "no longer the entry the run renamed", "made/y1.txt"},
    {"Attribute",
     [](DriverHarness& h) {
         h.inputs.mode = runs::NamingMode::None;
         h.inputs.attributeRun = true;
         h.inputs.attrib.optAttrib = 0;
         h.inputs.attrib.chkR = 1;
         h.inputs.attrib.chkH = 1;
         h.inputs.dirsTicked = true;
         h.buildRows();
     },
     kFilesInTree, "no longer the entry the run changed", "x1.txt"},
    {"Date", [](DriverHarness& h) { testsupport::dateRun(h.inputs, false); }, kFilesInTree,
     "no longer the entry the run changed", "x1.txt"},
};

// The overlay mounted on the lower layer of fillLower.
class OverlayTest : public ::testing::TestWithParam<std::tuple<UpperLayer, RunCase>> {
protected:
    void SetUp() override {
        engine::setErrorsLogged(false);
        overlay_.emplace(std::get<0>(GetParam()), fillLower);
        if (overlay_->path().empty()) {
            GTEST_SKIP() << overlay_->reason();
        }
        tree_ = overlay_->path() + "/tree";
        h_.setFolder(tree_);
    }
    const RunCase& runCase() const { return std::get<1>(GetParam()); }
    std::string name() const { return runCase().name; }

    std::optional<OverlayFolder> overlay_;
    DriverHarness h_;
    std::string tree_;
};

class OverlayUndoTest : public OverlayTest {
protected:
    void SetUp() override {
        OverlayTest::SetUp();
        if (!IsSkipped()) {
            h_.recursive = true;
            h_.loadFolder(tree_);
            runCase().choose(h_);
        }
    }
};

TEST_P(OverlayUndoTest, TheUndoPutsBackEverythingItsRunChanged) {
    const RunCase& run = std::get<1>(GetParam());
    const testsupport::Tree before = restorable(tree_);
    h_.run();
    ASSERT_EQ(h_.state.lastRunFileCount, run.changedFiles) << joined(h_.lines());
    ASSERT_TRUE(warnings(h_).isEmpty()) << joined(h_.lines());
    ASSERT_NE(restorable(tree_), before);

    ASSERT_TRUE(h_.undo());
    EXPECT_TRUE(warnings(h_).isEmpty()) << joined(h_.lines());
    EXPECT_EQ(restorable(tree_), before) << joined(h_.lines()) << "\nbefore:\n"
                                         << testsupport::describe(before) << "after:\n"
                                         << testsupport::describe(restorable(tree_));
}

// The user deletes the entry the run left and makes a file of that name, which takes the old
// one's inode number where the upper layer's file system gives it; either way it stays.
TEST_P(OverlayUndoTest, TheUndoLeavesANewFileAtTheNameAsItIs) {
    const RunCase& run = std::get<1>(GetParam());
    h_.run();
    ASSERT_EQ(h_.state.lastRunFileCount, run.changedFiles) << joined(h_.lines());
    const std::string path = tree_ + "/" + run.renamedTo;
    struct stat old {};
    ASSERT_EQ(::lstat(path.c_str(), &old), 0);
    const std::string aside = overlay_->aside("spare");
    bool reused = false;
    ASSERT_EQ(::unlink(path.c_str()), 0);
    for (int spare = 0; spare < 64 && !reused; ++spare) {
        makeFile(path, "theirs", 1'300'000'000);
        struct stat made {};
        ASSERT_EQ(::lstat(path.c_str(), &made), 0);
        reused = made.st_ino == old.st_ino;
        if (!reused) {
            // Kept aside inside the mount, so that the next file cannot take this number.
            const std::string kept = tree_ + "/.spare" + std::to_string(spare);
            ASSERT_EQ(::rename(path.c_str(), kept.c_str()), 0);
        }
    }
    if (!reused) {
        makeFile(path, "theirs", 1'300'000'000);
    }
    ASSERT_TRUE(h_.undo());

    EXPECT_EQ(testsupport::readAll(path), "theirs") << joined(h_.lines());
    struct stat now {};
    ASSERT_EQ(::lstat(path.c_str(), &now), 0);
    EXPECT_EQ(now.st_mode & 07777, 0644u);
    EXPECT_EQ(now.st_mtim.tv_sec, 1'300'000'000);
    if (std::string(run.name) == "Rename") {
        EXPECT_FALSE(platform::fs::exists(tree_ + "/x1.txt"));
    }
    // With the old number only the birth time tells it apart, and the warning says no more
    // than that.
    const QLatin1String why(reused ? "its inode number is the one recorded but its birth time"
                                   : "another took its name since");
    int refused = 0;
    for (const QString& line : warnings(h_)) {
        refused += line.contains(QLatin1String(run.refusal)) && line.contains(why) ? 1 : 0;
    }
    EXPECT_EQ(refused, 1) << (reused ? "(with the old inode number) " : "") << joined(h_.lines());
}

// Both upper layers with every run, named by both.
auto layersAndRuns() {
    return ::testing::Combine(::testing::Values(UpperLayer::SameFileSystem, UpperLayer::Tmpfs),
                              ::testing::ValuesIn(kRuns));
}
std::string layerAndRunName(const ::testing::TestParamInfo<std::tuple<UpperLayer, RunCase>>& info) {
    return std::string(std::get<0>(info.param) == UpperLayer::Tmpfs ? "Tmpfs" : "SameFs") +
           std::get<1>(info.param).name;
}

INSTANTIATE_TEST_SUITE_P(UpperLayers, OverlayUndoTest, layersAndRuns(), layerAndRunName);

// Free Select on the overlay file system: the run's change to an item in a sub-folder copies that
// folder and every folder above it to the upper layer, which renews their identities. That is no
// reason to refuse the items listed after it, in a folder above or as the folder item itself;
// the undo puts them all back.
class OverlayFreeSelectTest : public OverlayTest {
protected:
    void SetUp() override {
        OverlayTest::SetUp();
        if (IsSkipped()) {
            return;
        }
        runCase().choose(h_);
        // The overlay file system cannot rename a folder of the lower layer (EXDEV): the
        // rename lists files only.
        folderItem_ = name() != "Rename";
        h_.useFreeSelect({h_.folder + "xs/x100.txt", h_.folder + "x1.txt", h_.folder + "x2.txt"},
                         folderItem_ ? QStringList{h_.folder + "xs"} : QStringList{});
        h_.inputs.dirsTicked = folderItem_;
        before_ = restorable(tree_);
    }

    bool folderItem_ = false;
    testsupport::Tree before_;
};

TEST_P(OverlayFreeSelectTest, TheRunsOwnChangeBelowAFolderIsNoReasonToRefuseIt) {
    h_.run();
    EXPECT_TRUE(warnings(h_).isEmpty()) << joined(h_.lines());
    EXPECT_EQ(h_.state.lastRunFileCount, 3) << joined(h_.lines());
    EXPECT_EQ(h_.state.lastRunDirCount, name() == "Attribute" ? 1 : 0) << joined(h_.lines());

    ASSERT_TRUE(h_.undo());
    EXPECT_TRUE(warnings(h_).isEmpty()) << joined(h_.lines());
    EXPECT_EQ(restorable(tree_), before_) << joined(h_.lines());
}

// Nor is it for the next run: a run that changed only the item in the sub-folder leaves the
// others to the run after it.
TEST_P(OverlayFreeSelectTest, ItIsNoReasonForTheNextRunEither) {
    h_.inputs.onlySelectedInForce = true;
    h_.dragDrop.selectRow(0);
    h_.run();
    ASSERT_EQ(h_.state.lastRunFileCount, 1) << joined(h_.lines());
    h_.closeWindow();
    h_.inputs.onlySelectedInForce = false;
    h_.run();
    EXPECT_TRUE(warnings(h_).isEmpty()) << joined(h_.lines());
    // The item done already keeps its name and attributes; the date run sets its times again.
    EXPECT_EQ(h_.state.lastRunFileCount, name() == "Date" ? 3 : 2) << joined(h_.lines());
    EXPECT_EQ(h_.state.lastRunDirCount, name() == "Attribute" ? 1 : 0) << joined(h_.lines());
}

INSTANTIATE_TEST_SUITE_P(UpperLayers, OverlayFreeSelectTest, layersAndRuns(), layerAndRunName);

}  // namespace
