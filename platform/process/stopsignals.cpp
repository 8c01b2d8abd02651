#include "platform/process/stopsignals.h"

#include <QSocketNotifier>

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <csignal>

namespace platform {

namespace {

constexpr int kStopSignals[] = {SIGTERM, SIGINT, SIGHUP};

// Lock-free, so the handler may use them.
std::atomic<int> g_signal{0};
// In g_signal once the exit status is decided: no signal is merely recorded any more.
constexpr int kDeciding = -1;
std::atomic<int> g_writeEnd{-1};
int g_readEnd = -1;
// How many SecondSignalWaits live, and the second signal that came meanwhile.
std::atomic<int> g_waits{0};
std::atomic<int> g_secondSignal{0};
static_assert(std::atomic<int>::is_always_lock_free);

// Only what a signal handler may do: record, write one byte, or end the process.
void onStopSignal(int number) {
    int first = 0;
    if (!g_signal.compare_exchange_strong(first, number)) {
        // A second signal waits while lines of changes are due, unless one waits already.
        // Recorded before the waits are looked at again: the last wait to go looks at it
        // after it has gone, so one of the two always ends the process.
        if (first != kDeciding && g_waits.load() > 0 && g_secondSignal.exchange(number) == 0 &&
            g_waits.load() > 0) {
            return;
        }
        ::_exit(128 + number);
    }
    const int savedErrno = errno;
    const char byte = 1;
    // The pipe never fills: one byte, once.
    [[maybe_unused]] const ssize_t written = ::write(g_writeEnd.load(), &byte, 1);
    errno = savedErrno;
}

// A write to a pipe whose reader has gone (standard error into "| head" or a closed terminal's
// tee) fails with EPIPE instead of ending the process: the run and the saving go on. A handler
// that does nothing rather than SIG_IGN, which every program started from here would inherit.
void onBrokenPipe(int) {}

}  // namespace

bool installStopSignals() {
    if (g_writeEnd.load() >= 0) {
        return true;
    }
    int ends[2];
    if (::pipe2(ends, O_CLOEXEC | O_NONBLOCK) != 0) {
        return false;
    }
    g_readEnd = ends[0];
    g_writeEnd.store(ends[1]);
    bool installed = true;
    for (const int number : kStopSignals) {
        struct sigaction previous {};
        if (::sigaction(number, nullptr, &previous) == 0 && previous.sa_handler == SIG_IGN) {
            continue;
        }
        struct sigaction action {};
        action.sa_handler = onStopSignal;
        sigemptyset(&action.sa_mask);
        // Interrupted system calls go on: the work a signal arrives in completes.
        action.sa_flags = SA_RESTART;
        installed = ::sigaction(number, &action, nullptr) == 0 && installed;
    }
    struct sigaction previous {};
    if (::sigaction(SIGPIPE, nullptr, &previous) == 0 && previous.sa_handler != SIG_IGN) {
        struct sigaction action {};
        action.sa_handler = onBrokenPipe;
        sigemptyset(&action.sa_mask);
        action.sa_flags = SA_RESTART;
        installed = ::sigaction(SIGPIPE, &action, nullptr) == 0 && installed;
    }
    return installed;
}

int stopSignal() {
    const int number = g_signal.load();
    return number > 0 ? number : 0;
}

int statusAtExit(int status) {
    // From here on any signal counts as a second one, which ends the process with its own
    // status at once, in whichever thread it lands.
    const int first = g_signal.exchange(kDeciding);
    return first > 0 ? 128 + first : status;
}

SecondSignalWaits::SecondSignalWaits() {
    g_waits.fetch_add(1);
}

SecondSignalWaits::~SecondSignalWaits() {
    if (g_waits.fetch_sub(1) == 1) {
        if (const int second = g_secondSignal.load(); second != 0) {
            ::_exit(128 + second);
        }
    }
}

StopSignalWatch::StopSignalWatch(std::function<void(int)> onStop) : onStop_(std::move(onStop)) {
    if (g_readEnd < 0) {
        return;
    }
    notifier_ = std::make_unique<QSocketNotifier>(g_readEnd, QSocketNotifier::Read);
    QObject::connect(notifier_.get(), &QSocketNotifier::activated, notifier_.get(), [this] {
        char bytes[16];
        while (::read(g_readEnd, bytes, sizeof bytes) > 0) {
        }
        // Once: a second signal never reaches the loop.
        notifier_->setEnabled(false);
        if (onStop_) {
            onStop_(g_signal.load());
        }
    });
}

StopSignalWatch::~StopSignalWatch() = default;

}  // namespace platform
