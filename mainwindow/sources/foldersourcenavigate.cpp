// Moving about the Directory source: the path box and its history, the pattern box, the folder
// button, Parent Directory, Refresh and the tree view's keys, clicks and menu.
#include "mainwindow/sources/foldersource.h"

#include <QApplication>
#include <QEvent>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QMouseEvent>

#include "engine/log.h"
#include "mainwindow/controls/controls.h"
#include "mainwindow/controls/windowstate.h"
#include "mainwindow/sources/sourceswitch.h"
#include "mainwindow/widgets/menukey.h"
#include "mainwindow/widgets/widgetvalues.h"
#include "platform/files/filesystem.h"
#include "platform/files/folderlist.h"
#include "platform/process/folderdialog.h"
#include "platform/text/nativepath.h"
#include "platform/widgets/busy.h"
#include "settings/external/commandline.h"

namespace mainwindow {

namespace {

// "[..]" waits this long after a node was expanded or collapsed.
constexpr qint64 kTreeToggleGuardMs = 1000;

// The folder above `folder`: up to the "/" before its last character (a trailing "/" is
// skipped); empty for the root and for a text without a folder.
QString parentFolder(const QString& folder) {
    const qsizetype slash =
        folder.size() >= 2 ? folder.lastIndexOf(QLatin1Char('/'), folder.size() - 2) : -1;
    return slash < 0 ? QString() : folder.left(slash + 1);
}

}  // namespace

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

}  // namespace mainwindow
