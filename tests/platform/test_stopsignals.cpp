// SIGTERM, SIGINT and SIGHUP as requests the event loop answers. The handlers stay in the
// process that installs them, so each case runs in a process of its own.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>

#include <csignal>
#include <cstdlib>

#include "platform/process/stopsignals.h"

namespace {

// Lets the event loop run until `done` or five seconds have passed.
template <class Done>
void processEventsUntil(Done done) {
    QElapsedTimer waited;
    waited.start();
    while (!done() && waited.elapsed() < 5000) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    }
}

TEST(StopSignalsTest, TheFirstSignalReachesTheLoopOnceAndASecondEndsTheProcess) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The first is recorded and announced on the loop, also when it came before the watch.
    EXPECT_EXIT(
        {
            platform::installStopSignals();
            std::raise(SIGHUP);
            int seen = 0;
            int calls = 0;
            const platform::StopSignalWatch watch([&](int signal) {
                seen = signal;
                ++calls;
            });
            processEventsUntil([&] { return calls > 0; });
            QCoreApplication::processEvents(QEventLoop::AllEvents, 100);
            std::exit(seen == SIGHUP && calls == 1 && platform::stopSignal() == SIGHUP ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
    // The second ends the process on the spot with 128 + its number.
    EXPECT_EXIT(
        {
            platform::installStopSignals();
            std::raise(SIGTERM);
            std::raise(SIGINT);
            std::exit(1);
        },
        ::testing::ExitedWithCode(128 + SIGINT), "");
    // One ignored when the program started (nohup) stays ignored.
    EXPECT_EXIT(
        {
            std::signal(SIGHUP, SIG_IGN);
            platform::installStopSignals();
            std::raise(SIGHUP);
            std::raise(SIGHUP);
            std::exit(platform::stopSignal() == 0 ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}

// A second signal while changes wait for their log lines ends the process once they are
// written (the last wait gone), with its own status; a third ends it at once.
TEST(StopSignalsTest, ASecondSignalWaitsForTheLinesAThirdDoesNot) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            platform::installStopSignals();
            {
                const platform::SecondSignalWaits outer;
                std::raise(SIGTERM);
                {
                    const platform::SecondSignalWaits inner;
                    std::raise(SIGINT);
                }
                // Still here: the lines of the outer wait are not written yet.
                if (platform::stopSignal() != SIGTERM) {
                    std::exit(2);
                }
            }
            std::exit(1);
        },
        ::testing::ExitedWithCode(128 + SIGINT), "");
    EXPECT_EXIT(
        {
            platform::installStopSignals();
            const platform::SecondSignalWaits waits;
            std::raise(SIGTERM);
            std::raise(SIGINT);
            std::raise(SIGHUP);
            std::exit(1);
        },
        ::testing::ExitedWithCode(128 + SIGHUP), "");
    // Without a second signal, the end of a wait changes nothing.
    EXPECT_EXIT(
        {
            platform::installStopSignals();
            {
                const platform::SecondSignalWaits waits;
                std::raise(SIGTERM);
            }
            std::exit(platform::stopSignal() == SIGTERM ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}

// The exit status tells a stop signal whatever the moment it came: before the status was
// decided, or after it, while the process was ending (the closing save's last steps, the window
// torn down), when it ends the process at once.
TEST(StopSignalsTest, TheExitStatusTellsASignalWhateverTheMoment) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            platform::installStopSignals();
            std::raise(SIGTERM);
            std::exit(platform::statusAtExit(0));
        },
        ::testing::ExitedWithCode(128 + SIGTERM), "");
    EXPECT_EXIT(
        {
            platform::installStopSignals();
            const int status = platform::statusAtExit(0);
            std::raise(SIGTERM);
            std::exit(status);
        },
        ::testing::ExitedWithCode(128 + SIGTERM), "");
    EXPECT_EXIT(
        {
            platform::installStopSignals();
            std::exit(platform::statusAtExit(3));
        },
        ::testing::ExitedWithCode(3), "");
}

}  // namespace
