#include "mainwindow/sources/foldersource.h"

#include <stdlib.h>

#include <QApplication>
#include <QCompleter>
#include <QElapsedTimer>
#include <QEvent>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QMouseEvent>

#include "engine/log.h"
#include "filelists/pictures/thumbnails.h"
#include "filelists/scan.h"
#include "mainwindow/controls/controls.h"
#include "mainwindow/controls/windowstate.h"
#include "mainwindow/sources/sourceswitch.h"
#include "mainwindow/widgets/focuskeeper.h"
#include "mainwindow/widgets/menukey.h"
#include "mainwindow/widgets/widgetvalues.h"
#include "platform/files/filesystem.h"
#include "platform/files/folderlist.h"
#include "platform/process/folderdialog.h"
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
// The path box shows a folder that cannot be listed in pure red.
const QColor kPathRed(255, 0, 0);
// "[..]" waits this long after a node was expanded or collapsed.
constexpr qint64 kTreeToggleGuardMs = 1000;

// The folder above `folder`: up to the "/" before its last character (a trailing "/" is
// skipped); empty for the root and for a text without a folder.
QString parentFolder(const QString& folder) {
    const qsizetype slash =
        folder.size() >= 2 ? folder.lastIndexOf(QLatin1Char('/'), folder.size() - 2) : -1;
    return slash < 0 ? QString() : folder.left(slash + 1);
}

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

FolderSource::FolderSource(QWidget& window, Controls& ui, WindowState& state,
                           const runs::RunState& runState,
                           const settings::ProgramSettings& settings,
                           filelists::SourceImages& images, filelists::StatusPanels status,
                           SourceSwitch& source)
    : window_(window),
      ui_(ui),
      state_(state),
      runState_(runState),
      settings_(settings),
      images_(images),
      status_(std::move(status)),
      source_(source) {}

void FolderSource::connectHandlers() {
    // The include boxes read and rebuild before the validation, which follows their values.
    QObject::connect(ui_.chkFiles, &QCheckBox::stateChanged, &window_, [this] { chkFilesClick(); });
    QObject::connect(ui_.chkDirs, &QCheckBox::stateChanged, &window_, [this] { chkDirsClick(); });
    QObject::connect(ui_.chkSub, &QCheckBox::stateChanged, &window_, [this] { chkSubClick(); });
    QObject::connect(ui_.chkShowTreeview, &QCheckBox::stateChanged, &window_,
                     [this] { chkShowTreeviewClick(); });
    QObject::connect(ui_.chkThumbnails, &QCheckBox::stateChanged, &window_,
                     [this] { chkThumbnailsClick(); });
    QObject::connect(ui_.cmdShowDirReq, &QToolButton::clicked, &window_,
                     [this] { cmdShowDirReqClick(); });
    QObject::connect(ui_.cmdParentDir, &QToolButton::clicked, &window_,
                     [this] { cmdParentDirClick(); });
    QObject::connect(ui_.cmdRefresh, &QToolButton::clicked, &window_,
                     [this] { cmdRefreshClick(); });

    QComboBox* path = ui_.txtPath;
    // The history is offered in a list under the box while typing; the text stays as typed
    // until an entry is picked, so Enter opens what was typed. Linux names differ by letter
    // case: an entry matches only in the case it is spelt.
    auto* completer = new QCompleter(path->model(), path);
    completer->setCompletionMode(QCompleter::PopupCompletion);
    completer->setCaseSensitivity(Qt::CaseSensitive);
    path->setCompleter(completer);
    if (QLineEdit* edit = path->lineEdit()) {
        // While that list is open it takes the keys and hands Enter to the line edit past the
        // box's key handling; the commit follows once the list is closed.
        QObject::connect(
            edit, &QLineEdit::returnPressed, &window_,
            [this] {
                txtPathLostFocus();
                if (QLineEdit* line = ui_.txtPath->lineEdit()) {
                    line->selectAll();
                }
            },
            Qt::QueuedConnection);
    }
    QObject::connect(path, &QComboBox::editTextChanged, &window_, [this] { txtPathChange(); });
    // Also raised when the box is left with the text of a history item; the commit that
    // leaving runs comes first, so this one then finds nothing changed.
    QObject::connect(
        path, &QComboBox::activated, &window_, [this] { txtPathClick(); }, Qt::QueuedConnection);
    QObject::connect(ui_.txtPattern, &QLineEdit::returnPressed, &window_,
                     [this] { txtPatternLostFocus(); });

    QTreeWidget* tree = ui_.TreeView;
    QObject::connect(tree, &QTreeWidget::itemExpanded, &window_, [this] { treeNodeToggled(); });
    QObject::connect(tree, &QTreeWidget::itemCollapsed, &window_, [this] { treeNodeToggled(); });
    // Opening a node rebuilds the tree; the view finishes its own handling of the click first.
    QObject::connect(tree, &QTreeWidget::itemDoubleClicked, &window_, [this] {
        QMetaObject::invokeMethod(
            &window_, [this] { treeViewDblClick(); }, Qt::QueuedConnection);
    });
}

