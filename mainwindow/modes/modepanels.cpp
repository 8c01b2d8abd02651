/*
 * Drives the mode tabs, the validation that enables "Rename!", and the Instant Preview. A change
 * to any connected input reaches optionsChanged, which refreshes the counts and the rename button,
 * marks a preview as due and restarts the preview timer. Each timer tick starts a pass when one is
 * due and no slice is on the stack. A pass fills its rows in slices posted by a zero-interval
 * single-shot timer, re-reading the naming options after every yield, until previewEnded shows the
 * count. finishPreview instead runs a due or unfinished pass to its end in one call, and the
 * pending flag, run token and change count it works with live in the shared WindowState.
 */
#include "mainwindow/modes/modepanels.h"

#include <QApplication>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QTimer>

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>

#include "engine/patterns/pattern.h"
#include "mainwindow/controls/controls.h"
#include "mainwindow/controls/windowstate.h"
#include "mainwindow/modes/modetable.h"
#include "mainwindow/sources/sourceswitch.h"
#include "mainwindow/widgets/widgetvalues.h"
#include "platform/process/messages.h"
#include "platform/text/localetext.h"
#include "runs/naming/preview.h"
#include "settings/conversions.h"
#include "settings/programsettings.h"

namespace mainwindow {

namespace {

// Milliseconds a long token expansion may run before it lets queued events run once; a token
// taking 180 ms yields about three times, the clock restarting after each yield.
constexpr qint64 kTokenYieldEveryMs = 50;

// The naming a preview pass uses: taken at its start and again after every yield, since the
// inputs change only while the pass yields.
struct RowNaming {
    runs::NamingMode mode = runs::NamingMode::None;
    // Holds the engine options along with the lists, media context and tag library object that
    // namingOptions gathers.
    runs::NamingOptions options;
};

}  // namespace

// The controls, state, settings, lists and source switch are held by reference, so they must
// outlive this object.
ModePanels::ModePanels(QWidget& window, Controls& ui, WindowState& state,
                       const settings::ProgramSettings& settings, const engine::TextLists& lists,
                       SourceSwitch& source, filelists::StatusPanels status,
                       std::function<orvane::_cMP3File*()> mp3Library,
                       std::function<void()> rememberPosition)
    : window_(window),
      ui_(ui),
      state_(state),
      settings_(settings),
      lists_(lists),
      source_(source),
      status_(std::move(status)),
      mp3Library_(std::move(mp3Library)),
      rememberPosition_(std::move(rememberPosition)),
      sliceTimer_(std::make_unique<QTimer>()) {
    // Single-shot with a zero interval, the timer posts the next slice once the current one has
    // returned to the event loop, so input is handled between slices.
    sliceTimer_->setSingleShot(true);
    sliceTimer_->setInterval(0);
    // With the window as the connection's context, the slice handler is disconnected once the
    // window is destroyed.
    QObject::connect(sliceTimer_.get(), &QTimer::timeout, &window_, [this] { previewSlice(); });
}

ModePanels::~ModePanels() = default;

// The key is looked up in the mode table by modeTab; a key with no row there gives no tab.
QString ModePanels::modeTabKey() const {
    return ui_.TabStrip->currentKey();
}

void ModePanels::connectHandlers() {
    QObject::connect(ui_.chkPreview, &QCheckBox::stateChanged, &window_,
                     [this] { chkPreviewClick(); });
    QObject::connect(ui_.tmrPreview, &QTimer::timeout, &window_, [this] { tmrPreviewTimer(); });
    QObject::connect(ui_.chkOnlyRenameSelected, &QCheckBox::stateChanged, &window_,
                     [this] { chkOnlyRenameSelectedClick(); });
    // The tab handler revalidates itself, so the tab strip needs no revalidation connection of its
    // own.
    QObject::connect(ui_.TabStrip, &QTabBar::currentChanged, &window_, [this] { tabStripClick(); });
}

void ModePanels::connectRevalidation(const QHash<QString, QObject*>& controls) {
    const QWidget* options = ui_.Frame8;
    const QWidget* modeFrames = ui_.modeFrames;
    // Walks up the parent chain, so a control nested at any depth counts, and so does the
    // container itself.
    const auto isInside = [](const QWidget* widget, const QWidget* container) {
        for (const QWidget* w = widget; w; w = w->parentWidget()) {
            if (w == container) {
                return true;
            }
        }
        return false;
    };
    for (const QString& name : controls.keys()) {
        auto* widget = qobject_cast<QWidget*>(controls.value(name));
        // This box has its own handler, which recounts the selection and then validates;
        // connecting it here too would run the validation twice.
        if (!widget || widget == ui_.chkOnlyRenameSelected) {
            continue;
        }
        // Only inputs under the options frame or the mode frames, plus the Instant Preview box,
        // are connected; the rest of the map is left alone.
        if (!isInside(widget, options) && !isInside(widget, modeFrames) &&
            widget != ui_.chkPreview) {
            continue;
        }
        // Controls of any other type get no revalidation.
        if (auto* box = qobject_cast<QCheckBox*>(widget)) {
            QObject::connect(box, &QCheckBox::stateChanged, &window_, [this] { optionsChanged(); });
        } else if (auto* option = qobject_cast<QRadioButton*>(widget)) {
            // toggled fires for the button turned off as well as the one turned on; reacting only
            // to the chosen one gives one validation per switch within a radio group.
            QObject::connect(option, &QRadioButton::toggled, &window_, [this](bool chosen) {
                if (chosen) {
                    optionsChanged();
                }
            });
        } else if (auto* text = qobject_cast<QLineEdit*>(widget)) {
            QObject::connect(text, &QLineEdit::textChanged, &window_, [this] { optionsChanged(); });
        } else if (auto* time = qobject_cast<QTimeEdit*>(widget)) {
            QObject::connect(time, &QTimeEdit::timeChanged, &window_, [this] { optionsChanged(); });
        } else if (auto* date = qobject_cast<QDateEdit*>(widget)) {
            QObject::connect(date, &QDateEdit::dateChanged, &window_, [this] { optionsChanged(); });
        }
    }
}

// ---- Mode tabs ----

void ModePanels::showSelectedFrame() {
    // frame is a member pointer into Controls; ui_.* picks that tab's frame from this window's
    // controls.
    if (const ModeTab* tab = modeTab(modeTabKey())) {
        ui_.modeFrames->setCurrentWidget(ui_.*(tab->frame));
    }
}

void ModePanels::tabStripClick() {
    // Tab changes made before the window is ready, such as those from loading settings, are
    // ignored; showSelectedFrame covers start-up.
    if (!state_.windowReady) {
        return;
    }
    QStackedWidget* frames = ui_.modeFrames;
    // The frame stack is hidden while the new frame is chosen and is shown again only when the key
    // names a known tab.
    frames->setVisible(false);

    const ModeTab* tab = modeTab(modeTabKey());
    const ModeInputs inputs = modeInputs();
    // With an unknown key, folders and the name scope both stay allowed.
    const bool dirsAllowed = !tab || tab->dirsAllowed(inputs);
    const bool nameScope = !tab || tab->usesNameScope(inputs);
    // The warning shows once: the flag is cleared after the first tab needing the tag library
    // displays it.
    if (tab && tab->needsTagLibrary && state_.mp3LibraryMissing) {
        platform::messages().showMessage(
            QStringLiteral("The Mp3 library failed to initialize! You will not be able\n"
                           "to use any Mp3 featues. You can probably solve this\n"
                           "problem by re-installing Quenza Renamer!"),
            state_.appName, platform::MessageIcon::Critical, platform::MessageButtons::Ok);
        state_.mp3LibraryMissing = false;
    }

    if (tab) {
        frames->setCurrentWidget(ui_.*(tab->frame));
        frames->setVisible(true);
        frames->raise();
        // Tabs marked files-only tick the files box whatever else is set.
        if (tab->filesOnly) {
            setVbValue(ui_.chkFiles, 1);
        }
    }

    QCheckBox* dirs = ui_.chkDirs;
    // In free-select mode the folders box stays disabled whatever the tab allows. Elsewhere, a tab
    // that refuses folders also forces files on and folders off, as the Mp3 tab always does and
    // the Attrib tab does with the date option chosen.
    if (state_.fileMode == Source::FreeSelect) {
        dirs->setEnabled(false);
    } else {
        dirs->setEnabled(dirsAllowed);
        if (!dirsAllowed) {
            setVbValue(ui_.chkFiles, 1);
            setVbValue(dirs, 0);
        }
    }
    // Kept in the shared state so other code sees the rule the current tab and inputs give.
    state_.dirsAllowed = dirsAllowed;
    // The filename and extension boxes follow the tab's name-scope rule; the Case tab always greys
    // them, and the Enum tab greys them while numbering.
    ui_.chkProcessFilename->setEnabled(nameScope);
    ui_.chkProcessFileExt->setEnabled(nameScope);

    // Revalidates with the flags just set.
    optionsChanged();

    // Runs and scans disable the window; the focus stays where it is meanwhile. The handlers
    // above may have changed the options, so they are read again.
    if (!window_.isEnabled()) {
        return;
    }
    if (const ModeTab* now = modeTab(modeTabKey())) {
        if (QWidget* target = now->focusTarget(ui_)) {
            target->setFocus();
        }
    }
}

ModeInputs ModePanels::modeInputs() const {
    return readModeInputs(ui_);
}

runs::NamingMode ModePanels::namingMode() const {
    // The qualified call reaches the free function in the mode table, not this member.
    return mainwindow::namingMode(modeTabKey(), modeInputs());
}

// ---- Validation ----

void ModePanels::optionsChanged() {
    if (!state_.windowReady) {
        return;
    }
    // Stopping the timer first keeps any tick from firing during the check and during the event
    // processing below.
    ui_.tmrPreview->stop();
    // Counts each validation made once the window is ready; validations() reports it.
    ++validations_;

    const QStringList& files = state_.files(state_.fileMode);
    const QStringList& dirs = state_.dirs(state_.fileMode);
    qsizetype fileCount = files.size();
    qsizetype dirCount = dirs.size();
    // Only the folder source honours the include boxes: with 12 files listed and Files unticked,
    // the status shows 0 Files.
    if (state_.fileMode == Source::Directory) {
        fileCount = vbValue(ui_.chkFiles) == 0 ? 0 : fileCount;
        dirCount = vbValue(ui_.chkDirs) == 0 ? 0 : dirCount;
    }
    status_.setText(QStringLiteral("main"),
                    QStringLiteral("%1 Files, %2 Directories").arg(fileCount).arg(dirCount));

    // Enabled exactly when renameBlock finds nothing in the way.
    ui_.cmdExecute->setEnabled(renameBlock() == RenameBlock::None);

    // Queued messages run here, a nested validation among them; the timer is off meanwhile,
    // so no preview tick sees a half-finished check.
    QCoreApplication::processEvents();
    // A pass is marked due only with Instant Preview ticked; unticked, the timer's ticks still do
    // their other work but start no pass.
    if (vbValue(ui_.chkPreview) == 1) {
        state_.previewPending = true;
    }
    // Restarting the interval lets a burst of changes end in one preview.
    ui_.tmrPreview->start();
}

ModePanels::RenameBlock ModePanels::renameBlock() const {
    const QStringList& files = state_.files(state_.fileMode);
    const QStringList& dirs = state_.dirs(state_.fileMode);
    // Any listed entry counts, except in the folder source. There a kind counts only when its box
    // is enabled and ticked and its list is non-empty, so 5 files with Files unticked and no
    // folders gives NothingListed.
    bool listed = !files.isEmpty() || !dirs.isEmpty();
    if (state_.fileMode == Source::Directory) {
        const QCheckBox* filesBox = ui_.chkFiles;
        const QCheckBox* dirsBox = ui_.chkDirs;
        const bool filesQualify =
            enabledSetting(filesBox) && vbValue(filesBox) == 1 && !files.isEmpty();
        const bool dirsQualify =
            enabledSetting(dirsBox) && vbValue(dirsBox) == 1 && !dirs.isEmpty();
        listed = filesQualify || dirsQualify;
    }
    if (!listed) {
        return RenameBlock::NothingListed;
    }
    const ModeTab* tab = modeTab(modeTabKey());
    // The attribute tab is exempt; any other tab blocks only while Only Rename Selected is in
    // force and no row is selected.
    if (!(tab && tab->attributeRun) && state_.onlySelectedInForce && state_.selectedCount == 0) {
        return RenameBlock::NothingSelected;
    }
    // An unknown tab never blocks on its options.
    return tab && tab->blocks(modeInputs()) ? RenameBlock::OptionsNotValid : RenameBlock::None;
}

engine::Options ModePanels::optionsSnapshot() const {
    const ModeInputs inputs = modeInputs();
    engine::Options options = modeOptions(inputs, mainwindow::namingMode(modeTabKey(), inputs));
    // The automatic width of sequential renaming counts the rows of the current source's list.
    const platform::ListView* rows =
        state_.fileMode == Source::FreeSelect ? ui_.lwDragDrop : ui_.lwDirectory;
    // The row and selection counts are copied at the moment of the snapshot and are not updated
    // afterwards.
    options.listCounts.rows = rows->rowCount();
    options.listCounts.selected = state_.selectedCount;
    options.listCounts.onlySelectedInForce = state_.onlySelectedInForce;
    // The caption of the selected tab goes into the format options.
    options.format.tabCaption = ui_.TabStrip->tabText(ui_.TabStrip->currentIndex());
    // These read limits come from the program settings, not from controls.
    options.format.htmlTitleReadSize = settings_.getHtmlTitle_ReadSize;
    options.format.mpegBytesToRead = settings_.mpegBytesToRead;
    return options;
}

runs::NamingOptions ModePanels::namingOptions() const {
    runs::NamingOptions naming;
    naming.options = optionsSnapshot();
    naming.batchReplaceList = lists_.batchReplaceList;
    naming.exceptionsList = lists_.exceptionsList;
    // The media context takes the mpeg read size that optionsSnapshot just copied from the
    // settings, so it must be built after the snapshot.
    naming.media = engine::mediaContextFor(lists_.codecList, lists_.waveFormatList,
                                           naming.options.format.mpegBytesToRead);
    naming.detect.signatures = lists_.fileSignatures;
    // Assigns only the DetectChoices base part, which keeps the signatures set on the line before.
    static_cast<engine::DetectChoices&>(naming.detect) = naming.options.detect;
    // The tag library object is fetched on each call and may be null.
    naming.mp3Library = mp3Library_();
    return naming;
}

// ---- Instant Preview and Only Rename Selected ----

void ModePanels::chkPreviewClick() {
    // Ticking only marks a preview as due; the next timer tick starts it.
    if (vbValue(ui_.chkPreview) == 1) {
        state_.previewPending = true;
    } else {
        // The rows keep their last preview; only the count goes.
        status_.setText(QStringLiteral("preview"), QString());
    }
}

void ModePanels::chkOnlyRenameSelectedClick() {
    // Recounts the selection before validating, because renameBlock reads selectedCount.
    source_.updateSelectedCount(0);
    optionsChanged();
}

// ---- Preview timer ----

void ModePanels::tmrPreviewTimer() {
    // A deferred label edit starts on the current row if that row is selected, otherwise on the
    // first selected row, and not at all when nothing is selected.
    if (state_.labelEditPending) {
        state_.labelEditPending = false;
        platform::ListView* list =
            state_.fileMode == Source::Directory ? ui_.lwDirectory : ui_.lwDragDrop;
        if (list) {
            int row = list->currentRow();
            if (row < 0 || !list->isRowSelected(row)) {
                const QList<int> selected = list->selectedRows();
                row = selected.isEmpty() ? -1 : selected.first();
            }
            if (row >= 0) {
                list->startLabelEdit(row);
            }
        }
    }

    // A selection dragged with the mouse is counted once the button is up.
    if (state_.selectionRecountPending && !(QGuiApplication::mouseButtons() & Qt::LeftButton)) {
        source_.updateSelectedCount(0);
    }

    // While a slice lets the event loop run inside a long name, a newer pass waits for the next
    // tick: the slice on the stack ends first.
    if (state_.previewPending && slicesOnStack_ == 0) {
        startPreview();
    }

    // Runs on every tick, whatever else the tick did.
    rememberPosition_();
}

// ---- Preview pass ----

platform::ListView* ModePanels::previewList() const {
    // Follows the source tab strip rather than state_.fileMode; any other key gives no list, and
    // so no preview.
    const QString source = ui_.TabStripFilemode->currentKey();
    if (source == QLatin1String("listview")) {
        return ui_.lwDirectory;
    }
    if (source == QLatin1String("dragdrop")) {
        return ui_.lwDragDrop;
    }
    return nullptr;
}

runs::PreviewJob ModePanels::previewJob(platform::ListView* list) {
    // A long Format token lets the window answer now and then; it never re-reads the options
    // in the middle of a name (the pass's own yield between rows does that).
    auto sinceYield = std::make_shared<QElapsedTimer>();
    sinceYield->start();
    const auto tokenYield = [sinceYield] {
        if (sinceYield->elapsed() >= kTokenYieldEveryMs) {
            QCoreApplication::processEvents();
            sinceYield->start();
        }
    };
    const auto readNaming = [this, tokenYield] {
        // The naming mode the selected tab and option pick: the one whose names the preview shows.
        RowNaming naming{namingMode(), namingOptions()};
        // The token yield is set after namingOptions builds the media context, on every re-read.
        naming.options.media.yield = tokenYield;
        return naming;
    };
    // A shared pointer lets the newName, numberRow, resume and yield callbacks all see the same
    // naming whenever it is replaced.
    auto naming = std::make_shared<RowNaming>(readNaming());

    runs::PreviewJob job;
    job.list = list;
    // Ghost rows are skipped only in the folder list, and only while always-show-dirs is set to 1.
    job.skipGhostRows = list == ui_.lwDirectory && settings_.alwaysShowDirs == 1;
    // The pass reaches the pending flag, run token and change count through these pointers;
    // previewEnded and previewShown read the same fields.
    job.shared = {&state_.previewPending, &state_.previewRunToken, &state_.previewChangeCount};
    job.doEventsEvery = state_.previewDoEventsEvery;
    QPushButton* execute = ui_.cmdExecute;
    // Checked each time the job asks, so it reflects the button's state at that moment.
    job.renameEnabled = [execute] { return enabledSetting(execute); };
    job.onlySelectedInForce = [this] { return state_.onlySelectedInForce; };
    // The run's own computation, so the preview shows exactly what a run would do;
    // NamingMode::None (the "Attrib" tab) gives no names. One counter per pass numbers the
    // rows that take part in display order, as a run does.
    auto counter = std::make_shared<runs::EnumCounter>();
    job.newName = [naming, counter](const QString& folder, const QString& name) {
        return runs::newNameFor(naming->mode, naming->options, folder, name, counter.get());
    };
    // The numbering hooks are set only for modes that number rows; otherwise they stay empty.
    if (runs::modeNumbersRows(naming->mode)) {
        job.restartNumbering = [counter] { *counter = runs::EnumCounter(); };
        job.numberRow = [naming, counter](const QString& folder) {
            counter->next(folder, naming->options.options.enumeration.resetBetweenDirs);
        };
    }
    // resume re-reads the naming without yielding, while yield first lets events run and then
    // re-reads, so option changes made during the yield reach the next row.
    job.resume = [naming, readNaming] { *naming = readNaming(); };
    job.yield = [naming, readNaming] {
        QCoreApplication::processEvents();
        *naming = readNaming();
    };
    TabStrip* strip = ui_.TabStrip;
    job.modeCaption = [strip] { return strip->tabText(strip->currentIndex()); };
    // The step shown follows the current naming mode, which can change after a yield.
    job.transformStep = [naming] { return runs::previewStep(naming->mode); };
    return job;
}

void ModePanels::generatePreview() {
    if (platform::ListView* list = previewList()) {
        // Runs the whole job at once through runs::generatePreview, without pass_ or the slice
        // timer.
        runs::generatePreview(previewJob(list));
    }
}

platform::ListView* ModePanels::beginPreview() {
    const ModeTab* tab = modeTab(modeTabKey());
    const bool attrib = tab && tab->attributeRun;
    // The attribute tab shows that no preview is available, yet its pass still runs; its naming
    // mode None gives no names.
    status_.setText(QStringLiteral("preview"), attrib ? QStringLiteral("No Preview Available...")
                                                      : QStringLiteral("Generating Preview..."));
    // Cleared before the pass, so a change made while it runs marks a newer one.
    state_.previewPending = false;
    // Stopping the slice timer and dropping pass_ abandons any pass running in slices; a slice
    // still on the stack sees pass_ changed and returns.
    sliceTimer_->stop();
    pass_.reset();
    return previewList();
}

void ModePanels::startPreview() {
    platform::ListView* list = beginPreview();
    if (!list) {
        return;
    }
    pass_ = std::make_shared<runs::PreviewPass>(previewJob(list));
    // Counted as a slice on the stack, so a timer tick during start's event processing cannot
    // start a second pass.
    ++slicesOnStack_;
    // The rows in view are filled first, so the visible names appear before the rest.
    pass_->start(runs::rowsInView(*list));
    --slicesOnStack_;
    // Goes on at once with a first slice; the slice timer brings the later ones.
    previewSlice();
}

void ModePanels::previewSlice() {
    // The local copy keeps the pass alive even if pass_ is reset or replaced during runSlice.
    const std::shared_ptr<runs::PreviewPass> pass = pass_;
    if (!pass) {
        return;
    }
    ++slicesOnStack_;
    const runs::PreviewPass::State state =
        pass->runSlice(state_.previewSliceRows, state_.previewSliceMs);
    --slicesOnStack_;
    // A pass started or finished meanwhile (a run's own) has taken over.
    if (pass_ != pass) {
        return;
    }
    if (state == runs::PreviewPass::State::Running) {
        sliceTimer_->start();
    } else {
        previewEnded(state == runs::PreviewPass::State::Finished);
    }
}

void ModePanels::previewEnded(bool finished) {
    pass_.reset();
    sliceTimer_->stop();
    const ModeTab* tab = modeTab(modeTabKey());
    // The attribute tab keeps its "No Preview Available..." text.
    if (tab && tab->attributeRun) {
        return;
    }
    const QString preview = QStringLiteral("preview");
    if (finished) {
        // Records the run token the finished pass shows; previewShown compares it with the current
        // one.
        finishedToken_ = state_.previewRunToken;
        const int count = state_.previewChangeCount;
        // A count of 1 gives "1 item to rename...", and 7 gives "7 items to rename...".
        status_.setText(preview, count == 1 ? QStringLiteral("1 item to rename...")
                                            : QStringLiteral("%1 items to rename...").arg(count));
    } else if (!state_.previewPending) {
        // Stopped by an operation with no newer pass due: a part of the list is no count.
        status_.setText(preview, QString());
    }
}

bool ModePanels::previewShown() const {
    // True only when no pass is under way, none is due, some pass has finished, and the run token
    // has not moved since.
    return !pass_ && !state_.previewPending && finishedToken_ >= 0 &&
           state_.previewRunToken == finishedToken_;
}

bool ModePanels::finishPreview() {
    // Before the window is ready, or with no pass under way and none due, there is nothing to
    // finish, and the column counts as whole.
    if (!state_.windowReady || (!pass_ && !state_.previewPending)) {
        return true;
    }
    platform::ListView* list = beginPreview();
    if (!list) {
        return true;
    }
    // A fresh job: any pass in slices was dropped by beginPreview, so the list is done from the
    // start.
    runs::PreviewJob job = previewJob(list);
    // Whole before anything else runs: no yield between rows.
    job.yield = [] {};
    // A local pass, not pass_, so neither the slice timer nor previewSlice touches it.
    runs::PreviewPass pass(std::move(job));
    runs::PreviewPass::State state = pass.start();
    // Only the state from runToEnd decides the outcome; start's state is overwritten.
    state = pass.runToEnd();
    previewEnded(state == runs::PreviewPass::State::Finished);
    // A change during the pass can set previewPending again, for instance through a token yield's
    // event processing; the column then no longer matches the inputs.
    return !state_.previewPending;
}

}  // namespace mainwindow
