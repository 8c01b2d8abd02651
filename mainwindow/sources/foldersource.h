// The Directory source: reading the working folder into its work lists and views, and every
// way of getting there: the path box and its history, the pattern box, the folder button,
// Parent Directory, Refresh, the tree view, the include boxes, the thumbnails and the
// "View as Tree" box. The reading is in foldersourceread.cpp, the ways of getting there in
// foldersourcenavigate.cpp; foldersource.cpp connects the controls and holds the include boxes.
#pragma once

#include <QObject>
#include <QPoint>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

#include "filelists/listingahead.h"
#include "filelists/pictures/sysicons.h"
#include "filelists/scan.h"
#include "filelists/views/listbuilder.h"
#include "filelists/views/treebuilder.h"
#include "platform/files/filesystem.h"

class QEvent;
class QWidget;

namespace runs {
struct RunState;
}
namespace settings {
struct ProgramSettings;
}

namespace mainwindow {

struct Controls;
struct WindowState;
class SourceSwitch;

class FolderSource : public QObject {
    Q_OBJECT
public:
    // `window` is the main window, disabled while a read works; `runState` tells whether a
    // run reads the folder; `images` are the Directory list's image lists; `status` writes
    // the read's texts; `source` switches back to the Directory source and counts the
    // selection of a new list.
    FolderSource(QWidget& window, Controls& ui, WindowState& state, const runs::RunState& runState,
                 const settings::ProgramSettings& settings, filelists::SourceImages& images,
                 filelists::StatusPanels status, SourceSwitch& source);

    // Connects the controls this controller handles; the window calls it once, before the
    // settings are loaded, so the loader's writes run the handlers as a user's changes would.
    void connectHandlers();

    // Reading the working folder. Every read is readDirectoryStructure followed by
    // updateTreeview: the first fills the Directory work lists from the path box's folder (or
    // shows a placeholder row), the second builds the tree, the rows and the counts from them.
    void readDirectoryStructure();
    void updateTreeview();
    // The start folder's listing read ahead (readStartFolderAhead), for the first read.
    void takeListingAhead(std::unique_ptr<filelists::ListingAhead> ahead);

    // The path box commit (on leaving the box and on Enter): reads the folder in the box when
    // it differs from previousPath. Typing only colours the box (txtPathChange).
    void txtPathLostFocus();
    void txtPathChange();
    // A folder picked from the history.
    void txtPathClick();
    // The pattern box commit: an emptied pattern becomes "*.*"; a changed one re-reads.
    void txtPatternLostFocus();
    // The folder button, Parent Directory and Refresh Directory.
    void cmdShowDirReqClick();
    void cmdParentDirClick();
    void cmdRefreshClick();
    // Refresh Dir: back to the Directory source and the folder read again.
    void treeviewRefresh();
    // A double click (or Enter) on a tree node: opens a folder node, goes up through "[..]".
    void treeViewDblClick();
    // A tree node was expanded or collapsed.
    void treeNodeToggled();

    void chkFilesClick();
    void chkDirsClick();
    void chkSubClick();
    void chkShowTreeviewClick();
    void chkThumbnailsClick();

    // Focus, keys and mouse of the path box, the pattern box and the tree. True when the
    // event is consumed.
    bool filterEvent(QObject* watched, QEvent* event);

    // The path box's text in red (a folder that cannot be listed, or a hidden system folder),
    // or in the normal text colour.
    void setPathRed(bool red);

    // The start's folder into the path box, in the normal colour: the command line and the
    // settings choose a folder only where it lists (or none), so it is not checked again.
    void showStartFolder(const QString& folder);
    // The path box's text: the working folder.
    QString pathText() const;
    // Why the last read left the work lists empty (a hidden system folder, a failed or
    // cancelled read, too many entries), as one sentence naming the folder; empty after a
    // read that completed or with an empty path box.
    const QString& readProblem() const { return readProblem_; }
    // The work lists hold the one read of the folder this window made so far, it logged no
    // line (no sub-folder it could not enter), and the folder has had no entry made, removed
    // or renamed in it since just before that read: a run may act on them as read, since
    // reading the folder again would find the same entries.
    bool onlyReadStillHolds() const;

signals:
    // The work lists changed without a change of options: a read of the folder ended
    // (completed, failed, cancelled, or a placeholder row shown instead), and the validation is
    // due to follow what the lists hold now.
    void validationDue();
    // The right button came up over the tree, which has nodes: its menu opens there.
    void treeMenuRequested(QPoint globalPosition);

private:
    bool pathBoxEvent(QObject* watched, QEvent* event);
    void txtPathGotFocus();
    void txtPatternGotFocus();
    // The tree's key presses and releases, and the loss of its focus.
    void treeViewKeyEvent(const QEvent* event);
    void treeViewKeyUp(int key);
    void treeViewRightButtonUp(const QPoint& globalPosition);
    void showIncludedKinds();

    void setPathText(const QString& text);
    void addToPathHistory(const QString& folder);
    void showDirectoryRows();
    // The steps of a folder read.
    void startAfresh(const QString& folder);
    void showHiddenSystemFolder(const QString& folder);
    void showNoFolder();
    filelists::ScanOptions scanOptions(const QString& folder) const;
    // The read's result; its lists are moved into the work lists when it completed.
    // `ahead`: the start folder's listing read ahead, or null.
    filelists::ScanResult scan(const QString& folder, filelists::ListingAhead* ahead);
    void showReadFailure(const filelists::ScanResult& result, const QString& folder);
    filelists::ViewSwitches viewSwitches() const;
    // What the list builders and thumbnail runs take from the settings and the include boxes.
    filelists::IconOptions directoryIconOptions() const;

    QWidget& window_;
    Controls& ui_;
    WindowState& state_;
    const runs::RunState& runState_;
    const settings::ProgramSettings& settings_;
    filelists::SourceImages& images_;
    filelists::StatusPanels status_;
    SourceSwitch& source_;
    // The path box holds the focus (its line edit included).
    bool pathHasFocus_ = false;
    // The key last pressed in the tree and not yet released there; 0 for none.
    int treeKeyDown_ = 0;
    // A read or a build of the views is under way (they yield to the event loop).
    bool inRead_ = false;
    struct ReadGuard {
        explicit ReadGuard(bool& flag) : flag_(flag) { flag_ = true; }
        ~ReadGuard() { flag_ = false; }
        ReadGuard(const ReadGuard&) = delete;
        ReadGuard& operator=(const ReadGuard&) = delete;
        bool& flag_;
    };
    QString readProblem_;
    int reads_ = 0;
    bool readLoggedErrors_ = false;
    // The folder as it was looked at just before the last read of it alone (no sub-folders):
    // its identity and its modification time, which every entry made, removed or renamed in it
    // moves on. Empty when the look failed, or when a change could still come within the tick
    // the time shows, which would leave the time as it is.
    std::optional<platform::fs::EntryTimes> lookBeforeRead_;
    std::unique_ptr<filelists::ListingAhead> listingAhead_;
};

// A start whose command line or settings name its folder reads that folder's listing on a
// thread of its own from here, while the application starts and the window is built: the
// folder as the command line and the saved settings give it, with the detail their hidden,
// system and read-only settings ask for. The first read takes it only when it is of that very
// folder and nothing can have changed it since (filelists::ListingAhead::take). Nothing for a
// start without a folder or with a folder that the settings may keep out of view.
std::unique_ptr<filelists::ListingAhead> readStartFolderAhead(const QStringList& arguments);

}  // namespace mainwindow
