#include "mainwindow/commands/runcontroller.h"

#include <QCoreApplication>

#include "engine/log.h"
#include "mainwindow/commands/freeselect.h"
#include "mainwindow/commands/ownfiles.h"
#include "mainwindow/controls/controls.h"
#include "mainwindow/controls/windowstate.h"
#include "mainwindow/modes/modepanels.h"
#include "mainwindow/modes/modetable.h"
#include "mainwindow/sources/foldersource.h"
#include "mainwindow/sources/sourceswitch.h"
#include "mainwindow/widgets/tabstrip.h"
#include "mainwindow/widgets/widgetvalues.h"
#include "platform/files/folderlist.h"
#include "platform/process/messages.h"
#include "platform/process/programfolder.h"
#include "platform/process/stopsignals.h"
#include "platform/widgets/dialogs/unattended.h"
#include "platform/widgets/windowowner.h"
#include "runs/undo/undo.h"
#include "settings/programsettings.h"

namespace mainwindow {

RunController::RunController(QWidget& window, Controls& ui, WindowState& state,
                             runs::RunState& runState, settings::ProgramSettings& settings,
                             filelists::SourceImages& directoryImages,
                             filelists::SourceImages& freeSelectImages,
                             filelists::StatusPanels status, ModePanels& modes,
                             SourceSwitch& source, FolderSource& folders, FreeSelect& freeSelect)
    : window_(window),
      ui_(ui),
      state_(state),
      runState_(runState),
      settings_(settings),
      directoryImages_(directoryImages),
      freeSelectImages_(freeSelectImages),
      status_(std::move(status)),
      modes_(modes),
      source_(source),
      folders_(folders),
      freeSelect_(freeSelect) {}

void RunController::connectHandlers() {
    QObject::connect(ui_.chkSimulation, &QCheckBox::stateChanged, &window_,
                     [this] { chkSimulationClick(); });
    QObject::connect(ui_.cmdExecute, &QPushButton::clicked, &window_,
                     [this] { cmdExecuteClick(); });
    QObject::connect(ui_.cmdUndo, &QPushButton::clicked, &window_, [this] { cmdUndoClick(); });
}

RunController::~RunController() {
    // A run window still open goes with the main window, without its close handling.
    if (runWindow_) {
        runState_.operationRunning = false;
        runWindow_->onClosed = nullptr;
        delete runWindow_.data();
    }
}

runs::RunOutcome RunController::cmdExecuteClick() {
    if (state_.stopSignal != 0) {
        return runs::RunOutcome::NotStarted;
    }
    runs::DriverContext context = driverContext();
    // Each run's failures are said, also those an earlier run met already.
    state_.toldLogFailures.clear();
    const runs::RunOutcome outcome = runs::executeRun(context);
    tellLostLogLines(state_);
    return outcome;
}

void RunController::cmdUndoClick() {
    if (state_.stopSignal != 0) {
        return;
    }
    runs::DriverContext context = driverContext();
    state_.toldLogFailures.clear();
    runs::undoLastRun(context);
    tellLostLogLines(state_);
}

void RunController::formKeyF5() {
    if (!window_.isEnabled() || !state_.windowReady) {
        return;
    }
    // The focused input loses the focus first, so its own repair rules run as on a click.
    ui_.cmdAbout->setFocus(Qt::OtherFocusReason);
    QCoreApplication::processEvents();
    modes_.optionsChanged();
    QCoreApplication::processEvents();
    if (enabledSetting(ui_.cmdExecute)) {
        cmdExecuteClick();
    }
}

void RunController::chkSimulationClick() {
    runState_.simulationMode = vbValue(ui_.chkSimulation) == 1;
    if (runState_.simulationMode) {
        ui_.cmdExecute->setText(QStringLiteral("Sim. Rename!"));
        ui_.cmdUndo->setEnabled(false);
    } else {
        ui_.cmdExecute->setText(QStringLiteral("Rename!"));
    }
}

runs::AttribOptions RunController::attribOptions() const {
    runs::AttribOptions options;
    options.optAttrib = ui_.optAttrib_Date->isChecked() ? 1 : 0;
    options.chkR = vbValue(ui_.chkR);
    options.chkH = vbValue(ui_.chkH);
    options.chkS = vbValue(ui_.chkS);
    options.chkA = vbValue(ui_.chkA);
    options.chkDateDate = vbValue(ui_.chkDateDate) == 1;
    options.dtDate = ui_.dtDate->date();
    options.chkDateTime = vbValue(ui_.chkDateTime) == 1;
    options.dtTime = ui_.dtTime->time();
    options.chkDateCreated = vbValue(ui_.chkDateCreated) == 1;
    options.chkDateAccessed = vbValue(ui_.chkDateAccessed) == 1;
    options.chkDateModified = vbValue(ui_.chkDateModified) == 1;
    return options;
}

runs::DriverInputs RunController::driverInputs() const {
    runs::DriverInputs in;
    in.fileMode = state_.fileMode;
    in.mode = modes_.namingMode();
    const ModeTab* tab = modeTab(ui_.TabStrip->currentKey());
    in.attributeRun = tab && tab->attributeRun;
    in.naming = modes_.namingOptions();
    in.attrib = attribOptions();
    in.filesTicked = vbValue(ui_.chkFiles) == 1;
    in.dirsTicked = vbValue(ui_.chkDirs) == 1;
    in.dirsAllowed = state_.dirsAllowed;
    in.onlySelectedInForce = state_.onlySelectedInForce;
    in.simulationBox = vbValue(ui_.chkSimulation) == 1;
    in.thumbnailsFreeSelect = vbValue(ui_.chkThumbnailsFreeSelect) == 1;
    in.listOrderChanged = state_.listOrderChanged;
    if (commandLineRun_) {
        // The start has just read the folder, and where nobody can see the window nobody can
        // have changed the list or the options since: unless the folder changed, a second read
        // would find what the first did.
        in.listJustRead = state_.fileMode == Source::Directory && platform::nobodyCanAnswer() &&
                          folders_.onlyReadStillHolds();
        in.closesAfterRun = state_.cmdAutoExit;
        in.listUnseen = platform::nobodyCanAnswer();
    }
    return in;
}

runs::DriverContext RunController::driverContext() {
    runs::DriverContext context{.state = runState_,
                                .settings = settings_,
                                .lstFiles = state_.lstFiles,
                                .lstDirs = state_.lstDirs,
                                .lists = {ui_.lwDirectory, ui_.lwDragDrop},
                                .directoryImages = &directoryImages_,
                                .freeSelectImages = &freeSelectImages_,
                                .freeSelectIds = &state_.freeSelectIds,
                                .mainWindow = &window_,
                                .appName = state_.appName};
    runs::DriverHooks& hooks = context.hooks;
    hooks.validate = [this] {
        // A run acts only on names the preview shows: unless the column already shows these
        // inputs whole (and no change came in during the validation), it is finished first.
        const bool shown = modes_.previewShown();
        const int validations = modes_.validations();
        modes_.optionsChanged();
        if (!enabledSetting(ui_.cmdExecute)) {
            return false;
        }
        const bool changedMeanwhile = modes_.validations() - validations > 1;
        if (vbValue(ui_.chkPreview) == 1 && (!shown || changedMeanwhile)) {
            return modes_.finishPreview();
        }
        return true;
    };
    hooks.inputs = [this] { return driverInputs(); };
    hooks.setMainPanel = [this](const QString& text) {
        status_.setText(QStringLiteral("main"), text);
    };
    hooks.stopPreview = [this] { state_.stopPreview(); };
    hooks.openRunWindow = [this] { return openRunWindow(); };
    hooks.readDirectoryStructure = [this] { folders_.readDirectoryStructure(); };
    hooks.updateTreeview = [this] { folders_.updateTreeview(); };
    hooks.directoryFolder = [this] { return state_.lastReadPath; };
    hooks.directoryFolderId = [this] { return state_.lastReadId; };
    hooks.directoryReadProblem = [this] { return folders_.readProblem(); };
    hooks.refillFreeSelect = [this](const QStringList& files, const QStringList& dirs) {
        refillFreeSelect(files, dirs);
    };
    hooks.generateThumbnailsFreeSel = [this] { source_.generateFreeSelectThumbnails(); };
    hooks.updateSelectedCount = [this] { source_.updateSelectedCount(-1); };
    hooks.setUndoEnabled = [this](bool enabled) { ui_.cmdUndo->setEnabled(enabled); };
    hooks.markListOrderChanged = [this] { state_.listOrderChanged = true; };
    return context;
}

runs::RunWindow* RunController::openRunWindow() {
    // Every operation starts with a fresh window. It is a window of its own, not a child of
    // the main window, so that disabling the main window leaves it usable.
    if (runWindow_) {
        runWindow_->onClosed = nullptr;
        delete runWindow_.data();
    }
    auto* window = new runs::RunWindow(runState_, settings_);
    window->setAttribute(Qt::WA_DeleteOnClose);
    window->setFont(window_.font());
    // A main window that is not drawn (nobody can see it) has a run window that is not drawn
    // either: its lines, counts and bar are kept all the same, only the painting is left out.
    if (!window_.updatesEnabled()) {
        window->setUpdatesEnabled(false);
    }
    window->onClosed = [this] { runWindowClosed(); };
    // Above the disabled main window all the same: a click there must not bury it.
    platform::keepAboveOwner(*window, &window_);
    runWindow_ = window;
    window->open();
    return window;
}

void RunController::runWindowClosed() {
    window_.setEnabled(true);
    window_.activateWindow();
    QWidget* focus = nullptr;
    if (state_.fileMode != Source::Directory) {
        focus = ui_.lwDragDrop;
    } else if (vbValue(ui_.chkShowTreeview) != 0) {
        focus = ui_.TreeView;
    } else {
        focus = ui_.lwDirectory;
    }
    if (focus && focus->isVisible()) {
        focus->setFocus();
    }
    emit runFinished();
}

void RunController::refillFreeSelect(const QStringList& files, const QStringList& dirs) {
    freeSelect_.refill(files, dirs);
}

// ---- The command line's run ----

namespace {

QString modeWordList() {
    QStringList words;
    for (const ModeWord& mode : modeWords()) {
        words.append(QLatin1String(mode.word));
    }
    return words.join(QStringLiteral(", "));
}

const ModeWord* findModeWord(const QString& text) {
    const QString word = text.toLower();
    for (const ModeWord& mode : modeWords()) {
        if (word == QLatin1String(mode.word)) {
            return &mode;
        }
    }
    return nullptr;
}

}  // namespace

void RunController::runCommandLineMode() {
    // Asked to end before the start was through: the closing follows by itself. Also for a
    // signal the event loop has not answered yet (one that came while the window was built).
    if (state_.stopSignal != 0 || platform::stopSignal() != 0) {
        return;
    }
    if (state_.cmdExecMode.isEmpty()) {
        // "/x" acts only together with a mode word, and the window stays open for the person
        // in front of it. Where nobody can see the window, nobody could close it either.
        if (state_.exitSwitchGiven && platform::nobodyCanAnswer()) {
            endWithoutRun(
                (state_.modeSwitchGiven
                     ? QStringLiteral("no mode word given with /e (the mode words are %1)")
                     : QStringLiteral("no /e MODE given (the mode words are %1)"))
                    .arg(modeWordList()));
        }
        return;
    }
    // A word that names no mode runs nothing: the options the settings restored may belong to
    // quite another mode than the one the caller meant.
    const ModeWord* mode = findModeWord(state_.cmdExecMode);
    if (!mode) {
        const QString word = state_.cmdExecMode;
        if (state_.cmdAutoExit) {
            endWithoutRun(QStringLiteral("unknown mode word \"%1\" (the mode words are %2)")
                              .arg(word, modeWordList()));
        } else {
            platform::messages().showMessage(
                QStringLiteral("Unknown mode word \"%1\": nothing was renamed.\n\n"
                               "The mode words are %2.")
                    .arg(word, modeWordList()),
                state_.appName, platform::MessageIcon::Exclamation, platform::MessageButtons::Ok);
        }
        return;
    }
    if (mode->option) {
        (ui_.*(mode->option))->setChecked(true);
    }
    const int position = modeTabPosition(QLatin1String(mode->tab));
    if (position >= 1 && position <= ui_.TabStrip->count()) {
        ui_.TabStrip->setCurrentIndex(position - 1);
    }

    runs::RunOutcome outcome = runs::RunOutcome::NotStarted;
    // What the run wrote to the logs, counted as it went to disk: a line that could not be
    // written is said once as such (tellLostLogLines), never as logged.
    const LinesWritten before{engine::errorLinesWritten(), engine::warningLinesWritten()};
    if (enabledSetting(ui_.cmdExecute)) {
        commandLineRun_ = true;
        outcome = cmdExecuteClick();
        commandLineRun_ = false;
    }
    if (!state_.cmdAutoExit) {
        return;
    }
    switch (outcome) {
        case runs::RunOutcome::NotStarted:
            // A signal before the run could start: the closing follows by itself.
            if (state_.stopSignal == 0) {
                endWithoutRun(noRunReason());
            }
            return;
        case runs::RunOutcome::Clean:
            break;
        case runs::RunOutcome::WithProblems:
            state_.exitStatus = kExitWithProblems;
            tellProblems(before);
            break;
    }
    closeWindows();
}

void RunController::tellProblems(const LinesWritten& before) const {
    const auto lines = [](int count, const char* kind) {
        return QStringLiteral("%1 %2 line%3")
            .arg(count)
            .arg(QLatin1String(kind), count == 1 ? "" : "s");
    };
    QStringList parts;
    if (const int errors = engine::errorLinesWritten() - before.errors; errors > 0) {
        parts.append(lines(errors, "error") + QStringLiteral(" to ") +
                     platform::programFile(QStringLiteral("errors.txt")));
    }
    if (runState_.simulationMode) {
        if (const int warnings = runState_.warningCount; warnings > 0) {
            parts.append(QStringLiteral("%1 warning%2 (a simulation writes no log)")
                             .arg(warnings)
                             .arg(warnings == 1 ? "" : "s"));
        }
    } else if (const int warnings = engine::warningLinesWritten() - before.warnings; warnings > 0) {
        parts.append(lines(warnings, "warning") + QStringLiteral(" to ") +
                     platform::programFile(QStringLiteral("log.txt")));
    }
    if (!parts.isEmpty()) {
        platform::tellStandardError(QStringLiteral("the run logged ") +
                                    parts.join(QStringLiteral(" and ")));
    }
}

QString RunController::noRunReason() const {
    const QString folder = folders_.pathText();
    if (folder.isEmpty()) {
        if (!state_.givenFolder.isEmpty()) {
            const QString why = platform::folderListingProblem(state_.givenFolder);
            return why.isEmpty()
                       ? QStringLiteral("cannot read the folder \"%1\"").arg(state_.givenFolder)
                       : QStringLiteral("cannot read the folder \"%1\": %2")
                             .arg(state_.givenFolder, why);
        }
        return QStringLiteral("no folder to work in (give one with /p)");
    }
    if (!folders_.readProblem().isEmpty()) {
        return folders_.readProblem();
    }
    switch (modes_.renameBlock()) {
        case ModePanels::RenameBlock::NothingListed:
            return QStringLiteral("nothing to rename in %1 (pattern \"%2\")")
                .arg(folder, ui_.txtPattern->text());
        case ModePanels::RenameBlock::NothingSelected:
            return QStringLiteral("\"Only Rename Selected\" is ticked and no row is selected");
        case ModePanels::RenameBlock::OptionsNotValid:
        case ModePanels::RenameBlock::None:
            break;
    }
    const QString tab = ui_.TabStrip->shownCaption(ui_.TabStrip->currentIndex());
    return QStringLiteral("the saved options of the tab \"%1\" are not valid").arg(tab);
}

void RunController::endWithoutRun(const QString& reason) {
    platform::tellStandardError(QStringLiteral("no run: ") + reason);
    state_.exitStatus = kExitNoRun;
    closeWindows();
}

void RunController::closeWindows() {
    if (state_.closed) {
        return;
    }
    // Closing the main window saves the settings, as a person closing it would.
    if (runWindow_) {
        runWindow_->close();
    }
    window_.close();
}

}  // namespace mainwindow
