// The walk of the attribute and date runs over a long list. Acting on a file is a system call
// or two that the kernel serves as fast on a few threads at once as on one, so a long list is
// taken in blocks of items of one folder: a few threads act on one block while this thread
// reports the block before it item by item, in order (lines, counters, journal, log). A short
// list takes the items one at a time, as a plain loop would.
//
// A cancel is seen between items as they are reported, but the block being acted on meanwhile
// is changed already: it is still reported and journaled in full, and the walk ends after it.
// Nothing that changed goes unrecorded. Progress steps stop at the item after which the
// cancel was seen.
//
// Two names of one file (hard links) must change in list order, or the line and the journal
// record of one would hold what the other had just written, in the order the threads happened
// to take them: `act` leaves such a file for `actInOrder`, which this thread calls for every
// item of a block in list order before the next block is acted on. Telling them apart costs
// nothing more than the look that the act takes anyway (the file's link count).
//
// Should a step throw after all, the helper threads are stopped and joined and the exception
// reaches the caller of walkInBlocks.
#pragma once

#include <QString>
#include <QStringView>
#include <QtGlobal>

#include <cstddef>
#include <functional>

namespace runs {

struct RunContext;

// The most items one block holds. Two blocks are under way at once (one acted on, one
// reported).
constexpr std::size_t kWalkBlock = 2048;
// How many slots an executor keeps for a walk of `count` items: the walk's slot numbers stay
// below it.
std::size_t walkSlots(qsizetype count);

struct BlockSteps {
    // The folder part of item i: the items of one block share it, and with it the open folder
    // handle their preparation found.
    std::function<QStringView(qsizetype item)> folderOf;
    // This thread, in order, for every item of a block before any is acted on. `folder` is
    // the item's folder part (folderOf's text), one copy for the items of a folder.
    std::function<void(qsizetype item, std::size_t slot, const QString& folder)> prepare;
    // The disk work of the slots [from, to), on one of a few threads: it reads and writes only
    // those slots and what no other step changes, and throws nothing. A file that has other
    // names as well is only looked at and left for actInOrder.
    std::function<void(std::size_t from, std::size_t to)> act;
    // This thread, in order, for every item of a block once act is done with the block: the
    // work that act left. May be empty when act leaves nothing.
    std::function<void(std::size_t slot)> actInOrder;
    // This thread, once act and actInOrder are done with the slots [from, to), before another
    // block is prepared (so the folder handle their preparation borrowed is still lent): what
    // the changes did to their folder is read there (a file system may give a folder a new
    // identity when something in it changes). May be empty.
    std::function<void(std::size_t from, std::size_t to)> settle;
    // This thread, in order, after the item's block was acted on.
    std::function<void(qsizetype item, std::size_t slot)> report;
};

// Walks the items [0, count); false when a cancel ended the walk.
bool walkInBlocks(RunContext& ctx, qsizetype count, const BlockSteps& steps);

}  // namespace runs
