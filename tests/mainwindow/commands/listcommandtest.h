// What the tests of the mouse and key behaviour of the two file lists share: the window on a
// working folder, the recorded opener of documents, the counted Add Files dialog and the rows as
// the lists show them.
#pragma once

#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QDropEvent>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListView>
#include <QMimeData>
#include <QMouseEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QTreeView>

#include <cstdio>
#include <string>

#include "mainwindow/commands/freeselect.h"
#include "mainwindow/commands/listcommands.h"
#include "platform/files/filesystem.h"
#include "platform/text/nativepath.h"
#include "platform/widgets/dialogs/documents.h"
#include "platform/widgets/dialogs/filedialog.h"
#include "platform/widgets/listview/listview.h"
#include "tests/mainwindow/windowsandbox.h"
namespace listcommandtests {

using mainwindow::FrmMain;
using platform::ListView;
using testsupport::TempDir;
using testsupport::WindowTest;

// Records the documents the program asks the desktop to open.
class RecordedOpener {
public:
    RecordedOpener() {
        platform::setDocumentOpener([this](const QString& path) { opened.append(path); });
    }
    ~RecordedOpener() { platform::setDocumentOpener({}); }
    RecordedOpener(const RecordedOpener&) = delete;
    RecordedOpener& operator=(const RecordedOpener&) = delete;

    QStringList opened;
};

// Counts how often the Add Files dialog was asked for, and cancels it.
class CountedOpenFiles : public platform::OpenFilesService {
public:
    CountedOpenFiles() { platform::setOpenFilesService(this); }
    ~CountedOpenFiles() override { platform::setOpenFilesService(nullptr); }
    CountedOpenFiles(const CountedOpenFiles&) = delete;
    CountedOpenFiles& operator=(const CountedOpenFiles&) = delete;

    QStringList chooseFiles(QWidget*, const QString&, const QString&) override {
        ++asked;
        return {};
    }
    int asked = 0;
};

class ListCommandTest : public WindowTest {
protected:
    QString folder(const std::string& below = {}) const {
        QString path = platform::fromNativePath(dir.path()) + QLatin1Char('/');
        if (!below.empty()) {
            path += platform::fromNativePath(below) + QLatin1Char('/');
        }
        return path;
    }
    QString path(const std::string& name) const { return platform::fromNativePath(dir.file(name)); }
    bool exists(const std::string& name) const { return platform::fs::exists(dir.file(name)); }

    std::unique_ptr<FrmMain> open(
        std::initializer_list<std::pair<const char*, QString>> keys = {}) {
        sandbox.store(keys);
        return start({QStringLiteral("/p"), folder()});
    }
    // The Free Select source holding exactly these entries, in this order.
    void openFreeSelect(FrmMain& window, const QStringList& paths) {
        window.sourceSwitch().selectFileSourceTab(QStringLiteral("dragdrop"));
        ASSERT_EQ(window.freeSelect().addPaths(paths), paths.size());
    }

    static ListView* directory(const FrmMain& window) {
        return window.control<ListView>(QStringLiteral("lwDirectory"));
    }
    static ListView* dragDrop(const FrmMain& window) {
        return window.control<ListView>(QStringLiteral("lwDragDrop"));
    }
    static QStringList column(const ListView* list, int column = 0) {
        QStringList texts;
        for (int row = 0; row < list->rowCount(); ++row) {
            texts.append(list->text(row, column));
        }
        return texts;
    }
    static QAbstractItemView* view(const ListView* list) {
        return static_cast<QAbstractItemView*>(list->activeView());
    }
    static QPoint rowPoint(const ListView* list, int row) {
        return view(list)->visualRect(list->model()->index(row, 0)).center();
    }
    // A point of the viewport below every row.
    static QPoint emptyPoint(const ListView* list) {
        return QPoint(5, view(list)->viewport()->height() - 3);
    }

    static void mouse(const ListView* list, QEvent::Type type, QPoint at,
                      Qt::MouseButton button = Qt::LeftButton,
                      Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        QWidget* viewport = view(list)->viewport();
        const Qt::MouseButtons buttons =
            type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::MouseButtons(button);
        QMouseEvent event(type, QPointF(at), QPointF(viewport->mapToGlobal(at)), button, buttons,
                          modifiers);
        QApplication::sendEvent(viewport, &event);
    }
    static void click(const ListView* list, QPoint at, Qt::MouseButton button = Qt::LeftButton,
                      Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        mouse(list, QEvent::MouseButtonPress, at, button, modifiers);
        mouse(list, QEvent::MouseButtonRelease, at, button, modifiers);
    }
    static void doubleClick(const ListView* list, QPoint at) {
        click(list, at);
        mouse(list, QEvent::MouseButtonDblClick, at);
        mouse(list, QEvent::MouseButtonRelease, at);
        QApplication::processEvents();
    }
    // `text` is what the key types (a letter the view looks a row up by).
    static void key(const ListView* list, Qt::Key code,
                    Qt::KeyboardModifiers modifiers = Qt::NoModifier, const QString& text = {}) {
        for (const QEvent::Type type : {QEvent::KeyPress, QEvent::KeyRelease}) {
            QKeyEvent event(type, code, modifiers, text);
            QApplication::sendEvent(view(list), &event);
        }
    }

    // Drags the row at `from` and drops it on the row at `to` (-1: the empty area). Offscreen
    // a drag ends as soon as it starts, so the drag's own events are sent here.
    static void dragRow(FrmMain& window, ListView* list, int from, int to) {
        mouse(list, QEvent::MouseButtonPress, rowPoint(list, from));
        window.state().internalDragActive = true;
        const QPoint at =
            view(list)->viewport()->mapTo(list, to < 0 ? emptyPoint(list) : rowPoint(list, to));
        std::unique_ptr<QMimeData> data(list->createRowDragData());
        QDragEnterEvent enter(at, Qt::MoveAction, data.get(), Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(list->viewport(), &enter);
        EXPECT_TRUE(enter.isAccepted());
        EXPECT_EQ(list->dropHighlightRow(), to);
        QDropEvent drop(QPointF(at), Qt::MoveAction, data.get(), Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(list->viewport(), &drop);
        EXPECT_TRUE(drop.isAccepted());
        EXPECT_EQ(list->dropHighlightRow(), -1);
        EXPECT_FALSE(window.state().internalDragActive);
    }

    // The editor open on a row's name, or null.
    static QLineEdit* editor(const ListView* list, int row) {
        return qobject_cast<QLineEdit*>(view(list)->indexWidget(list->model()->index(row, 0)));
    }
    // Types `text` into the open editor of `row` and commits it with Enter.
    static void typeName(const ListView* list, int row, const QString& text) {
        QLineEdit* line = editor(list, row);
        ASSERT_NE(line, nullptr);
        line->setText(text);
        QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
        QApplication::sendEvent(line, &enter);
        settle();
    }
    // The editor commits once the key is handled, and what the commit queues runs after that.
    static void settle() {
        for (int i = 0; i < 3; ++i) {
            QApplication::processEvents();
        }
    }
    // Selects `row` alone, starts editing it with F2 and commits `text`.
    static void rename(const ListView* list, int row, const QString& text) {
        const_cast<ListView*>(list)->clearSelection();
        const_cast<ListView*>(list)->setCurrentRow(row);
        const_cast<ListView*>(list)->selectRow(row);
        key(list, Qt::Key_F2);
        typeName(list, row, text);
    }

    TempDir dir;
};

}  // namespace listcommandtests
