#include "runs/driver/driver.h"

#include <QCoreApplication>

#include <exception>

#include "engine/log.h"
#include "filelists/addedids.h"
#include "filelists/views/rowtext.h"
#include "platform/process/messages.h"
#include "platform/text/nativepath.h"
#include "platform/widgets/listview/listview.h"
#include "runs/attributes/daterun.h"
#include "runs/driver/rows.h"
#include "runs/driver/runsession.h"
#include "runs/driver/runwindow.h"
#include "runs/naming/modes.h"
#include "settings/programsettings.h"

namespace runs {

namespace {

void yield() {
    QCoreApplication::processEvents();
}

void showErrorsMessage(const DriverContext& ctx) {
    platform::messages().showMessage(kErrorsDuringExecution, ctx.appName,
                                     platform::MessageIcon::Critical, platform::MessageButtons::Ok);
}

// The journal of the previous run is dropped, also by a simulation.
void dropPreviousJournal(RunState& state) {
    state.undoFiles.clear();
    state.undoDirs.clear();
    state.createdDirs.clear();
    state.createdFolders.clear();
    state.lastRunFileCount = 0;
    state.lastRunDirCount = 0;
    state.undoInProgress = false;
}

// The rows' order is put back after the run only in these cases (and never when nobody sees
// the list again); otherwise the renames need not be carried into its snapshot.
bool restoresOrder(const RunSession& session) {
    const DriverInputs& in = session.inputs();
    return session.list() && !in.closesAfterRun &&
           (in.listOrderChanged || session.source() == Source::FreeSelect ||
            session.context().settings.alwaysKeepOrder == 1);
}

// The snapshot of the rows' order serves the restore and a mode that numbers the rows in it.
bool needsRowOrder(const RunSession& session) {
    const DriverInputs& in = session.inputs();
    return restoresOrder(session) || (!in.attributeRun && modeNumbersRows(in.mode));
}

// The hourglass, the locked window, the inputs, the run window and a clean state.
void prepare(RunSession& session) {
    RunState& state = session.state();
    session.busyPointer();
    session.lockMainWindow();
    session.setPanel(QStringLiteral("Preparing..."));
    yield();
    session.readInputs();
    session.stopPreview();
    yield();
    engine::setErrorsLogged(false);
    dropPreviousJournal(state);
    session.resetCounters();

    RunWindow& window = session.openWindow();
    window.showRunning();
    window.setStatus(QStringLiteral("Status: Preparing..."));

    const RowSnapshot snapshot = session.snapshotRows(needsRowOrder(session));
    state.selectedSnapshot = snapshot.selected;
    state.onlySelectedInForce = session.inputs().onlySelectedInForce;
    const DriverInputs& in = session.inputs();
    if (in.closesAfterRun && in.listUnseen && session.list()) {
        session.list()->clear();
    }
}

// What the run walks: copies of the work lists as they are now, whatever a yield may do.
struct WorkLists {
    QStringList files;
    QStringList dirs;
    WalkKinds kinds;
    // The Directory source: which folder the lists were read from, and why the run may not act
    // in it (another folder stood at its path when the lists were read again than when the
    // user last saw them); empty when it may.
    platform::fs::EntryId folderId;
    QString folderRefusal;
};

WorkLists readWorkLists(RunSession& session) {
    DriverContext& ctx = session.context();
    RunState& state = session.state();
    const DriverInputs& in = session.inputs();
    const Source source = session.source();
    WorkLists work;
    const auto readFolder = [&ctx] {
        return ctx.hooks.directoryFolder ? ctx.hooks.directoryFolder() : QString();
    };
    const auto readFolderId = [&ctx] {
        return ctx.hooks.directoryFolderId ? ctx.hooks.directoryFolderId()
                                           : platform::fs::EntryId{};
    };
    if (source == Source::Directory) {
        // The folder the user saw the list and the preview of.
        const QString shownFolder = readFolder();
        const platform::fs::EntryId shownId = readFolderId();
        if (!modeKeepsGivenRows(in.mode) && !in.listJustRead && ctx.hooks.readDirectoryStructure) {
            ctx.hooks.readDirectoryStructure();
        }
        work.folderId = readFolderId();
        if (!shownFolder.isEmpty() && readFolder().isEmpty()) {
            // The read again failed (the folder was removed or made unreadable since it was
            // listed): the lists are empty, and a run that ended as "Ready!" with nothing in
            // its log would hide why nothing was renamed.
            const QString problem =
                ctx.hooks.directoryReadProblem ? ctx.hooks.directoryReadProblem() : QString();
            work.folderRefusal =
                (problem.isEmpty()
                     ? QStringLiteral("the folder \"%1\" could not be read again before the run")
                           .arg(shownFolder)
                     : problem) +
                QStringLiteral("; nothing is done in it");
        } else if (readFolder() == shownFolder && shownId.known() && work.folderId.known() &&
                   work.folderId != shownId) {
            work.folderRefusal =
                QStringLiteral(
                    "the folder \"%1\" is another folder now than the one the list "
                    "was read from (it was moved or replaced since); nothing is "
                    "done in it")
                    .arg(shownFolder);
        }
        work.kinds.files = in.filesTicked;
        work.kinds.dirs = in.dirsTicked && in.dirsAllowed;
    } else {
        state.dragDropRefillFiles.clear();
        state.dragDropRefillDirs.clear();
        work.kinds.dirs = in.dirsAllowed;
    }
    // The items are acted on only inside the folder they were read from.
    state.chosenFolder = source == Source::Directory && ctx.hooks.directoryFolder
                             ? ctx.hooks.directoryFolder()
                             : QString();
    work.files = ctx.files(source);
    work.dirs = ctx.dirs(source);
    return work;
}

bool isDateRun(const DriverInputs& in) {
    return in.attrib.optAttrib == 1;
}

// The attribute run walks the ticked kinds; the date run only files.
QStringList attribFiles(const WorkLists& work) {
    return work.kinds.files ? work.files : QStringList();
}
QStringList attribDirs(const WorkLists& work) {
    return work.kinds.dirs ? work.dirs : QStringList();
}

int progressMaximum(const DriverInputs& in, const WorkLists& work) {
    if (!in.attributeRun) {
        return walkCount(in.mode, work.files, work.dirs, work.kinds);
    }
    const qsizetype files = work.kinds.files ? work.files.size() : 0;
    const qsizetype dirs = work.kinds.dirs ? work.dirs.size() : 0;
    return static_cast<int>(isDateRun(in) ? files : files + dirs);
}

// The progress range, room in the journal and the captions of the renaming.
void startRenaming(RunSession& session, const WorkLists& work, bool keepsOrder) {
    RunState& state = session.state();
    RunContext& run = session.runContext();
    setProgressMaximum(run, progressMaximum(session.inputs(), work));
    // The journal takes at most one record per walked item: room made once, instead of
    // growing by copies through tens of thousands of records.
    if (!state.simulationMode) {
        state.undoFiles.reserve(work.kinds.files ? work.files.size() : 0);
        state.undoDirs.reserve(work.kinds.dirs ? work.dirs.size() : 0);
    }
    run.rewritesOrder = keepsOrder;
    session.window()->setStatus(QStringLiteral("Status: Renaming..."));
    if (!state.simulationMode) {
        session.setPanel(QStringLiteral("Renaming..."));
    }
    yield();
}

// Before any change: the chosen folder is opened once for the whole run, and it must be the
// very folder the lists were read from (not a link or another folder put at its path since).
// When it is not, the run does nothing, and says so in one error line.
bool openChosenFolder(RunSession& session, const WorkLists& work) {
    RunContext& run = session.runContext();
    run.chosenFolderId = work.folderId;
    QString why = work.folderRefusal;
    if (why.isEmpty() && run.chosenFolder.isEmpty()) {
        return true;
    }
    if (why.isEmpty()) {
        const platform::Result<const platform::fs::FolderHandle*> opened =
            itemFolder(run, run.chosenFolder);
        if (opened) {
            return true;
        }
        why = platform::fromNativePath(opened.reason());
    }
    run.report.addLine(QStringLiteral("ERROR: ") + why);
    engine::logFailure(engine::kPathFileAccessError, QStringLiteral("cmdExecute_Click: ") + why);
    return false;
}

// The one executor of the selected tab and option.
void execute(RunSession& session, const WorkLists& work) {
    const DriverInputs& in = session.inputs();
    RunContext& run = session.runContext();
    if (!in.attributeRun) {
        executeNaming(run, in.mode, in.naming, work.files, work.dirs, work.kinds);
    } else if (isDateRun(in)) {
        executeDate(run, attribFiles(work), in.attrib);
    } else {
        executeAttrib(run, attribFiles(work), attribDirs(work), in.attrib);
    }
}

// What only the walk needed is let go before the views are rebuilt, which is when the most is
// held at once: the lists it walked, its indexes, the row order it did not keep up and the
// journal's unused room.
void releaseWalk(RunSession& session, WorkLists& work, bool keepsOrder) {
    RunState& state = session.state();
    RunContext& run = session.runContext();
    work.files = QStringList();
    work.dirs = QStringList();
    run.snapshots.reset();
    run.selectedSet = QSet<QString>();
    run.selectedSetSource = -1;
    state.selectedSnapshot = QStringList();
    // Room was made for every walked item; a run that changed fewer gives the rest back.
    state.undoFiles.squeeze();
    state.undoDirs.squeeze();
    if (!keepsOrder) {
        state.orderSnapshot = QStringList();  // it was not kept up with the renames
    }
}

// The current source's views show the disk again; the Free Select list is refilled only
// after renames on disk.
void rebuildViews(RunSession& session, bool realNamingRun) {
    if (session.source() == Source::Directory) {
        session.rebuildDirectory();
    } else if (realNamingRun) {
        session.refillFreeSelect();
    }
}

// The other source's entries and rows follow the renames; an empty list has nothing to carry,
// and the journal is not walked for it.
void carryToOtherSource(RunSession& session) {
    DriverContext& ctx = session.context();
    const Source other = session.otherSource();
    if (!ctx.files(other).isEmpty()) {
        carryRenames(ctx.files(other), ctx.list(other), journalFileRenames(ctx.state, false));
    }
    if (!ctx.dirs(other).isEmpty()) {
        carryRenames(ctx.dirs(other), ctx.list(other), journalDirRenames(ctx.state, false));
    }
}

void restoreOrderAndSelection(RunSession& session, bool keepsOrder) {
    if (session.list()) {
        if (keepsOrder) {
            session.restoreOrder();
        }
        session.reselect();
    }
}

// Undo for what changed on disk, and the lifetime totals.
void recordOutcome(RunSession& session) {
    const RunState& state = session.state();
    const bool changed = state.filesRenamedCount > 0 || state.dirsRenamedCount > 0;
    if (session.hooks().setUndoEnabled) {
        session.hooks().setUndoEnabled(changed && !state.simulationMode);
    }
    if (!state.simulationMode) {
        session.addToTotals(state.filesRenamedCount, state.dirsRenamedCount);
    }
}

void checkFiles(RunSession& session) {
    session.window()->setStatus(QStringLiteral("Status: Checking Files..."));
    session.setPanel(QStringLiteral("Checking Files..."));
}

// True when the run logged an error or counted a warning.
bool runSteps(DriverContext& ctx) {
    RunSession session(ctx);
    prepare(session);
    WorkLists work = readWorkLists(session);
    const bool keepsOrder = restoresOrder(session);
    startRenaming(session, work, keepsOrder);
    session.normalPointer();

    if (openChosenFolder(session, work)) {
        execute(session, work);
    }
    releaseWalk(session, work, keepsOrder);
    // What the run's own changes did to the identities of the Free Select items' folders is no
    // reason for the next run to refuse them.
    if (ctx.freeSelectIds != nullptr && session.hasRunContext()) {
        filelists::renewAddedIdentities(*ctx.freeSelectIds, session.runContext().changedWithin);
    }

    session.busyPointer();
    RunState& state = session.state();
    RunWindow& window = *session.window();
    window.disableCancel();
    checkFiles(session);
    const bool realNamingRun = !state.simulationMode && !state.lastRunChangedAttributes;
    // Nothing the rebuild does outlives the window: the work lists it reads again, the rows,
    // the counts and the captions. The journal, the totals, the run log and the outcome are the
    // run's own; the one line a read may add to the error log (a sub-folder it cannot enter)
    // the read the run acted on has written already.
    const bool viewsSeen = !session.inputs().closesAfterRun;
    if (viewsSeen) {
        rebuildViews(session, realNamingRun);
    }
    checkFiles(session);
    if (realNamingRun) {
        carryToOtherSource(session);
    }
    if (viewsSeen) {
        restoreOrderAndSelection(session, keepsOrder);
    }
    recordOutcome(session);
    if (viewsSeen) {
        session.updateSelectedCount();
    }
    session.showReady(session.inputs().simulationBox ? QStringLiteral("Status: Simulation Ready!")
                                                     : QStringLiteral("Status: Ready!"),
                      window.lineCount() > 0);
    session.normalPointer();

    const bool errors = engine::errorsLogged();
    session.finish();
    if (errors) {
        showErrorsMessage(ctx);
        engine::setErrorsLogged(false);
    }
    return errors || state.warningCount > 0;
}

}  // namespace

// ---- The run ----

RunOutcome executeRun(DriverContext& ctx) {
    const engine::RunLogSession logSession;
    if (ctx.hooks.validate && !ctx.hooks.validate()) {
        return RunOutcome::NotStarted;
    }
    QString failure;
    try {
        return runSteps(ctx) ? RunOutcome::WithProblems : RunOutcome::Clean;
    } catch (const std::exception& error) {
        failure = QString::fromLocal8Bit(error.what());
    } catch (...) {
        failure = QStringLiteral("unknown failure");
    }
    // The scopes have already given the pointer, the flag and the windows back.
    engine::logFailure({51, QStringLiteral("Internal error: ") + failure},
                       QStringLiteral("cmdExecute_Click"));
    showErrorsMessage(ctx);
    engine::setErrorsLogged(false);
    return RunOutcome::WithProblems;
}

}  // namespace runs
