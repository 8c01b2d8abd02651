#include "mainwindow/sources/foldersource.h"

#include <QCompleter>

#include "filelists/pictures/thumbnails.h"
#include "mainwindow/controls/controls.h"
#include "mainwindow/controls/windowstate.h"
#include "mainwindow/sources/sourceswitch.h"
#include "mainwindow/widgets/rolecolour.h"
#include "mainwindow/widgets/widgetvalues.h"
#include "settings/programsettings.h"

namespace mainwindow {

namespace {

// The path box shows a folder that cannot be listed in pure red.
const QColor kPathRed(255, 0, 0);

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
    // The box made its completer over its own list with its line edit; a second one would
    // only replace it (and Qt would delete the first).
    QCompleter* completer = path->completer();
    if (!completer) {
        completer = new QCompleter(path->model(), path);
        path->setCompleter(completer);
    }
    completer->setCompletionMode(QCompleter::PopupCompletion);
    completer->setCaseSensitivity(Qt::CaseSensitive);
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
    if (red) {
        drawRoleIn(box, QPalette::Text, kPathRed);
    } else {
        drawRoleAs(box, QPalette::Text, QPalette::Text);
    }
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
