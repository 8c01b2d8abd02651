// Times a file system cannot hold, times beyond any calendar date, and times the clocks
// skipped: what a date run stores, shows and puts back.
#include <gtest/gtest.h>

#include "tests/runs/dateruntest.h"

namespace dateruntests {
namespace {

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

}  // namespace
}  // namespace dateruntests