// ---- Helpers ----

QString FolderSource::pathText() const {
    return ui_.txtPath->currentText();
}

void FolderSource::setPathText(const QString& text) {
    ui_.txtPath->setEditText(text);
}

void FolderSource::showStartFolder(const QString& folder) {
    {
        const QSignalBlocker quiet(ui_.txtPath);
        setPathText(folder);
    }
    setPathRed(false);
}

void FolderSource::setPathRed(bool red) {
    QComboBox* path = ui_.txtPath;
    QWidget* box = path->lineEdit() ? static_cast<QWidget*>(path->lineEdit()) : path;
    QPalette palette = box->palette();
    palette.setColor(QPalette::Text,
                     red ? kPathRed : QApplication::palette().color(QPalette::Text));
    box->setPalette(palette);
}

filelists::ViewSwitches FolderSource::viewSwitches() const {
    filelists::ViewSwitches switches;
    switches.files = vbValue(ui_.chkFiles) == 1;
    switches.dirs = vbValue(ui_.chkDirs) == 1;
    switches.subdirs = vbValue(ui_.chkSub) == 1;
    switches.thumbnails = vbValue(ui_.chkThumbnails) == 1;
    switches.alwaysShowDirs = settings_.alwaysShowDirs != 0;
    switches.showAllColumns = settings_.showAllColumns == 1;
    switches.enableTreeview = settings_.enableTreeview != 0;
    return switches;
}

filelists::IconOptions FolderSource::directoryIconOptions() const {
    return filelists::iconOptions(settings_, vbValue(ui_.chkDirs) == 1);
}

void FolderSource::showDirectoryRows() {
    // The normal state: the window's own font (not bold: no placeholder), report view or,
    // with thumbnails, large icons.
    // Emptied first: a change of font or view redraws every row the list still holds, and the
    // previous read's rows are tens of thousands.
    platform::ListView* list = ui_.lwDirectory;
    list->clear();
    list->setFont(window_.font());
    list->setView(vbValue(ui_.chkThumbnails) != 0 ? platform::ListView::View::LargeIcon
                                                  : platform::ListView::View::Report);
    list->setLabelEdit(platform::ListView::LabelEdit::Manual);
}

void FolderSource::addToPathHistory(const QString& folder) {
    QComboBox* path = ui_.txtPath;
    const QSignalBlocker blocker(path);
    const int found = path->findText(folder, Qt::MatchExactly | Qt::MatchCaseSensitive);
    if (found >= 0) {
        path->removeItem(found);
    }
    path->insertItem(0, folder);
    path->setCurrentIndex(-1);
    path->setEditText(folder);
}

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

// ---- Path box and pattern box ----

void FolderSource::txtPathChange() {
    const QString folder = platform::withTrailingSlash(pathText());
    // Tells the user before the commit whether the folder can be read.
    setPathRed(!platform::canListFolder(folder));
}

void FolderSource::txtPathGotFocus() {
    state_.previousPath = pathText();
    if (QLineEdit* edit = ui_.txtPath->lineEdit()) {
        edit->selectAll();
    }
}

