// What the settings dialog's tests share: the window started with saved settings, the dialog
// opened over it, its boxes and the keys that reach them.
#pragma once

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QGroupBox>
#include <QHeaderView>
#include <QImage>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QScreen>
#include <QTimer>
#include <QToolButton>
#include <QTreeView>
#include <QTreeWidget>
#include <QWindow>

#include <algorithm>
#include <functional>
#include <optional>
#include <string>

#include "mainwindow/commands/freeselect.h"
#include "mainwindow/dialogs/settings/batchreplaceeditor.h"
#include "mainwindow/dialogs/settings/exceptionseditor.h"
#include "mainwindow/dialogs/settings/settingsdialog.h"
#include "mainwindow/sources/sourceswitch.h"
#include "mainwindow/widgets/tabstrip.h"
#include "platform/process/programfolder.h"
#include "platform/widgets/busy.h"
#include "platform/widgets/listview/listview.h"
#include "settings/errormemory.h"
#include "settings/external/textlists.h"
#include "tests/mainwindow/paletheme.h"
#include "tests/mainwindow/windowsandbox.h"

namespace settingsdialogtests {

using mainwindow::FrmMain;
using mainwindow::FrmSettings;
using mainwindow::vbValue;
using platform::ListView;
using settings::ProgramSettings;
using testsupport::TempDir;
using testsupport::WindowTest;

// Looks up the named check box on the dialog; every entry of kBoxSettings is reached through this.
inline QCheckBox* box(const FrmSettings& dialog, const char* name) {
    return dialog.control<QCheckBox>(QString::fromUtf8(name));
}
// Fetches a named line edit of the dialog, by the same lookup as box but typed as QLineEdit.
inline QLineEdit* sizeBox(const FrmSettings& dialog, const char* name) {
    return dialog.control<QLineEdit>(QString::fromUtf8(name));
}
// Flips the box by its stored value: 1 becomes 0, and any other value (0 or, say, 2) becomes 1.
inline void toggle(const FrmSettings& dialog, const char* name) {
    QCheckBox* input = box(dialog, name);
    mainwindow::setVbValue(input, vbValue(input) == 1 ? 0 : 1);
}
// Clicking "Ok" runs the dialog's accept path, so a test that calls this needs no reject of its
// own inside withDialog.
inline void pressOk(const FrmSettings& dialog) {
    dialog.control<QPushButton>(QStringLiteral("cmdOK"))->click();
}
// Sends only a key press, with no release, straight to `target` through QApplication::sendEvent,
// so it is handled at once and keyboard focus is bypassed.
inline void key(QWidget* target, int code, const QString& text = {}) {
    QKeyEvent press(QEvent::KeyPress, code, Qt::NoModifier, text);
    QApplication::sendEvent(target, &press);
}
// Collects each column's key in column index order, 0 to columnCount() - 1, so tests can compare
// the whole layout as one list.
inline QStringList columnKeys(const ListView* list) {
    QStringList keys;
    for (int column = 0; column < list->columnCount(); ++column) {
        keys.append(list->columnKey(column));
    }
    return keys;
}

// The settings a check box of the dialog shows and "Ok" writes, with its stored key.
struct BoxSetting {
    const char* box;
    // Pointer to a qint16 member, so a test can read or set it on any ProgramSettings as
    // `settings.*entry.setting`.
    qint16 ProgramSettings::*setting;
    // Name under which the value is stored, as passed to stored().
    const char* key;
};
// A test can loop over these rows and check each box, its field and its stored key in one pass.
inline const BoxSetting kBoxSettings[] = {
    {"chkHidden", &ProgramSettings::processHidden, "processHidden"},
    {"chkSystem", &ProgramSettings::processSystem, "processSystem"},
    {"chkWriteProtected", &ProgramSettings::processWriteProtected, "processWriteProtected"},
    {"chkPatternFile", &ProgramSettings::usePatternForFiles, "usePatternForFiles"},
    {"chkPatternDir", &ProgramSettings::usePatternForDirs, "usePatternForDirs"},
    {"chkStartupInLastDir", &ProgramSettings::startupInLastDir, "startupInLastDir"},
    {"chkShellShowQuenza", &ProgramSettings::shellShowQuenza, "shellShowQuenza"},
    {"chkShowPath", &ProgramSettings::showFullPath, "showFullPath"},
    {"chkUncheckSubsdirsAtStartup", &ProgramSettings::uncheckSubsdirsAtStartup,
     "uncheckSubsdirsAtStartup"},
    {"chkHideSystemFolders", &ProgramSettings::hideSystemFolders, "hideSystemFolders"},
    {"chkUseSysIcons", &ProgramSettings::useSysIcons, "useSysIcons"},
    {"chkEnableTreeview", &ProgramSettings::enableTreeview, "enableTreeview"},
    {"chkAlwaysShowDirs", &ProgramSettings::alwaysShowDirs, "alwaysShowDirs"},
    {"chkShowAllColumns", &ProgramSettings::showAllColumns, "showAllColumns"},
    {"chkLwFullRowSelect", &ProgramSettings::lwFullRowSelect, "lwFullRowSelect"},
    {"chkLwShowGuidelines", &ProgramSettings::lwShowGuidelines, "lwShowGuidelines"},
    {"chkThumbAspect", &ProgramSettings::thumbsAspect, "thumbsAspect"},
    {"chkThumbBorder", &ProgramSettings::thumbsBorder, "thumbsBorder"},
    {"chkCache", &ProgramSettings::cacheIcons, "cacheIcons"},
};

class SettingsDialogTest : public WindowTest {
protected:
    // One file in the working folder gives the Directory list at least one row to show.
    void SetUp() override { dir.write("a.txt"); }

