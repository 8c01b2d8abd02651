// A range shared out over threads: a stretch that throws, on a helper thread or on the calling
// thread, reaches the caller as that exception once every thread has ended, and never ends
// the process.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <functional>
#include <mutex>
#include <set>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "platform/process/stretches.h"

namespace {

// Four stretches of one entry each: one per thread where the machine has four cores.
constexpr std::size_t kTotal = 4;
constexpr unsigned kThreads = 4;

// The stretches of one team. The stretches that do not throw wait until one has thrown and
// only then end, so they are still running when the exception starts on its way out.
class Team {
public:
    // Whether the stretch from `from` throws.
    explicit Team(std::function<bool(std::size_t)> throws) : throws_(std::move(throws)) {}

    void stretch(std::size_t from, std::size_t /*to*/) {
        started_.fetch_add(1);
        {
            const std::lock_guard lock(mutex_);
            threads_.insert(std::this_thread::get_id());
            if (throws_(from)) {
                thrownFrom_.insert(from);
                throwers_.insert(std::this_thread::get_id());
                thrown_ = true;
                changed_.notify_all();
                throw std::runtime_error("stretch " + std::to_string(from));
            }
        }
        {
            std::unique_lock lock(mutex_);
            // Bounded, so that a fault shows as a failure rather than a test that never ends.
            changed_.wait_for(lock, std::chrono::seconds(10), [this] { return thrown_; });
        }
        std::this_thread::yield();
        ended_.fetch_add(1);
    }

