#include "runs/attributes/blockwalk.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <exception>
#include <mutex>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

#include "engine/log.h"
#include "platform/process/stretches.h"
#include "runs/naming/executors.h"
#include "runs/naming/rename.h"
#include "runs/runstate.h"

namespace runs {

namespace {

// Below this many items the walk goes item by item: threads pay off only over many items.
constexpr qsizetype kShortWalk = 256;
// The threads take a block's items in runs of this many. Two helpers beside the walk's own
// thread (which takes runs too once it has reported) already keep the reporting busy: more
// contend for the kernel's locks on one folder and their wakeups, which costs processor time
// and gains no wall time.
constexpr std::size_t kItemsPerTake = 64;
constexpr unsigned kMostThreads = 2;

// A few threads kept for one walk, acting on one block at a time while the walk reports the
// block before it. Without threads to be had, start() does the work itself. What a thread's
// work throws is kept and thrown again by wait(), on the walk's thread: an exception must not
// leave a thread's function, and the threads are joined however the walk ends.
class Team {
public:
    Team() {
        const unsigned count = std::min(platform::coreCount(), kMostThreads);
        // Room for every thread first: once one runs, only its own start may fail.
        threads_.reserve(count);
        for (unsigned i = 0; i < count; ++i) {
            try {
                threads_.emplace_back([this] { serve(); });
            } catch (const std::system_error&) {
                break;
            }
        }
    }
    ~Team() {
        // Unwinding from a failure: no more of the work is taken, what runs is awaited.
        next_.store(size_);
        finish();
        {
            const std::lock_guard lock(mutex_);
            stopping_ = true;
        }
        wake_.notify_all();
        for (std::thread& thread : threads_) {
            thread.join();
        }
    }
    Team(const Team&) = delete;
    Team& operator=(const Team&) = delete;

    // Has act(from, to) called over [0, size) in runs, offset by `offset`, and returns at once.
    void start(const std::function<void(std::size_t, std::size_t)>& act, std::size_t offset,
               std::size_t size) {
        if (threads_.empty()) {
            act(offset, offset + size);
            return;
        }
        {
            const std::lock_guard lock(mutex_);
            act_ = &act;
            offset_ = offset;
            size_ = size;
            next_.store(0);
            busy_ = static_cast<unsigned>(threads_.size());
            ++generation_;
        }
        wake_.notify_all();
    }

    // Until the work started last is done; the calling thread takes runs of it meanwhile.
    // Throws what the work threw, once no thread acts any more.
    void wait() {
        finish();
        std::exception_ptr failure;
        {
            const std::lock_guard lock(mutex_);
            std::swap(failure, failure_);
        }
        if (failure) {
            std::rethrow_exception(failure);
        }
    }

private:
    void serve() {
        std::uint64_t seen = 0;
        for (;;) {
            const std::function<void(std::size_t, std::size_t)>* act = nullptr;
            std::size_t offset = 0;
            std::size_t size = 0;
            {
                std::unique_lock lock(mutex_);
                wake_.wait(lock, [&] { return stopping_ || generation_ != seen; });
                if (stopping_) {
                    return;
                }
                seen = generation_;
                act = act_;
                offset = offset_;
                size = size_;
            }
            takeCaught(*act, offset, size);
            {
                const std::lock_guard lock(mutex_);
                --busy_;
            }
            done_.notify_all();
        }
    }

    // Waits for the work started last to end, taking runs of it meanwhile; throws nothing.
    void finish() {
        if (act_ != nullptr) {
            takeCaught(*act_, offset_, size_);
        }
        std::unique_lock lock(mutex_);
        done_.wait(lock, [this] { return busy_ == 0; });
    }

    // take(), keeping the first exception for wait() and leaving the rest of the work.
    void takeCaught(const std::function<void(std::size_t, std::size_t)>& act, std::size_t offset,
                    std::size_t size) {
        try {
            take(act, offset, size);
        } catch (...) {
            next_.store(size);
            const std::lock_guard lock(mutex_);
            if (!failure_) {
                failure_ = std::current_exception();
            }
        }
    }

    // Acts on runs of the work until none is left.
    void take(const std::function<void(std::size_t, std::size_t)>& act, std::size_t offset,
              std::size_t size) {
        for (std::size_t from = next_.fetch_add(kItemsPerTake); from < size;
             from = next_.fetch_add(kItemsPerTake)) {
            act(offset + from, offset + std::min(size, from + kItemsPerTake));
        }
    }

