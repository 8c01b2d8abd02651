/*
 * Holds the steps a run or an undo takes at its start and at its end, each a small method that the
 * driver calls in its own order. OperationScope marks the operation as running for as long as it
 * lives. When it ends without finish(), through an exception or an early return, it puts the run
 * window into its finished state with a Ready status, or re-enables the main window when no run
 * window was opened. RunSession keeps the inputs, the selected source's list, the run window and
 * the lazily built run context shared by these steps.
 */
#include "runs/driver/runsession.h"

#include <QWidget>

#include <stdexcept>

#include "engine/log.h"
#include "platform/widgets/listview/listview.h"
#include "settings/programsettings.h"

namespace runs {

// ---- OperationScope ----

OperationScope::OperationScope(RunState& state, QWidget* mainWindow)
    : state_(state), mainWindow_(mainWindow) {
    state_.operationRunning = true;
}

OperationScope::~OperationScope() {
    state_.operationRunning = false;
    // After finish(), the run itself has set the end state, so only the flag is cleared.
    if (finished_) {
        return;
    }
    if (window_) {
        // showFinished lets the run window be closed, and closing it gives the main window back,
        // so the main window stays disabled here.
        window_->setStatus(QStringLiteral("Status: Ready!"));
        window_->showFinished(true);
    } else if (mainWindow_) {
        mainWindow_->setEnabled(true);
    }
}

void OperationScope::setWindow(RunWindow* window) {
    window_ = window;
}

void OperationScope::finish() {
    state_.operationRunning = false;
    finished_ = true;
}

// ---- RunSession: the opening ----

RunSession::RunSession(DriverContext& ctx)
    : ctx_(ctx), unloggedBefore_(engine::runLinesUnwritten()) {}

void RunSession::readInputs() {
    // Without the hook the default inputs apply: the Directory source and no naming mode.
    in_ = ctx_.hooks.inputs ? ctx_.hooks.inputs() : DriverInputs{};
    source_ = in_.fileMode;
    list_ = ctx_.list(source_);
}

void RunSession::busyPointer() {
    // A second call keeps the pointer already set, so repeated calls stack nothing, and one
    // normalPointer undoes them.
    if (!pointer_) {
        pointer_.emplace(nullptr);
    }
}

void RunSession::normalPointer() {
    pointer_.reset();
}

void RunSession::lockMainWindow() {
    // The scope is made before the window is disabled, so any failure from here on still ends with
    // a way back to the main window.
    operation_.emplace(ctx_.state, ctx_.mainWindow);
    if (ctx_.mainWindow) {
        ctx_.mainWindow->setEnabled(false);
    }
}

void RunSession::stopPreview() {
    if (ctx_.hooks.stopPreview) {
        ctx_.hooks.stopPreview();
    }
    // Cleared after the preview has stopped, so the run does not begin with a cancel already
    // requested.
    ctx_.state.cancelRequested = false;
}

void RunSession::setPanel(const QString& text) const {
    if (ctx_.hooks.setMainPanel) {
        ctx_.hooks.setMainPanel(text);
    }
}

RunWindow& RunSession::openWindow() {
    RunWindow* window = ctx_.hooks.openRunWindow ? ctx_.hooks.openRunWindow() : nullptr;
    if (!window) {
        // Throwing here leaves the scope without a window, so its destructor re-enables the main
        // window.
        throw std::runtime_error("the run window could not be opened");
    }
    window_ = window;
    if (operation_) {
        operation_->setWindow(window);
    }
    return *window;
}

void RunSession::resetCounters() {
    RunState& state = ctx_.state;
    state.filesRenamedCount = 0;
    state.dirsRenamedCount = 0;
    state.warningCount = 0;
}

RowSnapshot RunSession::snapshotRows(bool withOrder) {
    RowSnapshot snapshot;
    if (list_) {
        snapshot = takeRowSnapshot(*list_, withOrder);
    }
    // Stored even when empty, so that a source without a list keeps no order or selection from an
    // earlier run.
    ctx_.state.orderSnapshot = snapshot.order;
    ctx_.state.reselectList = snapshot.selected;
    return snapshot;
}

RunContext& RunSession::runContext() {
    // Built on the first call only, and openWindow must come first: both the report and the
    // caption lambda use window_.
    if (!run_) {
        RunWindow* window = window_;
        run_.emplace(
            RunContext{.state = ctx_.state,
                       .report = *window,
                       .fileMode = in_.fileMode,
                       .showFullPath = ctx_.settings.showFullPath == 1,
                       .directoryImages = ctx_.directoryImages,
                       .freeSelectImages = ctx_.freeSelectImages,
                       .setCaption = [window](const QString& text) { window->setStatus(text); },
                       .chosenFolder = ctx_.state.chosenFolder,
                       .added = ctx_.freeSelectIds});
    }
    return *run_;
}

// ---- RunSession: the closing ----

void RunSession::rebuildDirectory() {
    if (ctx_.hooks.readDirectoryStructure) {
        ctx_.hooks.readDirectoryStructure();
    }
    if (ctx_.hooks.updateTreeview) {
        ctx_.hooks.updateTreeview();
    }
}

void RunSession::refillFreeSelect() {
    if (window_) {
        window_->setStatus(QStringLiteral("Status: Checking Files..."));
    }
    if (ctx_.hooks.refillFreeSelect) {
        ctx_.hooks.refillFreeSelect(ctx_.state.dragDropRefillFiles, ctx_.state.dragDropRefillDirs);
    }
    if (in_.thumbnailsFreeSelect && ctx_.hooks.generateThumbnailsFreeSel) {
        ctx_.hooks.generateThumbnailsFreeSel();
    }
}

void RunSession::restoreOrder() {
    if (list_ && restoreRowOrder(*list_, ctx_.state.orderSnapshot) &&
        source_ == Source::Directory && ctx_.hooks.markListOrderChanged) {
        ctx_.hooks.markListOrderChanged();
    }
}

void RunSession::reselect() {
    if (!list_) {
        return;
    }
    if (source_ == Source::FreeSelect && list_->currentRow() >= 0) {
        list_->selectRow(list_->currentRow(), false);
    }
    reselectRows(*list_, ctx_.state.reselectList);
}

void RunSession::updateSelectedCount() {
    if (ctx_.hooks.updateSelectedCount) {
        ctx_.hooks.updateSelectedCount();
    }
}

void RunSession::addToTotals(std::int64_t files, std::int64_t dirs) {
    settings::ProgramSettings& settings = ctx_.settings;
    // addSaturating keeps a lifetime total from overflowing as a run's counts are added.
    settings.totNumberOfFilesRenamedNew = addSaturating(settings.totNumberOfFilesRenamedNew, files);
    settings.totNumberOfDirsRenamedNew = addSaturating(settings.totNumberOfDirsRenamedNew, dirs);
}

void RunSession::showReady(const QString& status, bool saveLogEnabled) {
    // The run's lines are all written by now; a loss that the file system reports only at the
    // log's close is counted before the line that says what the log lacks.
    engine::closeRunLog();
    // Only lines left unwritten since this session began are reported: the count is taken against
    // the figure recorded when the session was constructed.
    if (const int unlogged = engine::runLinesUnwritten() - unloggedBefore_;
        unlogged > 0 && window_) {
        window_->addLine(engine::runLinesUnwrittenNote(unlogged));
    }
    if (window_) {
        window_->setStatus(status);
    }
    setPanel(QStringLiteral("Ready!"));
    if (window_) {
        window_->showFinished(saveLogEnabled);
    }
}

void RunSession::finish() {
    // Without a run window the scope stays unfinished, so its destructor re-enables the main
    // window.
    if (window_ && operation_) {
        operation_->finish();
    }
}

}  // namespace runs
