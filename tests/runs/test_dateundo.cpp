// The undo of a date run: the exact old times back, files that vanished, and entries that
// took the place of the files the run changed.
#include <gtest/gtest.h>

#include "tests/runs/dateruntest.h"

namespace dateruntests {
namespace {

TEST_F(DateRunTest, ReversalRestoresExactlyTheTimesTheRunChanged) {
    showFullPath_ = true;
    const std::string a = file("a.txt");
    const std::string b = file("b.txt");
    const pfs::FileTimes original = timesOf(a);
    // The created time is asked for too, but Linux cannot set it: the run changes the
    // modified time alone.
    run({q(a), q(b)}, dateOptions(true, false, true, true, true));
    ASSERT_EQ(state_.lastRunFileCount, 2);
    // Something reads the file after the run: its access time moves on, which no run did.
    const struct timespec later = at(QDate(2024, 1, 2), QTime(3, 4, 5), 6);
    ASSERT_TRUE(pfs::setFileTimes(a, nullptr, &later, nullptr).ok());
    const qsizetype runLogLines = logLines().size();

    revert();

    const pfs::FileTimes restored = timesOf(a);
    EXPECT_TRUE(same(restored.accessed, later)) << show(restored.accessed);
    EXPECT_TRUE(same(restored.modified, kOldModified)) << show(restored.modified);
    EXPECT_TRUE(same(restored.created, original.created));
    EXPECT_TRUE(same(timesOf(b).modified, kOldModified));

    const QString prefix = q(dir_.path() + "/");
    const QString expectedA = "File Modified Date Changed: " + prefix + "a.txt [" +
                              lineText(kNewDate, kNewTime) + "] --> [" +
                              lineText(kOldModifyDate, kOldModifyTime) + "]";
    // The files come back last to first, so a.txt is the second; one line each.
    ASSERT_EQ(undoReport_.lines.size(), 2) << joined(undoReport_.lines);
    EXPECT_EQ(undoReport_.lines[1], expectedA);
    ASSERT_EQ(logLines().size(), runLogLines + 2);
    EXPECT_EQ(logLines().last(), expectedA);
    EXPECT_EQ(undoReport_.filesLabel, "2 Files Changed.");
    EXPECT_EQ(undoReport_.warnings, 0);
    EXPECT_EQ(undoReport_.progressValue, 2);
}

TEST_F(DateRunTest, VanishedFilesShowWhatIsKnownOfThemselves) {
    const std::string first = file("first.txt");
    const std::string gone = dir_.file("gone.txt");
    const std::string folder = dir_.mkdir("folder");
    const std::string folderBefore = fullState(folder);
    const std::string last = file("last.txt");

    run({q(first), q(gone), q(folder), q(last)}, dateOptions(false, true, true, true, false));

    ASSERT_EQ(report_.lines.size(), 8);
    // Never the times of first.txt: "?" where the file's own part would stand.
    EXPECT_EQ(report_.lines[2].toStdString(),
              str("WARNING! Change File Accessed Date Failed: gone.txt [?] --> [" +
                  platform::shortDateText(kNewDate) + " ?] (the file no longer exists)"));
    EXPECT_EQ(report_.lines[3].toStdString(),
              str("WARNING! Change File Modified Date Failed: gone.txt [?] --> [" +
                  platform::shortDateText(kNewDate) + " ?] (the file no longer exists)"));
    // A directory is never touched.
    EXPECT_TRUE(report_.lines[4].endsWith("(it is a folder, not a file)"));
    EXPECT_EQ(fullState(folder), folderBefore);
    EXPECT_TRUE(report_.lines[7].startsWith("File Modified Date Changed: last.txt"));
    EXPECT_EQ(report_.warnings, 2);
    EXPECT_EQ(report_.filesLabel, "2 Files Changed.");
    EXPECT_EQ(report_.progressValue, 4);

    // Deleted after the run: the undo warns with "?" for its current times and goes on.
    std::filesystem::remove(first);
    revert();
    // Two lines a file: the run changed the accessed and the modified time.
    ASSERT_EQ(undoReport_.lines.size(), 4);
    EXPECT_TRUE(undoReport_.lines[1].startsWith("File Modified Date Changed: last.txt"));
    EXPECT_EQ(undoReport_.lines[2].toStdString(),
              str("WARNING! Change File Accessed Date Failed: first.txt [?] --> [" +
                  lineText(kOldAccessDate, kOldAccessTime) + "] (the file no longer exists)"));
    EXPECT_EQ(undoReport_.warnings, 1);
    EXPECT_EQ(undoReport_.filesLabel, "1 Files Changed.");
    EXPECT_TRUE(same(timesOf(last).modified, kOldModified));
}

// What stands at a name after the run may be another entry: the file moved aside and a link
// to it in its place, or a new file. The undo leaves either as it is and says so.
TEST_F(DateRunTest, TheReversalChangesOnlyTheFileTheRunChanged) {
    const std::string linked = file("linked.txt");
    const std::string replaced = file("replaced.txt");
    const std::string kept = file("kept.txt");
    run({q(linked), q(replaced), q(kept)}, dateOptions(false, true, true, true, true));
    ASSERT_EQ(state_.lastRunFileCount, 3);

    const std::string aside = dir_.file("aside.txt");
    ASSERT_EQ(std::rename(linked.c_str(), aside.c_str()), 0);
    ASSERT_EQ(::symlink("aside.txt", linked.c_str()), 0);
    const struct timespec linkTimes[2] = {{1'300'000'000, 7}, {1'300'000'000, 8}};
    ASSERT_EQ(::utimensat(AT_FDCWD, linked.c_str(), linkTimes, AT_SYMLINK_NOFOLLOW), 0);
    // Made while the old file still exists, so that it cannot be given the old one's inode.
    const std::string fresh = file("fresh.txt");
    ASSERT_EQ(std::rename(fresh.c_str(), replaced.c_str()), 0);
    const struct timespec newTimes[2] = {{1'350'000'000, 9}, {1'350'000'000, 10}};
    ASSERT_TRUE(pfs::setFileTimes(replaced, nullptr, &newTimes[0], &newTimes[1]).ok());
    const std::string linkBefore = linkState(linked);
    const std::string asideBefore = fullState(aside);
    const std::string replacedBefore = fullState(replaced);

    revert();

    EXPECT_EQ(linkState(linked), linkBefore);
    EXPECT_EQ(fullState(aside), asideBefore);
    EXPECT_EQ(fullState(replaced), replacedBefore);
    EXPECT_TRUE(same(timesOf(kept).modified, kOldModified));
    // kept.txt comes back (two lines); the others get a warning for each time, with "?" for the
    // unknown times of the file the run changed.
    ASSERT_EQ(undoReport_.lines.size(), 6) << joined(undoReport_.lines);
    for (const QString& line : undoReport_.lines.mid(2)) {
        EXPECT_TRUE(line.startsWith(QStringLiteral("WARNING! Change File ")) &&
                    line.contains(QStringLiteral(" [?] --> [")) &&
                    line.contains(QStringLiteral("no longer the entry the run changed")))
            << line.toStdString();
        // The reason names the entry by its whole path, as the run's own reasons do.
        EXPECT_TRUE(line.contains(q("\"" + linked + "\"")) ||
                    line.contains(q("\"" + replaced + "\"")))
            << line.toStdString();
    }
    EXPECT_EQ(undoReport_.warnings, 2);
    EXPECT_EQ(undoReport_.filesLabel, "1 Files Changed.");
}

}  // namespace
}  // namespace dateruntests