    // Stretches that began and have not yet ended, by returning or by throwing.
    int running() {
        const std::lock_guard lock(mutex_);
        return started_.load() - ended_.load() - static_cast<int>(thrownFrom_.size());
    }
    std::size_t threadCount() {
        const std::lock_guard lock(mutex_);
        return threads_.size();
    }
    // Whether a stretch threw on `thread`, and whether one threw on any other thread.
    bool threwOn(std::thread::id thread) {
        const std::lock_guard lock(mutex_);
        return throwers_.contains(thread);
    }
    bool threwBeside(std::thread::id thread) {
        const std::lock_guard lock(mutex_);
        return throwers_.size() > (throwers_.contains(thread) ? 1U : 0U);
    }
    bool threwFrom(const std::string& message) {
        const std::lock_guard lock(mutex_);
        for (const std::size_t from : thrownFrom_) {
            if (message == "stretch " + std::to_string(from)) {
                return true;
            }
        }
        return false;
    }

private:
    std::function<bool(std::size_t)> throws_;
    std::atomic<int> started_{0};
    std::atomic<int> ended_{0};
    std::mutex mutex_;
    std::condition_variable changed_;
    bool thrown_ = false;
    std::set<std::thread::id> threads_;
    std::set<std::size_t> thrownFrom_;
    std::set<std::thread::id> throwers_;
};

TEST(ForEachStretch, AThrowingStretchReachesTheCallerAfterEveryThreadHasEnded) {
    if (platform::coreCount() < 2) {
        GTEST_SKIP() << "one core: every stretch runs on the calling thread";
    }
    struct Case {
        const char* where;
        std::function<bool(std::size_t)> throws;
        bool callerThrows;
        bool helperThrows;
    };
    const Case cases[] = {
        // The calling thread takes the first stretch, after starting the helpers.
        {"on the calling thread", [](std::size_t from) { return from == 0; }, true, false},
        {"on a helper thread", [](std::size_t from) { return from == kTotal - 1; }, false, true},
        {"on every thread", [](std::size_t) { return true; }, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.where);
        Team team(c.throws);
        std::string caught;
        try {
            platform::forEachStretch(kTotal, 1, kThreads, [&](std::size_t from, std::size_t to) {
                team.stretch(from, to);
            });
        } catch (const std::runtime_error& error) {
            caught = error.what();
        }
        // The exception came through, one of those thrown, and no stretch that began is
        // still running: every helper was joined before it left.
        EXPECT_TRUE(team.threwFrom(caught)) << caught;
        EXPECT_EQ(team.running(), 0);
        const std::thread::id caller = std::this_thread::get_id();
        if (c.callerThrows) {
            // The helpers had all been started and ran beside it.
            EXPECT_TRUE(team.threwOn(caller));
            EXPECT_GT(team.threadCount(), 1U);
        }
        if (c.helperThrows) {
            EXPECT_TRUE(team.threwBeside(caller));
        }
    }
}

// Helpers wait for the next work once theirs is done: a second round runs on the threads of
// the first. Work handed out from inside other work gets threads of its own and never waits
// for one of its own callers to come free, however deep.
TEST(ForEachStretch, HelpersServeRoundAfterRoundAndWorkWithinWork) {
    if (platform::coreCount() < 2) {
        GTEST_SKIP() << "one core: every stretch runs on the calling thread";
    }
    const int parts = static_cast<int>(platform::stretchCount(kTotal, 1, kThreads));
    // Counts a stretch in and waits until every stretch of its call has begun, which ends only
    // where they all run at once, on threads of their own. Bounded, so that a fault shows as a
    // failure rather than a test that never ends; false when it waited in vain.
    const auto allBegin = [parts](std::atomic<int>& begun) {
        begun.fetch_add(1);
        const auto start = std::chrono::steady_clock::now();
        while (begun.load() < parts &&
               std::chrono::steady_clock::now() - start < std::chrono::seconds(10)) {
            std::this_thread::yield();
        }
        return begun.load() >= parts;
    };
    // By the system's numbers of the threads: a new thread may well get the address, and so
    // the std::thread::id, of one that has ended. Every stretch of a round waits until all of
    // them have begun, so a round never hands a stretch to a helper that ended one of its own.
    const auto threadsOfARound = [&allBegin] {
        std::mutex mutex;
        std::set<pid_t> threads;
        std::atomic<int> begun{0};
        platform::forEachStretch(kTotal, 1, kThreads, [&](std::size_t, std::size_t) {
            allBegin(begun);
            const std::lock_guard lock(mutex);
            threads.insert(::gettid());
        });
        threads.erase(::gettid());
        return threads;
    };
    const std::set<pid_t> first = threadsOfARound();
    ASSERT_FALSE(first.empty());
    for (const pid_t helper : threadsOfARound()) {
        EXPECT_TRUE(first.contains(helper));
    }

    // Each stretch waits until every stretch of its own call has begun, then hands out work of
    // its own.
    constexpr int kLevels = 3;
    std::atomic<int> leaves{0};
    std::atomic<bool> waitedInVain{false};
    std::function<void(int)> level = [&](int depth) {
        std::atomic<int> begun{0};
        platform::forEachStretch(kTotal, 1, kThreads, [&](std::size_t, std::size_t) {
            if (!allBegin(begun)) {
                waitedInVain = true;
            }
            if (depth + 1 < kLevels) {
                level(depth + 1);
            } else {
                leaves.fetch_add(1);
            }
        });
    };
    level(0);
    EXPECT_FALSE(waitedInVain.load());
    EXPECT_EQ(leaves.load(), parts * parts * parts);
}

// A child made by fork has none of its parent's helpers: its own work is still shared out and
// done (it would otherwise wait for ever for threads it does not have).
TEST(ForEachStretch, AForkedChildSharesOutWorkOfItsOwn) {
    if (platform::coreCount() < 2) {
        GTEST_SKIP() << "one core: every stretch runs on the calling thread";
    }
    std::atomic<int> done{0};
    const auto round = [&done] {
        platform::forEachStretch(kTotal, 1, kThreads,
                                 [&done](std::size_t, std::size_t) { done.fetch_add(1); });
    };
    round();
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // Bounded: a child that hangs ends by the alarm, and the parent sees the signal.
        ::alarm(10);
        done = 0;
        round();
        ::_exit(done.load() == static_cast<int>(platform::stretchCount(kTotal, 1, kThreads)) ? 0
                                                                                             : 1);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
}

}  // namespace
