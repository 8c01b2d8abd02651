// The attribute and date runs over lists long enough to be changed in blocks on several
// threads: every item is changed, reported, logged and journaled in list order as a short run
// does it one by one; a cancel ends the run after a block with nothing left unrecorded; and the
// undo puts everything back.
#include <gtest/gtest.h>

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QTime>

#include <fcntl.h>
#include <sys/stat.h>

#include <unistd.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "engine/log.h"
#include "platform/files/entryid.h"
#include "platform/files/filesystem.h"
#include "platform/process/stopsignals.h"
#include "runs/attributes/attribrun.h"
#include "runs/attributes/blockwalk.h"
#include "runs/attributes/daterun.h"
#include "runs/naming/executors.h"
#include "runs/naming/rename.h"
#include "runs/runstate.h"
#include "runs/undo/revert.h"
#include "tests/runs/runtestsupport.h"
#include "tests/support/tempdir.h"

namespace {

namespace pfs = platform::fs;

QString q(const std::string& text) {
    return QString::fromStdString(text);
}

struct timespec oldTime() {
    struct timespec t {};
    t.tv_sec = static_cast<time_t>(
        QDateTime(QDate(2019, 7, 14), QTime(6, 5, 4), Qt::LocalTime).toSecsSinceEpoch());
    t.tv_nsec = 123456789;
    return t;
}

// Lists of lines compare as one text, so a failure shows them readably.
std::string joined(const QStringList& lines) {
    return lines.join(QStringLiteral("\n")).toStdString();
}

bool same(const struct timespec& a, const struct timespec& b) {
    return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec;
}

class LongRunTest : public testing::Test {
protected:
    void SetUp() override { report_.state = &state_; }

    // `count` files named 0000.txt... in the folder `sub` (made when missing), with known
    // times; their full paths in list order.
    QStringList files(const std::string& sub, int count) {
        const std::string folder = dir_.path() + "/" + sub;
        if (!pfs::isDirectory(folder)) {
            dir_.mkdir(sub);
        }
        QStringList paths;
        const struct timespec old = oldTime();
        for (int i = 0; i < count; ++i) {
            char name[16];
            std::snprintf(name, sizeof name, "%04d.txt", i);
            const std::string path = dir_.write(sub + "/" + name, name);
            EXPECT_TRUE(pfs::setFileTimes(path, nullptr, &old, &old).ok());
            paths.append(q(path));
        }
        return paths;
    }

    runs::RunContext context(runs::RunReport& report) {
        return runs::RunContext{.state = state_, .report = report};
    }

    void dateRun(const QStringList& list) {
        runs::AttribOptions options;
        options.optAttrib = 1;
        options.chkDateModified = true;
        options.chkDateDate = true;
        options.dtDate = QDate(2011, 11, 11);
        options.chkDateTime = true;
        options.dtTime = QTime(13, 14, 15);
        runs::RunContext ctx = context(report_);
        const engine::RunLogSession session;  // as the run driver keeps log.txt open
        runs::setProgressMaximum(ctx, static_cast<int>(list.size()));
        runs::executeDate(ctx, list, options);
    }

    void attribRun(const QStringList& fileList, const QStringList& dirList) {
        runs::AttribOptions options;
        options.chkR = 1;
        options.chkH = 2;
        options.chkS = 2;
        options.chkA = 1;
        runs::RunContext ctx = context(report_);
        const engine::RunLogSession session;
        runs::setProgressMaximum(ctx, static_cast<int>(fileList.size() + dirList.size()));
        runs::executeAttrib(ctx, fileList, dirList, options);
    }

    void revert() {
        testsupport::RecordingReport undoReport;
        ASSERT_TRUE(testsupport::revertAttribOrDate(state_, undoReport));
    }

    static bool changed(const QString& path) {
        const auto times = pfs::fileTimes(path.toStdString());
        return times.ok() && !same(times.value().modified, oldTime());
    }

    // The journal's files, as "folder + old name", in record order.
    QStringList journaled() const {
        QStringList paths;
        for (qsizetype i = 0; i < state_.lastRunFileCount; ++i) {
            paths.append(state_.undoFiles[i].folder + state_.undoFiles[i].oldName);
        }
        return paths;
    }