    std::vector<std::thread> threads_;
    std::mutex mutex_;
    std::condition_variable wake_;
    std::condition_variable done_;
    const std::function<void(std::size_t, std::size_t)>* act_ = nullptr;
    std::size_t offset_ = 0;
    std::size_t size_ = 0;
    std::atomic<std::size_t> next_{0};
    unsigned busy_ = 0;
    std::uint64_t generation_ = 0;
    bool stopping_ = false;
    std::exception_ptr failure_;
};

// The folder parts of a walk's items, one copy of the text for the items of one folder (and
// their journal records).
class FolderTexts {
public:
    const QString& of(QStringView folder) {
        if (folder != text_) {
            text_ = folder.toString();
        }
        return text_;
    }

private:
    QString text_;
};

bool walkItemByItem(RunContext& ctx, qsizetype count, const BlockSteps& steps) {
    FolderTexts folders;
    for (qsizetype i = 0; i < count; ++i) {
        steps.prepare(i, 0, folders.of(steps.folderOf(i)));
        steps.act(0, 1);
        if (steps.actInOrder) {
            steps.actInOrder(0);
        }
        if (steps.settle) {
            steps.settle(0, 1);
        }
        steps.report(i, 0);
        if (stopRequested(ctx.state)) {
            return false;
        }
        updateProgress(ctx);
    }
    return true;
}

// The items [from, to) of one folder, at the slots from `offset` on.
struct Block {
    qsizetype from = 0;
    qsizetype to = 0;
    std::size_t offset = 0;
    QString folder;
    std::size_t size() const { return static_cast<std::size_t>(to - from); }
};

Block blockFrom(const BlockSteps& steps, FolderTexts& folders, qsizetype from, qsizetype count,
                std::size_t offset) {
    const QStringView folder = steps.folderOf(from);
    qsizetype to = from + 1;
    while (to < count && to - from < static_cast<qsizetype>(kWalkBlock) &&
           steps.folderOf(to) == folder) {
        ++to;
    }
    return {from, to, offset, folders.of(folder)};
}

void prepareBlock(const BlockSteps& steps, const Block& block) {
    for (qsizetype i = block.from; i < block.to; ++i) {
        steps.prepare(i, block.offset + static_cast<std::size_t>(i - block.from), block.folder);
    }
}

// The work act left, item by item in list order; then what the block did to its folder.
void actInOrder(const BlockSteps& steps, const Block& block) {
    if (steps.actInOrder) {
        for (std::size_t at = block.offset; at < block.offset + block.size(); ++at) {
            steps.actInOrder(at);
        }
    }
    if (steps.settle) {
        steps.settle(block.offset, block.offset + block.size());
    }
}

// Reports the block's items; progress steps until a cancel is seen. False when one was.
bool reportBlock(RunContext& ctx, const BlockSteps& steps, const Block& block, bool stepping) {
    // The block's lines reach log.txt with one write, right after its changes.
    const engine::RunLogBatch batch;
    for (qsizetype i = block.from; i < block.to; ++i) {
        steps.report(i, block.offset + static_cast<std::size_t>(i - block.from));
        stepping = stepping && !stopRequested(ctx.state);
        if (stepping) {
            updateProgress(ctx);
        }
    }
    return stepping;
}

// A block never holds more items than the list: the two blocks under way take the halves of
// the slots.
std::size_t halfOfSlots(qsizetype count) {
    return std::min(static_cast<std::size_t>(count), kWalkBlock);
}

}  // namespace

std::size_t walkSlots(qsizetype count) {
    return count <= 0 ? 0 : count < kShortWalk ? 1 : 2 * halfOfSlots(count);
}

bool walkInBlocks(RunContext& ctx, qsizetype count, const BlockSteps& steps) {
    // A stop signal before the first item changes nothing: a long walk would otherwise act on
    // its whole first block before it looks.
    if (count > 0 && stopSignalledBeforeStart(ctx.state)) {
        return false;
    }
    if (count < kShortWalk) {
        return walkItemByItem(ctx, count, steps);
    }
    // A folder lent for a block's items is checked to be still in its place once per take,
    // not for every item.
    struct Recheck {
        RunContext& ctx;
        int before;
        ~Recheck() { ctx.folderRecheckEvery = before; }
    } recheck{ctx, std::exchange(ctx.folderRecheckEvery, static_cast<int>(kItemsPerTake))};
    Team team;
    FolderTexts folders;
    Block current = blockFrom(steps, folders, 0, count, 0);
    prepareBlock(steps, current);
    team.start(steps.act, current.offset, current.size());
    for (;;) {
        team.wait();
        actInOrder(steps, current);
        // The next block is acted on while this one is reported, unless the run is over.
        const bool more = current.to < count && !stopRequested(ctx.state);
        Block next;
        if (more) {
            next =
                blockFrom(steps, folders, current.to, count, halfOfSlots(count) - current.offset);
            prepareBlock(steps, next);
            team.start(steps.act, next.offset, next.size());
        }
        const bool going = reportBlock(ctx, steps, current, true) && !stopRequested(ctx.state);
        if (!more) {
            return going;
        }
        if (!going) {
            // Changed already: it is reported in full, without steps, and ends the walk.
            team.wait();
            actInOrder(steps, next);
            reportBlock(ctx, steps, next, false);
            return false;
        }
        current = next;
    }
}

}  // namespace runs
