#include "runs/naming/executors.h"

#include <QHash>
#include <QSet>

#include <algorithm>
#include <chrono>
#include <limits>
#include <optional>
#include <tuple>
#include <utility>
#include <vector>

#include "engine/log.h"
#include "filelists/views/rowtext.h"
#include "platform/process/stopsignals.h"

namespace runs {

namespace {

// Sequential renaming numbers by the rows as they stood when the run started (a run on the
// Enum tab reads no folder first, so they match the work lists), not by the walk. Every row
// whose item the run renames takes the counter's next number, exactly as in a preview pass.
// The names are made before the first rename, which rewrites the snapshot.
QHash<QString, QString> enumNamesByRow(const RunContext& ctx, NamingMode mode,
                                       const NamingOptions& options, const QStringList& files,
                                       const QStringList& dirs, bool walkFiles, bool walkDirs,
                                       EnumCounter& counter) {
    const RunState& state = ctx.state;
    // Made in place: a set of each list united into another would hash every path twice.
    QSet<QString> walked;
    walked.reserve((walkFiles ? files.size() : 0) + (walkDirs ? dirs.size() : 0));
    for (const auto& [walk, list] : {std::pair{walkFiles, &files}, std::pair{walkDirs, &dirs}}) {
        if (walk) {
            for (const QString& path : *list) {
                walked.insert(path);
            }
        }
    }
    const bool onlySelected = state.onlySelectedInForce && !state.undoInProgress;
    const QSet<QString> selected =
        onlySelected ? QSet<QString>(state.selectedSnapshot.cbegin(), state.selectedSnapshot.cend())
                     : QSet<QString>();
    QHash<QString, QString> names;
    names.reserve(walked.size());
    for (const QString& path : state.orderSnapshot) {
        if (!walked.contains(path) || (onlySelected && !selected.contains(path))) {
            continue;
        }
        const filelists::PathParts item = filelists::splitPath(path);
        QString name = newNameFor(mode, options, item.folder, item.name, &counter);
        // A path listed twice is renamed once, by its first row: a slot that was there already
        // keeps its name. One look-up finds or makes it.
        const qsizetype known = names.size();
        QString& slot = names[path];
        if (names.size() != known) {
            slot = std::move(name);
        }
    }
    return names;
}

// isIncluded without keeping what it leaves out: whether the only-selected filter lets the
// path through.
bool passesSelection(RunContext& ctx, const QString& path) {
    const RunState& state = ctx.state;
    if (!state.onlySelectedInForce || state.undoInProgress) {
        return true;
    }
    // The selection does not change during a run; a set keeps each test constant-time.
    if (ctx.selectedSetSource != state.selectedSnapshot.size() || ctx.selectedSet.isEmpty()) {
        ctx.selectedSet =
            QSet<QString>(state.selectedSnapshot.cbegin(), state.selectedSnapshot.cend());
        ctx.selectedSetSource = state.selectedSnapshot.size();
    }
    return ctx.selectedSet.contains(path);
}

// Whether numbering by the rows is numbering in the walk: the rows are the walked files
// themselves, in the walk's order, each once (a folder's read lists every entry once), and
// every one of them takes a number. The names are then made as the walk goes, without a
// table of the rows' names made first; they do not depend on the disk, so making them then
// gives the same names.
bool rowsAreTheWalk(const RunContext& ctx, const QStringList& files, bool walkFiles,
                    bool walksDirs) {
    const RunState& state = ctx.state;
    return walkFiles && !walksDirs && ctx.fileMode == Source::Directory &&
           !(state.onlySelectedInForce && !state.undoInProgress) && state.orderSnapshot == files;
}

// Appends entries [from, to) of a list that the run did not walk to a Free Select refill
// list, so the rebuilt list keeps them under their unchanged paths.
void keepUnwalked(RunContext& ctx, QStringList& refill, const QStringList& entries, qsizetype from,
                  qsizetype to) {
    if (ctx.fileMode != Source::FreeSelect || ctx.state.undoInProgress) {
        return;
    }
    for (qsizetype i = from; i < to; ++i) {
        refill.append(entries.at(i));
    }
}

// The folders of `walk` from step `from` on, which the run did not come to, in list order.
void keepUnwalkedDirs(RunContext& ctx, const QStringList& dirs, const std::vector<qsizetype>& walk,
                      std::size_t from) {
    if (ctx.fileMode != Source::FreeSelect || ctx.state.undoInProgress) {
        return;
    }
    std::vector<qsizetype> left(walk.begin() + static_cast<std::ptrdiff_t>(from), walk.end());
    std::sort(left.begin(), left.end());
    for (const qsizetype i : left) {
        ctx.state.dragDropRefillDirs.append(dirs.at(i));
    }
}

// The order in which the directory walk takes the folders, as positions of `dirs`: last to
// first, which renames what lies in a folder before the folder, since a read lists a folder
// after the one it lies in. Free Select keeps its items in the order they were added, so a
// folder may stand there before a folder it lies in; renamed after it, it would be looked for
// under a path that no longer exists. Such a folder is taken before each folder it lies in;
// every other keeps its place.
std::vector<qsizetype> directoryWalkOrder(const QStringList& dirs) {
    const qsizetype count = dirs.size();
    std::vector<qsizetype> order(static_cast<std::size_t>(count));
    for (qsizetype step = 0; step < count; ++step) {
        order[static_cast<std::size_t>(step)] = count - 1 - step;
    }
    QHash<QString, qsizetype> stepOf;
    stepOf.reserve(count);
    // No folder shorter than the shortest listed one is listed: the look upwards stops there.
    qsizetype shortest = std::numeric_limits<qsizetype>::max();
    for (qsizetype step = 0; step < count; ++step) {
        const QString& path = dirs.at(order[static_cast<std::size_t>(step)]);
        stepOf.insert(path, step);
        shortest = std::min(shortest, path.size());
    }
    // For each folder, the last step of anything listed inside it (its own step when nothing).
    std::vector<qsizetype> due(order.size());
    bool deferred = false;
    for (qsizetype step = 0; step < count; ++step) {
        due[static_cast<std::size_t>(step)] = std::max(due[static_cast<std::size_t>(step)], step);
        const QString& path = dirs.at(order[static_cast<std::size_t>(step)]);
        for (qsizetype slash = path.lastIndexOf(QLatin1Char('/')); slash >= shortest;
             slash = path.lastIndexOf(QLatin1Char('/'), slash - 1)) {
            const auto above = stepOf.constFind(path.left(slash));
            if (above != stepOf.cend() && *above < step) {
                qsizetype& aboveDue = due[static_cast<std::size_t>(*above)];
                aboveDue = std::max(aboveDue, step);
                deferred = true;
            }
        }
    }
    if (!deferred) {
        return order;
    }
    // A folder put off goes right after the last thing inside it; of the folders put off to
    // one place (each lies in the next), the deepest goes first.
    std::vector<qsizetype> steps(order.size());
    for (qsizetype step = 0; step < count; ++step) {
        steps[static_cast<std::size_t>(step)] = step;
    }
    std::stable_sort(steps.begin(), steps.end(), [&](qsizetype a, qsizetype b) {
        const auto key = [&](qsizetype step) {
            const std::size_t at = static_cast<std::size_t>(step);
            return std::tuple(due[at], due[at] != step,
                              -dirs.at(order[at]).count(QLatin1Char('/')));
        };
        return key(a) < key(b);
    });
    std::vector<qsizetype> walk(order.size());
    for (std::size_t k = 0; k < steps.size(); ++k) {
        walk[k] = order[static_cast<std::size_t>(steps[k])];
    }
    return walk;
}

// The lines of a naming walk reach log.txt a few at a time: a write and a look at the log's name
// for every line cost more than the rename the line records. A batch holds a few dozen items
// and a few hundredths of a second at most, and is written whenever the walk ends, so a Cancel,
// a stop signal or a full disk still leave every change's line in the log.
class LineBatches {
public:
    LineBatches() { batch_.emplace(); }
    // After an item: the batch is written once it is full.
    void itemDone() {
        if (++items_ < kItems && Clock::now() - started_ < kLongest) {
            return;
        }
        batch_.reset();
        batch_.emplace();
        items_ = 0;
        started_ = Clock::now();
    }

private:
    using Clock = std::chrono::steady_clock;
    static constexpr int kItems = 64;
    static constexpr std::chrono::milliseconds kLongest{50};
    std::optional<engine::RunLogBatch> batch_;
    int items_ = 0;
    Clock::time_point started_ = Clock::now();
};

}  // namespace

std::optional<engine::ErrorInfo> runNamingLoop(RunContext& ctx, NamingMode mode,
                                               const NamingOptions& options,
                                               const QStringList& files, const QStringList& dirs,
                                               WalkKinds kinds) {
    RunState& state = ctx.state;
    state.lastRunChangedAttributes = false;
    const bool walkDirs = kinds.dirs && modeWalksDirectories(mode);
    EnumCounter counter;
    const QHash<QString, QString> rowNames =
        modeNumbersRows(mode) &&
                !rowsAreTheWalk(ctx, files, kinds.files, walkDirs && !dirs.isEmpty())
            ? enumNamesByRow(ctx, mode, options, files, dirs, kinds.files, walkDirs, counter)
            : QHash<QString, QString>();
    const auto newName = [&](const QString& entry, const filelists::PathParts& item) {
        const auto found = rowNames.constFind(entry);
        return found != rowNames.cend()
                   ? *found
                   : newNameFor(mode, options, item.folder, item.name, &counter);
    };

    bool cancelled = stopSignalledBeforeStart(state);
    std::optional<engine::ErrorInfo> failure;
    // A name that cannot be made stops the walk after its item, which keeps its name.
    const auto targetOf = [&](const QString& entry, const filelists::PathParts& item) {
        try {
            return newName(entry, item);
        } catch (const engine::TransformFailure& error) {
            failure = error.error();
            return QString();
        }
    };

    // The directories' names are made before any item is renamed, as the preview made them:
    // renaming the files in a folder stamps its time, and a file moved into a new sub-folder
    // counts there, so a Format name made after the files would not be the one shown. Names
    // made from the names alone come out the same either way and are made as the walk goes.
    QStringList dirTargets;
    if (walkDirs && !cancelled && modeReadsItems(mode) && !modeNumbersRows(mode)) {
        dirTargets.resize(dirs.size());
        for (qsizetype i = dirs.size() - 1; i >= 0; --i) {
            const QString& entry = dirs.at(i);
            if (passesSelection(ctx, entry)) {
                dirTargets[i] = targetOf(entry, filelists::splitPath(entry));
            }
            // Nothing is renamed yet: a failure here leaves every item as it is. A Cancel is
            // taken after the first item, as ever; the window answers meanwhile.
            if (failure) {
                cancelled = true;
                break;
            }
            ctx.report.processEvents();
        }
    }
    LineBatches lines;
    qsizetype fileCount = files.size();
    if (kinds.files && !cancelled) {
        for (qsizetype i = 0; i < fileCount; ++i) {
            const QString& entry = files.at(i);
            if (isIncluded(ctx, entry)) {
                const filelists::PathParts item = filelists::splitPath(entry);
                const QString target = targetOf(entry, item);
                // Also on a failure: an unchanged name keeps the Free Select list complete.
                renameFile(ctx, item.name, target, item.folder);
                lines.itemDone();
            }
            if (stopRequested(state) || failure) {
                keepUnwalked(ctx, state.dragDropRefillFiles, files, i + 1, fileCount);
                cancelled = true;
                break;
            }
            updateProgress(ctx);
        }
    } else {
        keepUnwalked(ctx, state.dragDropRefillFiles, files, 0, fileCount);
    }

    if (walkDirs && !cancelled) {
        const std::vector<qsizetype> walk = directoryWalkOrder(dirs);
        for (std::size_t step = 0; step < walk.size(); ++step) {
            const qsizetype i = walk[step];
            const QString& entry = dirs.at(i);
            if (isIncluded(ctx, entry)) {
                const filelists::PathParts item = filelists::splitPath(entry);
                const QString target =
                    dirTargets.isEmpty() ? targetOf(entry, item) : dirTargets.at(i);
                renameDir(ctx, item.name, target, item.folder);
                lines.itemDone();
            }
            if (stopRequested(state) || failure) {
                keepUnwalkedDirs(ctx, dirs, walk, step + 1);
                break;
            }
            updateProgress(ctx);
        }
    } else {
        keepUnwalked(ctx, state.dragDropRefillDirs, dirs, 0, dirs.size());
    }

    state.lastRunFileCount = state.filesRenamedCount;
    state.lastRunDirCount = modeWalksDirectories(mode) ? state.dirsRenamedCount : 0;
    return failure;
}

void executeNaming(RunContext& ctx, NamingMode mode, const NamingOptions& options,
                   const QStringList& files, const QStringList& dirs, WalkKinds kinds) {
    const std::optional<engine::ErrorInfo> failure =
        runNamingLoop(ctx, mode, options, files, dirs, kinds);
    if (const char* text = modeFailureText(mode); failure && text) {
        engine::logFailure(*failure, QString::fromLatin1(text));
    }
}

int walkCount(NamingMode mode, const QStringList& files, const QStringList& dirs, WalkKinds kinds) {
    qsizetype count = kinds.files ? files.size() : 0;
    if (kinds.dirs && modeWalksDirectories(mode)) {
        count += dirs.size();
    }
    return static_cast<int>(count);
}

bool isIncluded(RunContext& ctx, const QString& path) {
    if (passesSelection(ctx, path)) {
        return true;
    }
    if (ctx.fileMode == Source::FreeSelect) {
        ctx.state.dragDropRefillFiles.append(path);
    }
    return false;
}

void setProgressMaximum(RunContext& ctx, int maximum) {
    ctx.progressMaximum = std::max(0, maximum);
    ctx.progressValue = 0;
    ctx.report.setProgressMaximum(ctx.progressMaximum);
    ctx.report.setProgressValue(0);
}

void updateProgress(RunContext& ctx) {
    if (ctx.progressValue >= 0 && ctx.progressValue < ctx.progressMaximum) {
        ++ctx.progressValue;
        ctx.report.setProgressValue(ctx.progressValue);
    }
    // An empty range has nothing left to do. The value lies within the range: the quotient of
    // whole numbers is the percentage rounded down, without a floating-point step per item.
    const int percent =
        ctx.progressMaximum > 0
            ? static_cast<int>(static_cast<qint64>(ctx.progressValue) * 100 / ctx.progressMaximum)
            : 100;
    // The caption changes a hundred times a run, not once per item.
    if (ctx.setCaption && percent != ctx.captionPercent) {
        ctx.captionPercent = percent;
        ctx.setCaption(
            QStringLiteral("Status: ") +
            (ctx.state.simulationMode ? QStringLiteral("Simulating") : QStringLiteral("Renaming")) +
            QStringLiteral("... ") + QString::number(percent) + QLatin1Char('%'));
    }
    ctx.report.processEvents();
}

bool stopRequested(RunState& state) {
    if (!state.cancelRequested && !state.undoInProgress && platform::stopSignal() != 0) {
        state.cancelRequested = true;
    }
    return state.cancelRequested;
}

bool stopSignalledBeforeStart(RunState& state) {
    return !state.undoInProgress && platform::stopSignal() != 0 && stopRequested(state);
}

}  // namespace runs
