// Every window the program opens over the main window is tied to it for the window manager
// (its transient-for hint), so that a click on the main window, disabled while a run or a
// modal dialog works, can never bury that window behind it.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QPushButton>
#include <QTimer>
#include <QWindow>

#include <functional>

#include "mainwindow/dialogs/folderdialog.h"
#include "platform/process/folderdialog.h"
#include "runs/driver/runwindow.h"
#include "tests/mainwindow/windowsandbox.h"

namespace {

using mainwindow::FrmMain;
using testsupport::TempDir;
using testsupport::WindowTest;

QWindow* transientParentOf(const QWidget& window) {
    return window.windowHandle() ? window.windowHandle()->transientParent() : nullptr;
}

// Whether the chain of transient parents from `window` reaches `main`.
bool staysAbove(const QWidget& window, const QWidget& main) {
    for (QWindow* owner = transientParentOf(window); owner; owner = owner->transientParent()) {
        if (owner == main.windowHandle()) {
            return true;
        }
    }
    return false;
}

class WindowOwnerTest : public WindowTest {
protected:
    void SetUp() override {
        folder.write("sample.txt", "x");
        sandbox.store({{"txtPath", QString::fromStdString(folder.path()) + u'/'},
                       {"tabStrip", "1"},
                       {"optReplace", "0"},
                       {"txtFind", "sample"},
                       {"txtReplace", "item"},
                       {"chkOnlyRenameSelected", "0"}});
    }

    // Runs `open` and, once a modal window is up, `inside` on it; then closes whatever is
    // still open. Returns the window that opened (only for comparing), or null.
    const QWidget* whileModal(const std::function<void()>& open,
                              const std::function<void(QWidget&)>& inside) {
        const QWidget* seen = nullptr;
        QTimer driver;
        driver.setInterval(5);
        QObject::connect(&driver, &QTimer::timeout, [&] {
            QWidget* modal = QApplication::activeModalWidget();
            if (modal == nullptr) {
                return;
            }
            driver.stop();
            seen = modal;
            inside(*modal);
            if (modal->isVisible()) {
                QTimer::singleShot(0, modal, [modal] { modal->close(); });
            }
        });
        driver.start();
        open();
        return seen;
    }

    TempDir folder;
};

TEST_F(WindowOwnerTest, EveryWindowOverTheMainWindowHasItAsTransientParent) {
    const auto window = start();
    ASSERT_NE(window->windowHandle(), nullptr);
    const auto expectOwnedByMain = [&](const char* what, const std::function<void()>& open) {
        SCOPED_TRACE(what);
        const QWidget* opened = whileModal(open, [&](QWidget& modal) {
            EXPECT_EQ(transientParentOf(modal), window->windowHandle());
        });
        EXPECT_NE(opened, nullptr);
    };

    expectOwnedByMain("About", [&] { window->ui().cmdAbout->click(); });
    expectOwnedByMain("Visual Assist", [&] { window->ui().cmdAddGetPosition->click(); });
    {
        mainwindow::FolderDialog service;
        platform::setFolderDialogService(&service);
        expectOwnedByMain("folder dialog", [&] { window->ui().cmdShowDirReq->click(); });
        platform::setFolderDialogService(nullptr);
    }

    // The settings dialog, and the item editor it opens over itself.
    bool editorSeen = false;
    whileModal([&] { window->ui().cmdSettings->click(); },
               [&](QWidget& settings) {
                   EXPECT_EQ(transientParentOf(settings), window->windowHandle());
                   auto* add =
                       settings.findChild<QPushButton*>(QStringLiteral("cmdBatchReplaceAdd"));
                   ASSERT_NE(add, nullptr);
                   whileModal([&] { add->click(); },
                              [&](QWidget& editor) {
                                  editorSeen = &editor != &settings;
                                  EXPECT_TRUE(staysAbove(editor, *window));
                              });
               });
    EXPECT_TRUE(editorSeen);

    // The run window is no modal dialog: the main window waits disabled beneath it.
    window->ui().cmdExecute->click();
    runs::RunWindow* run = window->runWindow();
    ASSERT_NE(run, nullptr);
    EXPECT_EQ(transientParentOf(*run), window->windowHandle());
    // Tied to the main window for the window manager only: it keeps its own enabled state.
    EXPECT_EQ(run->parentWidget(), nullptr);
    run->close();
}

}  // namespace