    testsupport::TempDir dir_;
    testsupport::ProgramFolder program_;
    runs::RunState state_;
    testsupport::RecordingReport report_;
};

TEST_F(LongRunTest, ADateRunChangesReportsAndJournalsEveryFileInListOrder) {
    // More than a block in one folder, then another folder: three blocks.
    QStringList list = files("one", static_cast<int>(runs::kWalkBlock) + 40);
    list += files("two", 300);
    // One file vanishes before the run: its warning stands in its place.
    const QString gone = list[700];
    ASSERT_EQ(std::remove(gone.toStdString().c_str()), 0);

    dateRun(list);

    QStringList expected = list;
    expected.removeAt(700);
    EXPECT_EQ(joined(journaled()), joined(expected));
    EXPECT_EQ(state_.lastRunFileCount, expected.size());
    EXPECT_EQ(state_.warningCount, 1);
    EXPECT_EQ(report_.progressValue, list.size());
    ASSERT_EQ(report_.lines.size(), list.size());
    EXPECT_TRUE(
        report_.lines[700].startsWith("WARNING! Change File Modified Date Failed: 0700.txt"))
        << report_.lines[700].toStdString();
    // log.txt has every line of the run window, in its order.
    EXPECT_EQ(joined(program_.logLines()), joined(report_.lines));
    for (const QString& path : expected) {
        ASSERT_TRUE(changed(path)) << path.toStdString();
    }

    revert();
    for (const QString& path : expected) {
        ASSERT_FALSE(changed(path)) << path.toStdString();
    }
}

// Two names of one file (a hard link) in a run long enough for threads: the first name in the
// list is changed first, so its line and its record hold the file's old value and the undo
// puts that back, run after run. The names stand at the end of one take of the threads (64
// items) and at the start of the next, where another thread would reach the second name long
// before the first; the rounds repeat what a single one could get right by chance.
TEST_F(LongRunTest, TwoNamesOfOneFileChangeInListOrderWhateverTheThreads) {
    struct Case {
        const char* name;
        bool dates;
    };
    for (const Case& c : {Case{"date run", true}, Case{"attribute run", false}}) {
        SCOPED_TRACE(c.name);
        const std::string folder = c.dates ? "dates" : "attributes";
        const QStringList list = files(folder, 300);
        const std::string first = list[63].toStdString();
        const std::string second = list[64].toStdString();
        ASSERT_EQ(::unlink(second.c_str()), 0);
        ASSERT_EQ(::link(first.c_str(), second.c_str()), 0);
        QStringList firstLines;
        for (int round = 0; round < 12; ++round) {
            SCOPED_TRACE(round);
            state_ = runs::RunState();
            report_ = testsupport::RecordingReport();
            report_.state = &state_;
            if (c.dates) {
                dateRun(list);
                ASSERT_EQ(report_.lines.size(), list.size());
                // The first name finds the old time, as every other file does.
                QString expected = report_.lines[0];
                expected.replace(QStringLiteral("0000.txt"), QStringLiteral("0063.txt"));
                EXPECT_EQ(report_.lines[63], expected);
                EXPECT_NE(report_.lines[64].mid(report_.lines[64].indexOf(u'[')),
                          report_.lines[0].mid(report_.lines[0].indexOf(u'[')));
            } else {
                attribRun(list, {});
                // The second name finds the bits changed already: no line, no record.
                EXPECT_TRUE(journaled().contains(list[63]));
                EXPECT_FALSE(journaled().contains(list[64]));
            }
            if (round == 0) {
                firstLines = report_.lines;
            }
            EXPECT_EQ(joined(report_.lines), joined(firstLines));
            revert();
            struct stat st {};
            ASSERT_EQ(::stat(first.c_str(), &st), 0);
            if (c.dates) {
                EXPECT_FALSE(changed(list[63]));
            } else {
                EXPECT_NE(st.st_mode & 0200, 0u);
            }
            if (testing::Test::HasFailure()) {
                break;
            }
        }
    }
}

// A step that throws on a helper thread, against its promise: the walk joins its threads and
// the exception reaches the caller, instead of ending the program.
TEST_F(LongRunTest, AnExceptionOnAHelperThreadReachesTheCaller) {
    const std::thread::id walkThread = std::this_thread::get_id();
    std::atomic<bool> thrown{false};
    runs::BlockSteps steps;
    steps.folderOf = [](qsizetype) { return QStringView(u"/one/"); };
    steps.prepare = [](qsizetype, std::size_t, const QString&) {};
    steps.act = [&](std::size_t, std::size_t) {
        if (std::this_thread::get_id() != walkThread && !thrown.exchange(true)) {
            throw std::runtime_error("out of luck");
        }
        // The other takers stay busy a moment, so that a helper thread gets a take.
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    };
    steps.report = [](qsizetype, std::size_t) {};
    runs::RunContext ctx = context(report_);
    const qsizetype count = 2 * static_cast<qsizetype>(runs::kWalkBlock);
    EXPECT_THROW(runs::walkInBlocks(ctx, count, steps), std::runtime_error);
    EXPECT_TRUE(thrown.load());
}

TEST_F(LongRunTest, ACancelEndsTheRunAfterTheBlockWithEveryChangeRecorded) {
    const QStringList list = files("one", static_cast<int>(runs::kWalkBlock) * 3 + 10);
    report_.cancelAfter = 5;  // Cancel pressed early in the first block

    dateRun(list);

    // The second block was being changed while the first was reported: both were changed
    // before the cancel could take effect, and every change of them is on record; nothing
    // after them was touched.
    const qsizetype block = 2 * static_cast<qsizetype>(runs::kWalkBlock);
    EXPECT_EQ(state_.lastRunFileCount, block);
    EXPECT_EQ(joined(journaled()), joined(list.mid(0, block)));
    EXPECT_EQ(program_.logLines().size(), block);
    EXPECT_EQ(report_.progressValue, 5);
    for (qsizetype i = 0; i < list.size(); ++i) {
        ASSERT_EQ(changed(list[i]), i < block) << i;
    }

    revert();
    for (const QString& path : list) {
        ASSERT_FALSE(changed(path)) << path.toStdString();
    }
}

// A stop signal that came before the walk's first item (during the folder's read) changes
// nothing: neither the first item of a short walk nor the first block of a long one is acted
// on. In a process of its own: the signal stays recorded for the rest of the process.
TEST_F(LongRunTest, AStopSignalBeforeTheFirstItemChangesNothing) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const struct {
        const char* what;
        int count;
        bool date;
    } cases[] = {
        {"short-date", 5, true},
        {"long-date", static_cast<int>(runs::kWalkBlock) + 10, true},
        {"long-attributes", static_cast<int>(runs::kWalkBlock) + 10, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const QStringList list = files(c.what, c.count);
        const std::uint32_t before = pfs::attributes(list.front().toStdString()).valueOr(0);
        const auto child = [&] {
            platform::installStopSignals();
            std::raise(SIGTERM);
            if (c.date) {
                dateRun(list);
            } else {
                attribRun(list, {});
            }
            int touched = 0;
            for (const QString& path : list) {
                if (changed(path) || pfs::attributes(path.toStdString()).valueOr(0) != before) {
                    ++touched;
                }
            }
            const int logged = static_cast<int>(program_.logLines().size());
            std::fprintf(stderr, "touched %d counted %d logged %d\n", touched,
                         static_cast<int>(state_.filesRenamedCount), logged);
            std::exit(touched == 0 && state_.filesRenamedCount == 0 && logged == 0 ? 0 : 1);
        };
        EXPECT_EXIT(child(), ::testing::ExitedWithCode(0), "touched 0 counted 0 logged 0");
    }
}

// A walk lends an item the folder handle the item before it took, and checks only every few
// items that the folder is still in its place: a folder replaced meanwhile is refused from
// the next check on, and never is the folder that took its path lent instead.
TEST_F(LongRunTest, AWalkChecksItsFolderEverySoManyItemsAndRefusesOneReplaced) {
    dir_.mkdir("sub");
    const std::string subPath = dir_.path() + "/sub";
    pfs::FolderId subId;
    ASSERT_EQ(pfs::identify(AT_FDCWD, subPath.c_str(), 0, subId), 0);
    runs::RunContext ctx = context(report_);
    ctx.chosenFolder = q(dir_.path() + "/");
    ctx.folderRecheckEvery = 4;
    const QString sub = q(subPath + "/");
    const auto first = runs::itemFolder(ctx, sub, {});
    ASSERT_TRUE(first);
    EXPECT_EQ((*first)->id(), subId);
    ASSERT_EQ(::rename(subPath.c_str(), (subPath + "-moved").c_str()), 0);
    dir_.mkdir("sub");
    for (int item = 1; item < 4; ++item) {
        const auto lent = runs::itemFolder(ctx, sub, {});
        ASSERT_TRUE(lent) << item;
        EXPECT_EQ(*lent, *first) << item;
    }
    EXPECT_FALSE(runs::itemFolder(ctx, sub, {}));
    EXPECT_FALSE(runs::itemFolder(ctx, sub, {})) << "a folder refused once stays refused";

    // An item added with its folder's identity is compared with it every time.
    runs::RunContext fresh = context(report_);
    fresh.chosenFolder = ctx.chosenFolder;
    fresh.folderRecheckEvery = 4;
    pfs::FolderId now;
    ASSERT_EQ(pfs::identify(AT_FDCWD, subPath.c_str(), 0, now), 0);
    EXPECT_TRUE(runs::itemFolder(fresh, sub, now));
    EXPECT_FALSE(runs::itemFolder(fresh, sub, subId));
    EXPECT_TRUE(runs::itemFolder(fresh, sub, now));
}

TEST_F(LongRunTest, ASimulatedDateRunTouchesNothing) {
    const QStringList list = files("one", 400);
    state_.simulationMode = true;
    dateRun(list);
    EXPECT_EQ(report_.lines.size(), list.size());
    EXPECT_EQ(state_.lastRunFileCount, list.size());
    EXPECT_TRUE(program_.logLines().isEmpty());
    for (const QString& path : list) {
        ASSERT_FALSE(changed(path)) << path.toStdString();
    }
}

TEST_F(LongRunTest, AnAttributeRunChangesFilesAndFoldersInTheirOrderAndIsUndone) {
    const QStringList fileList = files("one", 600);
    QStringList dirList;
    for (int i = 0; i < 300; ++i) {
        dirList.append(q(dir_.mkdir("one/d" + std::to_string(1000 + i))));
    }

    attribRun(fileList, dirList);

    EXPECT_EQ(state_.lastRunFileCount, fileList.size());
    EXPECT_EQ(state_.lastRunDirCount, dirList.size());
    EXPECT_EQ(joined(journaled()), joined(fileList));
    // The folders are walked from the last up.
    for (qsizetype i = 0; i < dirList.size(); ++i) {
        const runs::DirUndoRecord& record = state_.undoDirs[i];
        ASSERT_EQ(record.folder + record.oldName, dirList[dirList.size() - 1 - i]) << i;
    }
    EXPECT_EQ(joined(program_.logLines()), joined(report_.lines));
    EXPECT_EQ(report_.lines.size(), fileList.size() + dirList.size());
    for (const QString& path : fileList) {
        struct stat st {};
        ASSERT_EQ(stat(path.toStdString().c_str(), &st), 0);
        ASSERT_EQ(st.st_mode & 0222, 0u) << path.toStdString();
    }

    revert();
    for (const QString& path : fileList) {
        struct stat st {};
        ASSERT_EQ(stat(path.toStdString().c_str(), &st), 0);
        ASSERT_NE(st.st_mode & 0200, 0u) << path.toStdString();
    }
    for (const QString& path : dirList) {
        const auto bits = pfs::attributes(path.toStdString());
        ASSERT_TRUE(bits.ok());
        ASSERT_EQ(bits.value() & runs::kAttribRunBits, 0u) << path.toStdString();
    }
}

// The identity each record keeps is the one the entry has after the run, whole: on a file
// system that keeps an entry's numbers through a change they are read once, before it, and
// only the file handle after; the undo tells a new entry at the name apart by exactly these.
TEST_F(LongRunTest, EveryRecordKeepsTheWholeIdentityTheChangeLeft) {
    const auto expectIdentities = [&](const char* run) {
        ASSERT_GT(state_.lastRunFileCount, 0) << run;
        for (qsizetype i = 0; i < state_.lastRunFileCount; ++i) {
            const runs::FileUndoRecord& record = state_.undoFiles[i];
            const std::string path = (record.folder + record.oldName).toStdString();
            pfs::EntryId now;
            ASSERT_EQ(pfs::identify(AT_FDCWD, path.c_str(), 0, now), 0) << path;
            const pfs::EntryId& kept = record.entryId;
            ASSERT_TRUE(kept.device == now.device && kept.inode == now.inode &&
                        kept.handle == now.handle && kept.birth == now.birth)
                << run << " " << path << " handle " << kept.handle << "/" << now.handle << " birth "
                << kept.birth << "/" << now.birth;
        }
    };
    const QStringList list = files("many", 300);
    attribRun(list, {});
    expectIdentities("attribute run");
    revert();
    state_ = runs::RunState();
    dateRun(list);
    expectIdentities("date run");
}

}  // namespace
