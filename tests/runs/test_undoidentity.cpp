// The undo acts on the very entries its run changed, renamed or made, and on nothing the user
// put in their place between run and undo: a new file or folder at the name (on ext4 it even
// gets the old one's inode number), a link at the name, two names swapped, the user's own
// folder where the run made one. Each such entry stays as it is, with a warning line.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cstdio>
#include <functional>
#include <string>

#include "engine/log.h"
#include "tests/runs/driverharness.h"
#include "tests/support/reusingfolder.h"

namespace {

using testsupport::DriverHarness;
using testsupport::joined;
using testsupport::TempDir;

ino_t inodeOf(const std::string& path) {
    struct stat st {};
    return ::lstat(path.c_str(), &st) == 0 ? st.st_ino : 0;
}

struct stat statOf(const std::string& path) {
    struct stat st {};
    EXPECT_EQ(::lstat(path.c_str(), &st), 0) << path;
    return st;
}

bool hasStoredValue(const std::string& path) {
    return ::lgetxattr(path.c_str(), "user.DOSATTRIB", nullptr, 0) >= 0;
}

void makeFile(const std::string& path, const std::string& content, mode_t mode) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
    ASSERT_GE(fd, 0) << path;
    ASSERT_EQ(::write(fd, content.data(), content.size()), static_cast<ssize_t>(content.size()));
    ::close(fd);
    ASSERT_EQ(::chmod(path.c_str(), mode), 0);
}

QStringList linesWith(const DriverHarness& h, const QString& start, const QString& part) {
    QStringList found;
    for (const QString& line : h.lines()) {
        if (line.startsWith(start) && line.contains(part)) {
            found.append(line);
        }
    }
    return found;
}

// ---- A new entry with the old one's inode number ----------------------------------------

class ReusedNumberTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine::setErrorsLogged(false);
        if (reusing_.path().empty()) {
            GTEST_SKIP() << "no file system here gives a deleted entry's number to the next";
        }
        tree_ = reusing_.path() + "/tree";
        ASSERT_EQ(::mkdir(tree_.c_str(), 0755), 0);
    }

    // Deletes the entry at `path` (a file, or an empty folder) and has `make` put a new one
    // there; true when the new one got the old one's inode number, as on ext4. ext4 hands out
    // the lowest free number of the folder's group: one that another test freed first is
    // taken and kept aside, so that the next one made gets the old number.
    bool replaceKeepingNumber(const std::string& path, const std::function<void()>& make) {
        const ino_t old = inodeOf(path);
        EXPECT_EQ(::remove(path.c_str()), 0) << path;
        for (int spare = 0; spare < 64; ++spare) {
            make();
            if (inodeOf(path) == old) {
                return true;
            }
            const std::string aside = reusing_.path() + "/spare" + std::to_string(spare);
            EXPECT_EQ(std::rename(path.c_str(), aside.c_str()), 0);
        }
        return false;
    }

    testsupport::ReusingFolder reusing_;
    DriverHarness h_;
    std::string tree_;
};

TEST_F(ReusedNumberTest, TheAttributeUndoLeavesANewFileAtTheNameAsItIs) {
    const std::string report = tree_ + "/report.txt";
    makeFile(report, "old", 0644);
    h_.loadFolder(tree_);
    h_.inputs.mode = runs::NamingMode::None;
    h_.inputs.attributeRun = true;
    h_.inputs.attrib.optAttrib = 0;
    h_.inputs.attrib.chkR = 1;
    h_.inputs.attrib.chkH = 1;
    h_.run();
    ASSERT_EQ(statOf(report).st_mode & 07777, 0444u) << joined(h_.lines());
    if (!hasStoredValue(report)) {
        GTEST_SKIP() << "this file system keeps no extended attributes";
    }

    // The user deletes it and makes a private file of that name.
    const bool reused = replaceKeepingNumber(report, [&] { makeFile(report, "private", 0600); });
    if (!reused) {
        GTEST_SKIP() << "the file system gave the new file another number this time";
    }
    ASSERT_TRUE(h_.undo());

    EXPECT_EQ(statOf(report).st_mode & 07777, 0600u) << joined(h_.lines());
    EXPECT_FALSE(hasStoredValue(report));
    EXPECT_EQ(testsupport::readAll(report), "private");
    EXPECT_EQ(linesWith(h_, QStringLiteral("WARNING! File attribute change failed: report.txt "),
                        QStringLiteral("no longer the entry the run changed"))
                  .size(),
              1)
        << joined(h_.lines());
}

// What the user puts at the name of a file whose modified time a date run changed.
struct DateCase {
    const char* name;
    std::function<void(const std::string&)> make;
};

class DateUndoTest : public ReusedNumberTest, public ::testing::WithParamInterface<DateCase> {};

