#include <gtest/gtest.h>

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QTime>

#include <fcntl.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

#include "platform/files/dosattrib.h"
#include "platform/files/filesystem.h"
#include "platform/text/localetext.h"
#include "runs/attributes/attribrun.h"
#include "runs/attributes/daterun.h"
#include "runs/naming/executors.h"
#include "runs/naming/rename.h"
#include "runs/runreport.h"
#include "runs/runstate.h"
#include "runs/undo/revert.h"
#include "tests/runs/runtestsupport.h"
#include "tests/support/tempdir.h"

namespace {

namespace pfs = platform::fs;

// Lists of lines compare as one text, so a failure shows them readably.
std::string str(const QString& text) {
    return text.toStdString();
}
std::string joined(const QStringList& lines) {
    return lines.join(QStringLiteral("\n")).toStdString();
}

using testsupport::RecordingReport;

struct timespec at(const QDate& date, const QTime& time, long nanoseconds) {
    struct timespec result {};
    result.tv_sec = static_cast<time_t>(QDateTime(date, time, Qt::LocalTime).toSecsSinceEpoch());
    result.tv_nsec = nanoseconds;
    return result;
}

bool same(const struct timespec& a, const struct timespec& b) {
    return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec;
}

std::string show(const struct timespec& t) {
    return std::to_string(t.tv_sec) + "." + std::to_string(t.tv_nsec);
}

// The text the lines show for a time: short date, blank, long time.
QString lineText(const QDate& date, const QTime& time) {
    return platform::shortDateText(date) + " " + platform::longTimeText(time);
}

QString q(const std::string& s) {
    return QString::fromStdString(s);
}

pfs::FileTimes timesOf(const std::string& path) {
    const auto times = pfs::fileTimes(path);
    EXPECT_TRUE(times.ok()) << times.reason();
    return times.valueOr({});
}

// Everything stat and the stored attributes tell about a file, to compare before and after.
std::string fullState(const std::string& path) {
    struct statx sx {};
    EXPECT_EQ(statx(AT_FDCWD, path.c_str(), 0, STATX_ALL, &sx), 0);
    char blob[512];
    const ssize_t length = getxattr(path.c_str(), pfs::kDosAttributeName, blob, sizeof blob);
    auto stamp = [](const struct statx_timestamp& t) {
        return std::to_string(t.tv_sec) + "." + std::to_string(t.tv_nsec);
    };
    return std::to_string(sx.stx_mode) + " " + std::to_string(sx.stx_uid) + " " +
           std::to_string(sx.stx_size) + " a" + stamp(sx.stx_atime) + " m" + stamp(sx.stx_mtime) +
           " c" + stamp(sx.stx_ctime) + " b" + stamp(sx.stx_btime) + " x" +
           (length < 0 ? std::string("-") : std::string(blob, size_t(length)));
}

// The times of a link itself.
std::string linkState(const std::string& path) {
    struct stat st {};
    EXPECT_EQ(::lstat(path.c_str(), &st), 0);
    return std::to_string(st.st_atim.tv_sec) + "." + std::to_string(st.st_atim.tv_nsec) + " " +
           std::to_string(st.st_mtim.tv_sec) + "." + std::to_string(st.st_mtim.tv_nsec);
}

// Known starting times with odd nanoseconds.
const QDate kOldAccessDate(2019, 7, 14);
const QTime kOldAccessTime(6, 5, 4);
const QDate kOldModifyDate(2020, 2, 29);
const QTime kOldModifyTime(23, 58, 57);
const struct timespec kOldAccessed = at(kOldAccessDate, kOldAccessTime, 123456789);
const struct timespec kOldModified = at(kOldModifyDate, kOldModifyTime, 987654321);

const QDate kNewDate(2011, 11, 11);
const QTime kNewTime(13, 14, 15);

runs::AttribOptions dateOptions(bool created, bool accessed, bool modified, bool newDate,
                                bool newTime) {
    runs::AttribOptions options;
    options.optAttrib = 1;
    options.chkDateCreated = created;
    options.chkDateAccessed = accessed;
    options.chkDateModified = modified;
    options.chkDateDate = newDate;
    options.dtDate = kNewDate;
    options.chkDateTime = newTime;
    options.dtTime = QTime(13, 14, 15, 999);  // a picker's milliseconds are never used
    return options;
}

class DateRunTest : public testing::Test {
protected:
    void SetUp() override { report_.state = &state_; }

