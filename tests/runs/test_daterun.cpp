// A date run: the times it changes and journals, its warnings, a simulation, a read-only file
// and Cancel.
#include <gtest/gtest.h>

#include "tests/runs/dateruntest.h"

namespace dateruntests {
namespace {

TEST_F(DateRunTest, ChangesOnlyTheChosenTimesAndJournalsExactValues) {
    struct Case {
        const char* name;
        bool accessed, modified, newDate, newTime;
        QString accessedShown;  // the new text of the line, empty when not chosen
        QString modifiedShown;
    };
    // both.txt changes only its modified time, to the new date and time. timeonly.txt changes only
    // its accessed time, to the new time on its own date. dateonly.txt changes both times to the
    // new date, each keeping its own time of day.
    const Case cases[] = {
        {"both.txt", false, true, true, true, {}, lineText(kNewDate, kNewTime)},
        {"timeonly.txt", true, false, false, true, lineText(kOldAccessDate, kNewTime), {}},
        {"dateonly.txt", true, true, true, false, lineText(kNewDate, kOldAccessTime),
         lineText(kNewDate, kOldModifyTime)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Fresh state and report for each case, so the counts, lines and undo records of one case
        // do not carry into the next. The log is not reset, hence logBefore.
        state_ = runs::RunState();
        report_ = RecordingReport();
        const std::string path = file(c.name);
        const pfs::FileTimes before = timesOf(path);
        const QStringList logBefore = logLines();
        const runs::AttribOptions options =
            dateOptions(false, c.accessed, c.modified, c.newDate, c.newTime);
        // The expected times come from the same dateChangeFrom and changedTime the run uses. The
        // checks below therefore test which times were changed and that each got the computed
        // value, not the arithmetic itself.
        const runs::DateChange change = runs::dateChangeFrom(options);

        run({q(path)}, options);

        const pfs::FileTimes after = timesOf(path);
        EXPECT_TRUE(same(after.accessed,
                         c.accessed ? runs::changedTime(kOldAccessed, change) : kOldAccessed))
            << show(after.accessed);
        EXPECT_TRUE(same(after.modified,
                         c.modified ? runs::changedTime(kOldModified, change) : kOldModified))
            << show(after.modified);
        // With no new time of day, the sub-second part must come through unchanged as well; this
        // is the value the check expects.
        if (c.accessed && !c.newTime) {
            EXPECT_EQ(after.accessed.tv_nsec, 123456789);  // its own time of day, exactly
        }

        // One line per chosen time, accessed before modified, each going from the file's own old
        // text to its new text.
        QStringList expected;
        if (c.accessed) {
            expected << "File Accessed Date Changed: " + q(c.name) + " [" +
                            lineText(kOldAccessDate, kOldAccessTime) + "] --> [" + c.accessedShown +
                            "]";
        }
        if (c.modified) {
            expected << "File Modified Date Changed: " + q(c.name) + " [" +
                            lineText(kOldModifyDate, kOldModifyTime) + "] --> [" + c.modifiedShown +
                            "]";
        }
        EXPECT_EQ(joined(report_.lines), joined(expected));
        // The run log receives the very same lines as the report, appended after what it already
        // held.
        EXPECT_EQ(joined(logLines().mid(logBefore.size())), joined(expected));
        EXPECT_EQ(report_.filesLabel, "1 Files Changed.");
        EXPECT_EQ(report_.dirsLabel, "0 Directories Changed.");
        EXPECT_EQ(report_.warnings, 0);
        // Both flags are set together with the counts for a one-file run.
        EXPECT_TRUE(state_.lastRunChangedAttributes);
        EXPECT_TRUE(state_.lastRunChangedDates);
        EXPECT_EQ(state_.lastRunFileCount, 1);
        EXPECT_EQ(state_.lastRunDirCount, 0);

        // All three previous times, as texts and exactly, whichever were changed.
        ASSERT_GE(state_.undoFiles.size(), 1);
        const runs::FileUndoRecord& record = state_.undoFiles[0];
        EXPECT_EQ(record.oldName, q(c.name));
        EXPECT_EQ(record.folder, q(dir_.path() + "/"));
        EXPECT_EQ(record.dates().oldAccessed, lineText(kOldAccessDate, kOldAccessTime));
        EXPECT_EQ(record.dates().oldModified, lineText(kOldModifyDate, kOldModifyTime));
        EXPECT_TRUE(same(record.dates().oldAccessedExact, kOldAccessed));
        EXPECT_TRUE(same(record.dates().oldModifiedExact, kOldModified));
        EXPECT_TRUE(same(record.dates().oldCreatedExact, before.created));
        // When the file system reports no creation time, the text is empty while the exact value
        // is still stored.
        EXPECT_EQ(record.dates().oldCreated,
                  before.hasCreated ? runs::fileTimeText(before.created) : QString());
        // A date run renames nothing and touches no attributes, so those parts of the record stay
        // empty.
        EXPECT_TRUE(record.newName.isEmpty());
        EXPECT_TRUE(record.attrib().oldAttribText.isEmpty());
    }
}

// Files of one run with their own times, shared or not with the file before: each line and
// each record gives the file's own old texts.
TEST_F(DateRunTest, EachFileOfARunShowsAndJournalsItsOwnOldTimes) {
    const struct timespec other = at(QDate(2001, 2, 3), QTime(4, 5, 6), 0);
    // c.txt takes the old access time as its modified time and d.txt the old modified time as its
    // access time. A run that reused the previous file's texts, or paired times by value, would
    // show a wrong old text.
    const struct {
        const char* name;
        const struct timespec* accessed;
        const struct timespec* modified;
    } files[] = {
        {"a.txt", &kOldAccessed, &kOldModified}, {"b.txt", &kOldAccessed, &kOldModified},
        {"c.txt", &other, &kOldAccessed},        {"d.txt", &kOldModified, &other},
        {"e.txt", &kOldAccessed, &kOldModified},
    };
    const auto text = [](const struct timespec& when) { return runs::fileTimeText(when); };
    QStringList paths;
    QStringList expected;
    for (const auto& f : files) {
        const std::string path = file(f.name);
        ASSERT_TRUE(pfs::setFileTimes(path, nullptr, f.accessed, f.modified).ok());
        paths << q(path);
        // Only the modified time is chosen, so there is one line per file, with the old text taken
        // from that file's own modified time.
        expected << "File Modified Date Changed: " + q(f.name) + " [" + text(*f.modified) +
                        "] --> [" + lineText(kNewDate, kNewTime) + "]";
    }

    run(paths, dateOptions(false, false, true, true, true));

    EXPECT_EQ(joined(report_.lines), joined(expected));
    // One record per file, in the order the files were selected.
    ASSERT_EQ(state_.undoFiles.size(), std::size(files));
    for (std::size_t i = 0; i < std::size(files); ++i) {
        SCOPED_TRACE(files[i].name);
        const runs::FileUndoRecord& record = state_.undoFiles[static_cast<qsizetype>(i)];
        EXPECT_EQ(record.oldName, q(files[i].name));
        EXPECT_EQ(record.dates().oldAccessed, text(*files[i].accessed));
        EXPECT_EQ(record.dates().oldModified, text(*files[i].modified));
    }
}

// Files one after another that agree to the second, or in all but one time, keep their own
// exact old times: the journal of each holds its own, and the undo gives each back its own.
TEST_F(DateRunTest, NeighboursAlikeToTheSecondKeepTheirOwnExactTimes) {
    // nextNano and nextAccess differ from the fixture times by one nanosecond only. So b.txt,
    // c.txt and d.txt agree with their predecessor to the second, and e.txt repeats a.txt after
    // them.
    const struct timespec nextNano = {kOldModified.tv_sec, kOldModified.tv_nsec + 1};
    const struct timespec nextAccess = {kOldAccessed.tv_sec, kOldAccessed.tv_nsec + 1};
    const struct {
        const char* name;
        struct timespec accessed;
        struct timespec modified;
    } files[] = {
        {"a.txt", kOldAccessed, kOldModified}, {"b.txt", kOldAccessed, kOldModified},
        {"c.txt", kOldAccessed, nextNano},     {"d.txt", nextAccess, nextNano},
        {"e.txt", kOldAccessed, kOldModified},
    };
    QStringList paths;
    for (const auto& f : files) {
        const std::string path = file(f.name);
        ASSERT_TRUE(pfs::setFileTimes(path, nullptr, &f.accessed, &f.modified).ok());
        paths << q(path);
    }

    run(paths, dateOptions(false, true, true, true, true));

    ASSERT_EQ(state_.lastRunFileCount, qsizetype(std::size(files)));
    for (std::size_t i = 0; i < std::size(files); ++i) {
        SCOPED_TRACE(files[i].name);
        const runs::DateUndo& dates = state_.undoFiles[static_cast<qsizetype>(i)].dates();
        // Each record must hold its own file's nanoseconds, not the value of the file before it
        // that agrees to the second.
        EXPECT_TRUE(same(dates.oldAccessedExact, files[i].accessed))
            << show(dates.oldAccessedExact);
        EXPECT_TRUE(same(dates.oldModifiedExact, files[i].modified))
            << show(dates.oldModifiedExact);
    }
    // After the undo every file has its own exact times again, one-nanosecond differences
    // included.
    revert();
    for (std::size_t i = 0; i < std::size(files); ++i) {
        SCOPED_TRACE(files[i].name);
        const pfs::FileTimes now = timesOf(paths[static_cast<qsizetype>(i)].toStdString());
        EXPECT_TRUE(same(now.accessed, files[i].accessed)) << show(now.accessed);
        EXPECT_TRUE(same(now.modified, files[i].modified)) << show(now.modified);
    }
}

TEST_F(DateRunTest, CreatedTimeIsAWarningWithItsReasonAndTheOthersStillChange) {
    const std::string both = file("both.txt");
    const std::string only = file("only.txt");
    // The created time is asked for along with the modified time. Here the created change always
    // fails with a warning, while the modified time still changes.
    const runs::AttribOptions createdAndModified = dateOptions(true, false, true, true, true);
    run({q(both)}, createdAndModified);

    EXPECT_TRUE(same(timesOf(both).modified, at(kNewDate, kNewTime, 0)));
    // The created warning comes first, then the modified line. The file still counts as changed
    // because its modified time moved.
    ASSERT_EQ(report_.lines.size(), 2);
    EXPECT_TRUE(report_.lines[0].startsWith("WARNING! Change File Created Date Failed: both.txt ["))
        << report_.lines[0].toStdString();
    EXPECT_TRUE(report_.lines[0].contains("creation time")) << report_.lines[0].toStdString();
    EXPECT_TRUE(report_.lines[1].startsWith("File Modified Date Changed: both.txt ["));
    EXPECT_EQ(report_.warnings, 1);
    EXPECT_EQ(report_.filesLabel, "1 Files Changed.");
    EXPECT_EQ(state_.lastRunFileCount, 1);

    // Only the created time asked: nothing changed, so no count and no record.
    state_ = runs::RunState();
    report_ = RecordingReport();
    const std::string before = fullState(only);
    // Created alone leaves no other time to change: the file stays exactly as it was and is not
    // counted, yet the warning is still reported.
    run({q(only)}, dateOptions(true, false, false, true, true));
    EXPECT_EQ(fullState(only), before);
    ASSERT_EQ(report_.lines.size(), 1);
    EXPECT_TRUE(report_.lines[0].startsWith("WARNING! Change File Created Date Failed: only.txt"));
    EXPECT_EQ(report_.warnings, 1);
    EXPECT_EQ(report_.filesLabel, "0 Files Changed.");
    EXPECT_EQ(state_.lastRunFileCount, 0);
}

TEST_F(DateRunTest, SimulationTouchesNothingButShowsAndJournalsLikeARun) {
    const std::string plain = file("plain.txt");
    const std::string guarded = file("guarded.txt");
    // A read-only, hidden file: its attributes are not cleared and restored around anything.
    ASSERT_TRUE(pfs::setAttributes(guarded, pfs::ReadOnly | pfs::Hidden).ok());
    const std::string plainBefore = fullState(plain);
    const std::string guardedBefore = fullState(guarded);
    // Set on the shared state before the run, which reads it from there.
    state_.simulationMode = true;

    // Created, accessed and modified with a new date only gives three lines per file, the created
    // warning first. That makes six lines and two warnings for the two files.
    run({q(plain), q(guarded)}, dateOptions(true, true, true, true, false));

    EXPECT_EQ(fullState(plain), plainBefore);
    EXPECT_EQ(fullState(guarded), guardedBefore);
    // A simulation adds nothing to the log, although the report gets every line a real run would.
    EXPECT_TRUE(logLines().isEmpty());
    ASSERT_EQ(report_.lines.size(), 6);
    EXPECT_TRUE(report_.lines[0].startsWith("WARNING! Change File Created Date Failed: plain.txt"));
    EXPECT_EQ(
        report_.lines[1].toStdString(),
        str("File Accessed Date Changed: plain.txt [" + lineText(kOldAccessDate, kOldAccessTime) +
            "] --> [" + lineText(kNewDate, kOldAccessTime) + "]"));
    EXPECT_EQ(
        report_.lines[5].toStdString(),
        str("File Modified Date Changed: guarded.txt [" + lineText(kOldModifyDate, kOldModifyTime) +
            "] --> [" + lineText(kNewDate, kOldModifyTime) + "]"));
    EXPECT_EQ(report_.filesLabel, "2 Files Changed.");
    EXPECT_EQ(report_.warnings, 2);
    EXPECT_EQ(state_.lastRunFileCount, 2);
    // QList::value yields a default record for an index out of range, so a missing second record
    // fails here instead of crashing. Even in a simulation the record keeps the exact old modified
    // time.
    EXPECT_TRUE(same(state_.undoFiles.value(1).dates().oldModifiedExact, kOldModified));
}

TEST_F(DateRunTest, ReadOnlyFileGetsItsTimesAndKeepsItsAttributes) {
    const std::string path = file("guarded.txt");
    ASSERT_TRUE(pfs::setAttributes(path, pfs::ReadOnly | pfs::System).ok());
    // st_mode is taken before the run, so any permission the run changes to reach the file's times
    // must be back afterwards.
    struct stat before {};
    ASSERT_EQ(stat(path.c_str(), &before), 0);
    const auto attributesBefore = pfs::attributes(path).valueOr(0);

    run({q(path)}, dateOptions(false, false, true, true, true));

    EXPECT_TRUE(same(timesOf(path).modified, at(kNewDate, kNewTime, 0)));
    struct stat after {};
    ASSERT_EQ(stat(path.c_str(), &after), 0);
    EXPECT_EQ(after.st_mode, before.st_mode);
    EXPECT_EQ(pfs::attributes(path).valueOr(0), attributesBefore);
    EXPECT_EQ(report_.warnings, 0);
}

TEST_F(DateRunTest, CancelEndsTheRunAfterTheCurrentFile) {
    QStringList files;
    for (const char* name : {"a", "b", "c", "d"}) {
        files.append(q(file(name)));
    }
    // The report asks to cancel after the first file. With a new time only on the modified time, a
    // and b must end with new times, c and d keep kOldModified, two files are counted and progress
    // stops at 1.
    report_.cancelAfter = 1;
    run(files, dateOptions(false, false, true, false, true));
    EXPECT_FALSE(same(timesOf(dir_.file("a")).modified, kOldModified));
    EXPECT_FALSE(same(timesOf(dir_.file("b")).modified, kOldModified));
    EXPECT_TRUE(same(timesOf(dir_.file("c")).modified, kOldModified));
    EXPECT_EQ(state_.lastRunFileCount, 2);
    EXPECT_EQ(report_.progressValue, 1);
}

}  // namespace
}  // namespace dateruntests