TEST_P(DateUndoTest, TheDateUndoLeavesWhatTookTheNameAsItIs) {
    const std::string file = tree_ + "/a.txt";
    makeFile(file, "old", 0644);
    h_.loadFolder(tree_);
    testsupport::dateRun(h_.inputs, false);
    h_.run();
    ASSERT_EQ(h_.state.lastRunFileCount, 1) << joined(h_.lines());

    const bool reused = replaceKeepingNumber(file, [&] { GetParam().make(file); });
    if (!reused) {
        GTEST_SKIP() << "the file system gave the new entry another number this time";
    }
    const struct timespec theirs[2] = {{1'400'000'000, 11}, {1'400'000'000, 12}};
    ASSERT_EQ(::utimensat(AT_FDCWD, file.c_str(), theirs, AT_SYMLINK_NOFOLLOW), 0);
    ASSERT_TRUE(h_.undo());

    const struct stat now = statOf(file);
    EXPECT_EQ(now.st_mtim.tv_sec, 1'400'000'000) << joined(h_.lines());
    EXPECT_EQ(now.st_mtim.tv_nsec, 12);
    EXPECT_EQ(linesWith(h_, QStringLiteral("WARNING! Change File Modified Date Failed: a.txt"),
                        QStringLiteral("no longer the entry the run changed"))
                  .size(),
              1)
        << joined(h_.lines());
}

INSTANTIATE_TEST_SUITE_P(
    WhatTookTheName, DateUndoTest,
    ::testing::Values(DateCase{"NewFile",
                               [](const std::string& path) { makeFile(path, "new", 0644); }},
                      DateCase{"Link",
                               [](const std::string& path) {
                                   ASSERT_EQ(::symlink("elsewhere", path.c_str()), 0);
                               }}),
    [](const ::testing::TestParamInfo<DateCase>& info) { return std::string(info.param.name); });

// Replace "a" by "sub<\>a" made the folder sub; the user moved a.txt out, deleted sub and made
// a folder sub again, which got the old one's number.
TEST_F(ReusedNumberTest, TheUndoKeepsAFolderMadeAgainWhereTheRunMadeOne) {
    makeFile(tree_ + "/a.txt", "mine", 0644);
    h_.loadFolder(tree_);
    testsupport::replaceNames(h_.inputs, QStringLiteral("a"), QStringLiteral("sub<\\>a"), true);
    h_.run();
    const std::string sub = tree_ + "/sub";
    ASSERT_EQ(testsupport::readAll(sub + "/a.txt"), "mine") << joined(h_.lines());
    const std::string aside = reusing_.path() + "/aside.txt";
    ASSERT_EQ(std::rename((sub + "/a.txt").c_str(), aside.c_str()), 0);

    const bool reused =
        replaceKeepingNumber(sub, [&] { ASSERT_EQ(::mkdir(sub.c_str(), 0700), 0); });
    if (!reused) {
        GTEST_SKIP() << "the file system gave the new folder another number this time";
    }
    ASSERT_TRUE(h_.undo());

    EXPECT_TRUE(platform::fs::isDirectory(sub)) << joined(h_.lines());
    EXPECT_EQ(linesWith(h_, QStringLiteral("Deleted directory: "), QStringLiteral("sub")).size(), 0)
        << joined(h_.lines());
    EXPECT_EQ(linesWith(h_, QStringLiteral("WARNING: Failed to delete directory <"),
                        QStringLiteral("another folder than the one made there"))
                  .size(),
              1)
        << joined(h_.lines());
}

TEST_F(ReusedNumberTest, TheRenameUndoLeavesALinkPutAtTheNewName) {
    makeFile(tree_ + "/a.txt", "mine", 0644);
    h_.loadFolder(tree_);
    testsupport::replaceNames(h_.inputs, QStringLiteral("a"), QStringLiteral("b"), true);
    h_.run();
    const std::string renamed = tree_ + "/b.txt";
    ASSERT_EQ(testsupport::readAll(renamed), "mine") << joined(h_.lines());

    const bool reused = replaceKeepingNumber(
        renamed, [&] { ASSERT_EQ(::symlink("elsewhere", renamed.c_str()), 0); });
    if (!reused) {
        GTEST_SKIP() << "the file system gave the link another number this time";
    }
    ASSERT_TRUE(h_.undo());

    EXPECT_TRUE(S_ISLNK(statOf(renamed).st_mode)) << joined(h_.lines());
    EXPECT_FALSE(platform::fs::exists(tree_ + "/a.txt"));
    EXPECT_EQ(linesWith(h_, QStringLiteral("WARNING: Couldn't rename file <b.txt> as <a.txt> "),
                        QStringLiteral("no longer the entry the run renamed"))
                  .size(),
              1)
        << joined(h_.lines());
}

// ---- Another entry at the run's new name (any file system) ----------------------------------

class RenameUndoTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine::setErrorsLogged(false);
        tree_ = dir_.mkdir("tree");
    }

    TempDir dir_;
    DriverHarness h_;
    std::string tree_;
};

