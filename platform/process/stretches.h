// Work over a long range split into stretches on a few threads at once: each thread takes its
// own stretch, so results written by index keep their order. Free of Qt.
#pragma once

#include <algorithm>
#include <cstddef>
#include <exception>
#include <functional>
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

// Calls `part(p)` once for each p in [0, parts): p = 0 on this thread, each other on a helper
// thread of its own, or on this thread where no thread can be had. Returns once every call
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
    std::vector<std::thread> helpers;
    helpers.reserve(parts > 1 ? parts - 1 : 0);
    for (std::size_t p = 1; p < parts && !failed(); ++p) {
        try {
            helpers.emplace_back(guarded, p);
        } catch (const std::system_error&) {
            // No thread to be had: this thread takes that part itself.
            guarded(p);
        } catch (...) {
            keep(std::current_exception());
        }
    }
    if (parts > 0 && !failed()) {
        guarded(0);
    }
    // Every helper is joined before anything leaves: a joinable thread that is destroyed ends
    // the process.
    for (std::thread& helper : helpers) {
        helper.join();
    }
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
