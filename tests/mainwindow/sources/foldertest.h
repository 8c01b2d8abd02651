// What the tests of reading folders in the main window share: a working folder with files and
// folders in it, the window started on it, the scripted folder dialog and typing as a person
// does.
#pragma once

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <QElapsedTimer>
#include <QTimer>

#include <QAbstractItemModel>
#include <QAbstractItemView>
#include <QAction>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QCompleter>
#include <QFileInfo>
#include <QImage>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPushButton>
#include <QTabBar>
#include <QTest>
#include <QThread>
#include <QTreeWidget>

#include <filesystem>
#include <memory>
#include <string>

#include "filelists/views/treebuilder.h"
#include "mainwindow/widgets/tabstrip.h"
#include "platform/files/filesystem.h"
#include "platform/process/folderdialog.h"
#include "platform/widgets/busy.h"
#include "platform/widgets/listview/listview.h"
#include "tests/mainwindow/windowsandbox.h"
#include "tests/support/deepfolder.h"

namespace foldertests {

using mainwindow::FrmMain;
using mainwindow::vbValue;
using platform::ListView;
using testsupport::TempDir;
using testsupport::WindowTest;

// Answers the folder dialog from a script and records how it was asked.
class ScriptedFolderDialog : public platform::FolderDialogService {
public:
    ScriptedFolderDialog() { platform::setFolderDialogService(this); }
    ~ScriptedFolderDialog() override { platform::setFolderDialogService(nullptr); }
    ScriptedFolderDialog(const ScriptedFolderDialog&) = delete;
    ScriptedFolderDialog& operator=(const ScriptedFolderDialog&) = delete;

    QString chooseFolder(QWidget* owner, const QString& title, const QString& start) override {
        owners.append(owner);
        titles.append(title);
        starts.append(start);
        return answer;
    }

    QString answer;
    QList<QWidget*> owners;
    QStringList titles;
    QStringList starts;
};

// Writes an empty file (or the given bytes), creating the folders on its way.
inline void put(const TempDir& dir, const std::string& path, const std::string& bytes = {}) {
    const auto slash = path.rfind('/');
    if (slash != std::string::npos) {
        dir.mkdir(path.substr(0, slash));
    }
    dir.write(path, bytes);
}

// Where a person's key goes: to the open pop-up (a menu, the list under the path box) when
// there is one, otherwise to the widget with the focus.
inline QWidget* keyTarget() {
    QWidget* popup = QApplication::activePopupWidget();
    return popup ? popup : QApplication::focusWidget();
}

// Types the text key by key, as a person does.
inline void type(const QString& text) {
    for (const QChar c : text) {
        ASSERT_LT(c.unicode(), 0x80) << "only ASCII is typed here";
        QTest::keyClick(keyTarget(), static_cast<char>(c.unicode()));
    }
}

class FolderTest : public WindowTest {
protected:
    // A working folder with two files and two folders, one of which holds more.
    void SetUp() override {
        put(dir, "b.txt", "bb");
        put(dir, "a.txt", "aaa");
        put(dir, "zdir/inner/deep.txt");
        put(dir, "sub/in-sub.txt");
    }

    QString folder(const std::string& below = {}) const {
        QString path = QString::fromStdString(dir.path()) + QLatin1Char('/');
        if (!below.empty()) {
            path += QString::fromStdString(below) + QLatin1Char('/');
        }
        return path;
    }

    // Starts the program as "QuenzaRen /p <path>" with these saved settings.
    std::unique_ptr<FrmMain> open(
        const QString& path, std::initializer_list<std::pair<const char*, QString>> keys = {}) {
        sandbox.store(keys);
        return start({QStringLiteral("/p"), path});
    }

    static ListView* directory(const FrmMain& window) {
        return window.control<ListView>(QStringLiteral("lwDirectory"));
    }
    static QComboBox* pathBox(const FrmMain& window) {
        return window.control<QComboBox>(QStringLiteral("txtPath"));
    }
    static QCheckBox* box(const FrmMain& window, const char* name) {
        return window.control<QCheckBox>(QString::fromUtf8(name));
    }
    static QStringList rows(const FrmMain& window, int column = 0) {
        QStringList texts;
        const ListView* list = directory(window);
        for (int row = 0; row < list->rowCount(); ++row) {
            texts.append(list->text(row, column));
        }
        return texts;
    }
    static QStringList history(const FrmMain& window) {
        QStringList items;
        const QComboBox* path = pathBox(window);
        for (int i = 0; i < path->count(); ++i) {
            items.append(path->itemText(i));
        }
        return items;
    }
    static bool pathIsRed(const FrmMain& window) {
        const QComboBox* path = pathBox(window);
        const QWidget* text = path->lineEdit() ? static_cast<QWidget*>(path->lineEdit()) : path;
        return text->palette().color(QPalette::Text) == QColor(255, 0, 0);
    }
    // Types a path into the box and leaves it.
    static void commit(FrmMain& window, const QString& text) {
        pathBox(window)->setEditText(text);
        window.folderSource().txtPathLostFocus();
    }
    static QString panel(const FrmMain& window, const char* key) {
        return window.panelText(QString::fromUtf8(key));
    }

    TempDir dir;
};

}  // namespace foldertests