void FolderSource::txtPathClick() {
    // A folder picked from the history is committed at once, as Enter would.
    txtPathLostFocus();
    if (QLineEdit* edit = ui_.txtPath->lineEdit()) {
        edit->selectAll();
    }
}

bool FolderSource::pathBoxEvent(QObject* watched, QEvent* event) {
    QComboBox* path = ui_.txtPath;
    if (watched != path && watched != path->lineEdit()) {
        return false;
    }
    // Disabling the window while it reads takes the focus away and gives it back; neither is
    // the user leaving or entering the box.
    if (platform::isBusy() &&
        (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut)) {
        return false;
    }
    switch (event->type()) {
        case QEvent::FocusIn:
            // Coming back from another window or from the history list is no new visit: the
            // box kept the focus (see FocusOut), and an edit in progress stays pending.
            if (!pathHasFocus_) {
                pathHasFocus_ = true;
                txtPathGotFocus();
            }
            return false;
        case QEvent::FocusOut: {
            const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
            const QWidget* now = QApplication::focusWidget();
            const bool stillInside = now && (now == path || path->isAncestorOf(now));
            if (pathHasFocus_ && !stillInside && reason != Qt::ActiveWindowFocusReason &&
                reason != Qt::PopupFocusReason) {
                pathHasFocus_ = false;
                leaveKeepingTheClick(event, [this] { txtPathLostFocus(); });
            }
            return false;
        }
        case QEvent::KeyPress: {
            const int key = static_cast<QKeyEvent*>(event)->key();
            if (key != Qt::Key_Return && key != Qt::Key_Enter) {
                return false;
            }
            txtPathLostFocus();
            if (QLineEdit* edit = path->lineEdit()) {
                edit->selectAll();
            }
            return true;
        }
        default:
            return false;
    }
}

void FolderSource::txtPathLostFocus() {
    QString folder = pathText();
    if (folder.isEmpty()) {
        readDirectoryStructure();
        updateTreeview();
        return;
    }
    if (folder == state_.previousPath) {
        return;
    }
    // A typed folder below the current folder is read as the whole path it names there, as a
    // shell would: the box, the history kept for the next start and every path of the lists
    // then name it from whatever folder the program runs in.
    folder = settings::absolutePath(folder);
    if (!folder.endsWith(QLatin1Char('/'))) {
        folder += QLatin1Char('/');
    }
    if (folder != pathText()) {
        setPathText(folder);
    }
    // A folder that cannot be read is read all the same: the read fails, empties the views and
    // says why. Rows of the folder before, kept under this path, would be rows that no run
    // could act on.
    readDirectoryStructure();
    updateTreeview();
}

void FolderSource::txtPatternGotFocus() {
    state_.previousPattern = ui_.txtPattern->text();
    ui_.txtPattern->selectAll();
}

void FolderSource::txtPatternLostFocus() {
    QLineEdit* pattern = ui_.txtPattern;
    if (pattern->text() == state_.previousPattern) {
        return;
    }
    if (pattern->text().isEmpty()) {
        pattern->setText(QStringLiteral("*.*"));
    }
    state_.previousPattern = pattern->text();
    state_.previousPath.clear();
    txtPathLostFocus();
}

// ---- Folder button, Parent Directory, Refresh ----

void FolderSource::cmdShowDirReqClick() {
    const QString start = platform::withoutFinalSlash(pathText());
    QString chosen =
        platform::browseForFolder(&window_, QStringLiteral("Choose Working Directory:"), start);
    if (!chosen.isEmpty() && chosen != start) {
        source_.selectFileSourceTab(QStringLiteral("listview"));
        setPathText(platform::withTrailingSlash(chosen));
        readDirectoryStructure();
        updateTreeview();
    }
    ui_.txtPath->setFocus();
}

