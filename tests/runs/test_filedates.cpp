// The times a date run asks for: the parts it replaces, the gaps of daylight saving time, and
// which times a file system is taken to store as asked.
#include <gtest/gtest.h>

#include "tests/runs/dateruntest.h"

namespace dateruntests {
namespace {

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

}  // namespace
}  // namespace dateruntests
