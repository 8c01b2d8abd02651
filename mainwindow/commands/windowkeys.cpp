#include "mainwindow/commands/windowkeys.h"

#include <QComboBox>
#include <QMetaObject>

#include "mainwindow/commands/ownfiles.h"
#include "mainwindow/controls/controls.h"
#include "mainwindow/controls/controltable.h"
#include "mainwindow/controls/windowstate.h"
#include "mainwindow/sources/foldersource.h"
#include "mainwindow/widgets/widgetvalues.h"
#include "platform/files/filesystem.h"
#include "platform/process/messages.h"
#include "platform/process/programfolder.h"
#include "platform/text/nativepath.h"
#include "platform/widgets/busy.h"
#include "platform/widgets/dialogs/documents.h"
#include "platform/widgets/listview/listview.h"
#include "settings/conversions.h"
#include "settings/external/shellentries.h"
#include "settings/keys/saver.h"
#include "settings/programsettings.h"
#include "settings/store/store.h"

namespace mainwindow {

namespace {

qint16 twips16(int pixels) {
    return settings::clampToInt16(static_cast<long long>(pixels) * kTwipsPerPixel);
}

}  // namespace

void WindowKeys::connectHandlers() {
    QObject::connect(ui_.cmdHelp, &QPushButton::clicked, &window_, [this] { formKeyF1(); });
}

void WindowKeys::formKeyF1() {
    const QString page = platform::programFolder() + QStringLiteral("help.html");
    // Handing the desktop a page that is not there would open nothing, or an error page of
    // some other program; a missing or unreadable page is reported here instead. Opening it
    // to check also refuses a folder or a pipe in its place without blocking.
    if (!platform::fs::ReadFile::open(platform::nativePath(page)).ok()) {
        platform::messages().showMessage(
            QStringLiteral("The help page is missing or cannot be read:\n\n") + page,
            state_.appName, platform::MessageIcon::Exclamation, platform::MessageButtons::Ok);
        return;
    }
    // Without a launcher on the desktop nothing would appear at all; the page is named so
    // that it can be opened by hand.
    if (!platform::openDocument(page)) {
        platform::messages().showMessage(
            QStringLiteral("No program was found to show the help page. It can be opened by "
                           "hand in a web browser:\n\n") +
                page,
            state_.appName, platform::MessageIcon::Exclamation, platform::MessageButtons::Ok);
    }
}

void WindowKeys::formKeyF12() {
    folders_.cmdRefreshClick();
}

bool WindowKeys::queryUnload() const {
    return !platform::isBusy();
}

void WindowKeys::formUnload() {
    state_.startPath = ui_.txtPath->currentText();
    saveSettings();
    // A list changed since the last "Ok" (the Replace tab's Add) that cannot be written now is
    // lost: said, not passed over.
    tellUnsavedLists(state_, lists_.unsaved, true);
    // The saving's own error lines, too, may not have reached their log.
    tellLostLogLines(state_);
}

void WindowKeys::saveSettings() {
    settings::ProgramSettings values = settings_;
    // What the window keeps in its own controls goes into the copy to be saved.
    values.tabStripFilemode = static_cast<qint16>(ui_.TabStripFilemode->currentIndex() + 1);
    const struct {
        const platform::ListView* list;
        std::array<qint16, 8>& widths;
    } columns[] = {{ui_.lwDirectory, values.dirColWidth}, {ui_.lwDragDrop, values.dragColWidth}};
    for (const auto& column : columns) {
        const int count = std::min(column.list->columnCount(), 8);
        for (int i = 0; i < count; ++i) {
            column.widths[static_cast<std::size_t>(i)] = twips16(column.list->columnWidth(i));
        }
    }
    QStringList history;
    for (int i = 0; i < ui_.txtPath->count(); ++i) {
        history.append(ui_.txtPath->itemText(i));
    }
    settings::SettingsStore store;
    platform::Status shellEntries = platform::Status::success();
    const settings::SaveInput input{values,
                                    state_.startPath,
                                    history,
                                    lists_,
                                    platform::programFolder(),
                                    [&shellEntries](bool show) {
                                        shellEntries = show ? settings::createShellKeys()
                                                            : settings::deleteShellKeys();
                                    },
                                    savedTotals_};
    const platform::Status saved = settings::saveSettings(store, inputs_, input);
    if (saved) {
        // What was counted so far is in the file now; a later save adds only what follows.
        savedTotals_ = {values.totNumberOfFilesRenamedNew, values.totNumberOfDirsRenamedNew};
    }
    tellUnsavedSettings(state_, saved);
    countUnwrittenShellEntries(state_, shellEntries);
}

void WindowKeys::formResize() {
    // Taken once the events of the change are through: a platform may pass through a normal
    // state on its way (moving a maximized window), which must not become the normal geometry.
    if (geometryPending_) {
        return;
    }
    geometryPending_ = true;
    QMetaObject::invokeMethod(
        &window_,
        [this] {
            geometryPending_ = false;
            rememberGeometry();
        },
        Qt::QueuedConnection);
}

void WindowKeys::rememberGeometry() {
    const Qt::WindowStates state = window_.windowState();
    if (state & Qt::WindowMinimized || !state_.windowReady) {
        return;
    }
    settings::ProgramSettings& values = settings_;
    if (!(state & (Qt::WindowMaximized | Qt::WindowFullScreen))) {
        // The outer frame, as the window is placed and sized on the screen.
        QRect frame = window_.frameGeometry();
        if (givenSize_ && window_.size() == givenSize_->first) {
            frame.setSize(givenSize_->second);
        }
        values.Main_Top = twips16(frame.y());
        values.Main_Left = twips16(frame.x());
        values.Main_Height = twips16(frame.height());
        values.Main_Width = twips16(frame.width());
        values.Main_Maximized = 0;
    } else {
        values.Main_Maximized = 2;
    }
}

}  // namespace mainwindow