void FolderSource::cmdParentDirClick() {
    state_.stopPreview();
    const QString current = pathText();
    state_.previousPath = current;
    const QString parent = parentFolder(current);
    if (parent.isEmpty()) {
        return;  // the root, or a text without a folder
    }
    switch (platform::fs::kindOf(platform::nativePath(parent))) {
        case platform::fs::Kind::Directory:
            break;
        case platform::fs::Kind::Missing:
            engine::logFailure(engine::kFileNotFound, QStringLiteral("cmdParentDir"));
            return;
        default:
            return;
    }
    setPathText(parent);
    txtPathLostFocus();
    if (!state_.keepListFocus) {
        ui_.txtPath->setFocus();
    }
    state_.keepListFocus = false;
}

void FolderSource::treeviewRefresh() {
    source_.selectFileSourceTab(QStringLiteral("listview"));
    readDirectoryStructure();
    updateTreeview();
}

void FolderSource::cmdRefreshClick() {
    state_.stopPreview();
    treeviewRefresh();
    ui_.txtPath->setFocus();
}

// ---- Tree view ----

void FolderSource::treeNodeToggled() {
    state_.lastTreeToggle.start();
}

void FolderSource::treeViewDblClick() {
    QTreeWidget* tree = ui_.TreeView;
    if (tree->topLevelItemCount() == 0) {
        return;
    }
    state_.stopPreview();
    const QString folder = pathText();
    state_.previousPath = folder;
    const QTreeWidgetItem* node = tree->currentItem();
    if (!node) {
        return;
    }
    QString target;
    if (filelists::isRootNode(node)) {
        if (state_.lastTreeToggle.isValid() &&
            state_.lastTreeToggle.elapsed() < kTreeToggleGuardMs) {
            return;
        }
        target = parentFolder(folder);
        if (target.isEmpty()) {
            return;
        }
    } else {
        target = folder + filelists::nodeFullPath(node);
        switch (platform::fs::kindOf(platform::nativePath(target))) {
            case platform::fs::Kind::Directory:
                break;
            case platform::fs::Kind::Missing:
                // The node's entry is gone since the tree was built: said, not passed over.
                engine::logFailure(engine::kFileNotFound,
                                   QStringLiteral("TreeView_DblClick: NEWDIR=") + target +
                                       QStringLiteral(" OLDDIR=") + pathText());
                return;
            default:
                return;  // a file node is not opened
        }
    }
    setPathText(target);
    txtPathLostFocus();
    if (tree->topLevelItemCount() > 0) {
        tree->setCurrentItem(tree->topLevelItem(0));
    }
}

void FolderSource::treeViewKeyEvent(const QEvent* event) {
    switch (event->type()) {
        case QEvent::KeyPress: {
            const auto* key = static_cast<const QKeyEvent*>(event);
            if (!key->isAutoRepeat()) {
                treeKeyDown_ = key->key();
            }
            break;
        }
        case QEvent::KeyRelease: {
            // The tree acts on the release, but only of a key pressed in it: the Return that
            // chose a command in the tree's menu comes up here after the menu has closed.
            const auto* key = static_cast<const QKeyEvent*>(event);
            if (!key->isAutoRepeat() && key->key() == treeKeyDown_) {
                treeKeyDown_ = 0;
                treeViewKeyUp(key->key());
            }
            break;
        }
        case QEvent::FocusOut:
            // A key held as the focus left (a menu opening, another window) comes up elsewhere.
            treeKeyDown_ = 0;
            break;
        default:
            break;
    }
}

void FolderSource::treeViewKeyUp(int key) {
    if (ui_.TreeView->topLevelItemCount() == 0) {
        return;
    }
    if (key == Qt::Key_Return || key == Qt::Key_Enter) {
        treeViewDblClick();
    } else if (key == Qt::Key_Backspace) {
        state_.keepListFocus = true;
        cmdParentDirClick();
    }
}

void FolderSource::treeViewRightButtonUp(const QPoint& globalPosition) {
    QTreeWidget* tree = ui_.TreeView;
    if (tree->topLevelItemCount() == 0) {
        return;
    }
    // Only a folder's contents can be added; "[..]" and file nodes leave the item disabled.
    const QTreeWidgetItem* node = tree->currentItem();
    const bool folderNode =
        node && !filelists::isRootNode(node) &&
        platform::fs::isDirectory(platform::nativePath(pathText() + filelists::nodeFullPath(node)));
    ui_.mnuTreeviewAddRecursive->setEnabled(folderNode);
    emit treeMenuRequested(globalPosition);
}

