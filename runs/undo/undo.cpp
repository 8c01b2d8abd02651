#include "runs/undo/undo.h"

#include <QHash>
#include <QSet>

#include <exception>
#include <functional>

#include "engine/log.h"
#include "platform/files/filesystem.h"
#include "platform/process/messages.h"
#include "platform/text/nativepath.h"
#include "runs/driver/rows.h"
#include "runs/driver/runsession.h"
#include "runs/driver/runwindow.h"
#include "runs/naming/rename.h"
#include "runs/undo/revert.h"

namespace runs {

namespace {

void logStepFailure(const QString& step, const QString& what) {
    engine::logFailure({51, QStringLiteral("Internal error: ") + what},
                       QStringLiteral("cmdUndo_Click: ") + step);
}

// Runs one step of the clean-up; a failure is logged and the undo goes on with the next step.
void passOver(const QString& step, const std::function<void()>& work) {
    try {
        work();
    } catch (const std::exception& error) {
        logStepFailure(step, QString::fromLocal8Bit(error.what()));
    } catch (...) {
        logStepFailure(step, QStringLiteral("unknown failure"));
    }
}

// The directories put back, as path after the run -> path before it, applied to the entries at
// and below each of them. The parents come back before the directories inside them, whose
// recorded paths name the parent's old path; so an entry is rewritten from its shortest
// matching prefix outwards, each level at most once, as rewriting after every single directory
// would do, in one pass over each entry.
void rewriteBelowDirectories(QStringList& entries, const QList<CarriedRename>& restored) {
    if (restored.isEmpty()) {
        return;
    }
    QHash<QString, QString> back;
    back.reserve(restored.size());
    for (const CarriedRename& dir : restored) {
        if (!back.contains(dir.from)) {
            back.insert(dir.from, dir.to);
        }
    }
    for (QString& entry : entries) {
        qsizetype boundary = 0;
        while (boundary < entry.size()) {
            qsizetype end = entry.indexOf(QLatin1Char('/'), boundary + 1);
            if (end < 0) {
                end = entry.size();
            }
            const auto found = back.constFind(entry.left(end));
            if (found != back.constEnd()) {
                entry = found.value() + entry.mid(end);
                end = found.value().size();
            }
            boundary = end;
        }
    }
}

// The reversals that wait, as the reversals after them must see them: where each waiting
// item still stands (its path after the run) and, for a directory, the old path it has not taken
// back yet. A reversal after them waits too when its item's path passes through such an old
// path (the item lies in the directory, or the run moved it there), or when its old name, or a
// folder on the way to it, is where a waiting item still stands (the run renamed it before the
// waiting one took its place, so it comes back after that one).
class WaitingReversals {
public:
    bool holdBack(const QString& folder, const QString& oldName, const QString& newName) const {
        if (standing_.isEmpty()) {
            return false;
        }
        return passesThrough(toComeBack_, folder + newName, false) ||
               passesThrough(standing_, folder + oldName, true);
    }
    void add(const QString& folder, const QString& oldName, const QString& newName,
             bool directory) {
        standing_.insert(folder + newName);
        if (directory) {
            toComeBack_.insert(folder + oldName);
        }
    }

private:
    // Whether a folder on the way to `path`, or with `itself` the path itself, is in `paths`.
    static bool passesThrough(const QSet<QString>& paths, const QString& path, bool itself) {
        if (paths.isEmpty()) {
            return false;
        }
        for (qsizetype end = path.indexOf(QLatin1Char('/'), 1); end > 0;
             end = path.indexOf(QLatin1Char('/'), end + 1)) {
            if (paths.contains(path.left(end))) {
                return true;
            }
        }
        return itself && paths.contains(path);
    }

