// The times of a file: setting and reading them, and when a change time has settled.
#include "platform/files/filesystem.h"

#include <gtest/gtest.h>

#include <time.h>

#include <cstddef>
#include <string>
#include <vector>

#include "tests/support/tempdir.h"

namespace {

namespace fs = platform::fs;
using testsupport::TempDir;

// File times -------------------------------------------------------------------------------

bool sameTime(const timespec& a, const timespec& b) {
    return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec;
}

// A change time stands for the changes to come once the tick it was stamped in has passed:
// the kernel's coarse clock for a stamp with a fine part, two seconds for a stamp of whole
// seconds or hundredths, as file systems with coarser times keep them.
TEST(FileTimes, AStampIsSettledOnceTheCoarsestTickItMayStandForHasPassed) {
    struct Case {
        const char* what;
        timespec stamp;
        bool settled;
    };
    // The answers count only when the clock did not move while they were asked: on a busy
    // machine the present tick may end between the reading here and the one inside.
    for (int attempt = 0;; ++attempt) {
        struct timespec now {};
        ASSERT_EQ(clock_gettime(CLOCK_REALTIME_COARSE, &now), 0);
        const auto at = [&](time_t secondsAgo, long nanoseconds) {
            return timespec{now.tv_sec - secondsAgo, nanoseconds};
        };
        // A fine part that is no whole hundredth, whatever the clock reads now.
        const long fine = now.tv_nsec % 10'000'000 == 0 ? now.tv_nsec + 1 : now.tv_nsec;
        const Case cases[] = {
            {"in the present tick", at(0, fine), false},
            {"in the future", at(-1, 123'456'789), false},
            {"a second ago, finely stamped", at(1, 123'456'789), true},
            {"a second ago, in whole seconds", at(1, 0), false},
            {"a second ago, in hundredths", at(1, 120'000'000), false},
            {"three seconds ago, in whole seconds", at(3, 0), true},
            {"three seconds ago, in hundredths", at(3, 990'000'000), true},
        };
        std::vector<bool> answers;
        for (const Case& c : cases) {
            answers.push_back(fs::stampSettled(c.stamp));
        }
        struct timespec after {};
        ASSERT_EQ(clock_gettime(CLOCK_REALTIME_COARSE, &after), 0);
        const bool moved = !sameTime(now, after);
        if (moved && attempt < 100) {
            continue;
        }
        for (std::size_t i = 0; i < answers.size(); ++i) {
            SCOPED_TRACE(cases[i].what);
            EXPECT_EQ(answers[i], cases[i].settled);
        }
        break;
    }
}

TEST(FileTimes, RoundTripWithNanoseconds) {
    TempDir dir;
    const std::string file = dir.write("file.txt", "x");
    const timespec accessed{1'500'000'000, 123'456'789};
    const timespec modified{1'600'000'000, 987'654'321};
    ASSERT_TRUE(fs::setFileTimes(file, nullptr, &accessed, &modified).ok());
    const auto times = fs::fileTimes(file);
    ASSERT_TRUE(times.ok()) << times.reason();
    EXPECT_TRUE(sameTime(times->accessed, accessed));
    EXPECT_TRUE(sameTime(times->modified, modified));
    if (times->hasCreated) {
        EXPECT_GT(times->created.tv_sec, 0);
    }

    // The modified time also shows in the folder listing.
    auto entries = fs::readFolder(dir.path());
    ASSERT_TRUE(entries.ok());
    ASSERT_EQ(entries->size(), 1u);
    EXPECT_TRUE(sameTime(entries->front().modified, modified));
}

TEST(FileTimes, NullLeavesThatTimeExactlyAsItWas) {
    TempDir dir;
    const std::string file = dir.write("file.txt", "x");
    const timespec start{1'400'000'000, 111'111'111};
    const timespec later{1'700'000'000, 222'222'222};
    const struct {
        const char* what;
        bool setAccessed;
        bool setModified;
    } cases[] = {
        {"only accessed", true, false},
        {"only modified", false, true},
        {"neither", false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(fs::setFileTimes(file, nullptr, &start, &start).ok());
        ASSERT_TRUE(fs::setFileTimes(file, nullptr, c.setAccessed ? &later : nullptr,
                                     c.setModified ? &later : nullptr)
                        .ok());
        const auto times = fs::fileTimes(file);
        ASSERT_TRUE(times.ok());
        EXPECT_TRUE(sameTime(times->accessed, c.setAccessed ? later : start));
        EXPECT_TRUE(sameTime(times->modified, c.setModified ? later : start));
    }
}

TEST(FileTimes, CreationTimeCannotBeSetButTheOthersAre) {
    TempDir dir;
    const std::string file = dir.write("file.txt", "x");
    const timespec created{1'000'000'000, 5};
    const timespec modified{1'650'000'000, 444'444'444};
    const auto status = fs::setFileTimes(file, &created, nullptr, &modified);
    EXPECT_FALSE(status.ok());
    EXPECT_NE(status.reason().find("Linux cannot set a file's creation time"), std::string::npos)
        << status.reason();
    const auto times = fs::fileTimes(file);
    ASSERT_TRUE(times.ok());
    EXPECT_TRUE(sameTime(times->modified, modified));
    EXPECT_FALSE(fs::fileTimes(dir.file("absent")).ok());
    EXPECT_FALSE(fs::setFileTimes(dir.file("absent"), nullptr, &modified, nullptr).ok());
}

}  // namespace