TEST_F(RenameUndoTest, ANewFolderOfTheUsersAtTheNewNameStays) {
    dir_.mkdir("tree/old");
    testsupport::writeFile(dir_, "tree/old/kept.txt", "run's");
    h_.loadFolder(tree_);
    h_.inputs.dirsTicked = true;
    h_.inputs.filesTicked = false;
    h_.buildRows();
    testsupport::replaceNames(h_.inputs, QStringLiteral("old"), QStringLiteral("new"), true);
    h_.run();
    ASSERT_EQ(testsupport::readAll(tree_ + "/new/kept.txt"), "run's") << joined(h_.lines());

    ASSERT_EQ(std::rename((tree_ + "/new").c_str(), (tree_ + "/moved").c_str()), 0);
    dir_.mkdir("tree/new");
    testsupport::writeFile(dir_, "tree/new/theirs.txt", "theirs");
    ASSERT_TRUE(h_.undo());

    EXPECT_EQ(testsupport::readAll(tree_ + "/new/theirs.txt"), "theirs") << joined(h_.lines());
    EXPECT_FALSE(platform::fs::exists(tree_ + "/old"));
    EXPECT_EQ(testsupport::readAll(tree_ + "/moved/kept.txt"), "run's");
    EXPECT_EQ(linesWith(h_, QStringLiteral("WARNING: Couldn't rename dir <new> as <old> "),
                        QStringLiteral("no longer the entry the run renamed"))
                  .size(),
              1)
        << joined(h_.lines());
}

TEST_F(RenameUndoTest, TwoSwappedFilesKeepTheirContents) {
    testsupport::writeFile(dir_, "tree/x1.jpg", "one");
    testsupport::writeFile(dir_, "tree/x2.jpg", "two");
    h_.loadFolder(tree_);
    testsupport::replaceNames(h_.inputs, QStringLiteral("x"), QStringLiteral("y"), true);
    h_.run();
    ASSERT_EQ(testsupport::readAll(tree_ + "/y1.jpg"), "one") << joined(h_.lines());

    const std::string one = tree_ + "/y1.jpg";
    const std::string two = tree_ + "/y2.jpg";
    const std::string between = tree_ + "/swap";
    ASSERT_EQ(std::rename(one.c_str(), between.c_str()), 0);
    ASSERT_EQ(std::rename(two.c_str(), one.c_str()), 0);
    ASSERT_EQ(std::rename(between.c_str(), two.c_str()), 0);
    ASSERT_TRUE(h_.undo());

    // Neither is the entry the run gave that name: both stay, none takes an old name.
    EXPECT_EQ(testsupport::readAll(one), "two") << joined(h_.lines());
    EXPECT_EQ(testsupport::readAll(two), "one");
    EXPECT_FALSE(platform::fs::exists(tree_ + "/x1.jpg"));
    EXPECT_FALSE(platform::fs::exists(tree_ + "/x2.jpg"));
    EXPECT_EQ(linesWith(h_, QStringLiteral("WARNING: Couldn't rename file <y"),
                        QStringLiteral("no longer the entry the run renamed"))
                  .size(),
              2)
        << joined(h_.lines());
}

// Replace "a" by "sub<\>a" moved a.txt into the new folder sub; the user moved sub away and
// made their own sub holding their own a.txt.
TEST_F(RenameUndoTest, AFileInTheUsersOwnFolderStaysThere) {
    testsupport::writeFile(dir_, "tree/a.txt", "mine");
    h_.loadFolder(tree_);
    testsupport::replaceNames(h_.inputs, QStringLiteral("a"), QStringLiteral("sub<\\>a"), true);
    h_.run();
    ASSERT_EQ(testsupport::readAll(tree_ + "/sub/a.txt"), "mine") << joined(h_.lines());

    ASSERT_EQ(std::rename((tree_ + "/sub").c_str(), (tree_ + "/moved").c_str()), 0);
    dir_.mkdir("tree/sub");
    testsupport::writeFile(dir_, "tree/sub/a.txt", "theirs");
    ASSERT_TRUE(h_.undo());

    EXPECT_EQ(testsupport::readAll(tree_ + "/sub/a.txt"), "theirs") << joined(h_.lines());
    EXPECT_FALSE(platform::fs::exists(tree_ + "/a.txt"));
    EXPECT_EQ(testsupport::readAll(tree_ + "/moved/a.txt"), "mine");
    EXPECT_EQ(linesWith(h_, QStringLiteral("WARNING: Couldn't rename file <sub/a.txt> as <a.txt> "),
                        QStringLiteral("no longer the entry the run renamed"))
                  .size(),
              1)
        << joined(h_.lines());
}

}  // namespace
