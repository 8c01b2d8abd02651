// What the tests of the Free Select source's own commands in the real window share: the
// window on a working folder, drops as a file manager makes them, the scripted Add Files dialog
// and the rows of the list.
#pragma once

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QDropEvent>
#include <QKeyEvent>
#include <QMimeData>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>
#include <QUrl>

#include <sys/stat.h>
#include <unistd.h>

#include <functional>
#include <optional>
#include <string>

#include "mainwindow/commands/freeselect.h"
#include "platform/files/filesystem.h"
#include "platform/process/programfolder.h"
#include "platform/text/nativepath.h"
#include "platform/widgets/busy.h"
#include "platform/widgets/dialogs/filedialog.h"
#include "platform/widgets/listview/listview.h"
#include "runs/driver/runwindow.h"
#include "tests/mainwindow/windowsandbox.h"
namespace freeselecttests {

using mainwindow::FrmMain;
using platform::ListView;
using testsupport::TempDir;
using testsupport::WindowTest;

// Answers the open-file dialog from a script and records where it opened.
class ScriptedFilesDialog : public platform::OpenFilesService {
public:
    ScriptedFilesDialog() { platform::setOpenFilesService(this); }
    ~ScriptedFilesDialog() override { platform::setOpenFilesService(nullptr); }
    ScriptedFilesDialog(const ScriptedFilesDialog&) = delete;
    ScriptedFilesDialog& operator=(const ScriptedFilesDialog&) = delete;

    QStringList chooseFiles(QWidget*, const QString& title, const QString& start) override {
        titles.append(title);
        starts.append(start);
        if (whileOpen) {
            whileOpen();
        }
        return answer;
    }

    QStringList answer;
    std::function<void()> whileOpen;
    QStringList titles;
    QStringList starts;
};

// A file URL as file managers send it: every byte that is not plain ASCII percent-encoded.
inline QByteArray fileUrl(const QString& path) {
    return "file://" + QByteArray(platform::nativePath(path).c_str()).toPercentEncoding("/");
}

inline QByteArray uriList(const QList<QByteArray>& urls) {
    QByteArray list;
    for (const QByteArray& url : urls) {
        list += url + "\r\n";
    }
    return list;
}

class FreeSelectTest : public WindowTest {
protected:
    void SetUp() override {
        dir.write("a.txt", "aaa");
        dir.write("b.txt", "bb");
        dir.write("A.TXT", "A");
        dir.mkdir("music");
        dir.write("music/inside.mp3");
    }

    QString path(const std::string& below = {}) const {
        const QString root = QString::fromStdString(dir.path()) + QLatin1Char('/');
        return below.empty() ? root : root + platform::fromNativePath(below);
    }

    // The window on the Free Select source, as the user sees it when dropping.
    std::unique_ptr<FrmMain> openFreeSelect(
        std::initializer_list<std::pair<const char*, QString>> keys = {}) {
        sandbox.store(keys);
        auto window = start({QStringLiteral("/p"), path()});
        window->sourceSwitch().selectFileSourceTab(QStringLiteral("dragdrop"));
        return window;
    }

    // The window on the Free Select source, its Replace tab turning `find` into `replace`, run
    // for real on the whole list.
    std::unique_ptr<FrmMain> openReplacing(const char* find, const char* replace) {
        return openFreeSelect({{"tabStrip", "1"},
                               {"optReplace", "0"},
                               {"txtFind", QString::fromUtf8(find)},
                               {"txtReplace", QString::fromUtf8(replace)},
                               {"chkSimulation", "0"},
                               {"chkOnlyRenameSelected", "0"}});
    }

    // One click on Rename!: the lines of its run window, which is closed again.
    static QStringList runOnce(FrmMain& window) {
        QStringList lines;
        window.ui().cmdExecute->click();
        if (runs::RunWindow* runWindow = window.runWindow()) {
            lines = runWindow->lines();
            runWindow->close();
        }
        QApplication::processEvents();
        return lines;
    }

    static ListView* list(FrmMain& window) { return window.ui().lwDragDrop; }

    static QStringList rowPaths(FrmMain& window) {
        QStringList paths;
        const ListView* rows = list(window);
        for (int row = 0; row < rows->rowCount(); ++row) {
            paths.append(rows->text(row, 2) + rows->text(row, 0));
        }
        return paths;
    }

    static bool inPlaceholderState(FrmMain& window) {
        const ListView* rows = list(window);
        return mainwindow::showsPlaceholder(rows) && rows->rowCount() == 1 &&
               rows->text(0) == QString::fromUtf8(mainwindow::kDragDropPlaceholder);
    }

    struct DropResult {
        bool enterAccepted = false;
        bool dropAccepted = false;
    };
    // Drags data over the list and drops it there, as a drag from another program would, then
    // lets the queued adding run.
    static DropResult drop(FrmMain& window, QMimeData* data) {
        std::unique_ptr<QMimeData> owned(data);
        QWidget* target = list(window)->viewport();
        const QPoint at(10, 10);
        DropResult result;
        QDragEnterEvent enter(at, Qt::CopyAction | Qt::MoveAction, data, Qt::LeftButton,
                              Qt::NoModifier);
        QCoreApplication::sendEvent(target, &enter);
        result.enterAccepted = enter.isAccepted();
        QDragMoveEvent move(at, Qt::CopyAction | Qt::MoveAction, data, Qt::LeftButton,
                            Qt::NoModifier);
        QCoreApplication::sendEvent(target, &move);
        QDropEvent dropEvent(QPointF(at), Qt::CopyAction | Qt::MoveAction, data, Qt::LeftButton,
                             Qt::NoModifier);
        QCoreApplication::sendEvent(target, &dropEvent);
        result.dropAccepted = dropEvent.isAccepted();
        QCoreApplication::processEvents();
        return result;
    }
    static DropResult dropUrls(FrmMain& window, const QList<QByteArray>& urls) {
        auto* data = new QMimeData;
        data->setData(QStringLiteral("text/uri-list"), uriList(urls));
        return drop(window, data);
    }
    DropResult dropPaths(FrmMain& window, const QStringList& paths) {
        QList<QByteArray> urls;
        for (const QString& p : paths) {
            urls.append(fileUrl(p));
        }
        return dropUrls(window, urls);
    }

    static QString panel(const FrmMain& window, const char* key) {
        return window.panelText(QString::fromUtf8(key));
    }

    TempDir dir;
};

}  // namespace freeselecttests