    std::string file(const std::string& name) {
        const std::string path = dir_.write(name, name);
        const auto status = pfs::setFileTimes(path, nullptr, &kOldAccessed, &kOldModified);
        EXPECT_TRUE(status.ok()) << status.reason();
        return path;
    }

    QStringList logLines() const {
        const QString text =
            QString::fromStdString(testsupport::readAll(program_.dir().file("log.txt")));
        QStringList messages;
        for (const QString& line : text.split("\r\n", Qt::SkipEmptyParts)) {
            messages.append(line.mid(line.indexOf(") ") + 2));
        }
        return messages;
    }

    void run(const QStringList& files, const runs::AttribOptions& options) {
        runs::RunContext ctx{.state = state_, .report = report_, .showFullPath = showFullPath_};
        runs::setProgressMaximum(ctx, static_cast<int>(files.size()));
        runs::executeDate(ctx, files, options);
    }

    void revert() {
        ASSERT_TRUE(testsupport::revertAttribOrDate(state_, undoReport_, showFullPath_));
    }

    testsupport::TempDir dir_;
    testsupport::ProgramFolder program_;
    runs::RunState state_;
    RecordingReport report_;
    RecordingReport undoReport_;
    bool showFullPath_ = false;
};

TEST(FileDates, ChangedTimeReplacesOnlyTheChosenParts) {
    const struct timespec old = at(QDate(2021, 3, 4), QTime(10, 20, 30), 123456789);
    struct Case {
        bool date;
        bool time;
        struct timespec expected;
    };
    const Case cases[] = {
        // A kept time of day keeps its fraction of a second; a new one has none.
        {true, false, at(kNewDate, QTime(10, 20, 30), 123456789)},
        {false, true, at(QDate(2021, 3, 4), kNewTime, 0)},
        {true, true, at(kNewDate, kNewTime, 0)},
    };
    for (const Case& c : cases) {
        const runs::DateChange change =
            runs::dateChangeFrom(dateOptions(false, false, true, c.date, c.time));
        const struct timespec result = runs::changedTime(old, change);
        EXPECT_TRUE(same(result, c.expected))
            << c.date << c.time << " " << show(result) << " != " << show(c.expected);
        // A run works the instant out once; each time it changes comes out the same.
        const runs::DateChange once = runs::withInstant(platform::LocalClock(), change);
        EXPECT_EQ(once.instant.has_value(), c.date && c.time);
        EXPECT_TRUE(same(runs::changedTime(old, once), c.expected)) << c.date << c.time;
    }
}

// A local time that a change of offset skipped, asked as a new date and time or reached by a
// new date that keeps the file's time of day: it lands as far past the gap as it lies inside
// it, whether the gap is an hour, falls at midnight, or is a whole day.
TEST(FileDates, ATimeInADaylightSavingGapMovesPastIt) {
    struct Case {
        const char* zone;
        QDate date;
        QTime time;
        QDate landsOn;
        QTime landsAt;
    };
    const Case cases[] = {
        // 02:30 did not exist on 14 March 2021: the clocks went from 02:00 to 03:00.
        {"America/New_York", QDate(2021, 3, 14), QTime(2, 30), QDate(2021, 3, 14), QTime(3, 30)},
        // The clocks went from 00:00 to 01:00: the day has no midnight.
        {"America/Sao_Paulo", QDate(2018, 11, 4), QTime(0, 30), QDate(2018, 11, 4), QTime(1, 30)},
        // Samoa went from 29 December 2011 straight to the 31st.
        {"Pacific/Apia", QDate(2011, 12, 30), QTime(12, 0), QDate(2011, 12, 31), QTime(12, 0)},
    };
    const char* saved = std::getenv("TZ");
    const std::string savedZone = saved != nullptr ? saved : "";
    for (const Case& c : cases) {
        if (!std::filesystem::exists(std::string("/usr/share/zoneinfo/") + c.zone)) {
            continue;
        }
        setenv("TZ", c.zone, 1);
        tzset();
        const platform::LocalClock clock;
        runs::DateChange both;
        both.modified = true;
        both.date = c.date;
        both.time = c.time;
        runs::DateChange dateOnly;
        dateOnly.modified = true;
        dateOnly.date = c.date;
        const struct timespec old = at(QDate(2020, 1, 1), c.time, 250);
        const struct timespec results[] = {
            runs::changedTime(clock, at(QDate(2020, 1, 1), QTime(), 0), both),
            runs::changedTime(clock, {}, runs::withInstant(clock, both)),
            runs::changedTime(clock, old, dateOnly),
        };
        for (const struct timespec& result : results) {
            const QDateTime local = QDateTime::fromSecsSinceEpoch(result.tv_sec, Qt::LocalTime);
            EXPECT_EQ(str(local.date().toString(Qt::ISODate) + " " + local.time().toString()),
                      str(c.landsOn.toString(Qt::ISODate) + " " + c.landsAt.toString()))
                << c.zone;
        }
        EXPECT_EQ(results[2].tv_nsec, 250) << c.zone;
    }
    if (saved != nullptr) {
        setenv("TZ", savedZone.c_str(), 1);
    } else {
        unsetenv("TZ");
    }
    tzset();
}

// A file system stores a time as asked or at its limit and grain alike for all its files, so
// only the very times another file of it took as asked are taken as stored without a look.
TEST(FileDates, TimesTakenAsAskedOnceAreTakenAsAskedOnlyForTheSameAsk) {
    runs::DateChange both;
    both.accessed = true;
    both.modified = true;
    runs::DateChange modifiedOnly;
    modifiedOnly.modified = true;
    const auto times = [](time_t accessed, time_t modified, long nanoseconds = 0) {
        pfs::FileTimes result;
        result.accessed = {accessed, nanoseconds};
        result.modified = {modified, nanoseconds};
        return result;
    };
    const pfs::FileTimes asked = times(1589723110, 1589723110);
    const time_t past2038 = time_t{1} << 32;
    struct Case {
        const char* what;
        runs::DateChange remembered;
        pfs::FileTimes rememberedTimes;
        bool asAsked;
        std::uint64_t device;
        runs::DateChange change;
        pfs::FileTimes now;
        bool expected;
    } const cases[] = {
        {"the same times on the same file system", both, asked, true, 7, both, asked, true},
        {"stored otherwise than asked", both, asked, false, 7, both, asked, false},
        {"another file system", both, asked, true, 8, both, asked, false},
        {"another modified time", both, asked, true, 7, both, times(1589723110, 1589723111), false},
        {"another fraction of a second", both, asked, true, 7, both,
         times(1589723110, 1589723110, 5), false},
        {"an accessed time not chosen", modifiedOnly, asked, true, 7, modifiedOnly,
         times(1, 1589723110), true},
        {"past the 32-bit seconds", both, times(past2038, past2038), true, 7, both,
         times(past2038, past2038), false},
        {"before the 32-bit seconds", both, times(-past2038, -past2038), true, 7, both,
         times(-past2038, -past2038), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        runs::HeldTimes held;
        EXPECT_FALSE(held.storedAsAsked(7, c.now, c.change)) << "nothing remembered yet";
        held.remember(7, c.rememberedTimes, c.remembered, c.asAsked);
        EXPECT_EQ(held.storedAsAsked(c.device, c.now, c.change), c.expected);
    }
}

TEST_F(DateRunTest, ChangesOnlyTheChosenTimesAndJournalsExactValues) {
    struct Case {
        const char* name;
        bool accessed, modified, newDate, newTime;
        QString accessedShown;  // the new text of the line, empty when not chosen
        QString modifiedShown;
    };
    const Case cases[] = {
        {"both.txt", false, true, true, true, {}, lineText(kNewDate, kNewTime)},
        {"timeonly.txt", true, false, false, true, lineText(kOldAccessDate, kNewTime), {}},
        {"dateonly.txt", true, true, true, false, lineText(kNewDate, kOldAccessTime),
         lineText(kNewDate, kOldModifyTime)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        state_ = runs::RunState();
        report_ = RecordingReport();
        const std::string path = file(c.name);
        const pfs::FileTimes before = timesOf(path);
        const QStringList logBefore = logLines();
        const runs::AttribOptions options =
            dateOptions(false, c.accessed, c.modified, c.newDate, c.newTime);
        const runs::DateChange change = runs::dateChangeFrom(options);

        run({q(path)}, options);

        const pfs::FileTimes after = timesOf(path);
        EXPECT_TRUE(same(after.accessed,
                         c.accessed ? runs::changedTime(kOldAccessed, change) : kOldAccessed))
            << show(after.accessed);
        EXPECT_TRUE(same(after.modified,
                         c.modified ? runs::changedTime(kOldModified, change) : kOldModified))
            << show(after.modified);
        if (c.accessed && !c.newTime) {
            EXPECT_EQ(after.accessed.tv_nsec, 123456789);  // its own time of day, exactly
        }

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
        EXPECT_EQ(joined(logLines().mid(logBefore.size())), joined(expected));
        EXPECT_EQ(report_.filesLabel, "1 Files Changed.");
        EXPECT_EQ(report_.dirsLabel, "0 Directories Changed.");
        EXPECT_EQ(report_.warnings, 0);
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
        EXPECT_EQ(record.dates().oldCreated,
                  before.hasCreated ? runs::fileTimeText(before.created) : QString());
        EXPECT_TRUE(record.newName.isEmpty());
        EXPECT_TRUE(record.attrib().oldAttribText.isEmpty());
    }
}

// Files of one run with their own times, shared or not with the file before: each line and
// each record gives the file's own old texts.
TEST_F(DateRunTest, EachFileOfARunShowsAndJournalsItsOwnOldTimes) {
    const struct timespec other = at(QDate(2001, 2, 3), QTime(4, 5, 6), 0);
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
        expected << "File Modified Date Changed: " + q(f.name) + " [" + text(*f.modified) +
                        "] --> [" + lineText(kNewDate, kNewTime) + "]";
    }

    run(paths, dateOptions(false, false, true, true, true));

    EXPECT_EQ(joined(report_.lines), joined(expected));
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
        EXPECT_TRUE(same(dates.oldAccessedExact, files[i].accessed))
            << show(dates.oldAccessedExact);
        EXPECT_TRUE(same(dates.oldModifiedExact, files[i].modified))
            << show(dates.oldModifiedExact);
    }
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
    const runs::AttribOptions createdAndModified = dateOptions(true, false, true, true, true);
    run({q(both)}, createdAndModified);

    EXPECT_TRUE(same(timesOf(both).modified, at(kNewDate, kNewTime, 0)));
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
    state_.simulationMode = true;

    run({q(plain), q(guarded)}, dateOptions(true, true, true, true, false));

    EXPECT_EQ(fullState(plain), plainBefore);
    EXPECT_EQ(fullState(guarded), guardedBefore);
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
    EXPECT_TRUE(same(state_.undoFiles.value(1).dates().oldModifiedExact, kOldModified));
}

TEST_F(DateRunTest, ReadOnlyFileGetsItsTimesAndKeepsItsAttributes) {
    const std::string path = file("guarded.txt");
    ASSERT_TRUE(pfs::setAttributes(path, pfs::ReadOnly | pfs::System).ok());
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

// A date the picker offers but the file system cannot hold (ext4 keeps no time before
// December 1901, nor after 2446): the kernel stores its nearest limit without a word. The lines
// show the time the file has, never the one it could not take, and the undo puts the old one
// back.
TEST_F(DateRunTest, ATimeTheFileSystemCannotHoldIsShownAsTheFileHasIt) {
    const std::string path = file("old.txt");
    const QDate farDates[] = {QDate(1850, 1, 1), QDate(9999, 12, 31)};
    // Where the file system holds them (tmpfs, btrfs), there is nothing to show.
    for (const QDate& far : farDates) {
        const struct timespec probe = at(far, QTime(12, 0), 0);
        ASSERT_TRUE(pfs::setFileTimes(path, nullptr, nullptr, &probe).ok());
        if (same(timesOf(path).modified, probe)) {
            GTEST_SKIP() << "the file system holds " << show(probe);
        }
    }
    // One file alone, and files enough for the run to take them a block at a time, where the
    // files after the first are asked the very same times.
    std::vector<std::string> many;
    for (int i = 0; i < 300; ++i) {
        many.push_back(str(QStringLiteral("f%1.txt").arg(i, 3, 10, QLatin1Char('0'))));
        file(many.back());
    }
    const platform::LocalClock clock;
    const std::vector<std::string> groups[] = {{"old.txt"}, many};
    for (const std::vector<std::string>& group : groups) {
        const std::vector<std::string>* names = &group;
        for (const QDate& far : farDates) {
            SCOPED_TRACE(str(far.toString(Qt::ISODate)) +
                         ", files: " + std::to_string(names->size()));
            QStringList paths;
            for (const std::string& name : *names) {
                ASSERT_TRUE(
                    pfs::setFileTimes(dir_.file(name), nullptr, &kOldAccessed, &kOldModified).ok());
                paths << q(dir_.file(name));
            }
            state_ = runs::RunState();
            report_ = RecordingReport();
            report_.state = &state_;
            undoReport_ = RecordingReport();
            runs::AttribOptions options = dateOptions(false, true, true, true, true);
            options.dtDate = far;

            run(paths, options);

            const pfs::FileTimes held = timesOf(dir_.file(names->front()));
            ASSERT_FALSE(same(held.modified, at(far, kNewTime, 0)));
            QStringList expected;
            for (const std::string& name : *names) {
                expected << "File Accessed Date Changed: " + q(name) + " [" +
                                lineText(kOldAccessDate, kOldAccessTime) + "] --> [" +
                                runs::fileTimeText(clock, held.accessed) + "]"
                         << "File Modified Date Changed: " + q(name) + " [" +
                                lineText(kOldModifyDate, kOldModifyTime) + "] --> [" +
                                runs::fileTimeText(clock, held.modified) + "]";
            }
            // The first line that differs, rather than six hundred lines.
            ASSERT_EQ(report_.lines.size(), expected.size()) << joined(report_.lines);
            for (qsizetype i = 0; i < expected.size(); ++i) {
                ASSERT_EQ(report_.lines[i], expected[i]) << "line " << i;
            }
            EXPECT_EQ(state_.lastRunFileCount, static_cast<int>(names->size()));

            revert();

            for (const std::string& name : *names) {
                EXPECT_TRUE(same(timesOf(dir_.file(name)).accessed, kOldAccessed)) << name;
                EXPECT_TRUE(same(timesOf(dir_.file(name)).modified, kOldModified)) << name;
            }
            EXPECT_EQ(undoReport_.warnings, 0) << joined(undoReport_.lines);
        }
    }
}

// A time beyond any calendar date (tmpfs and btrfs hold any 64-bit second, and other programs
// write such times) has no date nor time of day of its own to keep: a run that would keep one
// of them changes nothing of that file and says why, and no line shows an empty old time.
TEST_F(DateRunTest, ATimeBeyondTheCalendarKeepsNothingItDoesNotHave) {
    const std::string disk = dir_.mkdir("disk");
    if (::mount("tmpfs", disk.c_str(), "tmpfs", 0, "size=1m") != 0) {
        GTEST_SKIP() << "cannot mount a tmpfs here";
    }
    struct Unmount {
        std::string path;
        ~Unmount() { ::umount2(path.c_str(), MNT_DETACH); }
    } unmount{disk};
    const std::string path = disk + "/far.txt";
    dir_.write("disk/far.txt", "far");
    struct timespec far {};
    far.tv_sec = 100000000000000000;  // some three thousand million years from now
    far.tv_nsec = 5;
    ASSERT_TRUE(pfs::setFileTimes(path, nullptr, &kOldAccessed, &far).ok());
    ASSERT_TRUE(same(timesOf(path).modified, far)) << "the file system does not hold it";

    for (const bool newDate : {false, true}) {
        SCOPED_TRACE(newDate ? "a new date" : "a new time");
        state_ = runs::RunState();
        report_ = RecordingReport();
        report_.state = &state_;
        run({q(path)}, dateOptions(false, true, true, newDate, !newDate));

        EXPECT_TRUE(same(timesOf(path).modified, far)) << show(timesOf(path).modified);
        EXPECT_TRUE(same(timesOf(path).accessed, kOldAccessed));
        EXPECT_EQ(state_.lastRunFileCount, 0);
        EXPECT_EQ(report_.warnings, 1);
        ASSERT_EQ(report_.lines.size(), 2) << joined(report_.lines);
        EXPECT_TRUE(report_.lines[0].startsWith("WARNING! Change File Accessed Date Failed: "))
            << joined(report_.lines);
        EXPECT_TRUE(report_.lines[1].startsWith(
            "WARNING! Change File Modified Date Failed: far.txt [?] --> ["))
            << joined(report_.lines);
        EXPECT_TRUE(report_.lines[1].contains("modified time")) << joined(report_.lines);
    }
    EXPECT_EQ(str(runs::fileTimeText(far)), "?");
}

// A new time of day that the clocks skipped that day: the file lands past the gap, and the
// line says where, not the time that never was.
TEST_F(DateRunTest, ATimeMovedPastADaylightSavingGapIsShownWhereItLanded) {
    if (!std::filesystem::exists("/usr/share/zoneinfo/America/New_York")) {
        GTEST_SKIP() << "no time-zone data";
    }
    struct Zone {
        std::string saved;
        bool had = false;
        Zone() {
            if (const char* old = std::getenv("TZ")) {
                saved = old;
                had = true;
            }
            setenv("TZ", "America/New_York", 1);
            tzset();
        }
        ~Zone() {
            if (had) {
                setenv("TZ", saved.c_str(), 1);
            } else {
                unsetenv("TZ");
            }
            tzset();
        }
    } zone;
    const std::string path = dir_.write("gap.txt", "gap");
    // 02:30 did not exist on 14 March 2021 there: the clocks went from 02:00 to 03:00.
    const QDate day(2021, 3, 14);
    const struct timespec onTheDay = at(day, QTime(9, 0), 0);
    struct Case {
        const char* what;
        bool newDate;
    };
    for (const Case& c : {Case{"a new date and time", true}, Case{"a new time alone", false}}) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(pfs::setFileTimes(path, nullptr, nullptr, &onTheDay).ok());
        report_ = RecordingReport();
        runs::AttribOptions options = dateOptions(false, false, true, c.newDate, true);
        options.dtDate = day;
        options.dtTime = QTime(2, 30);

        run({q(path)}, options);

        EXPECT_TRUE(same(timesOf(path).modified, at(day, QTime(3, 30), 0)))
            << show(timesOf(path).modified);
        EXPECT_EQ(joined(report_.lines),
                  str("File Modified Date Changed: gap.txt [" + lineText(day, QTime(9, 0)) +
                      "] --> [" + lineText(day, QTime(3, 30)) + "]"));
    }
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

TEST_F(DateRunTest, CancelEndsTheRunAfterTheCurrentFile) {
    QStringList files;
    for (const char* name : {"a", "b", "c", "d"}) {
        files.append(q(file(name)));
    }
    report_.cancelAfter = 1;
    run(files, dateOptions(false, false, true, false, true));
    EXPECT_FALSE(same(timesOf(dir_.file("a")).modified, kOldModified));
    EXPECT_FALSE(same(timesOf(dir_.file("b")).modified, kOldModified));
    EXPECT_TRUE(same(timesOf(dir_.file("c")).modified, kOldModified));
    EXPECT_EQ(state_.lastRunFileCount, 2);
    EXPECT_EQ(report_.progressValue, 1);
}

}  // namespace
