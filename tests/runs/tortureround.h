// What the torture test's files share: one round of it (a random tree, a run of a random mode,
// the checks after it, a change between run and undo, and the undo and its checks) and the
// tally of what the rounds reached.
#pragma once

#include <gtest/gtest.h>

#include <QDate>
#include <QDateTime>
#include <QElapsedTimer>
#include <QTime>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <iostream>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "engine/log.h"
#include "filelists/scan.h"
#include "platform/files/filesystem.h"
#include "platform/text/nativepath.h"
#include "runs/naming/modes.h"
#include "runs/naming/preview.h"
#include "tests/orvane/orvaneclient.h"
#include "tests/runs/driverharness.h"
#include "tests/runs/runtestsupport.h"
#include "tests/runs/torturetree.h"

namespace torturetests {

using testsupport::DriverHarness;
using testsupport::TempDir;
using torture::chance;
using torture::contents;
using torture::differences;
using torture::exists;
using torture::isAtOrBelow;
using torture::oneOf;
using torture::pick;
using torture::printable;
using torture::Rng;
using torture::Snapshot;
using torture::snapshot;

inline QString qpath(const std::string& bytes) {
    return platform::fromNativePath(bytes);
}
inline std::string native(const QString& path) {
    return platform::nativePath(path);
}

// How many rounds reached each stage, so a soak tells what it covered.
struct Tally {
    int changed = 0;
    int undone = 0;
    int swapped = 0;
};

class Round {
public:
    Round(std::uint64_t seed, orvane::_cMP3File* mp3, Tally& tally)
        : rng_(seed), mp3_(mp3), tally_(tally) {}

    void play();

private:
    std::string log() const;
    runs::DriverContext context();
    void readTree();
    void configure();
    void expectNames();
    void checkRun();
    bool namedByLinkedFile(const torture::Entry& entry) const;
    bool samePlace(const std::string& expected, const std::string& actual) const;
    std::string folderAfter(const std::string& before) const;
    std::set<std::string> allowedPlaces(const std::string& path) const;

    // ---- Changes between run and undo (tortureswap.cpp) ----

    struct Move {
        std::string from;  // relative to the tree
        std::string to;
    };
    std::vector<Move> journalMoves() const;
    bool swap();
    void checkUsersEntries(const Snapshot& undone);
    void checkSwappedUndo(const Snapshot& undone);

    Rng rng_;
    orvane::_cMP3File* mp3_;
    Tally& tally_;
    TempDir base_;
    testsupport::ProgramFolder programFolder_;
    std::string tree_;
    std::string outside_;
    std::string parking_;
    DriverHarness h_;
    filelists::ScanOptions scan_;
    runs::NamingMode mode_ = runs::NamingMode::None;
    std::string modeText_;
    bool simulate_ = false;
    bool randomCase_ = false;
    std::map<std::string, QString> expected_;  // full path before -> new name relative to folder
    Snapshot before_;
    Snapshot outsideBefore_;
    Snapshot afterRun_;
    std::vector<std::string> swapped_;
    std::vector<std::string> parked_;
    std::vector<std::string> usersEntries_;  // relative paths the user made between run and undo
    Snapshot usersMade_;                     // those and what lies below them, as made
    ino_t deleted_ = 0;
    int victims_ = 0;
    std::string swapText_;
    QStringList runLines_;
    QStringList undoLines_;
};

}  // namespace torturetests
