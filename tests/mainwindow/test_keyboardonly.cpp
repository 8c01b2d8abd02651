// The window worked from the keyboard alone: the lists' context menus open with the Menu key
// and Shift+F10 as they do with the right button, and the About box's links are reached by
// Tab and followed by Space; Enter opens the row the arrow keys reached.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QListView>
#include <QMenu>
#include <QTreeView>
#include <QTreeWidget>

#include <functional>

#include "mainwindow/commands/freeselect.h"
#include "mainwindow/dialogs/about.h"
#include "mainwindow/widgets/widgetvalues.h"
#include "platform/widgets/dialogs/documents.h"
#include "platform/widgets/listview/listview.h"
#include "tests/mainwindow/windowsandbox.h"

namespace {

using mainwindow::FrmMain;
using testsupport::TempDir;
using testsupport::WindowTest;

class KeyboardOnlyTest : public WindowTest {
protected:
    void SetUp() override {
        folder.write("a.txt", "a");
        folder.write("b.txt", "b");
        folder.mkdir("sub");
        sandbox.store({{"txtPath", QString::fromStdString(folder.path()) + u'/'},
                       {"enableTreeview", "1"},
                       {"chkDirs", "1"},
                       {"uncheckSubsdirsAtStartup", "0"}});
    }

    TempDir folder;
};

// The three ways the keyboard asks: the Menu key, Shift+F10, and the context-menu event some
// platforms make of the Menu key themselves.
void askForMenu(QWidget* target, int how) {
    if (how == 2) {
        QContextMenuEvent event(QContextMenuEvent::Keyboard, QPoint(1, 1),
                                target->mapToGlobal(QPoint(1, 1)));
        QApplication::sendEvent(target, &event);
        return;
    }
    QKeyEvent press(QEvent::KeyPress, how == 0 ? Qt::Key_Menu : Qt::Key_F10,
                    how == 0 ? Qt::NoModifier : Qt::ShiftModifier);
    QApplication::sendEvent(target, &press);
}

TEST_F(KeyboardOnlyTest, TheListsAndTheTreeOpenTheirMenusFromTheKeyboard) {
    const auto window = start();
    window->freeSelect().addPaths({QString::fromStdString(folder.file("a.txt"))});
    window->activateWindow();
    QApplication::processEvents();

    const auto expectMenu = [&](const char* menuName, QWidget* target,
                                const std::function<void()> show) {
        auto* menu = window->control<QMenu>(QString::fromUtf8(menuName));
        ASSERT_NE(menu, nullptr);
        for (int how = 0; how < 3; ++how) {
            SCOPED_TRACE(std::string(menuName) + " way " + std::to_string(how));
            show();
            target->setFocus(Qt::OtherFocusReason);
            askForMenu(target, how);
            EXPECT_TRUE(menu->isVisible());
            // At the current item, not wherever the mouse pointer happens to be.
            EXPECT_TRUE(target->rect().contains(target->mapFromGlobal(menu->pos())))
                << menu->pos().x() << "," << menu->pos().y();
            menu->hide();
        }
        // Another key is no request.
        QKeyEvent f10(QEvent::KeyPress, Qt::Key_F10, Qt::NoModifier);
        QApplication::sendEvent(target, &f10);
        EXPECT_FALSE(menu->isVisible());
    };

    platform::ListView* directory = window->ui().lwDirectory;
    ASSERT_GT(directory->rowCount(), 0);
    expectMenu("mnuPopupListview",
               directory->reportView()->isVisible() ? static_cast<QWidget*>(directory->reportView())
                                                    : static_cast<QWidget*>(directory->iconView()),
               [&] { window->ui().TabStripFilemode->setCurrentIndex(0); });

    platform::ListView* freeSelect = window->ui().lwDragDrop;
    window->ui().TabStripFilemode->setCurrentIndex(1);
    ASSERT_GT(freeSelect->rowCount(), 0);
    expectMenu("mnuPopupDragdrop",
               freeSelect->reportView()->isVisible()
                   ? static_cast<QWidget*>(freeSelect->reportView())
                   : static_cast<QWidget*>(freeSelect->iconView()),
               [&] { window->ui().TabStripFilemode->setCurrentIndex(1); });

    window->ui().TabStripFilemode->setCurrentIndex(0);
    mainwindow::setVbValue(window->ui().chkShowTreeview, 1);
    QTreeWidget* tree = window->ui().TreeView;
    ASSERT_GT(tree->topLevelItemCount(), 0);
    tree->setCurrentItem(tree->topLevelItem(tree->topLevelItemCount() - 1));
    expectMenu("mnuPopupTreeview", tree, [] {});
}

// Enter presses the focused button, as Space does, whether it has a caption or a picture only.
TEST_F(KeyboardOnlyTest, EnterPressesTheFocusedButton) {
    const auto window = start();
    window->activateWindow();
    QApplication::processEvents();
    mainwindow::Controls& ui = window->ui();
    for (QAbstractButton* button :
         std::initializer_list<QAbstractButton*>{ui.cmdHelp, ui.cmdRefresh, ui.cmdParentDir}) {
        for (const int key : {Qt::Key_Return, Qt::Key_Enter}) {
            SCOPED_TRACE(button->objectName().toStdString() + " " + std::to_string(key));
            int presses = 0;
            const QMetaObject::Connection counted =
                QObject::connect(button, &QAbstractButton::clicked, [&presses] { ++presses; });
            button->setFocus(Qt::TabFocusReason);
            QKeyEvent press(QEvent::KeyPress, key,
                            key == Qt::Key_Enter ? Qt::KeypadModifier : Qt::NoModifier);
            QApplication::sendEvent(button, &press);
            QApplication::processEvents();
            QObject::disconnect(counted);
            EXPECT_EQ(presses, 1);
        }
    }
}

// Enter opens the row the keys went to, as after a click on it: a folder becomes the working
// folder, a file goes to the desktop.
TEST_F(KeyboardOnlyTest, EnterOpensTheRowTheKeysReached) {
    QStringList opened;
    platform::setDocumentOpener([&opened](const QString& path) { opened.append(path); });
    // Also when an assertion ends the test early.
    struct OpenerReset {
        ~OpenerReset() { platform::setDocumentOpener({}); }
    } reset;
    const auto window = start();
    auto* list = window->control<platform::ListView>(QStringLiteral("lwDirectory"));
    ASSERT_EQ(list->text(0), QStringLiteral("sub"));
    QWidget* view = list->activeView();
    view->setFocus();
    const auto press = [view](int key) {
        for (const QEvent::Type type : {QEvent::KeyPress, QEvent::KeyRelease}) {
            QKeyEvent event(type, key, Qt::NoModifier);
            QApplication::sendEvent(view, &event);
        }
    };
    press(Qt::Key_End);
    press(Qt::Key_Return);
    EXPECT_EQ(opened, QStringList{QString::fromStdString(folder.file("b.txt"))});
    opened.clear();

    press(Qt::Key_Home);
    press(Qt::Key_Return);
    EXPECT_EQ(window->ui().txtPath->currentText(),
              QString::fromStdString(folder.path()) + QStringLiteral("/sub/"));

    // In a list of one row the arrows move nothing: Space selects the row the focus is on.
    folder.write("sub/only.txt", "o");
    window->folderSource().cmdRefreshClick();
    ASSERT_EQ(list->rowCount(), 1);
    list->activeView()->setFocus();
    window->state().itemOpenable = false;  // as before anything was chosen
    press(Qt::Key_Down);
    press(Qt::Key_Return);
    EXPECT_TRUE(opened.isEmpty());
    press(Qt::Key_Space);
    press(Qt::Key_Return);
    EXPECT_EQ(opened, QStringList{QString::fromStdString(folder.file("sub/only.txt"))});
}

TEST(AboutKeyboard, TabWalksTheLinksAndSpaceFollowsOne) {
    QStringList opened;
    platform::setDocumentOpener([&opened](const QString& link) { opened << link; });
    mainwindow::AboutBox about(QStringLiteral("Quenza Renamer"), QStringLiteral("4.5"), 0, 0);
    about.show();
    about.activateWindow();
    QApplication::processEvents();

    // The first focus is a control the person sees, and Tab goes round the two links only.
    QWidget* first = QApplication::focusWidget();
    ASSERT_NE(first, nullptr);
    EXPECT_TRUE(about.rect().contains(first->geometry())) << first->objectName().toStdString();
    EXPECT_EQ(first, about.mailLink());
    const auto tab = [](bool forward) {
        QKeyEvent press(QEvent::KeyPress, forward ? Qt::Key_Tab : Qt::Key_Backtab,
                        forward ? Qt::NoModifier : Qt::ShiftModifier);
        QApplication::sendEvent(QApplication::focusWidget(), &press);
        return QApplication::focusWidget();
    };
    EXPECT_EQ(tab(true), about.webLink());
    EXPECT_EQ(tab(true), about.mailLink());
    EXPECT_EQ(tab(false), about.webLink());

    QKeyEvent space(QEvent::KeyPress, Qt::Key_Space, Qt::NoModifier);
    QApplication::sendEvent(QApplication::focusWidget(), &space);
    EXPECT_EQ(opened, QStringList{mainwindow::AboutBox::webAddress()});
    EXPECT_TRUE(about.isVisible());
    // Enter on a link still closes the box.
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QApplication::sendEvent(QApplication::focusWidget(), &enter);
    EXPECT_FALSE(about.isVisible());
    platform::setDocumentOpener({});
}

}  // namespace