    // Starts the program on the working folder with these saved settings.
    std::unique_ptr<FrmMain> open(
        std::initializer_list<std::pair<const char*, QString>> keys = {}) {
        // The keys are stored before start() so they are already saved when the window starts.
        sandbox.store(keys);
        return start({QStringLiteral("/p"), folder()});
    }
    // Ends in a slash, so that form is what the window is started with.
    QString folder() const { return QString::fromStdString(dir.path()) + QLatin1Char('/'); }

    // Presses `opener` (the Settings button when null) and runs `inside` on the dialog once
    // it is open. The dialog must close by itself (by what `inside` does), or the guard
    // cancels it and the test fails.
    void withDialog(FrmMain& window, const std::function<void(FrmSettings&)>& inside,
                    QAbstractButton* opener = nullptr) {
        bool ran = false;
        bool closedByItself = true;
        // Queued before the click: the click opens the modal dialog, and its event loop fires this
        // timer while the dialog is showing.
        QTimer::singleShot(0, [&] {
            auto* dialog = qobject_cast<FrmSettings*>(QApplication::activeModalWidget());
            // A failed ASSERT only leaves this lambda, so `ran` stays false and the check after
            // the click fails.
            ASSERT_NE(dialog, nullptr);
            ran = true;
            inside(*dialog);
            if (dialog->isVisible()) {
                closedByItself = false;
                // Rejecting lets click() return instead of blocking the test; the flag set above
                // makes the test fail.
                dialog->reject();
            }
        });
        (opener ? opener : window.ui().cmdSettings)->click();
        EXPECT_TRUE(ran);
        EXPECT_TRUE(closedByItself);
    }
    // Runs `change` in the dialog and presses "Ok".
    void applyInDialog(FrmMain& window, const std::function<void(FrmSettings&)>& change) {
        withDialog(window, [&](FrmSettings& dialog) {
            change(dialog);
            pressOk(dialog);
        });
    }
    // Reads the key through a SettingsStore built on each call.
    static std::optional<QString> stored(const char* key) {
        const settings::SettingsStore store;
        return store.read(QString::fromUtf8(key));
    }
    // Rows of the Directory list.
    static QStringList rows(const FrmMain& window) {
        QStringList names;
        // Row texts in display order, from 0 to rowCount() - 1.
        for (int row = 0; row < window.ui().lwDirectory->rowCount(); ++row) {
            names.append(window.ui().lwDirectory->text(row));
        }
        return names;
    }

    // Each fixture instance has its own folder, so files written by one test are not seen by
    // another.
    TempDir dir;
};

}  // namespace settingsdialogtests
