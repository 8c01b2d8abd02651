// What the settings dialog's "Ok" does with its inputs: decides whether the working folder is
// read again, rebuilds the image lists for a new thumbnail size, copies every input into the
// settings, carries the visible consequences over to the main window, takes both lists,
// saves everything and re-reads the folder when needed.
#include <algorithm>
#include <cmath>

#include "filelists/pictures/imagelist.h"
#include "filelists/pictures/sysicons.h"
#include "filelists/pictures/thumbnails.h"
#include "mainwindow/commands/ownfiles.h"
#include "mainwindow/commands/windowkeys.h"
#include "mainwindow/controls/controltable.h"
#include "mainwindow/dialogs/settings/settingsdialog.h"
#include "mainwindow/frmmain.h"
#include "mainwindow/modes/modepanels.h"
#include "mainwindow/sources/foldersource.h"
#include "mainwindow/sources/sourceswitch.h"
#include "mainwindow/widgets/placeholder.h"
#include "platform/process/messages.h"
#include "platform/text/localetext.h"
#include "platform/widgets/busy.h"
#include "platform/widgets/listview/listview.h"
#include "settings/external/textlists.h"

namespace mainwindow {

namespace {

void storeBox(qint16& setting, int value) {
    setting = static_cast<qint16>(value);
}
void storeBox(bool& setting, int value) {
    setting = value != 0;
}

// The folder is read again when what the listing shows changes.
bool listingChanges(const SettingsInputs& in, const settings::ProgramSettings& s) {
    bool changes = false;
#define QUENZA_SETTINGS_BOX(name, frame, caption, left, top, width, height, setting, effect) \
    changes = changes || (SettingEffect::effect == SettingEffect::Reread && in.name != s.setting);
#include "mainwindow/dialogs/settings/settingscontrols.def"
    return changes;
}

// Every check box into its setting.
void storeBoxes(settings::ProgramSettings& s, const SettingsInputs& in) {
#define QUENZA_SETTINGS_BOX(name, frame, caption, left, top, width, height, setting, effect) \
    storeBox(s.setting, in.name);
#include "mainwindow/dialogs/settings/settingscontrols.def"
}

// A new thumbnail size needs image lists of that size, before the folder is read again.
void rebuildImageLists(FrmMain& window) {
    const QSize large = filelists::largeImageSize(window.settings());
    filelists::initSysIcons(window.sourceImages(Source::Directory), large, window.ui().lwDirectory);
    filelists::SourceImages& freeSelect = window.sourceImages(Source::FreeSelect);
    platform::ListView* freeSelectList = window.ui().lwDragDrop;
    filelists::initSysIconsFreeSel(freeSelect, large, freeSelectList);
    // The Free Select list is not read again: its rows take their pictures from the new lists
    // (their old indexes name entries that are gone, or the ones the next rows will take), and
    // shown as thumbnails they are made again at the new size.
    filelists::pictureRowsAgain(*freeSelectList, freeSelect,
                                filelists::iconOptions(window.settings(), true), true);
    if (vbValue(window.ui().chkThumbnailsFreeSelect) == 1 && !showsPlaceholder(freeSelectList) &&
        !freeSelect.thumbsComplete) {
        window.state().stopPreview();
        window.sourceSwitch().generateFreeSelectThumbnails();
    }
}

// What the folder read lists, and the pattern box that goes with it.
void applyListing(FrmMain& window) {
    const settings::ProgramSettings& s = window.settings();
    // The read shows a hidden system folder's path in red; without the rule it is plain again.
    if (s.hideSystemFolders == 0) {
        window.folderSource().setPathRed(false);
    }
    // The pattern box belongs to the Directory source; while Free Select is shown it stays
    // hidden and disabled, and switching back sets it from these settings.
    if (window.state().fileMode == Source::Directory) {
        window.ui().txtPattern->setEnabled(s.usePatternForFiles != 0 || s.usePatternForDirs != 0);
    }
}

void applyTree(FrmMain& window) {
    Controls& ui = window.ui();
    if (window.settings().enableTreeview != 0) {
        // "View as Tree" belongs to the Directory source, like the pattern box.
        if (window.state().fileMode == Source::Directory) {
            ui.chkShowTreeview->setVisible(true);
        }
    } else {
        // Its handler takes the Directory source back from the tree to the list.
        setVbValue(ui.chkShowTreeview, 0);
        ui.chkShowTreeview->setVisible(false);
    }
    // Shown or gone, the box may need its row under the folder row, or no longer.
    window.sourceSwitch().layoutFileSource();
}

// The lists' columns, selection and grid lines.
void applyListLook(FrmMain& window, bool newColumns) {
    const settings::ProgramSettings& s = window.settings();
    Controls& ui = window.ui();
    if (newColumns) {
        window.showDetailColumns(s.showAllColumns != 0);
    }
    for (platform::ListView* list : {ui.lwDirectory, ui.lwDragDrop}) {
        list->setFullRowSelect(s.lwFullRowSelect == 1);
        list->setGridLines(s.lwShowGuidelines == 1);
    }
}

// The exceptions and the batch replace list; true when either changed.
bool applyTextLists(FrmMain& window, const SettingsInputs& in) {
    engine::TextLists& lists = window.lists();
    QStringList shownExceptions = lists.exceptionsList;
    shownExceptions.removeAll(QString());
    const bool exceptionsChanged = in.exceptions != shownExceptions;
    QList<engine::BatchReplaceItem> shownBatch = lists.batchReplaceList;
    shownBatch.removeIf([](const engine::BatchReplaceItem& item) { return item.find.isEmpty(); });
    const bool batchChanged = in.batchReplace != shownBatch;
    lists.exceptionsList = in.exceptions;
    if (lists.exceptionsList.isEmpty()) {
        lists.exceptionsList.append(QString());
    }
    lists.batchReplaceList = in.batchReplace;
    window.setCaption(
        QStringLiteral("lblBatchReplace"),
        settings::batchReplaceCaption(static_cast<int>(lists.batchReplaceList.size())));
    return exceptionsChanged || batchChanged;
}

}  // namespace

bool FrmMain::applySettings(const SettingsInputs& in) {
    FrmMain& window = *this;
    const platform::BusyScope busy;
    settings::ProgramSettings& s = window.settings();
    const int thumbWidth = std::clamp(in.thumbWidth, kThumbMinimum, kThumbMaximum);
    const int thumbHeight = std::clamp(in.thumbHeight, kThumbMinimum, kThumbMaximum);

    const bool newSize = thumbWidth != s.thumbsWidth || thumbHeight != s.thumbsHeight;
    const bool newColumns = in.chkShowAllColumns != s.showAllColumns;
    const bool refresh = newSize || listingChanges(in, s);
    const bool renameAllChanged =
        (in.chkRenameAllIfNoneSelected != 0) != s.enableRenameAllIfNoneSelected;
    storeBoxes(s, in);
    s.thumbsWidth = static_cast<qint16>(thumbWidth);
    s.thumbsHeight = static_cast<qint16>(thumbHeight);
    if (newSize) {
        rebuildImageLists(window);
    }
    applyListing(window);
    applyTree(window);
    applyListLook(window, newColumns);
    const bool listsChanged = applyTextLists(window, in);

    window.windowKeys().saveSettings();
    // A changed list the save could not write (a link to a file elsewhere, a folder or a FIFO
    // in its place, a program folder that cannot be written) would be lost at closing with no
    // more than a line in errors.txt: the person learns which file and why while the changes
    // are still there to be kept some other way.
    tellUnsavedLists(window.state(), window.lists().unsaved, false);
    if (refresh) {
        window.folderSource().readDirectoryStructure();
        window.folderSource().updateTreeview();
    }
    // Whether "Only Rename Selected" with nothing selected takes every row or none: Rename!
    // and the preview follow at once, whichever button opened the dialog.
    if (renameAllChanged) {
        window.sourceSwitch().updateSelectedCount(-1);
    }
    // The Case and Replace tabs name by these lists: the preview shown is stale.
    if (listsChanged || renameAllChanged) {
        window.modePanels().optionsChanged();
    }
    return refresh;
}

}  // namespace mainwindow