bool FolderSource::filterEvent(QObject* watched, QEvent* event) {
    if (pathBoxEvent(watched, event)) {
        return true;
    }
    if (watched == ui_.txtPattern && !platform::isBusy()) {
        // Switching windows and opening a pop-up neither enter nor leave the box.
        const auto reason = [event] { return static_cast<QFocusEvent*>(event)->reason(); };
        if (event->type() == QEvent::FocusIn && reason() != Qt::ActiveWindowFocusReason &&
            reason() != Qt::PopupFocusReason) {
            txtPatternGotFocus();
        } else if (event->type() == QEvent::FocusOut && reason() != Qt::ActiveWindowFocusReason &&
                   reason() != Qt::PopupFocusReason) {
            leaveKeepingTheClick(event, [this] { txtPatternLostFocus(); });
        }
    } else if (watched == ui_.TreeView && asksForMenuByKeyboard(event)) {
        if (QApplication::activePopupWidget() == nullptr) {
            treeViewRightButtonUp(keyboardMenuPosition(ui_.TreeView));
        }
        return true;
    } else if (watched == ui_.TreeView) {
        treeViewKeyEvent(event);
    } else if (watched == ui_.TreeView->viewport() && event->type() == QEvent::MouseButtonRelease) {
        const auto* mouse = static_cast<QMouseEvent*>(event);
        if (mouse->button() == Qt::RightButton) {
            treeViewRightButtonUp(mouse->globalPosition().toPoint());
        }
    }
    return false;
}

// ---- Include boxes, thumbnails and the tree view box ----

void FolderSource::chkFilesClick() {
    QCheckBox* files = ui_.chkFiles;
    QCheckBox* dirs = ui_.chkDirs;
    // A tab that processes files only keeps "Files" ticked.
    if (!enabledSetting(dirs)) {
        setVbValue(files, 1);
        return;
    }
    if (vbValue(files) == 0 && vbValue(dirs) == 0) {
        setVbValue(dirs, 1);
        return;
    }
    showIncludedKinds();
}

void FolderSource::chkDirsClick() {
    QCheckBox* files = ui_.chkFiles;
    if (vbValue(files) == 0 && vbValue(ui_.chkDirs) == 0) {
        setVbValue(files, 1);
        return;
    }
    showIncludedKinds();
}

// The rows follow the include boxes; the folder is read again only when the path box names
// another folder than the one last read.
void FolderSource::showIncludedKinds() {
    if (pathText() != state_.lastReadPath) {
        readDirectoryStructure();
    }
    updateTreeview();
}

void FolderSource::chkSubClick() {
    readDirectoryStructure();
    updateTreeview();
}

void FolderSource::chkShowTreeviewClick() {
    if (state_.fileMode != Source::Directory) {
        return;
    }
    const bool tree = vbValue(ui_.chkShowTreeview) != 0;
    if (tree && images_.thumbsComplete) {
        // The tree was not built while thumbnails were shown.
        state_.stopPreview();
        readDirectoryStructure();
        updateTreeview();
    }
    QWidget* shown = tree ? static_cast<QWidget*>(ui_.TreeView) : ui_.lwDirectory;
    QWidget* hidden = tree ? static_cast<QWidget*>(ui_.lwDirectory) : ui_.TreeView;
    hidden->setVisible(false);
    shown->setVisible(true);
    shown->raise();
    for (QCheckBox* box : {ui_.chkPreview, ui_.chkThumbnails, ui_.chkOnlyRenameSelected}) {
        box->setEnabled(!tree);
    }
    if (state_.windowReady) {
        shown->setFocus();
    }
}

void FolderSource::chkThumbnailsClick() {
    source_.thumbnailsClick(
        ui_.chkThumbnails, ui_.lwDirectory, ui_.chkShowTreeview, images_.thumbsComplete, [this] {
            filelists::generateThumbnails(
                {*ui_.lwDirectory, images_, directoryIconOptions(), &window_, status_});
        });
}

}  // namespace mainwindow
