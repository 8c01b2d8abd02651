// Work over a long range split into stretches on a few threads at once: each thread takes its
// own stretch, so results written by index keep their order. Free of Qt.
#pragma once

#include <pthread.h>

#include <algorithm>
#include <condition_variable>
#include <cstddef>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

namespace platform {

// The cores the machine has, at least 1. The system is asked once per process (the answer
// comes from a file under /sys) and every later call takes the remembered count.
inline unsigned coreCount() {
    static const unsigned cores = std::max(1U, std::thread::hardware_concurrency());
    return cores;
}

// How many stretches a range of `total` is split into: 1 when the range is short (below two
// stretches of `perThread`), else up to `mostThreads`, and no more than the machine's cores.
inline std::size_t stretchCount(std::size_t total, std::size_t perThread, unsigned mostThreads) {
    // A short range stays on one thread: starting threads would cost it more than they save.
    if (perThread == 0 || total / perThread <= 1) {
        return 1;
    }
    return std::max<std::size_t>(
        1, std::min<std::size_t>({coreCount(), mostThreads, total / perThread}));
}

namespace detail {

// The helper threads of forEachPart. A helper outlives the work it was started for and waits
// for the next: a folder read and the list built from it hand out work several times in a
// row, and starting a thread each time (its stack mapped and first touched, unmapped again at
// its end) cost more than a short stretch of work. Work is never queued: it goes to a helper
// that waits, or to a new one, so work handed out from inside other work never waits for a
// helper to come free.
class Helpers {
public:
    static Helpers& shared() {
        static const bool registered = [] {
            // A child made by fork has none of its parent's helpers, and the lock may have been
            // held by a thread that is not there: the child starts afresh.
            ::pthread_atfork(nullptr, nullptr, [] { instance() = new Helpers; });
            return true;
        }();
        (void)registered;
        return *instance();
    }

    // Runs `job` on a helper, then `done` once that helper waits for work again, so that work
    // handed out right after `done` finds it waiting rather than starting another thread.
    // Throws std::system_error when no thread can be had. Neither lets an exception out.
    void run(std::function<void()> job, std::function<void()> done = {}) {
        std::unique_lock lock(mutex_);
        if (!waiting_.empty()) {
            Helper* helper = waiting_.back();
            waiting_.pop_back();
            helper->job = std::move(job);
            helper->done = std::move(done);
            lock.unlock();
            helper->wake.notify_one();
            return;
        }
        lock.unlock();
        auto helper = std::make_unique<Helper>();
        helper->job = std::move(job);
        helper->done = std::move(done);
        std::thread([this, own = helper.get()] { serve(own); }).detach();
        // The thread owns its helper from now on; it lives as long as the process.
        helper.release();
    }

private:
    struct Helper {
        std::condition_variable wake;
        std::function<void()> job;
        std::function<void()> done;
    };

    // Never destroyed: a helper may still wait in it while the process ends.
    static Helpers*& instance() {
        static Helpers* helpers = new Helpers;
        return helpers;
    }

    void serve(Helper* helper) {
        std::unique_lock lock(mutex_);
        for (;;) {
            std::function<void()> job = std::move(helper->job);
            std::function<void()> done = std::move(helper->done);
            helper->job = nullptr;
            helper->done = nullptr;
            lock.unlock();
            job();
            job = nullptr;
            lock.lock();
            waiting_.push_back(helper);
            if (done) {
                // Work handed to this helper meanwhile waits in helper->job until it is back.
                lock.unlock();
                done();
                done = nullptr;
                lock.lock();
            }
            helper->wake.wait(lock, [helper] { return static_cast<bool>(helper->job); });
        }
    }

    std::mutex mutex_;
    std::vector<Helper*> waiting_;
};

}  // namespace detail

// Work handed to the shared helper threads and waited for as a whole: everything a job uses
// that lives with its caller stays alive until every job handed out has ended, since the team
// waits for them before it goes.
class HelperTeam {
public:
    HelperTeam() = default;
    HelperTeam(const HelperTeam&) = delete;
    HelperTeam& operator=(const HelperTeam&) = delete;
    ~HelperTeam() { wait(); }

    // Runs `job` (which lets no exception out) on a helper. Throws std::system_error when no
    // thread can be had; nothing of `job` runs then.
    void start(std::function<void()> job) {
        {
            const std::lock_guard lock(mutex_);
            ++running_;
        }
        try {
            detail::Helpers::shared().run(std::move(job), [this] {
                const std::lock_guard lock(mutex_);
                --running_;
                ended_.notify_all();
            });
        } catch (...) {
            const std::lock_guard lock(mutex_);
            --running_;
            throw;
        }
    }

    // Returns once every job started has ended.
    void wait() {
        std::unique_lock lock(mutex_);
        ended_.wait(lock, [this] { return running_ == 0; });
    }

private:
    std::mutex mutex_;
    std::condition_variable ended_;
    std::size_t running_ = 0;
};

// Calls `part(p)` once for each p in [0, parts): p = 0 on this thread, each other on a helper
// thread (HelperTeam), or on this thread where no thread can be had. Returns once every call
// has returned and every helper has been joined. A call that throws ends no thread and no
// process: the first exception thrown, on whichever thread, is rethrown here once every helper
// has been joined; after it, this thread starts no further calls (those already running end as
// they would).
inline void forEachPart(std::size_t parts, const std::function<void(std::size_t)>& part) {
    std::mutex mutex;
    std::exception_ptr firstFailure;
    const auto failed = [&] {
        const std::lock_guard lock(mutex);
        return firstFailure != nullptr;
    };
    const auto keep = [&](std::exception_ptr failure) {
        const std::lock_guard lock(mutex);
        if (!firstFailure) {
            firstFailure = std::move(failure);
        }
    };
    // Lets no exception out: one leaving a thread's function would end the process.
    const auto guarded = [&](std::size_t p) {
        try {
            part(p);
        } catch (...) {
            keep(std::current_exception());
        }
    };
    HelperTeam team;
    for (std::size_t p = 1; p < parts && !failed(); ++p) {
        try {
            team.start([&guarded, p] { guarded(p); });
        } catch (...) {
            // No thread to be had: this thread takes that part itself.
            guarded(p);
        }
    }
    if (parts > 0 && !failed()) {
        guarded(0);
    }
    // Every part has ended before anything leaves: the helpers use what lives here.
    team.wait();
    if (firstFailure) {
        std::rethrow_exception(firstFailure);
    }
}

// Calls `stretch(from, to)` for stretches that together cover [0, total), as many as
// stretchCount gives, each on a thread of its own as forEachPart does: `stretch` may be
// called on several threads at once. An exception from any stretch reaches the caller once
// every thread has been joined.
inline void forEachStretch(std::size_t total, std::size_t perThread, unsigned mostThreads,
                           const std::function<void(std::size_t, std::size_t)>& stretch) {
    const std::size_t threads = stretchCount(total, perThread, mostThreads);
    if (threads <= 1) {
        stretch(0, total);
        return;
    }
    forEachPart(threads, [&](std::size_t part) {
        stretch(total * part / threads, total * (part + 1) / threads);
    });
}

}  // namespace platform
