// A standing torture test of the runs and their undo. From a fixed list of seeds it builds
// random trees of hostile entries (names that are not UTF-8, Latin-1, both Unicode forms,
// control characters, a leading "-", 250 bytes and more, case-only twins; links to files,
// folders, outside, nothing and themselves; hard links; a FIFO; media files; stored DOS
// attributes, some in the forms other programs write; in some trees a folder of more items than
// a run takes one by one, so that the attribute and date runs act on it with several threads,
// hard links among them), runs a random mode with random options through the run driver and
// undoes it. Every round checks that each new name is the mode's or the old one, that no content
// was lost or duplicated, that nothing beside the tree changed, and that the undo gives back the
// tree exactly: names, contents, permissions, times and the stored attribute bytes. Some rounds
// change the tree between run and undo (a folder replaced by a link to outside, a file deleted, a
// name taken; a file deleted and made again at its name, where ext4 gives it the old one's inode
// number; a link or a folder put at a name; two names swapped; a folder the run made replaced by
// the user's own): then nothing outside may change, no content may be lost, everything the change
// did not touch must come back, and what the user put in place stays exactly as made.
//
// QUENZA_TORTURE_SEED=<n> replays one round; QUENZA_TORTURE_ROUNDS=<n> runs rounds 1..n;
// QUENZA_TORTURE_SECONDS=<s> keeps drawing rounds for that long (a soak);
// QUENZA_TORTURE_VERBOSE=1 prints what each round runs.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <iostream>
#include <vector>

#include <QElapsedTimer>

#include "tests/orvane/orvaneclient.h"
#include "tests/runs/tortureround.h"

namespace {

using torturetests::Round;
using torturetests::Tally;

// The rounds of this run: one replayed seed, a number of rounds, or the fixed list.
std::vector<std::uint64_t> fixedSeeds() {
    if (const char* seed = std::getenv("QUENZA_TORTURE_SEED")) {
        return {std::strtoull(seed, nullptr, 10)};
    }
    int rounds = 400;
    if (const char* count = std::getenv("QUENZA_TORTURE_ROUNDS")) {
        rounds = std::max(1, std::atoi(count));
    }
    std::vector<std::uint64_t> seeds;
    for (int i = 1; i <= rounds; ++i) {
        seeds.push_back(static_cast<std::uint64_t>(i));
    }
    return seeds;
}

class Torture : public orvanetest::OrvaneMP3Test {};

TEST_F(Torture, RandomRunsAndTheirUndoLoseNothingAndRestoreEverything) {
    const com::ComPtr<orvane::_cMP3File> mp3 = createFile();
    ASSERT_TRUE(mp3);
    std::vector<std::uint64_t> seeds = fixedSeeds();
    double seconds = 0;
    if (const char* soak = std::getenv("QUENZA_TORTURE_SECONDS")) {
        seconds = std::atof(soak);
    }
    // The rounds after the fixed ones draw seeds from the clock, so two soaks do not play the
    // same rounds; every failed one is printed and can be replayed.
    const std::uint64_t soakBase =
        static_cast<std::uint64_t>(QDateTime::currentMSecsSinceEpoch()) * 1000;
    if (seconds > 0) {
        std::cerr << "torture: soak seeds from " << soakBase << "\n";
    }
    QElapsedTimer clock;
    clock.start();
    int failed = 0;
    int played = 0;
    Tally tally;
    for (std::size_t i = 0; i < seeds.size() || clock.elapsed() < seconds * 1000; ++i) {
        const std::uint64_t seed = i < seeds.size() ? seeds[i] : soakBase + i;
        const int failuresBefore =
            testing::UnitTest::GetInstance()->current_test_info()->result()->total_part_count();
        {
            SCOPED_TRACE("QUENZA_TORTURE_SEED=" + std::to_string(seed) + " replays this round");
            Round(seed, mp3.get(), tally).play();
        }
        ++played;
        if (testing::UnitTest::GetInstance()->current_test_info()->result()->total_part_count() >
            failuresBefore) {
            std::cerr << "torture: round failed, replay with QUENZA_TORTURE_SEED=" << seed << "\n";
            // A soak goes on to the end; otherwise a few failed rounds tell enough.
            if (++failed >= 5 && seconds <= 0) {
                break;
            }
        }
    }
    std::cerr << "torture: " << played << " rounds, " << failed << " failed; " << tally.changed
              << " changed the tree, " << tally.undone << " undone, " << tally.swapped
              << " with a change between run and undo\n";
}

}  // namespace
