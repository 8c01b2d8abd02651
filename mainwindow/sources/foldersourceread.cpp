// Reading the Directory source's folder: the read itself, the placeholders for no folder and a
// hidden one, the failure shown in the panel, the start folder read ahead and the rebuild of
// the list and the tree.
#include "mainwindow/sources/foldersource.h"

#include <stdlib.h>

#include <QElapsedTimer>

#include "engine/log.h"
#include "filelists/scan.h"
#include "mainwindow/controls/controls.h"
#include "mainwindow/controls/windowstate.h"
#include "mainwindow/sources/sourceswitch.h"
#include "mainwindow/widgets/focuskeeper.h"
#include "mainwindow/widgets/widgetvalues.h"
#include "platform/files/filesystem.h"
#include "platform/text/nativepath.h"
#include "platform/widgets/busy.h"
#include "runs/runstate.h"
#include "settings/external/commandline.h"
#include "settings/keys/keys.h"
#include "settings/programsettings.h"
#include "settings/store/store.h"

namespace mainwindow {

namespace {

const QString kDirectoryPlaceholder = QStringLiteral("Please choose a working directory...");
const QString kHiddenFolderPlaceholder = QStringLiteral(
    "The content of this folder is hidden. You can disable this security feature in the "
    "settings...");

// Why a read left the work lists empty, for a caller who sees no window; empty when it
// completed.
QString readProblemText(const filelists::ScanResult& result, const QString& folder) {
    switch (result.outcome) {
        case filelists::ScanOutcome::TooMany:
            return QStringLiteral("too many files in %1 (at most %2 at once)")
                .arg(folder)
                .arg(filelists::kWorkListLimit);
        case filelists::ScanOutcome::Cancelled:
            return QStringLiteral("the read of %1 was cancelled").arg(folder);
        case filelists::ScanOutcome::Failed:
            return result.reason;
        case filelists::ScanOutcome::Completed:
            break;
    }
    return QString();
}

// The folder as the file system resolves it (links and "..", with a trailing "/"); empty when
// it cannot be resolved. A link to a protected folder is that folder.
QString resolved(const QString& folder) {
    char* real = ::realpath(platform::nativePath(folder).c_str(), nullptr);
    if (!real) {
        return QString();
    }
    const QString path = platform::fromNativePath(real);
    std::free(real);
    return platform::withTrailingSlash(path);
}

}  // namespace

// ---- Folder reading ----

void FolderSource::readDirectoryStructure() {
    // A read yields to the event loop, where a commit of the path box (a history pick taken as
    // the box loses the focus to the disabled window) could start another read inside this
    // one. One read at a time: what arrives meanwhile is dropped.
    if (!state_.windowReady || inRead_) {
        return;
    }
    const ReadGuard guard(inRead_);
    // The start folder's listing read ahead serves the first read alone, whatever it reads.
    const std::unique_ptr<filelists::ListingAhead> ahead = std::move(listingAhead_);
    // A press before the read began is not a wish to cancel it.
    platform::EscapeWatch::clear();
    state_.stopPreview();
    const QString folder = pathText();
    startAfresh(folder);
    if (settings_.hideSystemFolders == 1 &&
        (filelists::isProtectedSystemFolder(folder) ||
         filelists::isProtectedSystemFolder(resolved(folder)))) {
        showHiddenSystemFolder(folder);
        return;
    }
    if (folder.isEmpty()) {
        showNoFolder();
        return;
    }
    showDirectoryRows();
    state_.lastReadPath.clear();
    state_.lastReadId = {};
    const filelists::ScanResult result = scan(folder, ahead.get());
    // A folder that was there when it was typed may be gone by the time it is read, and the
    // other way round.
    setPathRed(result.outcome == filelists::ScanOutcome::Failed);
    // "Rename!" stays disabled and "main" keeps its text until updateTreeview has shown the
    // result and validated.
    if (result.outcome != filelists::ScanOutcome::Completed) {
        showReadFailure(result, folder);
    }
}

void FolderSource::startAfresh(const QString& folder) {
    // The icon lists start afresh for another folder (with cacheIcons only after a read that
    // did not complete), so they do not grow without end.
    const bool resetIcons = settings_.cacheIcons == 1
                                ? state_.lastReadPath.isEmpty()
                                : folder != state_.lastReadPath || state_.lastReadPath.isEmpty();
    if (resetIcons) {
        filelists::initSysIcons(images_, filelists::largeImageSize(settings_), ui_.lwDirectory);
    }
    status_.setText(QStringLiteral("preview"), QString());
    status_.setText(QStringLiteral("selected"), QString());
    readProblem_.clear();
    source_.setDirectoryReadFailure(QString());
}

void FolderSource::showHiddenSystemFolder(const QString& folder) {
    setVbValue(ui_.chkThumbnails, 0);
    setPathRed(true);
    readProblem_ =
        QStringLiteral("%1 is a system folder, which the settings keep out of view").arg(folder);
    state_.files(Source::Directory).clear();
    state_.dirs(Source::Directory).clear();
    emit validationDue();
    showPlaceholder(ui_.lwDirectory, kHiddenFolderPlaceholder);
    ui_.TreeView->clear();
    emit validationDue();
}

void FolderSource::showNoFolder() {
    setVbValue(ui_.chkThumbnails, 0);
    state_.files(Source::Directory).clear();
    state_.dirs(Source::Directory).clear();
    showPlaceholder(ui_.lwDirectory, kDirectoryPlaceholder);
    ui_.TreeView->clear();
    emit validationDue();
}

filelists::ScanOptions FolderSource::scanOptions(const QString& folder) const {
    filelists::ScanOptions options;
    options.folder = folder;
    options.pattern = ui_.txtPattern->text();
    options.patternIsName = !state_.givenName.isEmpty() && options.pattern == state_.givenName &&
                            folder == state_.givenFolder;
    options.subfolders = vbValue(ui_.chkSub) == 1;
    options.processHidden = settings_.processHidden == 1;
    options.processSystem = settings_.processSystem == 1;
    options.processWriteProtected = settings_.processWriteProtected != 0;
    options.usePatternForFiles = settings_.usePatternForFiles == 1;
    options.usePatternForDirs = settings_.usePatternForDirs == 1;
    return options;
}

namespace {

// The folder's identity and times, only when its modification time lies in an earlier tick of
// the clock that stamps it than the present one: a change made from now on moves it.
std::optional<platform::fs::EntryTimes> settledLook(const QString& folder) {
    platform::Result<platform::fs::EntryTimes> look =
        platform::fs::entryTimes(platform::nativePath(folder));
    if (!look || !platform::fs::stampSettled(look->times.modified)) {
        return std::nullopt;
    }
    return std::move(look).value();
}

}  // namespace

void FolderSource::takeListingAhead(std::unique_ptr<filelists::ListingAhead> ahead) {
    listingAhead_ = std::move(ahead);
}

std::unique_ptr<filelists::ListingAhead> readStartFolderAhead(const QStringList& arguments) {
    const settings::SettingsStore store;
    // A key as the settings will load it, its table's default where it is missing. A value the
    // load would take otherwise only makes the read ahead go unused.
    const auto text = [&store](const char* name) {
        const QString key = QString::fromLatin1(name);
        const settings::KeyDef* row = settings::findKey(key);
        return store.read(key).value_or(row ? row->fallback.text : QString());
    };
    const auto number = [&text](const char* name) { return text(name).toInt(); };
    const settings::CommandLine line =
        settings::parseCommandLine(arguments, text("txtPath"), number("startupInLastDir"));
    if (line.startPath.isEmpty() || filelists::isProtectedSystemFolder(line.startPath)) {
        return nullptr;
    }
    filelists::ScanOptions options;
    options.processHidden = number("processHidden") == 1;
    options.processSystem = number("processSystem") == 1;
    options.processWriteProtected = number("processWriteProtected") != 0;
    return std::make_unique<filelists::ListingAhead>(platform::nativePath(line.startPath),
                                                     filelists::listingDetail(options));
}

bool FolderSource::onlyReadStillHolds() const {
    if (reads_ != 1 || readLoggedErrors_ || !readProblem_.isEmpty() || !lookBeforeRead_ ||
        state_.lastReadPath.isEmpty() || pathText() != state_.lastReadPath) {
        return false;
    }
    const platform::Result<platform::fs::EntryTimes> now =
        platform::fs::entryTimes(platform::nativePath(state_.lastReadPath));
    return now && now->id == lookBeforeRead_->id && now->kind == lookBeforeRead_->kind &&
           now->times.modified.tv_sec == lookBeforeRead_->times.modified.tv_sec &&
           now->times.modified.tv_nsec == lookBeforeRead_->times.modified.tv_nsec;
}

filelists::ScanResult FolderSource::scan(const QString& folder, filelists::ListingAhead* ahead) {
    auto& files = state_.files(Source::Directory);
    auto& dirs = state_.dirs(Source::Directory);
    const FocusKeeper focus(&window_);
    // A run that calls the read has disabled the window itself and enables it again.
    const platform::BusyScope busy(runState_.operationRunning ? nullptr : &window_);
    ui_.cmdExecute->setEnabled(false);
    QCoreApplication::processEvents();
    status_.setText(QStringLiteral("main"), QStringLiteral("Reading Directory Structure..."));
    status_.setText(QStringLiteral("selected"), QStringLiteral("Press escape to cancel..."));
    QCoreApplication::processEvents();
    images_.thumbsComplete = false;
    ui_.TreeView->clear();
    files.clear();
    dirs.clear();

    filelists::ScanOptions options = scanOptions(folder);
    options.listingAhead = ahead;
    QElapsedTimer sinceYield;
    sinceYield.start();
    filelists::ScanHooks hooks;
    hooks.cancelRequested = [&sinceYield] { return platform::EscapeWatch::pressed(sinceYield); };
    ++reads_;
    lookBeforeRead_ = options.subfolders ? std::nullopt : settledLook(folder);
    const int errorsBefore = engine::errorLineCount();
    filelists::ScanResult result = filelists::scanFolder(options, hooks);
    readLoggedErrors_ = engine::errorLineCount() != errorsBefore;
    readProblem_ = readProblemText(result, folder);
    if (result.outcome == filelists::ScanOutcome::Completed) {
        QCoreApplication::processEvents();
        files = std::move(result.files);
        dirs = std::move(result.dirs);
        state_.lastReadPath = folder;
        state_.lastReadId = result.folderId;
        addToPathHistory(folder);
        state_.previousPath = folder;
    }
    return result;
}

void FolderSource::showReadFailure(const filelists::ScanResult& result, const QString& folder) {
    // The box comes after the window is usable again, without the hourglass over it.
    if (result.outcome == filelists::ScanOutcome::TooMany) {
        filelists::showTooManyFilesMessage();
    }
    // Which folder and the system's reason, in few words: the panel is narrow. The text stays
    // while the list is empty for it, also after the selection is counted again.
    QString failure = filelists::scanFailureText(result.outcome);
    if (result.outcome == filelists::ScanOutcome::Failed && !result.systemReason.isEmpty()) {
        failure += QStringLiteral(" \"%1\": %2").arg(folder, result.systemReason);
    }
    source_.setDirectoryReadFailure(failure);
    status_.setText(QStringLiteral("selected"), failure);
    state_.files(Source::Directory).clear();
    state_.dirs(Source::Directory).clear();
    ui_.TreeView->clear();
    if (!runState_.operationRunning) {
        emit validationDue();
    }
}

void FolderSource::updateTreeview() {
    if (inRead_) {
        return;
    }
    const ReadGuard guard(inRead_);
    filelists::TreeviewJob job;
    job.list = ui_.lwDirectory;
    job.tree = ui_.TreeView;
    job.window = &window_;
    job.dirs = &state_.dirs(Source::Directory);
    job.files = &state_.files(Source::Directory);
    job.pathText = pathText();
    job.switches = viewSwitches();
    job.windowReady = state_.windowReady;
    job.operationRunning = runState_.operationRunning;
    job.images = &images_;
    job.iconOptions = directoryIconOptions();
    job.status = status_;
    job.hooks.stopPreview = [this] { state_.previewRunToken = -1; };
    job.hooks.clearWorkLists = [this] {
        state_.files(Source::Directory).clear();
        state_.dirs(Source::Directory).clear();
    };
    job.hooks.listBuilt = [this] { state_.listOrderChanged = false; };
    job.hooks.optionsChanged = [this] { emit validationDue(); };
    job.hooks.updateSelectedCount = [this] { source_.updateSelectedCount(0); };
    const FocusKeeper focus(&window_);
    filelists::updateTreeview(job);
}

}  // namespace mainwindow