    QSet<QString> standing_;
    QSet<QString> toComeBack_;
};

// One directory renamed back, a progress step; in Free Select its new and old path go to
// `restored`, for the entries below it.
void directoryBack(RunContext& run, const DeferredReversal& item, QList<CarriedRename>& restored) {
    const bool back = renameDir(run, item.newName, item.oldName, item.folder, nullptr,
                                item.folderId, item.entryId);
    updateProgress(run);
    if (back && run.fileMode == Source::FreeSelect) {
        restored.append({item.folder + item.newName, item.folder + item.oldName});
    }
}

// One file renamed back, a progress step; in Free Select its entry takes the old path.
void fileBack(RunContext& run, const DeferredReversal& item, PathIndex& refill) {
    const bool back = renameFile(run, item.newName, item.oldName, item.folder, nullptr,
                                 item.folderId, item.entryId);
    updateProgress(run);
    if (back && run.fileMode == Source::FreeSelect) {
        refill.rewrite(run.state.dragDropRefillFiles, item.folder + item.newName,
                       item.folder + item.oldName);
    }
}

}  // namespace

QList<DeferredReversal> reverseRenames(RunContext& run) {
    RunState& state = run.state;
    const bool freeSelect = run.fileMode == Source::FreeSelect;
    // A folder the run created may stand where an item must come back ("01" went into the new
    // folder "00", then another item made the folder "01"); that item waits until the created
    // folders are gone.
    const QSet<QString> created(state.createdDirs.cbegin(), state.createdDirs.cend());
    const auto blockedByCreatedFolder = [&created](const QString& target) {
        return created.contains(target) && platform::fs::isDirectory(platform::nativePath(target));
    };
    WaitingReversals waiting;
    QList<DeferredReversal> deferred;
    // Whether `item` waits for the pass after the created folders are removed; it then holds
    // back those behind it too.
    const auto waits = [&](const DeferredReversal& item) {
        if (!waiting.holdBack(item.folder, item.oldName, item.newName) &&
            !blockedByCreatedFolder(item.folder + item.oldName)) {
            return false;
        }
        deferred.append(item);
        waiting.add(item.folder, item.oldName, item.newName, item.directory);
        return true;
    };
    QList<CarriedRename> restoredDirs;
    for (qsizetype i = state.dirRecordCount() - 1; i >= 0; --i) {
        const DirUndoRecord record = state.undoDirs.at(i);
        const DeferredReversal item{true,           record.folder,   record.newName,
                                    record.oldName, record.folderId, record.entryId};
        if (!waits(item)) {
            directoryBack(run, item, restoredDirs);
        }
    }
    if (freeSelect) {
        rewriteBelowDirectories(state.dragDropRefillFiles, restoredDirs);
        rewriteBelowDirectories(state.dragDropRefillDirs, restoredDirs);
    }

    PathIndex refill;
    for (qsizetype i = state.fileRecordCount() - 1; i >= 0; --i) {
        const FileUndoRecord record = state.undoFiles.at(i);
        const DeferredReversal item{false,          record.folder,   record.newName,
                                    record.oldName, record.folderId, record.entryId};
        if (!waits(item)) {
            fileBack(run, item, refill);
        }
    }
    return deferred;
}

void finishDeferredReversals(RunContext& run, const QList<DeferredReversal>& deferred) {
    RunState& state = run.state;
    const bool freeSelect = run.fileMode == Source::FreeSelect;
    // The directories wait before the files. As in the first pass, the refill entries below a
    // directory take its old path before a file's entry, which names it, is looked for.
    QList<CarriedRename> restoredDirs;
    for (const DeferredReversal& item : deferred) {
        if (item.directory) {
            directoryBack(run, item, restoredDirs);
        }
    }
    if (freeSelect) {
        rewriteBelowDirectories(state.dragDropRefillFiles, restoredDirs);
        rewriteBelowDirectories(state.dragDropRefillDirs, restoredDirs);
    }
    PathIndex refill;
    for (const DeferredReversal& item : deferred) {
        if (!item.directory) {
            fileBack(run, item, refill);
        }
    }
}

namespace {

bool confirmUndo(const DriverContext& ctx) {
    return platform::messages().showMessage(
               kUndoQuestion, ctx.appName, platform::MessageIcon::Question,
               platform::MessageButtons::YesNo) == platform::MessageResult::Yes;
}

// Whatever happens, Undo ends disabled: the journal is played back once.
struct DisableUndo {
    const DriverHooks& hooks;
    ~DisableUndo() {
        if (hooks.setUndoEnabled) {
            hooks.setUndoEnabled(false);
        }
    }
};

// The locked window, the run window, the totals and the rows' order and selection as the undo
// begins. The window's progress range is the journal, since undoInProgress is set.
void prepareUndo(RunSession& session) {
    RunState& state = session.state();
    DriverContext& ctx = session.context();
    session.lockMainWindow();
    RunWindow& window = session.openWindow();
    window.setStatus(QStringLiteral("Status: Processing..."));
    session.busyPointer();
    window.showUndoRunning();
    session.resetCounters();
    // The totals lose the whole last run, whatever the reversal achieves.
    session.addToTotals(-std::int64_t{state.lastRunFileCount},
                        -std::int64_t{state.lastRunDirCount});
    if (session.source() == Source::FreeSelect) {
        state.dragDropRefillFiles = ctx.files(Source::FreeSelect);
        state.dragDropRefillDirs = ctx.dirs(Source::FreeSelect);
    }
    session.snapshotRows();
    session.normalPointer();
}

// Puts the last run back; returns the reversals that wait for the created folders to go.
QList<DeferredReversal> reverse(RunSession& session) {
    RunState& state = session.state();
    DriverContext& ctx = session.context();
    RunContext& run = session.runContext();
    setProgressMaximum(run, static_cast<int>(state.fileRecordCount() + state.dirRecordCount()));
    if (revertAttribOrDateRun(run)) {
        return {};
    }
    QList<DeferredReversal> deferred = reverseRenames(run);
    session.window()->setStatus(QStringLiteral("Status: Checking Files..."));
    session.busyPointer();
    session.setPanel(QStringLiteral("Checking Files..."));
    const Source other = session.otherSource();
    carryRenames(ctx.files(other), ctx.list(other), journalFileRenames(state, true));
    carryRenames(ctx.dirs(other), ctx.list(other), journalDirRenames(state, true));
    return deferred;
}

// Deepest first. With reversals still waiting, a folder that cannot go yet (it holds a
// waiting item) is tried again after them, and only a folder that still stays is reported.
void removeCreatedDirectories(RunSession& session, bool finalPass) {
    RunState& state = session.state();
    RunWindow* window = session.window();
    QStringList kept;
    for (qsizetype i = state.createdDirs.size() - 1; i >= 0; --i) {
        const QString path = state.createdDirs.at(i);
        // Never through a folder that became a link, and only the folder the run made.
        const platform::Status removed = removeCreatedFolder(state, path);
        const bool deleted = removed.ok();
        if (!deleted && !finalPass) {
            kept.prepend(path);
            continue;
        }
        QString line;
        if (deleted) {
            line = QStringLiteral("Deleted directory: ") + path;
        } else {
            line = withReason(
                QStringLiteral("WARNING: Failed to delete directory <") + path + QLatin1Char('>'),
                platform::fromNativePath(removed.reason()));
            ++state.warningCount;
        }
        if (window) {
            window->addLine(line);
            if (!deleted) {
                window->setWarningCount(state.warningCount);
            }
        }
        engine::logRun(line);
    }
    state.createdDirs = kept;
}

void rebuildSource(RunSession& session) {
    if (session.source() == Source::Directory) {
        session.rebuildDirectory();
        session.busyPointer();
    } else {
        session.refillFreeSelect();
    }
}

}  // namespace

bool undoLastRun(DriverContext& ctx) {
    if (!confirmUndo(ctx)) {
        return false;
    }
    const engine::RunLogSession logSession;
    const DisableUndo disableUndo{ctx.hooks};
    RunSession session(ctx);
    session.readInputs();
    RunState& state = ctx.state;
    state.cancelRequested = false;
    session.stopPreview();
    state.undoInProgress = true;
    state.simulationMode = false;

    QList<DeferredReversal> deferred;
    passOver(QStringLiteral("reversal"), [&] {
        prepareUndo(session);
        deferred = reverse(session);
    });

    // Clean-up: every step that fails is passed over.
    const bool reversed = session.hasRunContext();
    passOver(QStringLiteral("created directories"),
             [&] { removeCreatedDirectories(session, deferred.isEmpty() || !reversed); });
    if (!deferred.isEmpty() && reversed) {
        passOver(QStringLiteral("waiting reversals"),
                 [&] { finishDeferredReversals(session.runContext(), deferred); });
        passOver(QStringLiteral("created directories"),
                 [&] { removeCreatedDirectories(session, true); });
    }
    passOver(QStringLiteral("rebuild"), [&] { rebuildSource(session); });
    passOver(QStringLiteral("order"), [&] {
        // The Directory list read again stands in the read's order unless the user had set
        // an order of its own; the order after the run followed the new names.
        if (session.source() == Source::FreeSelect || session.inputs().listOrderChanged) {
            session.restoreOrder();
        }
    });
    passOver(QStringLiteral("selection"), [&] { session.reselect(); });
    passOver(QStringLiteral("selection count"), [&] { session.updateSelectedCount(); });
    passOver(QStringLiteral("end"),
             [&] { session.showReady(QStringLiteral("Status: Ready!"), true); });
    session.normalPointer();
    session.finish();
    // Without a run window the scope gives the main window back itself.
    // An undo reports no errors of its own; the driver clears the flag at the next run.
    return true;
}

}  // namespace runs
