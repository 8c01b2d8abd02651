// The signals that ask a program to end (SIGTERM from a job's timeout, SIGINT from Ctrl+C,
// SIGHUP from a closed terminal), taken as a request the event loop answers rather than as an
// end on the spot: a run stopped midway would leave changes that its log never mentions and
// settings that were never saved. A second signal ends the process at once, for a caller that
// will not wait.
// Process-wide: installed by main.cpp; the handler keeps the first signal, any thread reads it.
#pragma once

#include <functional>
#include <memory>

class QSocketNotifier;

namespace platform {

// Installs the handlers; call it once, early in main. A signal that was ignored when the
// program started (nohup, a background job) stays ignored. The first signal is only recorded
// (stopSignal) and announced to a StopSignalWatch; a second one ends the process with
// 128 + its number, without saving anything, at once, or while a SecondSignalWaits lives, as
// soon as the last one is gone. SIGPIPE no longer ends the process: a write to a closed pipe
// fails (EPIPE) and the program goes on. False when the handlers could not be installed.
bool installStopSignals();

// While one lives, a second stop signal ends the process not at once but when the last one
// goes: a run's changes whose log lines are still waiting get them written first. A third
// signal ends the process at once all the same, for a caller that will not wait even for that.
// (SIGKILL cannot be answered at all: the lines of a block of changes still waiting are lost to
// it.) Nests; any thread.
class SecondSignalWaits {
public:
    SecondSignalWaits();
    ~SecondSignalWaits();
    SecondSignalWaits(const SecondSignalWaits&) = delete;
    SecondSignalWaits& operator=(const SecondSignalWaits&) = delete;
};

// The number of the first of those signals received, or 0. Safe to read from anywhere.
int stopSignal();

// The status the process ends with, called as the very last step before it ends: 128 + the
// first stop signal when one came until now, else `status`. A signal that comes after it ends
// the process at once with 128 + its number, so the status tells the signal whatever the
// moment it came (during the closing save, or while the window is torn down).
int statusAtExit(int status);

// Watches for the first signal from the event loop: `onStop` runs once, on the loop's thread,
// with the signal's number, also for a signal that came before the watch existed.
class StopSignalWatch {
public:
    explicit StopSignalWatch(std::function<void(int signal)> onStop);
    ~StopSignalWatch();
    StopSignalWatch(const StopSignalWatch&) = delete;
    StopSignalWatch& operator=(const StopSignalWatch&) = delete;

private:
    std::function<void(int)> onStop_;
    std::unique_ptr<QSocketNotifier> notifier_;
};

}  // namespace platform
